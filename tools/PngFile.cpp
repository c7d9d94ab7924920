/*
 * Copies a raster's colours into a packed RGB buffer, allocated in the constructor and reused by
 * each Write, and hands it whole to libpng's simplified write call.
 */
#include "PngFile.h"

#include <png.h>

#include <stdexcept>

namespace quendrel {

TPngWriter::TPngWriter(int width, int height)
    : width_(width),
      height_(height),
      rgb_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
           PngBufferBytesPerPixel) {}

void TPngWriter::Write(const TRaster& raster, std::FILE* file) {
  // The loop below writes through an unchecked iterator, so a larger raster would run past the
  // buffer's end.
  if (raster.Width() != width_ || raster.Height() != height_)
    throw std::invalid_argument("the raster is not of the PNG writer's size");
  auto byte = rgb_.begin();
  for (const TColor color : raster.Pixels()) {
    *byte++ = RedOf(color);
    *byte++ = GreenOf(color);
    *byte++ = BlueOf(color);
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGB;
  // The row stride of 0 tells libpng that the rows lie without padding.
  if (!png_image_write_to_stdio(&image, file, 0, rgb_.data(), 0, nullptr)) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw std::runtime_error(reason);
  }
}

}  // namespace quendrel
