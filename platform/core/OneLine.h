#pragma once

#include <string>
#include <string_view>

namespace quendrel {

// The text with every control character written as \xNN, so that a message quoting it stays
// on one line and no terminal acts on it.
std::string OneLine(std::string_view text);

}  // namespace quendrel
