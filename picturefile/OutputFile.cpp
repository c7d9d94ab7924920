#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "EndingSignals.h"

namespace quendrel {

namespace {

// The folder a path lies in, as a path of its own.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path that a chain of symbolic links starting at path ends at, whether or not a file is
// there; a link's relative target is taken from the link's folder. What a link of /proc
// names for a pipe or socket ("pipe:[1234]") is no path, and so leads nowhere.
std::string FollowLinks(std::string path) {
  constexpr int MaxLinks = 40;  // as many as the kernel follows in one path
  for (int links = 0;; ++links) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
      return path;
    if (links == MaxLinks)
      throw std::system_error(ELOOP, std::generic_category());
    std::vector<char> target(PATH_MAX);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0)
      throw std::system_error(errno, std::generic_category());
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.starts_with('/') ? next : FolderOf(path) + "/" + next;
  }
}

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Writes all of the bytes, as often as the system takes only part of them.
int WriteAll(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace

TOutputFile::TOutputFile(std::string path) : name_(std::move(path)) {
  try {
    if (name_ == "-") {
      name_ = "the standard output";
      OpenInto(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
      return;
    }
    target_ = FollowLinks(name_);
    struct stat status;
    if (stat(name_.c_str(), &status) != 0) {
      if (errno != ENOENT)
        Fail(errno);
      staged_.emplace(FolderOf(target_), 0666);
      isNew_ = true;
      return;
    }
    if (S_ISDIR(status.st_mode))
      Fail(EISDIR);
    if (!S_ISREG(status.st_mode)) {
      OpenInto(open(name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
      return;
    }
    // A file that the links lead to only through a descriptor of /proc, such as a
    // redirected standard output whose file has been deleted, has no path to replace.
    struct stat targetStatus;
    if (stat(target_.c_str(), &targetStatus) != 0 || !SameFile(status, targetStatus)) {
      OpenInto(open(name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
      return;
    }
    OpenRegular(target_, status);
  } catch (const std::system_error& error) {
    Fail(error.code().value());
  }
}

TOutputFile::~TOutputFile() {
  if (targetDescriptor_ >= 0)
    close(targetDescriptor_);
}

void TOutputFile::Fail(int error) const {
  throw TWriteError(name_, std::strerror(error), error);
}

void TOutputFile::OpenInto(int descriptor) {
  if (descriptor < 0)
    Fail(errno);
  targetDescriptor_ = descriptor;
  way_ = TWay::Into;
  if (isatty(descriptor))
    throw TWriteError(name_, "a terminal takes no binary picture");
}

// The new contents are staged beside the file in either case, so that a folder that takes
// no new file is known now. A file that the staged one can replace in every respect, owner
// and group included, is replaced; any other is overwritten.
void TOutputFile::OpenRegular(const std::string& target, const struct stat& status) {
  const bool root = geteuid() == 0;
  if (root && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    Fail(EACCES);
  targetDescriptor_ = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (targetDescriptor_ < 0)
    Fail(errno);
  staged_.emplace(FolderOf(target), 0600);
  const int staged = staged_->Descriptor();
  if (root && fchown(staged, status.st_uid, status.st_gid) != 0)
    Fail(errno);
  struct stat stagedStatus;
  if (fstat(staged, &stagedStatus) != 0)
    Fail(errno);
  if (status.st_nlink > 1 || stagedStatus.st_uid != status.st_uid ||
      stagedStatus.st_gid != status.st_gid) {
    way_ = TWay::Overwrite;
    return;
  }
  if (fchmod(staged, status.st_mode & 07777) != 0)
    Fail(errno);
  close(targetDescriptor_);
  targetDescriptor_ = -1;
}

// A failed write of the stream is named by its system error, a failure that write reports
// itself by its message. write may write on other threads, whose errno this thread does not
// see; a std::system_error that it raises names the error instead.
void TOutputFile::Commit(const std::function<void(std::FILE*)>& write) {
  Write(write);
  if (!afterCommit_) {
    Finish();
    return;
  }
  const TEndingSignalsHeldBack held;
  Finish();
  afterCommit_();
}

void TOutputFile::Write(const std::function<void(std::FILE*)>& write) {
  const int descriptor = staged_ ? staged_->Descriptor() : targetDescriptor_;
  std::FILE* file = fdopen(fcntl(descriptor, F_DUPFD_CLOEXEC, 0), "wb");
  if (!file)
    Fail(errno);
  std::string reported;
  int reportedError = 0;
  errno = 0;
  try {
    write(file);
  } catch (const std::system_error& error) {
    reported = error.what();
    reportedError = error.code().value();
  } catch (const std::exception& error) {
    reported = error.what();
  }
  const bool streamFailed = std::ferror(file) != 0;
  const int streamError = reportedError != 0 ? reportedError : errno;
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  if (streamFailed)
    Fail(streamError != 0 ? streamError : EIO);
  if (!reported.empty())
    throw TWriteError(name_, reported, reportedError);
  if (!closed)
    Fail(closeError);

  if (way_ == TWay::Into) {
    // A regular file written into ends where the contents do.
    struct stat status;
    const off_t end = lseek(descriptor, 0, SEEK_CUR);
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && end >= 0 &&
        ftruncate(descriptor, end) != 0)
      Fail(errno);
  } else if (way_ == TWay::Replace && fsync(descriptor) != 0) {
    Fail(errno);
  }
}

void TOutputFile::Finish() {
  switch (way_) {
    case TWay::Into:
      return;
    case TWay::Replace:
      try {
        staged_->LinkAs(target_);
      } catch (const std::system_error& error) {
        Fail(error.code().value());
      }
      return;
    case TWay::Overwrite:
      CopyStagedIntoTarget();
      return;
  }
}

void TOutputFile::Withdraw() {
  if (way_ == TWay::Replace && isNew_)
    unlink(target_.c_str());
}

// A signal that arrives meanwhile ends the program only once every file has its contents.
void FinishTogether(std::span<TOutputFile* const> files) {
  const TEndingSignalsHeldBack held;
  for (auto file = files.begin(); file != files.end(); ++file) {
    try {
      (*file)->Finish();
    } catch (...) {
      for (auto finished = files.begin(); finished != file; ++finished)
        (*finished)->Withdraw();
      throw;
    }
  }
}

// The room for the new contents is taken before the old ones are touched, so that a full disk
// or the file size limit leaves the file as it was. Contents shorter than the old ones are cut
// off only once all of them are written.
void TOutputFile::CopyStagedIntoTarget() const {
  const int staged = staged_->Descriptor();
  const off_t size = lseek(staged, 0, SEEK_END);
  if (size < 0)
    Fail(errno);
  if (size > 0 && fallocate(targetDescriptor_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
      errno != EOPNOTSUPP)
    Fail(errno);
  std::vector<char> buffer(1 << 20);
  for (off_t at = 0; at < size;) {
    const ssize_t got = pread(staged, buffer.data(), buffer.size(), at);
    if (got <= 0)
      Fail(got < 0 ? errno : EIO);
    if (lseek(targetDescriptor_, at, SEEK_SET) < 0)
      Fail(errno);
    if (const int error = WriteAll(targetDescriptor_, buffer.data(), static_cast<std::size_t>(got)))
      Fail(error);
    at += got;
  }
  if (ftruncate(targetDescriptor_, size) != 0 || fsync(targetDescriptor_) != 0)
    Fail(errno);
}

}  // namespace quendrel
