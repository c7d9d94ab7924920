#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendrel {

// The UTF-8 encoding of one character.
std::string Utf8Of(char32_t character);

// The character that the text encodes, when it is exactly one well-formed UTF-8 character.
std::optional<char32_t> SoleCharacterOf(std::string_view text);

// Whether the text is a sequence of well-formed UTF-8 characters (the empty text is one).
bool IsUtf8(std::string_view text);

}  // namespace quendrel
