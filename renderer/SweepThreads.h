#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace quendrel {

// The most threads a sweep is given: more would only hold memory and threads for nothing.
constexpr int MostSweepThreads = 256;

// The threads a sweep uses unless told otherwise: one for each the machine runs at once.
int DefaultSweepThreads();

// A number of threads written in decimal digits alone, 1 to MostSweepThreads; nothing for any
// other text.
std::optional<int> ParseSweepThreads(std::string_view text);

// Runs work in a oneTBB arena of the given number of threads (the caller's among them, capped
// at MostSweepThreads), so that whatever oneTBB runs in it uses at most that many, and as many
// as that even beyond the machine's own count.
void RunOnThreads(int threads, const std::function<void()>& work);

}  // namespace quendrel
