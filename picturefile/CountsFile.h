#pragma once

#include <cstdio>

#include "renderer/Raster.h"

namespace quendrel {

// Writes the counts as they are held, a byte a pixel, row-major, top row first: each pixel's
// escape count 1 to 100, or 0 where nothing was written. A failure to write is the stream's.
void WriteCounts(const TCountRaster& counts, std::FILE* file);

}  // namespace quendrel
