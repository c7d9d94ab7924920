#pragma once

#include <array>
#include <cstddef>

#include "Color.h"

namespace quendrel {

constexpr int MaxIterations = 100;

// The number of steps, 1 to MaxIterations, before the Mandelbrot iterate of c = cr + i·ci
// leaves the disc of radius 2. Raises EOverflow when c lies beyond the single range.
int EscapeCount(double cr, double ci);

// The same iteration resumed from the iterate x + i·y that it reached after count steps. Returns
// the final count, or 0 where EscapeCount raises EOverflow.
int ContinueEscapeCount(double cr, double ci, float x, float y, int count);

// The colour of a count, 1 to MaxIterations, in bands of ten from red (1–9) to lime (90–99);
// black at the limit. Inline, as the sweep asks it once for every pixel.
inline TColor BandColor(int count) {
  static constexpr std::array<TColor, 11> bands = {
      clRed, clGreen, clOlive, clNavy, clYellow, clTeal, clGray, clSilver, clAqua, clLime, clBlack,
  };
  return bands[static_cast<std::size_t>(count / 10)];
}

}  // namespace quendrel
