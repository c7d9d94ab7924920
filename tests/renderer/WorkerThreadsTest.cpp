#include "renderer/WorkerThreads.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"
#include "renderer/BandSweep.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"

namespace quendrel {
namespace {

// Every task runs once, and of the tasks that fail, the one run first is the failure raised,
// however the threads happen to take them; the group takes tasks again afterwards.
TEST(WorkerThreads, RunsEveryTaskOnceAndRaisesTheEarliestFailure) {
  for (const int threads : {1, 2, 3, 8, 256}) {
    TTaskGroup group(threads);
    std::vector<std::atomic<int>> runs(3000);
    for (std::size_t k = 0; k < runs.size(); ++k)
      group.Run([&runs, k] {
        ++runs[k];
        if (k == 2900 || k == 1700 || k == 2000)
          throw std::runtime_error("task " + std::to_string(k));
      });
    try {
      group.Wait();
      ADD_FAILURE() << threads << " threads: nothing raised";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "task 1700") << threads << " threads";
    }
    for (std::size_t k = 0; k < runs.size(); ++k)
      ASSERT_EQ(runs[k], 1) << "task " << k << ", " << threads << " threads";
    std::atomic<int> again = 0;
    for (int k = 0; k < 100; ++k)
      group.Run([&again] { ++again; });
    EXPECT_NO_THROW(group.Wait());
    EXPECT_EQ(again, 100);
  }
}

// Tasks that each wait for all the others can only end when as many threads as the group was
// given take them at once, the calling thread among them; and never more take them.
TEST(WorkerThreads, RunsOnAsManyThreadsAsAskedAndNoMore) {
  for (const int threads : {2, 5, 16}) {
    TTaskGroup group(threads);
    std::latch together(threads);
    std::atomic<int> running = 0;
    std::atomic<int> most = 0;
    std::mutex mutex;
    std::set<std::thread::id> seen;
    const auto task = [&](bool wait) {
      const int now = ++running;
      int known = most;
      while (now > known && !most.compare_exchange_weak(known, now)) {
      }
      {
        const std::lock_guard lock(mutex);
        seen.insert(std::this_thread::get_id());
      }
      if (wait)
        together.arrive_and_wait();
      --running;
    };
    for (int k = 0; k < threads; ++k)
      group.Run([&task] { task(true); });
    for (int k = 0; k < 50 * threads; ++k)
      group.Run([&task] { task(false); });
    group.Wait();
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(threads));
    EXPECT_TRUE(seen.contains(std::this_thread::get_id()));
    EXPECT_EQ(most, threads);
  }
}

// What a task computes: 2/3 differs in its last bit rounded to nearest and toward zero, in
// double as in long double (the x87 unit's extended precision on x86).
struct TRounded {
  int mode;
  double quotient;
  long double extendedQuotient;
  bool operator==(const TRounded&) const = default;
};

TRounded Rounded() {
  volatile double two = 2, three = 3;
  volatile long double extendedTwo = 2, extendedThree = 3;
  return {std::fegetround(), two / three, extendedTwo / extendedThree};
}

// Every thread of a group computes under the environment of the thread that made it, and a
// worker that served one group takes the environment of the next.
TEST(WorkerThreads, WorkersComputeUnderTheCallersFloatingPointEnvironment) {
  const TRounded nearest = Rounded();
  ASSERT_EQ(nearest.mode, FE_TONEAREST);
  for (const int mode : {FE_TOWARDZERO, FE_TONEAREST, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    const TRounded expected = Rounded();
    constexpr int Threads = 4;
    TTaskGroup group(Threads);
    std::latch together(Threads);
    std::vector<TRounded> rounded(Threads);
    for (int k = 0; k < Threads; ++k)
      group.Run([&, k] {
        together.arrive_and_wait();
        rounded[static_cast<std::size_t>(k)] = Rounded();
      });
    group.Wait();
    std::fesetround(FE_TONEAREST);
    for (const TRounded& result : rounded)
      EXPECT_EQ(result, expected) << "rounding mode " << mode;
    if (mode == FE_TOWARDZERO) {
      EXPECT_NE(expected, nearest) << "the rounding made no difference";
    }
  }
}

// The threads of this process, the workers of the pool among them.
int ThreadsOfTheProcess() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0)
      return std::stoi(line.substr(8));
  return -1;
}

// Makes the pool keep workers workers, each of them having served a group.
void MakeWorkers(int workers) {
  TTaskGroup group(workers + 1);
  std::latch together(workers + 1);
  for (int k = 0; k <= workers; ++k)
    group.Run([&together] { together.arrive_and_wait(); });
  group.Wait();
}

// No thread can be made any more: root gives up its rights for those of nobody, whose threads
// the limit counts, as it counts no thread of root. The hard limit stays, for AllowNewThreads.
bool ForbidNewThreads() {
  if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                         setresuid(65534, 65534, 65534) != 0))
    return false;
  rlimit limit{};
  if (getrlimit(RLIMIT_NPROC, &limit) != 0)
    return false;
  limit.rlim_cur = 0;
  return setrlimit(RLIMIT_NPROC, &limit) == 0;
}

// Threads can be made again, after ForbidNewThreads.
bool AllowNewThreads() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NPROC, &limit) != 0)
    return false;
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_NPROC, &limit) == 0;
}

struct TSwept {
  std::vector<std::uint8_t> counts;
  std::vector<TColor> pixels;
  std::vector<std::uint8_t> bands;
  std::string failure;
  bool operator==(const TSwept&) const = default;
};

TSwept Swept(double a, double b, double delta, int width, int height, int threads) {
  TSwept swept;
  TCountRaster counts(width, height);
  TRaster pixels(width, height);
  try {
    SweepCounts(a, [b] { return b; }, delta, counts, {.threads = threads});
  } catch (const Exception& error) {
    swept.failure = error.Message();
  }
  try {
    SweepRegion(a, [b] { return b; }, delta, pixels, {.threads = threads});
  } catch (const Exception& error) {
    swept.failure += "/" + error.Message();
  }
  swept.counts = counts.Counts();
  swept.pixels = pixels.Pixels();
  swept.bands.resize(swept.counts.size());
  TBandSweep(a, b, delta, width, height).CountRows(0, height, swept.bands.data(), threads);
  return swept;
}

// Run in a process of its own, where the pool has made no worker yet: it makes workers workers,
// forbids any more, then sweeps on up to 256 threads. Ends with 0 where every sweep drew what
// one thread draws and fails where it fails, and the process holds no thread more.
[[noreturn]] void SweepWithoutNewThreads(int workers) {
  MakeWorkers(workers);
  const int before = ThreadsOfTheProcess();
  if (!ForbidNewThreads()) {
    std::fprintf(stderr, "the limit on threads could not be set\n");
    std::_Exit(2);
  }
  bool same = true;
  const struct {
    double a, b, delta;
    int width, height;
  } views[] = {{-2.3, -1.3, 0.02, 193, 140}, {-1, 0, 2e37, 30, 30}, {-0.75, 0.12, 3e-6, 2, 70000}};
  for (const auto& view : views) {
    const TSwept one = Swept(view.a, view.b, view.delta, view.width, view.height, 1);
    for (const int threads : {2, 3, 8, 256})
      if (Swept(view.a, view.b, view.delta, view.width, view.height, threads) != one) {
        std::fprintf(stderr, "%d threads drew otherwise, %d x %d\n", threads, view.width,
                     view.height);
        same = false;
      }
  }
  const int after = ThreadsOfTheProcess();
  if (after != before || before != 1 + workers) {
    std::fprintf(stderr, "%d threads before, %d after, with %d workers\n", before, after, workers);
    same = false;
  }
  std::_Exit(same ? 0 : 1);
}

bool CanForbidNewThreads() {
  const pid_t child = fork();
  if (child == 0)
    std::_Exit(ForbidNewThreads() ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A worker the system refuses means fewer threads: the sweep is drawn on those the pool has
// already made, or on the calling thread alone, and draws what one thread draws.
TEST(WorkerThreadsDeathTest, SweepsOnTheThreadsItCanHave) {
#ifdef QUENDREL_TESTS_UNDER_EMULATOR
  GTEST_SKIP() << "a death test runs the test program anew, which qemu-user cannot";
#endif
  if (!CanForbidNewThreads())
    GTEST_SKIP() << "this process can neither limit its threads nor give up root's rights";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int workers : {0, 1, 3})
    EXPECT_EXIT(SweepWithoutNewThreads(workers), testing::ExitedWithCode(0), "")
        << workers << " workers made before";
}

// A group of threads threads whose tasks wait until all of them are handed out: whatever the
// timing, the workers that take tasks hold them, and the pool is asked for threads − 1 workers.
void RunAGroupNeeding(int threads) {
  TTaskGroup group(threads);
  std::latch handedOut(1);
  for (int k = 0; k < threads; ++k)
    group.Run([&handedOut] { handedOut.wait(); });
  handedOut.count_down();
  group.Wait();
}

// Run in a process of its own: the pool, holding workers workers, is refused one more; once the
// system makes threads again, a group that needs one more makes it. Ends with 0 where the
// process then holds exactly the workers asked for.
[[noreturn]] void RefusedThenAllowed(int workers) {
  MakeWorkers(workers);
  if (!ForbidNewThreads()) {
    std::fprintf(stderr, "the limit on threads could not be set\n");
    std::_Exit(2);
  }
  RunAGroupNeeding(workers + 2);
  if (!AllowNewThreads()) {
    std::fprintf(stderr, "the limit on threads could not be lifted\n");
    std::_Exit(2);
  }
  RunAGroupNeeding(workers + 2);
  const int threads = ThreadsOfTheProcess();
  if (threads != workers + 2) {
    std::fprintf(stderr, "%d threads, not %d\n", threads, workers + 2);
    std::_Exit(1);
  }
  std::_Exit(0);
}

// The pool counts no worker that the system refused: once threads can be made again, it makes
// the next one asked for rather than wait for one that does not exist.
TEST(WorkerThreadsDeathTest, CountsNoWorkerTheSystemRefused) {
#ifdef QUENDREL_TESTS_UNDER_EMULATOR
  GTEST_SKIP() << "a death test runs the test program anew, which qemu-user cannot";
#endif
  if (!CanForbidNewThreads())
    GTEST_SKIP() << "this process can neither limit its threads nor give up root's rights";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int workers : {0, 1, 3})
    EXPECT_EXIT(RefusedThenAllowed(workers), testing::ExitedWithCode(0), "")
        << workers << " workers made before";
}

}  // namespace
}  // namespace quendrel
