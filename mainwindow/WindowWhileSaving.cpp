#include "mainwindow/WindowWhileSaving.h"

#include <QApplication>
#include <QEvent>

namespace quendrel {

namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      return true;
    default:
      return false;
  }
}

}  // namespace

TWindowWhileSaving::TWindowWhileSaving(QWidget& window, QProgressDialog& progress)
    : window_(window), progress_(progress) {
  progress_.setWindowModality(Qt::NonModal);
  // Installed last, the filter is asked before the window's own gestures are.
  qApp->installEventFilter(this);
}

TWindowWhileSaving::~TWindowWhileSaving() {
  qApp->removeEventFilter(this);
}

bool TWindowWhileSaving::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &window_)
    return false;
  if (event->type() == QEvent::Close && watched == &window_) {
    progress_.cancel();
    return false;
  }
  if (!IsInput(event->type()))
    return false;
  // A shortcut overridden is not taken; its key press then ends here as well.
  event->accept();
  return true;
}

}  // namespace quendrel
