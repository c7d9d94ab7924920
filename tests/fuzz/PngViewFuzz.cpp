// libFuzzer target: reading a view from any bytes ends in a view or in a reason of one short
// line, never in a crash, and in little memory (scripts/fuzz.sh limits every allocation); a view
// it reads has texts that a PNG of Quendrel's can carry again. Each input is read twice, as it
// is and with every chunk's CRC made right, so that mutations reach past the CRC checks.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "picturefile/PngView.h"
#include "picturefile/PngViewReader.h"
#include "platform/core/Utf8.h"

namespace {

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

std::uint32_t NumberAt(const std::string& bytes, std::size_t at) {
  const auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k]));
  };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The chunks after the signature, as far as they are whole, each with the CRC of its type and
// data.
std::string WithCrcsMadeRight(std::string bytes) {
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = NumberAt(bytes, at);
    if (length > bytes.size() - at - 12)
      break;
    const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
    const auto crc = crc32(0, typeAndData, length + 4);
    for (int k = 0; k < 4; ++k)
      bytes[at + 8 + length + static_cast<std::size_t>(k)] =
          static_cast<char>(crc >> (24 - 8 * k) & 0xFF);
    at += 12 + std::size_t{length};
  }
  return bytes;
}

void Read(const std::string& bytes) {
  std::string_view rest = bytes;
  const quendrel::TPngByteSource source = [&rest](std::uint8_t* data, std::size_t size) {
    const std::size_t count = std::min(size, rest.size());
    std::memcpy(data, rest.data(), count);
    rest.remove_prefix(count);
    return count;
  };
  try {
    const quendrel::TPngView view = quendrel::ReadPngView(source);
    for (const std::string* text : {&view.a, &view.b, &view.delta, &view.separator})
      if (text->size() > quendrel::PngViewTextBytes || text->find('\0') != std::string::npos ||
          !quendrel::IsUtf8(*text))
        Fault("a text no PNG of Quendrel's carries was read");
    quendrel::PngViewTexts(view);
  } catch (const std::runtime_error& error) {
    const std::string_view reason = error.what();
    if (reason.empty() || reason.size() > 200 ||
        std::any_of(reason.begin(), reason.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      Fault("not a reason of one short line: " + std::string(reason));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Read(bytes);
  Read(WithCrcsMadeRight(bytes));
  return 0;
}
