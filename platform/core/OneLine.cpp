/*
 * Builds a printable copy of a text byte by byte, escaping control bytes.
 */
#include "OneLine.h"

#include <cstdio>

namespace quendrel {

std::string OneLine(std::string_view text) {
  std::string line;
  for (const char character : text) {
    // Unsigned, the bytes from 0x80 up pass the test below, so UTF-8 sequences are copied whole.
    const auto code = static_cast<unsigned char>(character);
    if (code >= 0x20 && code != 0x7F) {
      line += character;
      continue;
    }
    // Backslash, x, two digits and the terminating null: a tab becomes \x09.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
    line += escaped;
  }
  return line;
}

}  // namespace quendrel
