#include "renderer/ViewGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "platform/core/Exceptions.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "tests/oracle/MpfrOracle.h"

namespace quendrel {
namespace {

const TView Default{-2.3, -1.3, 0.005, 769, 559};

// The part of pixel index ≥ 1 as the sweep reaches it, one MPFR Advance at a time.
double SweptPart(double first, double delta, int index) {
  double part = first;
  for (int k = 1; k < index; ++k)
    part = *oracle::Advance(part, delta);
  return part;
}

TEST(ViewGeometry, APixelStandsForThePointTheSweepComputesForIt) {
  for (const int x : {1, 2, 461, 768, 769}) {
    EXPECT_EQ(ColumnPart(Default, x), SweptPart(Default.a, Default.delta, x)) << x;
    EXPECT_EQ(RowPart(Default, x), SweptPart(Default.b, Default.delta, x)) << x;
  }
  EXPECT_EQ(ColumnPart(Default, 0), -2.3 - 0.005);
  EXPECT_EQ(RowPart(Default, -1), -1.3 - 2 * 0.005);
  EXPECT_EQ(ColumnPart({1.7e308, 0, 1e307, 10, 10}, 5), std::nullopt);
}

// The new view holds the rectangle between its first and last computed pixels, as the sweep's
// own additions reach them; its step is no larger than the rectangle needs, and the
// rectangle's centre lies at the centre of the new view.
TEST(ViewGeometry, ARectangleIsHeldByTheSmallestViewCentredOnIt) {
  const struct {
    TView view;
    int x0, y0, x1, y1;
  } cases[] = {
      {Default, 300, 200, 400, 260},  // wider than the area's shape
      {Default, 300, 200, 320, 300},  // taller
      {Default, 400, 260, 300, 200},  // dragged from bottom right to top left
      {Default, 700, 500, 900, 700},  // beyond the area's edge: clamped
      {Default, -50, -50, 10, 10},    // beyond the top left corner
      {Default, 0, 0, 768, 558},      // the whole area
      {Default, 461, 100, 462, 100},  // one pixel high
      {{-0.7525, 0.12, 3e-6, 769, 559}, 10, 10, 50, 40},
      {{0.3, 0.2, -0.001, 400, 300}, 10, 20, 110, 70},  // walked leftwards and upwards
      {{-0.75, -0.1, 1e-12, 769, 559}, 100, 100, 104, 103},
  };
  for (const auto& [view, x0, y0, x1, y1] : cases) {
    SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " " << x1 << "," << y1);
    const auto held = ViewHolding(view, x0, y0, x1, y1);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->width, view.width);
    EXPECT_EQ(held->height, view.height);
    EXPECT_EQ(std::signbit(held->delta), std::signbit(view.delta));
    const auto clampX = [&](int x) { return std::clamp(x, 0, view.width - 1); };
    const auto clampY = [&](int y) { return std::clamp(y, 0, view.height - 1); };
    const double left = *ColumnPart(view, clampX(std::min(x0, x1)));
    const double right = *ColumnPart(view, clampX(std::max(x0, x1)));
    const double top = *RowPart(view, clampY(std::min(y0, y1)));
    const double bottom = *RowPart(view, clampY(std::max(y0, y1)));
    const double first = SweptPart(held->a, held->delta, 1);
    const double last = SweptPart(held->a, held->delta, view.width - 1);
    const double firstRow = SweptPart(held->b, held->delta, 1);
    const double lastRow = SweptPart(held->b, held->delta, view.height - 1);
    for (const double x : {left, right})
      EXPECT_TRUE(std::min(first, last) <= x && x <= std::max(first, last)) << x;
    for (const double y : {top, bottom})
      EXPECT_TRUE(std::min(firstRow, lastRow) <= y && y <= std::max(firstRow, lastRow)) << y;
    // Each addition of the sweep rounds by up to half a unit in the last place of the parts it
    // adds up; a step may be that much larger than exact steps would need.
    const long double needed = std::max(std::fabs((long double)right - left) / (view.width - 2),
                                        std::fabs((long double)bottom - top) / (view.height - 2));
    const double largest = std::max({std::fabs(left), std::fabs(right), std::fabs(top),
                                     std::fabs(bottom), std::fabs(first), std::fabs(last)});
    const double unit = std::nextafter(largest, HUGE_VAL) - largest;
    EXPECT_LE(std::fabs(held->delta), needed + unit);
    EXPECT_NEAR((first + last) / 2, (left + right) / 2, std::fabs(held->delta) / 2 + unit);
    EXPECT_NEAR((firstRow + lastRow) / 2, (top + bottom) / 2, std::fabs(held->delta) / 2 + unit);
  }
}

TEST(ViewGeometry, AZoomKeepsThePointUnderThePixel) {
  // The last factor is 1/√2, rounded to 64 bits.
  for (const Extended factor :
       {Extended{0.5}, Extended{2.0}, ExtendedFromBits(0x3FFE, 0xB504F333F9DE6484)}) {
    for (const auto& [x, y] : {std::pair{461, 261}, {1, 1}, {0, 558}, {768, 0}}) {
      const auto zoomed = ViewZoomed(Default, x, y, factor);
      ASSERT_TRUE(zoomed);
      EXPECT_EQ(zoomed->delta, static_cast<double>(Default.delta * factor));
      EXPECT_NEAR(*ColumnPart(*zoomed, x), *ColumnPart(Default, x), zoomed->delta);
      EXPECT_NEAR(*RowPart(*zoomed, y), *RowPart(Default, y), zoomed->delta);
    }
  }
}

// Several steps at once: the factor squared and multiplied in, each operation rounded once,
// so that powers of two come out exact and those of 1/√2 next to the halves they approach.
TEST(ViewGeometry, TheZoomOfSeveralStepsAtOnceMultipliesTheirFactors) {
  using std::fabs, std::ldexp;
  const Extended root = ExtendedFromBits(0x3FFE, 0xB504F333F9DE6484);  // 1/√2
  EXPECT_EQ(ZoomFactor(root, 0), 1);
  EXPECT_EQ(ZoomFactor(root, 1), root);
  EXPECT_EQ(ZoomFactor(root, -1), 1 / root);
  EXPECT_EQ(ZoomFactor(root, 2), root * root);
  EXPECT_EQ(ZoomFactor(root, -2), 1 / (root * root));
  EXPECT_EQ(ZoomFactor(root, 3), root * (root * root));
  EXPECT_EQ(ZoomFactor(root, -5), 1 / (root * ((root * root) * (root * root))));
  EXPECT_EQ(ZoomFactor(2.0, 1000), ldexp(Extended{1}, 1000));
  EXPECT_EQ(ZoomFactor(2.0, -16000), ldexp(Extended{1}, -16000));
  for (int steps = -40; steps <= 40; steps += 2) {
    const Extended half = ldexp(Extended{1}, -steps / 2);
    EXPECT_LT(fabs(ZoomFactor(root, steps) - half), ldexp(half, -58)) << steps;
  }
}

// Moved left or up, the new view's pixels are the old ones, exactly, by the sweep's own
// additions; moved right or down, its first column or row lies before the old sweep's, and
// its pixels lie within a step of the old ones.
TEST(ViewGeometry, APannedPictureKeepsItsPixels) {
  for (const auto& [dx, dy] : {std::pair{-10, -7}, {-1, 0}, {0, -300}, {25, 4}, {3, -3}}) {
    const auto panned = ViewPanned(Default, dx, dy);
    ASSERT_TRUE(panned);
    EXPECT_EQ(panned->delta, Default.delta);
    for (const int k : {1, 2, 100, 400}) {
      if (dx <= 0)
        EXPECT_EQ(ColumnPart(*panned, k), ColumnPart(Default, k - dx)) << dx << " " << k;
      else
        EXPECT_NEAR(*ColumnPart(*panned, k), *ColumnPart(Default, k - dx), Default.delta);
      if (dy <= 0)
        EXPECT_EQ(RowPart(*panned, k), RowPart(Default, k - dy)) << dy << " " << k;
      else
        EXPECT_NEAR(*RowPart(*panned, k), *RowPart(Default, k - dy), Default.delta);
    }
  }
}

TEST(ViewGeometry, ViewsBeyondTheDoubleRangeOrWithASubnormalStepAreNotOffered) {
  EXPECT_EQ(ViewZoomed({-1.7e308, 0, 1e306, 769, 559}, 400, 300, 2), std::nullopt);
  EXPECT_EQ(ViewZoomed({0, 0, DBL_MIN, 769, 559}, 400, 300, 0.5), std::nullopt);
  EXPECT_EQ(ViewZoomed({0, 0, 1e308, 769, 559}, 400, 300, 2), std::nullopt);
  EXPECT_EQ(ViewPanned({1.7e308, 0, 1e306, 769, 559}, -100, 0), std::nullopt);
  EXPECT_EQ(ViewHolding({0, 0, 3 * DBL_MIN, 769, 559}, 10, 10, 12, 11), std::nullopt);
  EXPECT_TRUE(ViewZoomed({0, 0, 4 * DBL_MIN, 769, 559}, 400, 300, 0.5));
}

// Whether the column-by-column sweep on the x87 unit draws the view whole, every column from a,
// every row from b, without stopping at an overflow.
bool SweptWhole(double a, double b, double delta, int width, int height) {
  TCountRaster counts(width, height);
  try {
    SweepCountsWith(
        TEscapeKernel::X87, a, [b] { return b; }, delta, counts);
  } catch (const EOverflow&) {
    return false;
  }
  return true;
}

// A picture moved left (or up) continues the old view's sweep, so the view it leads to is drawn
// whole exactly where the old view's sweep, made that many columns wider (or rows taller),
// is: the pan is offered there and nowhere else.
TEST(ViewGeometry, APanIsOfferedExactlyWhereTheSweepDrawsTheViewWhole) {
  const TView right{3.4e38, -1, 4e33, 40, 3};  // its last column lies 1.3·10³⁵ inside
  const TView below{0, 3.4e38, 4e33, 3, 40};
  const TView above{0, -3.4e38, -4e33, 3, 40};  // walked upwards
  int refused = 0;
  for (int moved = 0; moved <= 200; ++moved) {
    SCOPED_TRACE(moved);
    EXPECT_EQ(ViewPanned(right, -moved, 0).has_value(),
              SweptWhole(right.a, right.b, right.delta, right.width + moved, right.height));
    EXPECT_EQ(ViewPanned(below, 0, -moved).has_value(),
              SweptWhole(below.a, below.b, below.delta, below.width, below.height + moved));
    EXPECT_EQ(ViewPanned(above, 0, -moved).has_value(),
              SweptWhole(above.a, above.b, above.delta, above.width, above.height + moved));
    refused += !ViewPanned(right, -moved, 0);
  }
  EXPECT_GT(refused, 100);
  EXPECT_LT(refused, 200);
}

// Near the single range, a zoom or a rectangle is offered where the sweep draws the view it
// leads to whole, and not where a point of it would lie beyond the range.
TEST(ViewGeometry, AViewWhoseSweepWouldOverflowIsNotOffered) {
  const struct {
    const char* what;
    std::optional<TView> view;
    bool offered;
  } cases[] = {
      {"zoomed out, to the right of the range",
       ViewZoomed({2.5e38, 0, 1e35, 769, 559}, 400, 300, 2), false},
      {"zoomed out, within it", ViewZoomed({2e38, 0, 1e35, 769, 559}, 400, 300, 2), true},
      {"zoomed out, below it", ViewZoomed({0, -3.4e38, 1e34, 769, 559}, 400, 300, Extended(1.5)),
       false},
      {"zoomed out, above it, walked upwards",
       ViewZoomed({0, 3.4e38, -1e34, 769, 559}, 400, 300, Extended(1.5)), false},
      {"zoomed in, at its edge", ViewZoomed({2.63e38, 0, 1e35, 769, 559}, 768, 1, Extended(0.5)),
       true},
      {"a thin rectangle at the bottom, whose view reaches below it",
       ViewHolding({0, 2.842e38, 1e35, 769, 559}, 10, 550, 700, 558), false},
      {"a rectangle inside", ViewHolding({0, 2.842e38, 1e35, 769, 559}, 300, 200, 400, 260), true},
      {"the wheel example, seventh notch out",
       ViewZoomed({-3e37, -2e37, 1e35, 769, 559}, 384, 279,
                  ZoomFactor(ExtendedFromBits(0x3FFF, 0xB504F333F9DE6484), 7)),
       false},
  };
  for (const auto& [what, view, offered] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(view.has_value(), offered);
    if (view) {
      EXPECT_TRUE(SweptWhole(view->a, view->b, view->delta, view->width, view->height));
    }
  }
}

}  // namespace
}  // namespace quendrel
