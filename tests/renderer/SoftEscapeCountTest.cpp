#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "renderer/EscapeCount.h"
#include "renderer/EscapeStep.h"
#include "tests/oracle/MpfrOracle.h"
#include "tests/renderer/EscapePoints.h"

namespace quendrel {
namespace {

// c = −2⁻⁸⁰ + 1.000732421875·i: z₁ = c, and z₂'s real part x₁² − y₁² + cr is −(1 + 3·2⁻¹¹ +
// 9·2⁻²⁴) − 2⁻⁸⁰ exactly. Its 64-bit rounding drops the 2⁻⁸⁰, which leaves a tie between two
// singles, and the tie goes to the even one; a wider format keeps the 2⁻⁸⁰ and rounds away,
// to −0x1.00600ap+0.
template <class TArithmetic>
void ExpectTheSecondIterateOfTheTie() {
  const double cr = -0x1p-80, ci = 1.000732421875;
  float x = 0, y = 0;
  ASSERT_TRUE(TryStep<TArithmetic>(x, y, cr, ci));
  ASSERT_TRUE(TryStep<TArithmetic>(x, y, cr, ci));
  EXPECT_EQ(x, -0x1.006008p+0F);
  EXPECT_EQ(y, 1.000732421875F);  // 2·x₁·y₁ is as small as cr
}

TEST(EscapeStep, RoundsTheSecondIterateOfATieToEvenAsTheX87UnitDoes) {
  ExpectTheSecondIterateOfTheTie<Extended>();
  ExpectTheSecondIterateOfTheTie<TSoftExtended>();
}

// The points of many views and of the delicate cases, with the iterates' parts running through
// every size: views around the origin at every scale, whose orbits pass through the tiny
// singles the software loop takes step by step in TSoftExtended's operations, and points whose
// real or imaginary part lies at the edges of its whole-number range.
std::vector<TColumn> PointsOfEveryKind() {
  std::vector<TColumn> columns = PointsWhoseRoundingDecidesTheCount();
  for (const TColumn& column : PointsNearTheLimitsOfTheSingleFormat())
    columns.push_back(column);
  std::mt19937_64 random(31);
  std::uniform_real_distribution<double> corner(-2.2, 1.2), scale(-15, 0);
  for (int view = 0; view < 400; ++view)
    AddView(columns, corner(random), corner(random), std::pow(10.0, scale(random)), 4, 60);
  for (int exponent = -140; exponent <= 2; exponent += 2)
    AddView(columns, -std::ldexp(3.0, exponent), -std::ldexp(2.0, exponent),
            std::ldexp(0.37, exponent), 6, 12);
  for (const double edge : {0x1p-68, 0x1p-37, 0x1p-36, 2.0, 32.0}) {
    for (const double part : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 64.0)}) {
      columns.push_back({part, {0, part, -part, 0.5, -1e-20}});
      columns.push_back({-part, {0, part, -part, 0.5, -1e-20}});
      columns.push_back({0.25, {part, -part}});
    }
  }
  return columns;
}

TEST(SoftEscapeCount, AgreesWithTheMpfrModel) {
  int mismatches = 0;
  int points = 0;
  for (const TColumn& column : PointsOfEveryKind()) {
    for (const double ci : column.ci) {
      if (++points % 4 != 0)
        continue;  // a quarter of them, which the model has time for under an emulator too
      const int expected = oracle::EscapeCount(column.cr, ci).value_or(0);
      const int count = SoftEscapeCount(column.cr, ci);
      if (count != expected && ++mismatches <= 10)
        ADD_FAILURE() << "c = " << std::hexfloat << column.cr << " + i " << ci << ": " << count
                      << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

#if defined(__x86_64__) || defined(__i386__)
// Against the x87 unit, on these points and on 200000 more at random in the default view; the
// benchmark quendrel-soft-extended-check runs billions of steps.
TEST(SoftEscapeCount, AgreesWithTheX87Loop) {
  std::vector<TColumn> columns = PointsOfEveryKind();
  std::mt19937_64 random(32);
  std::uniform_real_distribution<double> real(-2.3, 1.55), imaginary(-1.3, 1.5);
  for (int k = 0; k < 2000; ++k) {
    TColumn column{real(random), {}};
    for (int row = 0; row < 100; ++row)
      column.ci.push_back(imaginary(random));
    columns.push_back(std::move(column));
  }
  int mismatches = 0;
  for (const TColumn& column : columns) {
    for (const double ci : column.ci) {
      const int expected = EscapeLoop<long double>(column.cr, ci, 0, 0, 0);
      const int count = SoftEscapeCount(column.cr, ci);
      if (count != expected && ++mismatches <= 10)
        ADD_FAILURE() << "c = " << std::hexfloat << column.cr << " + i " << ci << ": " << count
                      << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Signalling NaNs made quiet: the x87 unit passes a signalling one on or not depending on
// whether the compiler loads it before the operation or takes it from memory in the operation
// itself, and no value of the program is one.
template <class TFloat>
TFloat Quiet(TFloat value) {
  using TBits = std::conditional_t<sizeof(TFloat) == 8, std::uint64_t, std::uint32_t>;
  constexpr TBits QuietBit = TBits{1} << (std::numeric_limits<TFloat>::digits - 2);
  return std::isnan(value) ? std::bit_cast<TFloat>(std::bit_cast<TBits>(value) | QuietBit) : value;
}

// Single steps and tests from iterates of every size, in TSoftExtended's operations against the
// x87 unit's: parts near the rounding boundaries of singles, at the edge of the single range,
// and NaNs and infinities.
TEST(EscapeStep, TheSoftwareStepAndTestAgreeWithTheX87Unit) {
  std::mt19937_64 random(33);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto single = [&] {
    const int shape = pick(0, 9);
    if (shape == 0)
      return Quiet(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    const float magnitude = std::ldexp(std::uniform_real_distribution<float>(1, 2)(random),
                                       shape < 8 ? pick(-3, 1) : pick(-150, 128));
    return pick(0, 1) == 0 ? magnitude : -magnitude;
  };
  int mismatches = 0;
  for (int k = 0; k < 500000; ++k) {
    const float x = single(), y = single();
    double cr, ci;
    switch (pick(0, 3)) {
      case 0:  // the real update lands between two singles, or on their midpoint, or beside
      {
        const float t = single();
        const double midpoint = (double{t} + std::nextafter(t, HUGE_VALF)) / 2;
        cr = static_cast<double>(
                 midpoint - (static_cast<long double>(x) * x - static_cast<long double>(y) * y)) +
             pick(-2, 2) * std::ldexp(1.0, pick(-80, -20));
        ci = std::nextafter(static_cast<double>(t), pick(0, 1) == 0 ? 0.0 : 4.0);
        break;
      }
      case 1:  // beyond the single range, or just inside it
        cr = (pick(0, 1) == 0 ? 1 : -1) * (double{FLT_MAX} + 0x1p103 + pick(-2, 2) * 0x1p75);
        ci = std::uniform_real_distribution<double>(-2, 2)(random);
        break;
      case 2:
        cr = Quiet(std::bit_cast<double>(random()));
        ci = Quiet(std::bit_cast<double>(random()));
        break;
      default:
        cr = std::uniform_real_distribution<double>(-2, 2)(random);
        ci = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), pick(-120, 2));
        break;
    }
    float softX = x, softY = y, x87X = x, x87Y = y;
    const bool softStep = TryStep<TSoftExtended>(softX, softY, cr, ci);
    const bool x87Step = TryStep<long double>(x87X, x87Y, cr, ci);
    const bool same = Escaped<TSoftExtended>(x, y) == Escaped<long double>(x, y) &&
                      softStep == x87Step &&
                      std::bit_cast<std::uint32_t>(softX) == std::bit_cast<std::uint32_t>(x87X) &&
                      std::bit_cast<std::uint32_t>(softY) == std::bit_cast<std::uint32_t>(x87Y);
    if (!same && ++mismatches <= 10)
      ADD_FAILURE() << std::hexfloat << "z = " << x << " + i " << y << ", c = " << cr << " + i "
                    << ci << ": " << softX << " + i " << softY << " instead of " << x87X << " + i "
                    << x87Y;
  }
  EXPECT_EQ(mismatches, 0);
}
#endif

}  // namespace
}  // namespace quendrel
