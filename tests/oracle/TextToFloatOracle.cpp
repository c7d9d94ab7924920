/*
 * Turns a decimal text into an extended-format value. Split checks the syntax and reduces the text
 * to a sign, a run of digits and a power of ten. TextToFloat builds the digits into an integer,
 * scales it by at most three powers of ten and applies the sign last. Malformed text and overflow
 * both end in an empty result.
 */
#include "TextToFloatOracle.h"

#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "ExtendedOracle.h"
#include "MpfrNumber.h"

namespace quendrel::oracle {

namespace {

// An empty text passes, so "5," and ",5" are accepted with a comma as separator, and a lone
// separator counts as zero.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// U+066B needs one trailing byte: 0xC0 | 0x19 gives D9 and 0x80 | 0x2B gives AB.
std::string Utf8(char32_t c) {
  if (c < 0x80)
    return {static_cast<char>(c)};
  const int trailing = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  const char32_t leads[] = {0, 0xC0, 0xE0, 0xF0};
  std::string bytes = {static_cast<char>(leads[trailing] | c >> (6 * trailing))};
  for (int i = trailing - 1; i >= 0; --i)
    bytes += static_cast<char>(0x80 | (c >> (6 * i) & 0x3F));
  return bytes;
}

// The digits, read as an integer, times ten to the power of scale: "-1.25E3" with a point as
// separator becomes negative, 125 and 1.
struct TParts {
  bool negative = false;
  std::string digits;
  std::int64_t scale = 0;
};

std::optional<TParts> Split(std::string_view text, char32_t decimalSeparator) {
  const auto first = text.find_first_not_of(' ');
  if (first == text.npos)
    return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  TParts parts;
  if (text[0] == '+' || text[0] == '-') {
    parts.negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const std::string_view mantissa = text.substr(0, text.find_first_of("Ee"));
  std::string_view integer = mantissa, fraction;
  if (const auto separator = mantissa.find(Utf8(decimalSeparator)); separator != mantissa.npos) {
    integer = mantissa.substr(0, separator);
    fraction = mantissa.substr(separator + Utf8(decimalSeparator).size());
  } else if (mantissa.empty()) {
    return std::nullopt;
  }
  if (!AllDigits(integer) || !AllDigits(fraction))
    return std::nullopt;
  parts.digits = std::string(integer) + std::string(fraction);
  parts.scale = -static_cast<std::int64_t>(fraction.size());

  // The mantissa is shorter than the text just when an E was found; an exponent without digits, as
  // in "1E", counts as 0.
  if (mantissa.size() < text.size()) {
    std::string_view exponent = text.substr(mantissa.size() + 1);
    bool negativeExponent = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      negativeExponent = exponent[0] == '-';
      exponent.remove_prefix(1);
    }
    if (!AllDigits(exponent))
      return std::nullopt;
    // Leading zeros do not count towards the four digits allowed. At equal length, comparing
    // strings is comparing numbers, and the limit also keeps stoll within range.
    exponent.remove_prefix(std::min(exponent.find_first_not_of('0'), exponent.size()));
    if (exponent.size() > 4 || (exponent.size() == 4 && exponent > "4999"))
      return std::nullopt;
    const std::int64_t value = exponent.empty() ? 0 : std::stoll(std::string(exponent));
    parts.scale += negativeExponent ? -value : value;
  }
  return parts;
}

}  // namespace

std::optional<TExtendedBits> TextToFloat(std::string_view text, char32_t decimalSeparator) {
  const auto parts = Split(text, decimalSeparator);
  if (!parts)
    return std::nullopt;
  const TExtendedRange range;
  // MPFR's flags stay set until cleared, so an overflow left from earlier work would reject a good
  // text at the check below.
  mpfr_clear_flags();

  TNumber value;
  mpfr_set_zero(*value, 1);
  for (const char digit : parts->digits) {
    Round(*value, mpfr_mul_ui(*value, *value, 10, MPFR_RNDN));
    Round(*value, mpfr_add_ui(*value, *value, static_cast<unsigned long>(digit - '0'), MPFR_RNDN));
  }

  const bool divide = parts->scale < 0;
  const auto magnitude = static_cast<unsigned long>(divide ? -parts->scale : parts->scale);
  // The exponent stops at 4999, so it takes a long fraction to get here: 121 decimals with E-4999
  // make the scale -5120.
  if (divide && magnitude >= 5120) {
    mpfr_set_zero(*value, 1);
  } else {
    // The three parts add up to the magnitude: 1234 splits into 18, 192 and 1024.
    const unsigned long factors[] = {magnitude % 32, magnitude % 512 - magnitude % 32,
                                     magnitude - magnitude % 512};
    for (std::size_t i = 0; i < 3; ++i) {
      if (i > 0 && factors[i] == 0)
        continue;
      TNumber power;
      Round(*power, mpfr_ui_pow_ui(*power, 10, factors[i], MPFR_RNDN));
      Round(*value, divide ? mpfr_div(*value, *value, *power, MPFR_RNDN)
                           : mpfr_mul(*value, *value, *power, MPFR_RNDN));
    }
  }
  // The flags cover all the steps above, so an overflow among the digits counts even if a later
  // division shrinks the value.
  if (mpfr_overflow_p() || mpfr_nanflag_p())
    return std::nullopt;
  // Negating at the end also gives "-0" its negative zero.
  if (parts->negative)
    mpfr_neg(*value, *value, MPFR_RNDN);
  return BitsOf(*value);
}

}  // namespace quendrel::oracle
