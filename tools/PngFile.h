#pragma once

#include <cstdint>
#include <cstdio>

#include "renderer/Raster.h"

namespace quendrel {

// Whether WritePng takes a picture of this size: libpng refuses a side longer than a million
// pixels, and its writer is handed the whole image, three bytes a pixel, in a buffer below
// 4 GiB.
constexpr bool PngWritable(int width, int height) {
  constexpr std::int64_t MaxSide = 1'000'000;
  constexpr std::int64_t MaxBytes = 0xFFFF'FFFF;
  return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide &&
         std::int64_t{width} * height * 3 <= MaxBytes;
}

// Writes the raster as an 8-bit RGB PNG into the open file. Throws std::runtime_error when it
// cannot be written.
void WritePng(const TRaster& raster, std::FILE* file);

}  // namespace quendrel
