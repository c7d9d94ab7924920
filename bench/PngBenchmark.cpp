// Time and size of writing the seahorse valley view, 4096 × 4096, as a PNG with each zlib level,
// strategy and row filter, against the 8-bit RGB PNG that libpng's simplified writer makes of
// the same picture; the first table at the end is what the writer's compression was chosen
// from. The second shows what writing the PNG adds to drawing the view in bands, on one thread
// and on all, against drawing it into memory column by column and writing it then:
//   build/bench/quendrel-png-bench [--benchmark_repetitions=3]

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "BestTimeReporter.h"
#include "picturefile/BandedPng.h"
#include "picturefile/PngFile.h"
#include "renderer/BandColor.h"
#include "renderer/BandSweep.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "renderer/SweepThreads.h"

namespace quendrel::bench {
namespace {

// The name ends up in the benchmark's name and so labels its row in the final table.
struct TSetting {
  std::string name;
  TPngCompression compression;
};

// Crosses the four filters with the six zlib settings into 24 entries, named filter first, such as
// "paeth/rle".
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

// The raster sweep and the band sweeps share these values, so that their times and sizes belong to
// the same picture.
constexpr double SeahorseA = -0.7525;
constexpr double SeahorseB = 0.12;
constexpr double SeahorseDelta = 3e-6;
constexpr int SeahorseSide = 4096;

// Swept once, on the first call, and shared afterwards. Main calls it before the benchmarks run,
// which keeps the sweep out of the first timed loop that uses it.
const TCountRaster& Seahorse() {
  static const TCountRaster counts = [] {
    TCountRaster swept(SeahorseSide, SeahorseSide);
    SweepCounts(
        SeahorseA, [] { return SeahorseB; }, SeahorseDelta, swept);
    return swept;
  }();
  return counts;
}

// A stream that counts the bytes written to it and keeps none.
class TNullFile {
 public:
  // The stream's cookie is the address of bytes_, so the object has to stay where it is while the
  // stream is open.
  TNullFile() {
    const auto count = [](void* cookie, const char*, std::size_t size) -> ssize_t {
      *static_cast<std::size_t*>(cookie) += size;
      // Reporting the full size tells stdio that everything was written; a smaller number would
      // count as a write error.
      return static_cast<ssize_t>(size);
    };
    file_ = fopencookie(&bytes_, "wb", {nullptr, count, nullptr, nullptr});
    if (!file_)
      throw std::runtime_error("cannot open a stream");
  }
  ~TNullFile() { std::fclose(file_); }
  // A copy would close the same stream a second time, and its stream would still count into the
  // first object.
  TNullFile(const TNullFile&) = delete;
  TNullFile& operator=(const TNullFile&) = delete;
  std::FILE* File() const { return file_; }
  // Stdio may still hold bytes in its buffer that have not reached the counting function, hence
  // the flush before the total is read.
  double Bytes() const {
    std::fflush(file_);
    return static_cast<double>(bytes_);
  }

 private:
  std::size_t bytes_ = 0;
  std::FILE* file_;
};

// The time covers packing the rows as well as compressing them. Sink and writer are made anew in
// each pass, so that bytes is the size of one whole file and not a running sum.
void WriteIndexed(benchmark::State& state, const TPngCompression& compression) {
  const TCountRaster& counts = Seahorse();
  const auto width = static_cast<std::size_t>(counts.Width());
  std::vector<std::uint8_t> row(PngRowBytes(counts.Width()));
  double bytes = 0;
  for (auto _ : state) {
    TNullFile sink;
    TPngWriter writer(sink.File(), counts.Width(), counts.Height(), {}, compression);
    for (std::size_t y = 0; y < static_cast<std::size_t>(counts.Height()); ++y) {
      // The counts lie row after row: row 2 of the 4096-wide picture starts at 2 × 4096 = 8192.
      PackPngRow(std::span(counts.Counts()).subspan(y * width, width), row.data());
      writer.WriteRow(row.data());
    }
    // Finish comes before the size is taken, so that whatever it still writes is counted.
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
    // Three bytes a pixel, 4096 × 4096 × 3 = 50,331,648 in all, reserved at once. Building this
    // array is part of the measured time.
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
    // The first 0 keeps libpng from converting to 8 bits, which the data already has; the second,
    // the row stride, means that the rows are packed end to end.
    if (!png_image_write_to_stdio(&image, sink.File(), 0, rgb.data(), 0, nullptr))
      state.SkipWithError(image.message);
    bytes = sink.Bytes();
  }
  state.counters["bytes"] = bytes;
}

// The bands drawn as the PNG writer takes them, without it.
void DrawBands(benchmark::State& state, int threads) {
  for (auto _ : state) {
    const TBandSweep sweep(SeahorseA, SeahorseB, SeahorseDelta, SeahorseSide, SeahorseSide);
    // One band of 4096 × 256 = 1,048,576 counts, overwritten by each band in turn.
    std::vector<std::uint8_t> band(static_cast<std::size_t>(SeahorseSide) * 256);
    // The side is a multiple of 256, so the 16 bands, from row 0 to row 3840, are all full.
    for (int first = 0; first < SeahorseSide; first += 256)
      sweep.CountRows(first, 256, band.data(), threads);
    // Nothing reads the band afterwards; this keeps the compiler from treating the drawing as dead
    // work.
    benchmark::DoNotOptimize(band.data());
  }
}

// Its bytes show what compressing the runs of rows apart costs against Indexed/none/rle.
void DrawBandsIntoPng(benchmark::State& state, int threads) {
  double bytes = 0;
  for (auto _ : state) {
    const TBandSweep sweep(SeahorseA, SeahorseB, SeahorseDelta, SeahorseSide, SeahorseSide);
    TBandedPng png(sweep);
    TNullFile sink;
    png.Write(sink.File(), {}, threads);
    bytes = sink.Bytes();
  }
  state.counters["bytes"] = bytes;
}

// The raster is allocated in each pass, so its cost is in the time. No bytes counter is set, which
// keeps this benchmark out of the first table.
void DrawIntoMemoryThenPng(benchmark::State& state) {
  for (auto _ : state) {
    TCountRaster counts(SeahorseSide, SeahorseSide);
    SweepCounts(
        SeahorseA, [] { return SeahorseB; }, SeahorseDelta, counts);
    TNullFile sink;
    WritePng(counts, sink.File());
  }
}

// Adds the file sizes to the times the base class keeps. Both maps are keyed by benchmark name,
// and Finalize joins them into the two tables.
class TSettingsReporter : public TBestTimeReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    TBestTimeReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates such as the mean over repetitions are passed over, as in the base class.
      if (run.run_type != Run::RT_Iteration)
        continue;
      const auto found = run.counters.find("bytes");
      // The base class appends a benchmark's arguments to its key and this line does not. The keys
      // agree because the benchmarks here are registered without arguments and carry their
      // variants in the name itself.
      if (found != run.counters.end())
        bytes_[run.run_name.function_name] = found->second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    // A filter on the command line may leave RgbPng out; the ratio column then stays empty.
    const auto rgb = milliseconds_.find("RgbPng");
    std::printf("\n%-24s %12s %12s %14s\n", "setting", "ms per view", "bytes", "RGB PNG / this");
    for (const auto& [name, milliseconds] : milliseconds_) {
      if (!bytes_.contains(name))
        continue;
      std::printf("%-24s %12.1f %12.0f", name.c_str(), milliseconds, bytes_[name]);
      if (rgb != milliseconds_.end())
        std::printf(" %14.2f", rgb->second / milliseconds);
      std::printf("\n");
    }

    const auto inMemory = milliseconds_.find("Seahorse/InMemoryThenPng");
    std::printf("\n%-8s %14s %14s %12s %20s\n", "threads", "bands ms", "bands+PNG ms", "PNG share",
                "in memory / banded");
    // The thread count is what follows the last slash: "Seahorse/BandsIntoPng/8" gives "8" and is
    // paired with "Seahorse/Bands/8". A row is left out when its partner or the in-memory run was
    // not measured.
    for (const auto& [name, milliseconds] : milliseconds_) {
      if (!name.starts_with("Seahorse/BandsIntoPng/"))
        continue;
      const std::string threads = name.substr(name.rfind('/') + 1);
      const auto bands = milliseconds_.find("Seahorse/Bands/" + threads);
      if (bands == milliseconds_.end() || inMemory == milliseconds_.end())
        continue;
      // With 300 ms for the bands, 400 ms with the PNG and 500 ms in memory, the share is 100 × (1
      // - 300 / 400) = 25% and the last ratio 500 / 400 = 1.25.
      std::printf("%-8s %14.1f %14.1f %11.1f%% %20.2f\n", threads.c_str(), bands->second,
                  milliseconds, 100 * (1 - bands->second / milliseconds),
                  inMemory->second / milliseconds);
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
  // The benchmarks run after this loop, when the settings are gone, so each lambda holds its own
  // copy of the compression.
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
  const int cores = quendrel::DefaultSweepThreads();
  using TDraw = void (*)(benchmark::State&, int);
  // Finalize finds these results by name, so a change here has to be made there too.
  const std::pair<const char*, TDraw> draws[] = {{"Seahorse/Bands", DrawBands},
                                                 {"Seahorse/BandsIntoPng", DrawBandsIntoPng}};
  // Where cores is 1, both rounds register the same name, and the reporter keeps the better time
  // under it.
  for (const auto& [name, draw] : draws)
    for (const int threads : {1, cores})
      benchmark::RegisterBenchmark(
          (std::string(name) + "/" + std::to_string(threads)).c_str(),
          [draw = draw, threads](benchmark::State& state) { draw(state, threads); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
  benchmark::RegisterBenchmark("Seahorse/InMemoryThenPng", DrawIntoMemoryThenPng)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  TSettingsReporter reporter;
  // At the end of the run the library calls the reporter's Finalize, which prints the tables.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
