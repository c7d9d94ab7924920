// Preloaded into quendrel-render, makes the machine's file systems behave as one without
// unnamed files (FAT, older network file systems): opening with O_TMPFILE fails with
// EOPNOTSUPP, and everything else goes to the C library as it is.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

template <typename Open>
Open Next(const char* name) {
  return reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
}

int TakeMode(int flags, std::va_list modes) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(modes, int) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  std::va_list modes;
  va_start(modes, flags);
  const int mode = TakeMode(flags, modes);
  va_end(modes);
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}
