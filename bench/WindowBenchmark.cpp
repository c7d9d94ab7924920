// Time from a click on Start to the last pixel presented in the window, on Qt's offscreen
// platform, against the same sweep into memory, each on one thread and on all of them; and
// what a megabyte in an entry field costs, pasted and drawn, and while the field has the focus
// and nothing happens; and how long Start takes to show the error box that quotes ten megabytes
// of a field:
//   build/bench/quendrel-window-bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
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

// Megabytes as a paste from anywhere might bring them: words, digits, letters beyond ASCII and
// other scripts.
QString Pasted(int megabytes) {
  const qsizetype size = qsizetype{megabytes} * 1024 * 1024;
  const QString words = QStringLiteral("Wert 1,5E-3 ärger Ωμέγα число 数値 ");
  QString text = words.repeated(size / words.size() + 1);
  text.truncate(size);
  return text;
}

QString OneMegabyte() {
  return Pasted(1);
}

// The window at its stored size, whatever the offscreen screen's, with the focus in Edit1.
void ShowWithFocusInTheField(TForm1& form) {
  form.show();
  form.resize(973, 628);
  form.activateWindow();
  form.Edit1->setFocus();
  QCoreApplication::processEvents();
}

double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](timeval time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The whole text replaced by a pasted megabyte, until the field shows it.
void PasteOneMegabyte(benchmark::State& state) {
  TForm1 form;
  ShowWithFocusInTheField(form);
  QGuiApplication::clipboard()->setText(OneMegabyte());
  for (auto _ : state) {
    form.Edit1->selectAll();
    form.Edit1->paste();
    form.Edit1->repaint();
  }
}

// A second of the message loop with the focus in a field holding the default text (0) or a
// megabyte (1); cpu_share is the processor time the process took in it.
void IdleSecondWithTheFocusInAField(benchmark::State& state) {
  TForm1 form;
  ShowWithFocusInTheField(form);
  if (state.range(0) == 1)
    form.Edit1->setText(OneMegabyte());
  form.Edit1->repaint();
  const double before = ProcessSeconds();
  for (auto _ : state) {
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  state.counters["cpu_share"] =
      benchmark::Counter(ProcessSeconds() - before, benchmark::Counter::kAvgIterations);
}

// Start on a field of that many megabytes, which it rejects, until the error box that quotes
// the field is shown and painted; the box is closed at once.
void StartToTheBoxOfALongField(benchmark::State& state) {
  SetDecimalSeparator(U',');
  TForm1 form;
  form.show();
  form.Edit1->setText(Pasted(static_cast<int>(state.range(0))));
  QCoreApplication::processEvents();
  for (auto _ : state) {
    QElapsedTimer sinceStart;
    double seconds = 0;
    bool shown = false;
    // Runs in the box's own loop, once the box has been shown.
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box->repaint();
        seconds = static_cast<double>(sinceStart.nsecsElapsed()) / 1e9;
        shown = true;
        box->accept();
      }
    });
    sinceStart.start();
    form.Button1->click();
    if (!shown) {
      state.SkipWithError("no error box was shown");
      return;
    }
    state.SetIterationTime(seconds);
  }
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
  benchmark::RegisterBenchmark("PasteOneMegabyte", PasteOneMegabyte)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(5);
  benchmark::RegisterBenchmark("IdleSecondWithTheFocusInAField", IdleSecondWithTheFocusInAField)
      ->Arg(0)
      ->Arg(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1)
      ->Repetitions(3);
  benchmark::RegisterBenchmark("StartToTheBoxOfALongField", StartToTheBoxOfALongField)
      ->Arg(1)
      ->Arg(10)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(3);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
