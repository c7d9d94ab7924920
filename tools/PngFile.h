#pragma once

#include <string>

#include "renderer/Raster.h"

namespace quendrel {

// Writes the raster as an 8-bit RGB PNG. Throws std::runtime_error when the file cannot be
// written.
void WritePng(const TRaster& raster, const std::string& path);

}  // namespace quendrel
