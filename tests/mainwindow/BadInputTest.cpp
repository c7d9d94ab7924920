#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <memory>

#include "platform/core/DecimalSeparator.h"
#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/Pictures.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

namespace {

const QStringList Defaults = {"-2,3", "-1,3", "0,005"};

// The error box's text for a rejected field text.
QString Rejected(const QString& text) {
  return u'\'' + text + QStringLiteral("' ist kein gültiger Gleitkommawert.");
}

const QString Overflow = QStringLiteral("Gleitkommaüberlauf.");

// A megabyte of text as a paste from anywhere might bring it: words, digits, letters beyond
// ASCII and other scripts.
QString OneMegabyte() {
  const QString words = QStringLiteral("Wert 1,5E-3 ärger Ωμέγα число 数値 ");
  QString text = words.repeated(1024 * 1024 / words.size() + 1);
  text.truncate(1024 * 1024);
  return text;
}

// A box too small for its text shows the beginning and the end of the field's text about an
// ellipsis, and the sentence around it whole.
bool ShowsText(const QString& shown, const QString& text) {
  const qsizetype ellipsis = shown.indexOf(u'…');
  return shown == text ||
         (ellipsis > 0 && text.startsWith(shown.left(ellipsis)) &&
          text.endsWith(shown.mid(ellipsis + 1)) && shown.endsWith(Rejected("").mid(1)));
}

}  // namespace

// Input as a new user would try it. Each row starts from the default view drawn once, enters
// one text into one field (typed, or pasted from the clipboard) and presses Start (a click or
// Enter, once or twice quickly). Whatever it did, the fields keep their texts, a rejected
// command leaves the picture as it was and the default texts then draw the default view again,
// an accepted one draws what quendrel-render draws.
class BadInputTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetDecimalSeparator(U',');
    defaultView_ = RenderedByTheTool(Defaults);
    QVERIFY(!defaultView_.isNull());
  }
  void cleanupTestCase() { SetDecimalSeparator(U'.'); }

  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get(), UnderAnyLoadMs));
    QVERIFY(CloseEveryBoxWhile([this] { Press(QStringLiteral("click")); }).isEmpty());
    QCOMPARE(FirstDifference(form_->PaintBox1->Picture(), defaultView_), QString());
  }
  void cleanup() { form_.reset(); }

  void BadInputLeavesTheProgramWorking_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("boxes");  // none: the command draws
    QTest::addColumn<QString>("kept");       // the field's text after the entry

    const QString longest(32767, u'x');
    const QString zeros(32762, u'0');
    const QString spaces(16381, u' ');
    Rejects("32,767 letters", "Edit1", longest, "pasted");
    Draws("32,767 characters: zeros before 0,005", "Edit3", zeros + "0,005", "pasted");
    Rejects("32,767 characters: zeros after 0,005, too many digits", "Edit3", "0,005" + zeros,
            "pasted");
    Draws("32,767 characters: spaces around -2,3", "Edit1", spaces + "-2,3" + spaces + u' ',
          "pasted");

    Rejects("400 letters, wrapped to the box's width", "Edit2", QString(400, u'x'), "pasted");
    Rejects("a word wider than the box among short ones", "Edit3",
            QStringLiteral("1 2 ") + QString(300, u'8') + QStringLiteral(" 3 4"), "pasted");
    Rejects("1 MB pasted", "Edit1", OneMegabyte(), "pasted");

    Rejects("minus sign U+2212", "Edit1", "−2,3");
    Rejects("full-width digits", "Edit2", "-１,３");
    Rejects("Arabic decimal separator", "Edit3", "0٫005", "typed", "Enter");
    Rejects("umlaut and euro sign", "Edit1", "ä€");
    Rejects("emoji", "Edit2", "1😀", "pasted");
    Rejects("no-break space before the number", "Edit1", "\u00A0-2,3", "pasted");
    Rejects("zero-width space after the number", "Edit3", "0,005\u200B", "pasted");

    Rejects("tab before the number", "Edit1", "\t-2,3", "pasted");
    // A paste takes the text up to its first line break, as a terminal copies a number.
    Pasted("line break after the number", "Edit1", "-0,75\n", "-0,75", {});
    Pasted("carriage return and line feed", "Edit3", "0,005\r\n", "0,005", {});
    Pasted("a second line", "Edit2", "-1,3\n5", "-1,3", {});
    Pasted("a line break alone", "Edit2", "\n-1,3", "", {Rejected("")});
    Pasted("a tab and a line break", "Edit1", "\t-2,3\n", "\t-2,3", {Rejected("\t-2,3")});
    Rejects("escape sequence", "Edit1", "\x1B[31m-2,3", "pasted");
    Rejects("NUL character", "Edit2", QString::fromUtf8("-1\0,3", 5), "pasted");
    Rejects("delete character", "Edit2", "-1\x7F,3", "pasted");

    Overflows("largest extended, beyond the double range", "Edit1", "1E4932");
    Rejects("beyond the extended range", "Edit1", "1E4933");
    Rejects("beyond the extended range by its digits", "Edit2", "1,2E4932");
    Rejects("exponent read whole, beyond the range", "Edit3", "1E4999");
    Rejects("exponent whose last digit is left unread", "Edit3", "1E-5000");
    Draws("exponent read whole, below the range", "Edit3", "1E-4999");
    Draws("smallest extended", "Edit2", "3,6E-4951");
    Overflows("just beyond the largest double", "Edit3", "1,7976931348623159E308");
    Overflows("largest double as b, beyond the single range", "Edit2", "1,7976931348623157E308");
    Overflows("a where single overflows", "Edit1", "3,4028235677973366E38");
    Draws("a just below where single overflows", "Edit1", "3,4028235677973362E38");
    Draws("smallest double as delta", "Edit3", "4,9406564584124654E-324");
    Draws("half the smallest double", "Edit3", "2,4703282292062328E-324");
    Draws("negative zero", "Edit2", "-,");

    Draws("negative delta", "Edit3", "-0,005");
    Draws("negative tiny delta", "Edit3", "-1E-320");
    Draws("delta too small for a double", "Edit3", "1E-400");
    Draws("tiny delta", "Edit3", "0,0000000001");

    Draws("Start clicked twice quickly", "", "", "typed", "click twice");
    Draws("Enter pressed twice quickly", "", "", "typed", "Enter twice");
    Rejects("Start clicked twice quickly on a rejected text", "Edit1", "x", "typed", "click twice");
    Overflows("Enter pressed twice quickly on an overflow", "Edit2", "1E400", "typed",
              "Enter twice");
  }
  void BadInputLeavesTheProgramWorking() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, entry);
    QFETCH(QString, press);
    QFETCH(QStringList, boxes);
    QFETCH(QString, kept);
    TEdit* edits[] = {form_->Edit1, form_->Edit2, form_->Edit3};
    QStringList fields = Defaults;
    for (int i = 0; i < 3; ++i) {
      if (edits[i] != Control(*form_, field))
        continue;
      Enter(*edits[i], text, entry);
      QCOMPARE(edits[i]->text(), kept);
      fields[i] = kept;
    }
    const QImage before = form_->PaintBox1->Picture();
    QSignalSpy clicks(form_->Button1, &QAbstractButton::clicked);

    const QList<SeenBox> seen = CloseEveryBoxWhile([this, &press] { Press(press); });
    QCOMPARE(clicks.count(), press.endsWith(QStringLiteral("twice")) && boxes.isEmpty() ? 2 : 1);
    QCOMPARE(seen.size(), boxes.size());
    for (qsizetype i = 0; i < seen.size(); ++i) {
      QVERIFY2(ShowsText(seen[i].text, boxes[i]), qPrintable(seen[i].text.left(80)));
      QVERIFY(seen[i].onScreen);
      QVERIFY(seen[i].textHasRoom);
    }
    for (int i = 0; i < 3; ++i)
      QCOMPARE(edits[i]->text(), fields[i]);
    const QImage expected = boxes.isEmpty() ? RenderedByTheTool(fields) : before;
    QVERIFY(!expected.isNull());
    QCOMPARE(FirstDifference(form_->PaintBox1->Picture(), expected), QString());
    QCOMPARE(FirstDifference(Shown(*form_->PaintBox1), expected), QString());
    if (boxes.isEmpty())
      return;

    // After a box, a command from the default texts draws again.
    for (int i = 0; i < 3; ++i)
      Enter(*edits[i], Defaults[i], QStringLiteral("typed"));
    QVERIFY(CloseEveryBoxWhile([this] { Press(QStringLiteral("click")); }).isEmpty());
    QCOMPARE(FirstDifference(form_->PaintBox1->Picture(), defaultView_), QString());
    QVERIFY(form_->isVisible());
  }

  // The cursor's blink repaints a field twice a second, and measures its text each time: a
  // field holding a long text is not repainted while it idles, one with a short text blinks.
  void AnIdleFieldWithALongTextIsNotRepainted() {
    TEdit& edit = *form_->Edit1;
    TPaintCounter paints(edit);
    Enter(edit, QString(100000, u'9'), QStringLiteral("pasted"));
    QCOMPARE(edit.text().size(), 100000);
    QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, UnderAnyLoadMs);
    paints.count = 0;
    QTest::qWait(3 * QGuiApplication::styleHints()->cursorFlashTime());
    QCOMPARE(paints.count, 0);
    Enter(edit, QStringLiteral("-2,3"), QStringLiteral("typed"));
    paints.count = 0;
    QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 2, UnderAnyLoadMs);
  }

  // A paste between characters keeps those after it; only the paste's second line is left out.
  void APasteInTheMiddleKeepsTheRestOfTheField() {
    TEdit& edit = *form_->Edit1;
    edit.setFocus();
    edit.setCursorPosition(2);
    QGuiApplication::clipboard()->setText(QStringLiteral("5\nx"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.text(), QStringLiteral("-25,3"));
    QCOMPARE(edit.cursorPosition(), 3);
  }

 private:
  static void Row(const char* name, const char* field, const QString& text, const char* entry,
                  const char* press, const QStringList& boxes) {
    QTest::newRow(name) << QString(field) << text << QString(entry) << QString(press) << boxes
                        << text;
  }
  static void Pasted(const char* name, const char* field, const QString& text, const QString& kept,
                     const QStringList& boxes) {
    QTest::newRow(name) << QString(field) << text << QStringLiteral("pasted")
                        << QStringLiteral("click") << boxes << kept;
  }
  static void Rejects(const char* name, const char* field, const QString& text,
                      const char* entry = "typed", const char* press = "click") {
    Row(name, field, text, entry, press, {Rejected(text)});
  }
  static void Overflows(const char* name, const char* field, const QString& text,
                        const char* entry = "typed", const char* press = "click") {
    Row(name, field, text, entry, press, {Overflow});
  }
  static void Draws(const char* name, const char* field, const QString& text,
                    const char* entry = "typed", const char* press = "click") {
    Row(name, field, text, entry, press, {});
  }

  // Replaces the field's text as a user does: everything selected, then typed over or pasted.
  static void Enter(TEdit& edit, const QString& text, const QString& entry) {
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    if (entry == QLatin1String("typed")) {
      // One key per character, as a keyboard layout or an input method delivers it.
      for (const char32_t character : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString::fromUcs4(&character, 1),
                            Qt::NoModifier);
      return;
    }
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  }

  // Counts the paints a widget receives.
  struct TPaintCounter : QObject {
    explicit TPaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
      count += event->type() == QEvent::Paint;
      return false;
    }
    int count = 0;
  };

  // Presses Start through the window, as the platform delivers input: with the mouse, or with
  // Enter while the button has the focus. A second press made quickly arrives while the first
  // command runs, so it is handled by whichever loop runs next: the message loop, or the loop
  // of the error box the first command ended in.
  void Press(const QString& press) {
    QWindow* window = form_->windowHandle();
    form_->Button1->setFocus();
    const QPoint button = form_->Button1->mapTo(form_.get(), form_->Button1->rect().center());
    const auto once = [window, button, press] {
      if (press.startsWith(QLatin1String("click")))
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, button);
      else
        QTest::keyClick(window, Qt::Key_Return);
    };
    if (press.endsWith(QLatin1String("twice")))
      QMetaObject::invokeMethod(form_.get(), once, Qt::QueuedConnection);
    once();
  }

  std::unique_ptr<TForm1> form_;
  QImage defaultView_;
};

int RunBadInputTests(int argc, char** argv) {
  BadInputTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "BadInputTest.moc"
