#pragma once

#include <cstdint>

#include <mpfr.h>

#include "ExtendedBits.h"

// An independent model of the single operations of the extended arithmetic in MPFR: the exact
// result rounded once to a 64-bit significand, to nearest with ties to even, in the extended
// format's exponent range with its denormals, infinite beyond it. A NaN result is the unit's
// default NaN, whatever the operands; the tests hold only that it is a NaN.
namespace quendrel::oracle {

// The fields of an MPFR number that the extended format holds exactly, and the other way.
TExtendedBits BitsOf(mpfr_srcptr value);
void SetFromBits(mpfr_ptr value, TExtendedBits bits);

enum class TOperation { Sum, Difference, Product, Quotient };
TExtendedBits Result(TOperation operation, TExtendedBits a, TExtendedBits b);

// value · 2^exponent.
TExtendedBits Scaled(TExtendedBits value, int exponent);

// -1, 0 or 1 as a is below, equal to or above b; 2 where either is a NaN.
int Compare(TExtendedBits a, TExtendedBits b);

// The values of doubles, singles and integers, each exact.
TExtendedBits FromDouble(double value);
TExtendedBits FromSingle(float value);
TExtendedBits FromInteger(std::int64_t value);
TExtendedBits FromUnsigned(std::uint64_t value);

// The stores into doubles and singles, rounded once, subnormals included, infinite beyond the
// format's range.
double StoredDouble(TExtendedBits value);
float StoredSingle(TExtendedBits value);

// The extended value nearest to a decimal number's text, as the compiler rounds a literal.
TExtendedBits Nearest(const char* decimal);

}  // namespace quendrel::oracle
