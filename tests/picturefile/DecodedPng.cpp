/*
 * Reads PNGs back through libpng and provides the streams that tests write them to. Decode owns
 * libpng's structures and has DecodeWith fill the result; a failure in libpng jumps back into
 * DecodeWith, comes out as false and is raised once the structures are destroyed. Written gathers
 * a writer's output in memory, and StreamTaking gives a writer a stream that runs full.
 */
#include "tests/picturefile/DecodedPng.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace quendrel {

namespace {

// png_error does not return, so the copy never reads past the end of the view.
void ReadFromMemory(png_structp png, png_bytep data, std::size_t size) {
  auto& rest = *static_cast<std::string_view*>(png_get_io_ptr(png));
  if (size > rest.size())
    png_error(png, "the PNG ends early");
  std::memcpy(data, rest.data(), size);
  rest.remove_prefix(size);
}

// libpng jumps back to the setjmp here on a failure; no object of this frame with a destructor
// lives across a call of libpng.
bool DecodeWith(png_structp png, png_infop info, std::string_view& bytes, TDecodedPng& decoded) {
  if (setjmp(png_jmpbuf(png)) != 0)
    return false;
  png_set_read_fn(png, &bytes, ReadFromMemory);
  // Without this, libpng's default limits would refuse a picture 1,000,003 pixels wide.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &decoded.width, &decoded.height, &decoded.bitDepth, &decoded.colorType,
               &interlace, nullptr, nullptr);
  png_textp texts = nullptr;
  // png_read_info stops at the first IDAT, so a text placed after the picture is not counted here.
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int k = 0; k < count; ++k)
    decoded.texts.push_back({texts[k].key, texts[k].text, texts[k].compression});
  png_set_expand(png);
  // The row size must be asked for after this call, which applies the expansion: 33 palette pixels
  // of 4 bits fill 17 bytes packed but 99 as RGB.
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  decoded.rgb.resize(rowBytes * decoded.height);
  for (png_uint_32 y = 0; y < decoded.height; ++y)
    png_read_row(png, decoded.rgb.data() + rowBytes * y, nullptr);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

TColor TDecodedPng::Pixel(std::size_t x, std::size_t y) const {
  // Assumes that the picture expanded to three bytes a pixel, and that x and y lie inside it.
  const std::uint8_t* pixel = rgb.data() + (y * width + x) * 3;
  return RgbColor(pixel[0], pixel[1], pixel[2]);
}

TDecodedPng Decode(const std::string& file) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string_view bytes = file;
  TDecodedPng decoded;
  const bool read = DecodeWith(png, info, bytes, decoded);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read)
    throw std::runtime_error("libpng cannot read the PNG");
  return decoded;
}

std::string Written(const std::function<void(std::FILE*)>& write) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  // The buffer and size of a memory stream are valid once it is closed or flushed, so closing
  // comes first; the buffer is then the caller's to free.
  const auto close = [&] {
    std::fclose(file);
    std::string bytes(buffer, size);
    std::free(buffer);
    return bytes;
  };
  try {
    write(file);
  } catch (...) {
    close();
    throw;
  }
  return close();
}

// The stream counts room itself down, so that variable must outlive it.
std::FILE* StreamTaking(std::size_t& room) {
  const auto write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
    auto& left = *static_cast<std::size_t*>(cookie);
    if (size > left) {
      errno = ENOSPC;
      return -1;
    }
    static_cast<void>(data);
    left -= size;
    return static_cast<ssize_t>(size);
  };
  std::FILE* file = fopencookie(&room, "wb", {nullptr, write, nullptr, nullptr});
  // With a buffer, a refused write might not show until a later flush or fclose.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

}  // namespace quendrel
