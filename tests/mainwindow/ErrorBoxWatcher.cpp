#include "tests/mainwindow/ErrorBoxWatcher.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace quendrel {

SeenBox ClickAndCloseAnyBox(QAbstractButton* button) {
  SeenBox seen;
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
      return;
    seen.shown = true;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.plainText = box->textFormat() == Qt::PlainText;
    seen.icon = box->icon();
    seen.buttons = box->buttons().size();
    seen.modality = box->windowModality();
    seen.owner = box->parentWidget();
    const QRect screen = box->screen()->availableGeometry();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    seen.okButton = ok != nullptr;
    seen.onScreen = ok && screen.contains(box->frameGeometry()) &&
                    screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()));
    if (ok)
      QTest::mouseClick(ok, Qt::LeftButton);
  });
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::qWait(20);
  return seen;
}

}  // namespace quendrel
