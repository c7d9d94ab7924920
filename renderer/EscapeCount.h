#pragma once

#include "Color.h"

namespace quendrel {

constexpr int MaxIterations = 100;

// The number of steps, 1 to MaxIterations, before the Mandelbrot iterate of c = cr + i·ci
// leaves the disc of radius 2. Raises EOverflow when c lies beyond the single range.
int EscapeCount(double cr, double ci);

// The colour of a count, in bands of ten from red (1–9) to lime (90–99); black at the limit.
TColor BandColor(int count);

}  // namespace quendrel
