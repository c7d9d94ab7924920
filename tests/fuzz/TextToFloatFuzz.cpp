// libFuzzer target: the conversion and its MPFR model must agree on every input, bit for bit,
// rejections included. The first byte picks the separator, the rest is the text.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/core/TextToFloat.h"
#include "tests/oracle/TextToFloatOracle.h"

namespace {

std::string Shown(const std::optional<quendrel::oracle::TExtendedBits>& value) {
  if (!value)
    return "rejected";
  std::ostringstream text;
  text << *value;
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  static constexpr char32_t Separators[] = {U',', U'.', U'\u066B'};
  const char32_t separator = Separators[data[0] % 3];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto converted = quendrel::TextToFloat(text, separator);
  const auto value = converted ? std::optional(quendrel::oracle::BitsOf(*converted)) : std::nullopt;
  const auto expected = quendrel::oracle::TextToFloat(text, separator);
  if (value != expected) {
    std::fprintf(stderr, "'%.*s' (separator U+%04X): %s, the model %s\n",
                 static_cast<int>(text.size()), text.data(), static_cast<unsigned>(separator),
                 Shown(value).c_str(), Shown(expected).c_str());
    std::abort();
  }
  return 0;
}
