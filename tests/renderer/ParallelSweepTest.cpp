#include "renderer/ParallelSweep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Extended.h"
#include "renderer/EscapeCount.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"
#include "tests/renderer/VectorMode.h"

namespace quendrel {
namespace {

// Everything a sweep did, in order: each write with the pixels already written before it, the
// column start source's calls, and how it ended.
struct TRecord {
  struct TWrite {
    int x;
    int y;
    std::uint32_t value;  // a count or a colour
    bool operator==(const TWrite&) const = default;
  };
  std::vector<TWrite> writes;
  std::vector<std::size_t> writesBeforeStart;  // for each call of the column start source
  std::string failure;                         // empty where it ended normally
  bool offTheCallingThread = false;
};

// Records a sweep's writes and size queries; its height may change from column to column, and
// it may fail at one pixel.
class TRecordingTarget : public TCountTarget, public TPixelTarget {
 public:
  TRecordingTarget(int width, std::vector<int> heights, TRecord& record)
      : width_(width), heights_(std::move(heights)), record_(record) {}

  int Width() const override {
    Check();
    return width_;
  }
  int Height() const override {
    Check();
    const int height = heights_[std::min(heightQueries_, heights_.size() - 1)];
    ++heightQueries_;
    return height;
  }
  void SetCount(int x, int y, int count) override {
    Write(x, y, static_cast<std::uint32_t>(count));
  }
  void SetPixel(int x, int y, TColor color) override { Write(x, y, color); }

  int failAtX = -1;
  int failAtY = -1;
  // Spent at the top of every column, so that other threads compute meanwhile.
  std::chrono::microseconds columnDelay{0};

 private:
  void Check() const {
    if (std::this_thread::get_id() != caller_)
      record_.offTheCallingThread = true;
  }
  void Write(int x, int y, std::uint32_t value) {
    Check();
    if (x == failAtX && y == failAtY)
      throw EAbort();
    if (y == 1)
      std::this_thread::sleep_for(columnDelay);
    record_.writes.push_back({x, y, value});
  }

  int width_;
  std::vector<int> heights_;
  TRecord& record_;
  mutable std::size_t heightQueries_ = 0;
  std::thread::id caller_ = std::this_thread::get_id();
};

struct TView {
  double a, b, delta;
  int width;
  std::vector<int> heights;
};

enum class TOutput { Counts, Colors };

// Sweeps the view on threads threads; the column start source yields b, or fails at column
// failingStart.
TRecord Recorded(const TView& view, int threads, TOutput output, int failingStart = -1,
                 int failAtX = -1, int failAtY = -1, TEscapeKernel kernel = FastestKernel(),
                 std::chrono::microseconds columnDelay = {}) {
  TRecord record;
  TRecordingTarget target(view.width, view.heights, record);
  target.failAtX = failAtX;
  target.failAtY = failAtY;
  target.columnDelay = columnDelay;
  const std::thread::id caller = std::this_thread::get_id();
  int asked = 0;
  const auto columnStart = [&] {
    if (std::this_thread::get_id() != caller)
      record.offTheCallingThread = true;
    record.writesBeforeStart.push_back(record.writes.size());
    if (++asked == failingStart)
      throw EConvertError("'x' ist kein gültiger Gleitkommawert");
    return view.b;
  };
  const TSweepOptions options{.kernel = kernel, .threads = threads};
  try {
    if (output == TOutput::Counts)
      SweepCounts(view.a, columnStart, view.delta, static_cast<TCountTarget&>(target), options);
    else
      SweepRegion(view.a, columnStart, view.delta, static_cast<TPixelTarget&>(target), options);
  } catch (const Exception& error) {
    record.failure = error.Message();
  }
  return record;
}

// What a sweep on several threads must give: the same writes in the same order and the same
// end, the column start source asked once per column in order, and nothing off the calling
// thread.
void ExpectSameSweep(const TRecord& actual, const TRecord& expected, int threads) {
  EXPECT_FALSE(actual.offTheCallingThread) << threads << " threads";
  EXPECT_EQ(actual.failure, expected.failure) << threads << " threads";
  ASSERT_EQ(actual.writes.size(), expected.writes.size()) << threads << " threads";
  for (std::size_t k = 0; k < actual.writes.size(); ++k)
    ASSERT_EQ(actual.writes[k], expected.writes[k])
        << "write " << k << ", " << threads << " threads";
  ASSERT_GE(actual.writesBeforeStart.size(), expected.writesBeforeStart.size())
      << threads << " threads: a column was never asked for";
}

std::vector<TView> RandomViews() {
  std::mt19937_64 random(21);
  std::uniform_real_distribution<double> corner(-2.2, 1.2), scale(-15, 0);
  std::vector<TView> views;
  for (int view = 0; view < 12; ++view)
    views.push_back({corner(random), corner(random), std::pow(10.0, scale(random)), 40, {150}});
  return views;
}

TEST(ParallelSweep, WritesWhatOneThreadWritesOnRandomViews) {
  for (const TView& view : RandomViews())
    for (const TOutput output : {TOutput::Counts, TOutput::Colors}) {
      const TRecord expected = Recorded(view, 1, output);
      ASSERT_TRUE(expected.failure.empty());
      for (int threads = 2; threads <= 8; ++threads)
        ExpectSameSweep(Recorded(view, threads, output), expected, threads);
    }
}

// Views in which a point, an imaginary part or a real part leaves its range part-way, views
// whose columns are taller than a unit of work or change their height, and views that end in
// the first column or have no width.
struct TShapeCase {
  const char* name;
  TView view;
};

void PrintTo(const TShapeCase& value, std::ostream* out) {
  *out << value.name;
}

class ParallelSweepOfShape : public testing::TestWithParam<TShapeCase> {};

TEST_P(ParallelSweepOfShape, WritesWhatOneThreadWritesAndFailsWhereItFails) {
  const TView& view = GetParam().view;
  for (const TOutput output : {TOutput::Counts, TOutput::Colors}) {
    const TRecord expected = Recorded(view, 1, output);
    for (int threads = 2; threads <= 8; ++threads)
      ExpectSameSweep(Recorded(view, threads, output), expected, threads);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ParallelSweepOfShape,
    testing::Values(TShapeCase{"DefaultView", {-2.3, -1.3, 0.005, 769, {559}}},
                    TShapeCase{"PointOverflowsPartWay", {-1, 0, 2e37, 30, {30}}},
                    TShapeCase{"PointOverflowsInTheFirstColumn", {0, 0, 1e38, 3, {10}}},
                    TShapeCase{"ImaginaryPartOverflows", {0, 1.7e308, 1e307, 4, {3}}},
                    TShapeCase{"RealPartOverflowsWithoutRows", {1e308, 0, 1e308, 3, {0}}},
                    TShapeCase{"ColumnsTallerThanAUnit", {-0.7525, 0.12, 3e-6, 3, {70000}}},
                    TShapeCase{"HeightChangesFromColumnToColumn",
                               {-2.1, -1.2, 0.01, 40, {1, 0, 300, 0, 0, 9000, 17, 2, 0, 150}}},
                    TShapeCase{"NoWidth", {0, 0, 0.1, 0, {5}}},
                    TShapeCase{"NoHeight", {0, 0, 0.1, 100, {0}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The count raster takes neighbouring columns at once; it must hold what one thread writes into
// it column by column, the last column and row, which fall off it, included.
TEST(ParallelSweep, FillsACountRasterAsOneThreadDoes) {
  for (const TView& view :
       {TView{-2.3, -1.3, 0.005, 769, {559}}, TView{-0.75, -0.1, 0.0002, 3, {40}},
        TView{-0.7525, 0.12, 3e-6, 40, {4000}}}) {
    TCountRaster expected(view.width, view.heights[0]);
    SweepCounts(
        view.a, [&] { return view.b; }, view.delta, expected);
    for (int threads = 2; threads <= 8; ++threads) {
      TCountRaster counts(view.width, view.heights[0]);
      SweepCounts(view.a, [&] { return view.b; }, view.delta, counts, {.threads = threads});
      ASSERT_EQ(counts.Counts(), expected.Counts()) << threads << " threads";
    }
  }
}

// The column start source is asked ahead of the writing, but in column order, once per column,
// never after it failed and never more than a bounded number of columns past the column
// being written.
TEST(ParallelSweep, AsksTheColumnStartInOrderAndBoundedAhead) {
  const int height = 100;
  const TView view{-2.3, -1.3, 0.005, 2000, {height}};
  for (int threads = 2; threads <= 8; ++threads) {
    const std::size_t bound = 16 * 4 * static_cast<std::size_t>(threads);
    const TRecord record = Recorded(view, threads, TOutput::Counts);
    ASSERT_EQ(record.writesBeforeStart.size(), 2000U);
    for (std::size_t column = 0; column < record.writesBeforeStart.size(); ++column) {
      const std::size_t columnsWritten = record.writesBeforeStart[column] / height;
      ASSERT_LE(column, columnsWritten + bound) << column << ", " << threads << " threads";
    }
    // A failure of the source at column 700: columns 1 to 699 written, the source never asked
    // again.
    const TRecord failing = Recorded(view, threads, TOutput::Counts, 700);
    EXPECT_EQ(failing.failure, "'x' ist kein gültiger Gleitkommawert");
    EXPECT_EQ(failing.writesBeforeStart.size(), 700U);
    EXPECT_EQ(failing.writes.size(), 699U * height);
    // A failure of the target at column 300: the source was asked at least up to it, and no
    // further ahead than the bound.
    const TRecord stopped = Recorded(view, threads, TOutput::Colors, -1, 300, 50);
    EXPECT_EQ(stopped.failure, EAbort().Message());
    EXPECT_EQ(stopped.writes.size(), 299U * height + 49);
    EXPECT_GE(stopped.writesBeforeStart.size(), 300U);
    EXPECT_LE(stopped.writesBeforeStart.size(), 300U + bound);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The x87 kernel with the unit rounding toward zero gives other counts than with the usual
// rounding to nearest; every thread computes with the caller's control word and MXCSR, which the
// sweep leaves as they were. The target takes its time, so that the workers compute most of the
// picture.
TEST(ParallelSweep, ComputesUnderTheCallersFloatingPointEnvironment) {
  if (!std::is_same_v<Extended, long double>)
    GTEST_SKIP() << "the extended arithmetic is done in software, which always rounds to nearest";
  if (!HasVectorMode())
    GTEST_SKIP() << "this processor has no SSE";
  const TView view{-0.7454, 0.1125, 1e-6, 60, {80}};
  const TRecord usual = Recorded(view, 1, TOutput::Counts, -1, -1, -1, TEscapeKernel::X87);
  std::uint16_t saved = 0;
  asm volatile("fnstcw %0" : "=m"(saved));
  const auto towardZeroX87 = static_cast<std::uint16_t>(saved | 0x0C00);
  const unsigned savedMxcsr = VectorMode();
  const unsigned towardZero = savedMxcsr | 0x6000;
  asm volatile("fldcw %0" : : "m"(towardZeroX87));
  SetVectorMode(towardZero);
  const TRecord expected = Recorded(view, 1, TOutput::Counts, -1, -1, -1, TEscapeKernel::X87);
  std::vector<TRecord> threaded;
  for (int threads = 2; threads <= 8; ++threads)
    threaded.push_back(Recorded(view, threads, TOutput::Counts, -1, -1, -1, TEscapeKernel::X87,
                                std::chrono::milliseconds(1)));
  std::uint16_t left = 0;
  asm volatile("fnstcw %0" : "=m"(left));
  const unsigned leftMxcsr = VectorMode();
  asm volatile("fldcw %0" : : "m"(saved));
  SetVectorMode(savedMxcsr);
  EXPECT_EQ(left, towardZeroX87);
  EXPECT_EQ(leftMxcsr & 0xFFC0U, towardZero & 0xFFC0U);
  ASSERT_NE(expected.writes, usual.writes) << "the rounding made no difference";
  for (int threads = 2; threads <= 8; ++threads)
    ExpectSameSweep(threaded[static_cast<std::size_t>(threads - 2)], expected, threads);
}
#endif

}  // namespace
}  // namespace quendrel
