#pragma once

#include "Color.h"

namespace quendrel {

// The surface a sweep draws on. Writes outside 0…Width()−1 × 0…Height()−1 are discarded.
class TPixelTarget {
 public:
  virtual ~TPixelTarget() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetPixel(int x, int y, TColor color) = 0;
};

}  // namespace quendrel
