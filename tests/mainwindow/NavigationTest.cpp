#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#include <QRubberBand>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <csignal>
#include <memory>

#include "mainwindow/Navigator.h"
#include "picturefile/PngView.h"
#include "platform/core/DecimalSeparator.h"
#include "platform/core/ReadFieldValue.h"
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

}  // namespace

// The mouse and the navigation keys on the real window. Each action writes texts into the
// fields, which are checked by reading them as Start does, and draws what quendrel-render
// draws from them.
class NavigationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetDecimalSeparator(U','); }
  void cleanupTestCase() { SetDecimalSeparator(U'.'); }

  void init() {
    SetDecimalSeparator(U',');
    form_ = std::make_unique<TForm1>();
    navigator_ = std::make_unique<TNavigator>(*form_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    clicks_ = std::make_unique<QSignalSpy>(form_->Button1, &QAbstractButton::clicked);
  }
  void cleanup() {
    clicks_.reset();
    navigator_.reset();
    form_.reset();
  }

  void ARectangleDraggedZoomsToTheViewHoldingIt_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("inside") << QPoint(300, 200) << QPoint(400, 260);
    QTest::newRow("from bottom right to top left") << QPoint(400, 260) << QPoint(300, 200);
    QTest::newRow("beyond the right and bottom edges") << QPoint(700, 500) << QPoint(900, 700);
    QTest::newRow("a thin strip") << QPoint(100, 300) << QPoint(600, 302);
  }
  void ARectangleDraggedZoomsToTheViewHoldingIt() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    StartWithTheDefaults();
    const QImage before = form_->PaintBox1->Picture();
    TPaintBox* area = form_->PaintBox1;
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    QTest::mouseMove(area, (from + to) / 2);
    QTest::mouseMove(area, to);
    auto* band = area->findChild<QRubberBand*>();
    QVERIFY(band && band->isVisible());
    QCOMPARE(band->geometry(), QRect(from, to).normalized());
    QCOMPARE(FirstDifference(area->Picture(), before), QString());
    QVERIFY(
        CloseEveryBoxWhile([&] { QTest::mouseRelease(area, Qt::LeftButton, {}, to); }).isEmpty());
    QVERIFY(!band->isVisible());
    ExpectShownAndDrawn(ViewHolding(DefaultView, from.x(), from.y(), to.x(), to.y()));
  }

  void AClickZoomsInByTwoAboutThePoint() {
    StartWithTheDefaults();
    QVERIFY(CloseEveryBoxWhile([this] {
              QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(461, 261));
            }).isEmpty());
    const auto expected = ViewZoomed(DefaultView, 461, 261, 0.5);
    ExpectShownAndDrawn(expected);
    QCOMPARE(form_->Edit3->text(), QStringLiteral("0,0025"));
  }

  void TheWheelZoomsAboutThePointer() {
    StartWithTheDefaults();
    Turn(QPoint(200, 300), 120);
    ExpectShownAndDrawn(ViewZoomed(DefaultView, 200, 300, TNavigator::WheelFactor));
    const TView once = *navigator_->Shown();
    Turn(QPoint(10, 20), -240);
    ExpectShownAndDrawn(
        ViewZoomed(once, 10, 20, 1 / (TNavigator::WheelFactor * TNavigator::WheelFactor)));
    // Finer steps zoom once they make a notch.
    const TView twice = *navigator_->Shown();
    Turn(QPoint(10, 20), 60);
    QCOMPARE(*navigator_->Shown(), twice);
    Turn(QPoint(10, 20), 60);
    ExpectShownAndDrawn(ViewZoomed(twice, 10, 20, TNavigator::WheelFactor));
  }

  void TheMiddleButtonDragsThePictureAlong() {
    StartWithTheDefaults();
    const QImage before = form_->PaintBox1->Picture();
    TPaintBox* area = form_->PaintBox1;
    QTest::mousePress(area, Qt::MiddleButton, {}, QPoint(300, 300));
    QTest::mouseMove(area, QPoint(250, 280));
    // While dragging, the old picture is shown moved, and the picture itself is as it was.
    const QImage shown = area->grab().toImage();
    QCOMPARE(QColor(shown.pixel(100, 100)), QColor(before.pixel(150, 120)));
    QCOMPARE(FirstDifference(area->Picture(), before), QString());
    QVERIFY(CloseEveryBoxWhile([&] {
              QTest::mouseRelease(area, Qt::MiddleButton, {}, QPoint(250, 280));
            }).isEmpty());
    ExpectShownAndDrawn(ViewPanned(DefaultView, -50, -20));
  }

  void TheMenuZoomsOutAboutThePointClicked() {
    StartWithTheDefaults();
    ChooseFromTheMenu(QPoint(100, 400), QStringLiteral("Herauszoomen"));
    ExpectShownAndDrawn(ViewZoomed(DefaultView, 100, 400, 2.0));
  }

  void EscapeCancelsTheDrag() {
    StartWithTheDefaults();
    TPaintBox* area = form_->PaintBox1;
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(area, QPoint(200, 200));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!area->findChild<QRubberBand*>()->isVisible());
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(clicks_->count(), 1);
    QCOMPARE(Texts(), Defaults);
  }

  void BackAndForwardRestoreTheTextsAndThePicture() {
    StartWithTheDefaults();
    const QImage first = form_->PaintBox1->Picture();
    QVERIFY(!navigator_->CanGoBack());
    QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(461, 261));
    const QStringList zoomed = Texts();
    const QImage second = form_->PaintBox1->Picture();
    QVERIFY(second != first);
    // Typing and Start add a view as well.
    form_->Edit3->setText(QStringLiteral("0,01"));
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const QImage third = form_->PaintBox1->Picture();

    QTest::keyClick(form_.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Texts(), zoomed);
    QCOMPARE(FirstDifference(form_->PaintBox1->Picture(), second), QString());
    QTest::mouseClick(form_->Edit1, Qt::BackButton);
    QCOMPARE(Texts(), Defaults);
    QCOMPARE(form_->PaintBox1->Picture(), first);
    QVERIFY(!navigator_->CanGoBack());
    QTest::keyClick(form_.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Texts(), Defaults);
    QTest::keyClick(form_.get(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(Texts(), zoomed);
    QTest::mouseClick(form_->PaintBox1, Qt::ForwardButton);
    QCOMPARE(Texts()[2], QStringLiteral("0,01"));
    QCOMPARE(form_->PaintBox1->Picture(), third);
    QVERIFY(!navigator_->CanGoForward());
    // Going back and starting anew drops the views ahead.
    navigator_->Back();
    QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!navigator_->CanGoForward());
  }

  // A view whose step would be subnormal, or whose numbers would leave the double range, is
  // not offered: nothing is started and the fields stay.
  void AViewBeyondTheDoubleRangeChangesNothing_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("action");
    QTest::newRow("a click, to a subnormal step") << QStringList{"0", "0", "3E-308"} << "click";
    QTest::newRow("a rectangle, to a subnormal step")
        << QStringList{"0", "0", "5E-308"} << "rectangle";
    QTest::newRow("the wheel turned far, beyond the largest double")
        << QStringList{"0", "0", "0,001"} << "wheel";
  }
  void AViewBeyondTheDoubleRangeChangesNothing() {
    QFETCH(QStringList, fields);
    QFETCH(QString, action);
    SetTexts(fields);
    CloseEveryBoxWhile([this] { QTest::mouseClick(form_->Button1, Qt::LeftButton); });
    QVERIFY(navigator_->Shown());
    const QImage before = form_->PaintBox1->Picture();
    const QList<SeenBox> boxes = CloseEveryBoxWhile([&] {
      TPaintBox* area = form_->PaintBox1;
      if (action == QLatin1String("click")) {
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(400, 300));
      } else if (action == QLatin1String("rectangle")) {
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(area, QPoint(105, 104));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(105, 104));
      } else {
        Turn(QPoint(400, 300), -120 * 2100);
      }
    });
    QVERIFY(boxes.isEmpty());
    QCOMPARE(Texts(), fields);
    QCOMPARE(clicks_->count(), 1);
    QCOMPARE(form_->PaintBox1->Picture(), before);
  }

  // With a decimal point the default texts are rejected: no picture, so the mouse does nothing.
  void BeforeAnyPictureTheMouseDoesNothing() {
    SetDecimalSeparator(U'.');
    QCOMPARE(
        CloseEveryBoxWhile([this] { QTest::mouseClick(form_->Button1, Qt::LeftButton); }).size(),
        1);
    TPaintBox* area = form_->PaintBox1;
    const QList<SeenBox> boxes = CloseEveryBoxWhile([&] {
      QTest::mousePress(area, Qt::LeftButton, {}, QPoint(100, 100));
      QTest::mouseMove(area, QPoint(200, 200));
      QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(200, 200));
      QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(300, 300));
      Turn(QPoint(300, 300), 120);
      QTest::keyClick(form_.get(), Qt::Key_Left, Qt::AltModifier);
    });
    QVERIFY(boxes.isEmpty());
    QVERIFY(!area->findChild<QRubberBand*>()->isVisible());
    QCOMPARE(clicks_->count(), 1);
    QCOMPARE(Texts(), Defaults);
  }

  // The mouse acts on the picture shown, not on texts edited since.
  void EditedFieldsDoNotMoveThePictureShown() {
    StartWithTheDefaults();
    SetTexts({"0", "0", "1"});
    TPaintBox* area = form_->PaintBox1;
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(area, QPoint(400, 260));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(400, 260));
    ExpectShownAndDrawn(ViewHolding(DefaultView, 300, 200, 400, 260));
  }

  void TheMenuCopiesThePicture() {
    StartWithTheDefaults();
    ChooseFromTheMenu(QPoint(5, 5), QStringLiteral("Bild kopieren"));
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(
        FirstDifference(copied.convertToFormat(QImage::Format_RGB32), form_->PaintBox1->Picture()),
        QString());
  }

  // The PNG decodes to the drawing area's pixels and names the texts of its view, from which
  // quendrel-render draws it again.
  void SavingWritesThePictureWithItsView() {
    StartWithTheDefaults();
    QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(200, 100));
    const QStringList shown = Texts();
    form_->Edit1->setText(QStringLiteral("edited, not drawn"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("view.png"));
    QVERIFY(SaveAs(path, [this] {
              QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
            }).isEmpty());
    const QImage picture = form_->PaintBox1->Picture();
    QCOMPARE(FirstDifference(QImage(path).convertToFormat(QImage::Format_RGB32), picture),
             QString());
    const TPngView view = ReadPngView(path.toStdString());
    QCOMPARE(QString::fromStdString(view.a), shown[0]);
    QCOMPARE(QString::fromStdString(view.b), shown[1]);
    QCOMPARE(QString::fromStdString(view.delta), shown[2]);
    QCOMPARE(view.separator, ",");

    const QString again = folder.filePath(QStringLiteral("again.png"));
    QProcess render;
    render.start(QStringLiteral(QUENDREL_RENDER),
                 {QStringLiteral("--view-of"), path, QStringLiteral("-o"), again});
    QVERIFY(render.waitForFinished() && render.exitCode() == 0);
    QCOMPARE(FirstDifference(QImage(again).convertToFormat(QImage::Format_RGB32), picture),
             QString());
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{"again.png", "view.png"}));
  }

  // Beyond the file size limit the picture cannot be written whole: a box says so, and the
  // folder holds no part of it.
  void AFailedSaveGivesABoxAndLeavesNoFile() {
    StartWithTheDefaults();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("view.png"));
    struct rlimit unlimited;
    getrlimit(RLIMIT_FSIZE, &unlimited);
    struct rlimit limit = unlimited;
    limit.rlim_cur = 1000;
    const auto signalled = std::signal(SIGXFSZ, SIG_IGN);  // as the program does
    setrlimit(RLIMIT_FSIZE, &limit);
    const QList<SeenBox> boxes = SaveAs(
        path, [this] { ChooseFromTheMenu(QPoint(10, 10), QStringLiteral("Bild speichern…")); });
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, signalled);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, "'" + path + "' kann nicht geschrieben werden: File too large.");
    QVERIFY(QDir(folder.path()).isEmpty());
  }

  void TheMenuOffersOnlyWhatCanAct() {
    StartWithTheDefaults();
    const QStringList enabled = EnabledMenuEntries(QPoint(10, 10));
    QCOMPARE(enabled, (QStringList{"Herauszoomen", "Bild speichern…", "Bild kopieren"}));
    QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(EnabledMenuEntries(QPoint(10, 10)),
             (QStringList{"Herauszoomen", "Zurück", "Bild speichern…", "Bild kopieren"}));
  }

 private:
  void StartWithTheDefaults() {
    QVERIFY(CloseEveryBoxWhile([this] {
              QTest::mouseClick(form_->Button1, Qt::LeftButton);
            }).isEmpty());
    QCOMPARE(navigator_->Shown(), DefaultView);
  }

  QStringList Texts() const {
    return {form_->Edit1->text(), form_->Edit2->text(), form_->Edit3->text()};
  }
  void SetTexts(const QStringList& texts) {
    form_->Edit1->setText(texts[0]);
    form_->Edit2->setText(texts[1]);
    form_->Edit3->setText(texts[2]);
  }

  // The fields read as the expected view, which the window then shows, drawn as
  // quendrel-render draws the same texts.
  void ExpectShownAndDrawn(const std::optional<TView>& expected) {
    QVERIFY(expected);
    const QStringList texts = Texts();
    QCOMPARE((TView{Read(texts[0]), Read(texts[1]), Read(texts[2]), 769, 559}), *expected);
    QCOMPARE(navigator_->Shown(), expected);
    const QImage drawn = RenderedByTheTool(texts);
    QVERIFY(!drawn.isNull());
    QCOMPARE(FirstDifference(form_->PaintBox1->Picture(), drawn), QString());
  }

  // Runs the action, which opens the dialog to save the picture, answers the dialog with the
  // path, and returns the error boxes that follow.
  QList<SeenBox> SaveAs(const QString& path, const std::function<void()>& action) {
    bool answered = false;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        answered = true;
        watcher.stop();
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
      }
    });
    watcher.start();
    const QList<SeenBox> boxes = CloseEveryBoxWhile(action);
    if (!answered)
      qWarning("no dialog to save the picture opened");
    return boxes;
  }

  void Turn(QPoint at, int eighthsOfADegree) {
    TPaintBox* area = form_->PaintBox1;
    QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, eighthsOfADegree),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &wheel);
  }

  // Opens the drawing area's menu at the point and runs what the function does with it.
  void WithTheMenu(QPoint at, const std::function<void(QMenu&)>& use) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        seen = true;
        use(*menu);
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, form_->PaintBox1->mapToGlobal(at));
    QApplication::sendEvent(form_->PaintBox1, &event);
    QVERIFY(seen);
  }
  void ChooseFromTheMenu(QPoint at, const QString& entry) {
    WithTheMenu(at, [&](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (action->text() == entry) {
          menu.close();
          action->trigger();
          return;
        }
      menu.close();
      QFAIL(qPrintable(entry + " is not in the menu"));
    });
  }
  QStringList EnabledMenuEntries(QPoint at) {
    QStringList enabled;
    WithTheMenu(at, [&](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->isEnabled())
          enabled << action->text();
      menu.close();
    });
    return enabled;
  }

  std::unique_ptr<TForm1> form_;
  std::unique_ptr<TNavigator> navigator_;
  std::unique_ptr<QSignalSpy> clicks_;
};

int RunNavigationTests(int argc, char** argv) {
  NavigationTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "NavigationTest.moc"
