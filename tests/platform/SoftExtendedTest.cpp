/*
 * Holds TSoftExtended, a floating-point number with a 64-bit significand computed in software, to
 * an MPFR model and, on x86 targets, to the x87 unit. Operands start as raw sign, exponent and
 * significand fields, which Soft turns into the software type; results go back to bits for the
 * comparison. In the random tests mismatches gather in a TFailures, whose count must end at zero,
 * and the generators start from fixed seeds. The table of store edges has its results written out
 * and checks the model along with the type.
 */
#include "platform/core/SoftExtended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "tests/oracle/ExtendedBits.h"
#include "tests/oracle/ExtendedOperands.h"
#include "tests/oracle/ExtendedOracle.h"

namespace quendrel {
namespace {

using oracle::BitsOf;
using oracle::TExtendedBits;
using oracle::TOperands;
using oracle::TOperation;

// The extended format stores its leading 1 in bit 63 instead of implying it. IntegerBit alone is
// thus a significand of 1.0, and IntegerBit | IntegerBit >> 1 is 1.5.
constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;

// Passes the raw fields on. Going through a double would cut the significand to 53 bits and lose
// the low bits these tests depend on.
TSoftExtended Soft(TExtendedBits bits) {
  return TSoftExtended::FromBits(bits.signAndExponent, bits.significand);
}

const char* NameOf(TOperation operation) {
  switch (operation) {
    case TOperation::Sum:
      return "+";
    case TOperation::Difference:
      return "-";
    case TOperation::Product:
      return "*";
    case TOperation::Quotient:
      return "/";
  }
  return "?";
}

// The operation in the software type or on the x87 unit, whichever type the operands have.
template <typename TNumber>
TNumber Computed(TOperation operation, TNumber a, TNumber b) {
  // One body serves both number types, so the software and x87 results differ only by the
  // arithmetic of TNumber.
  switch (operation) {
    case TOperation::Sum:
      return a + b;
    case TOperation::Difference:
      return a - b;
    case TOperation::Product:
      return a * b;
    case TOperation::Quotient:
      return a / b;
  }
  return {};
}

constexpr TOperation Operations[] = {TOperation::Sum, TOperation::Difference, TOperation::Product,
                                     TOperation::Quotient};

// -1, 0, 1 or 2 (unordered) from the comparison operators, which must agree among themselves.
template <class T>
int OrderOf(T a, T b) {
  // With a NaN on either side the first three comparisons are all false, which leaves 2.
  const int order = a < b ? -1 : a == b ? 0 : a > b ? 1 : 2;
  // An unordered pair must give false for <= and >= but true for !=. Any contradiction returns 3,
  // which is none of the four orders and so shows up as a mismatch.
  const bool consistent = (a <= b) == (order == -1 || order == 0) &&
                          (a >= b) == (order == 1 || order == 0) && (a != b) == (order != 0);
  return consistent ? order : 3;
}

// Comparing bits tells -0 from +0, which == takes as equal, and lets a NaN match itself, which ==
// does not.
template <class TFloat>
auto BitsOfFloat(TFloat value) {
  if constexpr (sizeof(TFloat) == 8)
    return std::bit_cast<std::uint64_t>(value);
  else
    return std::bit_cast<std::uint32_t>(value);
}

// Counts the cases that fail and reports the first few.
class TFailures {
 public:
  template <class TDescription>
  void Expect(bool agrees, const TDescription& describe) {
    // The count goes on past ten, but describe is called only for the first ten failures, so the
    // messages of passing cases are never built.
    if (!agrees && ++count_ <= 10)
      ADD_FAILURE() << describe();
  }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

// The MPFR model leaves a NaN's payload open; the x87 unit's own is held below.
bool SameValue(TExtendedBits value, TExtendedBits expected) {
  return expected.IsNaN() ? value.IsNaN() : value == expected;
}

// Where a NaN is expected any NaN will do; otherwise the bits must match, the sign of a zero
// included.
template <class TFloat>
bool SameStore(TFloat value, TFloat expected) {
  return std::isnan(expected) ? std::isnan(value) : BitsOfFloat(value) == BitsOfFloat(expected);
}

TEST(SoftExtended, EveryOperationAgreesWithTheMpfrModel) {
  TOperands operands(20240701);
  TFailures failures;
  for (int k = 0; k < 50000; ++k) {
    const auto pair = operands.NextPair();
    const TExtendedBits a = pair.a, b = pair.b;
    for (const TOperation operation : Operations) {
      const TExtendedBits result = BitsOf(Computed(operation, Soft(a), Soft(b)));
      const TExtendedBits expected = oracle::Result(operation, a, b);
      failures.Expect(SameValue(result, expected), [&] {
        return testing::Message() << a << " " << NameOf(operation) << " " << b << " gives "
                                  << result << ", not " << expected;
      });
    }
    failures.Expect(OrderOf(Soft(a), Soft(b)) == oracle::Compare(a, b),
                    [&] { return testing::Message() << "the order of " << a << " and " << b; });
    failures.Expect(SameStore(static_cast<double>(Soft(a)), oracle::StoredDouble(a)),
                    [&] { return testing::Message() << a << " stored into a double"; });
    failures.Expect(SameStore(static_cast<float>(Soft(a)), oracle::StoredSingle(a)),
                    [&] { return testing::Message() << a << " stored into a single"; });
    // Takes the scale from b, giving -150 to 149: a significand of 2^63 leaves 8 modulo 300, so
    // the scale is -142. The cast comes before the subtraction, which would wrap around in
    // unsigned arithmetic.
    const int scale = static_cast<int>(b.significand % 300) - 150;
    failures.Expect(SameValue(BitsOf(ldexp(Soft(a), scale)), oracle::Scaled(a, scale)),
                    [&] { return testing::Message() << a << " scaled by 2^" << scale; });
  }
  EXPECT_EQ(failures.Count(), 0);
}

// Doubles and singles of every kind, subnormals, infinities and NaNs among them, and integers
// up to 64 bits, each held exactly.
TEST(SoftExtended, HoldsEveryDoubleSingleAndIntegerExactly) {
  std::mt19937_64 random(7);
  TFailures failures;
  for (int k = 0; k < 50000; ++k) {
    // The first mask clears the eleven exponent bits and keeps sign and fraction; the second sets
    // all eleven. The other half of the cases keep their random exponent.
    std::uint64_t bits = random();
    if (k % 4 == 0)
      bits &= 0x800FFFFFFFFFFFFF;  // subnormal or zero
    else if (k % 4 == 1)
      bits |= 0x7FF0000000000000;  // infinite or NaN
    const auto value = std::bit_cast<double>(bits);
    failures.Expect(SameValue(BitsOf(TSoftExtended(value)), oracle::FromDouble(value)),
                    [&] { return testing::Message() << std::hexfloat << value; });
    // Even k takes the low half of the bits, odd k the high half. Where k % 4 is 1, that half has
    // all eight exponent bits of a single set and fraction bits as well, so the single is a NaN.
    const auto single = std::bit_cast<float>(static_cast<std::uint32_t>(bits >> (k % 2 * 32)));
    failures.Expect(SameValue(BitsOf(TSoftExtended(single)), oracle::FromSingle(single)),
                    [&] { return testing::Message() << std::hexfloat << single; });
    // The shift spreads the magnitudes from 64 significant bits at k % 64 == 0 down to a single
    // bit at 63.
    const auto integer = static_cast<std::int64_t>(random() >> (k % 64));
    for (const std::int64_t n : {integer, -integer})
      failures.Expect(SameValue(BitsOf(TSoftExtended(n)), oracle::FromInteger(n)),
                      [&] { return testing::Message() << n; });
    failures.Expect(SameValue(BitsOf(TSoftExtended(bits)), oracle::FromUnsigned(bits)),
                    [&] { return testing::Message() << bits; });
  }
  // The ends of the signed range are too rare to wait for at random. The magnitude of the minimum,
  // 2^63, does not itself fit an int64_t.
  for (const std::int64_t n : {std::numeric_limits<std::int64_t>::min(), std::int64_t{0},
                               std::numeric_limits<std::int64_t>::max()})
    EXPECT_EQ(BitsOf(TSoftExtended(n)), oracle::FromInteger(n)) << n;
  // 2^64 - 1 fills all 64 significand bits, the widest integer that has to be held without
  // rounding.
  EXPECT_EQ(BitsOf(TSoftExtended(~std::uint64_t{0})), oracle::FromUnsigned(~std::uint64_t{0}));
  EXPECT_EQ(failures.Count(), 0);
}

// The stores at their edges: the largest finite value and the midpoint beyond it, which
// rounds to infinity, and the subnormals' ties.
TEST(SoftExtended, StoresRoundAtTheEdgesOfTheDoubleAndSingleRanges) {
  // In the bit pairs below the exponent is biased by 0x3FFF: 0x43FE means 2^1023, 0x407E means
  // 2^127 and 0x3BCD means 2^-1074.
  struct TCase {
    TExtendedBits value;
    double asDouble;
    float asSingle;
  };
  const double infinity = HUGE_VAL;
  // A double keeps 53 of the 64 bits, so the low eleven decide: 0x3FF is under half a unit and
  // stays at the maximum, 0x400 is a tie that goes to the even neighbour, here infinity. A single
  // drops 40 bits, with its tie at 0x8000000000.
  const TCase cases[] = {
      {oracle::FromDouble(0x1.fffffffffffffp+1023), 0x1.fffffffffffffp+1023, HUGE_VALF},
      {{0x43FE, 0xFFFFFFFFFFFFFBFF}, 0x1.fffffffffffffp+1023, HUGE_VALF},
      {{0x43FE, 0xFFFFFFFFFFFFFC00}, infinity, HUGE_VALF},
      {{0x407E, 0xFFFFFF7FFFFFF800}, 0x1.fffffefffffffp+127, 0x1.fffffep+127F},
      {{0x407E, 0xFFFFFF8000000000}, 0x1.ffffffp+127, HUGE_VALF},
      {{0x3BCD, IntegerBit}, 0x1p-1074, 0.0F},  // the smallest subnormal double
      {{0x3BCC, IntegerBit}, 0.0, 0.0F},        // half of it, a tie towards zero
      {{0x3BCC, IntegerBit | 1}, 0x1p-1074, 0.0F},
      {{0x3BCD, IntegerBit | IntegerBit >> 1}, 0x1p-1073, 0.0F},  // 1.5 units: to even
      {{0x3F69, IntegerBit}, 0x1p-150, 0.0F},
      {{0x3F6A, IntegerBit | IntegerBit >> 1}, 0x1.8p-149, 0x1p-148F},
      {{0x8000 | 0x3F6A, IntegerBit}, -0x1p-149, -0x1p-149F},
      {{0x0000, 1}, 0.0, 0.0F},
  };
  for (const auto& [value, asDouble, asSingle] : cases) {
    EXPECT_EQ(BitsOfFloat(static_cast<double>(Soft(value))), BitsOfFloat(asDouble)) << value;
    EXPECT_EQ(BitsOfFloat(static_cast<float>(Soft(value))), BitsOfFloat(asSingle)) << value;
    // The model must meet the same written results, so the random comparison does not rest on a
    // reference that shares a mistake with the type.
    EXPECT_EQ(BitsOfFloat(oracle::StoredDouble(value)), BitsOfFloat(asDouble)) << value;
    EXPECT_EQ(BitsOfFloat(oracle::StoredSingle(value)), BitsOfFloat(asSingle)) << value;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Against the x87 unit itself, bit for bit, NaNs included: a million pairs of operands of
// every kind, every operation, comparison and store on them.
TEST(SoftExtended, EveryOperationAgreesWithTheX87Unit) {
  TOperands operands(20240702);
  TFailures failures;
  for (int k = 0; k < 1000000; ++k) {
    const auto pair = operands.NextPair();
    const TExtendedBits a = pair.a, b = pair.b;
    const long double x = oracle::X87ValueOf(a), y = oracle::X87ValueOf(b);
    for (const TOperation operation : Operations) {
      const TExtendedBits result = BitsOf(Computed(operation, Soft(a), Soft(b)));
      // With long double operands the same template runs on the processor. The results are
      // compared without SameValue, so a NaN's sign and payload count here.
      const TExtendedBits expected = BitsOf(Computed(operation, x, y));
      failures.Expect(result == expected, [&] {
        return testing::Message() << a << " " << NameOf(operation) << " " << b << " gives "
                                  << result << ", not " << expected;
      });
    }
    failures.Expect(OrderOf(Soft(a), Soft(b)) == OrderOf(x, y),
                    [&] { return testing::Message() << "the order of " << a << " and " << b; });
    failures.Expect(
        BitsOfFloat(static_cast<double>(Soft(a))) == BitsOfFloat(static_cast<double>(x)),
        [&] { return testing::Message() << a << " stored into a double"; });
    failures.Expect(BitsOfFloat(static_cast<float>(Soft(a))) == BitsOfFloat(static_cast<float>(x)),
                    [&] { return testing::Message() << a << " stored into a single"; });
    // Narrowing y first gives singles and doubles that include infinities from overflow; each is
    // then widened by both types and compared.
    const auto single = static_cast<float>(y);
    const auto doubled = static_cast<double>(y);
    failures.Expect(BitsOf(TSoftExtended(single)) == BitsOf(static_cast<long double>(single)) &&
                        BitsOf(TSoftExtended(doubled)) == BitsOf(static_cast<long double>(doubled)),
                    [&] { return testing::Message() << b << " through a single and a double"; });
    const int scale = static_cast<int>(b.significand % 300) - 150;
    failures.Expect(BitsOf(ldexp(Soft(a), scale)) == BitsOf(std::ldexp(x, scale)),
                    [&] { return testing::Message() << a << " scaled by 2^" << scale; });
    // Sign changes are compared as bits because values would hide errors: negating +0 must give
    // -0, while computing 0 - 0 would give +0.
    failures.Expect(BitsOf(fabs(Soft(a))) == BitsOf(std::fabs(x)) &&
                        BitsOf(copysign(Soft(a), Soft(b))) == BitsOf(std::copysign(x, y)) &&
                        BitsOf(-Soft(a)) == BitsOf(-x),
                    [&] { return testing::Message() << "the sign of " << a << " and " << b; });
  }
  EXPECT_EQ(failures.Count(), 0);
}
#endif

}  // namespace
}  // namespace quendrel
