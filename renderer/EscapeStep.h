#pragma once

#include <cmath>

#include "EscapeCount.h"
#include "platform/core/Extended.h"

namespace quendrel {

// The two halves of one turn of the escape-time loop, in the x87 unit's extended precision.
// EscapeCount is built from them, and the vector kernels hand a lane to them whenever they
// cannot prove that their own arithmetic reaches the same result. They compute in Extended
// unless told to use the software extended arithmetic whatever Extended is.

// The square of the escape radius 2, the one bound every form of the loop test compares with.
constexpr double SquaredEscapeRadius = 4;

// The loop test: s = x·x + y·y, each square of a single exact and the sum rounded to 64 bits.
// √s ≥ 2 and s ≥ 4 decide alike: the largest extended below 4 is 4 − 2⁻⁶², whose square root
// lies below the midpoint between 2 − 2⁻⁶³ and 2 and so rounds below 2. The vector kernels,
// FastEscapeVector.cpp and FastEscapeAvx512.cpp, restate this test in their own arithmetic and
// prove there that it decides as this one does; a change here must be made and proven there.
template <class TArithmetic = Extended>
bool Escaped(float x, float y) {
  const TArithmetic s = TArithmetic{x} * x + TArithmetic{y} * y;
  return s >= SquaredEscapeRadius;
}

// The new iterate from x + i·y, each part rounded to single once when it is stored. Returns
// false where such a store overflows the single range and so raises EOverflow.
template <class TArithmetic = Extended>
bool TryStep(float& x, float& y, double cr, double ci) {
  using std::isfinite;
  const TArithmetic t = TArithmetic{x} * x - TArithmetic{y} * y + cr;
  const TArithmetic u = TArithmetic{2.0F} * x * y + ci;
  const float newX = static_cast<float>(t);
  const float newY = static_cast<float>(u);
  if ((std::isinf(newX) && isfinite(t)) || (std::isinf(newY) && isfinite(u)))
    return false;
  x = newX;
  y = newY;
  return true;
}

// The loop of EscapeCount from the iterate x + i·y after count steps: the count, or 0 where a
// step overflows. The iterate lives in singles, every operation on it in extended precision:
// each square and product of singles is exact, the sums round to 64 bits, and every new
// iterate is rounded to single once when it is stored. Changing any of these changes counts.
template <class TArithmetic = Extended>
int EscapeLoop(double cr, double ci, float x, float y, int count) {
  while (count < MaxIterations && !Escaped<TArithmetic>(x, y)) {
    ++count;
    if (!TryStep<TArithmetic>(x, y, cr, ci))
      return 0;
  }
  return count;
}

}  // namespace quendrel
