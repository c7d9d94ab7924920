#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>

#include "platform/core/Extended.h"

namespace quendrel::oracle {

// An extended value as the x87 unit stores it: the sign and the biased exponent, and the
// significand with its integer bit. The form in which the tests compare extended values, those
// of the x87 unit, of the software type and of MPFR alike.
struct TExtendedBits {
  std::uint16_t signAndExponent = 0;
  std::uint64_t significand = 0;

  bool operator==(const TExtendedBits&) const = default;
  bool IsNaN() const {
    return (signAndExponent & 0x7FFF) == 0x7FFF && significand != std::uint64_t{1} << 63;
  }
};

// Shown as the significand, a whole number, times a power of two.
inline void PrintTo(const TExtendedBits& bits, std::ostream* out) {
  const int exponent = bits.signAndExponent & 0x7FFF;
  *out << ((bits.signAndExponent & 0x8000) != 0 ? "-" : "+") << "0x" << std::hex << bits.significand
       << std::dec;
  if (exponent == 0x7FFF)
    *out << (bits.IsNaN() ? " (NaN)" : " (infinity)");
  else
    *out << "p" << (exponent == 0 ? 1 : exponent) - 16383 - 63;
}

inline std::ostream& operator<<(std::ostream& out, const TExtendedBits& bits) {
  PrintTo(bits, &out);
  return out;
}

inline TExtendedBits BitsOf(TSoftExtended value) {
  return {value.SignAndExponent(), value.Significand()};
}

inline Extended ExtendedOf(TExtendedBits bits) {
  return ExtendedFromBits(bits.signAndExponent, bits.significand);
}

#if defined(__x86_64__) || defined(__i386__)
// The x87 unit's own values, where long double is its format.
inline TExtendedBits BitsOf(long double value) {
  TExtendedBits bits;
  std::memcpy(&bits.significand, &value, 8);
  std::memcpy(&bits.signAndExponent, reinterpret_cast<const char*>(&value) + 8, 2);
  return bits;
}

inline long double X87ValueOf(TExtendedBits bits) {
  long double value = 0;
  std::memcpy(&value, &bits.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&value) + 8, &bits.signAndExponent, 2);
  return value;
}
#endif

}  // namespace quendrel::oracle
