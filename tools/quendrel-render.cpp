// quendrel-render: draws a view exactly as the window draws it and writes it as a PNG or as raw
// escape counts.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "AvailableMemory.h"
#include "RenderOptions.h"
#include "picturefile/BandedPng.h"
#include "picturefile/OutputFile.h"
#include "platform/core/Exceptions.h"
#include "renderer/BandSweep.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"

namespace {

using namespace quendrel;

// The extent is reached first, so that a view whose sweep overflows is told in one line, as
// a render of it would tell it.
void Describe(const TRenderOptions& options) {
  const TSweepExtent extent =
      SweepExtent(options.a, options.b, options.delta, options.width, options.height);
  const auto line = [](const char* name, double value) {
    std::printf("%-6s %.17g (%a)\n", name, value, value);
  };
  line("a", options.a);
  line("b", options.b);
  line("delta", options.delta);
  std::printf("size   %d x %d\n", options.width, options.height);
  std::printf("real   %.17g ... %.17g (columns 1 to %d)\n", options.a, extent.lastReal,
              options.width);
  std::printf("imag   %.17g ... %.17g (rows 1 to %d)\n", options.b, extent.lastImaginary,
              options.height);
  std::printf("Column 0 and row 0 are never drawn; column %d and row %d fall outside.\n",
              options.width, options.height);
}

void WriteCounts(const TCountRaster& counts, std::FILE* file) {
  std::fwrite(counts.Counts().data(), 1, counts.Counts().size(), file);
}

// What --help and --describe print must arrive whole, or the exit status says it did not.
int FlushedStandardOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout))
    return 0;
  std::cerr << "quendrel-render: cannot write the standard output: " << std::strerror(errno)
            << "\n";
  return 1;
}

// An error is told on one line: control characters in a quoted argument are shown as \xNN.
std::string OneLine(std::string_view message) {
  std::string line;
  for (const char character : message) {
    const auto code = static_cast<unsigned char>(character);
    if (code >= 0x20 && code != 0x7F) {
      line += character;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
    line += escaped;
  }
  return line;
}

// Draws the view: a PNG band by band as it is written, raw counts into memory first. An
// overflow stops the sweep, and what was drawn is still written before the overflow is
// reported. A size, the memory for it or a file that cannot be had is told before the sweep
// begins: everything the render holds is allocated first.
int Render(const TRenderOptions& options) {
  CheckPictureSize(options, AvailableMemory());
  TOutputFile output(options.output);
  const double b = options.b;
  const auto columnStart = [b] { return b; };
  bool overflowed = false;
  if (options.format == TOutputFormat::Png) {
    const TBandSweep sweep(options.a, b, options.delta, options.width, options.height);
    TBandedPng png(sweep);
    output.Commit([&](std::FILE* file) {
      RunOnThreads(options.threads, [&] { png.Write(file, PngViewTexts(options.texts)); });
    });
    overflowed = sweep.Overflows();
  } else {
    TCountRaster counts(options.width, options.height);
    try {
      SweepCounts(options.a, columnStart, options.delta, counts, {.threads = options.threads});
    } catch (const EOverflow&) {
      overflowed = true;
    }
    output.Commit([&](std::FILE* file) { WriteCounts(counts, file); });
  }
  if (overflowed) {
    std::cerr << EOverflow().Message() << ".\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A write beyond the file size limit fails with EFBIG and is told like any other failed
  // write, instead of ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    const TRenderOptions options = ParseRenderOptions({argv + 1, argv + argc});
    if (options.help || options.version) {
      std::fputs(options.help ? RenderUsage : RenderVersion, stdout);
      return FlushedStandardOutput();
    }
    if (options.describe) {
      Describe(options);
      return FlushedStandardOutput();
    }
    return Render(options);
  } catch (const EOverflow& overflow) {
    std::cerr << overflow.Message() << ".\n";
    return 1;
  } catch (const TUsageError& error) {
    std::cerr << "quendrel-render: " << OneLine(error.what()) << "\n";
    return 2;
  } catch (const std::bad_alloc&) {
    std::cerr << "quendrel-render: not enough memory for a picture of that size\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "quendrel-render: " << OneLine(error.what()) << "\n";
    return 1;
  }
}
