#include "SoftEscapeLoop.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "EscapeCount.h"
#include "EscapeStep.h"

namespace quendrel {

#ifdef __SIZEOF_INT128__
namespace {

// Where the point and the iterate allow, the loop runs in whole numbers: an iterate part x as
// x · 2⁶⁰, which holds every single from 2⁻³⁷ up to 2 exactly, and the squares and products of
// such parts and the point's parts as multiples of 2⁻¹²⁰, which hold them exactly, and their
// sums too. Every 64-bit rounding of the extended format, and the store into a single, is then
// a rounding of a whole number to as many significant bits, to nearest with ties to even;
// nothing in this range overflows or is denormal. A zero part loses its sign, which no count
// depends on. An iterate that leaves the range goes on in TSoftExtended's own operations; the
// two give the same counts.
__extension__ typedef __int128 TWide;
__extension__ typedef unsigned __int128 TUnsignedWide;

constexpr int IterateScale = 60;
constexpr int ProductScale = 2 * IterateScale;

// x · 2⁶⁰ where that is a whole number below 2⁶¹ in size.
std::optional<std::int64_t> FixedIterate(float x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  if ((bits & 0x7FFFFFFF) == 0)
    return 0;
  const int exponent = static_cast<int>(bits >> 23 & 0xFF);
  // 2⁻³⁷ ≤ |x| < 2, so that its last bit is worth 2⁻⁶⁰ or more.
  if (exponent < 127 - 37 || exponent > 127)
    return std::nullopt;
  const auto magnitude = static_cast<std::int64_t>((bits & 0x7FFFFF) | 0x800000)
                         << (exponent - 127 - 23 + IterateScale);
  return bits >> 31 != 0 ? -magnitude : magnitude;
}

// c · 2¹²⁰ where that is a whole number and |c| < 32.
std::optional<TWide> FixedPointPart(double c) {
  const auto bits = std::bit_cast<std::uint64_t>(c);
  if ((bits & 0x7FFFFFFFFFFFFFFF) == 0)
    return 0;
  const int exponent = static_cast<int>(bits >> 52 & 0x7FF);
  if (exponent < 1023 + 52 - ProductScale || exponent > 1023 + 4)
    return std::nullopt;
  const TWide magnitude = static_cast<TWide>((bits & 0xFFFFFFFFFFFFF) | 0x10000000000000)
                          << (exponent - 1023 - 52 + ProductScale);
  return bits >> 63 != 0 ? -magnitude : magnitude;
}

// The number of significant bits of |value|.
int Width(TWide value) {
  const TWide sign = value >> 127;  // all ones where negative
  const auto magnitude = static_cast<TUnsignedWide>((value ^ sign) - sign);
  const auto high = static_cast<std::uint64_t>(magnitude >> 64);
  const auto low = static_cast<std::uint64_t>(magnitude);
  return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
}

// The value rounded at the given bit, which becomes its last, to nearest with ties to even:
// with unit that bit, half of it is added, less the least amount where the bit is even so that
// a tie carries only from an odd one, and the bits below are cleared. The arithmetic of two's
// complement rounds a negative value as its magnitude.
TWide RoundedAt(TWide value, int bit) {
  const TWide half = TWide{1} << (bit - 1);
  const TWide unit = half + half;
  const TWide odd = (value & unit) != 0 ? 1 : 0;
  return (value + (half - 1 + odd)) & -unit;
}

// The value rounded to 64 significant bits.
TWide RoundedToExtended(TWide value) {
  const int dropped = Width(value) - 64;
  return dropped > 0 ? RoundedAt(value, dropped) : value;
}

// The value rounded to 64 significant bits and then to the 24 of a single. Where the first
// rounding carries into a new bit, the value is a power of two, which the second keeps.
TWide StoredSingle(TWide value) {
  const int width = Width(value);
  if (width > 64)
    value = RoundedAt(value, width - 64);
  return width > 24 ? RoundedAt(value, width - 24) : value;
}

// The single of a part that rounding left with 24 significant bits or fewer.
float Single(TWide part) {
  return static_cast<float>(std::ldexp(static_cast<double>(part), -ProductScale));
}

}  // namespace
#endif

int SoftContinueEscapeCount(double cr, double ci, float x, float y, int count) {
#ifdef __SIZEOF_INT128__
  const auto fixedCr = FixedPointPart(cr), fixedCi = FixedPointPart(ci);
  const auto fixedX = FixedIterate(x), fixedY = FixedIterate(y);
  if (fixedCr && fixedCi && fixedX && fixedY) {
    // The loop test s ≥ 4 holds exactly where x² + y² ≥ 4 − 2⁻⁶³, which rounds to 4.
    constexpr TWide EscapeBound = (TWide{1} << (ProductScale + 2)) - (TWide{1} << 57);
    constexpr TWide Two = TWide{1} << (ProductScale + 1);
    constexpr TWide IterateFraction = (TWide{1} << IterateScale) - 1;
    const TWide pointCr = *fixedCr, pointCi = *fixedCi;
    std::int64_t fx = *fixedX, fy = *fixedY;
    while (count < MaxIterations) {
      const TWide xx = TWide{fx} * fx;
      const TWide yy = TWide{fy} * fy;
      if (xx + yy >= EscapeBound)
        return count;
      ++count;
      const TWide t = StoredSingle(RoundedToExtended(xx - yy) + pointCr);
      const TWide u = StoredSingle(2 * (TWide{fx} * fy) + pointCi);
      // A part of 2 or more escapes at the next test, as its square alone reaches 4.
      if (t >= Two || t <= -Two || u >= Two || u <= -Two)
        return count;
      if ((t & IterateFraction) != 0 || (u & IterateFraction) != 0)
        return EscapeLoop<TSoftExtended>(cr, ci, Single(t), Single(u), count);
      fx = static_cast<std::int64_t>(t >> IterateScale);
      fy = static_cast<std::int64_t>(u >> IterateScale);
    }
    return count;
  }
#endif
  return EscapeLoop<TSoftExtended>(cr, ci, x, y, count);
}

}  // namespace quendrel
