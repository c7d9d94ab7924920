/*
 * Keeps pictures and grids of counts in memory as one flat array each, row after row. Single
 * writes go through a bounds test and then Index; runs of counts are instead clipped to the raster
 * once, so their loops need no test per element. Whatever falls outside is dropped silently, and
 * the sizes stay as the constructor set them.
 */
#include "Raster.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace quendrel {

namespace {

std::size_t CheckedArea(int width, int height) {
  // Runs in the constructors' initialisers, before the array is allocated: a negative side would
  // otherwise convert to a huge unsigned size. A side of zero passes and gives an empty raster.
  if (width < 0 || height < 0)
    throw std::invalid_argument("a raster's size cannot be negative");
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

bool Inside(int x, int y, int width, int height) {
  return x >= 0 && x < width && y >= 0 && y < height;
}

}  // namespace

TRaster::TRaster(int width, int height, TColor background)
    : width_(width), height_(height), pixels_(CheckedArea(width, height), background) {}

std::size_t TRaster::Index(int x, int y) const {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
         static_cast<std::size_t>(x);
}

void TRaster::SetPixel(int x, int y, TColor color) {
  if (Inside(x, y, width_, height_))
    pixels_[Index(x, y)] = color;
}

TCountRaster::TCountRaster(int width, int height)
    : width_(width), height_(height), counts_(CheckedArea(width, height), 0) {}

std::size_t TCountRaster::Index(int x, int y) const {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
         static_cast<std::size_t>(x);
}

void TCountRaster::SetCount(int x, int y, int count) {
  if (Inside(x, y, width_, height_))
    counts_[Index(x, y)] = static_cast<std::uint8_t>(count);
}

void TCountRaster::SetColumnCounts(int x, int y, std::span<const std::uint8_t> counts) {
  if (x < 0 || x >= width_)
    return;
  const int first = std::max(y, 0);
  // Summed in 64 bits, since y plus the length may exceed an int. With y = −2, five counts and
  // height 10, rows 0 to 2 are written from counts[2] to counts[4].
  const auto last = std::min<std::int64_t>(std::int64_t{y} + std::ssize(counts), height_);
  if (first >= last)
    return;
  const auto stride = static_cast<std::size_t>(width_);
  std::uint8_t* pixel = counts_.data() + Index(x, first);
  for (std::int64_t row = first; row < last; ++row, pixel += stride)
    *pixel = counts[static_cast<std::size_t>(row - y)];
}

// Row by row, so that each row of the raster is reached once for all the columns rather than
// once for each.
void TCountRaster::SetColumnsCounts(int x, int y, std::size_t rows,
                                    std::span<const std::uint8_t> counts) {
  // Keeps the division below from dividing by zero.
  if (rows == 0)
    return;
  const auto columns = static_cast<std::int64_t>(counts.size() / rows);
  const std::int64_t firstColumn = std::max(x, 0);
  const std::int64_t lastColumn = std::min<std::int64_t>(std::int64_t{x} + columns, width_);
  const int first = std::max(y, 0);
  const auto last =
      std::min<std::int64_t>(std::int64_t{y} + static_cast<std::int64_t>(rows), height_);
  for (std::int64_t row = first; row < last; ++row) {
    std::uint8_t* line = counts_.data() + Index(0, static_cast<int>(row));
    const std::uint8_t* column = counts.data() + (row - y);
    // The counts lie column after column, rows apart. With x = −1, rows = 3 and six counts, only k
    // = 0 remains, and it reads from offset 3, the second column.
    for (std::int64_t k = firstColumn; k < lastColumn; ++k)
      line[k] = column[static_cast<std::size_t>(k - x) * rows];
  }
}

}  // namespace quendrel
