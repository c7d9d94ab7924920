#include "renderer/PrecisionLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "renderer/EscapeCount.h"
#include "tests/oracle/MpfrOracle.h"
#include "tests/oracle/SingleGap.h"

namespace quendrel {
namespace {

using oracle::SingleGap;

// The coarsest gap among the first and last computed pixels' parts of a view.
double CoarsestGap(const TView& view) {
  return std::max({SingleGap(view.a), SingleGap(*ColumnPart(view, view.width - 1)),
                   SingleGap(view.b), SingleGap(*RowPart(view, view.height - 1))});
}

TEST(PrecisionLimit, TheStepMeetsTheSpacingOfSinglesAtTheViewsCoordinates) {
  const TView views[] = {
      {-0.749616, 0.1002765, 1, 769, 559},                     // 2⁻²⁴ from the real parts
      {-0.1011, 0.9563, 1, 769, 559},                          // 2⁻²⁴ from the imaginary parts
      {-2.0000001, -1e-3, 1, 769, 559},                        // 2⁻²² left of -2
      {1.25, 0.5, -1, 400, 300},                               // walked leftwards: up to 1.25
      {1e-30, -3e-31, 1, 769, 559},        {0, 0, 1, 10, 10},  // the subnormal singles
  };
  for (TView view : views) {
    SCOPED_TRACE(testing::Message() << view.a << " " << view.b);
    // The limit depends on the step only through the last pixel's part; a step of about the
    // gap leaves that in the first pixel's binade here.
    view.delta = std::copysign(SingleGap(view.a), view.delta);
    const double limit = CoarsestGap(view);
    view.delta = std::copysign(limit, view.delta);
    ASSERT_EQ(CoarsestGap(view), limit);
    EXPECT_EQ(SingleResolution(view), limit);
    EXPECT_FALSE(FinerThanSingles(view));
    view.delta = std::copysign(std::nextafter(limit, 0.0), view.delta);
    EXPECT_TRUE(FinerThanSingles(view));
  }
  EXPECT_TRUE(FinerThanSingles({-0.5, 0, 0, 769, 559}));
  EXPECT_EQ(SingleResolution({1e308, 0, 1e306, 769, 559}), HUGE_VAL);
}

// The counts that iterates kept in extended precision, as singles are not, give the point:
// the picture's counts where nothing rounds the orbits to singles.
int ExtendedIteratesCount(long double cr, long double ci) {
  long double x = 0, y = 0;
  int count = 0;
  while (count < MaxIterations && x * x + y * y < 4) {
    const long double t = x * x - y * y + cr;
    y = 2 * x * y + ci;
    x = t;
    ++count;
  }
  return count;
}

// How often neighbouring pixels of a square of side × side pixels centred on the point differ
// in their counts, to the right and downwards.
template <typename TCount>
double ShareOfChanges(double cr, double ci, double delta, TCount count) {
  constexpr int Side = 151;
  const TView view{cr - Side / 2 * delta, ci - Side / 2 * delta, delta, Side + 1, Side + 1};
  std::vector<double> reals, imaginaries;
  for (int k = 1; k <= Side; ++k) {
    reals.push_back(*ColumnPart(view, k));
    imaginaries.push_back(*RowPart(view, k));
  }
  std::vector<int> counts;
  for (const double imaginary : imaginaries)
    for (const double real : reals)
      counts.push_back(count(real, imaginary));
  int changes = 0;
  for (int y = 0; y + 1 < Side; ++y)
    for (int x = 0; x + 1 < Side; ++x) {
      const auto at = static_cast<std::size_t>(y * Side + x);
      changes += (counts[at] != counts[at + 1]) + (counts[at] != counts[at + Side]);
    }
  return changes / (2.0 * (Side - 1) * (Side - 1));
}

// Near the preperiodic points of the set its boundary has structure at every scale, and
// the counts of extended iterates keep changing from pixel to pixel however far one zooms.
// The counts of single iterates change as often as those where the step is at least the
// limit, and ten binades below it they have all but stopped changing.
TEST(PrecisionLimit, TheCountsStopChangingFromPixelToPixelBeyondTheLimit) {
  const struct {
    double cr, ci;
  } points[] = {
      {0, 1},
      {-0.1010963638456221, 0.9562865108091415},
      {-2, 0},
      {-0.22815549365396, 1.1151425080399},
  };
  for (const auto& [cr, ci] : points) {
    const double limit = SingleResolution({cr, ci, 0, 1, 1});
    const auto single = [](double real, double imaginary) { return EscapeCount(real, imaginary); };
    for (const int binades : {0, 1, 2, 3, -10}) {
      SCOPED_TRACE(testing::Message() << cr << " + " << ci << "i, limit · 2^" << binades);
      const double delta = std::ldexp(limit, binades);
      const double extended = ShareOfChanges(cr, ci, delta, ExtendedIteratesCount);
      const double singles = ShareOfChanges(cr, ci, delta, single);
      ASSERT_GT(extended, 0.02);
      if (binades >= 0) {
        EXPECT_FALSE(FinerThanSingles({cr - 75 * delta, ci - 75 * delta, delta, 152, 152}));
        EXPECT_NEAR(singles / extended, 1, 0.1);
      } else {
        EXPECT_TRUE(FinerThanSingles({cr - 75 * delta, ci - 75 * delta, delta, 152, 152}));
        EXPECT_LT(singles / extended, 0.1);
      }
    }
  }
}

// Below about half the spacing of doubles at the coordinates, the sweep's additions leave a
// coordinate as it is: the rounding to extended and then to double, with its ties, and a
// binade's end among the parts decide exactly where, which MPFR's model of the additions
// finds here on its own.
TEST(PrecisionLimit, NeighboursCoincideExactlyWhereTheSweepsAdditionsLeaveAPartAsItIs) {
  const struct {
    double coordinate;
    double delta;  // of the sign the walk takes, and of about the spacing of doubles there
  } cases[] = {
      {1e-5, 1.7e-21},                  // near 0
      {-3.0517578125e-5, 6.8e-21},      // a power of two, walked towards 0
      {2, 4.4e-16},                     // 2 itself
      {1.9999999999999998, 4.4e-16},    // just below 2, the walk reaching the binade above
      {-2, 4.4e-16},                    // -2, walked towards 0
      {-1.9999999999999998, -4.4e-16},  // just above -2, walked away from 0
      {1.25, 2.2e-16},                  // an even last bit
      {1.2500000000000002, 2.2e-16},    // an odd one
      {1e300, 1.5e284},                 // near 10³⁰⁰
      {-1e300, -1.5e284},
  };
  for (const auto& [coordinate, delta] : cases) {
    for (const bool columns : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << std::hexfloat << coordinate << (columns ? " columns" : " rows"));
      const int shown = columns ? 768 : 558;
      const auto steps = oracle::CoincidenceEdge(coordinate, delta / 64, delta * 4, shown);
      ASSERT_TRUE(steps);
      const auto [edge, beyond] = *steps;
      const auto view = [&](double step) {
        return columns ? TView{coordinate, 0, step, 769, 559}
                       : TView{0, coordinate, step, 769, 559};
      };
      const auto coincide = columns ? ColumnsCoincide : RowsCoincide;
      EXPECT_TRUE(coincide(view(edge)));
      EXPECT_FALSE(coincide(view(beyond)));
      EXPECT_TRUE(coincide(view(edge / 3)));
      EXPECT_FALSE(coincide(view(beyond * 1.5)));
      // The other direction's parts, from 0 on, are exact and stay apart.
      EXPECT_FALSE((columns ? RowsCoincide : ColumnsCoincide)(view(edge)));
    }
  }
  // Around 0 every addition is exact: no step of the normal doubles makes neighbours coincide.
  EXPECT_FALSE(ColumnsCoincide({0, 0, DBL_MIN, 769, 559}));
  EXPECT_FALSE(RowsCoincide({0, -1e-300, 1e-310, 769, 559}));
  // A picture of fewer than two columns or rows has no neighbours.
  EXPECT_FALSE(ColumnsCoincide({1, 0, 0, 2, 559}));
  EXPECT_TRUE(ColumnsCoincide({1, 0, 0, 3, 559}));
}

}  // namespace
}  // namespace quendrel
