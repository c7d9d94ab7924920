/*
 * Cuts a PNG's byte stream into chunks and checks each against its CRC. TPngBytes holds the one
 * buffer and the position in it; a TPngChunk borrows both, shows no more than its declared length
 * and folds what is taken into its CRC. Data is looked at with Peek, then used up with Take. As
 * chunks share the position, one must be ended before the next is constructed.
 */
#include "PngViewChunks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quendrel {

namespace {

constexpr std::uint32_t MostChunkBytes = 0x7FFFFFFF;

bool IsLetter(std::uint8_t byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// Serves the file and a chunk alike. A short Peek is not the end, only an empty one is: asked for
// 8 bytes with 3 left in the buffer, it copies 3 and goes on with the refilled buffer.
template <class TFrom>
std::size_t TakeFrom(TFrom& from, std::span<std::uint8_t> data) {
  std::size_t taken = 0;
  while (taken < data.size()) {
    const auto available = from.Peek();
    if (available.empty())
      break;
    const std::size_t count = std::min(available.size(), data.size() - taken);
    std::memcpy(data.data() + taken, available.data(), count);
    from.Take(count);
    taken += count;
  }
  return taken;
}

}  // namespace

// The bytes 0, 0, 1, 2 give 258.
std::uint32_t PngNumber(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::span<const std::uint8_t> TPngBytes::Peek() {
  // Refills only once everything is taken, and so overwrites what earlier spans showed. After a
  // read of 0 bytes the source is not asked again.
  if (begin_ == end_ && !ended_) {
    begin_ = 0;
    end_ = source_(buffer_.data(), buffer_.size());
    ended_ = end_ == 0;
  }
  return std::span(buffer_).subspan(begin_, end_ - begin_);
}

void TPngBytes::Take(std::size_t count) {
  begin_ += count;
  offset_ += count;
}

std::size_t TPngBytes::TakeInto(std::span<std::uint8_t> data) {
  return TakeFrom(*this, data);
}

TPngChunk::TPngChunk(TPngBytes& bytes) : bytes_(bytes), offset_(bytes.Offset()) {
  std::array<std::uint8_t, 8> header;
  if (bytes_.TakeInto(header) != header.size())
    throw std::runtime_error("it ends after " + std::to_string(bytes_.Offset()) +
                             " bytes, before its IEND chunk");
  const std::uint8_t* type = header.data() + 4;
  // Checked before the length, whose error message names the type.
  if (!std::all_of(type, type + 4, IsLetter))
    throw std::runtime_error("its chunk at byte " + std::to_string(offset_) +
                             " has no type of four letters");
  std::copy(type, type + 4, type_.begin());
  length_ = left_ = PngNumber(header.data());
  if (length_ > MostChunkBytes)
    throw std::runtime_error(Named() + " declares " + std::to_string(length_) +
                             " bytes, more than the " + std::to_string(MostChunkBytes) +
                             " a chunk may hold");
  // The CRC covers the type and the data but not the length, so it starts here.
  crc_ = crc32(crc32(0, nullptr, 0), type, 4);
}

std::string TPngChunk::Named() const {
  // Appended, not "…" + std::string(…): GCC 12 warns falsely of overlapping copies there.
  std::string named = "its chunk '";
  named += Type();
  named += "' at byte " + std::to_string(offset_);
  return named;
}

std::span<const std::uint8_t> TPngChunk::Peek() {
  if (left_ == 0)
    return {};
  const auto available = bytes_.Peek();
  if (available.empty())
    throw std::runtime_error("it ends within " + Named());
  // Capped so that the CRC and the next chunk, which may already be buffered, are not taken for
  // data.
  return available.first(std::min<std::size_t>(available.size(), left_));
}

void TPngChunk::Take(std::size_t count) {
  // Must come before bytes_.Take, which moves past these bytes; count may not exceed what Peek
  // showed.
  crc_ = crc32(crc_, bytes_.Peek().data(), static_cast<unsigned>(count));
  bytes_.Take(count);
  left_ -= static_cast<std::uint32_t>(count);
}

std::size_t TPngChunk::TakeInto(std::span<std::uint8_t> data) {
  return TakeFrom(*this, data);
}

bool TPngChunk::SkipPastNul() {
  for (auto data = Peek(); !data.empty(); data = Peek()) {
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data.data(), 0, data.size()));
    if (nul) {
      // One more than the index, for the NUL itself: found at index 2, it takes 3 bytes.
      Take(static_cast<std::size_t>(nul - data.data()) + 1);
      return true;
    }
    Take(data.size());
  }
  return false;
}

void TPngChunk::Fail(const std::string& reason) {
  if (failure_.empty())
    failure_ = reason;
}

void TPngChunk::End() {
  // Data left unread still counts towards the CRC and lies ahead of it.
  for (auto data = Peek(); !data.empty(); data = Peek())
    Take(data.size());
  std::array<std::uint8_t, 4> crc;
  if (bytes_.TakeInto(crc) != crc.size())
    throw std::runtime_error("it ends within " + Named());
  if (PngNumber(crc.data()) != crc_)
    throw std::runtime_error(Named() + " has a wrong CRC");
  if (!failure_.empty())
    throw std::runtime_error(failure_);
}

}  // namespace quendrel
