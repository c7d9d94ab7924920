#include "renderer/FastEscape.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "renderer/EscapeCount.h"
#include "tests/oracle/MpfrOracle.h"
#include "tests/renderer/EscapePoints.h"
#include "tests/renderer/VectorMode.h"

namespace quendrel {
namespace {

int ReferenceCount(double cr, double ci) {
  try {
    return EscapeCount(cr, ci);
  } catch (const EOverflow&) {
    return 0;
  }
}

class FastEscapeAgreesWithX87 : public testing::TestWithParam<TEscapeKernel> {
 protected:
  void SetUp() override {
    if (!KernelSupported(GetParam()))
      GTEST_SKIP() << "this processor lacks the kernel's instructions";
  }

  // Compares every point of the columns with EscapeCount; returns the kernel's fallbacks.
  std::int64_t ExpectAgreement(const std::vector<TColumn>& columns) {
    TEscapeStats stats;
    int mismatches = 0;
    for (const TColumn& column : columns) {
      std::vector<std::uint8_t> counts(column.ci.size());
      EscapeCounts(GetParam(), column.cr, column.ci.data(), static_cast<int>(column.ci.size()),
                   counts.data(), &stats);
      for (std::size_t k = 0; k < column.ci.size(); ++k) {
        const int expected = ReferenceCount(column.cr, column.ci[k]);
        if (counts[k] != expected && ++mismatches <= 10)
          ADD_FAILURE() << "c = " << std::hexfloat << column.cr << " + i " << column.ci[k] << ": "
                        << int{counts[k]} << " instead of " << expected;
      }
    }
    EXPECT_EQ(mismatches, 0);
    return stats.fallbacks;
  }
};

TEST_P(FastEscapeAgreesWithX87, OnRandomViewsOfEveryScale) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> corner(-2.2, 1.2), scale(-15, 0);
  std::vector<TColumn> columns;
  for (int view = 0; view < 400; ++view) {
    const double delta = std::pow(10.0, scale(random));
    AddView(columns, corner(random), corner(random), delta, 8, 150);
  }
  ExpectAgreement(columns);
}

TEST_P(FastEscapeAgreesWithX87, NearTheLimitsOfTheSingleFormat) {
  ExpectAgreement(PointsNearTheLimitsOfTheSingleFormat());
}

// The kernel takes real parts up to 4 in size and proves a lane goes on only with a margin below
// the escape circle: real parts on both sides of ±2 and ±4, and first iterates c (c a pair of
// singles) whose |c|² lies within a few units of 2⁻⁴⁶ below 4 or on it.
TEST_P(FastEscapeAgreesWithX87, AtTheEdgesOfTheRangeAndJustInsideTheEscapeCircle) {
  std::vector<TColumn> columns;
  for (const double edge : {-4.0, -2.0, 2.0, 4.0}) {
    double cr = std::nextafter(std::nextafter(edge, -5.0), -5.0);
    for (int step = 0; step < 5; ++step, cr = std::nextafter(cr, 5.0)) {
      TColumn column{cr, {}};
      for (int row = -40; row <= 40; ++row)
        column.ci.push_back(row * 0.075);
      columns.push_back(std::move(column));
    }
  }
  const float x = 2 - 0x1p-23F;
  const long double rest = 4 - static_cast<long double>(x) * x;
  float y = static_cast<float>(std::sqrt(rest));
  for (int k = 0; k < 400; ++k)
    y = std::nextafter(y, 0.0F);
  TColumn nearCircle{x, {}};
  for (int k = 0; k < 800; ++k, y = std::nextafter(y, 1.0F)) {
    const long double gap = rest - static_cast<long double>(y) * y;
    if (gap > -0x1p-44L && gap < 0x1p-40L)
      for (const double sign : {1.0, -1.0})
        nearCircle.ci.push_back(sign * double{y});
  }
  ASSERT_GT(nearCircle.ci.size(), 20U);
  columns.push_back(std::move(nearCircle));
  ExpectAgreement(columns);
}

#if defined(__x86_64__) || defined(__i386__)
// The kernels' arithmetic assumes rounding to nearest; a caller that left the vector unit in
// another mode gets the same counts, and its mode back.
TEST_P(FastEscapeAgreesWithX87, WhateverRoundingModeTheVectorUnitWasLeftIn) {
  if (!HasVectorMode())
    GTEST_SKIP() << "this processor has no SSE";
  const unsigned saved = VectorMode();
  const unsigned towardZero = (saved & ~0x6000U) | 0x6000U;
  SetVectorMode(towardZero);
  std::vector<TColumn> columns;
  AddView(columns, -2.3, -1.3, 0.05, 20, 60);
  AddView(columns, -0.7454, 0.1125, 1e-6, 10, 60);
  ExpectAgreement(columns);
  const unsigned left = VectorMode();
  SetVectorMode(saved);
  EXPECT_EQ(left & 0xFFC0U, towardZero & 0xFFC0U);
}
#endif

// Non-finite coordinates never come from a sweep, but the counts must not differ for them.
TEST_P(FastEscapeAgreesWithX87, ForInfiniteAndNaNCoordinates) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ExpectAgreement({{0.1, {inf, -inf, nan, 0.2, nan, 0.3}}, {inf, {0, 1}}, {nan, {0, 1}}});
}

TEST_P(FastEscapeAgreesWithX87, NearRoundingBoundariesAndFallsBackThere) {
  const std::int64_t fallbacks = ExpectAgreement(PointsWhoseRoundingDecidesTheCount());
  if (GetParam() != TEscapeKernel::X87) {
    EXPECT_GT(fallbacks, 0) << "the exact path was never taken";
  }
}

// Points inside the set whose orbits settle into a cycle of singles within a few dozen steps,
// where the AVX-512 kernel stops them early; points just inside a boundary whose orbits do not
// settle within the limit; and points just outside with counts close to it, which must not be
// taken for repeating ones, also on the real axis, where every imaginary part is zero. Each case
// is a column of 128 points spacing apart, so that the kernels see whole groups of them.
struct TOrbitCase {
  const char* name;
  double cr;
  double ci;
  double spacing;
  bool repeats;  // every orbit of the column repeats within the limit, none where false
};

const TOrbitCase OrbitCases[] = {
    {"MainCardioidDeepInside", -0.2, -0.2, 1e-7, true},
    {"MainCardioidNearTheOrigin", 0.01, 0.02, 1e-7, true},
    {"PeriodTwoBulbCentre", -1, 0, 1e-7, true},
    {"PeriodTwoBulb", -1.05, 0.1, 1e-7, true},
    {"PeriodThreeBulb", -0.1226, 0.7449, 1e-7, true},
    {"PeriodThreeOnTheRealAxis", -1.7549, 0, 0, true},
    {"PeriodFourOnTheRealAxis", -1.3107, 0, 0, true},
    {"JustInsideTheMainCardioid", 0.372317, 0.192444, 1e-7, false},
    {"JustInsideThePeriodTwoBulb", -0.982669, 0.244386, 1e-7, false},
    {"JustOutsideTheMainCardioid", 0.375011862, 0.193837047, 1e-7, false},
    {"JustOutsideThePeriodTwoBulb", -0.982207512, 0.250899341, 1e-7, false},
    {"JustOutsideTheNeck", -0.75, 0.031948, 1e-7, false},
    {"BeyondTheCuspOnTheRealAxis", 0.3125, 0, 0, false},
};

// Every count is checked against the x87 loop and the MPFR model, with the shortcut and
// without it.
TEST_P(FastEscapeAgreesWithX87, OnOrbitsThatRepeatOrNearlyDo) {
  for (const TOrbitCase& orbit : OrbitCases) {
    SCOPED_TRACE(orbit.name);
    std::vector<double> ci;
    for (int k = -64; k < 64; ++k)
      ci.push_back(orbit.ci + k * orbit.spacing);
    const int n = static_cast<int>(ci.size());
    std::vector<std::uint8_t> withShortcut(ci.size()), without(ci.size());
    TEscapeStats stats, plainStats;
    EscapeCounts(GetParam(), orbit.cr, ci.data(), n, withShortcut.data(), &stats);
    EscapeCounts(GetParam(), orbit.cr, ci.data(), n, without.data(), &plainStats, false);
    for (std::size_t k = 0; k < ci.size(); ++k) {
      const int expected = *oracle::EscapeCount(orbit.cr, ci[k]);
      ASSERT_EQ(EscapeCount(orbit.cr, ci[k]), expected) << "the x87 loop at " << ci[k];
      ASSERT_EQ(withShortcut[k], expected) << ci[k];
      ASSERT_EQ(without[k], expected) << ci[k];
    }
    EXPECT_EQ(plainStats.repeats, 0);
    // The kernel tests for repeats now and then, so it may miss some.
    if (GetParam() == TEscapeKernel::Avx512 && orbit.repeats) {
      EXPECT_GE(stats.repeats, n * 9 / 10);
    } else {
      EXPECT_EQ(stats.repeats, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastEscapeAgreesWithX87,
                         testing::Values(TEscapeKernel::X87, TEscapeKernel::Avx2,
                                         TEscapeKernel::Avx512),
                         [](const auto& testInfo) {
                           switch (testInfo.param) {
                             case TEscapeKernel::X87:
                               return std::string("X87");
                             case TEscapeKernel::Avx2:
                               return std::string("Avx2");
                             case TEscapeKernel::Avx512:
                               return std::string("Avx512");
                           }
                           return std::string();
                         });

}  // namespace
}  // namespace quendrel
