#include "tools/RenderOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "renderer/ParallelSweep.h"
#include "renderer/WorkerThreads.h"

namespace quendrel {
namespace {

TEST(RenderOptions, DefaultsToTheWindowsView) {
  const TRenderOptions options = ParseRenderOptions({});
  EXPECT_EQ(options.a, -2.3);
  EXPECT_EQ(options.b, -1.3);
  EXPECT_EQ(options.delta, 0.005);
  EXPECT_EQ(options.width, 769);
  EXPECT_EQ(options.height, 559);
  EXPECT_STREQ(options.format->name, "png");
  EXPECT_EQ(options.output, "quendrel.png");
  EXPECT_EQ(options.threads, DefaultSweepThreads());
}

TEST(RenderOptions, TakesValuesAfterAnEqualsSignOrAsTheNextArgument) {
  const TRenderOptions options =
      ParseRenderOptions({"--a=-0.75", "--b", "-1e-1", "--delta=+2e-4", "--size", "100x80", "-o",
                          "out.bin", "--format=counts", "--describe"});
  EXPECT_EQ(options.a, -0.75);
  EXPECT_EQ(options.b, -0.1);
  EXPECT_EQ(options.delta, 2e-4);
  EXPECT_EQ(options.width, 100);
  EXPECT_EQ(options.height, 80);
  EXPECT_EQ(options.output, "out.bin");
  EXPECT_STREQ(options.format->name, "counts");
  EXPECT_TRUE(options.describe);
  EXPECT_EQ(ParseRenderOptions({"--format", "counts"}).output, "quendrel.counts");
  EXPECT_EQ(ParseRenderOptions({"-o", "--a"}).output, "--a");
  EXPECT_EQ(ParseRenderOptions({"--a", "-2.3"}).a, -2.3);
  EXPECT_EQ(ParseRenderOptions({"--threads", "3"}).threads, 3);
  EXPECT_EQ(ParseRenderOptions({"--threads=1"}).threads, 1);
  EXPECT_EQ(ParseRenderOptions({"--threads", "256"}).threads, 256);
}

// Numbers are read as the window reads its fields, in whichever order the separator comes.
TEST(RenderOptions, ReadsNumbersAsTheWindowDoesWithTheChosenSeparator) {
  TRenderOptions options = ParseRenderOptions({"--a", " -2,3 ", "--b=-1,3", "--separator", ","});
  EXPECT_EQ(options.a, -2.3);
  EXPECT_EQ(options.b, -1.3);
  options = ParseRenderOptions({"--separator=\u066B", "--delta", "0\u066B005"});
  EXPECT_EQ(options.delta, 0.005);
  options = ParseRenderOptions({"--a", "+.5", "--b", "-.", "--delta", "1E-400"});
  EXPECT_EQ(options.a, 0.5);
  EXPECT_EQ(options.b, 0.0);
  EXPECT_TRUE(std::signbit(options.b));
  EXPECT_EQ(options.delta, 0.0);
  EXPECT_EQ(ParseRenderOptions({"--delta", "4.9406564584124654E-324"}).delta, 0x1p-1074);
}

TEST(RenderOptions, RejectsBadCommandLinesNamingTheCulprit) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--a", "-2,3"}, "'-2,3' ist kein gültiger Gleitkommawert."},
      {{"--b="}, "'' ist kein gültiger Gleitkommawert."},
      {{"--delta", "0.1x"}, "'0.1x' ist kein gültiger Gleitkommawert."},
      {{"--a", "+-1"}, "'+-1' ist kein gültiger Gleitkommawert."},
      {{"--a", "nan"}, "'nan' ist kein gültiger Gleitkommawert."},
      {{"--a", "0x10"}, "'0x10' ist kein gültiger Gleitkommawert."},
      {{"--a", "\t1"}, "'\t1' ist kein gültiger Gleitkommawert."},
      {{"--a", "1E4933"}, "'1E4933' ist kein gültiger Gleitkommawert."},
      {{"--a", "1.5", "--separator", ","}, "'1.5' ist kein gültiger Gleitkommawert."},
      {{"--a", "1e999"}, "Gleitkommaüberlauf."},
      {{"--delta", "-1E309"}, "Gleitkommaüberlauf."},
      {{"--separator", ",,"}, "--separator: ',,' is not a single character"},
      {{"--separator="}, "--separator: '' is not a single character"},
      {{"--separator", "e", "--a", "1e5"},
       "--separator: 'e' cannot be the separator, it is part of a number's text"},
      {{"--separator=E"},
       "--separator: 'E' cannot be the separator, it is part of a number's text"},
      {{"--separator", "7"},
       "--separator: '7' cannot be the separator, it is part of a number's text"},
      {{"--separator", "-"},
       "--separator: '-' cannot be the separator, it is part of a number's text"},
      {{"--separator=+"},
       "--separator: '+' cannot be the separator, it is part of a number's text"},
      {{"--separator", " "},
       "--separator: ' ' cannot be the separator, it is part of a number's text"},
      {{"--version=1"}, "--version takes no value"},
      {{"--delta"}, "--delta: a value is missing"},
      {{"--a", "--delta", "0.1"}, "--a: a value is missing"},
      {{"--size", "--format=counts"}, "--size: a value is missing"},
      {{"--separator", "--a", "1"}, "--separator: a value is missing"},
      {{"--size", "0x10"}, "--size: '0x10' is not a size WxH of positive whole numbers"},
      {{"--size", "10x-1"}, "--size: '10x-1' is not a size WxH of positive whole numbers"},
      {{"--size", "10"}, "--size: '10' is not a size WxH of positive whole numbers"},
      {{"--size", "99999999999x1"},
       "--size: '99999999999x1' is not a size WxH of positive whole numbers"},
      {{"--size", "1x1073741824", "--scale", "2"},
       "--scale: 1x1073741824 at 2 times has more than 2147483647 pixels a side"},
      {{"--size", "1073741824x1", "--scale", "2"},
       "--scale: 1073741824x1 at 2 times has more than 2147483647 pixels a side"},
      {{"--format", "jpeg"}, "--format: 'jpeg' is neither png nor counts"},
      {{"--threads", "0"}, "--threads: '0' is not a number of threads from 1 to 256"},
      {{"--threads", "257"}, "--threads: '257' is not a number of threads from 1 to 256"},
      {{"--threads=-2"}, "--threads: '-2' is not a number of threads from 1 to 256"},
      {{"--threads", "two"}, "--threads: 'two' is not a number of threads from 1 to 256"},
      {{"--threads="}, "--threads: '' is not a number of threads from 1 to 256"},
      {{"--threads", "--size", "4x4"}, "--threads: a value is missing"},
      {{"-o", ""}, "-o: the file name is empty"},
      {{"--describe=yes"}, "--describe takes no value"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"picture.png"}, "unknown option 'picture.png'"},
  };
  for (const auto& [arguments, message] : cases) {
    try {
      ParseRenderOptions(arguments);
      ADD_FAILURE() << message << ": accepted";
    } catch (const TUsageError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

// --scale takes a side up to the most a PNG can have, in either direction; a side of 2³¹ is
// refused (RejectsBadCommandLinesNamingTheCulprit).
TEST(RenderOptions, ScalesSidesUpToTheMostAPngCanHave) {
  const TRenderOptions tall = ParseRenderOptions({"--size", "1x1073741823", "--scale", "2"});
  EXPECT_EQ(tall.width, 2);
  EXPECT_EQ(tall.height, 2147483646);
  const TRenderOptions wide = ParseRenderOptions({"--size", "1073741823x1", "--scale", "2"});
  EXPECT_EQ(wide.width, 2147483646);
  EXPECT_EQ(wide.height, 2);
}

// The check comes before anything is allocated: a vector beyond the memory would not fail on
// Linux but get the process killed once filled.
TEST(RenderOptions, RefusesSizesBeyondTheMemory) {
  constexpr std::uint64_t GiB = 1 << 30;
  const struct {
    std::vector<std::string> arguments;
    std::uint64_t memory;
    std::string message;  // empty where the size is taken
  } cases[] = {
      // A PNG is drawn in two bands of 256 rows, beside the compressed rows of two, zlib's
      // state and a double a row.
      {{"--size", "1000x1000"}, 1'046'956, ""},
      {{"--size", "1000x1000"},
       1'046'955,
       "--size: 1000x1000 needs 1 MiB of memory, more than the 0 MiB available"},
      {{"--size", "1000x1000", "--format", "counts"}, 1'008'008, ""},
      {{"--size", "1000x1000", "--format", "counts"},
       1'008'007,
       "--size: 1000x1000 needs 1 MiB of memory, more than the 0 MiB available"},
      // A double for every row of a tall picture, beside one byte a pixel.
      {{"--size", "1x100000000", "--format", "counts"}, 900'000'008, ""},
      {{"--size", "1x100000000", "--format", "counts"},
       900'000'007,
       "--size: 1x100000000 needs 859 MiB of memory, more than the 858 MiB available"},
      {{"--size", "2147483647x2147483647", "--format", "counts"},
       64 * GiB,
       "--size: 2147483647x2147483647 needs 4398046523393 MiB of memory, more than the 65536 MiB "
       "available"},
      // A PNG takes any side the format allows, its bands growing with the width alone.
      {{"--size", "1000x100000000"}, 801'038'956, ""},
      {{"--size", "1000001x1432"}, 64 * GiB, ""},
      {{"--size", "2147483647x2147483647"}, 64 * GiB, ""},
      {{"--size", "2147483647x2147483647"},
       16 * GiB,
       "--size: 2147483647x2147483647 needs 22529 MiB of memory, more than the 16384 MiB "
       "available"},
  };
  for (const auto& [arguments, memory, message] : cases) {
    const TRenderOptions options = ParseRenderOptions(arguments);
    try {
      CheckPictureSize(options, memory);
      EXPECT_EQ(message, "") << arguments[1] << " taken";
    } catch (const TUsageError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

// Each thread beyond the first is counted with its stack, 1040 KiB, and the work it holds: for
// raw counts four units of 65'752 bytes for every thread once there are several, for a PNG a
// tile of 32 columns of a band. A memory that holds fewer threads than asked for draws on
// those, down to one.
TEST(RenderOptions, DrawsOnTheThreadsTheMemoryHolds) {
  // A worker's stack and what the C library keeps for it; the work units each thread has in
  // hand, whose size follows the processor's pointers and alignment.
  constexpr std::uint64_t Stack = 1040 << 10, Tile = 32 * 256;
  ASSERT_EQ(WorkerThreadMemory(), Stack);
  const std::uint64_t Units = ParallelSweepMemory(1);
  constexpr std::uint64_t Counts = 1'008'008, Png = 1'046'956;  // on one thread, as above
  const std::vector<std::string> counts = {"--size", "1000x1000", "--format", "counts"};
  const std::vector<std::string> png = {"--size", "1000x1000"};
  const auto with = [](std::vector<std::string> arguments, const char* threads) {
    arguments.insert(arguments.end(), {"--threads", threads});
    return arguments;
  };
  const struct {
    std::vector<std::string> arguments;
    std::uint64_t memory;
    int threads;
  } cases[] = {
      {with(counts, "8"), Counts, 1},
      {with(counts, "8"), Counts + 2 * Units + Stack - 1, 1},
      {with(counts, "8"), Counts + 2 * Units + Stack, 2},
      {with(counts, "8"), Counts + 3 * Units + 2 * Stack - 1, 2},
      {with(counts, "8"), Counts + 3 * Units + 2 * Stack, 3},
      {with(counts, "8"), 1ULL << 40, 8},
      {with(png, "8"), Png + 7 * (Stack + Tile), 8},
      {with(png, "8"), Png + 7 * (Stack + Tile) - 1, 7},
      {with(png, "256"), Png + 255 * (Stack + Tile), 256},
      {with(png, "1"), 1ULL << 40, 1},
  };
  for (const auto& [arguments, memory, threads] : cases)
    EXPECT_EQ(ThreadsWithinMemory(ParseRenderOptions(arguments), memory), threads)
        << testing::PrintToString(arguments) << " in " << memory << " bytes";
}

}  // namespace
}  // namespace quendrel
