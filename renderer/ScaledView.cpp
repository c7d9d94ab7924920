#include "ScaledView.h"

#include <cstdint>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/Extended.h"

namespace quendrel {

// The product of the step and the old width is exact in extended precision for any width
// below 2¹¹, so for a factor that is a power of two the new step is delta / factor exactly.
std::optional<TView> ViewAtSize(const TView& view, int width, int height) {
  if (width <= 0 || height <= 0 || view.width <= 0)
    return std::nullopt;
  try {
    const double delta = StoreDouble(Extended{view.delta} * view.width / width);
    if (delta == 0 && view.delta != 0)
      return std::nullopt;
    return TView{view.a, view.b, delta, width, height};
  } catch (const EOverflow&) {
    return std::nullopt;
  }
}

std::optional<TView> ScaledView(const TView& view, int factor) {
  const std::int64_t width = std::int64_t{view.width} * factor;
  const std::int64_t height = std::int64_t{view.height} * factor;
  if (factor <= 0 || width > std::numeric_limits<int>::max() ||
      height > std::numeric_limits<int>::max())
    return std::nullopt;
  return ViewAtSize(view, static_cast<int>(width), static_cast<int>(height));
}

}  // namespace quendrel
