/*
 * Tests the way from an exception thrown in a button's handler to the message box the user sees,
 * and the functions that make a title from a path and end a message in a full stop. One form, made
 * once, carries the handlers: a test puts its own on Button1, clicks through ClickAndCloseAnyBox
 * and checks the SeenBox that comes back. The tables for title and full stop call their functions
 * directly. Some handlers hold references to locals of their test, so each test that clicks sets
 * its own handler first.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "platform/core/Exceptions.h"
#include "platform/qt/Application.h"
#include "platform/qt/ErrorBox.h"
#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/TestSuites.h"

using Handler = std::function<void()>;
// Makes the handler type known to Qt's meta-type system, so that a data table can have a column of
// handlers.
Q_DECLARE_METATYPE(Handler)

namespace quendrel {

class ErrorBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The application makes the form; the test keeps a plain pointer and never deletes it.
    form_ = &Application().CreateForm<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_, UnderAnyLoadMs));
  }

  void TitleComesFromTheExecutablesName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper-case name") << "PLOTTER.EXE"
                                     << "Plotter";
    QTest::newRow("cut at the first dot") << "Demo.Viewer.exe"
                                          << "Demo";
    QTest::newRow("first letter kept as it is") << "quendrel"
                                                << "quendrel";
    QTest::newRow("directory removed") << "/usr/local/bin/Quendrel"
                                       << "Quendrel";
    // The directory has to go before the cut at the first dot: cut first, this path would leave
    // "/opt/v1".
    QTest::newRow("dots in the directory") << "/opt/v1.2/MANDEL.BIN"
                                           << "Mandel";
    QTest::newRow("letters beyond ASCII") << "ÄRGER.EXE"
                                          << "Ärger";
    // The first dot is the first character here, so nothing stands before the cut and the title is
    // empty.
    QTest::newRow("name starting with a dot") << "/tmp/.hidden"
                                              << "";
  }
  void TitleComesFromTheExecutablesName() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(path), title);
  }

  void BoxTextEndsInAFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("overflow") << "Gleitkommaüberlauf"
                              << "Gleitkommaüberlauf.";
    QTest::newRow("rejected field") << "'-2,3' ist kein gültiger Gleitkommawert"
                                    << "'-2,3' ist kein gültiger Gleitkommawert.";
    QTest::newRow("full stop already") << "Fertig."
                                       << "Fertig.";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("space") << "a "
                           << "a ";
    QTest::newRow("line break") << "a\n"
                                << "a\n";
    // The rows from here on mark the border of the rule: a stop is added only where the last
    // character's code lies above that of the full stop, 0x2E. So 0x21, 0x2C and 0x2D stay as they
    // are, while '/' at 0x2F, digits and letters get one.
    QTest::newRow("0x21 '!'") << "a!"
                              << "a!";
    QTest::newRow("0x2C ','") << "a,"
                              << "a,";
    QTest::newRow("0x2D '-'") << "a-"
                              << "a-";
    QTest::newRow("0x2F '/'") << "a/"
                              << "a/.";
    QTest::newRow("digit") << "-2,3"
                           << "-2,3.";
    QTest::newRow("0x27 closing quote") << "'x'"
                                        << "'x'";
    QTest::newRow("letter beyond ASCII") << "Ü"
                                         << "Ü.";
  }
  void BoxTextEndsInAFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(ErrorBoxText(message), text);
  }

  void AnErrorEscapingAHandlerReachesTheBox_data() {
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QString>("text");
    QTest::newRow("rejected field")
        << Handler([] { throw EConvertError("'-2.3' ist kein gültiger Gleitkommawert"); })
        << "'-2.3' ist kein gültiger Gleitkommawert.";
    QTest::newRow("overflow") << Handler([] { throw EOverflow(); }) << "Gleitkommaüberlauf.";
    QTest::newRow("field text that looks like markup")
        << Handler([] { throw EConvertError("'<b>1</b>' ist kein gültiger Gleitkommawert"); })
        << "'<b>1</b>' ist kein gültiger Gleitkommawert.";
    QTest::newRow("any standard exception")
        << Handler([] { throw std::runtime_error("Kein Speicher"); }) << "Kein Speicher.";
  }
  void AnErrorEscapingAHandlerReachesTheBox() {
    QFETCH(Handler, handler);
    QFETCH(QString, text);
    form_->Button1->OnClick = handler;
    const SeenBox box = ClickAndCloseAnyBox(form_->Button1);
    QVERIFY(box.shown);
    QCOMPARE(box.text, text);
    // A box that reads its text as rich text could hold the same string and still draw the markup
    // row as a bold 1, so the format is checked besides the text.
    QVERIFY(box.plainText);
    QCOMPARE(box.caption, QStringLiteral("mainwindow_tests"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
    QVERIFY(box.okButton);
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QCOMPARE(box.owner, form_);
    // No modal window may be left behind, or it would block the form for the clicks of later
    // tests.
    QVERIFY(!QApplication::activeModalWidget());
  }

  // EAbort ends a handler without a word to the user, unlike the exceptions in the table above.
  void AnAbortShowsNoBox() {
    form_->Button1->OnClick = [] { throw EAbort(); };
    QVERIFY(!ClickAndCloseAnyBox(form_->Button1).shown);
  }

  void TheLoopGoesOnAfterAnError() {
    int runs = 0;
    form_->Button1->OnClick = [&runs] {
      ++runs;
      throw EOverflow();
    };
    QVERIFY(ClickAndCloseAnyBox(form_->Button1).shown);
    bool timerFired = false;
    // A timer fires only from a running event loop, so this shows that the error did not end it.
    QTimer::singleShot(0, [&timerFired] { timerFired = true; });
    QTRY_VERIFY_WITH_TIMEOUT(timerFired, UnderAnyLoadMs);
    // The second click shows that the button still calls its handler after the first error; runs
    // then stands at 2.
    QVERIFY(ClickAndCloseAnyBox(form_->Button1).shown);
    QCOMPARE(runs, 2);
    QCOMPARE(form_->Edit1->text(), QStringLiteral("-2,3"));
    QVERIFY(form_->isVisible());
  }

  void AVeryLongMessageStillGivesABoxOnTheScreen_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("one word") << QString(100000, u'9');
    QTest::newRow("100,001 characters") << QString(100001, u'7');
    QTest::newRow("many words") << QStringLiteral("1 ").repeated(50000);
    QTest::newRow("many lines") << QStringLiteral("1\n").repeated(5000);
  }
  void AVeryLongMessageStillGivesABoxOnTheScreen() {
    QFETCH(QString, field);
    const std::string message =
        (u'\'' + field + QStringLiteral("' ist kein gültiger Gleitkommawert")).toStdString();
    // The reference holds because the click runs the handler before this test returns.
    form_->Button1->OnClick = [&message] { throw EConvertError(message); };
    const SeenBox box = ClickAndCloseAnyBox(form_->Button1);
    QVERIFY(box.shown);
    QVERIFY(box.onScreen);
    QVERIFY(box.textHasRoom);
    const QString full = ErrorBoxText(QString::fromStdString(message));
    // Whether the whole text fits depends on the screen and the font, so both the full text and a
    // shortened one pass.
    QVERIFY(box.text == full || IsShortenedInTheMiddle(box.text, full));
    // The sentence after the field text has 35 characters and the ellipsis is one more, so a
    // shortened text of over 40 still shows at least 5 characters from the beginning and the end.
    QVERIFY(box.text.size() > 40);
    QVERIFY(!QApplication::activeModalWidget());
  }

  // Megabytes of text, as a field may hold them, give a box on the screen that shows their
  // beginning and their end about an ellipsis, and the whole sentence around them: the box is
  // given no more of the text than fits.
  void MegabytesOfTextShowTheirBeginning_data() {
    QTest::addColumn<QString>("field");
    // Counted in UTF-16 units, 10,485,760 of them; the rows divide by the length of the piece they
    // repeat, so each field comes to about this size.
    const qsizetype size = 10 * 1024 * 1024;
    const QString words = QStringLiteral("Wert 1,5E-3 ärger Ωμέγα число 数値 ");
    QTest::newRow("words of several scripts") << words.repeated(size / words.size());
    QTest::newRow("one word") << QString(size, u'9');
    QTest::newRow("lines") << QStringLiteral("1\n").repeated(size / 2);
    // Zero-width spaces take no room in a line, so a cut by measured width alone would let all of
    // them through.
    QTest::newRow("characters that draw nothing") << QString(size, QChar(0x200B));
  }
  void MegabytesOfTextShowTheirBeginning() {
    QFETCH(QString, field);
    const std::string message =
        (u'\'' + field + QStringLiteral("' ist kein gültiger Gleitkommawert")).toStdString();
    field.clear();
    form_->Button1->OnClick = [&message] { throw EConvertError(message); };
    const SeenBox box = ClickAndCloseAnyBox(form_->Button1);
    QVERIFY(box.shown);
    QVERIFY(box.onScreen);
    QVERIFY(box.textHasRoom);
    QVERIFY(box.text.size() > 40);
    // Here the full text is no longer accepted, as it is in the test before: a text of this size
    // has to be cut.
    QVERIFY(IsShortenedInTheMiddle(box.text, ErrorBoxText(QString::fromStdString(message))));
    QVERIFY(!QApplication::activeModalWidget());
  }

  // The last handler refers to a message that ended with its test, and the form is not destroyed
  // here, so a later click must not find it.
  void cleanupTestCase() { form_->Button1->OnClick = nullptr; }

 private:
  // Whether the box's text is the full one with a part of the quoted field text left out in its
  // middle, where an ellipsis stands, and the sentence around the field text whole.
  static bool IsShortenedInTheMiddle(const QString& shown, const QString& full) {
    const QString sentence = QStringLiteral("' ist kein gültiger Gleitkommawert.");
    // Without an ellipsis this is -1, and the test for more than 1 below turns the text down.
    const qsizetype ellipsis = shown.indexOf(u'…');
    const QString head = shown.left(ellipsis);
    const QString tail = shown.mid(ellipsis + 1);
    // More than 1 means that the opening quote and at least one character of the field stand
    // before the ellipsis, and a tail longer than the sentence means at least one after it. For
    // the field 12345, "'1…5'" and the sentence give a head of 2 and a tail of 36, together 38 of
    // the full 41. The sum must stay below the full length, or head and tail could meet or overlap
    // with nothing left out.
    return ellipsis > 1 && tail.size() > sentence.size() && tail.endsWith(sentence) &&
           full.startsWith(head) && full.endsWith(tail) && head.size() + tail.size() < full.size();
  }

  TForm1* form_ = nullptr;
};

// Returns what qExec does, the number of failed tests, so 0 means that all passed.
int RunErrorBoxTests(int argc, char** argv) {
  ErrorBoxTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "ErrorBoxTest.moc"
