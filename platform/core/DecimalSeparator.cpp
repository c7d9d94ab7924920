/*
 * Keeps one character that the getter and setter share; deriving a separator from a symbol stores
 * nothing, so its result must still go to SetDecimalSeparator.
 */
#include "DecimalSeparator.h"

#include "Utf8.h"

namespace quendrel {

namespace {

char32_t currentSeparator = U'.';

}  // namespace

char32_t DecimalSeparator() {
  return currentSeparator;
}

void SetDecimalSeparator(char32_t separator) {
  currentSeparator = separator;
}

char32_t DecimalSeparatorFrom(std::string_view symbol) {
  return SoleCharacterOf(symbol).value_or(U'.');
}

}  // namespace quendrel
