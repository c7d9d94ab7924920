#include "picturefile/BandedPng.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Exceptions.h"
#include "renderer/BandSweep.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "tests/picturefile/DecodedPng.h"

namespace quendrel {
namespace {

// A picture written band by band, in bands of a few rows as well as in the height that suits
// it, decodes to the picture the window's sweep draws into memory, also where that sweep stops
// with an overflow part of the way through.
TEST(BandedPng, DecodesToThePictureDrawnInMemory) {
  const struct {
    const char* what;
    double a, b, delta;
    int width, height;
  } views[] = {
      {"the whole set", -2.3, -1.3, 0.02, 193, 140},
      {"seahorse valley", -0.7525, 0.12, 3e-5, 101, 300},
      {"a real part overflows in column 6", -3e38, -3e38, 1.5e38, 9, 5},
      {"an imaginary part overflows in row 5", 0, 0, 1e38, 6, 12},
      {"the first pixel overflows", 1e39, 0, 0.1, 5, 5},
  };
  for (const auto& view : views) {
    SCOPED_TRACE(view.what);
    TRaster drawn(view.width, view.height);
    bool overflowed = false;
    try {
      SweepRegion(
          view.a, [&] { return view.b; }, view.delta, drawn);
    } catch (const EOverflow&) {
      overflowed = true;
    }
    const TBandSweep sweep(view.a, view.b, view.delta, view.width, view.height);
    EXPECT_EQ(sweep.Overflows(), overflowed);
    for (const int bandRows : {1, 3, 0}) {
      TBandedPng png(sweep, bandRows);
      const TDecodedPng decoded = Decode(Written([&](std::FILE* file) { png.Write(file); }));
      ASSERT_EQ(decoded.width, static_cast<png_uint_32>(view.width));
      ASSERT_EQ(decoded.height, static_cast<png_uint_32>(view.height));
      int differences = 0;
      for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
          differences += decoded.Pixel(x, y) != drawn.Pixel(x, y);
      EXPECT_EQ(differences, 0) << bandRows << " rows a band";
    }
  }
}

// The writing tells the rows written after each band, and ends where the one it tells raises,
// while other threads count the bands after it.
TEST(BandedPng, TellsTheRowsAfterEachBandAndStopsWhereTheirListenerRaises) {
  const TBandSweep sweep(-2.3, -1.3, 0.02, 40, 10);
  TBandedPng png(sweep, 3);
  std::vector<int> told;
  Written(
      [&](std::FILE* file) { png.Write(file, {}, 3, [&](int rows) { told.push_back(rows); }); });
  EXPECT_EQ(told, (std::vector<int>{3, 6, 9, 10}));
  told.clear();
  struct TStop {};
  EXPECT_THROW(Written([&](std::FILE* file) {
                 png.Write(file, {}, 3, [&](int rows) {
                   told.push_back(rows);
                   if (rows == 6)
                     throw TStop();
                 });
               }),
               TStop);
  EXPECT_EQ(told, (std::vector<int>{3, 6}));
}

}  // namespace
}  // namespace quendrel
