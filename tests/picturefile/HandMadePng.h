#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quendrel {

// PNGs laid out byte by byte, as the format lays them out, for files no writer would make.

// A four-byte number, most significant byte first.
std::string PngNumber(std::uint32_t number);

// A chunk: its length, type and data, and the CRC of type and data.
std::string Chunk(std::string_view type, std::string_view data);

// The same chunk with its CRC off by one bit.
std::string WithWrongCrc(std::string chunk);

// A chunk's header alone, declaring length bytes to follow.
std::string ChunkHeader(std::uint32_t length, std::string_view type);

// zlib's stream of the data.
std::string Compressed(std::string_view data);

// The signature and the chunks one after the other.
std::string Png(std::initializer_list<std::string> chunks);

inline constexpr std::string_view PngSignature = "\x89PNG\r\n\x1A\n";

// An IHDR chunk; the default is one grey pixel of 8 bits.
std::string Header(std::uint32_t width = 1, std::uint32_t height = 1, std::uint8_t bitDepth = 8,
                   std::uint8_t colourType = 0, std::uint8_t interlace = 0);

// An IDAT chunk of that grey pixel, after its row's filter byte.
std::string Pixels();

std::string End();

// A text as tEXt, as zTXt, and as iTXt, compressed or not.
std::string Text(std::string_view key, std::string_view value);
std::string CompressedText(std::string_view key, std::string_view value);
std::string InternationalText(std::string_view key, std::string_view value, bool compressed);

// The four texts of a view as tEXt, under their keys as a reader of Quendrel's PNGs finds them.
std::string ViewTexts(std::string_view a, std::string_view b, std::string_view delta,
                      std::string_view separator);

}  // namespace quendrel
