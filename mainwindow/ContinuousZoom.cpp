#include "mainwindow/ContinuousZoom.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "mainwindow/Navigator.h"
#include "renderer/ReadableView.h"

namespace quendrel {

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Where the display tells no rate of its own.
constexpr double UsualFramesPerSecond = 60;

}  // namespace

TContinuousZoom::TContinuousZoom(TForm1& form, TNavigator& navigator)
    : form_(form), navigator_(navigator), clock_(SteadySeconds) {
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &TContinuousZoom::DrawFrame);
  qApp->installEventFilter(this);
}

void TContinuousZoom::Begin(QPoint at, int direction) {
  direction_ = direction;
  at_ = at;
  from_ = *navigator_.Shown();
  fromTime_ = shownTime_ = clock_();
  navigator_.BeginMotion();
  frameStarted_.start();
  ScheduleFrame();
}

void TContinuousZoom::End() {
  if (!Zooming())
    return;
  direction_ = 0;
  button_ = Qt::NoButton;
  key_ = 0;
  frameTimer_.stop();
  navigator_.EndMotion();
}

// The zoom goes on from the view shown, about the new point.
void TContinuousZoom::FollowPointer(QPoint at) {
  const TView& shown = *navigator_.Shown();
  at = {std::clamp(at.x(), 0, shown.width - 1), std::clamp(at.y(), 0, shown.height - 1)};
  if (at == at_)
    return;
  at_ = at;
  from_ = shown;
  fromTime_ = shownTime_;
}

void TContinuousZoom::DrawFrame() {
  if (!Zooming())
    return;
  frameStarted_.start();
  const double now = clock_();
  // No time held is no zoom: the view is the one it started from, not one that the rounding of
  // a zoom by 1 would move.
  const double factor = std::pow(FactorASecond, direction_ * (now - fromTime_));
  const std::optional<TView> view =
      now == fromTime_ ? from_ : ReadableZoomed(from_, at_.x(), at_.y(), factor);
  // A view not offered, or beyond the zoom's limit, goes to the navigator too, which says why
  // the zoom stops.
  if (view != navigator_.Shown()) {
    navigator_.Go(view);
    if (navigator_.Shown() != view) {
      End();
      return;
    }
    ++framesDrawn_;
  }
  shownTime_ = now;
  ScheduleFrame();
}

// The next frame is due a display frame after this one began, or at once where drawing took
// longer; the timer fires only once control is back in the message loop, after the input
// that came meanwhile.
void TContinuousZoom::ScheduleFrame() {
  if (!Zooming())
    return;
  const QScreen* screen = form_.screen();
  const double rate =
      screen && screen->refreshRate() > 1 ? screen->refreshRate() : UsualFramesPerSecond;
  const auto frame = static_cast<qint64>(1000 / rate);
  frameTimer_.start(static_cast<int>(std::max<qint64>(0, frame - frameStarted_.elapsed())));
}

bool TContinuousZoom::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &form_)
    return false;
  if (event->type() == QEvent::WindowDeactivate) {
    End();
    return false;
  }
  if (!navigator_.Shown())
    return false;
  if (watched == form_.PaintBox1 && MouseEvent(event))
    return true;
  return KeyEvent(event);
}

bool TContinuousZoom::MouseEvent(QEvent* event) {
  switch (event->type()) {
    // The second press of a quick pair comes as a double-click.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto& press = *static_cast<QMouseEvent*>(event);
      if (Zooming())
        return true;
      const bool ctrl = press.modifiers().testFlag(Qt::ControlModifier);
      const bool alone = press.buttons() == press.button();
      if (!ctrl || !alone ||
          (press.button() != Qt::LeftButton && press.button() != Qt::RightButton))
        return false;
      button_ = press.button();
      Begin(press.position().toPoint(), press.button() == Qt::LeftButton ? -1 : 1);
      return true;
    }
    case QEvent::MouseMove:
      if (!Zooming())
        return false;
      if (button_ != Qt::NoButton)
        FollowPointer(static_cast<QMouseEvent*>(event)->position().toPoint());
      return true;
    case QEvent::MouseButtonRelease:
      if (!Zooming())
        return false;
      if (static_cast<QMouseEvent*>(event)->button() == button_)
        End();
      return true;
    case QEvent::ContextMenu:
      return Zooming() ||
             static_cast<QContextMenuEvent*>(event)->modifiers().testFlag(Qt::ControlModifier);
    case QEvent::Wheel:
      return Zooming();
    default:
      return false;
  }
}

bool TContinuousZoom::KeyEvent(QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
    return false;
  const auto& key = *static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::KeyRelease) {
    if (!Zooming() || key_ == 0 || key.isAutoRepeat())
      return false;
    if (key.key() == key_ || key.key() == Qt::Key_Control)
      End();
    return key.key() == key_;
  }
  if (key.key() != Qt::Key_Plus && key.key() != Qt::Key_Minus)
    return false;
  if (Zooming())
    return key.key() == key_;
  if (!key.modifiers().testFlag(Qt::ControlModifier) || key.isAutoRepeat())
    return false;
  key_ = key.key();
  const TView& shown = *navigator_.Shown();
  Begin({shown.width / 2, shown.height / 2}, key_ == Qt::Key_Plus ? -1 : 1);
  return true;
}

}  // namespace quendrel
