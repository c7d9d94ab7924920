#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderer/Advance.h"
#include "renderer/BandColor.h"
#include "renderer/BandSweep.h"
#include "renderer/EscapeCount.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "tests/renderer/Kernels.h"

namespace quendrel {
namespace {

// Views of 769 × 5 pixels whose delta is one to four units in the last place of a, with a
// count boundary among their columns. The sweep's additions, each rounded to a double, advance
// the real part by a whole number of units a column (1, 2 or 4), where a + k·delta, rounded
// once, advances it by the delta itself: so a sweep that took the product for the repeated
// additions would give other counts from some column on. Found by bisecting the real axis, and
// lines above it, for neighbouring doubles of different counts, and choosing a so that the
// product reaches the boundary hundreds of columns before the additions do.
struct TView {
  double a;
  double b;
  double delta;
};

const TView BoundaryViews[] = {
    {0.2594272033454302, 0, 7.605e-17},
    {0.2512622419699958, 0, 7.6050277186823229e-17},
    {0.25706682913440654, 0, 1.2712053631958043e-16},
    {0.27957236361769361, 0, 2.0039525594484075e-16},
    {-0.75220319516682421, 0.05, 1.5210055437364646e-16},
    {-0.7533131553095378, 0.05, 2.5424107263916085e-16},
    {0.37360402886095495, 0.3, 7.6050277186823229e-17},
    {0.36560910233223753, 0.3, 2.0039525594484075e-16},
};

constexpr int Width = 769;
constexpr int Height = 5;

// The plain loop: every coordinate advanced by one extended addition stored into a double.
TCountRaster ReferenceCounts(const TView& view) {
  TCountRaster counts(Width, Height);
  double cr = view.a;
  for (int x = 1; x < Width; ++x, cr = Advance(cr, view.delta)) {
    double ci = view.b;
    for (int y = 1; y < Height; ++y, ci = Advance(ci, view.delta))
      counts.SetCount(x, y, EscapeCount(cr, ci));
  }
  return counts;
}

// The views mean what they say: the product's real parts give other counts.
TEST(SweepAdditions, TheBoundaryViewsCountOtherwiseAtTheProductsRealParts) {
  for (const TView& view : BoundaryViews) {
    SCOPED_TRACE(testing::Message() << "a = " << view.a << ", delta = " << view.delta);
    const TCountRaster reference = ReferenceCounts(view);
    int differing = 0;
    for (int x = 1; x < Width; ++x)
      differing += EscapeCount(view.a + (x - 1) * view.delta, view.b) != reference.Count(x, 1);
    EXPECT_GE(differing, 20);
  }
}

class SweepAdditions : public testing_kernels::TKernelTest {};

// Every way of sweeping, with every kernel: one thread, several, in colours and in bands of
// rows.
TEST_P(SweepAdditions, EverySweepReachesEachColumnByTheAdditions) {
  const TEscapeKernel kernel = GetParam();
  for (const TView& view : BoundaryViews) {
    SCOPED_TRACE(testing::Message() << "a = " << view.a << ", delta = " << view.delta);
    const TCountRaster reference = ReferenceCounts(view);
    const auto columnStart = [&view] { return view.b; };
    for (const int threads : {1, 3}) {
      TCountRaster counts(Width, Height);
      SweepCounts(view.a, columnStart, view.delta, counts, {.kernel = kernel, .threads = threads});
      EXPECT_EQ(counts.Counts(), reference.Counts()) << threads << " threads";
      TRaster colours(Width, Height);
      SweepRegion(view.a, columnStart, view.delta, colours, {.kernel = kernel, .threads = threads});
      for (int x = 1; x < Width; ++x)
        for (int y = 1; y < Height; ++y)
          ASSERT_EQ(colours.Pixel(x, y), BandColor(reference.Count(x, y)))
              << "pixel (" << x << ", " << y << ") on " << threads << " threads";
    }
    const TBandSweep bands(view.a, view.b, view.delta, Width, Height, kernel);
    std::vector<std::uint8_t> counts(reference.Counts().size());
    bands.CountRows(0, Height, counts.data(), 2);
    EXPECT_EQ(counts, reference.Counts()) << "in bands";
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SweepAdditions, testing_kernels::AllKernels,
                         testing_kernels::KernelTestName);

}  // namespace
}  // namespace quendrel
