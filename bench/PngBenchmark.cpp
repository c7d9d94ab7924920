// Time and size of writing the seahorse valley view, 4096 × 4096, as a PNG with each zlib level,
// strategy and row filter, against the 8-bit RGB PNG that libpng's simplified writer makes of
// the same picture; the table at the end is what the writer's compression was chosen from:
//   build/bench/quendrel-png-bench [--benchmark_repetitions=3]

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "BestTimeReporter.h"
#include "renderer/EscapeCount.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "tools/PngFile.h"

namespace quendrel::bench {
namespace {

struct TSetting {
  std::string name;
  TPngCompression compression;
};

std::vector<TSetting> Settings() {
  const struct {
    const char* name;
    int filters;
  } filters[] = {
      {"none", PNG_FILTER_NONE},
      {"up", PNG_FILTER_UP},
      {"paeth", PNG_FILTER_PAETH},
      {"adaptive", PNG_ALL_FILTERS},
  };
  const struct {
    const char* name;
    int level;
    int strategy;
  } zlibs[] = {
      {"level1", 1, Z_DEFAULT_STRATEGY},
      {"level3", 3, Z_DEFAULT_STRATEGY},
      {"level6", 6, Z_DEFAULT_STRATEGY},
      {"level9", 9, Z_DEFAULT_STRATEGY},
      {"rle", 1, Z_RLE},
      {"huffman", 1, Z_HUFFMAN_ONLY},
  };
  std::vector<TSetting> settings;
  for (const auto& filter : filters)
    for (const auto& zlib : zlibs)
      settings.push_back({std::string(filter.name) + "/" + zlib.name,
                          {zlib.level, zlib.strategy, filter.filters}});
  return settings;
}

const TCountRaster& Seahorse() {
  static const TCountRaster counts = [] {
    TCountRaster swept(4096, 4096);
    SweepCounts(
        -0.7525, [] { return 0.12; }, 3e-6, swept);
    return swept;
  }();
  return counts;
}

// A stream that counts the bytes written to it and keeps none.
class TNullFile {
 public:
  TNullFile() {
    const auto count = [](void* cookie, const char*, std::size_t size) -> ssize_t {
      *static_cast<std::size_t*>(cookie) += size;
      return static_cast<ssize_t>(size);
    };
    file_ = fopencookie(&bytes_, "wb", {nullptr, count, nullptr, nullptr});
    if (!file_)
      throw std::runtime_error("cannot open a stream");
  }
  ~TNullFile() { std::fclose(file_); }
  TNullFile(const TNullFile&) = delete;
  TNullFile& operator=(const TNullFile&) = delete;
  std::FILE* File() const { return file_; }
  double Bytes() const {
    std::fflush(file_);
    return static_cast<double>(bytes_);
  }

 private:
  std::size_t bytes_ = 0;
  std::FILE* file_;
};

void WriteIndexed(benchmark::State& state, const TPngCompression& compression) {
  const TCountRaster& counts = Seahorse();
  const auto width = static_cast<std::size_t>(counts.Width());
  std::vector<std::uint8_t> row(PngRowBytes(counts.Width()));
  double bytes = 0;
  for (auto _ : state) {
    TNullFile sink;
    TPngWriter writer(sink.File(), counts.Width(), counts.Height(), {}, compression);
    for (std::size_t y = 0; y < static_cast<std::size_t>(counts.Height()); ++y) {
      PackPngRow(std::span(counts.Counts()).subspan(y * width, width), row.data());
      writer.WriteRow(row.data());
    }
    writer.Finish();
    bytes = sink.Bytes();
  }
  state.counters["bytes"] = bytes;
}

// The picture's colours as 8-bit RGB, written by libpng's simplified writer with its defaults.
void WriteRgb(benchmark::State& state) {
  const TCountRaster& counts = Seahorse();
  double bytes = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(counts.Counts().size() * 3);
    for (const std::uint8_t count : counts.Counts()) {
      const TColor color = count == 0 ? clBtnFace : BandColor(count);
      rgb.insert(rgb.end(), {RedOf(color), GreenOf(color), BlueOf(color)});
    }
    TNullFile sink;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(counts.Width());
    image.height = static_cast<png_uint_32>(counts.Height());
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_stdio(&image, sink.File(), 0, rgb.data(), 0, nullptr))
      state.SkipWithError(image.message);
    bytes = sink.Bytes();
  }
  state.counters["bytes"] = bytes;
}

class TSettingsReporter : public TBestTimeReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    TBestTimeReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration)
        continue;
      const auto found = run.counters.find("bytes");
      if (found != run.counters.end())
        bytes_[run.run_name.function_name] = found->second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto rgb = milliseconds_.find("RgbPng");
    std::printf("\n%-24s %12s %12s %14s\n", "setting", "ms per view", "bytes", "RGB PNG / this");
    for (const auto& [name, milliseconds] : milliseconds_) {
      std::printf("%-24s %12.1f %12.0f", name.c_str(), milliseconds, bytes_[name]);
      if (rgb != milliseconds_.end())
        std::printf(" %14.2f", rgb->second / milliseconds);
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> bytes_;
};

}  // namespace
}  // namespace quendrel::bench

int main(int argc, char** argv) {
  using namespace quendrel::bench;
  InitializeInterleaved(argc, argv);
  Seahorse();
  for (const TSetting& setting : Settings())
    benchmark::RegisterBenchmark(("Indexed/" + setting.name).c_str(),
                                 [compression = setting.compression](benchmark::State& state) {
                                   WriteIndexed(state, compression);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  benchmark::RegisterBenchmark("RgbPng", WriteRgb)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  TSettingsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
