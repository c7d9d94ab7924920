#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <memory>

#include "mainwindow/Navigator.h"
#include "picturefile/PngView.h"
#include "platform/core/DecimalSeparator.h"
#include "platform/core/ShortestText.h"
#include "platform/qt/SpareThread.h"
#include "tests/mainwindow/ContextMenu.h"
#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/NavigatedWindow.h"
#include "tests/mainwindow/Pictures.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

namespace {

// What quendrel-render draws from the arguments, or a null image where it draws nothing.
QImage Rendered(const QStringList& arguments) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("rendered.png"));
  QProcess render;
  render.start(QStringLiteral(QUENDREL_RENDER), arguments + QStringList{"-o", file});
  if (!render.waitForFinished(120000) || render.exitCode() != 0)
    return {};
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The files the process holds open.
qsizetype OpenFiles() {
  return QDir(QStringLiteral("/proc/self/fd"))
      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
      .size();
}

// Cancels the progress dialog as soon as it tells of the first band written, from within the
// dialog's own telling: so the writing is cancelled part of the way through, whatever the
// speed of the machine.
class TCancelAfterTheFirstBand : public QObject {
 public:
  TCancelAfterTheFirstBand() { qApp->installEventFilter(this); }
  ~TCancelAfterTheFirstBand() override { qApp->removeEventFilter(this); }

  int rowsWhenCancelled = 0;
  int rowsInAll = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* progress = qobject_cast<QProgressDialog*>(watched);
    if (!progress || event->type() != QEvent::Show)
      return false;
    auto* bar = progress->findChild<QProgressBar*>();
    connect(bar, &QProgressBar::valueChanged, progress, [this, progress](int rows) {
      if (rows <= 0 || rowsWhenCancelled > 0)
        return;
      rowsWhenCancelled = rows;
      rowsInAll = progress->maximum();
      progress->cancel();
    });
    return false;
  }
};

}  // namespace

// Saving the view shown at a larger size: the same region at more pixels, drawn as
// quendrel-render draws it, whole or not at all.
class HighResolutionSaveTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetDecimalSeparator(U','); }
  void cleanupTestCase() { SetDecimalSeparator(U'.'); }

  void init() {
    SetDecimalSeparator(U',');
    window_ = std::make_unique<TNavigatedWindow>();
    QVERIFY(window_->Show());
    QVERIFY(window_->Start());
    form_ = &window_->form;
    navigator_ = &window_->navigator;
  }
  void cleanup() { window_.reset(); }

  // Twice the pixels of a view the mouse chose: the PNG is quendrel-render's picture at
  // --scale 2 of the same texts, and names a and b as they were and delta halved.
  void TwiceThePixelsAreWhatQuendrelRenderDrawsAtScale2() {
    QVERIFY(CloseEveryBoxWhile([this] {
              QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(300, 200));
            }).isEmpty());
    const QStringList fields = {form_->Edit1->text(), form_->Edit2->text(), form_->Edit3->text()};
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gross.png"));
    QVERIFY(
        SaveLarge(
            path, [](QDialog& dialog) { Choose(dialog, QStringLiteral("2-fach")); },
            [this] { QTest::keyClick(form_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); })
            .isEmpty());
    const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), QSize(1538, 1118));
    const QImage expected = Rendered({"--separator", ",", "--a", fields[0], "--b", fields[1],
                                      "--delta", fields[2], "--scale", "2"});
    QVERIFY(!expected.isNull());
    QCOMPARE(FirstDifference(saved, expected), QString());
    const TPngView texts = ReadPngView(path.toStdString());
    QCOMPARE(QString::fromStdString(texts.a), fields[0]);
    QCOMPARE(QString::fromStdString(texts.b), fields[1]);
    QCOMPARE(texts.delta, *ShortestText(navigator_->Shown()->delta / 2, U','));
    QCOMPARE(texts.separator, ",");
  }

  // A width of one's own: the height keeps the proportions, the menu saves as the keys do,
  // and the PNG names its view, which quendrel-render draws again at its size.
  void AWidthOfOnesOwnKeepsTheProportions() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("breit.png"));
    QVERIFY(SaveLarge(
                path,
                [](QDialog& dialog) {
                  dialog.findChildren<QSpinBox*>().front()->setValue(1000);
                  QVERIFY(dialog.findChildren<QRadioButton*>().back()->isChecked());
                },
                [this] {
                  QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10),
                                            QStringLiteral("Bild in hoher Auflösung speichern…")));
                })
                .isEmpty());
    const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), QSize(1000, 727));
    QCOMPARE(ReadPngView(path.toStdString()).delta,
             *ShortestText(static_cast<double>(0.005L * 769 / 1000), U','));
    const QImage again = Rendered({"--view-of", path, "--size", "1000x727"});
    QCOMPARE(FirstDifference(saved, again), QString());
  }

  // Cancelled part of the way through, the save leaves no file, no box, and nothing open.
  void CancellingLeavesNothing() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("abgebrochen.png"));
    TCancelAfterTheFirstBand canceller;
    const qsizetype open = OpenFiles();
    QVERIFY(
        SaveLarge(
            path, [](QDialog& dialog) { Choose(dialog, QStringLiteral("16-fach")); },
            [this] { QTest::keyClick(form_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); })
            .isEmpty());
    QVERIFY(canceller.rowsWhenCancelled > 0);
    QCOMPARE(canceller.rowsInAll, 559 * 16);
    QVERIFY(canceller.rowsWhenCancelled < canceller.rowsInAll);
    QVERIFY(QDir(folder.path()).isEmpty());
    QCOMPARE(OpenFiles(), open);
  }

  // Beyond the file size limit the picture cannot be written whole: a box says so, and the
  // folder holds no part of it.
  void AFailedSaveGivesABoxAndLeavesNoFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("zu-gross.png"));
    struct rlimit unlimited;
    getrlimit(RLIMIT_FSIZE, &unlimited);
    struct rlimit limit = unlimited;
    limit.rlim_cur = 1000;
    const auto signalled = std::signal(SIGXFSZ, SIG_IGN);  // as the program does
    setrlimit(RLIMIT_FSIZE, &limit);
    const QList<SeenBox> boxes = SaveLarge(
        path, [](QDialog& dialog) { Choose(dialog, QStringLiteral("2-fach")); },
        [this] { QTest::keyClick(form_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); });
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, signalled);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, "'" + path + "' kann nicht geschrieben werden: File too large.");
    QVERIFY(QDir(folder.path()).isEmpty());
  }

  // Run by thread-limit-test.sh as a user that may have no thread beside the test's own and its
  // watchdog: the save draws and writes on the one thread the picture quendrel-render drew
  // without a limit.
  void UnderAThreadLimitTheSaveDrawsOnTheOneThread() {
    const QString expectedPath = qEnvironmentVariable("QUENDREL_EXPECTED_AT_SCALE_2");
    if (expectedPath.isEmpty())
      QSKIP("run by thread-limit-test.sh, under a limit on the user's threads");
    QVERIFY(!CanStartAThread());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("begrenzt.png"));
    const QList<SeenBox> boxes = SaveLarge(
        path, [](QDialog& dialog) { Choose(dialog, QStringLiteral("2-fach")); },
        [this] { QTest::keyClick(form_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); });
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes[0].text));
    const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(expected.size(), QSize(1538, 1118));
    QCOMPARE(FirstDifference(QImage(path).convertToFormat(QImage::Format_RGB32), expected),
             QString());
  }

 private:
  // Chooses the factor whose caption begins so.
  static void Choose(QDialog& dialog, const QString& factor) {
    for (QRadioButton* choice : dialog.findChildren<QRadioButton*>())
      if (choice->text().startsWith(factor))
        choice->setChecked(true);
  }

  // Runs the action, which asks for the size, set by choose, and then for the file, answered
  // with path; returns the error boxes that follow.
  QList<SeenBox> SaveLarge(const QString& path, const std::function<void(QDialog&)>& choose,
                           const std::function<void()>& action) {
    bool sized = false, named = false;
    QTimer watcher;
    watcher.setInterval(5);
    connect(&watcher, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        named = true;
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
      } else if (auto* dialog = qobject_cast<QDialog*>(modal);
                 dialog && dialog->objectName() == QLatin1String("highResolution")) {
        sized = true;
        choose(*dialog);
        dialog->accept();
      }
    });
    watcher.start();
    const QList<SeenBox> boxes = CloseEveryBoxWhile(action);
    if (!sized || !named)
      qWarning("the dialogs of the high-resolution save did not open");
    return boxes;
  }

  std::unique_ptr<TNavigatedWindow> window_;
  TForm1* form_ = nullptr;
  TNavigator* navigator_ = nullptr;
};

int RunHighResolutionSaveTests(int argc, char** argv) {
  HighResolutionSaveTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "HighResolutionSaveTest.moc"
