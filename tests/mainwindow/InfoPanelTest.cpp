#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <memory>

#include "mainwindow/InfoPanel.h"
#include "mainwindow/Navigator.h"
#include "platform/core/DecimalSeparator.h"
#include "platform/core/ShortestText.h"
#include "platform/qt/Colors.h"
#include "renderer/BandColor.h"
#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/NavigatedWindow.h"
#include "tests/mainwindow/TestSuites.h"
#include "tests/oracle/MpfrOracle.h"
#include "tests/oracle/SingleGap.h"

namespace quendrel {

namespace {

const TView DefaultView{-2.3, -1.3, 0.005, 769, 559};

// The part of pixel index ≥ 1 as the sweep reaches it, in the MPFR model of its additions.
double SweptPart(double first, double delta, int index) {
  return *oracle::SweptPart(first, delta, index);
}

QString Text(double value) {
  return QString::fromStdString(*ShortestText(value, DecimalSeparator()));
}

// The text a line of the panel gives after the caption, or the line below it where the text
// did not fit beside the caption.
QString ValueOf(const QStringList& lines, const QString& caption) {
  for (qsizetype k = 0; k < lines.size(); ++k) {
    if (lines[k].startsWith(caption + " = "))
      return lines[k].mid(caption.size() + 3);
    if (lines[k] == caption + " =" && k + 1 < lines.size())
      return lines[k + 1].trimmed();
  }
  return QStringLiteral("no line for ") + caption;
}

}  // namespace

// The panel beside the picture: what it says of the view, of the point under the pointer and
// of the limit of precision, and where it stands.
class InfoPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetDecimalSeparator(U','); }
  void cleanupTestCase() { SetDecimalSeparator(U'.'); }

  void init() {
    SetDecimalSeparator(U',');
    window_ = std::make_unique<TNavigatedWindow>();
    QVERIFY(window_->Show());
    form_ = &window_->form;
    navigator_ = &window_->navigator;
    panel_ = form_->findChild<TInfoPanel*>();
    QVERIFY(panel_);
  }
  void cleanup() { window_.reset(); }

  // Before any picture it tells a new user where to begin, and nothing else; a Start that
  // draws nothing leaves that line, the first picture replaces it.
  void BeforeAnyPictureItShowsOnlyWhereToBegin() {
    const QString hint = QStringLiteral(
        "Start zeichnet das Bild; ein Rechtsklick darauf öffnet das Menü, F1 die Hilfe.");
    QCOMPARE(panel_->HintText(), hint);
    const QLabel* shown = panel_->findChild<QLabel*>();
    QVERIFY(shown && shown->isVisible() && shown->text() == hint);
    // The whole line is seen: wrapped within the panel's width, above its bottom.
    QVERIFY(shown->geometry().right() < panel_->width());
    QVERIFY(shown->geometry().bottom() < panel_->height());
    QCOMPARE(shown->heightForWidth(shown->width()), shown->height());
    const QImage blank = panel_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = shown->geometry().bottom() + 1; y < blank.height(); ++y)
      for (int x = 0; x < blank.width(); ++x)
        QCOMPARE(blank.pixel(x, y), ToQRgb(clBtnFace));
    MoveTo(QPoint(300, 300));
    QCOMPARE(panel_->ViewText(), QString());
    QCOMPARE(panel_->PointText(), QString());
    QCOMPARE(panel_->WarningText(), QString());
    QCOMPARE(panel_->LimitText(), QString());
    QVERIFY(!window_->Start({"-2,3", "x", "0,005"}));
    QCOMPARE(panel_->HintText(), hint);
    StartWith({"-2,3", "-1,3", "0,005"});
    QCOMPARE(panel_->HintText(), QString());
    QVERIFY(!shown->isVisible());
  }

  // It stands in the free column below the button, to the right edge of the client area,
  // over no control, and every control keeps its stored place and size; the form scrolls as
  // it did.
  void ItCoversNoControlAndMovesNone() {
    StartWith({"-2,3", "-1,3", "0,005"});
    const QWidget* client = form_->PaintBox1->parentWidget();
    QCOMPARE(panel_->parentWidget(), client);
    QCOMPARE(panel_->geometry(), QRect(812, 265, client->width() - 812, 569 - 265));
    const std::pair<const char*, QRect> stored[] = {
        {"PaintBox1", {8, 10, 769, 559}}, {"Label1", {812, 29, 53, 20}},
        {"Label2", {812, 78, 53, 20}},    {"Label3", {828, 127, 36, 20}},
        {"Button1", {864, 226, 80, 31}},  {"Edit1", {876, 27, 61, 24}},
        {"Edit2", {876, 76, 61, 24}},     {"Edit3", {876, 126, 61, 24}}};
    for (const auto& [name, bounds] : stored) {
      QWidget* control = Control(*form_, QString::fromLatin1(name));
      QCOMPARE(control->geometry(), bounds);
      QVERIFY2(!control->geometry().intersects(panel_->geometry()), name);
    }
    QVERIFY(!form_->horizontalScrollBar()->isVisible());
    QVERIFY(!form_->verticalScrollBar()->isVisible());
    form_->resize(1400, 900);
    QTRY_COMPARE_WITH_TIMEOUT(panel_->geometry(), QRect(812, 265, client->width() - 812, 304),
                              UnderAnyLoadMs);
    QCOMPARE(form_->PaintBox1->geometry(), QRect(8, 10, 769, 559));
    form_->resize(900, 624);
    QTRY_VERIFY_WITH_TIMEOUT(form_->horizontalScrollBar()->isVisible(), UnderAnyLoadMs);
    QCOMPARE(client->minimumSize(), QSize(944, 569));
  }

  void ItShowsTheViewAndItsMagnification_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("magnification");
    QTest::newRow("the default view")
        << QStringList{"-2,3", "-1,3", "0,005"} << QStringLiteral("Vergrößerung 1");
    QTest::newRow("zoomed in") << QStringList{"-0,75", "0,1", "3,8E-8"}
                               << QStringLiteral("Vergrößerung 1,3·10⁵");
    QTest::newRow("zoomed out, mirrored")
        << QStringList{"3", "2", "-0,02"} << QStringLiteral("Vergrößerung 0,25");
    QTest::newRow("spaces around the texts")
        << QStringList{" -2,3", "-1,3  ", " 0,01 "} << QStringLiteral("Vergrößerung 0,5");
  }
  void ItShowsTheViewAndItsMagnification() {
    QFETCH(QStringList, fields);
    QFETCH(QString, magnification);
    StartWith(fields);
    QStringList expected{QStringLiteral("Ansicht")};
    const QString captions[] = {"a", "b", "delta"};
    for (int k = 0; k < 3; ++k)
      expected << captions[k] + " = " + fields[k].trimmed();
    expected << magnification;
    QCOMPARE(panel_->ViewText(), expected.join(u'\n'));
  }

  // Texts too long for the panel are wrapped onto a line of their own and shortened in their
  // middle: their beginning and their exponent stay in sight.
  void LongTextsKeepTheirExponents() {
    const QStringList fields = {"-0,74961600000000000000000000000000000000000000000000000000001E0",
                                "1,0027650000000000000000000000000000000000000000000000000E-1",
                                "9,5367431640625000000000000000000000000000000000000000000E-14"};
    StartWith(fields);
    const QStringList lines = panel_->ViewText().split(u'\n');
    const QFontMetrics metrics = panel_->fontMetrics();
    for (const QString& line : lines)
      QVERIFY2(metrics.horizontalAdvance(line) <= panel_->width(), qPrintable(line));
    QCOMPARE(lines.mid(0, 4), (QStringList{"Ansicht", "a =", lines[2], "b ="}));
    for (const auto& [line, beginning, exponent] :
         {std::tuple{2, "-0,7", "E0"}, {4, "1,0", "E-1"}, {6, "9,5", "E-14"}}) {
      const QString shown = lines[line].trimmed();
      QVERIFY2(shown.startsWith(QLatin1String(beginning)), qPrintable(shown));
      QVERIFY2(shown.endsWith(QLatin1String(exponent)), qPrintable(shown));
      QVERIFY2(shown.contains(u'…'), qPrintable(shown));
    }
  }

  // For each pixel the point the sweep's own additions reach, in the shortest texts, and the
  // count of the picture there; nothing outside the computed pixels or once the pointer has
  // left the drawing area. With a button held, as while a rectangle is dragged, the pointer's
  // moves beyond the picture reach the drawing area too.
  void ItShowsThePointUnderThePointer_data() {
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("held");
    QTest::newRow("the first pixel") << QPoint(1, 1) << true << false;
    QTest::newRow("the origin") << QPoint(461, 261) << true << false;
    QTest::newRow("count 17") << QPoint(300, 300) << true << false;
    QTest::newRow("the last pixel") << QPoint(768, 558) << true << false;
    QTest::newRow("near the cusp") << QPoint(524, 272) << true << false;
    QTest::newRow("column 0") << QPoint(0, 100) << false << false;
    QTest::newRow("row 0") << QPoint(100, 0) << false << false;
    QTest::newRow("the row past the last, a button held") << QPoint(100, 559) << false << true;
    QTest::newRow("the column past the last, a button held") << QPoint(769, 100) << false << true;
  }
  void ItShowsThePointUnderThePointer() {
    QFETCH(QPoint, pixel);
    QFETCH(bool, inside);
    QFETCH(bool, held);
    StartWith({"-2,3", "-1,3", "0,005"});
    const QImage before = form_->PaintBox1->grab().toImage();
    if (held) {
      QWindow* window = form_->windowHandle();
      MoveTo(QPoint(400, 300));
      QTest::mousePress(window, Qt::LeftButton, {}, WindowPoint(QPoint(400, 300)));
      QVERIFY(!panel_->PointText().isEmpty());
      MoveTo(pixel);
      const QString shown = panel_->PointText();
      // Esc ends the rectangle, so that the release zooms into none.
      QTest::keyClick(form_, Qt::Key_Escape);
      QTest::mouseRelease(window, Qt::LeftButton, {}, WindowPoint(pixel));
      QCOMPARE(shown, QString());
      return;
    }
    MoveTo(pixel);
    if (!inside) {
      QCOMPARE(panel_->PointText(), QString());
      return;
    }
    const double real = SweptPart(DefaultView.a, DefaultView.delta, pixel.x());
    const double imaginary = SweptPart(DefaultView.b, DefaultView.delta, pixel.y());
    const int count = *oracle::EscapeCount(real, imaginary);
    QCOMPARE(QColor(form_->PaintBox1->Picture().pixel(pixel)), ToQColor(BandColor(count)));
    const QStringList lines = panel_->PointText().split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("Unter dem Zeiger"));
    QCOMPARE(ValueOf(lines, "Re"), Text(real));
    QCOMPARE(ValueOf(lines, "Im"), Text(imaginary));
    QVERIFY(lines.contains(QStringLiteral("Schritte: %1").arg(count)));
    const int bandStart = std::max(count / 10 * 10, 1);
    QVERIFY2(lines.last().startsWith(QStringLiteral("Band: %1").arg(bandStart)),
             qPrintable(lines.last()));
    // The picture stays as it was.
    QCOMPARE(form_->PaintBox1->grab().toImage(), before);
    // Over the panel, the pointer has left the drawing area.
    MoveTo(QPoint(900, 400));
    QCOMPARE(panel_->PointText(), QString());
  }

  // A position between pixels, where a fractional device-pixel ratio puts the pointer (device
  // pixel 451 is at 300,67 at a ratio of 1,5), lies in the pixel it is over. Qt 6.4 rounds the
  // position it gives the drawing area to whole pixels, so the position is sent to it here as
  // a Qt that keeps the fraction would send it.
  void APointerBetweenPixelsIsOverThePixelItLiesIn_data() {
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("inside");
    QTest::newRow("inside") << QPointF(451, 451) / 1.5 << QPoint(300, 300) << true;
    QTest::newRow("the last pixel") << QPointF(1153, 838) / 1.5 << QPoint(768, 558) << true;
    QTest::newRow("column 0") << QPointF(1, 150) / 1.5 << QPoint(0, 100) << false;
  }
  void APointerBetweenPixelsIsOverThePixelItLiesIn() {
    QFETCH(QPointF, pointer);
    QFETCH(QPoint, pixel);
    QFETCH(bool, inside);
    StartWith({"-2,3", "-1,3", "0,005"});
    QMouseEvent move(QEvent::MouseMove, pointer, form_->PaintBox1->mapToGlobal(pointer),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form_->PaintBox1, &move);
    if (!inside) {
      QCOMPARE(panel_->PointText(), QString());
      return;
    }
    const QStringList lines = panel_->PointText().split(u'\n');
    QCOMPARE(ValueOf(lines, "Re"), Text(SweptPart(DefaultView.a, DefaultView.delta, pixel.x())));
    QCOMPARE(ValueOf(lines, "Im"), Text(SweptPart(DefaultView.b, DefaultView.delta, pixel.y())));
  }

  // A new picture is shown under the pointer where it stands.
  void TheNextPictureUpdatesThePoint() {
    StartWith({"-2,3", "-1,3", "0,005"});
    MoveTo(QPoint(461, 261));
    QVERIFY(CloseEveryBoxWhile([this] {
              QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(461, 261));
            }).isEmpty());
    const TView zoomed = *navigator_->Shown();
    QCOMPARE(zoomed.delta, 0.0025);
    QCOMPARE(ValueOf(panel_->PointText().split(u'\n'), "Re"),
             Text(SweptPart(zoomed.a, zoomed.delta, 461)));
  }

  // The limit is the spacing of singles at the view's coordinates, here those of its real
  // parts, 2⁻²⁴ between 0,5 and 1: a step of just that shows no warning, the next double below
  // it does.
  void TheWarningAppearsJustBeyondTheLimit() {
    const double a = -0.749616, b = 0.1002765;
    const double limit = std::max(oracle::SingleGap(a), oracle::SingleGap(b));
    QCOMPARE(limit, std::ldexp(1.0, -24));
    StartWith({Text(a), Text(b), Text(limit)});
    QCOMPARE(panel_->WarningText(), QString());
    StartWith({Text(a), Text(b), Text(std::nextafter(limit, 0.0))});
    QVERIFY2(panel_->WarningText().startsWith(QStringLiteral(
                 "Grenze der Genauigkeit: Die Bahnpunkte werden mit einfacher Genauigkeit "
                 "gerechnet.")),
             qPrintable(panel_->WarningText()));
    QVERIFY2(panel_->WarningText().contains(QStringLiteral("6·10⁻⁸")),
             qPrintable(panel_->WarningText()));
    StartWith({"-2,3", "-1,3", "0,005"});
    QCOMPARE(panel_->WarningText(), QString());
  }

 private:
  // The point of the window at the drawing area's pixel.
  QPoint WindowPoint(QPoint pixel) const {
    return form_->windowHandle()->mapFromGlobal(form_->PaintBox1->mapToGlobal(pixel));
  }

  // Moves the pointer over the drawing area's pixel as the window system does, into the window,
  // with the buttons pressed so far held.
  void MoveTo(QPoint pixel) { QTest::mouseMove(form_->windowHandle(), WindowPoint(pixel)); }

  void StartWith(const QStringList& fields) { QVERIFY(window_->Start(fields)); }

  std::unique_ptr<TNavigatedWindow> window_;
  TForm1* form_ = nullptr;
  TNavigator* navigator_ = nullptr;
  TInfoPanel* panel_ = nullptr;
};

int RunInfoPanelTests(int argc, char** argv) {
  InfoPanelTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "InfoPanelTest.moc"
