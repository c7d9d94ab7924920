#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>

namespace quendrel {

// A file in a folder that has no name until it is given one, so that nothing of it is left
// when the program ends before, however it ends, SIGKILL included. Where the file system has
// no unnamed files (FAT, older network file systems), it has a short name of its own from
// the start instead, removed when the program fails or ends on a signal it can catch.
// Failures raise std::system_error with the system's error code.
class TTemporaryFile {
 public:
  // The file starts empty, with the permissions mode as the umask leaves them.
  TTemporaryFile(const std::string& folder, mode_t mode);
  ~TTemporaryFile();
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  int Descriptor() const { return descriptor_; }

  // Gives the file the name path, in the same folder, replacing whatever file has it.
  void LinkAs(const std::string& path);

  // A name that an ending signal removes, one of a list of them: many files may wait at once.
  struct TPendingName {
    const char* name = nullptr;
    std::atomic<TPendingName*> next = nullptr;
  };

 private:
  std::string folder_;
  int descriptor_ = -1;
  std::string name_;  // empty while the file has no name
  TPendingName pendingName_;
};

}  // namespace quendrel
