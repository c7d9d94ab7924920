/*
 * Tests the column-by-column sweep that walks a grid of points c, asks a callback for the
 * imaginary start of each column and writes one pixel per point. A recording target first fixes
 * the protocol: the order of writes, when the sizes are read and how often the callback runs.
 * Further tests compare the counts and colours with an MPFR model, with a mirrored sweep and with
 * known pixels. The rest check that an exception stops the sweep and leaves the earlier writes in
 * place.
 */
#include "renderer/SweepRegion.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Exceptions.h"
#include "renderer/BandColor.h"
#include "renderer/EscapeCount.h"
#include "renderer/Raster.h"
#include "tests/oracle/MpfrOracle.h"

namespace quendrel {
namespace {

struct TWrite {
  int x;
  int y;
  TColor color;
  bool operator==(const TWrite&) const = default;
};

// Records every write and every size query, and can report a changing height.
class TRecordingTarget : public TPixelTarget {
 public:
  // The list of heights must not be empty, because Height() falls back on its last entry.
  TRecordingTarget(int width, std::vector<int> heights)
      : width_(width), heights_(std::move(heights)) {}
  int Width() const override {
    ++widthQueries;
    return width_;
  }
  int Height() const override {
    // Query n gets entry n, and once the list is used up its last entry repeats: {1, 0, 2} gives
    // 1, 0, 2, 2 and so on.
    const int height = heights_[std::min(heightQueries, heights_.size() - 1)];
    ++heightQueries;
    return height;
  }
  void SetPixel(int x, int y, TColor color) override { writes.push_back({x, y, color}); }

  // Mutable because the size queries are const members and still have to be counted.
  mutable int widthQueries = 0;
  mutable std::size_t heightQueries = 0;
  std::vector<TWrite> writes;

 private:
  int width_;
  std::vector<int> heights_;
};

TEST(SweepRegion, WritesColumnsLeftToRightFromPositionOneToTheSizeInclusive) {
  TRecordingTarget target(3, {2});
  int asked = 0;
  // The comma expression counts the call and then yields 0.0. With a delta of 0 every pixel stands
  // for c = 10, so all six writes have one colour.
  SweepRegion(
      10, [&] { return ++asked, 0.0; }, 0, target);
  const std::vector<TWrite> expected = {{1, 1, clRed}, {1, 2, clRed}, {2, 1, clRed},
                                        {2, 2, clRed}, {3, 1, clRed}, {3, 2, clRed}};
  EXPECT_EQ(target.writes, expected);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(target.widthQueries, 1);
  EXPECT_EQ(target.heightQueries, 3U);
}

TEST(SweepRegion, ReadsTheHeightAnewForEveryColumn) {
  TRecordingTarget target(3, {1, 0, 2});
  SweepRegion(
      0, [] { return 0.0; }, 0, target);
  // Column 2 meets the height 0 and writes nothing, but the sweep goes on to column 3.
  const std::vector<TWrite> expected = {{1, 1, clBlack}, {3, 1, clBlack}, {3, 2, clBlack}};
  EXPECT_EQ(target.writes, expected);
}

TEST(SweepRegion, NeverAsksTheColumnStartWithoutWidth) {
  for (const int width : {0, -1, -1000}) {
    TRecordingTarget target(width, {5});
    int asked = 0;
    SweepRegion(
        0, [&] { return ++asked, 0.0; }, 0.1, target);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(target.writes.empty());
    EXPECT_EQ(target.heightQueries, 0U);
  }
}

TEST(SweepRegion, AsksTheColumnStartOncePerColumnWithoutHeight) {
  TRecordingTarget target(4, {0});
  int asked = 0;
  SweepRegion(
      0, [&] { return ++asked, 0.0; }, 0.1, target);
  EXPECT_EQ(asked, 4);
  EXPECT_TRUE(target.writes.empty());
}

// Every column restarts from the column start's value, while the real part runs on.
TEST(SweepRegion, ResetsTheImaginaryPartPerColumnAndAccumulatesTheRealPart) {
  TCountRaster counts(40, 30);
  SweepCounts(
      -2.1, [] { return -1.2; }, 0.1, counts);
  for (int column = 1; column < 40; ++column) {
    double cr = -2.1;
    // Column 1 lies at the start itself, so column n takes n - 1 rounded additions: column 3 takes
    // two, from -2.1 by way of about -2.0 to about -1.9. A single product could round differently.
    for (int k = 1; k < column; ++k)
      cr = *oracle::Advance(cr, 0.1);
    double ci = -1.2;
    for (int row = 1; row < 30; ++row) {
      ASSERT_EQ(counts.Count(column, row), *oracle::EscapeCount(cr, ci)) << column << "," << row;
      ci = *oracle::Advance(ci, 0.1);
    }
  }
}

TEST(SweepRegion, PaintsOneColourWhenDeltaIsZero) {
  TRaster raster(20, 10);
  SweepRegion(
      -0.8, [] { return 0.2; }, 0, raster);
  const TColor color = BandColor(EscapeCount(-0.8, 0.2));
  for (int x = 1; x < 20; ++x)
    for (int y = 1; y < 10; ++y)
      ASSERT_EQ(raster.Pixel(x, y), color);
}

TEST(SweepRegion, NegativeDeltaMirrorsTheViewInBothDirections) {
  const int width = 50, height = 40;
  const double delta = 1.0 / 16;  // exact, so both walks meet the same points
  TCountRaster forward(width, height), backward(width, height);
  SweepCounts(
      -2, [] { return -1.25; }, delta, forward);
  SweepCounts(
      -2 + (width - 2) * delta, [&] { return -1.25 + (height - 2) * delta; }, -delta, backward);
  // Column x of the forward walk lies at -2 + (x - 1)/16. The backward walk starts at -2 + 48/16 =
  // 1 and reaches the same point in column 50 - x: for x = 1, column 49 lies at 1 - 48/16 = -2.
  for (int x = 1; x < width; ++x)
    for (int y = 1; y < height; ++y)
      ASSERT_EQ(forward.Count(x, y), backward.Count(width - x, height - y)) << x << "," << y;
}

TEST(SweepRegion, DrawsTheDefaultViewWithItsKnownPixels) {
  TRaster raster(769, 559);
  SweepRegion(
      -2.3, [] { return -1.3; }, 0.005, raster);
  EXPECT_EQ(raster.Pixel(1, 1), clRed);
  // The real part is about -2.3 + 460 · 0.005 = 0 and the imaginary part about -1.3 + 260 · 0.005
  // = 0, so this is the origin, which never escapes.
  EXPECT_EQ(raster.Pixel(461, 261), clBlack);
  EXPECT_EQ(raster.Pixel(300, 300), clGreen);
  for (int x = 0; x < 769; ++x)
    ASSERT_EQ(raster.Pixel(x, 0), clBtnFace) << x;
  for (int y = 0; y < 559; ++y)
    ASSERT_EQ(raster.Pixel(0, y), clBtnFace) << y;
}

TEST(SweepRegion, WritesNothingPastTheLastColumnAndRow) {
  TRecordingTarget target(769, {559});
  SweepRegion(
      -2.3, [] { return -1.3; }, 0.005, target);
  // The sweep does write column 769 and row 559. A raster of that size ends at index 768 and 558
  // and ignores them, as the calls below show.
  ASSERT_EQ(target.writes.size(), 769U * 559U);
  EXPECT_EQ(target.writes.back(), (TWrite{769, 559, clRed}));
  TRaster raster(769, 559);
  raster.SetPixel(769, 100, clBlack);
  raster.SetPixel(100, 559, clBlack);
  raster.SetPixel(-1, 0, clBlack);
  for (const TColor color : raster.Pixels())
    ASSERT_EQ(color, clBtnFace);
}

TEST(SweepRegion, StopsAtTheFirstOverflowingPixelKeepingWhatCameBefore) {
  TRecordingTarget target(3, {10});
  // Column 1 reaches imaginary part 4e38 at row 5, beyond the single range.
  EXPECT_THROW(SweepRegion(
                   0, [] { return 0.0; }, 1e38, target),
               EOverflow);
  const std::vector<TWrite> expected = {
      {1, 1, clBlack}, {1, 2, clRed}, {1, 3, clRed}, {1, 4, clRed}};
  EXPECT_EQ(target.writes, expected);
}

TEST(SweepRegion, OverflowsWhenTheRealPartLeavesTheDoubleRange) {
  // A height of 0 leaves no pixel to compute, so the exception can only come from advancing the
  // real part: 1e308 + 1e308 exceeds the largest double, about 1.8e308.
  TRecordingTarget target(3, {0});
  EXPECT_THROW(SweepRegion(
                   1e308, [] { return 0.0; }, 1e308, target),
               EOverflow);
}

TEST(SweepRegion, PassesErrorsOfTheColumnStartAndTheTargetThroughUnchanged) {
  TRecordingTarget target(5, {3});
  int asked = 0;
  const auto failOnThird = [&] {
    if (++asked == 3)
      throw EConvertError("'x' ist kein gültiger Gleitkommawert");
    return 0.0;
  };
  try {
    SweepRegion(0, failOnThird, 0.01, target);
    FAIL() << "the sweep went on";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'x' ist kein gültiger Gleitkommawert");
  }
  // Two whole columns of three rows were written before the third request threw.
  EXPECT_EQ(target.writes.size(), 6U);

  class TFailingTarget : public TRaster {
   public:
    using TRaster::TRaster;
    void SetPixel(int x, int y, TColor color) override {
      if (x == 2 && y == 2)
        throw EAbort();
      TRaster::SetPixel(x, y, color);
    }
  } failing(4, 4);
  EXPECT_THROW(SweepRegion(
                   0, [] { return 0.0; }, 0, failing),
               EAbort);
  EXPECT_EQ(failing.Pixel(2, 1), clBlack);
  // Rows run downwards within a column, so (2, 1) was painted before the throw at (2, 2) and (2,
  // 3) was never reached.
  EXPECT_EQ(failing.Pixel(2, 3), clBtnFace);
}

struct TViewCase {
  const char* name;
  double a, b, delta;
  int width, height;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const TViewCase& value, std::ostream* out) {
  *out << value.name;
}

class SweepAgainstMpfr : public testing::TestWithParam<TViewCase> {};

TEST_P(SweepAgainstMpfr, AgreesPixelForPixel) {
  const TViewCase& view = GetParam();
  const oracle::TSweep expected =
      oracle::Sweep(view.a, view.b, view.delta, view.width, view.height);
  TCountRaster counts(view.width, view.height);
  bool overflowed = false;
  try {
    SweepCounts(
        view.a, [&] { return view.b; }, view.delta, counts);
  } catch (const EOverflow&) {
    overflowed = true;
  }
  // After an overflow the counts are still compared, so the sweep must stop at the same pixel as
  // the model.
  EXPECT_EQ(overflowed, expected.overflowed);
  int mismatches = 0;
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x) {
      const int want = expected.counts[static_cast<std::size_t>(y * view.width + x)];
      // The increment runs for each differing pixel, while only the first ten are reported in
      // detail.
      if (counts.Count(x, y) != want && ++mismatches <= 10)
        ADD_FAILURE() << "(" << x << ", " << y << "): " << counts.Count(x, y) << " instead of "
                      << want;
    }
  EXPECT_EQ(mismatches, 0);
}

// In DeepZoom neighbouring doubles near -1.75 lie about 2.2e-16 apart, so a step of 1e-15, some
// 4.5 of these units, really advances the real part by 5. In OverflowsPartWay row 18 of the first
// column lies at about 3.4e38, just inside the single range, and row 19 at 3.6e38 is beyond it.
INSTANTIATE_TEST_SUITE_P(
    Views, SweepAgainstMpfr,
    testing::Values(TViewCase{"DefaultViewCoarse", -2.3, -1.3, 0.02, 193, 141},
                    TViewCase{"SeahorseValley", -0.7454, 0.1125, 1e-6, 120, 90},
                    TViewCase{"DeepZoom", -1.7497591451303665, 0.0000000000000001, 1e-15, 60, 40},
                    TViewCase{"MostlyInside", -0.75, -0.1, 0.0002, 100, 80},
                    TViewCase{"SubnormalCorner", 1e-310, -1e-310, 1e-312, 30, 30},
                    TViewCase{"OverflowsPartWay", -1, 0, 2e37, 30, 30}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace quendrel
