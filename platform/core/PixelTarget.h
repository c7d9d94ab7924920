#pragma once

#include <span>

#include "Color.h"

namespace quendrel {

// The surface a sweep draws on. Writes outside 0…Width()−1 × 0…Height()−1 are discarded.
class TPixelTarget {
 public:
  virtual ~TPixelTarget() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetPixel(int x, int y, TColor color) = 0;

  // Writes pixels of column x from row y down, exactly as SetPixel would one after the other;
  // a target may write them faster together.
  virtual void SetColumnPixels(int x, int y, std::span<const TColor> colors) {
    for (const TColor color : colors)
      SetPixel(x, y++, color);
  }
};

}  // namespace quendrel
