// libFuzzer target: the sweep with its fast kernels, the shortcut for repeating orbits among
// them, on one thread and on several, must write exactly what the plain x87 sweep writes, pixel
// for pixel in the same order, and overflow at the same pixel. The input holds the bits of a, b
// and delta (eight bytes each, as the machine stores a double) and one byte each for the width
// and the height, whose higher part gives the threads.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Extended.h"
#include "renderer/EscapeCount.h"
#include "renderer/FastEscape.h"
#include "renderer/KernelChoice.h"
#include "renderer/SweepRegion.h"

namespace {

using namespace quendrel;

struct TWrite {
  int x;
  int y;
  int count;
  bool operator==(const TWrite&) const = default;
};

// Everything a sweep wrote, in order, and whether it ended in an overflow.
struct TRecord {
  std::vector<TWrite> writes;
  bool overflowed = false;
};

class TRecorder : public TCountTarget {
 public:
  TRecorder(int width, int height, TRecord& record)
      : width_(width), height_(height), record_(record) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetCount(int x, int y, int count) override { record_.writes.push_back({x, y, count}); }

 private:
  int width_;
  int height_;
  TRecord& record_;
};

// The sweep as the plain loop over EscapeCount: every coordinate advanced by one extended
// addition stored into a double, the first error ending it.
TRecord ReferenceSweep(double a, double b, double delta, int width, int height) {
  TRecord record;
  try {
    double cr = a;
    for (int column = 1; column <= width; ++column) {
      double ci = b;
      for (int row = 1; row <= height; ++row) {
        record.writes.push_back({column, row, EscapeCount(cr, ci)});
        ci = StoreDouble(Extended{ci} + delta);
      }
      cr = StoreDouble(Extended{cr} + delta);
    }
  } catch (const EOverflow&) {
    record.overflowed = true;
  }
  return record;
}

// One of the sweeps under test, its target recording what it is given.
template <typename Sweep>
TRecord Recorded(Sweep sweep, double a, double b, double delta, int width, int height) {
  TRecord record;
  TRecorder target(width, height, record);
  try {
    sweep(
        a, [b] { return b; }, delta, target);
  } catch (const EOverflow&) {
    record.overflowed = true;
  }
  return record;
}

std::string Shown(const TRecord& record, std::size_t index) {
  if (index >= record.writes.size())
    return record.overflowed ? "an overflow" : "the end";
  const TWrite& write = record.writes[index];
  return "(" + std::to_string(write.x) + ", " + std::to_string(write.y) +
         ") = " + std::to_string(write.count);
}

void Compare(const char* sweep, double a, double b, double delta, int width, int height,
             const TRecord& actual, const TRecord& expected) {
  if (actual.writes == expected.writes && actual.overflowed == expected.overflowed)
    return;
  std::size_t k = 0;
  while (k < actual.writes.size() && k < expected.writes.size() &&
         actual.writes[k] == expected.writes[k])
    ++k;
  std::fprintf(stderr, "%s: a = %a, b = %a, delta = %a, %d x %d: write %zu: %s, the x87 sweep %s\n",
               sweep, a, b, delta, width, height, k, Shown(actual, k).c_str(),
               Shown(expected, k).c_str());
  std::abort();
}

double DoubleAt(const std::uint8_t* data) {
  double value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// Sizes from −1 to 40: a sweep of no column or of columns without rows is tried as well.
int SizeAt(const std::uint8_t* data) {
  return *data % 42 - 1;
}

// 2 to 7 threads, from what the size leaves of the byte.
int ThreadsAt(const std::uint8_t* data) {
  return 2 + *data / 42;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 * sizeof(double) + 2)
    return 0;
  const double a = DoubleAt(data);
  const double b = DoubleAt(data + 8);
  const double delta = DoubleAt(data + 16);
  // The window's numbers are stored doubles, never infinite or NaN.
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(delta))
    return 0;
  const int width = SizeAt(data + 24);
  const int height = SizeAt(data + 25);

  const TRecord expected = ReferenceSweep(a, b, delta, width, height);
  const auto fastest = [](double start, const TColumnStartSource& columnStart, double step,
                          TCountTarget& target) { SweepCounts(start, columnStart, step, target); };
  Compare("SweepCounts", a, b, delta, width, height, Recorded(fastest, a, b, delta, width, height),
          expected);
  const int threads = ThreadsAt(data + 24);
  const auto threaded = [threads](double start, const TColumnStartSource& columnStart, double step,
                                  TCountTarget& target) {
    SweepCounts(start, columnStart, step, target, {.threads = threads});
  };
  Compare("SweepCounts on several threads", a, b, delta, width, height,
          Recorded(threaded, a, b, delta, width, height), expected);
  for (const TEscapeKernel kernel :
       {TEscapeKernel::X87, TEscapeKernel::Avx2, TEscapeKernel::Avx512, TEscapeKernel::Neon}) {
    if (!KernelSupported(kernel))
      continue;
    const auto sweep = [kernel](double start, const TColumnStartSource& columnStart, double step,
                                TCountTarget& target) {
      SweepCountsWith(kernel, start, columnStart, step, target);
    };
    const std::string name = std::string("SweepCountsWith ") + KernelName(kernel);
    Compare(name.c_str(), a, b, delta, width, height, Recorded(sweep, a, b, delta, width, height),
            expected);
  }
  return 0;
}
