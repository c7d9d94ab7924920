/*
 * Holds EscapeCount to known counts, to its overflow exception and to a reference model. A
 * parameterized test checks single points whose count is listed by hand. The tests against MPFR
 * each build a list of points from a fixed seed, so a failure can be repeated with the same
 * standard library, and hand it to ExpectMatchesOracle, which compares the outcome point by point.
 * No test depends on another having run.
 */
#include "renderer/EscapeCount.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "platform/core/Exceptions.h"
#include "tests/oracle/MpfrOracle.h"

namespace quendrel {
namespace {

struct TPointCase {
  const char* name;
  double cr;
  double ci;
  int count;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TPointCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const TPointCase& value, std::ostream* out) {
  *out << value.name;
}

class EscapeCountOfPoint : public testing::TestWithParam<TPointCase> {};

TEST_P(EscapeCountOfPoint, MatchesKnownCount) {
  const TPointCase& point = GetParam();
  EXPECT_EQ(EscapeCount(point.cr, point.ci), point.count);
}

// A count of 100 means the orbit did not escape within the limit. −1.9999999 rounds to the single
// just inside the circle, about −1.99999988, and so does not stop at once. The names become part
// of the test names and must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    KnownPoints, EscapeCountOfPoint,
    testing::Values(TPointCase{"Origin", 0, 0, 100},
                    TPointCase{"FirstPixelOfDefaultView", -2.3, -1.3, 1},
                    TPointCase{"FarOutside", 1e30, -1e30, 1},
                    // z1 = −2 lies on the circle: √4 ≥ 2 stops at once, although −2 is in the set.
                    TPointCase{"OnTheRadiusAtMinusTwo", -2, 0, 1},
                    TPointCase{"OnTheRadiusAtTwoI", 0, 2, 1},
                    TPointCase{"JustInsideTheRadius", -1.9999999, 0, 100},
                    TPointCase{"PeriodTwoBulb", -1, 0, 100},
                    TPointCase{"GreenPixelOfDefaultView", -0.805, 0.195, 17},
                    TPointCase{"SubnormalPoint", 4.9e-324, -4.9e-324, 100},
                    TPointCase{"AtTheSingleLimit", FLT_MAX, 0, 1}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// 1e39 lies beyond the largest single, about 3.4e38, and one such part is enough, whichever it is.
// The block below only needs to look at the message, because the same call has already been
// required to throw.
TEST(EscapeCount, OverflowsForAPointBeyondTheSingleRange) {
  EXPECT_THROW(EscapeCount(1e39, 0), EOverflow);
  EXPECT_THROW(EscapeCount(0, -1e39), EOverflow);
  EXPECT_THROW(EscapeCount(DBL_MAX, DBL_MAX), EOverflow);
  try {
    EscapeCount(1e39, 0);
  } catch (const EOverflow& error) {
    EXPECT_EQ(error.Message(), "Gleitkommaüberlauf");
  }
}

// An empty result from the oracle stands for overflow, which EscapeCount reports by throwing.
void ExpectMatchesOracle(const std::vector<std::pair<double, double>>& points) {
  int mismatches = 0;
  for (const auto& [cr, ci] : points) {
    const auto expected = oracle::EscapeCount(cr, ci);
    if (!expected) {
      EXPECT_THROW(EscapeCount(cr, ci), EOverflow) << cr << " " << ci;
      continue;
    }
    const int actual = EscapeCount(cr, ci);
    // The counter goes up only where the counts differ; the first ten differences are printed, and
    // the total is checked at the end.
    if (actual != *expected && ++mismatches <= 10)
      ADD_FAILURE() << "c = " << std::hexfloat << cr << " + i " << ci << ": " << actual
                    << " instead of " << *expected;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(EscapeCountAgainstMpfr, AgreesUniformlyOverTheDefaultView) {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> real(-2.3, 1.55), imaginary(-1.3, 1.5);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 20000; ++i)
    points.emplace_back(real(random), imaginary(random));
  ExpectMatchesOracle(points);
}

// Near the boundary the counts are high and every rounding of the long orbits matters.
TEST(EscapeCountAgainstMpfr, AgreesNearTheBoundaryOfTheSet) {
  std::mt19937_64 random(2);
  const std::vector<std::pair<double, double>> spots = {
      {-0.75, 0.1}, {-0.1, 0.65}, {-1.25, 0.02}, {0.25, 0.0}, {-1.768, 0.001}, {0.28, 0.53}};
  std::vector<std::pair<double, double>> points;
  for (const auto& [cr, ci] : spots) {
    // Two scales for each spot: 2000 points within 1e-3 and 500 within 1e-9.
    std::uniform_real_distribution<double> offset(-1e-3, 1e-3), fine(-1e-9, 1e-9);
    for (int i = 0; i < 2000; ++i)
      points.emplace_back(cr + offset(random), ci + offset(random));
    for (int i = 0; i < 500; ++i)
      points.emplace_back(cr + fine(random), ci + fine(random));
  }
  ExpectMatchesOracle(points);
}

TEST(EscapeCountAgainstMpfr, AgreesForTinyAndHugeCoordinates) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  // Spans the exponents of doubles. At −1074 the scaled value rounds to zero or to the smallest
  // subnormal, and at 1023 it stays finite because the mantissa is at most 1 in size.
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 5000; ++i)
    points.emplace_back(std::ldexp(mantissa(random), exponent(random)),
                        std::ldexp(mantissa(random), exponent(random)));
  // Steps from the largest single past the point where a double rounds to an infinite single, once
  // as a positive real part and once as a negative imaginary part.
  for (const double big :
       {double{FLT_MAX}, std::nextafter(double{FLT_MAX}, 0.0), 3.4028235677973366e38,
        3.4028235677973367e38, 3.402823669209385e38, 1e39}) {
    points.emplace_back(big, 0);
    points.emplace_back(0, -big);
  }
  ExpectMatchesOracle(points);
}

// Points whose first iterate lands on or right beside the escape circle.
TEST(EscapeCountAgainstMpfr, AgreesNearTheEscapeRadius) {
  std::mt19937_64 random(4);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 5000; ++i) {
    const double theta = angle(random);
    double cr = 2 * std::cos(theta);
    double ci = 2 * std::sin(theta);
    // Moves each part by 0 to 6 neighbouring doubles. For i = 9 that is two steps, the real part
    // toward 0 and the imaginary part toward 4. Stepping toward 4 moves a negative part closer to
    // zero, so it does not always lead outward.
    for (int step = 0; step < i % 7; ++step) {
      cr = std::nextafter(cr, i % 2 ? 0.0 : 4.0);
      ci = std::nextafter(ci, i % 3 ? 0.0 : 4.0);
    }
    points.emplace_back(cr, ci);
    // The same point with both parts already singles, so that rounding them to singles changes
    // nothing.
    points.emplace_back(static_cast<float>(cr), static_cast<float>(ci));
  }
  ExpectMatchesOracle(points);
}

}  // namespace
}  // namespace quendrel
