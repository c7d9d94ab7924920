#pragma once

#include <string>

#include "tools/RenderOptions.h"

namespace quendrel {

// --scale K draws the same region of the plane at K times the pixels in each direction: the
// size times K, a and b as they are, delta divided by K (as the window's high-resolution
// save does), its text in the PNG the shortest one of the new delta.

// K written in decimal digits alone, from 1 up; raises TUsageError for any other text.
int ParseScale(const std::string& text);

// Scales the view of the options by their scale; raises TUsageError where a side would pass
// 2147483647 pixels, the most a PNG can have, or delta would become zero.
void ApplyScale(TRenderOptions& options);

}  // namespace quendrel
