#pragma once

#include <optional>

#include "ViewGeometry.h"

namespace quendrel {

// The same region of the plane at another size: the first column and row keep their points a
// and b, and the step shrinks as the width grows, delta · view.width / width, so that a picture
// of factor times the pixels in each direction has delta / factor. Nothing for a size that is
// not positive, or where the step would become zero and was not, or leave the double range.
std::optional<TView> ViewAtSize(const TView& view, int width, int height);

// The same region at factor times the pixels in each direction; nothing where a side would
// pass the largest int, or as for ViewAtSize.
std::optional<TView> ScaledView(const TView& view, int factor);

}  // namespace quendrel
