#include "platform/qt/Form.h"

#include <QEvent>
#include <QWindow>

#include "platform/qt/Colors.h"

namespace quendrel {

TForm::TForm(const QString& caption, TBounds bounds, const QFont& font)
    : client_(new QWidget), outerSize_(bounds.Width, bounds.Height) {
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
  move(bounds.Left, bounds.Top);
  resize(outerSize_);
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
// the client area shrinks so that the frame keeps the stored outer size.
bool TForm::event(QEvent* event) {
  if (!frameFitted_ &&
      (event->type() == QEvent::Show || event->type() == QEvent::Move ||
       event->type() == QEvent::Resize) &&
      windowHandle() && isVisible()) {
    const QMargins frame = windowHandle()->frameMargins();
    if (!frame.isNull()) {
      frameFitted_ = true;
      resize(outerSize_.shrunkBy(frame));
    }
  }
  return QScrollArea::event(event);
}

}  // namespace quendrel
