/*
 * Assembles PNGs as byte strings. PngNumber and Chunk do the framing, the functions named after a
 * chunk's content supply the data, and Png puts the signature in front. Nothing checks values,
 * lengths or the order of chunks, so a caller can build files that break the format on purpose.
 */
#include "tests/picturefile/HandMadePng.h"

#include <zlib.h>

#include <stdexcept>

namespace quendrel {

// 258 becomes the bytes 0, 0, 1, 2.
std::string PngNumber(std::uint32_t number) {
  return {static_cast<char>(number >> 24), static_cast<char>(number >> 16 & 0xFF),
          static_cast<char>(number >> 8 & 0xFF), static_cast<char>(number & 0xFF)};
}

std::string ChunkHeader(std::uint32_t length, std::string_view type) {
  return PngNumber(length) + std::string(type);
}

std::string Chunk(std::string_view type, std::string_view data) {
  // The CRC leaves out the length, so type and data are joined first and the length is put in
  // front afterwards.
  const std::string typeAndData = std::string(type) + std::string(data);
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                         static_cast<uInt>(typeAndData.size()));
  return PngNumber(static_cast<std::uint32_t>(data.size())) + typeAndData +
         PngNumber(static_cast<std::uint32_t>(crc));
}

// The CRC ends the chunk, so its lowest bit is in the last byte; the chunk must not be empty.
std::string WithWrongCrc(std::string chunk) {
  chunk.back() = static_cast<char>(chunk.back() ^ 1);
  return chunk;
}

std::string Compressed(std::string_view data) {
  // compress2 takes size as the room available and sets it to the length used; the resize below
  // cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string compressed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib cannot compress the data");
  compressed.resize(size);
  return compressed;
}

std::string Png(std::initializer_list<std::string> chunks) {
  std::string png(PngSignature);
  for (const std::string& chunk : chunks)
    png += chunk;
  return png;
}

std::string Header(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                   std::uint8_t colourType, std::uint8_t interlace) {
  // The two zeros are the compression and filter methods, which makes 13 bytes of data: 4 + 4 + 5.
  return Chunk("IHDR", PngNumber(width) + PngNumber(height) +
                           std::string{static_cast<char>(bitDepth), static_cast<char>(colourType),
                                       '\0', '\0', static_cast<char>(interlace)});
}

// Two zero bytes, filter type none and a black pixel, match the default Header and no larger
// picture.
std::string Pixels() {
  return Chunk("IDAT", Compressed(std::string(2, '\0')));
}

std::string End() {
  return Chunk("IEND", "");
}

namespace {

// The terminator is added as a char, since a literal "\0" would append nothing.
std::string Keyed(std::string_view key) {
  return std::string(key) + '\0';
}

}  // namespace

std::string Text(std::string_view key, std::string_view value) {
  return Chunk("tEXt", Keyed(key) + std::string(value));
}

// The second zero byte names the compression method, deflate.
std::string CompressedText(std::string_view key, std::string_view value) {
  return Chunk("zTXt", Keyed(key) + '\0' + Compressed(value));
}

// The language tag is German's, the translated keyword left empty.
std::string InternationalText(std::string_view key, std::string_view value, bool compressed) {
  // After the keyword come the compression flag, 1 or 0, the method, the language tag and the
  // translated keyword, each of the last two ended by a zero byte.
  return Chunk("iTXt", Keyed(key) + static_cast<char>(compressed) + '\0' + Keyed("de") + '\0' +
                           (compressed ? Compressed(value) : std::string(value)));
}

std::string ViewTexts(std::string_view a, std::string_view b, std::string_view delta,
                      std::string_view separator) {
  // The four chunks form one string, which can stand as a single entry in Png's list.
  return Text("Quendrel a", a) + Text("Quendrel b", b) + Text("Quendrel delta", delta) +
         Text("Quendrel separator", separator);
}

}  // namespace quendrel
