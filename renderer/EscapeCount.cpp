#include "EscapeCount.h"

#include <array>

#include "platform/core/Extended.h"

namespace quendrel {

// The iterate lives in singles, every operation on it in extended precision: each square and
// product of singles is exact, the sums round to 64 bits, and every new iterate is rounded
// to single once when it is stored. Changing any of these changes counts.
int EscapeCount(double cr, double ci) {
  float x = 0;
  float y = 0;
  int i = 0;
  while (i < MaxIterations) {
    // √s ≥ 2 and s ≥ 4 decide alike: the largest extended below 4 is 4 − 2⁻⁶², whose square
    // root lies below the midpoint between 2 − 2⁻⁶³ and 2 and so rounds below 2.
    const Extended s = Extended{x} * x + Extended{y} * y;
    if (s >= 4)
      break;
    ++i;
    const float t = StoreSingle(Extended{x} * x - Extended{y} * y + cr);
    y = StoreSingle(Extended{2.0F} * x * y + ci);
    x = t;
  }
  return i;
}

TColor BandColor(int count) {
  static constexpr std::array<TColor, 11> bands = {
      clRed, clGreen, clOlive, clNavy, clYellow, clTeal, clGray, clSilver, clAqua, clLime, clBlack,
  };
  return bands[count / 10];
}

}  // namespace quendrel
