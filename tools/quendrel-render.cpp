// quendrel-render: draws a view into memory, exactly as the window draws it, and writes it
// as a PNG or as raw escape counts.

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "PngFile.h"
#include "RenderOptions.h"
#include "platform/core/Exceptions.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"

namespace {

using namespace quendrel;

void Describe(const TRenderOptions& options) {
  const auto line = [](const char* name, double value) {
    std::printf("%-6s %.17g (%a)\n", name, value, value);
  };
  line("a", options.a);
  line("b", options.b);
  line("delta", options.delta);
  std::printf("size   %d x %d\n", options.width, options.height);
  const TSweepExtent extent =
      SweepExtent(options.a, options.b, options.delta, options.width, options.height);
  std::printf("real   %.17g ... %.17g (columns 1 to %d)\n", options.a, extent.lastReal,
              options.width);
  std::printf("imag   %.17g ... %.17g (rows 1 to %d)\n", options.b, extent.lastImaginary,
              options.height);
  std::printf("Column 0 and row 0 are never drawn; column %d and row %d fall outside.\n",
              options.width, options.height);
}

// Writes through a temporary file beside the target, so that a failed write never leaves a
// partial file under the requested name.
template <typename Write>
void WriteAtomically(const std::string& path, Write write) {
  const std::string temporary = path + ".part";
  try {
    write(temporary);
    std::filesystem::rename(temporary, path);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

void WriteCounts(const TCountRaster& counts, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(counts.Counts().data()),
             static_cast<std::streamsize>(counts.Counts().size()));
  file.close();
  if (!file)
    throw std::runtime_error("cannot write " + path);
}

// Sweeps the view into memory; an overflow stops the sweep, and what was drawn is still
// written before the overflow is reported.
int Render(const TRenderOptions& options) {
  const double b = options.b;
  const auto columnStart = [b] { return b; };
  bool overflowed = false;
  if (options.format == TOutputFormat::Png) {
    TRaster raster(options.width, options.height);
    try {
      SweepRegion(options.a, columnStart, options.delta, raster);
    } catch (const EOverflow&) {
      overflowed = true;
    }
    WriteAtomically(options.output, [&](const std::string& path) { WritePng(raster, path); });
  } else {
    TCountRaster counts(options.width, options.height);
    try {
      SweepCounts(options.a, columnStart, options.delta, counts);
    } catch (const EOverflow&) {
      overflowed = true;
    }
    WriteAtomically(options.output, [&](const std::string& path) { WriteCounts(counts, path); });
  }
  if (overflowed) {
    std::cerr << EOverflow().Message() << ".\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const TRenderOptions options = ParseRenderOptions({argv + 1, argv + argc});
    if (options.help) {
      std::fputs(RenderUsage, stdout);
      return 0;
    }
    if (options.describe) {
      Describe(options);
      return 0;
    }
    return Render(options);
  } catch (const TUsageError& error) {
    std::cerr << "quendrel-render: " << error.what() << "\n";
    return 2;
  } catch (const std::bad_alloc&) {
    std::cerr << "quendrel-render: not enough memory for a picture of that size\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "quendrel-render: " << error.what() << "\n";
    return 1;
  }
}
