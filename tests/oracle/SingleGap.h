#pragma once

#include <cmath>

namespace quendrel::oracle {

// The gap between the two singles around a magnitude, from the largest not above it to the
// next, found by stepping through the singles themselves.
inline double SingleGap(double coordinate) {
  const double magnitude = std::fabs(coordinate);
  float below = static_cast<float>(magnitude);
  if (below > magnitude)
    below = std::nextafter(below, 0.0F);
  return static_cast<double>(std::nextafter(below, HUGE_VALF)) - below;
}

}  // namespace quendrel::oracle
