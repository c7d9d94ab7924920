#include "TemporaryFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "EndingSignals.h"

namespace quendrel {

namespace {

[[noreturn]] void Fail(int error) {
  throw std::system_error(error, std::generic_category());
}

// A name beside the others in the folder that no file is likely to have, short enough that
// any folder takes it.
std::string RandomName(const std::string& folder) {
  static constexpr char Letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[8];
  if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes)
    Fail(errno);
  std::string name = folder + "/.quendrel-";
  for (const unsigned char byte : bytes)
    name += Letters[byte % (sizeof Letters - 1)];
  return name;
}

// The named temporary files that an ending signal must not leave behind, in a list that the
// signal handler walks, on whichever thread it runs: each change is one store of a pointer, so
// that it meets the list whole before or after it.
std::atomic<TTemporaryFile::TPendingName*> pending = nullptr;
std::mutex pendingChanges;

void RemovePending() {
  for (const TTemporaryFile::TPendingName* entry = pending; entry; entry = entry->next)
    unlink(entry->name);
}

void RemoveOnEndingSignals(TTemporaryFile::TPendingName& entry) {
  static std::once_flag removalAdded;
  std::call_once(removalAdded, [] { BeforeEndingSignalsEnd(RemovePending); });
  const std::lock_guard lock(pendingChanges);
  entry.next = pending.load();
  pending = &entry;
}

// No signal handler runs between the two steps of giving a file its name, so that none ends
// the program while the file is under a name of its own.
class TSignalsHeld {
 public:
  TSignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved_);
  }
  ~TSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  TSignalsHeld(const TSignalsHeld&) = delete;
  TSignalsHeld& operator=(const TSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

void NoLongerPending(const TTemporaryFile::TPendingName& entry) {
  const std::lock_guard lock(pendingChanges);
  for (auto* link = &pending; *link; link = &link->load()->next)
    if (*link == &entry) {
      *link = entry.next.load();
      return;
    }
}

}  // namespace

TTemporaryFile::TTemporaryFile(const std::string& folder, mode_t mode) : folder_(folder) {
  descriptor_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (descriptor_ >= 0)
    return;
  // Kernels before unnamed files existed took the flag for O_DIRECTORY and say EISDIR.
  if (errno != EOPNOTSUPP && errno != EISDIR)
    Fail(errno);
  name_ = RandomName(folder);
  pendingName_.name = name_.c_str();
  RemoveOnEndingSignals(pendingName_);
  descriptor_ = open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
  if (descriptor_ < 0) {
    const int error = errno;
    NoLongerPending(pendingName_);
    Fail(error);
  }
}

TTemporaryFile::~TTemporaryFile() {
  close(descriptor_);
  if (!name_.empty()) {
    unlink(name_.c_str());
    NoLongerPending(pendingName_);
  }
}

// An unnamed file is linked into the folder through its descriptor. A name that is taken
// cannot be linked over, so the file then goes under a name of its own first and is renamed
// over the old file, which replaces it in one step.
void TTemporaryFile::LinkAs(const std::string& path) {
  if (!name_.empty()) {
    if (std::rename(name_.c_str(), path.c_str()) != 0)
      Fail(errno);
    NoLongerPending(pendingName_);
    name_.clear();
    return;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
  const auto link = [&self](const std::string& name) {
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (link(path))
    return;
  if (errno != EEXIST)
    Fail(errno);
  const TSignalsHeld held;
  std::string name = RandomName(folder_);
  while (!link(name)) {
    if (errno != EEXIST)
      Fail(errno);
    name = RandomName(folder_);
  }
  if (std::rename(name.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(name.c_str());
    Fail(error);
  }
}

}  // namespace quendrel
