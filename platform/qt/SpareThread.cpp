#include "platform/qt/SpareThread.h"

#include <dirent.h>

#include <chrono>
#include <system_error>
#include <thread>

namespace quendrel {

namespace {

// The threads of this process that the kernel still holds, released or not.
int ThreadsHeld() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return 0;
  int count = 0;
  while (const dirent* entry = readdir(tasks))
    count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

}  // namespace

// A joined thread is still counted against the user's limit until the kernel has released it,
// a moment after the join returns: the thread that the question was asked for would find its
// place taken. So the answer waits, a second at most, until the probe is gone.
bool CanStartAThread() {
  const int before = ThreadsHeld();
  try {
    std::thread([] {}).join();
  } catch (const std::system_error&) {
    return false;
  }
  for (int wait = 0; wait < 10000 && ThreadsHeld() > before; ++wait)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  return true;
}

}  // namespace quendrel
