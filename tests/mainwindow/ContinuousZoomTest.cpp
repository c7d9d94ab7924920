#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>

#include "mainwindow/ContinuousZoom.h"
#include "mainwindow/Navigator.h"
#include "platform/core/DecimalSeparator.h"
#include "platform/core/ReadFieldValue.h"
#include "platform/core/ShortestText.h"
#include "renderer/ReadableView.h"
#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/Pictures.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

namespace {

const QStringList Defaults = {"-2,3", "-1,3", "0,005"};
const TView DefaultView{-2.3, -1.3, 0.005, 769, 559};

double Read(const QString& text) {
  return StoreDouble(ReadFieldValue(text.toStdString()));
}

double RateFor(double seconds, int direction) {
  return std::pow(TContinuousZoom::FactorASecond, direction * seconds);
}

// What quendrel-render draws from the texts at a size, in RGB, row after row.
QByteArray RgbByTheTool(const QStringList& texts, QSize size) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("view.png"));
  QProcess render;
  render.start(QStringLiteral(QUENDREL_RENDER),
               {"--separator", ",", "--a", texts[0], "--b", texts[1], "--delta", texts[2], "--size",
                QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-o", file});
  if (!render.waitForFinished() || render.exitCode() != 0)
    return {};
  const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB888);
  QByteArray rgb;
  for (int y = 0; y < picture.height(); ++y)
    rgb.append(reinterpret_cast<const char*>(picture.constScanLine(y)), picture.width() * 3);
  return rgb;
}

// The texts of the same region at another size than the drawing area's: a and b as they are,
// delta scaled as the width, in extended precision, as a video at that size draws it.
QStringList AtSize(const QStringList& texts, QSize size) {
  const long double delta = StoreDouble(ReadFieldValue(texts[2].toStdString()));
  return {
      texts[0], texts[1],
      QString::fromStdString(*ShortestText(static_cast<double>(delta * 769 / size.width()), U','))};
}

// The frames of a video as FFmpeg decodes them, in RGB.
QByteArray DecodedFrames(const QString& video) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
    return {};
  return ffmpeg.readAllStandardOutput();
}

}  // namespace

// The zoom that runs while a button or a key is held, on a clock the test sets: each frame's
// view is the one the time held gives, drawn through the fields as quendrel-render draws it.
class ContinuousZoomTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    SetDecimalSeparator(U',');
    form_ = std::make_unique<TForm1>();
    navigator_ = std::make_unique<TNavigator>(*form_);
    navigator_->ContinuousZoom().SetClock([this] { return now_; });
    now_ = 100;
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get(), UnderAnyLoadMs));
  }
  void cleanup() {
    navigator_.reset();
    form_.reset();
    SetDecimalSeparator(U'.');
  }

  void HoldingZoomsByTwoASecond_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QPoint>("about");
    QTest::addColumn<int>("direction");
    QTest::newRow("Ctrl and the left button") << "left" << QPoint(300, 200) << -1;
    QTest::newRow("Ctrl and the right button") << "right" << QPoint(600, 100) << 1;
    QTest::newRow("Ctrl and +, the focus on the button") << "plus" << QPoint(384, 279) << -1;
    QTest::newRow("Ctrl and the keypad's +, the focus in Edit2")
        << "keypad plus" << QPoint(384, 279) << -1;
    QTest::newRow("Ctrl and -, the focus in Edit3") << "minus" << QPoint(384, 279) << 1;
  }
  void HoldingZoomsByTwoASecond() {
    QFETCH(QString, gesture);
    QFETCH(QPoint, about);
    QFETCH(int, direction);
    StartWithTheDefaults();
    TPaintBox* area = form_->PaintBox1;
    const bool mouse = gesture == "left" || gesture == "right";
    const Qt::MouseButton button = gesture == "left" ? Qt::LeftButton : Qt::RightButton;
    QWidget* focus = gesture == "keypad plus" ? static_cast<QWidget*>(form_->Edit2)
                     : gesture == "minus"     ? static_cast<QWidget*>(form_->Edit3)
                                              : static_cast<QWidget*>(form_->Button1);
    const Qt::Key key = gesture == "minus" ? Qt::Key_Minus : Qt::Key_Plus;
    const Qt::KeyboardModifiers modifiers =
        gesture == "keypad plus" ? Qt::ControlModifier | Qt::KeypadModifier : Qt::ControlModifier;
    focus->setFocus();
    if (mouse)
      QTest::mousePress(area, button, Qt::ControlModifier, about);
    else
      QTest::keyPress(focus, key, modifiers);
    QVERIFY(navigator_->ContinuousZoom().Zooming());
    for (const double held : {0.25, 1.5, 2.0}) {
      now_ = 100 + held;
      const auto expected =
          ReadableZoomed(DefaultView, about.x(), about.y(), RateFor(held, direction));
      QVERIFY(expected);
      QTRY_COMPARE_WITH_TIMEOUT(navigator_->Shown(), expected, UnderAnyLoadMs);
      // The step follows the rate, whatever frames were drawn before, to within the half pixel
      // over the picture's width by which a readable view may part from the one aimed at.
      QVERIFY(std::fabs(expected->delta / (0.005L * RateFor(held, direction)) - 1) <= 0.5L / 767);
    }
    const TView last = *navigator_->Shown();
    if (mouse)
      QTest::mouseRelease(area, button, Qt::ControlModifier, about);
    else
      QTest::keyRelease(focus, key, modifiers);
    QVERIFY(!navigator_->ContinuousZoom().Zooming());
    now_ = 110;
    QTest::qWait(50);
    QCOMPARE(navigator_->Shown(), last);
    ExpectTheFieldsDrawn(last);
    // The zoom joined the history once: back is the view before it, and nothing before that.
    navigator_->Back();
    QCOMPARE(Texts(), Defaults);
    QVERIFY(!navigator_->CanGoBack());
  }

  void TheZoomFollowsThePointer() {
    StartWithTheDefaults();
    TPaintBox* area = form_->PaintBox1;
    QTest::mousePress(area, Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
    now_ = 100.5;
    const auto first = ReadableZoomed(DefaultView, 100, 100, RateFor(0.5, -1));
    QTRY_COMPARE_WITH_TIMEOUT(navigator_->Shown(), first, UnderAnyLoadMs);
    QTest::mouseMove(area, QPoint(500, 400));
    now_ = 101;
    const auto second = ReadableZoomed(*first, 500, 400, RateFor(0.5, -1));
    QTRY_COMPARE_WITH_TIMEOUT(navigator_->Shown(), second, UnderAnyLoadMs);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::ControlModifier, QPoint(500, 400));
    ExpectTheFieldsDrawn(*second);
  }

  // The step would become subnormal a little after two seconds: the zoom stops at the last
  // view drawn, though the button is still held.
  void AViewNotOfferedStopsTheZoom() {
    form_->Edit1->setText(QStringLiteral("0"));
    form_->Edit2->setText(QStringLiteral("0"));
    form_->Edit3->setText(QStringLiteral("1E-307"));
    QVERIFY(ClickStart().isEmpty());
    const TView start = *navigator_->Shown();
    TPaintBox* area = form_->PaintBox1;
    QTest::mousePress(area, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    now_ = 101;
    const auto drawn = ReadableZoomed(start, 10, 10, RateFor(1, -1));
    QTRY_COMPARE_WITH_TIMEOUT(navigator_->Shown(), drawn, UnderAnyLoadMs);
    now_ = 103;
    QTRY_VERIFY_WITH_TIMEOUT(!navigator_->ContinuousZoom().Zooming(), UnderAnyLoadMs);
    QCOMPARE(navigator_->Shown(), drawn);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    ExpectTheFieldsDrawn(*drawn);
    navigator_->Back();
    QCOMPARE(*navigator_->Shown(), start);
  }

  // A frame is drawn only where the time has moved the view: a clock that stands still draws
  // none, however long the button is held.
  void AClockStandingStillDrawsNoFrame() {
    StartWithTheDefaults();
    QTest::mousePress(form_->PaintBox1, Qt::LeftButton, Qt::ControlModifier, QPoint(50, 50));
    QTest::qWait(100);
    QCOMPARE(navigator_->ContinuousZoom().FramesDrawn(), 0);
    QCOMPARE(Texts(), Defaults);
    QTest::mouseRelease(form_->PaintBox1, Qt::LeftButton, Qt::ControlModifier, QPoint(50, 50));
    QVERIFY(!navigator_->CanGoBack());
  }

  void NoMenuOpensWhileCtrlIsHeld() {
    StartWithTheDefaults();
    bool opened = false;
    QTimer::singleShot(0, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        opened = true;
        menu->close();
      }
    });
    const QPoint at(100, 100);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, form_->PaintBox1->mapToGlobal(at),
                            Qt::ControlModifier);
    QApplication::sendEvent(form_->PaintBox1, &event);
    QTest::qWait(20);
    QVERIFY(!opened);
  }

  // The video runs from the first view of the history to the one shown: FFV1 decodes to
  // exactly the pictures quendrel-render draws of its first and last view, the same regions at
  // the video's size, and the list of the views lies beside it.
  void TheMenuSavesTheZoomAsAVideo() {
    StartWithTheDefaults();
    QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(461, 261));
    QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    const QStringList shown = Texts();
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("zoom.mkv"));
    const QSize size(40, 30);
    QVERIFY(SaveZoomAs(video, 0.2, size, false).isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             (QStringList{"zoom.mkv", "zoom.mkv.views"}));
    const QByteArray frames = DecodedFrames(video);
    const qsizetype frameBytes = size.width() * size.height() * 3;
    QCOMPARE(frames.size(), 6 * frameBytes);
    QCOMPARE(frames.first(frameBytes), RgbByTheTool(AtSize(Defaults, size), size));
    QCOMPARE(frames.last(frameBytes), RgbByTheTool(AtSize(shown, size), size));
    QFile views(video + ".views");
    QVERIFY(views.open(QIODevice::ReadOnly));
    QCOMPARE(views.readAll().count('\n'), 6);
  }

  void ACancelledVideoLeavesNoFile() {
    StartWithTheDefaults();
    QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(461, 261));
    QTemporaryDir folder;
    QVERIFY(SaveZoomAs(folder.filePath(QStringLiteral("zoom.webm")), 600, QSize(320, 240), true)
                .isEmpty());
    QVERIFY(QDir(folder.path()).isEmpty());
  }

 private:
  QList<SeenBox> ClickStart() {
    return CloseEveryBoxWhile([this] { QTest::mouseClick(form_->Button1, Qt::LeftButton); });
  }
  void StartWithTheDefaults() {
    QVERIFY(ClickStart().isEmpty());
    QCOMPARE(navigator_->Shown(), DefaultView);
  }
  QStringList Texts() const {
    return {form_->Edit1->text(), form_->Edit2->text(), form_->Edit3->text()};
  }

  // The fields read as the view, and the drawing area shows what quendrel-render draws from
  // them.
  void ExpectTheFieldsDrawn(const TView& view) {
    const QStringList texts = Texts();
    QCOMPARE((TView{Read(texts[0]), Read(texts[1]), Read(texts[2]), 769, 559}), view);
    const QImage drawn = RenderedByTheTool(texts);
    QVERIFY(!drawn.isNull());
    QCOMPARE(FirstDifference(form_->PaintBox1->Picture(), drawn), QString());
  }

  // Chooses the menu's entry to save the zoom and answers its dialogs: the file, the length
  // and the size; then, where asked, cancels the progress dialog as soon as it shows. Returns
  // the error boxes that opened.
  QList<SeenBox> SaveZoomAs(const QString& path, double seconds, QSize size, bool cancel) {
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
      } else if (auto* progress = form_->findChild<QProgressDialog*>();
                 progress && progress->isVisible()) {
        if (cancel && progress->value() > 0)
          progress->cancel();
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        const auto sides = dialog->findChildren<QSpinBox*>();
        if (sides.size() != 2 || !dialog->findChild<QDoubleSpinBox*>())
          return;
        dialog->findChild<QDoubleSpinBox*>()->setValue(seconds);
        sides[0]->setValue(size.width());
        sides[1]->setValue(size.height());
        dialog->accept();
      }
    });
    watcher.start();
    return CloseEveryBoxWhile([this] {
      bool seen = false;
      QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
          for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Zoomfahrt speichern…")) {
              seen = true;
              menu->close();
              action->trigger();
              return;
            }
          menu->close();
        }
      });
      const QPoint at(10, 10);
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, form_->PaintBox1->mapToGlobal(at));
      QApplication::sendEvent(form_->PaintBox1, &event);
      QVERIFY(seen);
    });
  }

  std::unique_ptr<TForm1> form_;
  std::unique_ptr<TNavigator> navigator_;
  double now_ = 0;
};

int RunContinuousZoomTests(int argc, char** argv) {
  ContinuousZoomTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "ContinuousZoomTest.moc"
