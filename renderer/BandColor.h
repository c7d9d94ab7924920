#pragma once

#include <array>
#include <cstddef>

#include "platform/core/Color.h"

namespace quendrel {

// The colour of a count, 1 to MaxIterations, in bands of ten from red (1–9) to lime (90–99);
// black at the limit. Inline, as the sweep asks it once for every pixel.
inline TColor BandColor(int count) {
  static constexpr std::array<TColor, 11> bands = {
      clRed, clGreen, clOlive, clNavy, clYellow, clTeal, clGray, clSilver, clAqua, clLime, clBlack,
  };
  return bands[static_cast<std::size_t>(count / 10)];
}

}  // namespace quendrel
