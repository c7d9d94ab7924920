/*
 * Reads message boxes and closes them from timer callbacks, since a modal box runs its own event
 * loop and holds up the click or action that opened it. Both entry points look for the active
 * modal widget on a tick and copy what the box shows into a SeenBox before clicking OK. The timers
 * must therefore be started ahead of the click or action.
 */
#include "tests/mainwindow/ErrorBoxWatcher.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace quendrel {

namespace {

// However a text is wrapped, each of its lines needs at least as many lines of the label's
// width as its advance fills.
bool TextHasRoom(QMessageBox* box) {
  for (QLabel* label : box->findChildren<QLabel*>()) {
    if (label->text() != box->text())
      continue;
    const QFontMetrics metrics = label->fontMetrics();
    const int width = label->contentsRect().width();
    qsizetype lines = 0;
    // Rounds up: an advance of 250 at a width of 100 gives (250 + 99) / 100 = 3 lines. An empty
    // line still counts as one.
    for (const QString& line : box->text().split(u'\n'))
      lines += std::max<qsizetype>(
          1, (metrics.size(Qt::TextExpandTabs, line).width() + width - 1) / width);
    return lines * metrics.height() <= label->contentsRect().height();
  }
  return false;
}

SeenBox ReadAndClose(QMessageBox* box) {
  SeenBox seen;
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
  seen.textHasRoom = TextHasRoom(box);
  if (ok)
    QTest::mouseClick(ok, Qt::LeftButton);
  return seen;
}

}  // namespace

SeenBox ClickAndCloseAnyBox(QAbstractButton* button) {
  SeenBox seen;
  // Queued before the click, so that it fires inside the box's loop. With no box it fires in the
  // wait below, and shown stays false.
  QTimer::singleShot(0, [&seen] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      seen = ReadAndClose(box);
  });
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::qWait(20);
  return seen;
}

// The timer fires in the box's own loop as well as in the waits here.
QList<SeenBox> CloseEveryBoxWhile(const std::function<void()>& action) {
  QList<SeenBox> seen;
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&seen] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      seen.append(ReadAndClose(box));
  });
  watcher.start();
  action();
  // Starting from -1 forces at least one wait. Each wait that adds a box brings another, so the
  // loop ends after a wait without one.
  for (qsizetype before = -1; before != seen.size();) {
    before = seen.size();
    QTest::qWait(10);
  }
  return seen;
}

}  // namespace quendrel
