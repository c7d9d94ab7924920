#include "PngFile.h"

#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace quendrel {

void WritePng(const TRaster& raster, std::FILE* file) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(raster.Pixels().size() * 3);
  for (const TColor color : raster.Pixels()) {
    rgb.push_back(RedOf(color));
    rgb.push_back(GreenOf(color));
    rgb.push_back(BlueOf(color));
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(raster.Width());
  image.height = static_cast<png_uint_32>(raster.Height());
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr)) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw std::runtime_error(reason);
  }
}

}  // namespace quendrel
