/*
 * Clicks the form's Button1 and checks what follows: the picture in the paint box, the text of the
 * error box and the warnings. Every test and every data row gets a new form under a decimal comma,
 * and cleanup takes back the separator and the two environment variables. The expected pictures
 * come from the render program, from images filled by hand or from an earlier click. Where two
 * clicks must draw the same picture, it is changed or erased in between, so that a click that
 * draws nothing fails.
 */
#include <unistd.h>

#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <memory>

#include "platform/core/DecimalSeparator.h"
#include "platform/qt/Colors.h"
#include "renderer/BandColor.h"
#include "renderer/EscapeCount.h"
#include "renderer/FastEscape.h"
#include "renderer/KernelChoice.h"
#include "renderer/SweepThreads.h"
#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/Pictures.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

namespace {

// What the process writes on its standard error while it lives, the descriptor itself.
class TStandardErrorCapture {
 public:
  // The flush sends what the stream still buffers to the old target. saved_ must be duplicated
  // before dup2 closes descriptor 2, or there would be nothing to give back; the initializers run
  // before the body, which keeps that order.
  TStandardErrorCapture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~TStandardErrorCapture() {
    // Text still in the stream's buffer belongs to the capture, so it is flushed while the
    // descriptor points at the temporary file.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::fclose(file_);
  }
  TStandardErrorCapture(const TStandardErrorCapture&) = delete;
  TStandardErrorCapture& operator=(const TStandardErrorCapture&) = delete;

  QByteArray Text() {
    std::fflush(stderr);
    // Descriptor 2 shares its file offset with file_, so the rewind moves the place of the next
    // write too. Reading up to the end of the file brings it back there, and later output is
    // appended.
    std::rewind(file_);
    QByteArray text;
    for (int character; (character = std::fgetc(file_)) != EOF;)
      text += static_cast<char>(character);
    return text;
  }

 private:
  std::FILE* file_;
  int saved_;
};

// The paint box's picture as it is before the first pixel is drawn;
// FailuresReachTheBoxInTheirOrder compares with it to learn whether a failed command drew at all.
QImage Blank() {
  QImage picture(769, 559, QImage::Format_RGB32);
  picture.fill(ToQColor(clBtnFace));
  return picture;
}

}  // namespace

class StartCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    SetDecimalSeparator(U',');
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get(), UnderAnyLoadMs));
  }
  void cleanup() {
    form_.reset();
    SetDecimalSeparator(U'.');
    qunsetenv("QUENDREL_THREADS");
    qunsetenv("QUENDREL_KERNEL");
  }

  void DefaultViewMatchesQuendrelRenderPixelForPixel() {
    QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
    const QImage expected = RenderedByTheTool({"-2,3", "-1,3", "0,005"});
    QVERIFY(!expected.isNull());
    QCOMPARE(FirstDifference(form_->PaintBox1->Picture(), expected), QString());
    QCOMPARE(FirstDifference(Shown(*form_->PaintBox1), expected), QString());
    QCOMPARE(form_->PaintBox1->Picture().pixel(1, 1), qRgb(255, 0, 0));
    // Pixel (x, y) shows the point a + (x - 1)·delta, b + (y - 1)·delta. Here that is -2.3 +
    // 460·0.005 = 0 and -1.3 + 260·0.005 = 0, the origin, which never escapes and is black.
    QCOMPARE(form_->PaintBox1->Picture().pixel(461, 261), qRgb(0, 0, 0));
    QCOMPARE(form_->PaintBox1->Picture().pixel(300, 300), qRgb(0, 128, 0));
  }

  // Each failure stops the command where it arises; the fields keep their texts, and the
  // pixels drawn before it stay.
  void FailuresReachTheBoxInTheirOrder_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("drawsSomething");
    const QString overflow = QStringLiteral("Gleitkommaüberlauf.");
    QTest::newRow("defaults with a decimal point")
        << QStringList{"-2,3", "-1,3", "0,005"} << "."
        << "'-2,3' ist kein gültiger Gleitkommawert." << false;
    QTest::newRow("rejected a before everything")
        << QStringList{"a", "b", "d"} << ","
        << "'a' ist kein gültiger Gleitkommawert." << false;
    QTest::newRow("a beyond the double range before a rejected b")
        << QStringList{"1E400", "b", "d"} << "," << overflow << false;
    QTest::newRow("rejected b before a rejected delta")
        << QStringList{"0", " b ", "d"} << ","
        << "' b ' ist kein gültiger Gleitkommawert." << false;
    // The overflow of b waits until the sweep, so the malformed delta is told first. An a of
    // 1E400, by contrast, is told before b is looked at.
    QTest::newRow("rejected delta before b beyond the double range")
        << QStringList{"0", "1E400", "0,0,1"} << ","
        << "'0,0,1' ist kein gültiger Gleitkommawert." << false;
    QTest::newRow("delta beyond the double range")
        << QStringList{"0", "0", "-1E400"} << "," << overflow << false;
    QTest::newRow("b beyond the double range at the first column")
        << QStringList{"-2,3", "1E400", "0,005"} << "," << overflow << false;
    QTest::newRow("a point beyond the single range at the first pixel")
        << QStringList{"1E39", "0", "0,005"} << "," << overflow << false;
    // Column 1 goes down in steps of 1E37: y = 35 stands for 3.4E38, which still fits a float, and
    // y = 36 for 3.5E38, which overflows. The 35 pixels before it make the picture differ from
    // Blank().
    QTest::newRow("a point beyond the single range part-way")
        << QStringList{"0", "0", "1E37"} << "," << overflow << true;
  }
  void FailuresReachTheBoxInTheirOrder() {
    QFETCH(QStringList, fields);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(bool, drawsSomething);
    SetDecimalSeparator(separator.front().unicode());
    TEdit* edits[] = {form_->Edit1, form_->Edit2, form_->Edit3};
    for (int i = 0; i < 3; ++i)
      edits[i]->setText(fields[i]);

    const SeenBox box = ClickAndCloseAnyBox(form_->Button1);
    QVERIFY(box.shown);
    QCOMPARE(box.text, text);
    for (int i = 0; i < 3; ++i)
      QCOMPARE(edits[i]->text(), fields[i]);
    QCOMPARE(form_->PaintBox1->Picture() != Blank(), drawsSomething);
    QCOMPARE(FirstDifference(Shown(*form_->PaintBox1), form_->PaintBox1->Picture()), QString());
    QVERIFY(form_->isVisible());
  }

  // Column 1 runs up to the point 0 + 3.4·10³⁸ i; the pixels above it are drawn, those
  // from the overflowing one on are not.
  void AnOverflowPartWayKeepsThePixelsBeforeIt() {
    form_->Edit1->setText(QStringLiteral("0"));
    form_->Edit2->setText(QStringLiteral("0"));
    form_->Edit3->setText(QStringLiteral("1E38"));
    QVERIFY(ClickAndCloseAnyBox(form_->Button1).shown);
    const QImage& picture = form_->PaintBox1->Picture();
    // Here y stands for (y - 1)·1E38 i. Point 0 never escapes and is black; 1E38 to 3E38 at y = 2
    // to 4 escape at once and are red; 4E38 at y = 5 is past the float range.
    QCOMPARE(picture.pixel(1, 1), qRgb(0, 0, 0));
    for (int y = 2; y <= 4; ++y)
      QCOMPARE(picture.pixel(1, y), qRgb(255, 0, 0));
    QCOMPARE(picture.pixel(1, 5), qRgb(240, 240, 240));
    // The first point of column 2, 1E38, would fit, yet it stays background: the sweep goes column
    // by column and has stopped in column 1.
    QCOMPARE(picture.pixel(2, 1), qRgb(240, 240, 240));
  }

  void ZeroDeltaPaintsTheAreaInTheColourOfTheFirstPoint() {
    form_->Edit3->setText(QStringLiteral("0"));
    QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
    QImage expected(769, 559, QImage::Format_RGB32);
    // With a delta of 0 every pixel swept stands for -2.3 - 1.3i, so one colour fills the picture.
    expected.fill(ToQColor(BandColor(EscapeCount(-2.3, -1.3))));
    // The sweep starts at column 1 and row 1, so row 0 and column 0 keep the background.
    for (int i = 0; i < 769; ++i)
      expected.setPixel(i, 0, qRgb(240, 240, 240));
    for (int i = 0; i < 559; ++i)
      expected.setPixel(0, i, qRgb(240, 240, 240));
    QCOMPARE(form_->PaintBox1->Picture(), expected);
  }

  // A new command overwrites the old picture pixel by pixel and clears nothing first: what
  // lies in column 0 stays. A copy of the picture taken before keeps what it showed then.
  void ASecondStartDrawsTheSamePictureOverTheFirst() {
    form_->PaintBox1->Canvas().SetPixel(0, 7, clRed);
    QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
    const QImage first = form_->PaintBox1->Picture();
    // A delta of 0 puts a different picture in between; without it the last comparison would hold
    // even if the third Start drew nothing.
    form_->Edit3->setText(QStringLiteral("0"));
    QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
    QVERIFY(form_->PaintBox1->Picture() != first);
    form_->Edit3->setText(QStringLiteral("0,005"));
    QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
    QCOMPARE(form_->PaintBox1->Picture(), first);
    QCOMPARE(first.pixel(0, 7), qRgb(255, 0, 0));
  }

  void ARepaintAfterTheSweepShowsThePictureAgain() {
    QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
    const QImage picture = form_->PaintBox1->Picture();
    form_->hide();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get(), UnderAnyLoadMs));
    form_->PaintBox1->repaint();
    QCOMPARE(FirstDifference(Shown(*form_->PaintBox1), picture), QString());
    QCOMPARE(form_->PaintBox1->Picture(), picture);
  }

  // QUENDREL_THREADS chooses the threads the command sweeps with and nothing else: every
  // number draws the picture of one thread. A value that is no number of threads is told on
  // the standard error, and the picture drawn all the same.
  void DrawsTheSamePictureOnAnyNumberOfThreads_data() {
    QTest::addColumn<QByteArray>("threads");
    QTest::addColumn<bool>("told");
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("two") << QByteArray("2") << false;
    QTest::newRow("eight") << QByteArray("8") << false;
    QTest::newRow("the most") << QByteArray("256") << false;
    QTest::newRow("zero") << QByteArray("0") << true;
    QTest::newRow("negative") << QByteArray("-2") << true;
    QTest::newRow("more than the most") << QByteArray("257") << true;
    QTest::newRow("a word") << QByteArray("zwei") << true;
    QTest::newRow("a space before") << QByteArray(" 2") << true;
  }
  void DrawsTheSamePictureOnAnyNumberOfThreads() {
    QFETCH(QByteArray, threads);
    QFETCH(bool, told);
    qputenv("QUENDREL_THREADS", "1");
    QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
    const QImage oneThread = form_->PaintBox1->Picture();
    // The first picture is wiped from columns 1 to 768, else it would still be there to match if
    // the second Start drew nothing.
    const std::vector<TColor> background(559, clBtnFace);
    for (int x = 1; x < 769; ++x)
      form_->PaintBox1->Canvas().SetColumnPixels(x, 0, background);
    qputenv("QUENDREL_THREADS", threads);
    // ignoreMessage also demands the message: the test fails if no such warning comes. The value
    // is escaped so that no character in it acts as a pattern.
    if (told)
      QTest::ignoreMessage(
          QtWarningMsg,
          QRegularExpression(QStringLiteral("^QUENDREL_THREADS='%1' is not a number of threads")
                                 .arg(QRegularExpression::escape(QString::fromUtf8(threads)))));
    QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
    QCOMPARE(FirstDifference(form_->PaintBox1->Picture(), oneThread), QString());
  }

  // QUENDREL_KERNEL chooses the kernel the command sweeps with: every kernel this processor
  // runs draws the picture of the x87 loop. A kernel it cannot run, or a word that names none,
  // is told in one line on the standard error, and the fastest kernel draws the picture.
  void DrawsTheSamePictureWithAnyKernel_data() {
    QTest::addColumn<QByteArray>("kernel");
    QTest::newRow("unset") << QByteArray();
    QTest::newRow("auto") << QByteArray("auto");
    for (const TEscapeKernel kernel :
         {TEscapeKernel::X87, TEscapeKernel::Avx2, TEscapeKernel::Avx512, TEscapeKernel::Neon})
      QTest::newRow(KernelName(kernel)) << QByteArray(KernelName(kernel));
    QTest::newRow("a word") << QByteArray("fastest");
  }
  void DrawsTheSamePictureWithAnyKernel() {
    QFETCH(QByteArray, kernel);
    qputenv("QUENDREL_KERNEL", "x87");
    QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
    const QImage x87 = form_->PaintBox1->Picture();
    const std::vector<TColor> background(559, clBtnFace);
    for (int x = 1; x < 769; ++x)
      form_->PaintBox1->Canvas().SetColumnPixels(x, 0, background);
    qputenv("QUENDREL_KERNEL", kernel);
    QByteArray told;
    {
      // The block ends the capture before the comparisons, and the destructor gives the descriptor
      // back even when QVERIFY returns early. The text is copied out first, since the file goes
      // with the capture.
      TStandardErrorCapture standardError;
      QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
      told = standardError.Text();
    }
    QCOMPARE(FirstDifference(form_->PaintBox1->Picture(), x87), QString());
    QByteArray expected;
    try {
      // The expected line comes from asking for the same choice directly. A kernel that is
      // accepted throws nothing and leaves expected empty, so any output on the standard error
      // then fails the comparison.
      ChosenKernel(kernel.constData());
    } catch (const TKernelRefused& refusal) {
      expected = QByteArray(refusal.what()) + "; " + KernelName(FastestKernel()) + " is used\n";
    }
    QCOMPARE(told, expected);
  }

  // A value with control characters in it is quoted on one line, and told at the first Start
  // only: every Start after it reads the same value.
  void TellsAValueThatIsNoNumberOfThreadsOnceOnOneLine() {
    // Static, because a message handler is a plain function pointer and the lambda can capture
    // nothing; it is cleared since it outlives the test.
    static QStringList warnings;
    warnings.clear();
    qputenv("QUENDREL_THREADS", "2\n\x1b[31m");
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
          if (type == QtWarningMsg)
            warnings << text;
        });
    // The second click runs only if the first showed no box. Two Starts with one entry in the list
    // show that the value is told once.
    const bool shown =
        ClickAndCloseAnyBox(form_->Button1).shown || ClickAndCloseAnyBox(form_->Button1).shown;
    // Put back before the first check, because a failing QVERIFY returns from the function and
    // would leave the handler installed.
    qInstallMessageHandler(previous);
    QVERIFY(!shown);
    QCOMPARE(warnings, QStringList{QStringLiteral("QUENDREL_THREADS='2\\x0A\\x1B[31m' is not a "
                                                  "number of threads from 1 to 256; %1 are used")
                                       .arg(DefaultSweepThreads())});
  }

 private:
  std::unique_ptr<TForm1> form_;
};

int RunStartCommandTests(int argc, char** argv) {
  StartCommandTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "StartCommandTest.moc"
