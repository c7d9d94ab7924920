#pragma once

#include <optional>
#include <string_view>

#include "Extended.h"

namespace quendrel {

// Converts a number's text (UTF-8) into the extended value it stands for, or nothing when the
// text is rejected. Accepted are spaces (character 32 only) around an optional sign, digits
// with at most one decimal separator, at least one of them present, and an optional exponent
// "E" or "e" with an optional sign and up to 4999. The value is formed in extended precision
// digit by digit and then scaled by powers of ten; a value beyond the extended range rejects
// the text, one below it fades to a subnormal or zero. The value is not checked against the
// double range here: that is the business of the store into a double.
std::optional<Extended> TextToFloat(std::string_view text, char32_t decimalSeparator);

}  // namespace quendrel
