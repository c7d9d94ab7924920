#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "ViewGeometry.h"

namespace quendrel {

// The view a frame of a zoom shows where it aims at these numbers: the readable view (see
// ReadableView.h) of the doubles nearest to them, as the mouse's moves take it. Nothing where
// one of them leaves the double range or the step is not a normal double, as for every view
// navigating offers.
std::optional<TView> FrameView(long double a, long double b, long double delta, int width,
                               int height);

// Why two views cannot be joined by a zoom; None where they can.
enum class TZoomFault {
  None,
  SizesDiffer,    // a path keeps the size of its frames
  StepNotNormal,  // a step that is zero, subnormal or not finite has no factor to zoom by
  OppositeSteps,  // one view walks the plane the other way round: no zoom turns it over
};
TZoomFault ZoomFault(const TView& first, const TView& last);

// A steady zoom from one view to another of the same size in a number of frames: the step
// changes by the same factor from frame to frame, and the point of the plane that both views
// show at the same pixel stays at that pixel. Where the steps are equal, or nearly so, that
// point lies far off or nowhere, and the centre moves instead at a steady speed relative to the
// picture, so many pixels of the frame shown a frame. Both come from one formula: with t from 0
// to 1 and r the ratio of the last step to the first, the step is first·r^t and a and b move by
// (r^t − 1)/(r − 1) of the way, which is t where r is 1.
class TZoomPath {
 public:
  // frames ≥ 2; ZoomFault(first, last) is None.
  TZoomPath(const TView& first, const TView& last, int frames);

  int Frames() const { return frames_; }

  // The view of frame 0 to Frames() − 1: the first and the last exactly the views given, every
  // other one the FrameView of the numbers the path aims at then. Nothing where that view is
  // not offered.
  std::optional<TView> View(int frame) const;

 private:
  TView first_;
  TView last_;
  int frames_;
  long double logRatio_;  // ln(last step / first step)
};

// The line that the list of a zoom's views, written beside its video, holds for a frame: its a,
// b and delta as the shortest texts with a decimal point, so that quendrel-render redraws the
// frame from its line.
std::string ZoomViewLine(const TView& view);

// That list, a line a frame.
std::string ZoomViewsList(const TZoomPath& path);

// A frame of a zoom that would not be drawn whole; what() names it and the overflow.
class TFrameNotDrawnWhole : public std::runtime_error {
 public:
  explicit TFrameNotDrawnWhole(int frame);
  int Frame() const { return frame_; }

 private:
  int frame_;
};

// Whether the view's sweep draws every pixel, overflowing nowhere.
bool DrawnWhole(const TView& view);

// The first frame of the path whose view is not offered or whose sweep overflows somewhere, so
// that it would not be drawn whole; nothing where every frame is. It draws nothing, but it
// takes every frame's view, which for a long zoom is work of its own.
std::optional<int> FirstFrameNotDrawnWhole(const TZoomPath& path);

// The same for the first and the last frame alone, at once for any length: each edge of a frame
// moves steadily from the first frame's to the last's (a and the far edge are both linear in
// r^t), so a frame between them overflows only where rounding takes an edge past the single
// range right beside one of them. What draws the frames still checks each.
std::optional<int> EndNotDrawnWhole(const TZoomPath& path);

}  // namespace quendrel
