#include "BandedPng.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>

#include <algorithm>

namespace quendrel {

namespace {

// Bands of a few hundred rows keep the kernels' columns long enough to fill their vectors;
// a band of a very wide picture is kept below 64 MiB, down to a single row.
constexpr std::int64_t MostBandRows = 256;
constexpr std::int64_t BandBytes = 64 << 20;

// One band being drawn, one being written and one ready in between.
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

std::uint64_t TBandedPng::Memory(int width, int height) {
  return Bands * std::uint64_t{static_cast<unsigned>(BandRowsFor(width, height))} *
             static_cast<unsigned>(width) +
         PngWriterMemory(width);
}

// One band is drawn at a time, on all cores, while the one before it is written; the pipeline
// lets a band in only while fewer than Bands are under way, and they leave it in order, so band
// k finds the buffer of band k − Bands free.
void TBandedPng::Write(std::FILE* file, std::span<const TPngText> texts,
                       const std::function<void(int rows)>& afterBand) {
  const int width = sweep_.Width();
  const int height = sweep_.Height();
  const auto rowBytes = static_cast<std::size_t>(width);
  TPngWriter writer(file, width, height, texts);
  struct TBand {
    int first;
    int rows;
    std::uint8_t* counts;
  };
  int next = 0;
  std::size_t taken = 0;
  const auto nextBand = [&](tbb::flow_control& control) {
    if (next >= height) {
      control.stop();
      return TBand{};
    }
    const TBand band{next, std::min(bandRows_, height - next), bands_[taken++ % Bands].data()};
    next += band.rows;
    return band;
  };
  const auto draw = [&](const TBand& band) {
    sweep_.CountRows(band.first, band.rows, band.counts);
    tbb::parallel_for(0, band.rows, [&](int row) {
      std::uint8_t* counts = band.counts + static_cast<std::size_t>(row) * rowBytes;
      PackPngRow({counts, rowBytes}, counts);
    });
    return band;
  };
  const auto write = [&](const TBand& band) {
    for (int row = 0; row < band.rows; ++row)
      writer.WriteRow(band.counts + static_cast<std::size_t>(row) * rowBytes);
    if (afterBand)
      afterBand(band.first + band.rows);
  };
  constexpr auto InOrder = tbb::filter_mode::serial_in_order;
  tbb::parallel_pipeline(Bands, tbb::make_filter<void, TBand>(InOrder, nextBand) &
                                    tbb::make_filter<TBand, TBand>(InOrder, draw) &
                                    tbb::make_filter<TBand, void>(InOrder, write));
  writer.Finish();
}

}  // namespace quendrel
