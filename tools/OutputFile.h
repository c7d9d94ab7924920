#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace quendrel {

// A file to be written under a name, so that it appears whole or not at all. It is opened
// first, so that a name that cannot be written is known before any work is done: the contents
// go to a temporary file of a name no other file has, beside the named one, which takes the
// name only once it is complete and is removed on every failure, also when the program is
// interrupted or terminated meanwhile. A file already there keeps its contents until then.
// A name that stands for a device or a pipe (-o /dev/stdout) is written into directly, never
// replaced. Failures raise std::runtime_error "cannot write PATH: reason".
class TOutputFile {
 public:
  explicit TOutputFile(std::string path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Hands the open file to write, which may throw on a failure of its own, and gives the
  // finished contents the file's name.
  void Commit(const std::function<void(std::FILE*)>& write);

 private:
  std::string path_;
  std::string temporary_;  // empty when writing into a device or pipe, or once committed
  std::FILE* file_ = nullptr;
};

}  // namespace quendrel
