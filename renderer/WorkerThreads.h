#pragma once

#include <cfenv>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>

namespace quendrel {

class TWorkerPool;

// The address space that each worker thread takes: its stack, of a fixed size, the guard page
// beneath it, and the few kilobytes that the thread library allocates for it. The workers take
// no malloc arena of their own (see WorkerThreads.cpp).
std::uint64_t WorkerThreadMemory();

// Tasks run on up to a given number of threads: the calling thread and the workers of a pool
// that the process keeps from one group to the next and makes only as a group asks for them. A
// worker that cannot be made means fewer threads, never an error: the calling thread runs
// whatever no worker takes. A worker computes under the floating-point environment that the
// thread which made the group had then (rounding, precision, masked errors) and returns to its
// own when it leaves the group. Only the thread that made the group runs and waits.
class TTaskGroup {
 public:
  // threads is capped to 1 ... MostSweepThreads.
  explicit TTaskGroup(int threads);
  // Drops the tasks not begun and waits for those begun.
  ~TTaskGroup();
  TTaskGroup(const TTaskGroup&) = delete;
  TTaskGroup& operator=(const TTaskGroup&) = delete;

  int Threads() const { return mostWorkers_ + 1; }

  // Adds a task, which a worker may begin at once.
  void Run(std::function<void()> task);

  // Runs the tasks that no worker has begun on the calling thread, waits for the others, and
  // raises the failure of the earliest task, in the order of Run, that failed. The group takes
  // new tasks afterwards.
  void Wait();

 private:
  friend class TWorkerPool;
  struct TTask {
    std::uint64_t order;
    std::function<void()> run;
  };

  int mostWorkers_;
  std::fenv_t environment_;
  std::deque<TTask> pending_;
  std::uint64_t nextOrder_ = 0;
  int workers_ = 0;       // serving the group now
  int askedWorkers_ = 0;  // asked for and not yet come
  int running_ = 0;       // tasks begun and not yet ended
  bool mayMakeWorkers_ = true;
  std::exception_ptr failure_;
  std::uint64_t failedOrder_ = std::numeric_limits<std::uint64_t>::max();
};

// Calls body(k) once for every k from 0 to count − 1, on the group's threads, each thread taking
// the next k whenever it is free. The calls are tasks of the group: done once group.Wait()
// returns, and the first failure raised there.
void RunForEachIndex(TTaskGroup& group, std::int64_t count, std::function<void(std::int64_t)> body);

}  // namespace quendrel
