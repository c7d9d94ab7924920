#include "PrecisionLimit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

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

namespace {

// Once an addition leaves the coordinate as it is, every later one meets the same coordinate
// and leaves it too: the last two parts shown are the same exactly where any two neighbours
// are. Parts beyond the double range coincide with nothing.
bool LastTwoCoincide(std::optional<double> beforeLast, std::optional<double> last) {
  return beforeLast && last && *beforeLast == *last;
}

}  // namespace

bool ColumnsCoincide(const TView& view) {
  return view.width >= 3 &&
         LastTwoCoincide(ColumnPart(view, view.width - 2), ColumnPart(view, view.width - 1));
}

bool RowsCoincide(const TView& view) {
  return view.height >= 3 &&
         LastTwoCoincide(RowPart(view, view.height - 2), RowPart(view, view.height - 1));
}

}  // namespace quendrel
