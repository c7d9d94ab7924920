// Whether a PNG shows exactly the picture of a counts file of the same size: every pixel the
// band colour of its count, or the window's background where the count is 0. Both are read a
// row at a time, so that pictures larger than the memory are compared too:
//   quendrel-png-matches-counts PICTURE.png PICTURE.counts
// Exit status 0 when they match, 1 when they differ (the first pixel that differs is told), 2
// when either cannot be read.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/core/Color.h"
#include "renderer/BandColor.h"

namespace {

using namespace quendrel;

// libpng jumps back to the setjmp of each of these on a failure; no object with a destructor
// lives in their frames.
bool ReadHeader(png_structp png, png_infop info, std::FILE* file) {
  if (setjmp(png_jmpbuf(png)) != 0)
    return false;
  png_init_io(png, file);
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  png_set_expand(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRow(png_structp png, std::vector<png_byte>& rgb) {
  if (setjmp(png_jmpbuf(png)) != 0)
    return false;
  png_read_row(png, rgb.data(), nullptr);
  return true;
}

int Compare(png_structp png, png_infop info, std::FILE* file, std::ifstream& counts) {
  if (!ReadHeader(png, info, file))
    return 2;
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  std::vector<png_byte> rgb(png_get_rowbytes(png, info));
  std::vector<char> row(width);
  for (png_uint_32 y = 0; y < height; ++y) {
    if (!ReadRow(png, rgb))
      return 2;
    if (!counts.read(row.data(), static_cast<std::streamsize>(width))) {
      std::fprintf(stderr, "the counts end before row %u\n", y);
      return 1;
    }
    for (png_uint_32 x = 0; x < width; ++x) {
      const int count = static_cast<unsigned char>(row[x]);
      const TColor expected = count == 0 ? clBtnFace : BandColor(count);
      const png_byte* pixel = rgb.data() + 3 * std::size_t{x};
      if (RgbColor(pixel[0], pixel[1], pixel[2]) != expected) {
        std::fprintf(stderr, "pixel (%u, %u) differs from its count %d\n", x, y, count);
        return 1;
      }
    }
  }
  if (counts.peek() != std::ifstream::traits_type::eof()) {
    std::fprintf(stderr, "the counts go on after the picture\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quendrel-png-matches-counts PICTURE.png PICTURE.counts\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  std::ifstream counts(argv[2], std::ios::binary);
  if (!file || !counts) {
    std::fprintf(stderr, "cannot open %s\n", !file ? argv[1] : argv[2]);
    return 2;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const int status = Compare(png, info, file, counts);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  if (status == 0)
    std::printf("the PNG shows the counts' picture\n");
  return status;
}
