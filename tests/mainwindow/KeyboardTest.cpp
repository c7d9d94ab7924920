/*
 * Drives the main window with simulated keys and clicks and checks where the focus lands, how
 * often Button1 fires and whether the fields keep their texts. Qt Test runs init and cleanup
 * around each test function, and around each row where a _data function supplies rows, so a test
 * starts with a new, active form and a spy that has counted nothing. The decimal separator
 * outlives the test object and is therefore set before the tests and put back after them.
 */
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "platform/core/DecimalSeparator.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  // The default texts are read with a decimal comma, so a click draws instead of opening a box.
  void initTestCase() { SetDecimalSeparator(U','); }
  void cleanupTestCase() { SetDecimalSeparator(U'.'); }

  // Focus is given only to an active window, so the wait must succeed before a test asks for the
  // focus widget. The spy is attached last and counts only what the test itself causes.
  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get(), UnderAnyLoadMs));
    clicks_ = std::make_unique<QSignalSpy>(form_->Button1, &QAbstractButton::clicked);
  }
  // The spy watches Button1, which belongs to the form, so it goes first.
  void cleanup() {
    clicks_.reset();
    form_.reset();
  }

  void FocusGoesToTheButtonAtFirstActivation() {
    QCOMPARE(QApplication::focusWidget(), form_->Button1);
  }

  void EnterRightAfterStartClicksStart() {
    // Sent to whichever widget has the focus, not to Button1 by name, so the test also fails if
    // the focus starts elsewhere.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(clicks_->count(), 1);
  }

  // Tab runs Button1, Edit1, Edit2, Edit3 and back to Button1. On the button Right and Down act as
  // Tab does, Left and Up as Shift+Tab does.
  void KeysMoveTheFocusAroundTheCycle_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    // A row's values must have exactly the column's type, hence int here and the int() casts
    // around the keys; the test casts them back.
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("Tab: Button1 to Edit1") << "Button1" << int(Qt::Key_Tab) << none << "Edit1";
    QTest::newRow("Tab: Edit1 to Edit2") << "Edit1" << int(Qt::Key_Tab) << none << "Edit2";
    QTest::newRow("Tab: Edit2 to Edit3") << "Edit2" << int(Qt::Key_Tab) << none << "Edit3";
    QTest::newRow("Tab: Edit3 to Button1") << "Edit3" << int(Qt::Key_Tab) << none << "Button1";
    QTest::newRow("Shift+Tab: Button1 to Edit3")
        << "Button1" << int(Qt::Key_Tab) << shift << "Edit3";
    QTest::newRow("Shift+Tab: Edit3 to Edit2") << "Edit3" << int(Qt::Key_Tab) << shift << "Edit2";
    QTest::newRow("Shift+Tab: Edit1 to Button1")
        << "Edit1" << int(Qt::Key_Tab) << shift << "Button1";
    QTest::newRow("Right on the button") << "Button1" << int(Qt::Key_Right) << none << "Edit1";
    QTest::newRow("Down on the button") << "Button1" << int(Qt::Key_Down) << none << "Edit1";
    QTest::newRow("Left on the button") << "Button1" << int(Qt::Key_Left) << none << "Edit3";
    QTest::newRow("Up on the button") << "Button1" << int(Qt::Key_Up) << none << "Edit3";
  }
  void KeysMoveTheFocusAroundTheCycle() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    Control(*form_, from)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), Control(*form_, to));
    QCOMPARE(clicks_->count(), 0);
  }

  void KeysOnTheButtonClickItOnlyWithoutShiftCtrlOrAlt_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    // The keypad's Enter arrives with KeypadModifier set, so a button that insisted on no
    // modifiers at all would miss this click.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << 0;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0;
  }
  void KeysOnTheButtonClickItOnlyWithoutShiftCtrlOrAlt() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, clicks);
    QTest::keyClick(form_->Button1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks_->count(), clicks);
    QCOMPARE(QApplication::focusWidget(), form_->Button1);
  }

  void EnterAndEscInAFieldDoNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter in Edit1") << "Edit1" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in Edit2") << "Edit2" << int(Qt::Key_Enter);
    QTest::newRow("Esc in Edit3") << "Edit3" << int(Qt::Key_Escape);
  }
  // Zero clicks shows that Enter in a field does not set off Button1, and the visible form at the
  // end that Esc does not close the window.
  void EnterAndEscInAFieldDoNothing() {
    QFETCH(QString, field);
    QFETCH(int, key);
    auto* edit = static_cast<QLineEdit*>(Control(*form_, field));
    const QString text = edit->text();
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(clicks_->count(), 0);
    QCOMPARE(edit->text(), text);
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(form_->isVisible());
  }

  // With scroll bars showing, the keys a field has no use for stay in it: the form does not
  // scroll the field out of sight.
  void KeysInAFieldDoNotScrollTheForm_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const int none = Qt::NoModifier;
    QTest::newRow("Up in Edit1") << "Edit1" << int(Qt::Key_Up) << none;
    QTest::newRow("Down in Edit2") << "Edit2" << int(Qt::Key_Down) << none;
    QTest::newRow("PageUp in Edit3") << "Edit3" << int(Qt::Key_PageUp) << none;
    QTest::newRow("PageDown in Edit2") << "Edit2" << int(Qt::Key_PageDown) << none;
    QTest::newRow("Alt+Left in Edit2") << "Edit2" << int(Qt::Key_Left) << int(Qt::AltModifier);
    QTest::newRow("Alt+Right in Edit3") << "Edit3" << int(Qt::Key_Right) << int(Qt::AltModifier);
  }
  void KeysInAFieldDoNotScrollTheForm() {
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto* edit = static_cast<QLineEdit*>(Control(*form_, field));
    // Scrolled a little short of the right end and down from the top: room to scroll every way.
    form_->resize(500, 200);
    // The bars appear only once the resize has been processed, and their ranges are used next, so
    // both are awaited.
    QTRY_VERIFY_WITH_TIMEOUT(form_->verticalScrollBar()->isVisible(), UnderAnyLoadMs);
    QTRY_VERIFY_WITH_TIMEOUT(form_->horizontalScrollBar()->isVisible(), UnderAnyLoadMs);
    form_->horizontalScrollBar()->setValue(form_->horizontalScrollBar()->maximum() - 5);
    form_->verticalScrollBar()->setValue(10);
    // Measured against the viewport, the field's rectangle shifts as soon as the form scrolls.
    // With the vertical bar at 10, Edit3, whose rows are 126 to 149, stands at 116 to 139. The
    // field must be wholly in view before the key is sent.
    const QRect shown(edit->mapTo(form_->viewport(), QPoint(0, 0)), edit->size());
    QVERIFY(form_->viewport()->rect().contains(shown));
    edit->setFocus(Qt::MouseFocusReason);
    const QString text = edit->text();

    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QRect(edit->mapTo(form_->viewport(), QPoint(0, 0)), edit->size()), shown);
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->text(), text);
  }

  void TheButtonShowsTheDefaultFrameOnlyWhileFocused() {
    // Samples the middle of the button's leftmost pixel column from a fresh grab, as the frame has
    // to be read anew after the focus moves.
    const auto leftEdge = [this] {
      const QImage shown = form_->Button1->grab().toImage();
      return shown.pixelColor(0, shown.height() / 2);
    };
    QVERIFY(form_->Button1->isDefault());
    QCOMPARE(leftEdge(), QColor(Qt::black));
    form_->Edit1->setFocus(Qt::MouseFocusReason);
    QVERIFY(!form_->Button1->isDefault());
    QVERIFY(leftEdge() != QColor(Qt::black));
  }

  // Goes round both ways: Tab enters Edit1, Shift+Tab returns to the button, and a second
  // Shift+Tab wraps to Edit3.
  void AFieldEnteredWithTabSelectsItsWholeText() {
    QTest::keyClick(form_->Button1, Qt::Key_Tab);
    QCOMPARE(form_->Edit1->selectedText(), QStringLiteral("-2,3"));
    QTest::keyClick(form_->Edit1, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(form_->Button1, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(form_->Edit3->selectedText(), QStringLiteral("0,005"));
  }

  void AFieldEnteredWithAClickSelectsNothing() {
    QTest::mouseClick(form_->Edit2, Qt::LeftButton, Qt::NoModifier, QPoint(5, 12));
    QCOMPARE(QApplication::focusWidget(), form_->Edit2);
    QVERIFY(!form_->Edit2->hasSelectedText());
  }

  void FieldsTakeTextsOfAnyLength() {
    // QLineEdit cuts texts at 32767 characters unless its maxLength is raised, so a text of 100000
    // shows that this limit does not apply.
    const QString text(100000, u'7');
    form_->Edit1->setText(text);
    QCOMPARE(form_->Edit1->text(), text);
  }

 private:
  // Declared before the spy, so that it is destroyed after it.
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<QSignalSpy> clicks_;
};

// Returns what qExec does: 0 when the tests passed, otherwise nonzero.
int RunKeyboardTests(int argc, char** argv) {
  KeyboardTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "KeyboardTest.moc"
