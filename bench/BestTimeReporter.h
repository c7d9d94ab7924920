#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace quendrel::bench {

// A console reporter that also keeps the best time, in milliseconds, of every benchmark over
// its repetitions, for a table of ratios printed at the end.
class TBestTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration)
        continue;
      const auto [kept, added] =
          milliseconds_.try_emplace(run.run_name.function_name, run.GetAdjustedRealTime());
      if (!added)
        kept->second = std::min(kept->second, run.GetAdjustedRealTime());
    }
  }

 protected:
  std::map<std::string, double> milliseconds_;
};

}  // namespace quendrel::bench
