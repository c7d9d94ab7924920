// Time per view of the exact sweep against the x87 loop and the inexact renderers, with the
// ratios printed at the end of the run, and what the shortcut for repeating orbits and the
// threads each gain:
//   build/bench/quendrel-bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BestTimeReporter.h"
#include "Renderers.h"
#include "renderer/SweepThreads.h"

namespace quendrel::bench {
namespace {

struct TRenderer {
  const char* name;
  std::function<void(const TView&, TCountRaster&)> sweep;
  bool available = true;
};

// The 4096 × 4096 view lies over the seahorse valley, where the counts change from pixel to
// pixel; one sweep of it is one benchmark iteration, as the x87 loop takes seconds over it.
// DeepInside lies inside the main cardioid, where almost every orbit settles into a cycle of
// singles; the orbits of MostlyInside, near the cusp, settle too slowly for it.
const std::vector<TView> Views = {
    {"DefaultView", -2.3, -1.3, 0.005, 769, 559},
    {"MostlyInside", -0.75, -0.1, 0.0002, 769, 559},
    {"DeepInside", -0.2, -0.2, 0.0005, 769, 559},
    {"SeahorseValley4096", -0.7525, 0.12, 3e-6, 4096, 4096},
};

std::vector<TRenderer> Renderers() {
  return {
      {"X87", X87Sweep},
      {"SoftwareLoop", SoftwareSweep},
      {"FastKernelWithoutShortcut",
       [](const TView& view, TCountRaster& counts) {
         OptionsSweep({.stopRepeats = false}, view, counts);
       }},
      {"FastKernel",
       [](const TView& view, TCountRaster& counts) { KernelSweep(FastestKernel(), view, counts); }},
      {"FastKernelAllThreads",
       [](const TView& view, TCountRaster& counts) {
         OptionsSweep({.threads = DefaultSweepThreads()}, view, counts);
       }},
      {"FastKernelAvx2",
       [](const TView& view, TCountRaster& counts) {
         KernelSweep(TEscapeKernel::Avx2, view, counts);
       },
       KernelSupported(TEscapeKernel::Avx2)},
      {"FastKernelAvx512",
       [](const TView& view, TCountRaster& counts) {
         KernelSweep(TEscapeKernel::Avx512, view, counts);
       },
       KernelSupported(TEscapeKernel::Avx512)},
      {"FastKernelNeon",
       [](const TView& view, TCountRaster& counts) {
         KernelSweep(TEscapeKernel::Neon, view, counts);
       },
       KernelSupported(TEscapeKernel::Neon)},
      {"Double", DoubleSweep},
      {"InexactSimd", InexactSimdSweep, KernelSupported(TEscapeKernel::Avx512)},
      {"InexactSimdAvx2", InexactSimdAvx2Sweep, KernelSupported(TEscapeKernel::Avx2)},
  };
}

std::int64_t IterationsOf(const TView& view) {
  TCountRaster counts(view.width, view.height);
  KernelSweep(FastestKernel(), view, counts);
  std::int64_t total = 0;
  for (const auto count : counts.Counts())
    total += count;
  return total;
}

void RunSweep(benchmark::State& state, const TView& view, const TRenderer& renderer,
              std::int64_t iterations) {
  TCountRaster counts(view.width, view.height);
  for (auto _ : state) {
    renderer.sweep(view, counts);
    benchmark::DoNotOptimize(counts.Counts().data());
  }
  state.counters["iterations"] = static_cast<double>(iterations);
  state.counters["per_iteration"] = benchmark::Counter(
      static_cast<double>(iterations),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Prints each view's best times against the x87 loop at the end.
class TRatioReporter : public TBestTimeReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-20s %-26s %12s %14s\n", "view", "renderer", "ms per view", "x87 / this");
    for (const TView& view : Views) {
      const auto reference = milliseconds_.find(std::string(view.name) + "/X87");
      for (const TRenderer& renderer : Renderers()) {
        const auto found = milliseconds_.find(std::string(view.name) + "/" + renderer.name);
        if (found == milliseconds_.end())
          continue;
        std::printf("%-20s %-26s %12.2f", view.name, renderer.name, found->second);
        if (reference != milliseconds_.end())
          std::printf(" %14.2f", reference->second / found->second);
        std::printf("\n");
      }
      PrintRatio(view, "FastKernel", "Double");
      PrintRatio(view, "FastKernel", "InexactSimd");
      PrintRatio(view, "FastKernelAvx2", "InexactSimdAvx2");
      PrintRatio(view, "FastKernelAvx2", "FastKernelAvx512");
      PrintRatio(view, "FastKernel", "FastKernelWithoutShortcut");
      PrintRatio(view, "FastKernelAllThreads", "FastKernel");
      PrintRatio(view, "FastKernelAllThreads", "FastKernelWithoutShortcut");
    }
    std::printf("\nAll threads: %d. Processor: %s\n", DefaultSweepThreads(), Processor().c_str());
  }

 private:
  void PrintRatio(const TView& view, const std::string& renderer, const std::string& other) const {
    const auto found = milliseconds_.find(std::string(view.name) + "/" + renderer);
    const auto reference = milliseconds_.find(std::string(view.name) + "/" + other);
    if (found != milliseconds_.end() && reference != milliseconds_.end())
      std::printf("%-20s %s / %s time %.2f\n", view.name, renderer.c_str(), other.c_str(),
                  found->second / reference->second);
  }
};

}  // namespace
}  // namespace quendrel::bench

int main(int argc, char** argv) {
  using namespace quendrel::bench;
  InitializeInterleaved(argc, argv);
  const std::vector<TRenderer> renderers = Renderers();
  for (const TView& view : Views) {
    const std::int64_t iterations = IterationsOf(view);
    for (const TRenderer& renderer : renderers) {
      if (!renderer.available)
        continue;
      auto* registered =
          benchmark::RegisterBenchmark((std::string(view.name) + "/" + renderer.name).c_str(),
                                       [&view, &renderer, iterations](benchmark::State& state) {
                                         RunSweep(state, view, renderer, iterations);
                                       });
      registered->Unit(benchmark::kMillisecond)->UseRealTime();
      if (view.width * view.height > 1 << 20)
        registered->Iterations(1);
    }
  }
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
