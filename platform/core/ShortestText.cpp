#include "ShortestText.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Exceptions.h"
#include "Extended.h"
#include "TextToFloat.h"
#include "Utf8.h"

namespace quendrel {

namespace {

// A decimal number as digits (no leading zero) and the power of ten of the first digit.
struct TDecimal {
  std::string digits;
  int exponent;
};

// The positive value rounded to a number of significant digits, correctly, by the C library.
TDecimal Rounded(double magnitude, int significant) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", significant - 1, magnitude);
  const std::string written = text;
  const auto e = written.find('e');
  std::string digits = written.substr(0, 1);
  if (significant > 1)
    digits += written.substr(2, e - 2);
  return {digits, std::stoi(written.substr(e + 1))};
}

// The decimals with as many digits next to a rounded one, one unit of its last digit below and
// above, each with its own first digit's power of ten.
TDecimal Neighbour(const TDecimal& decimal, int direction) {
  const std::uint64_t digits = std::stoull(decimal.digits) + static_cast<std::uint64_t>(direction);
  std::string written = std::to_string(digits);
  const int exponent =
      decimal.exponent + static_cast<int>(written.size()) - static_cast<int>(decimal.digits.size());
  return {written, exponent};
}

std::string WithoutTrailingZeros(std::string digits) {
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  return digits;
}

std::string FixedText(const std::string& digits, int exponent, const std::string& separator) {
  const int count = static_cast<int>(digits.size());
  if (exponent >= count - 1)
    return digits + std::string(static_cast<std::size_t>(exponent - count + 1), '0');
  if (exponent >= 0)
    return digits.substr(0, static_cast<std::size_t>(exponent + 1)) + separator +
           digits.substr(static_cast<std::size_t>(exponent + 1));
  return "0" + separator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

std::string ScientificText(const std::string& digits, int exponent, const std::string& separator) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1)
    text += separator + digits.substr(1);
  return text + "E" + std::to_string(exponent);
}

// The fixed form, or the scientific one where printf's %g would choose it for as many digits:
// for a first digit's power of ten below −4 or from the number of digits on.
std::string TextOf(const TDecimal& decimal, const std::string& separator) {
  const std::string digits = WithoutTrailingZeros(decimal.digits);
  if (decimal.exponent < -4 || decimal.exponent >= static_cast<int>(digits.size()))
    return ScientificText(digits, decimal.exponent, separator);
  return FixedText(digits, decimal.exponent, separator);
}

bool ReadsAs(const std::string& text, char32_t separator, double value) {
  const auto read = TextToFloat(text, separator);
  if (!read)
    return false;
  try {
    return std::bit_cast<std::uint64_t>(StoreDouble(*read)) == std::bit_cast<std::uint64_t>(value);
  } catch (const EOverflow&) {
    return false;
  }
}

}  // namespace

// A text of n significant digits that reads as the value lies next to the value rounded to n
// digits: the conversion is monotonic and errs by less than a unit of the double's last place,
// so it is that rounding or one of its two neighbours. With 19 digits (the most whose whole
// number the conversion takes in exactly) the rounding lies within 10⁻¹⁸ of the value, far
// inside the interval of texts that read as it, so the search ends there at the latest.
std::optional<std::string> ShortestText(double value, char32_t separator) {
  if (!std::isfinite(value))
    return std::nullopt;
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0)
    return sign + "0";
  const std::string separatorText = Utf8Of(separator);
  const double magnitude = std::fabs(value);
  for (int significant = 1; significant <= 19; ++significant) {
    const TDecimal nearest = Rounded(magnitude, significant);
    for (const TDecimal& candidate : {nearest, Neighbour(nearest, -1), Neighbour(nearest, 1)}) {
      if (candidate.digits == "0")
        continue;
      const std::string text = sign + TextOf(candidate, separatorText);
      if (ReadsAs(text, separator, value))
        return text;
    }
  }
  return std::nullopt;
}

}  // namespace quendrel
