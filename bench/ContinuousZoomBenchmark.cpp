// Frames a second of the window's continuous zoom on Qt's offscreen platform, each frame the
// whole move: its view from the time held, the texts written, Start's sweep and the picture
// presented. Held with Ctrl and the left button, about the seahorse valley in the default view
// and about the middle of a view near it, on one thread and on all. Each run is the zoom's
// first second at 60 frames a second, its clock moved on by a sixtieth of a second a frame,
// so that every run draws the same 60 views however fast the machine draws them; beside it the
// sweep of the same views alone, into memory:
//   build/bench/quendrel-zoom-bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <cstdio>
#include <utility>

#include "BestTimeReporter.h"
#include "mainwindow/ContinuousZoom.h"
#include "mainwindow/Navigator.h"
#include "platform/core/DecimalSeparator.h"
#include "platform/core/ReadFieldValue.h"
#include "platform/qt/Application.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "renderer/SweepThreads.h"
#include "renderer/ViewGeometry.h"

namespace quendrel {
namespace {

struct TStartView {
  const char* a;
  const char* b;
  const char* delta;
  QPoint about;
};

const TStartView Views[] = {
    {"-2,3", "-1,3", "0,005", {310, 285}},  // the default view, zoomed into the valley
    {"-0,753652",
     "0,119163",
     "3E-6",
     {384, 279}},  // near the seahorse valley, zoomed about the middle
};

void HeldZoom(benchmark::State& state) {
  const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : DefaultSweepThreads();
  qputenv("QUENDREL_THREADS", QByteArray::number(threads));
  SetDecimalSeparator(U',');
  const TStartView& start = Views[state.range(0)];
  TForm1 form;
  TNavigator navigator(form);
  form.Edit1->setText(QString::fromUtf8(start.a));
  form.Edit2->setText(QString::fromUtf8(start.b));
  form.Edit3->setText(QString::fromUtf8(start.delta));
  form.show();
  QCoreApplication::processEvents();
  form.Button1->click();
  QCoreApplication::processEvents();
  TContinuousZoom& zoom = navigator.ContinuousZoom();
  int frame = 0;
  zoom.SetClock([&frame] { return frame / 60.0; });
  const QPointF at(start.about);
  QMouseEvent press(QEvent::MouseButtonPress, at, form.PaintBox1->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(form.PaintBox1, &press);
  for (auto _ : state) {
    ++frame;
    zoom.DrawFrame();
    QCoreApplication::processEvents();
  }
  if (!zoom.Zooming())
    state.SkipWithError("the zoom stopped");
  state.counters["frames_per_second"] =
      benchmark::Counter(zoom.FramesDrawn(), benchmark::Counter::kIsRate);
  QMouseEvent release(QEvent::MouseButtonRelease, at, form.PaintBox1->mapToGlobal(at),
                      Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
  QApplication::sendEvent(form.PaintBox1, &release);
}

// The views the zoom draws, swept into memory one after the other.
void SweepAlone(benchmark::State& state) {
  const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : DefaultSweepThreads();
  const TStartView& start = Views[state.range(0)];
  SetDecimalSeparator(U',');
  const auto read = [](const char* text) { return StoreDouble(ReadFieldValue(text)); };
  const TView from{read(start.a), read(start.b), read(start.delta), 769, 559};
  TCountRaster counts(769, 559);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    const double factor = std::pow(TContinuousZoom::FactorASecond, -frame / 60.0);
    const TView view = *ViewZoomed(from, start.about.x(), start.about.y(), factor);
    SweepCounts(view.a, [&view] { return view.b; }, view.delta, counts, {.threads = threads});
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace
}  // namespace quendrel

int main(int argc, char** argv) {
  using namespace quendrel;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  quendrel::bench::InitializeInterleaved(argc, argv);
  using TBenchmark = void (*)(benchmark::State&);
  const std::pair<const char*, TBenchmark> benchmarks[] = {{"HeldZoom", HeldZoom},
                                                           {"SweepAlone", SweepAlone}};
  for (const auto& [name, function] : benchmarks)
    benchmark::RegisterBenchmark(name, function)
        ->ArgNames({"view", "threads"})
        ->ArgsProduct({{0, 1}, {1, 0}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(60)
        ->Repetitions(5);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "view 0: the default view, 1: near the seahorse valley; threads 0: all (%d). "
      "Processor: %s\n",
      DefaultSweepThreads(), quendrel::bench::Processor().c_str());
  return 0;
}
