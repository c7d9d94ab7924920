/*
 * Computes the views of a zoom between two given ones, lists them as text and finds frames that
 * would overflow. ZoomFault has to return None before a TZoomPath is built, because the
 * constructor takes logarithms of the steps unchecked. View works out each inner frame from the
 * two ends alone, so frames can be asked for in any order and rounding does not add up along the
 * path. The list and the overflow checks take their views from it.
 */
#include "ZoomPath.h"

#include <cfloat>
#include <cmath>

#include "BandSweep.h"
#include "ReadableView.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ShortestText.h"

namespace quendrel {

// The aim is kept in long double: it needs no more than some bits beyond the double it is
// rounded to, and none of the escape arithmetic's exactness.
std::optional<TView> FrameView(long double a, long double b, long double delta, int width,
                               int height) {
  const auto stored = [](long double value) -> std::optional<double> {
    const auto nearest = static_cast<double>(value);
    if (!std::isfinite(nearest))
      return std::nullopt;
    return nearest;
  };
  const auto storedA = stored(a), storedB = stored(b), storedDelta = stored(delta);
  // Tested after rounding, so the double itself decides; zero and subnormal steps both fall below
  // DBL_MIN.
  if (!storedA || !storedB || !storedDelta || std::fabs(*storedDelta) < DBL_MIN)
    return std::nullopt;
  return ReadableView(TView{*storedA, *storedB, *storedDelta, width, height});
}

TZoomFault ZoomFault(const TView& first, const TView& last) {
  if (first.width != last.width || first.height != last.height)
    return TZoomFault::SizesDiffer;
  const auto normal = [](double delta) { return std::isnormal(delta); };
  if (!normal(first.delta) || !normal(last.delta))
    return TZoomFault::StepNotNormal;
  // Both steps are normal by now, so neither sign is that of a zero or a NaN.
  if (std::signbit(first.delta) != std::signbit(last.delta))
    return TZoomFault::OppositeSteps;
  return TZoomFault::None;
}

TZoomPath::TZoomPath(const TView& first, const TView& last, int frames)
    : first_(first),
      last_(last),
      frames_(frames),
      logRatio_(std::log(std::fabs(static_cast<long double>(last.delta))) -
                std::log(std::fabs(static_cast<long double>(first.delta)))) {}

// The share of the way is taken through expm1, which stays exact for ratios close to 1, where
// r^t − 1 and r − 1 would lose their digits to cancellation.
std::optional<TView> TZoomPath::View(int frame) const {
  if (frame <= 0)
    return first_;
  if (frame >= frames_ - 1)
    return last_;
  const long double t = static_cast<long double>(frame) / (frames_ - 1);
  // Equal steps would give 0/0 here. For steps 0.01 to 0.0001 over 3 frames, frame 1 has t = 0.5:
  // the step is 0.001 and the way (0.1 − 1)/(0.01 − 1), about 0.909.
  const long double way = logRatio_ == 0 ? t : std::expm1(t * logRatio_) / std::expm1(logRatio_);
  const auto along = [way](double from, double to) {
    return from + (static_cast<long double>(to) - from) * way;
  };
  return FrameView(along(first_.a, last_.a), along(first_.b, last_.b),
                   first_.delta * std::exp(t * logRatio_), first_.width, first_.height);
}

std::string ZoomViewLine(const TView& view) {
  return ShortestText(view.a, U'.').value() + ' ' + ShortestText(view.b, U'.').value() + ' ' +
         ShortestText(view.delta, U'.').value() + '\n';
}

std::string ZoomViewsList(const TZoomPath& path) {
  std::string list;
  // Needs a view for every frame: value() throws std::bad_optional_access at one without.
  for (int frame = 0; frame < path.Frames(); ++frame)
    list += ZoomViewLine(path.View(frame).value());
  return list;
}

TFrameNotDrawnWhole::TFrameNotDrawnWhole(int frame)
    : std::runtime_error("frame " + std::to_string(frame + 1) + " of the zoom would overflow (" +
                         EOverflow().Message() + ")"),
      frame_(frame) {}

bool DrawnWhole(const TView& view) {
  return !TBandSweep(view.a, view.b, view.delta, view.width, view.height).Overflows();
}

std::optional<int> FirstFrameNotDrawnWhole(const TZoomPath& path) {
  for (int frame = 0; frame < path.Frames(); ++frame) {
    const auto view = path.View(frame);
    if (!view || !DrawnWhole(*view))
      return frame;
  }
  return std::nullopt;
}

std::optional<int> EndNotDrawnWhole(const TZoomPath& path) {
  // value() cannot fail here, since View returns the stored ends for these two frames.
  for (const int frame : {0, path.Frames() - 1})
    if (!DrawnWhole(path.View(frame).value()))
      return frame;
  return std::nullopt;
}

}  // namespace quendrel
