#pragma once

#include <cmath>

#include "platform/core/Extended.h"

namespace quendrel {

// The two halves of one turn of the escape-time loop, in the x87 unit's extended precision.
// EscapeCount is built from them, and the vector kernels hand a lane to them whenever they
// cannot prove that their own arithmetic reaches the same result.

// The loop test: s = x·x + y·y, each square of a single exact and the sum rounded to 64 bits.
// √s ≥ 2 and s ≥ 4 decide alike: the largest extended below 4 is 4 − 2⁻⁶², whose square root
// lies below the midpoint between 2 − 2⁻⁶³ and 2 and so rounds below 2.
inline bool Escaped(float x, float y) {
  const Extended s = Extended{x} * x + Extended{y} * y;
  return s >= 4;
}

// The new iterate from x + i·y, each part rounded to single once when it is stored. Returns
// false where such a store overflows the single range and so raises EOverflow.
inline bool TryStep(float& x, float& y, double cr, double ci) {
  const Extended t = Extended{x} * x - Extended{y} * y + cr;
  const Extended u = Extended{2.0F} * x * y + ci;
  const float newX = static_cast<float>(t);
  const float newY = static_cast<float>(u);
  if ((std::isinf(newX) && std::isfinite(t)) || (std::isinf(newY) && std::isfinite(u)))
    return false;
  x = newX;
  y = newY;
  return true;
}

}  // namespace quendrel
