#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Exceptions.h"
#include "SoftExtended.h"

namespace quendrel {

// All intermediate arithmetic is done in the x87 extended format: a 64-bit significand,
// rounded to nearest with ties to even. On x86 that is g++'s long double, computed by the x87
// unit, which is the reference; elsewhere, or where QUENDREL_SOFT_EXTENDED is defined, it is
// TSoftExtended, the same format in software, which gives the same results bit for bit.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(QUENDREL_SOFT_EXTENDED)
using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64, "Extended needs a 64-bit significand");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended needs the x87 exponent range");
static_assert(std::numeric_limits<Extended>::round_style == std::round_to_nearest);

// The value of the x87 unit's fields, as the tables of constants are written.
constexpr Extended ExtendedFromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
  struct TLayout {
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::array<std::uint16_t, (sizeof(long double) - 10) / 2> padding;
  };
  return std::bit_cast<long double>(TLayout{significand, signAndExponent, {}});
}
#else
using Extended = TSoftExtended;

constexpr Extended ExtendedFromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
  return TSoftExtended::FromBits(signAndExponent, significand);
}
#endif

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

// The store of an extended value into a double, as the x87 unit makes it with overflow
// unmasked: a single rounding to double, an EOverflow when the magnitude rounds beyond the
// largest finite double, and silent subnormals or zero below. Values that are already infinite
// or NaN pass unchanged, as a store of them overflows nothing.
inline double StoreDouble(Extended value) {
  using std::isfinite;
  const double stored = static_cast<double>(value);
  if (std::isinf(stored) && isfinite(value))
    throw EOverflow();
  return stored;
}

}  // namespace quendrel
