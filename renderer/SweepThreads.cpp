#include "SweepThreads.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <thread>

namespace quendrel {

// The processors this process may run on, which taskset or a container's limit may make fewer
// than the machine has: more threads than those would only take turns.
int DefaultSweepThreads() {
  unsigned processors = std::thread::hardware_concurrency();
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    processors = static_cast<unsigned>(CPU_COUNT(&allowed));
  return static_cast<int>(std::clamp(processors, 1U, unsigned{MostSweepThreads}));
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
