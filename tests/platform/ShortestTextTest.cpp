#include "platform/core/ShortestText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/core/Extended.h"
#include "platform/core/TextToFloat.h"

namespace quendrel {
namespace {

// What a field holding the text reads as: nothing where it is rejected or overflows.
std::optional<double> FieldValue(const std::string& text, char32_t separator) {
  const auto read = TextToFloat(text, separator);
  if (!read || !std::isfinite(static_cast<double>(*read)))
    return std::nullopt;
  return static_cast<double>(*read);
}

bool SameDouble(double one, double other) {
  return std::bit_cast<std::uint64_t>(one) == std::bit_cast<std::uint64_t>(other);
}

TEST(ShortestText, WritesNumbersAsAUserTypesThem) {
  const struct {
    double value;
    char32_t separator;
    const char* text;
  } cases[] = {
      {-2.3, U',', "-2,3"},
      {-1.3, U',', "-1,3"},
      {0.005, U',', "0,005"},
      {0.005, U'.', "0.005"},
      {0.0005, U'\u066B', "0\u066B0005"},
      {-0.75, U'.', "-0.75"},
      {123456, U',', "123456"},
      {1500000, U',', "1,5E6"},  // shorter than 1500000
      {1e21, U'.', "1E21"},
      {1e-300, U',', "1E-300"},
      {0.00012, U',', "0,00012"},  // as long as 1,2E-4: the fixed form
      {0.0, U',', "0"},
      {-0.0, U',', "-0"},
      {5e-324, U',', "5E-324"},
      {std::numeric_limits<double>::max(), U'.', "1.7976931348623157E308"},
  };
  for (const auto& [value, separator, text] : cases)
    EXPECT_EQ(ShortestText(value, separator), text) << value;
  EXPECT_EQ(ShortestText(std::numeric_limits<double>::infinity(), U','), std::nullopt);
  EXPECT_EQ(ShortestText(std::nan(""), U','), std::nullopt);
}

// The conversion is not the correctly rounded one for every text: where the shortest text of
// the C++ library, correctly rounded, reads back as the value, ours is no longer; and ours
// always reads back as the value.
TEST(ShortestText, ReadsBackAsTheValueAndIsNoLongerThanNeeded) {
  std::mt19937_64 random(20261216);
  int checked = 0;
  for (int i = 0; i < 6000; ++i) {
    double value = std::bit_cast<double>(random());
    if (!std::isfinite(value))
      continue;
    if (i % 3 == 0)  // views' numbers cluster around the set
      value = std::ldexp(std::fmod(value, 1.0), -static_cast<int>(random() % 60));
    for (const char32_t separator : {U',', U'.'}) {
      const auto text = ShortestText(value, separator);
      ASSERT_TRUE(text) << value;
      const auto read = FieldValue(*text, separator);
      ASSERT_TRUE(read && SameDouble(*read, value)) << std::hexfloat << value << ": " << *text;
    }
    char shortest[64];
    const auto end =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific)
            .ptr;
    const std::string library(shortest, end);
    const auto libraryRead = FieldValue(library, U'.');
    if (!libraryRead || !SameDouble(*libraryRead, value))
      continue;
    ++checked;
    const auto digits = [](const std::string& text) {
      std::size_t count = 0;
      for (const char character : text.substr(0, text.find_first_of("eE")))
        count += character >= '1' && character <= '9' ? 1 : 0;
      return count;
    };
    const std::string ours = *ShortestText(value, U'.');
    // Leading and trailing zeros aside, ours has no more significant digits.
    EXPECT_LE(digits(ours), digits(library) + std::count(library.begin(), library.end(), '0'))
        << ours << " against " << library;
  }
  EXPECT_GT(checked, 5000);
}

}  // namespace
}  // namespace quendrel
