#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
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

}  // namespace

// The mouse and the navigation keys on the real window. Each action writes texts into the
// fields, which are checked by reading them as Start does, and draws what quendrel-render
// draws from them.
class NavigationTest : public QObject {
  Q_OBJECT

 private slots:
  // The dialogs are Qt's own, which the tests answer, wherever a platform would offer others.
  void initTestCase() {
    SetDecimalSeparator(U',');
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  }
  void cleanupTestCase() { SetDecimalSeparator(U'.'); }

  void init() {
    SetDecimalSeparator(U',');
    form_ = std::make_unique<TForm1>();
    navigator_ = std::make_unique<TNavigator>(*form_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get(), UnderAnyLoadMs));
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
    ExpectShownAndDrawn(ReadableHolding(DefaultView, from.x(), from.y(), to.x(), to.y()));
  }

  void AClickZoomsInByTwoAboutThePoint() {
    StartWithTheDefaults();
    QVERIFY(CloseEveryBoxWhile([this] {
              QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(461, 261));
            }).isEmpty());
    const auto expected = ReadableZoomed(DefaultView, 461, 261, 0.5);
    ExpectShownAndDrawn(expected);
    QCOMPARE(form_->Edit3->text(), QStringLiteral("0,0025"));
  }

  void TheWheelZoomsAboutThePointer() {
    StartWithTheDefaults();
    Turn(QPoint(200, 300), 120);
    ExpectShownAndDrawn(ReadableZoomed(DefaultView, 200, 300, TNavigator::WheelFactor));
    const TView once = *navigator_->Shown();
    Turn(QPoint(10, 20), -240);
    ExpectShownAndDrawn(
        ReadableZoomed(once, 10, 20, 1 / (TNavigator::WheelFactor * TNavigator::WheelFactor)));
    // Finer steps zoom once they make a notch.
    const TView twice = *navigator_->Shown();
    Turn(QPoint(10, 20), 60);
    QCOMPARE(*navigator_->Shown(), twice);
    Turn(QPoint(10, 20), 60);
    ExpectShownAndDrawn(ReadableZoomed(twice, 10, 20, TNavigator::WheelFactor));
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
    ExpectShownAndDrawn(ReadablePanned(DefaultView, -50, -20));
  }

  void TheMenuZoomsOutAboutThePointClicked() {
    StartWithTheDefaults();
    ChooseFromTheMenu(QPoint(100, 400), QStringLiteral("Herauszoomen"));
    ExpectShownAndDrawn(ReadableZoomed(DefaultView, 100, 400, 2.0));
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
        QTest::mouseMove(area, QPoint(112, 110));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(112, 110));
      } else {
        Turn(QPoint(400, 300), -120 * 2100);
      }
    });
    QVERIFY(boxes.isEmpty());
    QCOMPARE(Texts(), fields);
    QCOMPARE(clicks_->count(), 1);
    QCOMPARE(form_->PaintBox1->Picture(), before);
  }

  // Zoomed out notch by notch about the middle, the view comes to reach beyond the single
  // range, where Start would stop with an overflow part of the way: from there on, the wheel
  // does nothing, and the fields and the picture stay those of the last view drawn whole.
  void TheWheelStopsWhereTheViewWouldOverflow() {
    SetTexts({"-3E37", "-2E37", "1E35"});
    QVERIFY(CloseEveryBoxWhile([this] {
              QTest::mouseClick(form_->Button1, Qt::LeftButton);
            }).isEmpty());
    QVERIFY(navigator_->Shown());
    std::optional<TView> last;
    int drawn = 0;
    for (int notch = 1; notch <= 10 && !last; ++notch) {
      const TView before = *navigator_->Shown();
      QVERIFY(CloseEveryBoxWhile([this] { Turn(QPoint(384, 279), -120); }).isEmpty());
      if (*navigator_->Shown() == before) {
        last = before;
      } else {
        ExpectShownAndDrawn(ReadableZoomed(before, 384, 279, 1 / TNavigator::WheelFactor));
        ++drawn;
      }
    }
    QVERIFY(last);
    QCOMPARE(drawn, 6);
    const QStringList texts = Texts();
    QVERIFY(CloseEveryBoxWhile([this] { Turn(QPoint(384, 279), -120 * 3); }).isEmpty());
    QCOMPARE(Texts(), texts);
    ExpectShownAndDrawn(last);
  }

  // Near the single range, an action whose view Start would not draw whole, as a point of it
  // lies beyond that range, is not offered: nothing is started and the fields stay.
  void AViewBeyondTheSingleRangeChangesNothing_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("action");
    QTest::newRow("the menu's zoom out, to the right of the range")
        << QStringList{"2,5E38", "0", "1E35"} << "zoom out";
    QTest::newRow("the wheel, below the range") << QStringList{"0", "-3,4E38", "1E34"} << "wheel";
    QTest::newRow("the picture dragged to the left, beyond the right of the range")
        << QStringList{"2,6E38", "0", "1E35"} << "drag left";
    QTest::newRow("the picture dragged down, with a negative delta, beyond the range")
        << QStringList{"0", "3,35E38", "-1E35"} << "drag down";
    QTest::newRow("a thin rectangle at the bottom, whose view reaches below the range")
        << QStringList{"0", "2,842E38", "1E35"} << "rectangle";
  }
  void AViewBeyondTheSingleRangeChangesNothing() {
    QFETCH(QStringList, fields);
    QFETCH(QString, action);
    SetTexts(fields);
    QVERIFY(CloseEveryBoxWhile([this] {
              QTest::mouseClick(form_->Button1, Qt::LeftButton);
            }).isEmpty());
    QVERIFY(navigator_->Shown());
    const QImage before = form_->PaintBox1->Picture();
    const QList<SeenBox> boxes = CloseEveryBoxWhile([&] {
      TPaintBox* area = form_->PaintBox1;
      if (action == QLatin1String("zoom out")) {
        ChooseFromTheMenu(QPoint(400, 300), QStringLiteral("Herauszoomen"));
      } else if (action == QLatin1String("wheel")) {
        Turn(QPoint(400, 300), -120);
      } else if (action.startsWith(QLatin1String("drag"))) {
        const QPoint to =
            action == QLatin1String("drag left") ? QPoint(300, 300) : QPoint(400, 400);
        QTest::mousePress(area, Qt::MiddleButton, {}, QPoint(400, 300));
        QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::MiddleButton, {}, to);
      } else {
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 550));
        QTest::mouseMove(area, QPoint(700, 558));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(700, 558));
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
    ExpectShownAndDrawn(ReadableHolding(DefaultView, 300, 200, 400, 260));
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

  // A field holds any text, a picture's view texts only so much: a view of longer texts is not
  // saved, in German, and leaves no file.
  void AViewTooLongToRecordIsNotSaved() {
    SetTexts({"-2,3" + QString(200000, u' '), "-1,3", "0,005"});
    QVERIFY(CloseEveryBoxWhile([this] { form_->Button1->click(); }).isEmpty());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.png"));
    const QList<SeenBox> boxes = SaveAs(path, [this] { SaveFromTheMenu(); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, "'" + path +
                                "' kann nicht geschrieben werden: Ein Feld hält mehr als 131072 "
                                "Bytes Text, mehr als ein Bild von seiner Ansicht festhält.");
    QVERIFY(QDir(folder.path()).isEmpty());
  }

  // A Start that stops part of the way redraws the left columns and leaves the old picture on
  // the right, a picture that no view gives: it is saved and copied as it is shown, with no
  // view, and the view's texts come back with the next picture drawn whole. A Start that stops
  // before it draws leaves the picture, and its view, as they were.
  void APictureThatNoViewGivesIsSavedWithoutAView_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("keepsItsView");
    QTest::newRow("an overflow part of the way") << QStringList{"3E38", "-1,3", "1E35"} << false;
    QTest::newRow("an overflow at the first column")
        << QStringList{"-2,3", "1E400", "0,005"} << true;
    QTest::newRow("a rejected field") << QStringList{"-2,3", "x", "0,005"} << true;
  }
  void APictureThatNoViewGivesIsSavedWithoutAView() {
    QFETCH(QStringList, fields);
    QFETCH(bool, keepsItsView);
    StartWithTheDefaults();
    const QImage defaultView = form_->PaintBox1->Picture();
    SetTexts(fields);
    QCOMPARE(
        CloseEveryBoxWhile([this] { QTest::mouseClick(form_->Button1, Qt::LeftButton); }).size(),
        1);
    const QImage picture = form_->PaintBox1->Picture();
    QCOMPARE(picture == defaultView, keepsItsView);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shown.png"));
    QVERIFY(SaveAs(path, [this] { SaveFromTheMenu(); }).isEmpty());
    const QImage saved(path);
    QCOMPARE(FirstDifference(saved.convertToFormat(QImage::Format_RGB32), picture), QString());
    const QString again = folder.filePath(QStringLiteral("again.png"));
    QProcess render;
    render.start(QStringLiteral(QUENDREL_RENDER),
                 {QStringLiteral("--view-of"), path, QStringLiteral("-o"), again});
    QVERIFY(render.waitForFinished());
    if (keepsItsView) {
      QCOMPARE(saved.text(QStringLiteral("Quendrel a")), Defaults[0]);
      QCOMPARE(render.exitCode(), 0);
      QCOMPARE(FirstDifference(QImage(again).convertToFormat(QImage::Format_RGB32), picture),
               QString());
    } else {
      for (const char* key : {"Quendrel a", "Quendrel b", "Quendrel delta", "Quendrel separator"})
        QVERIFY2(!saved.textKeys().contains(QLatin1String(key)), key);
      QVERIFY(render.exitCode() != 0);
      QVERIFY(!QFileInfo::exists(again));
    }

    ChooseFromTheMenu(QPoint(5, 5), QStringLiteral("Bild kopieren"));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied && copied->hasImage() && !copied->hasText());
    QCOMPARE(FirstDifference(
                 qvariant_cast<QImage>(copied->imageData()).convertToFormat(QImage::Format_RGB32),
                 picture),
             QString());

    // The next picture drawn whole names its view again.
    SetTexts(Defaults);
    StartWithTheDefaults();
    const QString next = folder.filePath(QStringLiteral("next.png"));
    QVERIFY(SaveAs(next, [this] { SaveFromTheMenu(); }).isEmpty());
    QCOMPARE(QImage(next).text(QStringLiteral("Quendrel delta")), Defaults[2]);
  }

  // PNG data is written only under a name that ends in .png, whatever its case; a name without
  // a suffix is given it by the dialog, and one refused leaves the dialog open.
  void APictureIsSavedOnlyUnderAPngName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved");  // none: refused
    QTest::newRow("a JPEG name") << "bild.jpg"
                                 << "";
    QTest::newRow("a PNG name with another suffix after it") << "bild.png.jpg"
                                                             << "";
    QTest::newRow("a suffix in capitals") << "Bild.PNG"
                                          << "Bild.PNG";
    QTest::newRow("no suffix") << "bild"
                               << "bild.png";
  }
  void APictureIsSavedOnlyUnderAPngName() {
    QFETCH(QString, name);
    QFETCH(QString, saved);
    StartWithTheDefaults();
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    bool stayedOpen = false;
    const QList<SeenBox> boxes = SaveAs(
        path, [this] { QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier); }, nullptr,
        &stayedOpen);
    const QStringList files =
        QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    QCOMPARE(stayedOpen, saved.isEmpty());
    if (saved.isEmpty()) {
      QCOMPARE(boxes.size(), 1);
      QCOMPARE(boxes[0].text,
               "'" + path + "' endet nicht auf .png: Bilder werden nur als PNG gespeichert.");
      QVERIFY(files.isEmpty());
    } else {
      QVERIFY(boxes.isEmpty());
      QCOMPARE(files, QStringList{saved});
      QCOMPARE(FirstDifference(QImage(folder.filePath(saved)).convertToFormat(QImage::Format_RGB32),
                               form_->PaintBox1->Picture()),
               QString());
    }
  }

  // The dialog opens in the folder of the last picture saved; a save that failed, into a folder
  // that does not exist or under a name that is refused, leaves it there.
  void TheDialogOpensWhereAPictureWasLastSaved() {
    StartWithTheDefaults();
    QTemporaryDir folder;
    const QString saved = QDir(folder.path()).absolutePath();
    const auto save = [this] { SaveFromTheMenu(); };
    QString openedIn;
    QVERIFY(SaveAs(folder.filePath(QStringLiteral("first.png")), save, &openedIn).isEmpty());
    QCOMPARE(openedIn, QDir::currentPath());
    const QString missing = folder.filePath(QStringLiteral("missing/picture.png"));
    QCOMPARE(SaveAs(missing, save, &openedIn).size(), 1);
    QCOMPARE(openedIn, saved);
    QTemporaryDir other;
    QCOMPARE(SaveAs(other.filePath(QStringLiteral("picture.jpg")), save, &openedIn).size(), 1);
    QCOMPARE(openedIn, saved);
    QVERIFY(SaveAs(other.filePath(QStringLiteral("second.png")), save, &openedIn).isEmpty());
    QCOMPARE(openedIn, saved);
    QVERIFY(SaveAs(folder.filePath(QStringLiteral("third.png")), save, &openedIn).isEmpty());
    QCOMPARE(openedIn, QDir(other.path()).absolutePath());
  }

  void TheMenuOffersOnlyWhatCanAct() {
    StartWithTheDefaults();
    const QStringList enabled = EnabledMenuEntries(QPoint(10, 10));
    QCOMPARE(enabled,
             (QStringList{"Herauszoomen", "Bild speichern…", "Bild in hoher Auflösung speichern…",
                          "Zoomfahrt speichern…", "Bild kopieren", "Hilfe", "Über Quendrel"}));
    QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(EnabledMenuEntries(QPoint(10, 10)),
             (QStringList{"Herauszoomen", "Zurück", "Bild speichern…",
                          "Bild in hoher Auflösung speichern…", "Zoomfahrt speichern…",
                          "Bild kopieren", "Hilfe", "Über Quendrel"}));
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
  // path, and returns the error boxes that follow; openedIn, if given, takes the folder the
  // dialog opened in.
  QList<SeenBox> SaveAs(const QString& path, const std::function<void()>& action,
                        QString* openedIn = nullptr, bool* stayedOpen = nullptr) {
    bool answered = false;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        // A refused name leaves the dialog open, for another.
        if (answered) {
          if (stayedOpen)
            *stayedOpen = true;
          dialog->reject();
          return;
        }
        answered = true;
        if (openedIn)
          *openedIn = dialog->directory().absolutePath();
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
  // After an error box the offscreen platform leaves no window active, which the shortcut
  // needs; the menu saves alike.
  void SaveFromTheMenu() { ChooseFromTheMenu(QPoint(10, 10), QStringLiteral("Bild speichern…")); }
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
