#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <utility>

#include "Uint128.h"

namespace quendrel {

// The x87 unit's extended format in software, for processors without the unit: a sign, a
// 15-bit exponent and a 64-bit significand with its integer bit, held as the unit stores them
// (denormals with exponent field 0 and the integer bit clear). Every operation rounds its exact
// result once, to nearest with ties to even, to 64 bits or, below the normal range, to the
// precision the format's denormals have; as the unit does with its errors masked, a result
// beyond the range becomes infinite, an invalid operation gives the unit's default NaN and an
// operation on NaNs passes one of them on. The program looks for these in its results: at the
// store into a double or a single, and at the end of a conversion.
class TSoftExtended {
 public:
  constexpr TSoftExtended() = default;

  // Every double, single and integer of up to 64 bits is held exactly.
  constexpr TSoftExtended(double value);
  constexpr TSoftExtended(float value);
  template <std::integral TInteger>
  constexpr TSoftExtended(TInteger value);

  // The value of the x87 unit's fields; the significand's integer bit must be set exactly
  // where the exponent field is neither 0 nor 0x7FFF, and set in an infinity or NaN.
  static constexpr TSoftExtended FromBits(std::uint16_t signAndExponent,
                                          std::uint64_t significand) {
    TSoftExtended value;
    value.significand_ = significand;
    value.signAndExponent_ = signAndExponent;
    return value;
  }
  constexpr std::uint16_t SignAndExponent() const { return signAndExponent_; }
  constexpr std::uint64_t Significand() const { return significand_; }

  // The stores: rounded once to the format, subnormals included; beyond its largest finite
  // value they give infinity, which is how the caller learns of the overflow.
  explicit operator double() const { return std::bit_cast<double>(Narrowed<TDoubleFormat>()); }
  explicit operator float() const { return std::bit_cast<float>(Narrowed<TSingleFormat>()); }

  friend constexpr TSoftExtended operator-(TSoftExtended value) {
    value.signAndExponent_ ^= SignBit;
    return value;
  }
  friend TSoftExtended operator+(TSoftExtended a, TSoftExtended b) { return Sum(a, b, false); }
  friend TSoftExtended operator-(TSoftExtended a, TSoftExtended b) { return Sum(a, b, true); }
  friend TSoftExtended operator*(TSoftExtended a, TSoftExtended b) {
    const int exponentA = a.Exponent(), exponentB = b.Exponent();
    if (!IsNormalExponent(exponentA) || !IsNormalExponent(exponentB))
      return SpecialProduct(a, b);
    // The product of two significands with their integer bits lies in [2¹²⁶, 2¹²⁸).
    TUint128 m = TUint128::Product(a.significand_, b.significand_);
    int exponent = exponentA + exponentB - (Bias - 1);
    if (m.High() >> 63 == 0) {
      m = m << 1;
      --exponent;
    }
    return Rounded(a.Negative() != b.Negative(), exponent, m);
  }
  friend TSoftExtended operator/(TSoftExtended a, TSoftExtended b);

  friend constexpr bool operator==(TSoftExtended a, TSoftExtended b) { return Compare(a, b) == 0; }
  friend constexpr bool operator<(TSoftExtended a, TSoftExtended b) { return Compare(a, b) == -1; }
  friend constexpr bool operator>(TSoftExtended a, TSoftExtended b) { return Compare(a, b) == 1; }
  friend constexpr bool operator<=(TSoftExtended a, TSoftExtended b) {
    const int order = Compare(a, b);
    return order == -1 || order == 0;
  }
  friend constexpr bool operator>=(TSoftExtended a, TSoftExtended b) {
    const int order = Compare(a, b);
    return order == 1 || order == 0;
  }

  // The functions of <cmath> the program applies to extended values, found by argument-dependent
  // lookup where code written for both kinds of Extended says "using std::fabs;".
  friend constexpr bool isfinite(TSoftExtended value) {
    return value.Exponent() != SpecialExponent;
  }
  friend constexpr bool isinf(TSoftExtended value) {
    return value.Exponent() == SpecialExponent && value.significand_ == IntegerBit;
  }
  friend constexpr bool isnan(TSoftExtended value) { return value.IsNaN(); }
  friend constexpr bool signbit(TSoftExtended value) { return value.Negative(); }
  friend constexpr TSoftExtended fabs(TSoftExtended value) {
    value.signAndExponent_ &= ExponentMask;
    return value;
  }
  friend constexpr TSoftExtended copysign(TSoftExtended magnitude, TSoftExtended sign) {
    magnitude.signAndExponent_ = static_cast<std::uint16_t>(
        (magnitude.signAndExponent_ & ExponentMask) | (sign.signAndExponent_ & SignBit));
    return magnitude;
  }
  friend TSoftExtended ldexp(TSoftExtended value, int exponent);

 private:
  static constexpr std::uint16_t SignBit = 0x8000;
  static constexpr std::uint16_t ExponentMask = 0x7FFF;
  static constexpr int SpecialExponent = 0x7FFF;  // infinities and NaNs
  static constexpr int Bias = 16383;
  static constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;

  // The IEEE formats a value is stored into.
  struct TDoubleFormat {
    using Bits = std::uint64_t;
    static constexpr int FractionBits = 52;
    static constexpr int Bias = 1023;
    static constexpr int SpecialExponent = 0x7FF;
  };
  struct TSingleFormat {
    using Bits = std::uint32_t;
    static constexpr int FractionBits = 23;
    static constexpr int Bias = 127;
    static constexpr int SpecialExponent = 0xFF;
  };

  constexpr int Exponent() const { return signAndExponent_ & ExponentMask; }
  constexpr bool Negative() const { return (signAndExponent_ & SignBit) != 0; }
  static constexpr bool IsNormalExponent(int exponent) {
    return static_cast<unsigned>(exponent - 1) < SpecialExponent - 1;
  }
  constexpr bool IsNaN() const {
    return Exponent() == SpecialExponent && significand_ != IntegerBit;
  }

  static constexpr TSoftExtended Packed(bool negative, int exponent, std::uint64_t significand) {
    return FromBits(static_cast<std::uint16_t>((negative ? SignBit : 0) | exponent), significand);
  }
  static constexpr TSoftExtended Infinity(bool negative) {
    return Packed(negative, SpecialExponent, IntegerBit);
  }
  // The unit's answer to an invalid operation, the "real indefinite".
  static constexpr TSoftExtended DefaultNaN() {
    return Packed(true, SpecialExponent, IntegerBit | QuietBit);
  }

  // The exact value m · 2^(exponent − Bias − 127) of an m whose top bit is set, rounded to the
  // format: the significand is m's upper half, rounded by its lower one.
  static TSoftExtended Rounded(bool negative, int exponent, TUint128 m) {
    if (exponent < 1)
      return RoundedTiny(negative, exponent, m);
    std::uint64_t significand = m.High();
    const std::uint64_t rest = m.Low();
    if (rest > IntegerBit || (rest == IntegerBit && (significand & 1) != 0)) {
      if (++significand == 0) {
        significand = IntegerBit;
        ++exponent;
      }
    }
    if (exponent >= SpecialExponent)
      return Infinity(negative);
    return Packed(negative, exponent, significand);
  }
  // The same for a value below the normal range, rounded to the denormals' precision.
  static TSoftExtended RoundedTiny(bool negative, int exponent, TUint128 m);

  // a + b, or a − b where subtract is set, for all operands.
  static TSoftExtended Sum(TSoftExtended a, TSoftExtended b, bool subtract) {
    const int exponentA = a.Exponent(), exponentB = b.Exponent();
    if (exponentA == SpecialExponent || exponentB == SpecialExponent)
      return SpecialSum(a, b, subtract);
    bool negative = a.Negative();
    bool negativeB = b.Negative() != subtract;
    // A denormal (or zero) has the scale of the smallest normals and lacks the integer bit.
    int larger = exponentA + (exponentA == 0 ? 1 : 0);
    int smaller = exponentB + (exponentB == 0 ? 1 : 0);
    std::uint64_t largerSignificand = a.significand_, smallerSignificand = b.significand_;
    if (larger < smaller || (larger == smaller && largerSignificand < smallerSignificand)) {
      std::swap(larger, smaller);
      std::swap(largerSignificand, smallerSignificand);
      std::swap(negative, negativeB);
    }
    // With 63 bits below the significands and the bits shifted beyond them folded into the
    // lowest, the rounding of the sum or difference is that of the exact one.
    const TUint128 big = TUint128(0, largerSignificand) << 63;
    const TUint128 small =
        (TUint128(0, smallerSignificand) << 63).ShiftedRightSticky(larger - smaller);
    const TUint128 m = negative == negativeB ? big + small : big - small;
    if (m.IsZero())
      return Packed(negative && negativeB, 0, 0);
    const int shift = m.LeadingZeros();
    return Rounded(negative, larger + 1 - shift, m << shift);
  }
  static TSoftExtended SpecialSum(TSoftExtended a, TSoftExtended b, bool subtract);
  static TSoftExtended PropagatedNaN(TSoftExtended a, TSoftExtended b);
  static TSoftExtended SpecialProduct(TSoftExtended a, TSoftExtended b);

  // -1, 0 or 1 as a is below, equal to or above b; 2 where either is a NaN.
  static constexpr int Compare(TSoftExtended a, TSoftExtended b) {
    if (a.IsNaN() || b.IsNaN())
      return 2;
    if ((a.significand_ | b.significand_) == 0)
      return 0;  // +0 = −0
    if (a.Negative() != b.Negative())
      return a.Negative() ? -1 : 1;
    int order = 0;
    if (a.Exponent() != b.Exponent())
      order = a.Exponent() < b.Exponent() ? -1 : 1;
    else if (a.significand_ != b.significand_)
      order = a.significand_ < b.significand_ ? -1 : 1;
    return a.Negative() ? -order : order;
  }

  // The bits of the value stored into an IEEE format, and of the values outside its normal
  // range or not finite, for a format of the given shape.
  template <class TFormat>
  typename TFormat::Bits Narrowed() const;
  std::uint64_t NarrowedOther(int fractionBits, int bias, int specialExponent) const;

  std::uint64_t significand_ = 0;
  std::uint16_t signAndExponent_ = 0;
};

constexpr TSoftExtended::TSoftExtended(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = bits >> 63 != 0;
  const auto exponent = static_cast<int>(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0x7FF) {
    // A NaN keeps its payload and becomes quiet, as the unit loads it.
    *this = Packed(negative, SpecialExponent,
                   fraction == 0 ? IntegerBit : IntegerBit | QuietBit | fraction << 11);
  } else if (exponent != 0) {
    *this = Packed(negative, exponent - 1023 + Bias, IntegerBit | fraction << 11);
  } else if (fraction == 0) {
    *this = Packed(negative, 0, 0);
  } else {
    const int shift = std::countl_zero(fraction);
    *this = Packed(negative, Bias + 63 - 1074 - shift, fraction << shift);
  }
}

constexpr TSoftExtended::TSoftExtended(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = bits >> 31 != 0;
  const auto exponent = static_cast<int>(bits >> 23 & 0xFF);
  const std::uint64_t fraction = bits & ((std::uint32_t{1} << 23) - 1);
  if (exponent == 0xFF) {
    *this = Packed(negative, SpecialExponent,
                   fraction == 0 ? IntegerBit : IntegerBit | QuietBit | fraction << 40);
  } else if (exponent != 0) {
    *this = Packed(negative, exponent - 127 + Bias, IntegerBit | fraction << 40);
  } else if (fraction == 0) {
    *this = Packed(negative, 0, 0);
  } else {
    const int shift = std::countl_zero(fraction);
    *this = Packed(negative, Bias + 63 - 149 - shift, fraction << shift);
  }
}

template <std::integral TInteger>
constexpr TSoftExtended::TSoftExtended(TInteger value) {
  const bool negative = value < 0;
  const auto bits = static_cast<std::uint64_t>(value);
  const std::uint64_t magnitude = negative ? 0 - bits : bits;
  if (magnitude != 0) {
    const int shift = std::countl_zero(magnitude);
    *this = Packed(negative, Bias + 63 - shift, magnitude << shift);
  }
}

template <class TFormat>
typename TFormat::Bits TSoftExtended::Narrowed() const {
  using Bits = typename TFormat::Bits;
  constexpr int DroppedBits = 63 - TFormat::FractionBits;
  constexpr std::uint64_t Half = std::uint64_t{1} << (DroppedBits - 1);
  int exponent = Exponent() - Bias + TFormat::Bias;
  if (exponent < 1 || exponent >= TFormat::SpecialExponent)
    return static_cast<Bits>(
        NarrowedOther(TFormat::FractionBits, TFormat::Bias, TFormat::SpecialExponent));
  std::uint64_t kept = significand_ >> DroppedBits;
  const std::uint64_t rest = significand_ & ((std::uint64_t{1} << DroppedBits) - 1);
  if (rest > Half || (rest == Half && (kept & 1) != 0)) {
    if (++kept >> (TFormat::FractionBits + 1) != 0) {
      kept >>= 1;
      ++exponent;
    }
  }
  const Bits sign = Negative() ? Bits{1} << (sizeof(Bits) * 8 - 1) : 0;
  if (exponent >= TFormat::SpecialExponent)
    return sign | static_cast<Bits>(Bits{TFormat::SpecialExponent} << TFormat::FractionBits);
  return sign | static_cast<Bits>(static_cast<Bits>(exponent) << TFormat::FractionBits) |
         static_cast<Bits>(kept & ((std::uint64_t{1} << TFormat::FractionBits) - 1));
}

}  // namespace quendrel
