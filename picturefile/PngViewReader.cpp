#include "PngViewReader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "picturefile/PngViewChunks.h"
#include "platform/core/Utf8.h"

namespace quendrel {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

constexpr std::array<const char*, 4> ViewKeys = {PngViewKeyA, PngViewKeyB, PngViewKeyDelta,
                                                 PngViewKeySeparator};
using TViewTexts = std::array<std::optional<std::string>, ViewKeys.size()>;

std::string Quoted(const char* key) {
  return std::string("'") + key + "'";
}

bool IsPixelFormat(int colourType, int bitDepth) {
  switch (colourType) {
    case 0:  // grey
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 3:  // palette indices
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case 2:  // RGB
    case 4:  // grey and alpha
    case 6:  // RGB and alpha
      return bitDepth == 8 || bitDepth == 16;
    default:
      return false;
  }
}

// A header that no PNG can have marks a file as none.
void CheckHeader(const std::array<std::uint8_t, 13>& header) {
  const auto side = [](const char* name, std::uint32_t pixels) {
    if (pixels == 0 || pixels > 0x7FFFFFFF)
      throw std::runtime_error(std::string("its IHDR chunk declares a ") + name + " of " +
                               std::to_string(pixels) + " pixels");
  };
  side("width", PngNumber(header.data()));
  side("height", PngNumber(header.data() + 4));
  if (!IsPixelFormat(header[9], header[8]))
    throw std::runtime_error("its IHDR chunk declares bit depth " + std::to_string(header[8]) +
                             " with colour type " + std::to_string(header[9]) +
                             ", which no PNG has");
  if (header[10] != 0 || header[11] != 0 || header[12] > 1)
    throw std::runtime_error(
        "its IHDR chunk declares a compression, filter or interlace method that no PNG has");
}

std::optional<std::uint8_t> NextByte(TPngChunk& chunk) {
  std::uint8_t byte;
  if (chunk.TakeInto({&byte, 1}) == 0)
    return std::nullopt;
  return byte;
}

// A keyword is 1 to 79 bytes, ended by a NUL.
std::optional<std::string> Keyword(TPngChunk& chunk) {
  std::string key;
  while (const auto byte = NextByte(chunk)) {
    if (*byte == 0)
      return key.empty() ? std::nullopt : std::optional(key);
    if (key.size() == 79)
      return std::nullopt;
    key += static_cast<char>(*byte);
  }
  return std::nullopt;
}

// A value as it is read: in UTF-8, from Latin-1 where the chunk holds that, and never much longer
// than a text of the view may be.
class TValue {
 public:
  TValue(TPngChunk& chunk, const char* key, bool latin1)
      : chunk_(chunk), key_(key), latin1_(latin1) {}

  // Adds the next bytes; false, the chunk failed, once the value is too long.
  bool Add(std::span<const std::uint8_t> bytes) {
    if (latin1_) {
      for (const std::uint8_t byte : bytes)
        text_ += Utf8Of(byte);
    } else {
      text_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    if (text_.size() <= PngViewTextBytes)
      return true;
    chunk_.Fail("its text " + Quoted(key_) + " is longer than " + std::to_string(PngViewTextBytes) +
                " bytes");
    return false;
  }

  // The value once the chunk has been read; the chunk failed where it is none.
  std::optional<std::string> Finished() {
    if (chunk_.Failed())
      return std::nullopt;
    if (text_.find('\0') != std::string::npos)
      chunk_.Fail("its text " + Quoted(key_) + " holds a NUL character");
    else if (!IsUtf8(text_))
      chunk_.Fail("its text " + Quoted(key_) + " is no UTF-8");
    return chunk_.Failed() ? std::nullopt : std::optional(std::move(text_));
  }

 private:
  TPngChunk& chunk_;
  const char* key_;
  bool latin1_;
  std::string text_;
};

void ReadPlain(TPngChunk& chunk, TValue& value) {
  for (auto data = chunk.Peek(); !data.empty(); data = chunk.Peek()) {
    const bool more = value.Add(data);
    chunk.Take(data.size());
    if (!more)
      return;
  }
}

// The rest of the chunk is one zlib stream, and the value what it inflates to.
void ReadCompressed(TPngChunk& chunk, const char* key, TValue& value) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    throw std::bad_alloc();
  const std::unique_ptr<z_stream, int (*)(z_streamp)> ending(&stream, inflateEnd);
  std::array<std::uint8_t, 16 * 1024> inflated;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    const auto data = chunk.Peek();
    if (data.empty()) {
      chunk.Fail("its compressed text " + Quoted(key) + " ends early");
      return;
    }
    stream.next_in = const_cast<std::uint8_t*>(data.data());
    stream.avail_in = static_cast<unsigned>(data.size());
    do {
      stream.next_out = inflated.data();
      stream.avail_out = static_cast<unsigned>(inflated.size());
      status = inflate(&stream, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
        chunk.Fail("its compressed text " + Quoted(key) + " is damaged (" +
                   (stream.msg ? stream.msg : "zlib error " + std::to_string(status)) + ")");
        return;
      }
      if (!value.Add(std::span(inflated).first(inflated.size() - stream.avail_out)))
        return;
    } while (status == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0));
    chunk.Take(data.size() - stream.avail_in);
  }
  if (!chunk.AtEnd())
    chunk.Fail("its compressed text " + Quoted(key) + " is followed by other bytes");
}

// A text chunk: a keyword, then for zTXt a compression method and for iTXt a compression flag
// and method, a language tag and the translated keyword, then the value. Only the texts of the
// view are read beyond their keywords.
void ReadText(TPngChunk& chunk, TViewTexts& texts) {
  const auto key = Keyword(chunk);
  if (!key) {
    chunk.Fail(chunk.Named() + " has no keyword of 1 to 79 bytes");
    return;
  }
  const auto* found = std::find(ViewKeys.begin(), ViewKeys.end(), *key);
  if (found == ViewKeys.end())
    return;
  const char* name = *found;
  auto& text = texts[static_cast<std::size_t>(found - ViewKeys.begin())];
  if (text) {
    chunk.Fail("it has two texts " + Quoted(name));
    return;
  }
  // zTXt is always compressed, iTXt where its flag says so; only then does its method count.
  bool compressed = chunk.Is("zTXt");
  const bool utf8 = chunk.Is("iTXt");
  if (compressed || utf8) {
    const auto flag = utf8 ? NextByte(chunk) : std::optional<std::uint8_t>(1);
    const auto method = NextByte(chunk);
    if (!flag || !method || (utf8 && (!chunk.SkipPastNul() || !chunk.SkipPastNul()))) {
      chunk.Fail("its text " + Quoted(name) + " ends before its value");
      return;
    }
    if (*flag > 1 || (*flag == 1 && *method != 0)) {
      chunk.Fail("its text " + Quoted(name) + " is compressed by an unknown method");
      return;
    }
    compressed = *flag == 1;
  }
  TValue value(chunk, name, !utf8);
  if (compressed)
    ReadCompressed(chunk, name, value);
  else
    ReadPlain(chunk, value);
  text = value.Finished();
}

}  // namespace

TSizedPngView ReadSizedPngView(const TPngByteSource& source) {
  TPngBytes bytes(source);
  std::array<std::uint8_t, PngSignature.size()> signature;
  if (bytes.TakeInto(signature) != signature.size() || signature != PngSignature)
    throw std::runtime_error("it is no PNG");
  TViewTexts texts;
  std::array<std::uint8_t, 13> header{};
  for (bool first = true;; first = false) {
    TPngChunk chunk(bytes);
    if (first && !chunk.Is("IHDR"))
      throw std::runtime_error("its first chunk is '" + std::string(chunk.Type()) + "', not IHDR");
    if (!first && chunk.Is("IHDR"))
      throw std::runtime_error(chunk.Named() + " is a second IHDR");
    if (chunk.Is("IHDR")) {
      if (chunk.Length() == header.size())
        chunk.TakeInto(header);
      else
        chunk.Fail("its IHDR chunk holds " + std::to_string(chunk.Length()) + " bytes, not 13");
    } else if (chunk.Is("tEXt") || chunk.Is("zTXt") || chunk.Is("iTXt")) {
      ReadText(chunk, texts);
    } else if (chunk.Is("IEND") && chunk.Length() != 0) {
      chunk.Fail("its IEND chunk is not empty");
    }
    chunk.End();
    if (chunk.Is("IHDR"))
      CheckHeader(header);
    if (chunk.Is("IEND"))
      break;
  }
  // A picture the window saved after a Start that stopped part of the way shows no view and
  // carries none of the texts.
  if (std::none_of(texts.begin(), texts.end(), [](const auto& text) { return text.has_value(); }))
    throw std::runtime_error("it records no view (it has none of the texts " + Quoted(ViewKeys[0]) +
                             ", " + Quoted(ViewKeys[1]) + ", " + Quoted(ViewKeys[2]) + " and " +
                             Quoted(ViewKeys[3]) + ")");
  for (std::size_t k = 0; k < ViewKeys.size(); ++k)
    if (!texts[k])
      throw std::runtime_error("it has no text " + Quoted(ViewKeys[k]));
  return {{*texts[0], *texts[1], *texts[2], *texts[3]},
          static_cast<int>(PngNumber(header.data())),
          static_cast<int>(PngNumber(header.data() + 4))};
}

TPngView ReadPngView(const TPngByteSource& source) {
  return ReadSizedPngView(source).texts;
}

}  // namespace quendrel
