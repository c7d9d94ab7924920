#include "BandedPng.h"

#include <algorithm>

#include "renderer/WorkerThreads.h"

namespace quendrel {

namespace {

// Bands of a few hundred rows keep the kernels' columns long enough to fill their vectors;
// a band of a very wide picture is kept below 64 MiB, down to a single row.
constexpr std::int64_t MostBandRows = 256;
constexpr std::int64_t BandBytes = 64 << 20;

// Two bands being counted while the one before them is written.
constexpr std::size_t Bands = 3;

int BandRowsFor(int width, int height) {
  const std::int64_t rows =
      std::clamp(BandBytes / std::max(width, 1), std::int64_t{1}, MostBandRows);
  return static_cast<int>(std::min(rows, std::int64_t{std::max(height, 1)}));
}

}  // namespace

TBandedPng::TBandedPng(const TBandSweep& sweep, int bandRows)
    : sweep_(sweep),
      bandRows_(bandRows > 0 ? bandRows : BandRowsFor(sweep.Width(), sweep.Height())),
      bands_(Bands, std::vector<std::uint8_t>(static_cast<std::size_t>(bandRows_) *
                                              static_cast<std::size_t>(sweep.Width()))) {}

std::uint64_t TBandedPng::Memory(int width, int height, int threads) {
  const int bandRows = BandRowsFor(width, height);
  return Bands * std::uint64_t{static_cast<unsigned>(bandRows)} * static_cast<unsigned>(width) +
         PngWriterMemory(width) + TBandSweep::CountingMemory(bandRows, threads);
}

// The workers count two bands while the calling thread packs and writes the two before them,
// each band's buffer taken for the next one to count as soon as it is written; then the calling
// thread joins the counting. The compression takes a thread only while it has rows to write.
void TBandedPng::Write(std::FILE* file, std::span<const TPngText> texts, int threads,
                       const std::function<void(int rows)>& afterBand) {
  const int width = sweep_.Width();
  const int height = sweep_.Height();
  const auto rowBytes = static_cast<std::size_t>(width);
  TPngWriter writer(file, width, height, texts);
  TTaskGroup group(threads);
  const int bands = (height + bandRows_ - 1) / bandRows_;
  const auto rowsOf = [&](int band) { return std::min(bandRows_, height - band * bandRows_); };
  const auto countsOf = [&](int band) {
    return bands_[static_cast<std::size_t>(band) % Bands].data();
  };
  int counted = 0;
  const auto countNext = [&] {
    if (counted < bands) {
      sweep_.CountRows(counted * bandRows_, rowsOf(counted), countsOf(counted), group);
      ++counted;
    }
  };
  const auto write = [&](int band) {
    for (int row = 0; row < rowsOf(band); ++row) {
      std::uint8_t* counts = countsOf(band) + static_cast<std::size_t>(row) * rowBytes;
      PackPngRow({counts, rowBytes}, counts);
      writer.WriteRow(counts);
    }
    if (afterBand)
      afterBand(band * bandRows_ + rowsOf(band));
  };
  countNext();
  countNext();
  group.Wait();
  for (int band = 0; band < bands; band += 2) {
    countNext();
    write(band);
    if (band + 1 < bands) {
      countNext();
      write(band + 1);
    }
    group.Wait();
  }
  writer.Finish();
}

}  // namespace quendrel
