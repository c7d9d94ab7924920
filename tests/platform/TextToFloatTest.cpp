#include "platform/core/TextToFloat.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace quendrel {
namespace {

// Equal down to the last bit, the sign of zero included.
bool SameExtended(Extended a, Extended b) {
  return std::memcmp(&a, &b, 10) == 0;
}

struct TCase {
  std::string text;
  char32_t separator;
  std::optional<Extended> value;  // nothing: rejected
};

TEST(TextToFloat, ReadsTheFieldTextsAsTheWindowExpectsThem) {
  const std::optional<Extended> rejected;
  const TCase cases[] = {
      {"-2,3", U',', -2.3L},
      {"-1,3", U',', -1.3L},
      {"0,005", U',', 0.005L},
      {"-2,3", U'.', rejected},
      {"-1,3", U'.', rejected},
      {"0,005", U'.', rejected},
      {"-2.3", U'.', -2.3L},
      {"", U',', rejected},
      {"   ", U',', rejected},
      {"  1,5  ", U',', 1.5L},
      {"+,5", U',', 0.5L},
      {"5,", U',', 5.0L},
      {",", U',', 0.0L},
      {"-,", U',', -0.0L},
      {"-0", U',', -0.0L},
      {"-", U',', rejected},
      {"+", U',', rejected},
      {"- 1", U',', rejected},
      {"+-1", U',', rejected},
      {"1e", U',', 1.0L},
      {"1E+", U',', 1.0L},
      {"1E-", U',', 1.0L},
      {"1E+5 ", U',', 1e5L},
      {"1 E5", U',', rejected},
      {"1E 5", U',', rejected},
      {"e5", U',', rejected},
      {",e5", U',', 0.0L},
      {"1,5e-3", U',', 0.0015L},
      {"1 000", U',', rejected},
      {"1,2,3", U',', rejected},
      {"\t1", U',', rejected},
      {"1\t", U',', rejected},
      {"1\xA0", U',', rejected},
      {"1E0000005", U',', 1e5L},
      {"1E4932", U',', 1e4932L},
      {"1E4933", U',', rejected},
      {"1,2E4932", U',', rejected},
      {"1E5000", U',', rejected},
      {"1E4999", U',', rejected},
      {"0E4999", U',', 0.0L},
      {"1E-4999", U',', 0.0L},
      {"1E-4950", U',', 1e-4950L},
      {"1E-400", U',', 1e-400L},
      {"0\u066B5", U'\u066B', 0.5L},
      {"0,5", U'\u066B', rejected},
      {"0\xD9"
       "5",
       U'\u066B', rejected},
  };
  for (const auto& [text, separator, value] : cases) {
    const auto converted = TextToFloat(text, separator);
    ASSERT_EQ(converted.has_value(), value.has_value()) << "'" << text << "'";
    if (value) {
      EXPECT_TRUE(SameExtended(*converted, *value))
          << "'" << text << "' gives " << *converted << ", not " << *value;
    }
  }
}

TEST(TextToFloat, KeepsAValueBeyondTheDoubleRangeForTheStoreToReject) {
  const auto value = TextToFloat("1E400", U',');
  ASSERT_TRUE(value.has_value());
  EXPECT_THROW(StoreDouble(*value), EOverflow);
  EXPECT_EQ(StoreDouble(*TextToFloat("1E-400", U',')), 0.0);
}

TEST(TextToFloat, RejectsDigitsThatOverflowBeforeTheScaleBringsThemBack) {
  const std::string digits(5000, '9');
  EXPECT_FALSE(TextToFloat("0," + std::string(5200, '0') + digits, U','));
  EXPECT_FALSE(TextToFloat("1," + std::string(5000, '0'), U','));
  EXPECT_TRUE(SameExtended(*TextToFloat("0," + std::string(5200, '0') + "1", U','), 0.0L));
}

// The window runs with overflow and invalid operations unmasked; the conversion must neither
// trap on them nor leave a flag that a later operation would trip over.
TEST(TextToFloat, MasksFloatingPointErrorsAndLeavesNoFlagBehind) {
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
  EXPECT_FALSE(TextToFloat("1E4999", U','));
  EXPECT_FALSE(TextToFloat("1" + std::string(5000, '0'), U','));
  EXPECT_TRUE(TextToFloat("1E-4999", U','));
  const int unmasked = fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(unmasked, FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

}  // namespace
}  // namespace quendrel
