/*
 * Tests the PNG writer by a round trip: counts are written to a stream in memory, decoded by
 * libpng and compared with the colours expected for them. Further tests cover the texts, the
 * refusal of unsuitable ones, a very wide picture and streams that run full. PngOf and Decode
 * carry the round trip, while the failure test drives TPngWriter directly to check which calls are
 * allowed when.
 */
#include "picturefile/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "renderer/BandColor.h"
#include "renderer/EscapeCount.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "tests/picturefile/DecodedPng.h"

namespace quendrel {
namespace {

// An exception from WritePng passes through Written, which closes its stream first, so tests can
// expect it from this call.
std::string PngOf(const TCountRaster& counts, std::span<const TPngText> texts = {}) {
  return Written([&](std::FILE* file) { WritePng(counts, file, texts); });
}

// The picture the window shows of a view, against the same view's counts written as a PNG and
// read back by libpng.
TEST(PngFile, DecodesToTheColoursTheSweepDraws) {
  const struct {
    double a, b, delta;
    int width, height;
  } views[] = {
      {-2.3, -1.3, 0.005, 769, 559},    // the default view: every band and the background
      {-0.7525, 0.12, 3e-6, 301, 200},  // seahorse valley, where colours change pixel by pixel
      {-0.75, -0.1, 0.0002, 33, 17},    // an odd width ends a row in half a byte
      {0, 0, 1e38, 6, 12},              // the overflow leaves most of it undrawn
      {-2.3, -1.3, 0.005, 1, 1},        // nothing drawn at all
  };
  for (const auto& view : views) {
    TRaster colours(view.width, view.height);
    TCountRaster counts(view.width, view.height);
    const auto start = [&] { return view.b; };
    bool overflowed = false;
    // An overflow is an expected outcome for one of the views; what was drawn before it stays in
    // the raster and is compared below.
    try {
      SweepRegion(view.a, start, view.delta, colours);
    } catch (const EOverflow&) {
      overflowed = true;
    }
    try {
      SweepCounts(view.a, start, view.delta, counts);
    } catch (const EOverflow&) {
      // The sweep for counts may overflow only in a view where the drawing did too.
      EXPECT_TRUE(overflowed);
    }

    const TDecodedPng png = Decode(PngOf(counts));
    ASSERT_EQ(png.width, static_cast<png_uint_32>(view.width));
    ASSERT_EQ(png.height, static_cast<png_uint_32>(view.height));
    // Decode reads these two before it expands the picture, so they describe the file itself and
    // not the RGB bytes.
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 4);
    // Differences are summed, so a wrong picture gives one failure with a number and not one for
    // each pixel.
    int differences = 0;
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x)
        differences += png.Pixel(x, y) != colours.Pixel(x, y);
    EXPECT_EQ(differences, 0) << view.width << "x" << view.height << " at a = " << view.a;
  }
}

TEST(PngFile, GivesEveryCountItsBandColourAndNoCountTheBackground) {
  // One row with a pixel for each count from 0 up, so that x is the count.
  TCountRaster counts(MaxIterations + 1, 1);
  for (int count = 0; count <= MaxIterations; ++count)
    counts.SetCount(count, 0, count);
  const TDecodedPng png = Decode(PngOf(counts));
  EXPECT_EQ(png.Pixel(0, 0), clBtnFace);
  for (int count = 1; count <= MaxIterations; ++count)
    EXPECT_EQ(png.Pixel(static_cast<std::size_t>(count), 0), BandColor(count)) << count;

  // One byte holds two pixels of 4 bits. The count out of range stands second, behind a valid 1,
  // so checking the first pixel alone would not be enough.
  std::vector<std::uint8_t> row(1);
  for (const int beyond : {101, 255}) {
    const std::uint8_t pixels[] = {1, static_cast<std::uint8_t>(beyond)};
    EXPECT_THROW(PackPngRow(pixels, row.data()), std::invalid_argument);
  }
}

// ASCII values go as tEXt, others as iTXt; libpng reads them all before the picture.
TEST(PngFile, WritesTextsThatLibpngReadsBackBeforeThePicture) {
  // The last entry pairs a key of 79 characters, the longest PNG allows, with an empty value.
  const std::vector<TPngText> texts = {
      {"Wert, a", "-0,7525"},
      {"Wert, b", "0\u066B12"},
      {"delta", "3\u00B710\u207B\u2076"},
      {std::string(79, 'k'), ""},
  };
  TCountRaster counts(3, 2);
  const std::string file = PngOf(counts, texts);
  const TDecodedPng png = Decode(file);
  ASSERT_EQ(png.texts.size(), texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    EXPECT_EQ(png.texts[k].key, texts[k].key);
    EXPECT_EQ(png.texts[k].value, texts[k].value);
  }
  // libpng tells the kind of chunk through this field: the first constant stands for an
  // uncompressed tEXt, the second for an uncompressed iTXt.
  EXPECT_EQ(png.texts[0].compression, PNG_TEXT_COMPRESSION_NONE);
  EXPECT_EQ(png.texts[1].compression, PNG_ITXT_COMPRESSION_NONE);
  EXPECT_EQ(png.texts[2].compression, PNG_ITXT_COMPRESSION_NONE);
  // The last text chunk is compared with the first IDAT, which covers those before it. If no such
  // chunk were there, rfind would give npos and the check would fail.
  EXPECT_LT(file.rfind("iTXt"), file.find("IDAT"));
  EXPECT_LT(file.rfind("tEXt"), file.find("IDAT"));
}

TEST(PngFile, RefusesTextsThatAPngCannotCarry) {
  // "\xC3(" is broken UTF-8, a lead byte without its continuation. The length 10 keeps the zero
  // byte inside the last value, where a plain literal would end at it.
  const std::vector<TPngText> refused = {
      {"", "empty key"},
      {std::string(80, 'k'), "a key longer than 79"},
      {" lead", "a space first"},
      {"trail ", "a space last"},
      {"two  spaces", "a doubled space"},
      {"tab\tkey", "a control character"},
      {"Gr\u00F6\u00DFe", "no ASCII key"},
      {"value", "\xC3("},
      {"value", std::string("nul\0inside", 10)},
  };
  TCountRaster counts(2, 2);
  for (const TPngText& text : refused) {
    // Each text is written alone, so one refusal cannot hide that another text was accepted.
    const std::vector<TPngText> texts = {text};
    EXPECT_THROW(PngOf(counts, texts), std::invalid_argument) << text.key;
  }
}

// libpng's own limit is a million pixels a side; the format allows 2³¹ − 1.
TEST(PngFile, WritesSidesBeyondAMillionPixels) {
  constexpr int Width = 1'000'003;
  TCountRaster counts(Width, 2);
  // Two different counts at the far end of the second row would show a shift or a cut there. The
  // width is odd, so the last pixel has a byte to itself: 1,000,003 pixels of 4 bits take 500,002
  // bytes.
  counts.SetCount(Width - 1, 1, 100);
  counts.SetCount(Width - 2, 1, 55);
  const TDecodedPng png = Decode(PngOf(counts));
  ASSERT_EQ(png.width, static_cast<png_uint_32>(Width));
  EXPECT_EQ(png.Pixel(Width - 1, 1), clBlack);
  EXPECT_EQ(png.Pixel(Width - 2, 1), clTeal);
  EXPECT_EQ(png.Pixel(Width - 1, 0), clBtnFace);
}

TEST(PngFile, ReportsAFailedWriteAndTakesNothingAfterIt) {
  // With no room at all the constructor must already fail, so it has to write something itself.
  // The stream stays the test's to close.
  std::size_t none = 0;
  std::FILE* full = StreamTaking(none);
  EXPECT_THROW(TPngWriter(full, 4, 4), std::runtime_error);
  std::fclose(full);

  // The signature, the header and the palette take 81 bytes; the picture fails.
  std::size_t room = 100;
  std::FILE* file = StreamTaking(room);
  TPngWriter writer(file, 4, 4);
  const std::vector<std::uint8_t> row(PngRowBytes(4));
  // Finishing before the rows are written is refused, yet the writer must stay usable: the rows
  // below are expected to meet the full disk, not this error.
  EXPECT_THROW(writer.Finish(), std::logic_error);
  std::string failure;
  // Compressed data may be held back, so the 19 bytes left can run out in a WriteRow or not until
  // Finish; either will do.
  try {
    for (int y = 0; y < 4; ++y)
      writer.WriteRow(row.data());
    writer.Finish();
  } catch (const std::runtime_error& error) {
    failure = error.what();
  }
  EXPECT_EQ(failure, std::strerror(ENOSPC));
  // After a failed write both calls are refused as misuse, with logic_error in place of the
  // system's message.
  EXPECT_THROW(writer.WriteRow(row.data()), std::logic_error);
  EXPECT_THROW(writer.Finish(), std::logic_error);
  std::fclose(file);
}

}  // namespace
}  // namespace quendrel
