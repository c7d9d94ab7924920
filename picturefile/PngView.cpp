/*
 * Lists a view's values as the texts a PNG carries, and reads a view back from a path. Reading
 * wraps an open descriptor in a byte source and hands it to the ReadSizedPngView that takes a
 * source, which does the parsing. A std::runtime_error from there is raised again with the path in
 * front.
 */
#include "PngView.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "picturefile/PngViewReader.h"

namespace quendrel {

std::vector<TPngText> PngViewTexts(const TPngView& view) {
  std::vector<TPngText> texts = {{PngViewKeyA, view.a},
                                 {PngViewKeyB, view.b},
                                 {PngViewKeyDelta, view.delta},
                                 {PngViewKeySeparator, view.separator}};
  // A value of exactly 131072 bytes passes; one byte more raises.
  for (const TPngText& text : texts)
    if (text.value.size() > PngViewTextBytes)
      throw std::invalid_argument("the text '" + text.key + "' is longer than the " +
                                  std::to_string(PngViewTextBytes) +
                                  " bytes that a view's text may hold");
  return texts;
}

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw std::runtime_error("cannot read a view from " + path + ": " + reason);
}

class TFileDescriptor {
 public:
  explicit TFileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~TFileDescriptor() {
    // A failed open leaves a negative descriptor, with nothing to close.
    if (descriptor_ >= 0)
      close(descriptor_);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace

// The file is read as it comes, never sought in, so that a pipe or a FIFO serves as well as a
// file; the system's own error tells why one cannot be read (a directory, /proc/self/mem).
TSizedPngView ReadSizedPngView(const std::string& path) {
  const TFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0)
    Refuse(path, std::strerror(errno));
  // Holds a reference to file, so it must not outlive it. A read of fewer bytes than asked is
  // passed on as it is, 0 being the end, and one that a signal interrupts is tried again.
  const TPngByteSource source = [&file](std::uint8_t* data, std::size_t size) {
    for (;;) {
      const ssize_t count = read(file.Get(), data, size);
      if (count >= 0)
        return static_cast<std::size_t>(count);
      if (errno != EINTR)
        throw std::runtime_error(std::strerror(errno));
    }
  };
  try {
    return ReadSizedPngView(source);
  } catch (const std::runtime_error& error) {
    // Other exceptions, such as std::bad_alloc, pass through without the path.
    Refuse(path, error.what());
  }
}

TPngView ReadPngView(const std::string& path) {
  return ReadSizedPngView(path).texts;
}

}  // namespace quendrel
