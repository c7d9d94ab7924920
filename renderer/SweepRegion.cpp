#include "SweepRegion.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "Advance.h"
#include "BandColor.h"
#include "ParallelSweep.h"
#include "RowImaginaryParts.h"
#include "platform/core/Exceptions.h"

namespace quendrel {

namespace {

// The rows of a column computed together before they are written.
constexpr std::size_t ChunkRows = 1024;

class TColorWriter : public TCountTarget {
 public:
  explicit TColorWriter(TPixelTarget& target) : target_(target) {}
  int Width() const override { return target_.Width(); }
  int Height() const override { return target_.Height(); }
  void SetCount(int x, int y, int count) override { target_.SetPixel(x, y, BandColor(count)); }
  void SetColumnCounts(int x, int y, std::span<const std::uint8_t> counts) override {
    for (std::size_t k = 0; k < counts.size(); ++k)
      colors_[k] = BandColor(counts[k]);
    target_.SetColumnPixels(x, y, std::span(colors_.data(), counts.size()));
  }

 private:
  TPixelTarget& target_;
  std::array<TColor, ChunkRows> colors_;
};

// Positions run from 1 to the width and height inclusive and are used directly as X and Y:
// column 0 and row 0 are never written and the writes at X = width and Y = height fall off
// the target. The counters are 64-bit so that a width of INT_MAX still ends.
//
// The rows of a column are computed a chunk at a time and then written in order; a row that
// overflows raises EOverflow where its pixel would be written, after all rows above it. The
// Advance after every row, the last one included, is made before the chunk is computed, and
// an overflow there is raised once the row before it has been written.
void SweepOnOneThread(const TSweepOptions& options, double a, const TColumnStartSource& columnStart,
                      double delta, TCountTarget& target) {
  double cr = a;
  TRowImaginaryParts rows(delta);
  std::array<std::uint8_t, ChunkRows> counts;
  const std::int64_t width = target.Width();
  for (std::int64_t column = 1; column <= width; ++column) {
    rows.StartColumn(columnStart());
    const std::int64_t height = target.Height();
    rows.Reserve(height + 1);
    for (std::int64_t first = 0; first < height; first += std::int64_t{ChunkRows}) {
      const std::int64_t wanted = std::min(std::int64_t{ChunkRows}, height - first);
      const std::int64_t available = rows.Extend(first + wanted + 1) - first;
      const auto computed = static_cast<int>(std::min(wanted, available));
      EscapeCounts(options.kernel, cr, rows.Parts() + first, computed, counts.data(), nullptr,
                   options.stopRepeats);
      const auto chunk = std::span(counts.data(), static_cast<std::size_t>(computed));
      const auto overflowed = std::find(chunk.begin(), chunk.end(), 0);
      target.SetColumnCounts(static_cast<int>(column), static_cast<int>(first + 1),
                             {chunk.begin(), overflowed});
      if (overflowed != chunk.end() || available <= wanted)
        throw EOverflow();
    }
    cr = Advance(cr, delta);
  }
}

}  // namespace

void SweepCounts(double a, const TColumnStartSource& columnStart, double delta,
                 TCountTarget& target, const TSweepOptions& options) {
  if (options.threads > 1)
    ParallelSweepCounts(a, columnStart, delta, target, options);
  else
    SweepOnOneThread(options, a, columnStart, delta, target);
}

void SweepCountsWith(TEscapeKernel kernel, double a, const TColumnStartSource& columnStart,
                     double delta, TCountTarget& target) {
  SweepOnOneThread({.kernel = kernel}, a, columnStart, delta, target);
}

void SweepRegion(double a, const TColumnStartSource& columnStart, double delta,
                 TPixelTarget& target, const TSweepOptions& options) {
  if (options.threads > 1) {
    ParallelSweepRegion(a, columnStart, delta, target, options);
    return;
  }
  TColorWriter writer(target);
  SweepOnOneThread(options, a, columnStart, delta, writer);
}

std::uint64_t SweepMemory(int height, int threads) {
  const std::uint64_t parts =
      (static_cast<std::uint64_t>(std::max(height, 0)) + 1) * sizeof(double);
  return parts + (threads > 1 ? ParallelSweepMemory(threads) : 0);
}

TSweepExtent SweepExtent(double a, double b, double delta, int width, int height) {
  return {AdvanceTimes(a, delta, std::max(width, 1) - std::int64_t{1}),
          AdvanceTimes(b, delta, std::max(height, 1) - std::int64_t{1})};
}

}  // namespace quendrel
