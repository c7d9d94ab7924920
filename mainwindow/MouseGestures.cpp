/*
 * Filters the application's events and turns those of the form's window into history steps, drags,
 * zooms and the menu. Window-wide buttons and Esc are handled first; what is left goes on only if
 * it is for the drawing area and a picture is shown. There a press starts a drag, moves feed it,
 * and the release hands its result to the navigator. Returning true keeps an event from its
 * widget.
 */
#include "mainwindow/MouseGestures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "mainwindow/Navigator.h"
#include "mainwindow/PictureMenu.h"

namespace quendrel {

TMouseGestures::TMouseGestures(TForm1& form, TNavigator& navigator)
    : form_(form), navigator_(navigator), rectangle_(*form.PaintBox1), pan_(*form.PaintBox1) {
  qApp->installEventFilter(this);
}

void TMouseGestures::CancelDrag() {
  rectangle_.Cancel();
  pan_.Cancel();
}

// Watches the whole application, for the events of the window's widgets.
bool TMouseGestures::eventFilter(QObject* watched, QEvent* event) {
  // The application's filter also sees objects that are not widgets, so the type is checked before
  // the cast. A dialog the form owns is its own window, so its events pass untouched.
  if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &form_)
    return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto button = static_cast<QMouseEvent*>(event)->button();
      if (button == Qt::BackButton || button == Qt::ForwardButton) {
        button == Qt::BackButton ? navigator_.Back() : navigator_.Forward();
        return true;
      }
      break;
    }
    case QEvent::KeyPress:
      // Esc is kept only while a drag runs; otherwise it goes on to the focused widget.
      if (Dragging() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelDrag();
        return true;
      }
      break;
    default:
      break;
  }
  return watched == form_.PaintBox1 && DrawingAreaEvent(event);
}

bool TMouseGestures::DrawingAreaEvent(QEvent* event) {
  // The handlers below dereference Shown without asking again, so they rely on this check.
  if (!navigator_.Shown())
    return false;
  switch (event->type()) {
    // The second press of a quick pair comes as a double-click: a click like any other.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      Press(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseMove:
      Move(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonRelease:
      Release(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::Wheel: {
      const auto& wheel = *static_cast<QWheelEvent*>(event);
      if (!Dragging())
        navigator_.Go(
            wheel_.Turn(wheel.position().toPoint(), wheel.angleDelta().y(), *navigator_.Shown()));
      return true;
    }
    // The right press itself starts nothing in Press; the menu comes with this separate event.
    case QEvent::ContextMenu: {
      const auto& menu = *static_cast<QContextMenuEvent*>(event);
      if (!Dragging())
        ShowPictureMenu(form_, navigator_, menu.pos(), menu.globalPos());
      return true;
    }
    default:
      return false;
  }
}

void TMouseGestures::Press(const QMouseEvent& event) {
  // Keeps the two drags from running together. If the middle button goes down during a left drag,
  // it is ignored here, and its release matches neither branch of Release.
  if (Dragging())
    return;
  const QPoint at = event.position().toPoint();
  if (event.button() == Qt::LeftButton)
    rectangle_.Press(at);
  else if (event.button() == Qt::MiddleButton)
    pan_.Press(at);
}

void TMouseGestures::Move(const QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  // Both are told without asking which one runs, so each has to bear moves outside its own drag.
  rectangle_.Move(at);
  pan_.Move(at);
}

void TMouseGestures::Release(const QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  if (rectangle_.Dragging() && event.button() == Qt::LeftButton)
    navigator_.Go(rectangle_.Release(at, *navigator_.Shown()));
  else if (pan_.Dragging() && event.button() == Qt::MiddleButton)
    navigator_.Go(pan_.Release(at, *navigator_.Shown()));
}

}  // namespace quendrel
