#include "platform/qt/Form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/qt/Colors.h"

namespace quendrel {

namespace {

// The stored place and size of a form's frame, on the screen that holds its top-left corner,
// else on the primary screen.
QRect StoredFrameOnScreen(TBounds bounds) {
  const QRect frame(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
  QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  return screen ? FrameOnScreen(frame, screen->availableGeometry()) : frame;
}

}  // namespace

QRect FrameOnScreen(QRect frame, QRect available) {
  if (available.isEmpty())
    return frame;
  const QSize size = frame.size().boundedTo(available.size());
  const int left = std::clamp(frame.left(), available.left(),
                              available.left() + available.width() - size.width());
  const int top = std::clamp(frame.top(), available.top(),
                             available.top() + available.height() - size.height());
  return QRect(left, top, size.width(), size.height());
}

TForm::TForm(const QString& caption, TBounds bounds, const QFont& font)
    : client_(new QWidget), frame_(StoredFrameOnScreen(bounds)) {
  setWindowTitle(caption);
  setFont(font);
  // The classic system colours: the face of the window and its buttons, and the black of the
  // outermost 3D edges and the default-button frame.
  QPalette colors = palette();
  colors.setColor(QPalette::Window, ToQColor(clBtnFace));
  colors.setColor(QPalette::Button, ToQColor(clBtnFace));
  colors.setColor(QPalette::Shadow, Qt::black);
  setPalette(colors);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  client_->setAutoFillBackground(true);
  setWidget(client_);
  setWidgetResizable(true);
  // The position is the outer frame's; without a window manager the frame is the client area.
  move(frame_.topLeft());
  resize(frame_.size());
}

void TForm::InsertControl(QWidget& control, TBounds bounds) {
  control.setParent(client_);
  control.setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
  client_->setMinimumSize(client_->minimumSize().expandedTo(
      QSize(bounds.Left + bounds.Width, bounds.Top + bounds.Height)));
}

void TForm::SetTabOrder(std::initializer_list<QWidget*> order) {
  QWidget* previous = nullptr;
  for (QWidget* control : order) {
    if (previous)
      setTabOrder(previous, control);
    previous = control;
  }
}

// A window manager frames the window only once it is mapped. The first time its frame is known,
// the client area shrinks so that the frame keeps its outer size.
bool TForm::event(QEvent* event) {
  if (!frameFitted_ &&
      (event->type() == QEvent::Show || event->type() == QEvent::Move ||
       event->type() == QEvent::Resize) &&
      windowHandle() && isVisible()) {
    const QMargins frame = windowHandle()->frameMargins();
    if (!frame.isNull()) {
      frameFitted_ = true;
      resize(frame_.size().shrunkBy(frame));
    }
  }
  return QScrollArea::event(event);
}

}  // namespace quendrel
