#include "BandSweep.h"

#include <algorithm>
#include <vector>

#include "Advance.h"
#include "EscapeStep.h"
#include "SweepRegion.h"
#include "SweepThreads.h"

namespace quendrel {

namespace {

// The columns one task computes: enough to make a task's overhead small against its pixels,
// few enough that the cores share the slow columns inside the set. A task computes them into a
// tile of its own, column by column as the kernels count, and copies the tile's rows into the
// band: writing each count straight into its row, a row's length apart, would have every write
// miss the cache.
constexpr std::int64_t ColumnsPerTask = 32;

// Whether the first step of the iteration overflows: from z = 0 it stores cr into x and ci into
// y as they are, each on its own. A point whose first step does not overflow either escapes
// after it or has |cr|, |ci| < 2, and then no later store can overflow. So a pixel overflows
// exactly where the first step of its column's real part, or of its row's imaginary part, does.
bool FirstStepOverflows(double cr, double ci) {
  float x = 0;
  float y = 0;
  return !TryStep(x, y, cr, ci);
}

}  // namespace

// The stop is where SweepCountsWith raises EOverflow: before the first row of a column whose
// real part overflows, or in the first column, at the first row whose imaginary part does; as
// every column starts from b, the rows overflow alike in every column. An Advance overflows
// only from a coordinate beyond the single range, whose pixel has overflowed before: from one
// within it, the sum stays within DBL_MAX + 2¹²⁸, which rounds to DBL_MAX. So the pixels alone
// decide where the sweep stops.
TBandSweep::TBandSweep(double a, double b, double delta, int width, int height,
                       TEscapeKernel kernel)
    : a_(a),
      delta_(delta),
      width_(width),
      height_(height),
      kernel_(kernel),
      rows_(delta),
      stopColumn_(width + 1LL) {
  if (width <= 0 || height <= 0)
    return;
  rows_.StartColumn(b);
  rows_.Reserve(height);
  const std::int64_t rows = rows_.Extend(height);
  const double* const parts = rows_.Parts();
  const double* const overflowing =
      std::find_if(parts, parts + rows, [](double ci) { return FirstStepOverflows(0, ci); });
  const std::int64_t columnRows = overflowing - parts;  // the rows a column writes
  double cr = a;
  for (std::int64_t column = 1; column <= width; ++column) {
    if (FirstStepOverflows(cr, 0)) {
      StopAt(column, 0);
      return;
    }
    if (columnRows < height) {
      StopAt(column, columnRows);
      return;
    }
    cr = Advance(cr, delta);
  }
}

void TBandSweep::StopAt(std::int64_t column, std::int64_t rows) {
  stopColumn_ = column;
  stopRows_ = rows;
  overflows_ = true;
}

void TBandSweep::CountRows(int first, int rows, std::uint8_t* counts, int threads) const {
  TTaskGroup group(threads);
  CountRows(first, rows, counts, group);
  group.Wait();
}

// Rows 1 to height − 1 and columns 1 to width − 1 of the target are written; the sweep computes
// row height and column width as well, but their writes fall off the target.
void TBandSweep::CountRows(int first, int rows, std::uint8_t* counts, TTaskGroup& group) const {
  const std::int64_t top = std::max(first, 1);
  const std::int64_t bottom = std::min(std::int64_t{first} + rows, std::int64_t{height_});
  std::fill(counts, counts + std::int64_t{rows} * width_, std::uint8_t{0});
  const std::int64_t lastColumn =
      std::min(std::int64_t{width_} - 1, stopRows_ > 0 ? stopColumn_ : stopColumn_ - 1);
  if (top >= bottom || lastColumn < 1)
    return;
  const auto tileRows = static_cast<std::size_t>(bottom - top);
  const std::int64_t tasks = (lastColumn + ColumnsPerTask - 1) / ColumnsPerTask;
  RunForEachIndex(group, tasks, [=, this](std::int64_t task) {
    const std::int64_t begin = 1 + task * ColumnsPerTask;
    const std::int64_t end = std::min(begin + ColumnsPerTask, lastColumn + 1);
    const auto columns = static_cast<std::size_t>(end - begin);
    std::vector<std::uint8_t> tile(columns * tileRows, 0);
    double cr = AdvanceTimes(a_, delta_, begin - 1);
    for (std::int64_t x = begin; x < end; ++x) {
      if (x > begin)
        cr = Advance(cr, delta_);
      const std::int64_t last = x == stopColumn_ ? std::min(bottom, stopRows_ + 1) : bottom;
      if (last > top)
        EscapeCounts(kernel_, cr, rows_.Parts() + (top - 1), static_cast<int>(last - top),
                     tile.data() + static_cast<std::size_t>(x - begin) * tileRows);
    }
    for (std::size_t y = 0; y < tileRows; ++y) {
      std::uint8_t* row = counts + (top - first + static_cast<std::int64_t>(y)) * width_;
      for (std::size_t x = 0; x < columns; ++x)
        row[begin + static_cast<std::int64_t>(x)] = tile[x * tileRows + y];
    }
  });
}

std::uint64_t TBandSweep::Memory(int height) {
  return SweepMemory(height);
}

std::uint64_t TBandSweep::CountingMemory(int bandRows, int threads) {
  const auto workers = static_cast<std::uint64_t>(std::clamp(threads, 1, MostSweepThreads) - 1);
  return workers * (ColumnsPerTask * static_cast<std::uint64_t>(std::max(bandRows, 0)) +
                    WorkerThreadMemory());
}

}  // namespace quendrel
