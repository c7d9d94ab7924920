/*
 * Turns a field's text into a number through TextToFloat, raising an exception where that gives no
 * value.
 */
#include "ReadFieldValue.h"

#include <string>

#include "platform/core/DecimalSeparator.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextToFloat.h"

namespace quendrel {

Extended ReadFieldValue(std::string_view text) {
  // Fetched on each call, so a changed separator applies from the next text read.
  return ReadFieldValue(text, DecimalSeparator());
}

Extended ReadFieldValue(std::string_view text, char32_t separator) {
  const auto value = TextToFloat(text, separator);
  if (!value)
    throw EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
  return *value;
}

}  // namespace quendrel
