#pragma once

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

// The texts a PNG of the view carries.
std::vector<TPngText> PngViewTexts(const TPngView& view);

// The view the PNG at path shows. Raises std::runtime_error naming the file where it cannot be
// read, is no PNG, or lacks one of the texts.
TPngView ReadPngView(const std::string& path);

}  // namespace quendrel
