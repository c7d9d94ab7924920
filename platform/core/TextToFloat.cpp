#include "TextToFloat.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>

#include "PowersOfTen.h"
#include "Utf8.h"

namespace quendrel {

namespace {

// Masks every floating-point exception while a conversion runs, whatever the caller's control
// word, and restores the caller's state after it, leaving no flag behind: an overflow of the
// conversion shows in its result and rejects the text instead of raising an error.
class TMaskedExceptions {
 public:
  TMaskedExceptions() { std::feholdexcept(&saved_); }
  ~TMaskedExceptions() { std::fesetenv(&saved_); }
  TMaskedExceptions(const TMaskedExceptions&) = delete;
  TMaskedExceptions& operator=(const TMaskedExceptions&) = delete;

 private:
  std::fenv_t saved_;
};

bool IsDigit(char character) {
  return character >= '0' && character <= '9';
}

Extended DigitValue(char digit) {
  return static_cast<Extended>(digit - '0');
}

// v · 10^scale with at most three rounded factors, the smallest first, each a multiplication
// for a positive scale and a division for a negative one. The tables end at 10^4608, so a
// negative scale of 5120 or more gives zero outright: only a text of thousands of digits has a
// value there that is not far below the extended range anyway. A positive scale never gets
// that far, as the exponent stops at 4999.
Extended Scaled(Extended value, std::int64_t scale) {
  const std::uint64_t magnitude =
      scale < 0 ? 0 - static_cast<std::uint64_t>(scale) : static_cast<std::uint64_t>(scale);
  if (scale < 0 && magnitude >= 5120)
    return 0;
  const auto apply = [&](Extended factor) { value = scale < 0 ? value / factor : value * factor; };
  apply(PowersOfTen[magnitude % 32]);
  if (const auto k = static_cast<std::size_t>(magnitude / 32 % 16); k != 0)
    apply(PowersOfTen32[k - 1]);
  if (const auto m = static_cast<std::size_t>(magnitude / 512); m != 0)
    apply(PowersOfTen512[m - 1]);
  return value;
}

}  // namespace

std::optional<Extended> TextToFloat(std::string_view text, char32_t decimalSeparator) {
  const TMaskedExceptions masked;
  const std::string separator = Utf8Of(decimalSeparator);
  std::size_t at = 0;
  const auto next = [&] { return at < text.size() ? text[at] : '\0'; };
  const auto skipSpaces = [&] {
    while (next() == ' ')
      ++at;
  };

  skipSpaces();
  bool negative = false;
  if (next() == '+' || next() == '-') {
    negative = next() == '-';
    ++at;
  }

  // All digits, integer and fraction together, form one whole number.
  Extended digits = 0;
  bool numberSeen = false;
  std::int64_t fractionDigits = 0;
  for (; IsDigit(next()); ++at) {
    digits = digits * 10 + DigitValue(next());
    numberSeen = true;
  }
  if (text.substr(at).starts_with(separator)) {
    at += separator.size();
    numberSeen = true;
    for (; IsDigit(next()); ++at, ++fractionDigits)
      digits = digits * 10 + DigitValue(next());
  }
  if (!numberSeen)
    return std::nullopt;

  // Exponent digits are taken in only while the exponent is below 500, so that it never
  // exceeds 4999; from 5000 on a digit is left over and rejects the text.
  std::int64_t exponent = 0;
  if (next() == 'E' || next() == 'e') {
    ++at;
    bool negativeExponent = false;
    if (next() == '+' || next() == '-') {
      negativeExponent = next() == '-';
      ++at;
    }
    for (; IsDigit(next()) && exponent < 500; ++at)
      exponent = exponent * 10 + (next() - '0');
    if (negativeExponent)
      exponent = -exponent;
  }

  skipSpaces();
  if (at != text.size())
    return std::nullopt;

  const Extended magnitude = Scaled(digits, exponent - fractionDigits);
  // The digits are finite, so an infinite number on the way is an overflow of the extended
  // range, and a NaN an invalid operation.
  using std::isfinite;
  if (!isfinite(digits) || !isfinite(magnitude))
    return std::nullopt;
  return negative ? -magnitude : magnitude;
}

}  // namespace quendrel
