#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "picturefile/PngFile.h"

namespace quendrel {

// The view a PNG of Quendrel's shows, in texts it carries: the three numbers as they were
// written, in the window's fields or on quendrel-render's command line, and the decimal
// separator they are written with (UTF-8).
struct TPngView {
  std::string a;
  std::string b;
  std::string delta;
  std::string separator;
};

// The keys of those texts.
inline constexpr const char* PngViewKeyA = "Quendrel a";
inline constexpr const char* PngViewKeyB = "Quendrel b";
inline constexpr const char* PngViewKeyDelta = "Quendrel delta";
inline constexpr const char* PngViewKeySeparator = "Quendrel separator";

// The most bytes a text of the view holds, so that a view is read in memory of a fixed size.
// No argument that Linux passes to a program (on pages of 4 KiB) is longer, so whatever
// quendrel-render is given fits; only a field of the window can hold more.
inline constexpr std::size_t PngViewTextBytes = 128 * 1024;

// The texts a PNG of the view carries. Raises std::invalid_argument for a text longer than
// PngViewTextBytes, which no reader of views would take.
std::vector<TPngText> PngViewTexts(const TPngView& view);

// The view the PNG at path shows, read as a stream from its first byte to its IEND chunk.
// Raises std::runtime_error naming the file and what is wrong: the file cannot be read, is no
// PNG, is damaged or cut short, lacks one of the texts, or holds one twice, too long, or with a
// NUL character in it.
TPngView ReadPngView(const std::string& path);

// A PNG's view together with the size of its picture, as its IHDR chunk declares it: what draws
// the picture again.
struct TSizedPngView {
  TPngView texts;
  int width = 0;
  int height = 0;
};

// As ReadPngView, with the picture's size.
TSizedPngView ReadSizedPngView(const std::string& path);

}  // namespace quendrel
