#include "BandedPng.h"

#include <algorithm>

#include "renderer/SweepThreads.h"
#include "renderer/WorkerThreads.h"

namespace quendrel {

namespace {

// Bands of a few hundred rows keep the kernels' columns long enough to fill their vectors;
// a band of a very wide picture is kept below 64 MiB, down to a single row.
constexpr std::int64_t MostBandRows = 256;
constexpr std::int64_t BandBytes = 64 << 20;

// One band counted while the one before it is compressed: two bands of counts, and two of
// compressed runs, the other one being written meanwhile.
constexpr std::size_t Bands = 2;

// A band is compressed in runs of rows of about 128 KiB, as pigz compresses its blocks, so that
// the threads share a band's compression as they share its counting; each run, compressed on
// its own, costs the file a few dozen bytes of its new block's codes.
constexpr std::uint64_t RunBytes = 128 << 10;

int BandRowsFor(int width, int height) {
  const std::int64_t rows =
      std::clamp(BandBytes / std::max(width, 1), std::int64_t{1}, MostBandRows);
  return static_cast<int>(std::min(rows, std::int64_t{std::max(height, 1)}));
}

// The most rows of a run.
int RunRowsFor(int width, int bandRows) {
  const std::uint64_t rows = RunBytes / (std::uint64_t{PngRowBytes(width)} + 1);
  return static_cast<int>(std::clamp<std::uint64_t>(rows, 1, static_cast<unsigned>(bandRows)));
}

int RunsOf(int rows, int runRows) {
  return (rows + runRows - 1) / runRows;
}

// The runs share a band's rows evenly, none of them a remnant of a few rows.
int FirstRowOf(int run, int runs, int rows) {
  return static_cast<int>(std::int64_t{rows} * run / runs);
}

}  // namespace

TBandedPng::TBandedPng(const TBandSweep& sweep, int bandRows)
    : sweep_(sweep),
      bandRows_(bandRows > 0 ? bandRows : BandRowsFor(sweep.Width(), sweep.Height())),
      runRows_(RunRowsFor(sweep.Width(), bandRows_)),
      bands_(Bands, std::vector<std::uint8_t>(static_cast<std::size_t>(bandRows_) *
                                              static_cast<std::size_t>(sweep.Width()))),
      runs_(Bands * static_cast<std::size_t>(RunsOf(bandRows_, runRows_))) {
  for (TDeflatedRows& run : runs_)
    run.buffer.resize(static_cast<std::size_t>(DeflatedRowsBound(runRows_, sweep.Width())));
}

// The counts of two bands, the compressed runs of two, and zlib's state on each thread that
// compresses at once.
std::uint64_t TBandedPng::Memory(int width, int height, int threads) {
  const int bandRows = BandRowsFor(width, height);
  const int runRows = RunRowsFor(width, bandRows);
  const int runs = RunsOf(bandRows, runRows);
  const int compressing = std::min(std::clamp(threads, 1, MostSweepThreads), runs);
  return Bands * (std::uint64_t{static_cast<unsigned>(bandRows)} * static_cast<unsigned>(width) +
                  static_cast<unsigned>(runs) * DeflatedRowsBound(runRows, width)) +
         static_cast<unsigned>(compressing) * PngDeflateMemory() +
         TBandSweep::CountingMemory(bandRows, threads);
}

int TBandedPng::RowsOf(int band) const {
  return std::min(bandRows_, sweep_.Height() - band * bandRows_);
}

std::uint8_t* TBandedPng::CountsOf(int band) {
  return bands_[static_cast<std::size_t>(band) % Bands].data();
}

TDeflatedRows& TBandedPng::RunOf(int band, int run) {
  const std::size_t runs = runs_.size() / Bands;
  return runs_[static_cast<std::size_t>(band) % Bands * runs + static_cast<std::size_t>(run)];
}

int TBandedPng::RunsOfBand(int band) const {
  return RunsOf(RowsOf(band), runRows_);
}

// A task packs and compresses one run of a band, and holds nothing but the band's place: an
// earlier task's failure may end the writing while it runs.
void TBandedPng::Compress(int band, TTaskGroup& group) {
  const int runs = RunsOfBand(band);
  const bool lastBand = (band + 1) * std::int64_t{bandRows_} >= sweep_.Height();
  for (int run = 0; run < runs; ++run)
    group.Run([this, band, run, runs, lastBand] {
      const int width = sweep_.Width();
      const auto rowBytes = static_cast<std::size_t>(width);
      const int first = FirstRowOf(run, runs, RowsOf(band));
      const int rows = FirstRowOf(run + 1, runs, RowsOf(band)) - first;
      std::uint8_t* const counts = CountsOf(band) + static_cast<std::size_t>(first) * rowBytes;
      for (int row = 0; row < rows; ++row) {
        std::uint8_t* const line = counts + static_cast<std::size_t>(row) * rowBytes;
        PackPngRow({line, rowBytes}, line);
      }
      DeflatePngRows(counts, rowBytes, rows, width, lastBand && run == runs - 1, RunOf(band, run));
    });
}

// The threads count a band and compress the one before it while the calling thread writes the
// runs of the band before that, in order, and then joins them. The runs are cut where the
// band's size puts them, whatever the threads, so every number of threads writes the same
// bytes; a thread the system refuses only leaves more tasks to the others.
void TBandedPng::Write(std::FILE* file, std::span<const TPngText> texts, int threads,
                       const std::function<void(int rows)>& afterBand) {
  const int height = sweep_.Height();
  TPngWriter writer(file, sweep_.Width(), height, texts);
  TTaskGroup group(threads);
  const int bands = (height + bandRows_ - 1) / bandRows_;
  const auto count = [&](int band) {
    if (band < bands)
      sweep_.CountRows(band * bandRows_, RowsOf(band), CountsOf(band), group);
  };
  count(0);
  group.Wait();
  Compress(0, group);
  count(1);
  group.Wait();
  for (int band = 0; band < bands; ++band) {
    if (band + 1 < bands)
      Compress(band + 1, group);
    count(band + 2);
    for (int run = 0; run < RunsOfBand(band); ++run)
      writer.WriteDeflated(RunOf(band, run));
    if (afterBand)
      afterBand(band * bandRows_ + RowsOf(band));
    group.Wait();
  }
  writer.Finish();
}

}  // namespace quendrel
