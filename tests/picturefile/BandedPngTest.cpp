#include "picturefile/BandedPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "picturefile/PngViewReader.h"
#include "platform/core/Exceptions.h"
#include "renderer/BandColor.h"
#include "renderer/BandSweep.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "tests/picturefile/DecodedPng.h"

namespace quendrel {
namespace {

// A picture written band by band, in bands of a few rows as well as in the height that suits
// it, on one thread and on several, decodes to the picture the window's sweep draws into memory,
// also where that sweep stops with an overflow part of the way through.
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
    for (const int bandRows : {1, 3, 0})
      for (const int threads : {1, 4}) {
        TBandedPng png(sweep, bandRows);
        const TDecodedPng decoded =
            Decode(Written([&](std::FILE* file) { png.Write(file, {}, threads); }));
        ASSERT_EQ(decoded.width, static_cast<png_uint_32>(view.width));
        ASSERT_EQ(decoded.height, static_cast<png_uint_32>(view.height));
        int differences = 0;
        for (int y = 0; y < view.height; ++y)
          for (int x = 0; x < view.width; ++x)
            differences += decoded.Pixel(x, y) != drawn.Pixel(x, y);
        EXPECT_EQ(differences, 0) << bandRows << " rows a band on " << threads << " threads";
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

// The colour of each count, as the window shows it.
TColor ColourOf(std::uint8_t count) {
  return count == 0 ? clBtnFace : BandColor(count);
}

// Decodes with libpng, which says on the standard error what it finds amiss in a PNG it still
// reads: data after the zlib stream's end, too little or too much of it.
TDecodedPng DecodeQuietly(const std::string& png) {
  testing::internal::CaptureStderr();
  TDecodedPng decoded;
  try {
    decoded = Decode(png);
  } catch (...) {
    testing::internal::GetCapturedStderr();
    throw;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  return decoded;
}

TPngView ViewRead(std::string_view png) {
  return ReadPngView([&png](std::uint8_t* data, std::size_t size) {
    const std::size_t taken = std::min(size, png.size());
    std::memcpy(data, png.data(), taken);
    png.remove_prefix(taken);
    return taken;
  });
}

// The rows are compressed in runs on whichever threads there are and joined into one zlib
// stream: on 1 to 256 threads the file is one PNG, the same bytes on each, that libpng decodes
// to the counts and whose view the view's reader reads. The sizes are one pixel, a band of
// several runs, a band and a row, and rows each longer than a run, in a picture so wide that
// its bands hold fewer rows.
TEST(BandedPng, WritesOnePngOfTheCountsOnAnyNumberOfThreads) {
  const struct {
    double a, b, delta;
    int width, height;
  } pictures[] = {
      {-2.3, -1.3, 0.02, 1, 1},
      {-2.3, -0.2, 0.0015, 2048, 256},
      {-2.3, -0.2, 0.0015, 2048, 257},
      {-2.3, -0.01, 1.2e-5, 262145, 3},
  };
  const TPngView view{"-0,75", "0,1", "2E-3", ","};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(std::to_string(picture.width) + "x" + std::to_string(picture.height));
    const TBandSweep sweep(picture.a, picture.b, picture.delta, picture.width, picture.height);
    std::vector<std::uint8_t> counts(static_cast<std::size_t>(picture.width) *
                                     static_cast<std::size_t>(picture.height));
    sweep.CountRows(0, picture.height, counts.data());
    TBandedPng png(sweep);
    std::string first;
    for (const int threads : {1, 2, 8, 256}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const std::string written =
          Written([&](std::FILE* file) { png.Write(file, PngViewTexts(view), threads); });
      const TDecodedPng decoded = DecodeQuietly(written);
      ASSERT_EQ(decoded.width, static_cast<png_uint_32>(picture.width));
      ASSERT_EQ(decoded.height, static_cast<png_uint_32>(picture.height));
      std::size_t differences = 0;
      for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
          differences += decoded.Pixel(x, y) !=
                         ColourOf(counts[static_cast<std::size_t>(y) * picture.width + x]);
      EXPECT_EQ(differences, 0U);
      const TPngView read = ViewRead(written);
      EXPECT_EQ(read.a, view.a);
      EXPECT_EQ(read.b, view.b);
      EXPECT_EQ(read.delta, view.delta);
      EXPECT_EQ(read.separator, view.separator);
      if (first.empty())
        first = written;
      EXPECT_TRUE(written == first) << "the file differs from the one written on one thread";
    }
  }
}

// A write that fails while the threads compress is the system's error, whichever thread met it.
TEST(BandedPng, ReportsAFailedWriteOfTheCompressedRows) {
  const TBandSweep sweep(-2.3, -1.3, 0.02, 200, 30);
  TBandedPng png(sweep, 4);
  // The signature, the header and the palette take 81 bytes; the picture fails.
  std::size_t room = 100;
  std::FILE* file = StreamTaking(room);
  try {
    png.Write(file, {}, 4);
    ADD_FAILURE() << "the write did not fail";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ENOSPC);
  }
  std::fclose(file);
}

}  // namespace
}  // namespace quendrel
