/*
 * Fills in the form and clicks its button as a user would, for tests needing a drawn picture.
 */
#include "tests/mainwindow/NavigatedWindow.h"

#include <QTest>

#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

bool TNavigatedWindow::Show() {
  form.show();
  return QTest::qWaitForWindowActive(&form, UnderAnyLoadMs);
}

bool TNavigatedWindow::Start(const QStringList& fields) {
  // The list must hold at least three texts; indexing is not checked here.
  form.Edit1->setText(fields[0]);
  form.Edit2->setText(fields[1]);
  form.Edit3->setText(fields[2]);
  const QList<SeenBox> boxes =
      CloseEveryBoxWhile([this] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
  // No box alone is not enough: the navigator must also have a view.
  return boxes.isEmpty() && navigator.Shown();
}

}  // namespace quendrel
