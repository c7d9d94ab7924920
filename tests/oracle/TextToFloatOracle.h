#pragma once

#include <optional>
#include <string_view>

#include "ExtendedBits.h"

// An independent model of the text-to-number conversion: the text taken apart by its pieces
// rather than read character by character, and the value formed in MPFR with a 64-bit
// significand and the extended format's exponent range, subnormals included, each step rounded
// to nearest with ties to even, the powers of ten computed by MPFR itself.
namespace quendrel::oracle {

// The value of the text, or nothing when it is rejected. The separator must be neither a
// space, a digit, a sign nor "E" or "e".
std::optional<TExtendedBits> TextToFloat(std::string_view text, char32_t decimalSeparator);

}  // namespace quendrel::oracle
