/*
 * Opens a drawing area's context menu with a synthetic event and lets a test act on it from a
 * queued callback.
 */
#include "tests/mainwindow/ContextMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>

namespace quendrel {

bool WithTheMenu(TPaintBox& area, QPoint at, const std::function<void(QMenu&)>& use) {
  bool seen = false;
  // Queued before the event is sent, because the open menu runs its own event loop and the
  // callback must fire inside it.
  QTimer::singleShot(0, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      seen = true;
      use(*menu);
    }
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, area.mapToGlobal(at));
  QApplication::sendEvent(&area, &event);
  return seen;
}

bool ChooseFromTheMenu(TPaintBox& area, QPoint at, const QString& entry) {
  QAction* chosen = nullptr;
  const bool opened = WithTheMenu(area, at, [&](QMenu& menu) {
    for (QAction* action : menu.actions())
      if (action->text() == entry)
        chosen = action;
    // Closed first, so that whatever the entry opens does not meet the popup.
    menu.close();
    if (chosen)
      chosen->trigger();
  });
  return opened && chosen;
}

}  // namespace quendrel
