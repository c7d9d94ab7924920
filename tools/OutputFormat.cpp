#include "OutputFormat.h"

#include <cstdio>

#include "picturefile/BandedPng.h"
#include "picturefile/CountsFile.h"
#include "picturefile/OutputFile.h"
#include "picturefile/PngView.h"
#include "platform/core/Exceptions.h"
#include "renderer/BandSweep.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "tools/RenderOptions.h"

namespace quendrel {

namespace {

// A PNG is drawn a band at a time while it is written, in memory that grows with its width.
std::uint64_t PngMemory(int width, int height, int threads) {
  return TBandSweep::Memory(height) + TBandedPng::Memory(width, height, threads);
}

// The sweep's overflow is known before the first band is drawn; the bands leave out every
// pixel from there on.
bool RenderPng(const TRenderOptions& options, TOutputFile& output) {
  const TBandSweep sweep(options.a, options.b, options.delta, options.width, options.height,
                         options.kernel);
  TBandedPng png(sweep);
  output.Commit(
      [&](std::FILE* file) { png.Write(file, PngViewTexts(options.texts), options.threads); });
  return sweep.Overflows();
}

// Raw counts are drawn into memory, a byte a pixel.
std::uint64_t CountsMemory(int width, int height, int threads) {
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  return pixels + SweepMemory(height, threads);
}

// An overflow stops the sweep where the window's would stop, and what was drawn is written.
bool RenderCounts(const TRenderOptions& options, TOutputFile& output) {
  TCountRaster counts(options.width, options.height);
  const double b = options.b;
  bool overflowed = false;
  try {
    SweepCounts(options.a, [b] { return b; }, options.delta, counts,
                {.kernel = options.kernel, .threads = options.threads});
  } catch (const EOverflow&) {
    overflowed = true;
  }
  output.Commit([&](std::FILE* file) { WriteCounts(counts, file); });
  return overflowed;
}

const TOutputFormat Formats[] = {
    {"png", "quendrel.png", "the picture, unwritten pixels in the window's background", PngMemory,
     RenderPng},
    {"counts", "quendrel.counts",
     "W*H bytes, row-major, top row first, each the pixel's\n"
     "escape count 1...100, or 0 where nothing was written",
     CountsMemory, RenderCounts},
};

}  // namespace

const std::span<const TOutputFormat> OutputFormats = Formats;

const TOutputFormat* FindOutputFormat(std::string_view name) {
  for (const TOutputFormat& format : OutputFormats)
    if (name == format.name)
      return &format;
  return nullptr;
}

}  // namespace quendrel
