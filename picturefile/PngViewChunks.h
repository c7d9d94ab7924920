#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "picturefile/PngViewReader.h"

namespace quendrel {

// A PNG's four-byte number, most significant byte first.
std::uint32_t PngNumber(const std::uint8_t* bytes);

// The bytes of a file as they come, through a buffer of a fixed size, counted.
class TPngBytes {
 public:
  explicit TPngBytes(const TPngByteSource& source) : source_(source) {}

  // The bytes read and not yet taken, fetched anew when none are left; empty at the end.
  std::span<const std::uint8_t> Peek();
  void Take(std::size_t count);

  // Takes data.size() bytes into data, or as many as the file still holds; returns how many.
  std::size_t TakeInto(std::span<std::uint8_t> data);

  // How many bytes have been taken since the first.
  std::uint64_t Offset() const { return offset_; }

 private:
  const TPngByteSource& source_;
  std::array<std::uint8_t, 64 * 1024> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  std::uint64_t offset_ = 0;
};

// One chunk of a PNG, read from its data to its CRC. Where its data is found wrong, the reason
// waits until the CRC is read: a damaged chunk is told as damaged, whatever its data says.
class TPngChunk {
 public:
  // Reads the next chunk's length and type; raises std::runtime_error where the file ends
  // before it, or the length or the type cannot be a PNG's.
  explicit TPngChunk(TPngBytes& bytes);

  std::string_view Type() const { return {type_.data(), type_.size()}; }
  bool Is(std::string_view type) const { return Type() == type; }
  std::uint32_t Length() const { return length_; }
  std::uint64_t Offset() const { return offset_; }

  // The chunk's data not yet taken, as much of it as is read; empty at the chunk's end. Raises
  // std::runtime_error where the file ends within the chunk.
  std::span<const std::uint8_t> Peek();
  void Take(std::size_t count);
  bool AtEnd() const { return left_ == 0; }

  // Takes data.size() bytes into data, or as many as the chunk still holds; returns how many.
  std::size_t TakeInto(std::span<std::uint8_t> data);

  // Takes the data up to a NUL byte and the NUL; false where the chunk ends first.
  bool SkipPastNul();

  // Keeps the first reason found in the chunk's data, told once the CRC is read.
  void Fail(const std::string& reason);
  bool Failed() const { return !failure_.empty(); }

  // Takes the rest of the data and the CRC; raises std::runtime_error where the CRC is wrong or
  // the data was found wrong.
  void End();

  // "its chunk 'tEXt' at byte 33", for a reason that concerns the chunk as a whole.
  std::string Named() const;

 private:
  TPngBytes& bytes_;
  std::array<char, 4> type_{};
  std::uint32_t length_ = 0;
  std::uint32_t left_ = 0;
  std::uint64_t offset_ = 0;
  unsigned long crc_ = 0;
  std::string failure_;
};

}  // namespace quendrel
