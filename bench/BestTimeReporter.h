#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace quendrel::bench {

// A console reporter that also keeps the best time, in milliseconds, of every benchmark (with its
// arguments) over its repetitions, for a table of ratios printed at the end. With the repetitions
// interleaved (see InitializeInterleaved), every best time comes from the same stretch of the
// machine's time as the others.
class TBestTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration)
        continue;
      const std::string name = run.run_name.args.empty()
                                   ? run.run_name.function_name
                                   : run.run_name.function_name + "/" + run.run_name.args;
      const auto [kept, added] = milliseconds_.try_emplace(name, run.GetAdjustedRealTime());
      if (!added)
        kept->second = std::min(kept->second, run.GetAdjustedRealTime());
    }
  }

 protected:
  std::map<std::string, double> milliseconds_;
};

// Initializes the library with the repetitions of all benchmarks run in random order rather
// than one benchmark after the other. On a machine shared with busy neighbours the speed
// changes from one second to the next, and a ratio of two times measured at different moments
// swings with it. A flag on the command line still has the last word.
inline void InitializeInterleaved(int argc, char** argv) {
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> arguments(argv, argv + argc);
  arguments.insert(arguments.begin() + 1, interleaved);
  arguments.push_back(nullptr);
  int count = argc + 1;
  benchmark::Initialize(&count, arguments.data());
}

// The processor's model name, to print beside the figures.
inline std::string Processor() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.rfind("model name", 0) == 0)
      return line.substr(line.find(':') + 2);
  return "unknown";
}

}  // namespace quendrel::bench
