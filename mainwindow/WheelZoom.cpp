#include "mainwindow/WheelZoom.h"

#include "mainwindow/Navigator.h"
#include "renderer/ReadableView.h"

namespace quendrel {

namespace {

// The wheel reports eighths of a degree, 120 to a notch.
constexpr int WheelNotch = 120;

}  // namespace

std::optional<TView> TWheelZoom::Turn(QPoint at, int eighthsOfADegree, const TView& shown) {
  turn_ += eighthsOfADegree;
  const int notches = turn_ / WheelNotch;
  if (notches == 0)
    return std::nullopt;
  turn_ -= notches * WheelNotch;
  return ReadableZoomed(shown, at.x(), at.y(), ZoomFactor(TNavigator::WheelFactor, notches));
}

}  // namespace quendrel
