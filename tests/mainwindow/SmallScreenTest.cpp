#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

// The window on a screen smaller than its stored frame both ways (800 × 600, or 1280 × 1024
// at a scale factor of 2): it fills the screen's available area, and the form scrolls to each
// control that the keyboard reaches.
class SmallScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get(), UnderAnyLoadMs));
  }
  void cleanup() { form_.reset(); }

  void TheFrameFillsTheAvailableArea() {
    const QRect available = form_->screen()->availableGeometry();
    QVERIFY2(available.width() < 973 && available.height() < 628, "the screen is not small");
    QTRY_COMPARE_WITH_TIMEOUT(form_->frameGeometry(), available, UnderAnyLoadMs);
    QVERIFY(form_->horizontalScrollBar()->isVisible());
    QCOMPARE(form_->PaintBox1->geometry(), QRect(8, 10, 769, 559));
    QCOMPARE(form_->Button1->geometry(), QRect(864, 226, 80, 31));
  }

  // Tab from the button visits the fields and comes back to the button; each, once it has the
  // focus, is wholly in sight.
  void TabBringsEachControlIntoSight() {
    const QList<QWidget*> cycle = {form_->Edit1, form_->Edit2, form_->Edit3, form_->Button1};
    const QRect screen = form_->screen()->availableGeometry();
    for (QWidget* control : cycle) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), control);
      const QRect inViewport(control->mapTo(form_->viewport(), QPoint(0, 0)), control->size());
      QVERIFY2(form_->viewport()->rect().contains(inViewport), qPrintable(control->objectName()));
      QVERIFY(screen.contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())));
    }
  }

 private:
  std::unique_ptr<TForm1> form_;
};

int RunSmallScreenTests(int argc, char** argv) {
  SmallScreenTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "SmallScreenTest.moc"
