#include "renderer/FastEscape.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "renderer/Advance.h"
#include "renderer/EscapeCount.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "tests/oracle/MpfrOracle.h"
#include "tests/renderer/EscapePoints.h"
#include "tests/renderer/Kernels.h"

namespace quendrel {
namespace {

int ReferenceCount(double cr, double ci) {
  try {
    return EscapeCount(cr, ci);
  } catch (const EOverflow&) {
    return 0;
  }
}

class FastEscapeAgreesWithX87 : public testing_kernels::TKernelTest {
 protected:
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

// The views docs/performance.md measures, swept as the program sweeps them: the default view,
// mostly inside, deep inside, and the middle 512 × 512 pixels of the 4096 × 4096 seahorse valley.
struct TView {
  const char* name;
  double a;
  double b;
  double delta;
  int width;
  int height;
};

const TView ReadmeViews[] = {
    {"Default", -2.3, -1.3, 0.005, 769, 559},
    {"MostlyInside", -0.75, -0.1, 0.0002, 769, 559},
    {"DeepInside", -0.2, -0.2, 0.0005, 769, 559},
    {"SeahorseValleyMiddle", AdvanceTimes(-0.7525, 3e-6, 1792), AdvanceTimes(0.12, 3e-6, 1792),
     3e-6, 512, 512},
};

// The plain loop over EscapeCount at the points the sweep's additions reach.
TCountRaster ReferenceCounts(const TView& view) {
  TCountRaster counts(view.width, view.height);
  double cr = view.a;
  for (int x = 1; x < view.width; ++x, cr = Advance(cr, view.delta)) {
    double ci = view.b;
    for (int y = 1; y < view.height; ++y, ci = Advance(ci, view.delta))
      counts.SetCount(x, y, ReferenceCount(cr, ci));
  }
  return counts;
}

TEST_P(FastEscapeAgreesWithX87, OnTheViewsOfTheReadme) {
  for (const TView& view : ReadmeViews) {
    SCOPED_TRACE(view.name);
    static std::map<std::string, TCountRaster> references;
    const auto [reference, added] = references.try_emplace(view.name, 1, 1);
    if (added)
      reference->second = ReferenceCounts(view);
    TCountRaster counts(view.width, view.height);
    SweepCountsWith(
        GetParam(), view.a, [&view] { return view.b; }, view.delta, counts);
    int mismatches = 0;
    for (int x = 1; x < view.width; ++x)
      for (int y = 1; y < view.height; ++y)
        if (counts.Count(x, y) != reference->second.Count(x, y) && ++mismatches <= 10)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << counts.Count(x, y)
                        << " instead of " << reference->second.Count(x, y);
    EXPECT_EQ(mismatches, 0);
  }
}

// Views that cross the end of the single range, where the first step overflows (a count of 0):
// the real parts, the imaginary parts or both run past FLT_MAX + 2¹⁰³ within the view.
TEST_P(FastEscapeAgreesWithX87, OnRandomViewsAcrossTheEndOfTheSingleRange) {
  std::mt19937_64 random(14);
  std::uniform_real_distribution<double> big(1e38, 4e38), spacing(1e36, 6e37), small(-2, 2);
  std::bernoulli_distribution negative(0.5);
  std::vector<TColumn> columns;
  for (int view = 0; view < 24; ++view) {
    const double sign = negative(random) ? -1 : 1;
    const double size = big(random);
    const double across = sign * size;
    // Toward the end of the range from within it, toward zero from beyond it.
    const double delta = (size < FLT_MAX ? sign : -sign) * spacing(random);
    switch (view % 3) {
      case 0:
        AddView(columns, across, small(random), delta, 12, 12);
        break;
      case 1:
        AddView(columns, small(random), across, delta, 12, 12);
        break;
      default:
        AddView(columns, across, -across, delta, 12, 12);
    }
  }
  ExpectAgreement(columns);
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

// The vector unit's control register, its rounding mode toward zero and the bits that hold its
// mode rather than flags the arithmetic raises: the SSE unit's on x86, the floating-point
// control register on arm64.
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("sse")]] unsigned VectorMode() {
  return _mm_getcsr();
}
[[gnu::target("sse")]] void SetVectorMode(unsigned mode) {
  _mm_setcsr(mode);
}
constexpr unsigned TowardZero = 0x6000;
constexpr unsigned ModeBits = 0xFFC0;
#elif defined(__aarch64__)
unsigned VectorMode() {
  return __builtin_aarch64_get_fpcr();
}
void SetVectorMode(unsigned mode) {
  __builtin_aarch64_set_fpcr(mode);
}
constexpr unsigned TowardZero = 0x3U << 22;
constexpr unsigned ModeBits = ~0U;
#endif

// The kernels' arithmetic assumes rounding to nearest; a caller that left the vector unit in
// another mode gets the same counts, and its mode back. The counts are compared once the mode
// is restored: on arm64 the loop of EscapeCount shares the vector unit's mode.
TEST_P(FastEscapeAgreesWithX87, WhateverRoundingModeTheVectorUnitWasLeftIn) {
  std::vector<TColumn> columns;
  AddView(columns, -2.3, -1.3, 0.05, 20, 60);
  AddView(columns, -0.7454, 0.1125, 1e-6, 10, 60);
  std::vector<std::vector<std::uint8_t>> counts;
  const unsigned saved = VectorMode();
  const unsigned towardZero = saved | TowardZero;
  SetVectorMode(towardZero);
  for (const TColumn& column : columns) {
    counts.emplace_back(column.ci.size());
    EscapeCounts(GetParam(), column.cr, column.ci.data(), static_cast<int>(column.ci.size()),
                 counts.back().data());
  }
  const unsigned left = VectorMode();
  SetVectorMode(saved);
  EXPECT_EQ(left & ModeBits, towardZero & ModeBits);
  for (std::size_t c = 0; c < columns.size(); ++c)
    for (std::size_t k = 0; k < columns[c].ci.size(); ++k)
      ASSERT_EQ(counts[c][k], ReferenceCount(columns[c].cr, columns[c].ci[k]))
          << "c = " << columns[c].cr << " + i " << columns[c].ci[k];
}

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
    if (GetParam() != TEscapeKernel::X87 && orbit.repeats) {
      EXPECT_GE(stats.repeats, n * 9 / 10);
    } else {
      EXPECT_EQ(stats.repeats, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastEscapeAgreesWithX87, testing_kernels::AllKernels,
                         testing_kernels::KernelTestName);

}  // namespace
}  // namespace quendrel
