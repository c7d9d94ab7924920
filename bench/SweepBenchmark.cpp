// Time of a whole view swept into memory, and per iteration of the escape-time loop.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "renderer/EscapeCount.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"

namespace quendrel {
namespace {

std::int64_t IterationsOf(const TCountRaster& counts) {
  std::int64_t total = 0;
  for (const auto count : counts.Counts())
    total += count;
  return total;
}

void DefaultViewSweep(benchmark::State& state) {
  TRaster raster(769, 559);
  for (auto _ : state) {
    SweepRegion(
        -2.3, [] { return -1.3; }, 0.005, raster);
    benchmark::DoNotOptimize(raster.Pixels().data());
  }
  TCountRaster counts(769, 559);
  SweepCounts(
      -2.3, [] { return -1.3; }, 0.005, counts);
  const auto iterations = static_cast<double>(IterationsOf(counts));
  state.counters["iterations"] = iterations;
  state.counters["per_iteration"] = benchmark::Counter(
      iterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(DefaultViewSweep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quendrel
