#include "WorkerThreads.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "SweepThreads.h"

// A pool of our own rather than a library's: a thread the system refuses (a limit on the
// threads of a user, on the address space) must only mean fewer threads, and the calling thread
// always computes. Workers are made on demand, up to the threads a group asks for, and kept
// for the groups after it, as the window sweeps many times a second while the view moves.
namespace quendrel {

namespace {

// The sweep's workers keep their data on the heap: every test of the sweeps passes on stacks of
// 32 KiB, under AddressSanitizer's larger frames too. A stack of 1 MiB leaves room to spare.
constexpr std::size_t WorkerStackBytes = std::size_t{1} << 20;

// Beside its stack, a thread has its thread-local storage and malloc's cache of small blocks
// allocated, a few kilobytes, and the guard page: measured as the growth of the address space
// with each worker, 5 KiB more than the stack.
constexpr std::size_t WorkerExtraBytes = 16 << 10;

}  // namespace

std::uint64_t WorkerThreadMemory() {
  return WorkerStackBytes + WorkerExtraBytes;
}

// Everything of the pool and of its groups is guarded by one mutex: a group hands out tasks of
// a good many thousand pixels each, so the lock is rare against the work.
class TWorkerPool {
 public:
  static TWorkerPool& Instance() {
    static TWorkerPool pool;
    return pool;
  }

  ~TWorkerPool() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    asked_.notify_all();
    for (const pthread_t worker : workers_)
      pthread_join(worker, nullptr);
  }

  void Run(TTaskGroup& group, std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    group.pending_.push_back({group.nextOrder_++, std::move(task)});
    // A worker for every task not begun, as those serving the group may be busy for long.
    if (static_cast<std::size_t>(group.askedWorkers_) >= group.pending_.size() ||
        group.workers_ + group.askedWorkers_ >= group.mostWorkers_)
      return;
    ++group.askedWorkers_;
    requests_.push_back(&group);
    if (static_cast<std::size_t>(idle_) >= requests_.size())
      asked_.notify_one();
    else if (group.mayMakeWorkers_ && !MakeWorker())
      group.mayMakeWorkers_ = false;
  }

  // Runs the tasks not begun, or drops them, and waits for the workers to leave the group; then
  // nothing of the pool refers to it any more. Returns the group's first failure.
  std::exception_ptr Finish(TTaskGroup& group, bool runPending) {
    std::deque<TTaskGroup::TTask> dropped;
    std::unique_lock lock(mutex_);
    if (runPending)
      RunPending(group, lock);
    else
      dropped.swap(group.pending_);
    finished_.wait(lock, [&group] { return group.workers_ == 0 && group.running_ == 0; });
    std::erase(requests_, &group);
    group.askedWorkers_ = 0;
    group.mayMakeWorkers_ = true;
    group.failedOrder_ = std::numeric_limits<std::uint64_t>::max();
    return std::exchange(group.failure_, nullptr);
  }

 private:
  TWorkerPool() = default;

  // Runs the group's tasks until none is left to begin.
  void RunPending(TTaskGroup& group, std::unique_lock<std::mutex>& lock) {
    while (!group.pending_.empty()) {
      TTaskGroup::TTask task = std::move(group.pending_.front());
      group.pending_.pop_front();
      ++group.running_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        task.run();
      } catch (...) {
        failure = std::current_exception();
      }
      task.run = nullptr;
      lock.lock();
      --group.running_;
      if (failure && task.order < group.failedOrder_) {
        group.failure_ = failure;
        group.failedOrder_ = task.order;
      }
    }
  }

  // Called with the mutex held. The worker takes its signals from no one: an ending signal
  // must reach the thread that can hold it off while a file takes its name.
  bool MakeWorker() {
    if (workers_.size() + 1 >= static_cast<std::size_t>(MostSweepThreads))
      return false;
    if (workers_.empty())
      ShareTheMallocArena();
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
      return false;
    pthread_t worker;
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const bool made = pthread_attr_setstacksize(&attributes, WorkerStackBytes) == 0 &&
                      pthread_create(&worker, &attributes, &TWorkerPool::Work, this) == 0;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    pthread_attr_destroy(&attributes);
    if (made) {
      workers_.push_back(worker);
      ++idle_;
    }
    return made;
  }

  // glibc gives every thread that allocates or frees a malloc arena of its own, each reserving
  // 64 MiB of address space, up to eight for each processor: under a limit on the address space
  // (ulimit -v) the arenas of a few workers would take what the picture needs. The workers
  // allocate seldom (a tile now and then, an error), so they share the first thread's arena.
  static void ShareTheMallocArena() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
  }

  static void* Work(void* pool) {
    static_cast<TWorkerPool*>(pool)->Serve();
    return nullptr;
  }

  void Serve() {
    std::fenv_t own;
    std::unique_lock lock(mutex_);
    while (true) {
      asked_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
      if (stopping_)
        return;
      TTaskGroup& group = *requests_.front();
      requests_.pop_front();
      --group.askedWorkers_;
      if (group.pending_.empty() || group.workers_ >= group.mostWorkers_)
        continue;
      --idle_;
      ++group.workers_;
      std::fegetenv(&own);
      std::fesetenv(&group.environment_);
      RunPending(group, lock);
      std::fesetenv(&own);
      --group.workers_;
      ++idle_;
      if (group.workers_ == 0 && group.running_ == 0)
        finished_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable asked_;     // a group asks for a worker, or the pool stops
  std::condition_variable finished_;  // a group's last worker has left it
  std::deque<TTaskGroup*> requests_;  // a group once for each worker it asked for
  std::vector<pthread_t> workers_;
  int idle_ = 0;  // workers serving no group, those still starting among them
  bool stopping_ = false;
};

TTaskGroup::TTaskGroup(int threads)
    : mostWorkers_(std::clamp(threads, 1, MostSweepThreads) - 1), environment_() {
  std::fegetenv(&environment_);
}

TTaskGroup::~TTaskGroup() {
  TWorkerPool::Instance().Finish(*this, false);
}

void TTaskGroup::Run(std::function<void()> task) {
  TWorkerPool::Instance().Run(*this, std::move(task));
}

void TTaskGroup::Wait() {
  if (const std::exception_ptr failure = TWorkerPool::Instance().Finish(*this, true))
    std::rethrow_exception(failure);
}

void RunForEachIndex(TTaskGroup& group, std::int64_t count,
                     std::function<void(std::int64_t)> body) {
  struct TShared {
    std::atomic<std::int64_t> next{0};
    std::int64_t count;
    std::function<void(std::int64_t)> body;
  };
  const auto shared = std::make_shared<TShared>();
  shared->count = count;
  shared->body = std::move(body);
  const std::int64_t tasks = std::min<std::int64_t>(group.Threads(), count);
  for (std::int64_t task = 0; task < tasks; ++task)
    group.Run([shared] {
      while (true) {
        const std::int64_t k = shared->next.fetch_add(1, std::memory_order_relaxed);
        if (k >= shared->count)
          return;
        shared->body(k);
      }
    });
}

}  // namespace quendrel
