#include "SweepThreads.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace quendrel {

int DefaultSweepThreads() {
  return static_cast<int>(
      std::clamp(std::thread::hardware_concurrency(), 1U, unsigned{MostSweepThreads}));
}

std::optional<int> ParseSweepThreads(std::string_view text) {
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int threads = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  if (error != std::errc() || end != text.data() + text.size() || threads < 1 ||
      threads > MostSweepThreads)
    return std::nullopt;
  return threads;
}

}  // namespace quendrel
