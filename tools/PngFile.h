#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "renderer/Raster.h"

namespace quendrel {

// Whether a PNG writer takes a picture of this size: libpng refuses a side longer than a
// million pixels, and its writer is handed the whole image, three bytes a pixel, in a buffer
// below 4 GiB.
constexpr bool PngWritable(int width, int height) {
  constexpr std::int64_t MaxSide = 1'000'000;
  constexpr std::int64_t MaxBytes = 0xFFFF'FFFF;
  return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide &&
         std::int64_t{width} * height * 3 <= MaxBytes;
}

// The bytes a pixel takes in the buffer that a PNG writer holds.
constexpr int PngBufferBytesPerPixel = 3;

// Writes rasters of one size as 8-bit RGB PNGs. Its buffer is taken when it is made, so that
// a picture beyond the memory fails before anything is drawn.
class TPngWriter {
 public:
  TPngWriter(int width, int height);

  // Writes the raster, of the writer's size, into the open file. Throws std::runtime_error
  // when it cannot be written.
  void Write(const TRaster& raster, std::FILE* file);

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace quendrel
