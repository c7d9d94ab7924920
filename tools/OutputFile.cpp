#include "OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace quendrel {

namespace {

[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason) {
  throw std::runtime_error("cannot write " + path + ": " + reason);
}

// The temporary file that an interruption must not leave behind; there is one at a time.
const char* volatile pending = nullptr;

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemovePendingAndEnd(int signal) {
  if (const char* temporary = pending)
    unlink(temporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void RemoveOnEndingSignals(const char* temporary) {
  pending = temporary;
  for (const int signal : EndingSignals) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler == SIG_DFL)
      std::signal(signal, RemovePendingAndEnd);
  }
}

// mkstemp makes its file readable by its owner only; the finished file gets the permissions
// any new file of the user gets.
void GiveNewFilePermissions(int descriptor) {
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
}

}  // namespace

TOutputFile::TOutputFile(std::string path) : path_(std::move(path)) {
  struct stat status;
  if (stat(path_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode))
      CannotWrite(path_, std::strerror(EISDIR));
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_)
      CannotWrite(path_, std::strerror(errno));
    return;
  }
  std::string temporary = path_ + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0)
    CannotWrite(path_, std::strerror(errno));
  GiveNewFilePermissions(descriptor);
  file_ = fdopen(descriptor, "wb");
  if (!file_) {
    const int failure = errno;
    close(descriptor);
    unlink(temporary.c_str());
    CannotWrite(path_, std::strerror(failure));
  }
  temporary_ = std::move(temporary);
  RemoveOnEndingSignals(temporary_.c_str());
}

TOutputFile::~TOutputFile() {
  if (file_)
    std::fclose(file_);
  if (!temporary_.empty()) {
    pending = nullptr;
    unlink(temporary_.c_str());
  }
}

// A failed write of the stream is named by its system error, a failure that write reports
// itself by its message.
void TOutputFile::Commit(const std::function<void(std::FILE*)>& write) {
  std::string reported;
  errno = 0;
  try {
    write(file_);
  } catch (const std::exception& error) {
    reported = error.what();
  }
  const bool streamFailed = std::ferror(file_) != 0;
  const int streamError = errno;
  const bool closed = std::fclose(file_) == 0;
  const int closeError = errno;
  file_ = nullptr;
  if (streamFailed)
    CannotWrite(path_, std::strerror(streamError != 0 ? streamError : EIO));
  if (!reported.empty())
    CannotWrite(path_, reported);
  if (!closed)
    CannotWrite(path_, std::strerror(closeError));
  if (!temporary_.empty()) {
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0)
      CannotWrite(path_, std::strerror(errno));
    pending = nullptr;
    temporary_.clear();
  }
}

}  // namespace quendrel
