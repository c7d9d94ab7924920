#include "AvailableMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace quendrel {

namespace {

// A "Name: N kB" line of a /proc file, in bytes.
std::uint64_t KilobytesField(const char* file, const std::string& name, std::uint64_t absent) {
  std::ifstream lines(file);
  std::string field;
  std::uint64_t kilobytes = 0;
  while (lines >> field) {
    if (field == name && lines >> kilobytes)
      return kilobytes * 1024;
    lines.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return absent;
}

std::uint64_t SystemAvailable() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  const std::uint64_t free = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) *
                                                             static_cast<std::uint64_t>(pageSize)
                                                       : std::numeric_limits<std::uint64_t>::max();
  // Free memory leaves out the caches the system gives up when asked; MemAvailable counts them.
  return KilobytesField("/proc/meminfo", "MemAvailable:", free);
}

std::uint64_t AddressSpaceLeft() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t used = KilobytesField("/proc/self/status", "VmSize:", 0);
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

std::uint64_t AvailableMemory() {
  return std::min(SystemAvailable(), AddressSpaceLeft());
}

}  // namespace quendrel
