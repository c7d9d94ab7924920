#pragma once

#include <sys/stat.h>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "TemporaryFile.h"

namespace quendrel {

// The file a picture is written to, so that it is never lost or left half-written. Whatever
// can be known about whether the file can be written is found out when it is opened, before
// any drawing:
// - "-" is the standard output. It, and a device, pipe or socket, is written into as it is;
//   a terminal is refused, as every format is binary.
// - A symbolic link is followed to the file it names, and that file is written; the link
//   stays as it is.
// - A new file, or an existing one of the same owner with no other name, is written to an
//   unnamed file beside it, which takes the name only once complete: the file appears whole
//   or not at all, and however the program ends meanwhile it leaves nothing behind. An
//   existing file keeps its permissions.
// - An existing file with other names, or of another owner, keeps them: its contents are
//   overwritten in place, once the new contents are complete.
// - An existing file that may not be written is refused, also one that has no write
//   permission at all when the program runs as root.
// A file that cannot be written: what() is "cannot write PATH: reason". A reason that is the
// system's comes with its error code, any other with 0.
class TWriteError : public std::runtime_error {
 public:
  TWriteError(const std::string& path, const std::string& reason, int systemError = 0)
      : std::runtime_error("cannot write " + path + ": " + reason),
        path_(path),
        reason_(reason),
        systemError_(systemError) {}
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }
  int SystemError() const { return systemError_; }

 private:
  std::string path_;
  std::string reason_;
  int systemError_;
};

// Failures raise TWriteError.
class TOutputFile {
 public:
  explicit TOutputFile(std::string path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Hands the open file to write, which may throw on a failure of its own, and makes the
  // finished contents the file's.
  void Commit(const std::function<void(std::FILE*)>& write);

  // Runs once Commit has made the contents the file's, before an ending signal that arrives
  // meanwhile is handled: so that what is told of the files written never lags behind them.
  void AfterCommit(std::function<void()> told) { afterCommit_ = std::move(told); }

  // The two halves of Commit, for files that are to appear together (FinishTogether): Write
  // writes the contents where they wait, and Finish makes them the file's, quickly, as the
  // waiting contents are already on the disk.
  void Write(const std::function<void(std::FILE*)>& write);
  void Finish();
  // Removes again a file that Finish named where there was none before; any other stays.
  void Withdraw();

 private:
  enum class TWay { Into, Replace, Overwrite };

  [[noreturn]] void Fail(int error) const;
  void OpenInto(int descriptor);
  void OpenRegular(const std::string& target, const struct stat& status);
  void CopyStagedIntoTarget() const;

  std::string name_;    // as the messages name it
  std::string target_;  // the path written, links followed
  TWay way_ = TWay::Replace;
  bool isNew_ = false;         // no file had the name when this one was opened
  int targetDescriptor_ = -1;  // written into directly, or overwritten from the staged file
  std::optional<TTemporaryFile> staged_;
  std::function<void()> afterCommit_;
};

// Finishes files that have all been written, so that they appear together or not at all: no
// ending signal is handled until the last has its contents, and where one cannot be finished,
// those finished before it that are new are removed again. Raises what Finish raises.
void FinishTogether(std::span<TOutputFile* const> files);

}  // namespace quendrel
