/*
 * Recomputes single operations on extended values with MPFR. SetFromBits unpacks operands into
 * 64-bit MPFR numbers and BitsOf packs a number back into its fields. Whatever yields an extended
 * value runs as a callback inside Rounded, under a narrowed exponent range, which is MPFR's own
 * global setting. Compare and the two stores only load operands, which is exact, and so leave the
 * range alone.
 */
#include "ExtendedOracle.h"

#include "MpfrNumber.h"

namespace quendrel::oracle {

namespace {

constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
constexpr int Bias = 16383;

TExtendedBits DefaultNaN() {
  return {0xFFFF, IntegerBit | IntegerBit >> 1};
}

// The result of an operation on numbers of the extended format, rounded to it.
template <class TOperationOnNumbers>
TExtendedBits Rounded(TOperationOnNumbers operation) {
  // Narrowed before the operation runs, so that overflow and underflow happen at the extended
  // limits, and still in force for Round, which takes the lowest exponent from it.
  const TExtendedRange range;
  TNumber result;
  Round(*result, operation(*result));
  return BitsOf(*result);
}

}  // namespace

TExtendedBits BitsOf(mpfr_srcptr value) {
  const std::uint16_t sign = mpfr_signbit(value) ? 0x8000U : 0U;
  // NaN, infinity and zero must be dealt with before mpfr_get_exp, which is defined for ordinary
  // numbers only.
  if (mpfr_nan_p(value))
    return DefaultNaN();
  if (mpfr_inf_p(value))
    return {static_cast<std::uint16_t>(sign | 0x7FFF), IntegerBit};
  if (mpfr_zero_p(value))
    return {sign, 0};
  // The value is m · 2^exponent with m in [0.5, 1): its leading bit is worth 2^(exponent − 1).
  const mpfr_exp_t exponent = mpfr_get_exp(value);
  // 1.0 has MPFR exponent 1, so its biased exponent is 16383 and scale 63 makes its significand
  // 2^63. Denormals share the scale 16445: 2^-16445 becomes 1.
  const bool denormal = exponent - 1 + Bias < 1;
  const long scale = denormal ? Bias - 1 + 63 : 63 - (exponent - 1);
  mpfr_t significand;
  mpfr_init2(significand, 64);
  mpfr_mul_2si(significand, value, scale, MPFR_RNDN);
  mpfr_abs(significand, significand, MPFR_RNDN);
  const auto bits = static_cast<std::uint64_t>(mpfr_get_uj(significand, MPFR_RNDN));
  mpfr_clear(significand);
  const long biased = denormal ? 0 : exponent - 1 + Bias;
  return {static_cast<std::uint16_t>(sign | biased), bits};
}

void SetFromBits(mpfr_ptr value, TExtendedBits bits) {
  const bool negative = (bits.signAndExponent & 0x8000) != 0;
  const int exponent = bits.signAndExponent & 0x7FFF;
  if (exponent == 0x7FFF) {
    if (bits.IsNaN())
      mpfr_set_nan(value);
    else
      mpfr_set_inf(value, negative ? -1 : 1);
    return;
  }
  mpfr_set_uj(value, bits.significand, MPFR_RNDN);
  // Field 0 counts as exponent 1, so significand 1 there gives 2^(1 − 16383 − 63) = 2^-16445.
  mpfr_mul_2si(value, value, (exponent == 0 ? 1 : exponent) - Bias - 63, MPFR_RNDN);
  // Negating last gives zero its sign too, on which the sign of a quotient by zero depends.
  if (negative)
    mpfr_neg(value, value, MPFR_RNDN);
}

// The MPFR calls return on which side of the exact result they rounded; Round needs this for
// denormals, lest a tie made by the first rounding pass for a real one.
TExtendedBits Result(TOperation operation, TExtendedBits a, TExtendedBits b) {
  return Rounded([&](mpfr_ptr result) {
    TNumber x, y;
    SetFromBits(*x, a);
    SetFromBits(*y, b);
    switch (operation) {
      case TOperation::Sum:
        return mpfr_add(result, *x, *y, MPFR_RNDN);
      case TOperation::Difference:
        return mpfr_sub(result, *x, *y, MPFR_RNDN);
      case TOperation::Product:
        return mpfr_mul(result, *x, *y, MPFR_RNDN);
      case TOperation::Quotient:
        return mpfr_div(result, *x, *y, MPFR_RNDN);
    }
    // Reached only by a value outside the enumerators; the result is then still the NaN set by
    // mpfr_init2.
    return 0;
  });
}

TExtendedBits Scaled(TExtendedBits value, int exponent) {
  return Rounded([&](mpfr_ptr result) {
    TNumber x;
    SetFromBits(*x, value);
    return mpfr_mul_2si(result, *x, exponent, MPFR_RNDN);
  });
}

int Compare(TExtendedBits a, TExtendedBits b) {
  TNumber x, y;
  SetFromBits(*x, a);
  SetFromBits(*y, b);
  // Asked first because mpfr_cmp returns 0 for a NaN, as for equal numbers.
  if (mpfr_unordered_p(*x, *y))
    return 2;
  const int order = mpfr_cmp(*x, *y);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

TExtendedBits FromDouble(double value) {
  return Rounded([&](mpfr_ptr result) { return mpfr_set_d(result, value, MPFR_RNDN); });
}

TExtendedBits FromSingle(float value) {
  return Rounded([&](mpfr_ptr result) { return mpfr_set_flt(result, value, MPFR_RNDN); });
}

TExtendedBits FromInteger(std::int64_t value) {
  return Rounded([&](mpfr_ptr result) { return mpfr_set_sj(result, value, MPFR_RNDN); });
}

TExtendedBits FromUnsigned(std::uint64_t value) {
  return Rounded([&](mpfr_ptr result) { return mpfr_set_uj(result, value, MPFR_RNDN); });
}

double StoredDouble(TExtendedBits value) {
  TNumber x;
  SetFromBits(*x, value);
  return mpfr_get_d(*x, MPFR_RNDN);
}

float StoredSingle(TExtendedBits value) {
  TNumber x;
  SetFromBits(*x, value);
  return mpfr_get_flt(*x, MPFR_RNDN);
}

TExtendedBits Nearest(const char* decimal) {
  return Rounded([&](mpfr_ptr result) { return mpfr_set_str(result, decimal, 10, MPFR_RNDN); });
}

}  // namespace quendrel::oracle
