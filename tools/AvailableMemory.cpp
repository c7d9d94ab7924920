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

// What a limit leaves of the memory it counts, which /proc/self/status gives as field.
std::uint64_t LimitLeft(int resource, const char* field) {
  struct rlimit limit;
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t used = KilobytesField("/proc/self/status", field, 0);
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

// The data limit counts the heap and every private writable mapping, the threads' stacks among
// them; the address space limit every mapping.
std::uint64_t AvailableMemory() {
  return std::min(
      {SystemAvailable(), LimitLeft(RLIMIT_AS, "VmSize:"), LimitLeft(RLIMIT_DATA, "VmData:")});
}

// Measured as the smallest margin beyond the size check under which a PNG of the window's size is
// still drawn and written: 0.4 MiB.
std::uint64_t MemoryForThePicture() {
  constexpr std::uint64_t SizeIndependent = 1 << 20;
  const std::uint64_t available = AvailableMemory();
  return available > SizeIndependent ? available - SizeIndependent : 0;
}

}  // namespace quendrel
