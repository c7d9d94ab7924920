#include "renderer/ScaledView.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

namespace quendrel {
namespace {

const TView Default{-2.3, -1.3, 0.005, 769, 559};

// A power of two divides the step exactly, and every K-th pixel of the larger picture stands
// for the point of a pixel of the smaller one.
TEST(ScaledView, KeepsTheRegionAtFactorTimesThePixels) {
  for (const int factor : {1, 2, 4, 8, 16, 1024}) {
    const auto scaled = ScaledView(Default, factor);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(*scaled, (TView{-2.3, -1.3, 0.005 / factor, 769 * factor, 559 * factor}));
  }
  const auto thrice = ScaledView(Default, 3);
  ASSERT_TRUE(thrice);
  EXPECT_EQ(thrice->delta, static_cast<double>(0.005L / 3));
  EXPECT_EQ(ViewAtSize(Default, 1538, 1118), ScaledView(Default, 2));
  EXPECT_EQ(ViewAtSize(Default, 2000, 1454)->delta, static_cast<double>(0.005L * 769 / 2000));
}

TEST(ScaledView, RefusesWhatNoPictureHolds) {
  EXPECT_EQ(ScaledView(Default, 0), std::nullopt);
  EXPECT_EQ(ScaledView(Default, -2), std::nullopt);
  EXPECT_EQ(ScaledView(Default, INT_MAX / 769 + 1), std::nullopt);
  EXPECT_TRUE(ScaledView(Default, INT_MAX / 769));
  EXPECT_EQ(ScaledView({0, 0, 5e-324, 769, 559}, 2), std::nullopt);
  EXPECT_EQ(ViewAtSize({0, 0, DBL_MAX, 769, 559}, 1, 1), std::nullopt);
  EXPECT_EQ(ViewAtSize(Default, 0, 5), std::nullopt);
  EXPECT_TRUE(ScaledView({0, 0, 0, 769, 559}, 2));
}

}  // namespace
}  // namespace quendrel
