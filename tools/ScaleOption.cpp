/*
 * Reads the factor of --scale and turns the options' view into the enlarged one, with its refusals
 * made before the first assignment, so that an exception leaves the options as they were.
 */
#include "ScaleOption.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/core/ShortestText.h"
#include "platform/core/Utf8.h"
#include "renderer/ScaledView.h"

namespace quendrel {

int ParseScale(const std::string& text) {
  int scale = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
  if (text.empty() || text.front() == '-' || error != std::errc() ||
      end != text.data() + text.size() || scale < 1)
    throw TUsageError("--scale: '" + text + "' is not a whole number from 1 up");
  return scale;
}

void ApplyScale(TRenderOptions& options) {
  const std::string at = std::to_string(options.width) + "x" + std::to_string(options.height) +
                         " at " + std::to_string(options.scale) + " times";
  constexpr std::int64_t MostSide = std::numeric_limits<int>::max();
  // Multiplied in 64 bits, where two ints cannot overflow: 769 pixels at 3000000 times are
  // 2307000000, which is more than an int holds.
  if (std::int64_t{options.width} * options.scale > MostSide ||
      std::int64_t{options.height} * options.scale > MostSide)
    throw TUsageError("--scale: " + at + " has more than " + std::to_string(MostSide) +
                      " pixels a side");
  const auto scaled = ScaledView(
      {options.a, options.b, options.delta, options.width, options.height}, options.scale);
  const auto separator = SoleCharacterOf(options.texts.separator);
  const auto delta = scaled && separator ? ShortestText(scaled->delta, *separator) : std::nullopt;
  if (!delta)
    throw TUsageError("--scale: " + at + " makes delta zero");
  options.width = scaled->width;
  options.height = scaled->height;
  options.delta = scaled->delta;
  // The number and its text have to change together, or the text would still name the step before
  // scaling; a and b keep both.
  options.texts.delta = *delta;
}

}  // namespace quendrel
