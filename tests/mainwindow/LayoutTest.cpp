/*
 * Compares the main window with fixed expected values: its frame, the place, class, text, font and
 * tab position of its controls, its scroll bars and the pixels its drawing area shows. A new form
 * is shown before each test or data row and dropped after it, so what one row draws or resizes
 * does not reach the next. Pixel tests write through the paint box's Canvas and read back with
 * grab(), so they cover both storing and painting. FrameOnScreen is checked on plain rectangles,
 * without needing real screens of those sizes.
 */
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/qt/Colors.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

namespace {

// Tries the three kinds of control that carry a text; another widget, such as the paint box, gives
// a null string, which compares equal to the empty text in its row.
QString TextOf(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control))
    return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control))
    return edit->text();
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    return button->text();
  return {};
}

// The controls that Tab visits, in the order it visits them, starting from Button1.
QList<QWidget*> TabCycle(TForm1& form) {
  QList<QWidget*> cycle;
  QWidget* control = form.Button1;
  // The focus chain is a ring, so the walk ends when it is back at the button; testing at the end
  // lets the first step leave it.
  do {
    // The chain links widgets whatever their focus policy. The TabFocus bit, which StrongFocus
    // contains too, picks out those that Tab stops at.
    if (control->focusPolicy() & Qt::TabFocus)
      cycle.append(control);
    control = control->nextInFocusChain();
  } while (control != form.Button1);
  return cycle;
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get(), UnderAnyLoadMs));
  }
  void cleanup() { form_.reset(); }

  void WindowHasItsStoredCaptionPlaceAndSize() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Quendrel"));
    // The window system may settle the frame only after the window is exposed, so the comparison
    // is retried until the time limit.
    QTRY_COMPARE_WITH_TIMEOUT(form_->frameGeometry(), QRect(81, 221, 973, 628), UnderAnyLoadMs);
  }

  // The stored frame, 81,221 973 × 628, on screens of various available areas.
  void TheFrameMovesOntoTheScreenOnlyWhereItDoesNotFit_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("frame");
    const QRect stored(81, 221, 973, 628);
    QTest::newRow("fits") << QRect(0, 0, 1280, 1024) << stored;
    QTest::newRow("fits exactly") << stored << stored;
    QTest::newRow("fits below a panel") << QRect(0, 30, 1280, 994) << stored;
    // Where the frame sticks out on the right or below, it is pushed back by just the excess: x
    // becomes 1024 - 973 = 51, and in the next row y becomes 800 - 628 = 172. The other coordinate
    // stays.
    QTest::newRow("beyond the right edge") << QRect(0, 0, 1024, 900) << QRect(51, 221, 973, 628);
    QTest::newRow("beyond the bottom edge") << QRect(0, 0, 1280, 800) << QRect(81, 172, 973, 628);
    QTest::newRow("left of the area") << QRect(100, 0, 1180, 1024) << QRect(100, 221, 973, 628);
    QTest::newRow("above the area") << QRect(0, 250, 1280, 774) << QRect(81, 250, 973, 628);
    // An area smaller than the frame cuts the frame down to it: 900 of the 973 pixels of width
    // remain, from the area's left edge on, while height and y are kept.
    QTest::newRow("narrower") << QRect(0, 0, 900, 1024) << QRect(0, 221, 900, 628);
    QTest::newRow("lower") << QRect(0, 0, 1280, 600) << QRect(81, 0, 973, 600);
    QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    // The area need not begin at 0: x rises to its left edge, 1280, and y falls to 768 - 628 =
    // 140.
    QTest::newRow("a screen to the right")
        << QRect(1280, 0, 1024, 768) << QRect(1280, 140, 973, 628);
    QTest::newRow("a screen above and to the left")
        << QRect(-1024, -768, 1024, 768) << QRect(-973, -628, 973, 628);
  }
  void TheFrameMovesOntoTheScreenOnlyWhereItDoesNotFit() {
    QFETCH(QRect, available);
    QFETCH(QRect, frame);
    QCOMPARE(FrameOnScreen(QRect(81, 221, 973, 628), available), frame);
  }

  void ControlsFollowTheStoredLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<int>("tabOrder");
    // The class name is written with its namespace, as className() reports it. A tab order of -1
    // stands for a control outside the cycle, which is what indexOf returns for it.
    auto row = [](const char* name, const char* className, QRect bounds, const char* text,
                  int fontHeight, int tabOrder) {
      QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(className) << bounds
                          << QString::fromUtf8(text) << fontHeight << tabOrder;
    };
    row("PaintBox1", "quendrel::TPaintBox", {8, 10, 769, 559}, "", 11, -1);
    row("Label1", "quendrel::TLabel", {812, 29, 53, 20}, "Wert, a", 16, -1);
    row("Label2", "quendrel::TLabel", {812, 78, 53, 20}, "Wert, b", 16, -1);
    row("Label3", "quendrel::TLabel", {828, 127, 36, 20}, "delta", 16, -1);
    row("Button1", "quendrel::TButton", {864, 226, 80, 31}, "Start", 11, 0);
    row("Edit1", "quendrel::TEdit", {876, 27, 61, 24}, "-2,3", 11, 1);
    row("Edit2", "quendrel::TEdit", {876, 76, 61, 24}, "-1,3", 11, 2);
    row("Edit3", "quendrel::TEdit", {876, 126, 61, 24}, "0,005", 11, 3);
  }
  void ControlsFollowTheStoredLayout() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    QFETCH(int, fontHeight);
    QFETCH(int, tabOrder);
    QWidget* control = Control(*form_, name);
    QCOMPARE(QString::fromUtf8(control->metaObject()->className()), className);
    QCOMPARE(control->geometry(), bounds);
    QCOMPARE(TextOf(control), text);
    // pixelSize() is -1 for a font set in points, so this also requires the size to be given in
    // pixels.
    QCOMPARE(control->font().pixelSize(), fontHeight);
    QCOMPARE(TabCycle(*form_).indexOf(control), tabOrder);
  }

  void CaptionsStandLeftOfTheirFields_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::newRow("a") << "Label1"
                       << "Edit1";
    QTest::newRow("b") << "Label2"
                       << "Edit2";
    QTest::newRow("delta") << "Label3"
                           << "Edit3";
  }
  void CaptionsStandLeftOfTheirFields() {
    QFETCH(QString, label);
    QFETCH(QString, field);
    auto* caption = static_cast<QLabel*>(Control(*form_, label));
    const QRect textExtent = caption->fontMetrics().boundingRect(caption->text());
    QVERIFY(textExtent.width() <= caption->width());
    QVERIFY(caption->fontMetrics().height() <= caption->height());
    // QRect's right() is the last column inside, left + width - 1: for Label1 812 + 53 - 1 = 864,
    // short of Edit1's 876.
    QVERIFY(caption->geometry().right() < Control(*form_, field)->geometry().left());
  }

  void TextIsInTheFaceStandingInForMsSansSerif() {
    // QFontInfo names the face in use after font matching, where QFont would name only the one
    // asked for.
    QCOMPARE(QFontInfo(form_->Edit1->font()).family(), QStringLiteral("Tahoma"));
    QCOMPARE(QFontInfo(form_->Label1->font()).family(), QStringLiteral("Tahoma"));
  }

  void ScrollBarsAppearOnlyWhenTheWindowIsSmallerThanTheControls_data() {
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    // The controls reach 864 + 80 = 944 to the right and 10 + 559 = 569 down. A width of 900 or a
    // height of 500 falls short of that, while 969 × 624 leaves 25 and 55 pixels to spare, so that
    // one bar need not bring on the other.
    QTest::newRow("stored size") << QSize(969, 624) << false << false;
    QTest::newRow("narrower than the button") << QSize(900, 624) << true << false;
    QTest::newRow("lower than the drawing area") << QSize(969, 500) << false << true;
    QTest::newRow("smaller both ways") << QSize(400, 300) << true << true;
    QTest::newRow("much larger") << QSize(1600, 1100) << false << false;
  }
  void ScrollBarsAppearOnlyWhenTheWindowIsSmallerThanTheControls() {
    QFETCH(QSize, clientSize);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    form_->resize(clientSize);
    QTRY_COMPARE_WITH_TIMEOUT(form_->size(), clientSize, UnderAnyLoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(form_->horizontalScrollBar()->isVisible(), horizontal,
                              UnderAnyLoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(form_->verticalScrollBar()->isVisible(), vertical, UnderAnyLoadMs);
    // Geometry is relative to the parent, so neither resizing the form nor its scroll bars may
    // change these values.
    QCOMPARE(form_->PaintBox1->geometry(), QRect(8, 10, 769, 559));
    QCOMPARE(form_->Button1->geometry(), QRect(864, 226, 80, 31));
    QCOMPARE(form_->Edit3->geometry(), QRect(876, 126, 61, 24));
  }

  void DrawingAreaStartsInTheBackgroundColour() {
    const QImage shown = form_->PaintBox1->grab().toImage();
    QCOMPARE(shown.size(), QSize(769, 559));
    for (QPoint corner : {QPoint(0, 0), QPoint(768, 0), QPoint(0, 558), QPoint(768, 558)})
      QCOMPARE(shown.pixel(corner), qRgb(240, 240, 240));
  }

  void CanvasWritesSinglePixelsAndDiscardsThoseOutside_data() {
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<bool>("inside");
    QTest::newRow("top left") << QPoint(0, 0) << true;
    QTest::newRow("bottom right") << QPoint(768, 558) << true;
    QTest::newRow("middle") << QPoint(300, 300) << true;
    QTest::newRow("left of the area") << QPoint(-1, 5) << false;
    QTest::newRow("above the area") << QPoint(5, -1) << false;
    QTest::newRow("right of the area") << QPoint(769, 5) << false;
    QTest::newRow("below the area") << QPoint(5, 559) << false;
  }
  void CanvasWritesSinglePixelsAndDiscardsThoseOutside() {
    QFETCH(QPoint, place);
    QFETCH(bool, inside);
    form_->PaintBox1->Canvas().SetPixel(place.x(), place.y(), clRed);
    const QImage shown = form_->PaintBox1->grab().toImage();
    // Built from scratch, not grabbed beforehand, so that a wrong background fails too. Both sides
    // are brought to RGB32 because images of different formats do not compare equal.
    const QImage blank = [] {
      QImage pixels(769, 559, QImage::Format_RGB32);
      pixels.fill(QColor(240, 240, 240));
      return pixels;
    }();
    if (inside) {
      QCOMPARE(shown.pixel(place), qRgb(255, 0, 0));
      QImage expected = blank;
      expected.setPixel(place, qRgb(255, 0, 0));
      QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), expected);
    } else {
      QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), blank);
    }
  }

  void CanvasShowsEachBandColourUnchanged_data() {
    QTest::addColumn<TColor>("color");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("clRed") << clRed << QColor(255, 0, 0);
    // Navy has only blue, so a mix-up of red and blue would show here as 128, 0, 0.
    QTest::newRow("clNavy") << clNavy << QColor(0, 0, 128);
    QTest::newRow("clOlive") << clOlive << QColor(128, 128, 0);
    QTest::newRow("clAqua") << clAqua << QColor(0, 255, 255);
    QTest::newRow("clBlack") << clBlack << QColor(0, 0, 0);
  }
  void CanvasShowsEachBandColourUnchanged() {
    QFETCH(TColor, color);
    QFETCH(QColor, shown);
    form_->PaintBox1->Canvas().SetPixel(1, 1, color);
    QCOMPARE(form_->PaintBox1->grab().toImage().pixelColor(1, 1), shown);
  }

  // A column written at once lands exactly where single writes would, clipped alike.
  void CanvasWritesAColumnAsSinglePixelsWould_data() {
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<int>("length");
    QTest::newRow("inside") << QPoint(5, 10) << 20;
    // Rows -3 to -1 are dropped, and rows 0 to 2 must take the colours from index 3 on, not from
    // the start of the vector.
    QTest::newRow("across the top edge") << QPoint(5, -3) << 6;
    QTest::newRow("across the bottom edge") << QPoint(768, 550) << 20;
    QTest::newRow("right of the area") << QPoint(769, 0) << 10;
    QTest::newRow("left of the area") << QPoint(-1, 0) << 10;
    QTest::newRow("below the area") << QPoint(3, 559) << 10;
  }
  void CanvasWritesAColumnAsSinglePixelsWould() {
    QFETCH(QPoint, start);
    QFETCH(int, length);
    std::vector<TColor> colors;
    // Alternating colours reveal a column shifted by one, which a single colour could hide.
    for (int k = 0; k < length; ++k)
      colors.push_back(k % 2 ? clNavy : clLime);
    // A second form, never shown, takes the same pixels one by one and serves as the reference;
    // grab() renders it all the same.
    TForm1 single;
    for (int k = 0; k < length; ++k)
      single.PaintBox1->Canvas().SetPixel(start.x(), start.y() + k, colors[std::size_t(k)]);
    form_->PaintBox1->Canvas().SetColumnPixels(start.x(), start.y(), colors);
    QCOMPARE(form_->PaintBox1->Picture(), single.PaintBox1->Picture());
    QCOMPARE(form_->PaintBox1->grab().toImage(), single.PaintBox1->grab().toImage());
  }

 private:
  std::unique_ptr<TForm1> form_;
};

int RunLayoutTests(int argc, char** argv) {
  LayoutTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "LayoutTest.moc"
