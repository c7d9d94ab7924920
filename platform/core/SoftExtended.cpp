#include "SoftExtended.h"

#include <algorithm>

namespace quendrel {

namespace {

// A finite, non-zero value's exponent and significand with its top bit set: a denormal's
// leading zeros become a lower exponent, below 1.
struct TNormalized {
  int exponent;
  std::uint64_t significand;
};

TNormalized Normalized(int exponent, std::uint64_t significand) {
  if (exponent != 0)
    return {exponent, significand};
  const int shift = std::countl_zero(significand);
  return {1 - shift, significand << shift};
}

}  // namespace

TSoftExtended TSoftExtended::RoundedTiny(bool negative, int exponent, TUint128 m) {
  // The denormals are whole multiples of 2^(1 − Bias − 63): m · 2^(exponent − 65) of them.
  const int shift = 65 - exponent;
  if (shift > 128)
    return Packed(negative, 0, 0);  // below half the smallest denormal
  const std::uint64_t kept = shift == 128 ? 0 : (m >> shift).Low();
  const TUint128 rest = shift == 128 ? m : (m << (128 - shift)) >> (128 - shift);
  const TUint128 half = TUint128(1, 0) << (shift - 65);
  std::uint64_t significand = kept;
  if (half < rest || (rest == half && (kept & 1) != 0))
    ++significand;
  // Rounding up may reach the smallest normal, whose integer bit the exponent 1 goes with.
  return Packed(negative, significand >> 63 != 0 ? 1 : 0, significand);
}

// The unit's choice among NaN operands: a quiet one before a signalling one, else the one with
// the larger significand, else the positive one; passed on quiet.
TSoftExtended TSoftExtended::PropagatedNaN(TSoftExtended a, TSoftExtended b) {
  const auto quiet = [](TSoftExtended value) {
    value.significand_ |= QuietBit;
    return value;
  };
  if (!a.IsNaN())
    return quiet(b);
  if (!b.IsNaN())
    return quiet(a);
  const bool quietA = (a.significand_ & QuietBit) != 0, quietB = (b.significand_ & QuietBit) != 0;
  if (quietA != quietB)
    return quietA ? a : b;
  if (a.significand_ != b.significand_)
    return quiet(a.significand_ > b.significand_ ? a : b);
  return quiet(a.Negative() ? b : a);
}

TSoftExtended TSoftExtended::SpecialSum(TSoftExtended a, TSoftExtended b, bool subtract) {
  if (a.IsNaN() || b.IsNaN())
    return PropagatedNaN(a, b);
  const bool negativeB = b.Negative() != subtract;
  if (a.Exponent() == SpecialExponent) {
    if (b.Exponent() == SpecialExponent && a.Negative() != negativeB)
      return DefaultNaN();  // ∞ − ∞
    return a;
  }
  return Infinity(negativeB);
}

TSoftExtended TSoftExtended::SpecialProduct(TSoftExtended a, TSoftExtended b) {
  if (a.IsNaN() || b.IsNaN())
    return PropagatedNaN(a, b);
  const bool negative = a.Negative() != b.Negative();
  const bool zero = a.significand_ == 0 || b.significand_ == 0;
  if (a.Exponent() == SpecialExponent || b.Exponent() == SpecialExponent)
    return zero ? DefaultNaN() : Infinity(negative);  // 0 · ∞ is invalid
  if (zero)
    return Packed(negative, 0, 0);
  const TNormalized x = Normalized(a.Exponent(), a.significand_);
  const TNormalized y = Normalized(b.Exponent(), b.significand_);
  TUint128 m = TUint128::Product(x.significand, y.significand);
  int exponent = x.exponent + y.exponent - (Bias - 1);
  if (m.High() >> 63 == 0) {
    m = m << 1;
    --exponent;
  }
  return Rounded(negative, exponent, m);
}

TSoftExtended operator/(TSoftExtended a, TSoftExtended b) {
  using T = TSoftExtended;
  if (a.IsNaN() || b.IsNaN())
    return T::PropagatedNaN(a, b);
  const bool negative = a.Negative() != b.Negative();
  const bool infiniteA = a.Exponent() == T::SpecialExponent;
  const bool infiniteB = b.Exponent() == T::SpecialExponent;
  const bool zeroA = a.significand_ == 0, zeroB = b.significand_ == 0;
  if ((infiniteA && infiniteB) || (zeroA && zeroB))
    return T::DefaultNaN();
  if (infiniteA || zeroB)
    return T::Infinity(negative);  // a division by zero, where it is masked, gives infinity
  if (infiniteB || zeroA)
    return T::Packed(negative, 0, 0);
  const TNormalized x = Normalized(a.Exponent(), a.significand_);
  const TNormalized y = Normalized(b.Exponent(), b.significand_);
  // 128 bits of the quotient, the first in [2⁶³, 2⁶⁴) whichever significand is the larger,
  // then the remainder's part below them folded into the lowest bit.
  const int shift = x.significand >= y.significand ? 63 : 64;
  std::uint64_t remainder = 0;
  const std::uint64_t high =
      (TUint128(0, x.significand) << shift).DividedBy(y.significand, remainder);
  const std::uint64_t low = TUint128(remainder, 0).DividedBy(y.significand, remainder);
  const TUint128 m = TUint128(high, low) | TUint128(0, remainder != 0 ? 1U : 0U);
  return T::Rounded(negative, x.exponent - y.exponent + T::Bias + 63 - shift, m);
}

TSoftExtended ldexp(TSoftExtended value, int exponent) {
  if (!isfinite(value) || value.significand_ == 0)
    return value;
  const TNormalized x = Normalized(value.Exponent(), value.significand_);
  // Far enough beyond both ends of the range that the result is infinite or zero.
  const int scale = std::clamp(exponent, -70000, 70000);
  return TSoftExtended::Rounded(value.Negative(), x.exponent + scale, TUint128(x.significand, 0));
}

std::uint64_t TSoftExtended::NarrowedOther(int fractionBits, int bias, int specialExponent) const {
  const int signPosition =
      fractionBits + static_cast<int>(std::bit_width(static_cast<unsigned>(specialExponent)));
  const std::uint64_t sign = Negative() ? std::uint64_t{1} << signPosition : 0;
  const std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
  const std::uint64_t infinity = sign | static_cast<std::uint64_t>(specialExponent) << fractionBits;
  if (Exponent() == SpecialExponent) {
    // A NaN keeps the upper bits of its payload, the quiet bit among them.
    return IsNaN() ? infinity | (significand_ >> (63 - fractionBits) & fractionMask) : infinity;
  }
  if (significand_ == 0)
    return sign;
  const int exponent = std::max(Exponent(), 1);
  if (exponent - Bias + bias >= specialExponent)
    return infinity;
  // Below the format's normal range: its subnormals are whole multiples of 2^(1 − bias −
  // fractionBits), of which the value holds significand · 2^-shift.
  const int shift = Bias + 63 + 1 - bias - fractionBits - exponent;
  if (shift > 64)
    return sign;
  const std::uint64_t kept = shift == 64 ? 0 : significand_ >> shift;
  const std::uint64_t rest =
      shift == 64 ? significand_ : significand_ & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  // Rounding up to 2^fractionBits gives the smallest normal, whose exponent field is 1.
  return sign | (kept + (rest > half || (rest == half && (kept & 1) != 0) ? 1 : 0));
}

}  // namespace quendrel
