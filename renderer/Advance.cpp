#include "Advance.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <optional>

#include "platform/core/Extended.h"

namespace quendrel {

double Advance(double coordinate, double delta) {
  return StoreDouble(Extended{coordinate} + delta);
}

namespace {

// A double as a whole number of units of the stretch of doubles it lies in, where every
// double is a multiple of one unit: a binade of one sign, or the subnormals (both signs and
// zero) with their unit 2⁻¹⁰⁷⁴.
struct TGridPoint {
  std::int64_t units;  // signed: the value is units · 2^exponent
  int exponent;
  std::int64_t lowest;  // the units at the stretch's ends
  std::int64_t highest;

  bool SameStretch(const TGridPoint& other) const {
    return exponent == other.exponent && lowest == other.lowest;
  }
  double Value() const { return std::ldexp(static_cast<double>(units), exponent); }
};

std::optional<TGridPoint> GridPoint(double x) {
  constexpr std::int64_t Units52 = std::int64_t{1} << 52;
  constexpr std::int64_t Units53 = std::int64_t{1} << 53;
  if (!std::isfinite(x))
    return std::nullopt;
  if (std::fabs(x) < DBL_MIN)
    return TGridPoint{static_cast<std::int64_t>(std::ldexp(x, 1074)), -1074, -(Units52 - 1),
                      Units52 - 1};
  int binade = 0;
  std::frexp(x, &binade);
  const int exponent = binade - 53;
  const auto units = static_cast<std::int64_t>(std::ldexp(x, -exponent));
  if (x > 0)
    return TGridPoint{units, exponent, Units52, Units53 - 1};
  return TGridPoint{units, exponent, -(Units53 - 1), -Units52};
}

}  // namespace

// Within a binade of one sign, with unit u, an Advance adds the same multiple of u to every
// coordinate there, as long as the sum lies in the binade too: the extended sum rounds on the
// grid u/2048, on which every coordinate is an even multiple, so the rounding of delta there is
// the same for all; the store onto the grid u then adds delta's rounding, save that a tie goes
// to the even neighbour, which depends on the coordinate. After a tie the coordinate is even,
// and from an even one every tie goes the same way. So once two Advances in a row have added
// the same number of units, every further one does, up to the binade's end; the run stops more
// than a step short of it, so that every sum on the way stays inside. Among the subnormals
// every sum is exact, which adds delta itself every time. A coordinate that an Advance leaves as it
// is stays so.
double AdvanceTimes(double coordinate, double delta, std::int64_t times) {
  std::int64_t lastStep = 0;  // in units of the stretch; 0 after leaving one
  while (times > 0) {
    const double next = Advance(coordinate, delta);
    --times;
    if (std::bit_cast<std::uint64_t>(next) == std::bit_cast<std::uint64_t>(coordinate))
      return next;
    const auto from = GridPoint(coordinate);
    auto to = GridPoint(next);
    coordinate = next;
    if (!from || !to || !from->SameStretch(*to)) {
      lastStep = 0;
      continue;
    }
    const std::int64_t step = to->units - from->units;
    if (step != 0 && step == lastStep) {
      const std::int64_t room = step > 0 ? to->highest - to->units : to->units - to->lowest;
      const std::int64_t size = step > 0 ? step : -step;
      const std::int64_t steps = std::min(times, std::max<std::int64_t>(0, room - size - 2) / size);
      to->units += steps * step;
      times -= steps;
      coordinate = to->Value();
    }
    lastStep = step;
  }
  return coordinate;
}

}  // namespace quendrel
