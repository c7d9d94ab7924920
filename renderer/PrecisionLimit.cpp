#include "PrecisionLimit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quendrel {

double SingleSpacing(double coordinate) {
  constexpr int SingleFractionBits = 23;
  constexpr int SmallestSingleExponent = -149;
  if (coordinate == 0)
    return std::ldexp(1.0, SmallestSingleExponent);
  int exponent = 0;
  std::frexp(coordinate, &exponent);  // |coordinate| = f · 2^exponent, 0.5 ≤ f < 1
  return std::ldexp(1.0, std::max(exponent - 1 - SingleFractionBits, SmallestSingleExponent));
}

double SingleResolution(const TView& view) {
  const auto lastReal = ColumnPart(view, std::max(view.width - 1, 1));
  const auto lastImaginary = RowPart(view, std::max(view.height - 1, 1));
  if (!lastReal || !lastImaginary)
    return std::numeric_limits<double>::infinity();
  return std::max({SingleSpacing(view.a), SingleSpacing(*lastReal), SingleSpacing(view.b),
                   SingleSpacing(*lastImaginary)});
}

bool FinerThanSingles(const TView& view) {
  return std::fabs(view.delta) < SingleResolution(view);
}

}  // namespace quendrel
