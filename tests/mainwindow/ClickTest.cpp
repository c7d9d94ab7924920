#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QStyleHints>
#include <QTest>
#include <cmath>
#include <memory>

#include "mainwindow/ContinuousZoom.h"
#include "platform/core/DecimalSeparator.h"
#include "platform/core/ReadFieldValue.h"
#include "renderer/ReadableView.h"
#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/NavigatedWindow.h"
#include "tests/mainwindow/Pictures.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

namespace {

const TView DefaultView{-2.3, -1.3, 0.005, 769, 559};

double Read(const QString& text) {
  return StoreDouble(ReadFieldValue(text.toStdString()));
}

// Counts the double-clicks that reach a widget, before the window's own filters for the whole
// application, made before it, take them.
class TDoubleClicks : public QObject {
 public:
  explicit TDoubleClicks(QWidget& widget) : widget_(widget) { qApp->installEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    count_ += watched == &widget_ && event->type() == QEvent::MouseButtonDblClick;
    return false;
  }

 private:
  QWidget& widget_;
  int count_ = 0;
};

}  // namespace

// Clicks as hands make them, on the real window: a press and release less than the desktop's
// drag distance apart is a click, wherever the pointer wobbled between, and every click
// counts, also the second of a quick pair, which Qt delivers as a double-click.
class ClickTest : public QObject {
  Q_OBJECT

 private slots:
  // The table's distances are set about the desktop's usual drag distance.
  void initTestCase() {
    SetDecimalSeparator(U',');
    QCOMPARE(QGuiApplication::styleHints()->startDragDistance(), 10);
  }
  void cleanupTestCase() { SetDecimalSeparator(U'.'); }

  void init() {
    window_ = std::make_unique<TNavigatedWindow>();
    QVERIFY(window_->Show());
    QVERIFY(window_->Start());
    QCOMPARE(window_->navigator.Shown(), DefaultView);
  }
  void cleanup() {
    window_.reset();
    QGuiApplication::styleHints()->setStartDragDistance(10);
  }

  // The distance is counted along x plus along y, as Qt counts it for its own drags; the
  // pointer passes the points of wobble between press and release.
  void PressAndReleaseClickOrDrawARectangleByTheDragDistance_data() {
    QTest::addColumn<QList<QPoint>>("wobble");
    QTest::addColumn<QPoint>("released");
    QTest::addColumn<int>("dragDistance");
    QTest::addColumn<bool>("click");
    QTest::newRow("0 px apart") << QList<QPoint>{} << QPoint(0, 0) << 10 << true;
    QTest::newRow("2 px apart, a pixel at a time")
        << QList<QPoint>{{1, 1}} << QPoint(2, 0) << 10 << true;
    QTest::newRow("5 px apart, wobbling further between")
        << QList<QPoint>{{-2, 3}, {4, 4}, {-1, -6}} << QPoint(3, 2) << 10 << true;
    QTest::newRow("9 px apart") << QList<QPoint>{{3, 3}} << QPoint(5, 4) << 10 << true;
    QTest::newRow("10 px apart, the drag distance itself")
        << QList<QPoint>{{3, 3}} << QPoint(5, 5) << 10 << false;
    QTest::newRow("11 px apart") << QList<QPoint>{{3, 3}} << QPoint(6, 5) << 10 << false;
    QTest::newRow("11 px apart, back from further away")
        << QList<QPoint>{{40, 30}} << QPoint(-6, -5) << 10 << false;
    QTest::newRow("2 px apart, back from further away")
        << QList<QPoint>{{40, 30}} << QPoint(1, 1) << 10 << true;
    QTest::newRow("11 px apart, on a desktop whose drag distance is 12")
        << QList<QPoint>{{3, 3}} << QPoint(6, 5) << 12 << true;
    QTest::newRow("5 px apart, on a desktop whose drag distance is 4")
        << QList<QPoint>{{1, 1}} << QPoint(3, 2) << 4 << false;
  }
  void PressAndReleaseClickOrDrawARectangleByTheDragDistance() {
    QFETCH(QList<QPoint>, wobble);
    QFETCH(QPoint, released);
    QFETCH(int, dragDistance);
    QFETCH(bool, click);
    QGuiApplication::styleHints()->setStartDragDistance(dragDistance);
    TPaintBox* area = window_->form.PaintBox1;
    const QPoint from(300, 200);
    const QPoint to = from + released;
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    auto* band = area->findChild<QRubberBand*>();
    QVERIFY(band);
    // A rectangle shows while, and only while, the pointer is the drag distance away.
    for (const QPoint offset : wobble + QList<QPoint>{released}) {
      QTest::mouseMove(area, from + offset);
      QVERIFY2(band->isVisible() == (offset.manhattanLength() >= dragDistance),
               qPrintable(QStringLiteral("at %1, %2").arg(offset.x()).arg(offset.y())));
    }
    QVERIFY(
        CloseEveryBoxWhile([&] { QTest::mouseRelease(area, Qt::LeftButton, {}, to); }).isEmpty());
    QVERIFY(!band->isVisible());
    ExpectShownAndDrawn(click ? ReadableZoomed(DefaultView, from.x(), from.y(), 0.5)
                              : ReadableHolding(DefaultView, from.x(), from.y(), to.x(), to.y()));
  }

  // The clicks go through the window system's way into the window, at the times given, and Qt
  // itself tells which second press of a pair is a double-click.
  void EveryClickZoomsInByTwoHoweverFastTheClicksCome_data() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("fast");
    QTest::addColumn<int>("doubleClicks");
    QTest::newRow("one click") << 1 << true << 0;
    QTest::newRow("a fast pair, whose second press is a double-click") << 2 << true << 1;
    QTest::newRow("three fast clicks") << 3 << true << 1;
    QTest::newRow("four fast clicks, two double-clicks") << 4 << true << 2;
    QTest::newRow("four slow clicks") << 4 << false << 0;
  }
  void EveryClickZoomsInByTwoHoweverFastTheClicksCome() {
    QFETCH(int, clicks);
    QFETCH(bool, fast);
    QFETCH(int, doubleClicks);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const int apart = fast ? interval * 3 / 4 : interval * 7 / 4;
    const QPoint at(461, 261);
    std::optional<TView> expected = DefaultView;
    for (int click = 0; click < clicks; ++click)
      expected = ReadableZoomed(*expected, at.x(), at.y(), 0.5);
    TDoubleClicks seen(*window_->form.PaintBox1);
    QVERIFY(
        CloseEveryBoxWhile([&] { ClickInTheWindow(at, Qt::NoModifier, clicks, apart); }).isEmpty());
    QCOMPARE(seen.Count(), doubleClicks);
    ExpectShownAndDrawn(expected);
    const double zoom = DefaultView.delta / window_->navigator.Shown()->delta;
    QVERIFY2(std::abs(zoom / std::exp2(clicks) - 1) < 0.05, qPrintable(QString::number(zoom)));
  }

  // With Ctrl held, every press of a fast pair begins the held zoom, and a click too short for
  // the zoom's clock to move zooms nowhere.
  void FastClicksWithCtrlAreHeldZoomsEachOfThem() {
    window_->navigator.ContinuousZoom().SetClock([] { return 5.0; });
    TDoubleClicks seen(*window_->form.PaintBox1);
    const int fast = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2;
    QVERIFY(CloseEveryBoxWhile([&] {
              ClickInTheWindow(QPoint(461, 261), Qt::ControlModifier, 2, fast);
            }).isEmpty());
    QCOMPARE(seen.Count(), 1);
    QCOMPARE(window_->navigator.Shown(), DefaultView);
    QCOMPARE(window_->form.Edit3->text(), QStringLiteral("0,005"));
  }

 private:
  // Clicks the left button at the drawing area's pixel, count times, the presses the given
  // milliseconds apart, as the window system hands them to Qt.
  void ClickInTheWindow(QPoint pixel, Qt::KeyboardModifiers modifiers, int count, int apartMs) {
    QWindow* window = window_->form.windowHandle();
    const QPoint local = window_->form.PaintBox1->mapTo(&window_->form, pixel);
    const QPointF global = window->mapToGlobal(local);
    // Well after any event before, so that the first press pairs with none of them.
    int time =
        QTest::lastMouseTimestamp + 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
    for (int click = 0; click < count; ++click, time += apartMs) {
      qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                          QEvent::MouseButtonPress, modifiers, time);
      qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                          QEvent::MouseButtonRelease, modifiers, time + 1);
    }
    QTest::lastMouseTimestamp =
        time + 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
  }

  // The fields read as the expected view, which the window then shows, drawn as
  // quendrel-render draws the same texts.
  void ExpectShownAndDrawn(const std::optional<TView>& expected) {
    QVERIFY(expected);
    TForm1& form = window_->form;
    const QStringList texts{form.Edit1->text(), form.Edit2->text(), form.Edit3->text()};
    QCOMPARE((TView{Read(texts[0]), Read(texts[1]), Read(texts[2]), 769, 559}), *expected);
    QCOMPARE(window_->navigator.Shown(), expected);
    const QImage drawn = RenderedByTheTool(texts);
    QVERIFY(!drawn.isNull());
    QCOMPARE(FirstDifference(form.PaintBox1->Picture(), drawn), QString());
  }

  std::unique_ptr<TNavigatedWindow> window_;
};

int RunClickTests(int argc, char** argv) {
  ClickTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "ClickTest.moc"
