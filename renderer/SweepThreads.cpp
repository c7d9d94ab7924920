#include "SweepThreads.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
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

void RunOnThreads(int threads, const std::function<void()>& work) {
  threads = std::clamp(threads, 1, MostSweepThreads);
  // oneTBB keeps no more workers than the machine has threads unless asked.
  std::optional<tbb::global_control> moreWorkers;
  if (threads > tbb::info::default_concurrency())
    moreWorkers.emplace(tbb::global_control::max_allowed_parallelism,
                        static_cast<std::size_t>(threads));
  tbb::task_arena arena(threads);
  arena.execute(work);
}

}  // namespace quendrel
