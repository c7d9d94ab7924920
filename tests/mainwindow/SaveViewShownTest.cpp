#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <deque>
#include <functional>
#include <memory>

#include "mainwindow/Navigator.h"
#include "platform/core/DecimalSeparator.h"
#include "tests/mainwindow/ContextMenu.h"
#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/NavigatedWindow.h"
#include "tests/mainwindow/Pictures.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

namespace {

// A step answers a dialog of the save; false where the dialog open is not the one it answers.
using TStep = std::function<bool(QDialog&)>;

QFileDialog* AsFileDialog(QDialog& dialog) {
  return qobject_cast<QFileDialog*>(&dialog);
}
bool IsSizeDialog(QDialog& dialog) {
  return dialog.objectName() == QLatin1String("highResolution");
}
bool IsVideoShapeDialog(QDialog& dialog) {
  return dialog.findChild<QDoubleSpinBox*>() != nullptr;
}

TStep NameTheFile(const QString& path) {
  return [path](QDialog& dialog) {
    if (!AsFileDialog(dialog))
      return false;
    AsFileDialog(dialog)->selectFile(path);
    dialog.accept();
    return true;
  };
}

// The file dialog is still open, and is cancelled.
TStep FileDialogStillOpen(bool& open) {
  return [&open](QDialog& dialog) {
    if (!AsFileDialog(dialog))
      return false;
    open = true;
    dialog.reject();
    return true;
  };
}

// The video's length and size: its two sides are the spin boxes without decimals.
TStep ShapeTheVideo(double seconds, QSize size) {
  return [=](QDialog& dialog) {
    if (!IsVideoShapeDialog(dialog))
      return false;
    dialog.findChild<QDoubleSpinBox*>()->setValue(seconds);
    const auto sides = dialog.findChildren<QSpinBox*>();
    sides[0]->setValue(size.width());
    sides[1]->setValue(size.height());
    dialog.accept();
    return true;
  };
}

// Clicks the dialog's OK, whose refusal box is closed before the click returns; whether the
// dialog is still open then. Cancels it.
bool ClickOkAndSeeItStayOpen(QDialog& dialog) {
  dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  const bool open = dialog.isVisible();
  dialog.reject();
  return open;
}

QSize SidesOf(QDialog& dialog) {
  const auto sides = dialog.findChildren<QSpinBox*>();
  return {sides[0]->value(), sides[1]->value()};
}

// What quendrel-render draws from the arguments, or a null image where it draws nothing.
QImage Rendered(const QStringList& arguments) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("rendered.png"));
  QProcess render;
  render.start(QStringLiteral(QUENDREL_RENDER), arguments + QStringList{"-o", file});
  if (!render.waitForFinished(UnderAnyLoadMs) || render.exitCode() != 0)
    return {};
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The last frame of a video as FFmpeg decodes it, or a null image.
QImage LastFrame(const QString& video, QSize size) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  if (!ffmpeg.waitForFinished(UnderAnyLoadMs) || ffmpeg.exitCode() != 0)
    return {};
  const QByteArray frames = ffmpeg.readAllStandardOutput();
  const qsizetype frameBytes = qsizetype{size.width()} * size.height() * 3;
  if (frames.isEmpty() || frames.size() % frameBytes != 0)
    return {};
  const auto* last =
      reinterpret_cast<const uchar*>(frames.constData() + frames.size() - frameBytes);
  return QImage(last, size.width(), size.height(), size.width() * 3, QImage::Format_RGB888)
      .convertToFormat(QImage::Format_RGB32);
}

QStringList FilesIn(const QTemporaryDir& folder) {
  return QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
}

}  // namespace

// The saves that draw the view again draw the view of the picture shown, or refuse to where the
// picture shows none; their dialogs refuse what cannot be saved and stay open for another try.
class SaveViewShownTest : public QObject {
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
  }
  void cleanup() { window_.reset(); }

  void AfterAnOverflowPartOfTheWayNothingIsDrawnAgain_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("high resolution") << QStringLiteral("Bild in hoher Auflösung speichern…");
    QTest::newRow("video") << QStringLiteral("Zoomfahrt speichern…");
  }
  // 3E38 overflows single precision from the first column that passes it: the columns before
  // are new, the rest the old picture's.
  void AfterAnOverflowPartOfTheWayNothingIsDrawnAgain() {
    QFETCH(QString, entry);
    form_->Edit1->setText(QStringLiteral("3E38"));
    form_->Edit2->setText(QStringLiteral("0"));
    form_->Edit3->setText(QStringLiteral("1E35"));
    const QImage before = form_->PaintBox1->Picture();
    const QList<SeenBox> overflow =
        CloseEveryBoxWhile([this] { QTest::mouseClick(form_->Button1, Qt::LeftButton); });
    QCOMPARE(overflow.size(), 1);
    QCOMPARE(overflow[0].text, QStringLiteral("Gleitkommaüberlauf."));
    QVERIFY(form_->PaintBox1->Picture() != before);
    QTemporaryDir folder;
    bool asked = false;
    QTimer watcher;
    watcher.setInterval(5);
    connect(&watcher, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog && !qobject_cast<QMessageBox*>(dialog)) {
        asked = true;
        dialog->reject();
      }
    });
    watcher.start();
    const QList<SeenBox> boxes = CloseEveryBoxWhile(
        [&] { QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10), entry)); });
    QVERIFY(!asked);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text,
             QStringLiteral("Start hat das Bild nur zum Teil gezeichnet: Es zeigt keine ganze "
                            "Ansicht, die sich neu zeichnen ließe. „Bild speichern…“ speichert "
                            "es, wie es ist."));
    QVERIFY(FilesIn(folder).isEmpty());
  }

  // At twice the picture's sides the video shows the same regions: its last frame is the view
  // shown as quendrel-render draws it at that size, twice the pixels of the same region.
  void AVideoAtAnotherSizeEndsOnTheViewShownAtThatSize() {
    QVERIFY(CloseEveryBoxWhile([this] {
              QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(300, 200));
            }).isEmpty());
    const QStringList fields = {form_->Edit1->text(), form_->Edit2->text(), form_->Edit3->text()};
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("zoom.mkv"));
    const QSize size(1538, 1118);
    QVERIFY(Answering({NameTheFile(path), ShapeTheVideo(0.1, size)}, [this] {
              QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10),
                                        QStringLiteral("Zoomfahrt speichern…")));
            }).isEmpty());
    const QImage last = LastFrame(path, size);
    QVERIFY(!last.isNull());
    const QImage expected = Rendered({"--separator", ",", "--a", fields[0], "--b", fields[1],
                                      "--delta", fields[2], "--scale", "2"});
    QVERIFY(!expected.isNull());
    QCOMPARE(FirstDifference(last, expected), QString());
  }

  void TheVideoOffersThePicturesOwnSizeForEveryFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("FFV1") << QStringLiteral("zoom.mkv");
    QTest::newRow("VP9") << QStringLiteral("zoom.webm");
    QTest::newRow("H.264") << QStringLiteral("zoom.mp4");
  }
  void TheVideoOffersThePicturesOwnSizeForEveryFormat() {
    QFETCH(QString, name);
    QTemporaryDir folder;
    QSize offered;
    QVERIFY(Answering({NameTheFile(folder.filePath(name)),
                       [&](QDialog& dialog) {
                         if (!IsVideoShapeDialog(dialog))
                           return false;
                         offered = SidesOf(dialog);
                         dialog.reject();
                         return true;
                       }},
                      [this] {
                        QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10),
                                                  QStringLiteral("Zoomfahrt speichern…")));
                      })
                .isEmpty());
    QCOMPARE(offered, QSize(769, 559));
    QVERIFY(FilesIn(folder).isEmpty());
  }

  void ARefusedNameLeavesTheFileDialogOpen_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("reason");
    QTest::newRow("high resolution")
        << QStringLiteral("Bild in hoher Auflösung speichern…")
        << QStringLiteral("' endet nicht auf .png: Bilder werden nur als PNG gespeichert.");
    QTest::newRow("video") << QStringLiteral("Zoomfahrt speichern…")
                           << QStringLiteral(
                                  "' kann nicht geschrieben werden: ein Video endet auf "
                                  ".mkv (FFV1), .webm (VP9) oder .mp4 (H.264)");
  }
  void ARefusedNameLeavesTheFileDialogOpen() {
    QFETCH(QString, entry);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bild.jpg"));
    bool open = false;
    std::deque<TStep> steps;
    if (entry.startsWith(QStringLiteral("Bild")))
      steps.push_back([](QDialog& dialog) {
        if (!IsSizeDialog(dialog))
          return false;
        dialog.accept();
        return true;
      });
    steps.push_back(NameTheFile(path));
    steps.push_back(FileDialogStillOpen(open));
    const QList<SeenBox> boxes = Answering(std::move(steps), [&] {
      QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10), entry));
    });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, "'" + path + reason);
    QVERIFY(open);
    QVERIFY(FilesIn(folder).isEmpty());
  }

  void ClosingTheWindowDuringASaveEndsTheProgramAndLeavesNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("high resolution") << QStringLiteral("gross.png");
    QTest::newRow("video") << QStringLiteral("zoom.mkv");
  }
  // The window is closed as a window manager closes it, once the save has begun: the save
  // stops, no file is left, and the event loop ends as the program's does.
  void ClosingTheWindowDuringASaveEndsTheProgramAndLeavesNoFile() {
    QFETCH(QString, name);
    const bool video = name.endsWith(QStringLiteral(".mkv"));
    QVERIFY(CloseEveryBoxWhile([this] {
              QTest::mouseClick(form_->PaintBox1, Qt::LeftButton, {}, QPoint(300, 200));
            }).isEmpty());
    QTemporaryDir folder;
    std::deque<TStep> steps;
    if (video) {
      steps = {NameTheFile(folder.filePath(name)), ShapeTheVideo(60, QSize(769, 559))};
    } else {
      steps = {[](QDialog& dialog) {
                 if (!IsSizeDialog(dialog))
                   return false;
                 for (QRadioButton* choice : dialog.findChildren<QRadioButton*>())
                   if (choice->text().startsWith(QStringLiteral("16-fach")))
                     choice->setChecked(true);
                 dialog.accept();
                 return true;
               },
               NameTheFile(folder.filePath(name))};
    }
    // A window manager's close reaches only a window that no modal one blocks.
    bool closed = false, blocked = true;
    QTimer closer;
    closer.setInterval(5);
    connect(&closer, &QTimer::timeout, [&] {
      auto* progress = form_->findChild<QProgressDialog*>();
      if (closed || !progress || !progress->isVisible() || progress->value() <= 0)
        return;
      closed = true;
      blocked = QGuiApplication::modalWindow() != nullptr;
      form_->windowHandle()->close();
    });
    closer.start();
    QList<SeenBox> boxes;
    QTimer::singleShot(0, [&] {
      boxes = Answering(std::move(steps), [&] {
        if (video)
          QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10),
                                    QStringLiteral("Zoomfahrt speichern…")));
        else
          QTest::keyClick(form_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
      });
    });
    // Where the program does not end, the save is cancelled, and the loop ended once it has
    // stopped: ended before, it would leave the save waiting on it.
    QTimer bound;
    bound.setInterval(10);
    connect(&bound, &QTimer::timeout, [this] {
      auto* progress = form_->findChild<QProgressDialog*>();
      if (progress && progress->isVisible())
        progress->cancel();
      else
        QCoreApplication::exit(1);
    });
    QTimer::singleShot(UnderAnyLoadMs, &bound, qOverload<>(&QTimer::start));
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(closed);
    QVERIFY(!blocked);
    QVERIFY(boxes.isEmpty());
    QVERIFY(!form_->isVisible());
    QVERIFY(FilesIn(folder).isEmpty());
  }

  // Each factor shows its size in the sides; a side of 0 is refused in a box, and the dialog
  // stays open with it.
  void TheSizeDialogFollowsTheFactorAndRefusesASideOf0() {
    QList<QSize> shown;
    bool stayedOpen = false;
    const auto choose = [&](QDialog& dialog) {
      if (!IsSizeDialog(dialog))
        return false;
      for (QRadioButton* choice : dialog.findChildren<QRadioButton*>()) {
        choice->setChecked(true);
        shown.append(SidesOf(dialog));
      }
      dialog.findChildren<QSpinBox*>().front()->setValue(0);
      stayedOpen = ClickOkAndSeeItStayOpen(dialog);
      return true;
    };
    const QList<SeenBox> boxes = Answering({choose}, [this] {
      QTest::keyClick(form_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    });
    QCOMPARE(shown, (QList<QSize>{
                        {1538, 1118}, {3076, 2236}, {6152, 4472}, {12304, 8944}, {12304, 8944}}));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, ZeroSideRefused);
    QVERIFY(stayedOpen);
  }

  void TheVideoRefusesASideOf0() {
    QTemporaryDir folder;
    bool stayedOpen = false;
    const QList<SeenBox> boxes =
        Answering({NameTheFile(folder.filePath(QStringLiteral("zoom.mkv"))),
                   [&](QDialog& dialog) {
                     if (!IsVideoShapeDialog(dialog))
                       return false;
                     dialog.findChildren<QSpinBox*>().back()->setValue(0);
                     stayedOpen = ClickOkAndSeeItStayOpen(dialog);
                     return true;
                   }},
                  [this] {
                    QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10),
                                              QStringLiteral("Zoomfahrt speichern…")));
                  });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, ZeroSideRefused);
    QVERIFY(stayedOpen);
    QVERIFY(FilesIn(folder).isEmpty());
  }

 private:
  static inline const QString ZeroSideRefused = QStringLiteral(
      "Ein Bild von 0 Bildpunkten Breite oder Höhe gibt es nicht: Breite und Höhe brauchen je "
      "mindestens 1 Bildpunkt.");

  // Runs the action and answers the dialogs it opens, each with the first step left, which
  // then is done; returns the error boxes that opened meanwhile.
  QList<SeenBox> Answering(std::deque<TStep> steps, const std::function<void()>& action) {
    QTimer watcher;
    watcher.setInterval(5);
    connect(&watcher, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || qobject_cast<QMessageBox*>(dialog) || steps.empty())
        return;
      const TStep step = steps.front();
      if (step(*dialog))
        steps.pop_front();
    });
    watcher.start();
    const QList<SeenBox> boxes = CloseEveryBoxWhile(action);
    if (!steps.empty())
      qWarning("%zu dialogs did not open", steps.size());
    return boxes;
  }

  std::unique_ptr<TNavigatedWindow> window_;
  TForm1* form_ = nullptr;
};

int RunSaveViewShownTests(int argc, char** argv) {
  SaveViewShownTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "SaveViewShownTest.moc"
