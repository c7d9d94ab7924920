#pragma once

#include <optional>
#include <string>

namespace quendrel {

// The text of a number with the fewest significant digits that TextToFloat, with the given
// decimal separator, turns back into exactly value once it is stored into a double (the sign of
// zero included), so that a field holding the text reads as value. It is written as printf's
// %g writes as many digits: a "-" where negative, "0" before a separator that would begin the
// text, and an exponent "E" where the first digit's power of ten is below −4 or not below the
// number of digits. Nothing for an infinite or NaN value.
std::optional<std::string> ShortestText(double value, char32_t separator);

}  // namespace quendrel
