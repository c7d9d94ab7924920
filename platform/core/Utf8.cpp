#include "Utf8.h"

namespace quendrel {

std::string Utf8Of(char32_t character) {
  const auto byte = [](char32_t bits) {
    return static_cast<char>(static_cast<unsigned char>(bits));
  };
  if (character < 0x80)
    return {byte(character)};
  if (character < 0x800)
    return {byte(0xC0 | character >> 6), byte(0x80 | (character & 0x3F))};
  if (character < 0x10000)
    return {byte(0xE0 | character >> 12), byte(0x80 | (character >> 6 & 0x3F)),
            byte(0x80 | (character & 0x3F))};
  return {byte(0xF0 | character >> 18), byte(0x80 | (character >> 12 & 0x3F)),
          byte(0x80 | (character >> 6 & 0x3F)), byte(0x80 | (character & 0x3F))};
}

namespace {

// The bytes of the character that a byte leads, or 0 where it leads none: a trail byte, or one
// of F8 to FF, which no encoding of a character begins with.
std::size_t LengthLedBy(char byte) {
  const auto lead = static_cast<unsigned char>(byte);
  return lead < 0x80   ? 1
         : lead < 0xC0 ? 0
         : lead < 0xE0 ? 2
         : lead < 0xF0 ? 3
         : lead < 0xF8 ? 4
                       : 0;
}

}  // namespace

std::optional<char32_t> SoleCharacterOf(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = LengthLedBy(text[0]);
  if (length == 0 || text.size() != length)
    return std::nullopt;
  if (length == 1)
    return lead;
  char32_t character = lead & (0x7F >> length);
  for (const char trail : text.substr(1)) {
    const auto bits = static_cast<unsigned char>(trail);
    if ((bits & 0xC0) != 0x80)
      return std::nullopt;
    character = character << 6 | (bits & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are not characters.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (character < smallest[length] || (character >= 0xD800 && character < 0xE000) ||
      character > 0x10FFFF)
    return std::nullopt;
  return character;
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = LengthLedBy(text[0]);
    if (length == 0 || length > text.size() || !SoleCharacterOf(text.substr(0, length)))
      return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace quendrel
