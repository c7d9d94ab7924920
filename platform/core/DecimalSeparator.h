#pragma once

#include <string_view>

namespace quendrel {

// The decimal separator that field texts are read with, one character for the whole process.
// It is "." until the regional settings are read, and changes only when they are read again.
char32_t DecimalSeparator();
void SetDecimalSeparator(char32_t separator);

// The separator that a regional decimal symbol (UTF-8) gives: the symbol itself when it is one
// character, else ".".
char32_t DecimalSeparatorFrom(std::string_view symbol);

}  // namespace quendrel
