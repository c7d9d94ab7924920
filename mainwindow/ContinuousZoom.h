#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

#include "mainwindow/Form1.h"
#include "renderer/ViewGeometry.h"

namespace quendrel {

class TNavigator;

// Zooms the window's view continuously while a button or a key is held: the left button with
// Ctrl zooms in about the pointer and follows it as it moves, the right button with Ctrl zooms
// out (no menu opens while Ctrl is held); Ctrl and + (or the keypad's +) zooms in about the
// middle of the picture, Ctrl and − out, whichever control has the focus.
//
// Each frame's view follows from the time the gesture has lasted, not from the frames drawn
// before it: a slow machine zooms as far in the same time, with fewer frames. Every frame is a
// move like any other, through the navigator: its texts are written into the fields and Start
// draws them. Frames come at the display's rate where the drawing keeps up; where it does not,
// the next one starts when the last is done, after the input that came meanwhile, so none
// queues behind another. Releasing stops at the last view drawn, which joins the history once;
// a view that is not offered, beyond the zoom's limit (TZoomLimit), or that Start does not
// draw, stops the zoom there.
class TContinuousZoom : public QObject {
  Q_OBJECT

 public:
  // Seconds on a steady clock, counted from any start.
  using TClock = std::function<double()>;

  // The step shrinks, or grows, by this factor a second.
  static constexpr double FactorASecond = 2;

  TContinuousZoom(TForm1& form, TNavigator& navigator);

  // Takes the time of the frames from this clock instead of the machine's.
  void SetClock(TClock clock) { clock_ = std::move(clock); }

  bool Zooming() const { return direction_ != 0; }
  int FramesDrawn() const { return framesDrawn_; }

  // Draws the frame of the time now, if the view has changed since the last: what each of
  // the display's frames does while the zoom runs.
  void DrawFrame();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // direction −1 zooms in, +1 out.
  void Begin(QPoint at, int direction);
  void End();
  void FollowPointer(QPoint at);
  void ScheduleFrame();
  bool MouseEvent(QEvent* event);
  bool KeyEvent(QEvent* event);

  TForm1& form_;
  TNavigator& navigator_;
  TClock clock_;
  QTimer frameTimer_;
  QElapsedTimer frameStarted_;

  int direction_ = 0;
  Qt::MouseButton button_ = Qt::NoButton;  // the button held, or none for a key
  int key_ = 0;                            // the key held, or 0 for a button
  QPoint at_;
  // The zoom runs from this view, shown at this time, about the point at_.
  TView from_{};
  double fromTime_ = 0;
  double shownTime_ = 0;  // when the view shown was aimed at
  int framesDrawn_ = 0;
};

}  // namespace quendrel
