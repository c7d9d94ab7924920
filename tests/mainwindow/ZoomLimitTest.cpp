#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "mainwindow/ContinuousZoom.h"
#include "mainwindow/InfoPanel.h"
#include "mainwindow/Navigator.h"
#include "platform/core/DecimalSeparator.h"
#include "platform/core/ShortestText.h"
#include "renderer/ReadableView.h"
#include "tests/mainwindow/ContextMenu.h"
#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/NavigatedWindow.h"
#include "tests/mainwindow/TestSuites.h"
#include "tests/oracle/MpfrOracle.h"

namespace quendrel {

namespace {

QString Text(double value) {
  return QString::fromStdString(*ShortestText(value, DecimalSeparator()));
}

// Whether neighbouring columns or rows of the view's picture are the same point, in MPFR's
// model of the sweep's additions.
bool CoincideInMpfr(const TView& view) {
  return oracle::NeighboursCoincide(view.a, view.delta, view.width - 1) ||
         oracle::NeighboursCoincide(view.b, view.delta, view.height - 1);
}

const QString Coinciding = QStringLiteral(
    "Benachbarte %1 sind derselbe Punkt der Ebene: Mehr kann das Bild nicht zeigen.");
const QString WouldCoincide = QStringLiteral(
    "Weiter hinein wären benachbarte %1 derselbe Punkt der Ebene: Mehr kann das Bild nicht "
    "zeigen.");
const QString SmallestStep = QStringLiteral(
    "Kleiner als 2,2·10⁻³⁰⁸ kann delta nicht werden: Mehr kann das Bild nicht zeigen.");

}  // namespace

// Where the sweep's additions leave neighbouring pixels at the same point of the plane, the
// panel says so, and every zoom stops there with that notice, as it does where the step would
// fall below the smallest normal double; zooming out goes on.
class ZoomLimitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetDecimalSeparator(U','); }
  void cleanupTestCase() { SetDecimalSeparator(U'.'); }

  void init() {
    SetDecimalSeparator(U',');
    window_ = std::make_unique<TNavigatedWindow>();
    window_->navigator.ContinuousZoom().SetClock([this] { return now_; });
    now_ = 100;
    QVERIFY(window_->Show());
    panel_ = window_->form.findChild<TInfoPanel*>();
    QVERIFY(panel_);
  }
  void cleanup() { window_.reset(); }

  // A view typed into the fields is drawn as it is; the panel says where its neighbours are
  // the same point, from exactly the step at which MPFR's model of the additions has them so,
  // and, from twice that step on, that a click further in would make them so.
  void ThePanelSaysWhereNeighboursCoincide_data() {
    QTest::addColumn<double>("coordinate");
    QTest::addColumn<double>("delta");  // about the spacing of doubles there, of the walk's sign
    QTest::addColumn<bool>("columns");
    QTest::newRow("columns near 0") << 1e-5 << 1.7e-21 << true;
    QTest::newRow("rows near 0, walked upwards") << 3e-7 << -5.3e-23 << false;
    QTest::newRow("columns from just below 2 into the binade above")
        << 1.9999999999999998 << 4.4e-16 << true;
    QTest::newRow("columns from -2 towards 0") << -2.0 << 4.4e-16 << true;
    QTest::newRow("rows near -2") << -1.9999999999999998 << 2.2e-16 << false;
    QTest::newRow("columns near 10³⁰") << 1e30 << 1.4e14 << true;
  }
  void ThePanelSaysWhereNeighboursCoincide() {
    QFETCH(double, coordinate);
    QFETCH(double, delta);
    QFETCH(bool, columns);
    const int shown = columns ? 768 : 558;
    const auto steps = oracle::CoincidenceEdge(coordinate, delta / 64, delta * 4, shown);
    QVERIFY(steps);
    const auto [edge, beyond] = *steps;
    const auto fields = [&](double step) {
      return columns ? QStringList{Text(coordinate), "0", Text(step)}
                     : QStringList{"0", Text(coordinate), Text(step)};
    };
    const QString neighbours = columns ? QStringLiteral("Spalten") : QStringLiteral("Zeilen");
    const std::pair<double, QString> expected[] = {
        {2 * beyond, QString()},
        {2 * edge, WouldCoincide.arg(neighbours)},
        {beyond, WouldCoincide.arg(neighbours)},
        {edge, Coinciding.arg(neighbours)},
    };
    for (const auto& [step, notice] : expected) {
      QVERIFY(window_->Start(fields(step)));
      QCOMPARE(panel_->LimitText(), notice);
    }
    QVERIFY(window_->Start());
    QCOMPARE(panel_->LimitText(), QString());
  }

  void EveryZoomStopsAtTheLimit_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("notice");
    // Between 1 and 2 the doubles lie 2⁻⁵² apart: from 1,25 on, a step of about 1,11·10⁻¹⁶
    // and below leaves the columns as they are; this one is a few clicks above that.
    const QStringList nearLimit{"1,25", "0", "5,2E-16"};
    // Around 0 the points are all black, and slow to draw: a few zooms from the limit.
    const QStringList tinyStep{"0", "0", "5E-308"};
    for (const char* gesture :
         {"click", "wheel", "rectangle", "Ctrl and the left button", "Ctrl and +"}) {
      QTest::addRow("%s, where columns would coincide", gesture)
          << gesture << nearLimit << WouldCoincide.arg(QStringLiteral("Spalten"));
      QTest::addRow("%s, where the step would be subnormal", gesture)
          << gesture << tinyStep << SmallestStep;
    }
  }
  void EveryZoomStopsAtTheLimit() {
    QFETCH(QString, gesture);
    QFETCH(QStringList, fields);
    QFETCH(QString, notice);
    QVERIFY(window_->Start(fields));
    TNavigator& navigator = window_->navigator;
    TPaintBox* area = window_->form.PaintBox1;
    const TView start = *navigator.Shown();
    QCOMPARE(panel_->LimitText(), QString());
    // What the panel says of a view drawn on the way: nothing, or, where a click further in
    // would pass the limit, that it comes.
    const auto noticeOnTheWay = [&](const TView& view) {
      TView halved = view;
      halved.delta /= 2;
      return CoincideInMpfr(halved) ? WouldCoincide.arg(QStringLiteral("Spalten")) : QString();
    };
    const bool held = gesture.startsWith(QLatin1String("Ctrl"));
    const QPoint about =
        gesture == QLatin1String("Ctrl and +") ? QPoint(384, 279) : QPoint(400, 300);
    if (held) {
      if (gesture == QLatin1String("Ctrl and +"))
        QTest::keyPress(window_->form.Button1, Qt::Key_Plus, Qt::ControlModifier);
      else
        QTest::mousePress(area, Qt::LeftButton, Qt::ControlModifier, about);
      QVERIFY(navigator.ContinuousZoom().Zooming());
      // Frame by frame, each drawn where its view is offered and its neighbours apart, until
      // the frame that would pass the limit stops the zoom at the one before.
      for (int frame = 1; navigator.ContinuousZoom().Zooming(); ++frame) {
        QVERIFY(frame < 100);
        now_ = 100 + frame * 0.1;
        const auto aimed = ReadableZoomed(start, about.x(), about.y(), std::pow(2.0, -frame * 0.1));
        if (aimed && !CoincideInMpfr(*aimed)) {
          QTRY_COMPARE_WITH_TIMEOUT(navigator.Shown(), aimed, UnderAnyLoadMs);
          QCOMPARE(panel_->LimitText(), noticeOnTheWay(*aimed));
        } else {
          QTRY_VERIFY_WITH_TIMEOUT(!navigator.ContinuousZoom().Zooming(), UnderAnyLoadMs);
        }
      }
    } else {
      // The gesture again and again, until the panel says that the limit has come.
      for (int times = 1; panel_->LimitText().isEmpty(); ++times) {
        QVERIFY(times < 20);
        const TView before = *navigator.Shown();
        const std::optional<TView> aimed = ZoomOnce(gesture, about);
        // Where the view it aimed at is past the limit, in MPFR's model of the additions, or
        // none, nothing moves; a rectangle's view grows its step until the additions reach the
        // rectangle's edge, and so comes to the limit without passing it.
        if (!aimed || CoincideInMpfr(*aimed)) {
          QVERIFY(gesture != QLatin1String("rectangle") || !aimed);
          QCOMPARE(*navigator.Shown(), before);
        } else {
          QCOMPARE(navigator.Shown(), aimed);
          if (panel_->LimitText() != notice)
            QCOMPARE(panel_->LimitText(), QString());
        }
      }
    }
    const TView stopped = *navigator.Shown();
    QVERIFY(stopped.delta <= start.delta);
    QVERIFY(!CoincideInMpfr(stopped));
    QCOMPARE(panel_->LimitText(), notice);
    if (held) {
      if (gesture == QLatin1String("Ctrl and +"))
        QTest::keyRelease(window_->form.Button1, Qt::Key_Plus, Qt::ControlModifier);
      else
        QTest::mouseRelease(area, Qt::LeftButton, Qt::ControlModifier, about);
    }
    // Further zooms keep the notice and never pass the limit: a click stops where the view
    // is, a notch of the wheel, finer than a click, may first come closer, and a rectangle
    // comes to the limit again. Zooming out goes on, and the notice is gone.
    const QString further = held ? QStringLiteral("click") : gesture;
    for (int times = 0; times < 3; ++times) {
      ZoomOnce(further, about);
      QVERIFY(!CoincideInMpfr(*navigator.Shown()));
      QCOMPARE(panel_->LimitText(), notice);
    }
    if (further == QLatin1String("click"))
      QCOMPARE(*navigator.Shown(), stopped);
    for (int times = 0; times < 2; ++times) {
      const TView before = *navigator.Shown();
      QVERIFY(CloseEveryBoxWhile([&] {
                ChooseFromTheMenu(*area, QPoint(200, 200), QStringLiteral("Herauszoomen"));
              }).isEmpty());
      QCOMPARE(navigator.Shown(), ReadableZoomed(before, 200, 200, 2.0));
    }
    QCOMPARE(panel_->LimitText(), QString());
  }

  // From a view whose neighbours already coincide, a zoom in stops and a zoom out goes on,
  // however far it still is from views that show more.
  void FromBeyondTheLimitOnlyZoomingOutGoesOn() {
    QVERIFY(window_->Start({"-0,75", "0,1", "1E-20"}));
    TNavigator& navigator = window_->navigator;
    const TView typed = *navigator.Shown();
    QVERIFY(CoincideInMpfr(typed));
    QCOMPARE(panel_->LimitText(), Coinciding.arg(QStringLiteral("Spalten und Zeilen")));
    // Beside the single-precision warning, the notice is seen whole in the panel.
    QVERIFY(!panel_->WarningText().isEmpty());
    const auto labels = panel_->findChildren<QLabel*>();
    const auto notice = std::find_if(labels.begin(), labels.end(), [this](const QLabel* label) {
      return label->text() == panel_->LimitText();
    });
    QVERIFY(notice != labels.end() && (*notice)->isVisible());
    QVERIFY((*notice)->geometry().bottom() < panel_->height());
    QCOMPARE((*notice)->heightForWidth((*notice)->width()), (*notice)->height());
    Turn(QPoint(100, 100), 120);
    QCOMPARE(*navigator.Shown(), typed);
    Turn(QPoint(100, 100), -120);
    QCOMPARE(navigator.Shown(), ReadableZoomed(typed, 100, 100, 1 / TNavigator::WheelFactor));
    QCOMPARE(panel_->LimitText(), Coinciding.arg(QStringLiteral("Spalten und Zeilen")));
  }

 private:
  // Zooms in once by the gesture, a click, the wheel or a rectangle, from the view shown;
  // returns the view it aims at.
  std::optional<TView> ZoomOnce(const QString& gesture, QPoint about) {
    TPaintBox* area = window_->form.PaintBox1;
    const TView before = *window_->navigator.Shown();
    std::optional<TView> aimed;
    const QList<SeenBox> boxes = CloseEveryBoxWhile([&] {
      if (gesture == QLatin1String("click")) {
        QTest::mouseClick(area, Qt::LeftButton, {}, about);
        aimed = ReadableZoomed(before, about.x(), about.y(), 0.5);
      } else if (gesture == QLatin1String("wheel")) {
        Turn(about, 120);
        aimed = ReadableZoomed(before, about.x(), about.y(), TNavigator::WheelFactor);
      } else {
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(area, QPoint(350, 230));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(400, 260));
        aimed = ReadableHolding(before, 300, 200, 400, 260);
      }
    });
    if (!boxes.isEmpty())
      qWarning("An error box opened: %s", qPrintable(boxes.front().text));
    return aimed;
  }

  void Turn(QPoint at, int eighthsOfADegree) {
    TPaintBox* area = window_->form.PaintBox1;
    QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, eighthsOfADegree),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &wheel);
  }

  std::unique_ptr<TNavigatedWindow> window_;
  TInfoPanel* panel_ = nullptr;
  double now_ = 100;
};

int RunZoomLimitTests(int argc, char** argv) {
  ZoomLimitTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "ZoomLimitTest.moc"
