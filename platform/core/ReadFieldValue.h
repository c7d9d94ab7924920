#pragma once

#include <string_view>

#include "platform/core/Extended.h"

namespace quendrel {

// A field's whole text as the extended value it stands for, read with the process-wide
// decimal separator. A rejected text raises EConvertError quoting the text exactly as given.
// The value is not yet held against the double range: the caller's StoreDouble raises
// EOverflow, so that a conversion whose value is dropped only tests the text.
Extended ReadFieldValue(std::string_view text);

// The same, read with the given separator instead, for texts that name their own.
Extended ReadFieldValue(std::string_view text, char32_t separator);

}  // namespace quendrel
