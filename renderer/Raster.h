#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "CountTarget.h"
#include "platform/core/PixelTarget.h"

namespace quendrel {

// An in-memory picture of a fixed size, filled with a background colour until drawn on.
class TRaster : public TPixelTarget {
 public:
  TRaster(int width, int height, TColor background = clBtnFace);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetPixel(int x, int y, TColor color) override;
  TColor Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  const std::vector<TColor>& Pixels() const { return pixels_; }

 private:
  std::size_t Index(int x, int y) const;

  int width_;
  int height_;
  std::vector<TColor> pixels_;
};

// An in-memory grid of escape counts, 0 where nothing was written.
class TCountRaster : public TCountTarget {
 public:
  TCountRaster(int width, int height);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetCount(int x, int y, int count) override;
  // Write a column's counts at once, and those of neighbouring columns row by row.
  void SetColumnCounts(int x, int y, std::span<const std::uint8_t> counts) override;
  void SetColumnsCounts(int x, int y, std::size_t rows,
                        std::span<const std::uint8_t> counts) override;
  int Count(int x, int y) const { return counts_[Index(x, y)]; }
  const std::vector<std::uint8_t>& Counts() const { return counts_; }

 private:
  std::size_t Index(int x, int y) const;

  int width_;
  int height_;
  std::vector<std::uint8_t> counts_;
};

}  // namespace quendrel
