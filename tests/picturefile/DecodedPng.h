#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Color.h"

namespace quendrel {

// What libpng's reading side makes of a PNG, independently of the writer: its header, the texts
// ahead of the picture and the picture expanded to 8-bit RGB.
struct TDecodedPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  struct TText {
    std::string key;
    std::string value;
    int compression;
  };
  std::vector<TText> texts;
  std::vector<std::uint8_t> rgb;

  TColor Pixel(std::size_t x, std::size_t y) const;
};

// Raises std::runtime_error where libpng cannot read the file.
TDecodedPng Decode(const std::string& file);

// What write puts into a stream, as bytes.
std::string Written(const std::function<void(std::FILE*)>& write);

// A stream, unbuffered, that takes room bytes and fails every write after them with ENOSPC, as
// a full disk does.
std::FILE* StreamTaking(std::size_t& room);

}  // namespace quendrel
