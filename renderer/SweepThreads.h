#pragma once

#include <optional>
#include <string_view>

namespace quendrel {

// The most threads a sweep is given: more would only hold memory and threads for nothing.
constexpr int MostSweepThreads = 256;

// The threads a sweep uses unless told otherwise: one for each processor the process may run on.
int DefaultSweepThreads();

// A number of threads written in decimal digits alone, 1 to MostSweepThreads; nothing for any
// other text.
std::optional<int> ParseSweepThreads(std::string_view text);

}  // namespace quendrel
