// libFuzzer target: a view drawn in bands of rows must hold exactly what the column-by-column
// sweep draws into memory, and overflow where it does. The input holds the bits of a, b and
// delta (eight bytes each, as the machine stores a double) and one byte each for the width,
// the height and the rows a band.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/Exceptions.h"
#include "renderer/BandSweep.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"

namespace {

using namespace quendrel;

double DoubleAt(const std::uint8_t* data) {
  double value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// Sizes from 1 to 40, and bands from 1 row to more than the height.
int SizeAt(const std::uint8_t* data) {
  return *data % 40 + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 * sizeof(double) + 3)
    return 0;
  const double a = DoubleAt(data);
  const double b = DoubleAt(data + 8);
  const double delta = DoubleAt(data + 16);
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(delta))
    return 0;
  const int width = SizeAt(data + 24);
  const int height = SizeAt(data + 25);
  const int bandRows = SizeAt(data + 26);

  TCountRaster swept(width, height);
  bool overflowed = false;
  try {
    SweepCounts(
        a, [b] { return b; }, delta, swept);
  } catch (const EOverflow&) {
    overflowed = true;
  }
  const TBandSweep sweep(a, b, delta, width, height);
  std::vector<std::uint8_t> counts(swept.Counts().size(), 0xFF);
  for (int first = 0; first < height; first += bandRows)
    sweep.CountRows(
        first, std::min(bandRows, height - first),
        counts.data() + static_cast<std::size_t>(first) * static_cast<std::size_t>(width));
  if (sweep.Overflows() == overflowed && counts == swept.Counts())
    return 0;
  const auto differs = std::mismatch(counts.begin(), counts.end(), swept.Counts().begin());
  const auto at = static_cast<std::size_t>(differs.first - counts.begin());
  std::fprintf(
      stderr,
      "a = %a, b = %a, delta = %a, %d x %d in bands of %d: %s; pixel (%zu, %zu) %d, "
      "the column sweep %s, %d\n",
      a, b, delta, width, height, bandRows, sweep.Overflows() ? "overflows" : "no overflow",
      at % static_cast<std::size_t>(width), at / static_cast<std::size_t>(width),
      differs.first != counts.end() ? *differs.first : -1, overflowed ? "overflows" : "no overflow",
      differs.first != counts.end() ? *differs.second : -1);
  std::abort();
}
