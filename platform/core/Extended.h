#pragma once

#include <cmath>
#include <limits>

#include "Exceptions.h"

namespace quendrel {

// All intermediate arithmetic is done in the x87 extended format: a 64-bit significand,
// rounded to nearest with ties to even. On x86-64 that is g++'s long double.
using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64, "Extended needs a 64-bit significand");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended needs the x87 exponent range");
static_assert(std::numeric_limits<Extended>::round_style == std::round_to_nearest);
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

// The store of an extended value into a double, as the x87 unit makes it with overflow
// unmasked: a single rounding to double, an EOverflow when the magnitude rounds beyond the
// largest finite double, and silent subnormals or zero below. Values that are already infinite
// or NaN pass unchanged, as a store of them overflows nothing.
inline double StoreDouble(Extended value) {
  const double stored = static_cast<double>(value);
  if (std::isinf(stored) && std::isfinite(value))
    throw EOverflow();
  return stored;
}

}  // namespace quendrel
