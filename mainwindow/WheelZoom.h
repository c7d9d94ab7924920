#pragma once

#include <QPoint>
#include <optional>

#include "renderer/ViewGeometry.h"

namespace quendrel {

// The wheel zooms about the pointer, by the navigator's WheelFactor a notch. Notches are taken
// whole; a wheel that reports finer steps zooms once they add up to one.
class TWheelZoom {
 public:
  // The view that the turn, in eighths of a degree, aims at from the view shown, if any.
  std::optional<TView> Turn(QPoint at, int eighthsOfADegree, const TView& shown);

 private:
  int turn_ = 0;  // eighths of a degree not yet taken
};

}  // namespace quendrel
