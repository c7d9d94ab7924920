/*
 * Holds TBandSweep, which counts a picture in separate bands of rows, against SweepCounts, which
 * fills a whole TCountRaster. For each view the reference sweep runs first and records whether it
 * threw EOverflow. The band sweep is then built from the same numbers, must report the same
 * overflow, and must produce the same bytes for each band height and thread count tried.
 */
#include "renderer/BandSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Exceptions.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"

namespace quendrel {
namespace {

struct TView {
  const char* what;
  double a, b, delta;
  int width, height;
};

// The views, with the overflows that stop the column-by-column sweep in every place it can stop.
const TView Views[] = {
    {"the whole set", -2.3, -1.3, 0.04, 97, 61},
    {"seahorse valley", -0.7525, 0.12, 3e-5, 130, 90},
    {"walked leftwards and upwards", 1, 1, -0.03, 50, 40},
    {"one point", -0.5, 0.1, 0, 20, 10},
    {"one column of subnormal steps", 0, 0, 5e-324, 2, 8},
    {"a single column", -0.75, -0.5, 0.01, 1, 30},
    {"a single row", -2, 0, 0.05, 30, 1},
    {"a real part overflows in column 6", -3e38, -3e38, 1.5e38, 9, 5},
    {"a real part overflows in the last column, off the target", -3e38, -3e38, 1.5e38, 6, 5},
    {"an imaginary part overflows in row 5", 0, 0, 1e38, 6, 12},
    {"an imaginary part overflows in the last row, off the target", 0, 0, 1e38, 6, 5},
    {"the first pixel overflows", 1e39, 0, 0.1, 5, 5},
    {"the first imaginary part overflows", 0, -1e39, 0.1, 5, 5},
    {"a step leaves the double range", 0, 0, 1e308, 4, 4},
};

// Every band height, on one core and on more workers than cores, gives the picture of the
// column-by-column sweep in memory, and the same overflow.
TEST(BandSweep, BandsHoldWhatTheColumnSweepWrites) {
  for (const TView& view : Views) {
    SCOPED_TRACE(view.what);
    TCountRaster swept(view.width, view.height);
    bool overflowed = false;
    try {
      SweepCounts(
          view.a, [&] { return view.b; }, view.delta, swept);
    } catch (const EOverflow&) {
      // The raster outlives the exception, so whatever it holds after the stopped sweep is still
      // the picture the bands must match.
      overflowed = true;
    }

    const TBandSweep sweep(view.a, view.b, view.delta, view.width, view.height);
    EXPECT_EQ(sweep.Overflows(), overflowed);
    for (const int threads : {1, 8}) {
      for (const int bandRows : {1, 2, 3, 7, view.height}) {
        // No count reaches 0xFF, so a pixel that CountRows leaves unwritten shows up as a
        // difference.
        std::vector<std::uint8_t> counts(swept.Counts().size(), 0xFF);
        // The last band is cut to the rows that remain. With 61 rows in bands of 7, it starts at
        // row 56 and has 5 rows; at a width of 97 its output begins at byte 5432.
        for (int first = 0; first < view.height; first += bandRows)
          sweep.CountRows(first, std::min(bandRows, view.height - first),
                          counts.data() + std::size_t{static_cast<unsigned>(first)} *
                                              static_cast<unsigned>(view.width),
                          threads);
        EXPECT_EQ(counts, swept.Counts())
            << bandRows << " rows a band on " << threads << " threads";
      }
    }
  }
}

}  // namespace
}  // namespace quendrel
