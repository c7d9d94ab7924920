// Time from a click on Start to the last pixel presented in the window, on Qt's offscreen
// platform, against the same sweep into memory, each on one thread and on all of them:
//   build/bench/quendrel-window-bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "BestTimeReporter.h"
#include "mainwindow/Form1.h"
#include "platform/core/DecimalSeparator.h"
#include "platform/qt/Application.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "renderer/SweepThreads.h"

namespace quendrel {
namespace {

constexpr double A = -2.3, B = -1.3, Delta = 0.005;

// Counts the paint events of the drawing area: the frames presented during a command.
class TPaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};

// The threads of a benchmark: its argument, or all where it is 0.
int Threads(const benchmark::State& state) {
  return state.range(0) > 0 ? static_cast<int>(state.range(0)) : DefaultSweepThreads();
}

void KernelAlone(benchmark::State& state) {
  TCountRaster counts(769, 559);
  for (auto _ : state) {
    SweepCounts(A, [] { return B; }, Delta, counts, {.threads = Threads(state)});
    benchmark::DoNotOptimize(counts.Counts().data());
  }
}

void SweepIntoRaster(benchmark::State& state) {
  TRaster raster(769, 559);
  for (auto _ : state) {
    SweepRegion(A, [] { return B; }, Delta, raster, {.threads = Threads(state)});
    benchmark::DoNotOptimize(raster.Pixels().data());
  }
}

// A click runs the whole command; the last strip reaches the screen once the message loop
// runs again, which processEvents stands in for.
void StartToLastPixel(benchmark::State& state) {
  qputenv("QUENDREL_THREADS", QByteArray::number(Threads(state)));
  SetDecimalSeparator(U',');
  TForm1 form;
  form.show();
  QCoreApplication::processEvents();
  TPaintCounter counter;
  form.PaintBox1->installEventFilter(&counter);
  for (auto _ : state) {
    form.Button1->click();
    QCoreApplication::processEvents();
  }
  state.counters["frames_per_start"] =
      benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}

// Prints every best time against the kernel's alone on one thread at the end, and what all
// threads gain against one.
class TRatioReporter : public quendrel::bench::TBestTimeReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto kernel = milliseconds_.find("KernelAlone/1");
    if (kernel == milliseconds_.end())
      return;
    for (const auto& [name, milliseconds] : milliseconds_)
      std::printf("%-20s %8.2f ms  %5.2f × the kernel alone on one thread\n", name.c_str(),
                  milliseconds, milliseconds / kernel->second);
    for (const char* name : {"KernelAlone", "SweepIntoRaster", "StartToLastPixel"}) {
      const auto one = milliseconds_.find(std::string(name) + "/1");
      const auto all = milliseconds_.find(std::string(name) + "/0");
      if (one != milliseconds_.end() && all != milliseconds_.end())
        std::printf("%-20s all threads %.2f × as fast as one\n", name, one->second / all->second);
    }
    std::printf("All threads (/0): %d. Processor: %s\n", DefaultSweepThreads(),
                quendrel::bench::Processor().c_str());
  }
};

}  // namespace
}  // namespace quendrel

int main(int argc, char** argv) {
  using namespace quendrel;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  quendrel::bench::InitializeInterleaved(argc, argv);
  using TBenchmark = void (*)(benchmark::State&);
  const std::pair<const char*, TBenchmark> benchmarks[] = {
      {"KernelAlone", KernelAlone},
      {"SweepIntoRaster", SweepIntoRaster},
      {"StartToLastPixel", StartToLastPixel},
  };
  for (const auto& [name, function] : benchmarks)
    benchmark::RegisterBenchmark(name, function)
        ->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(9);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
