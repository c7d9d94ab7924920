#include "platform/core/TextToFloat.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <optional>
#include <string>

#include "tests/oracle/ExtendedBits.h"
#include "tests/oracle/ExtendedOracle.h"

namespace quendrel {
namespace {

using oracle::BitsOf;
using oracle::Nearest;
using oracle::TExtendedBits;

struct TCase {
  std::string text;
  char32_t separator;
  std::optional<TExtendedBits> value;  // nothing: rejected; compared bit for bit
};

TEST(TextToFloat, ReadsTheFieldTextsAsTheWindowExpectsThem) {
  const std::optional<TExtendedBits> rejected;
  const TCase cases[] = {
      {"-2,3", U',', Nearest("-2.3")},
      {"-1,3", U',', Nearest("-1.3")},
      {"0,005", U',', Nearest("0.005")},
      {"-2,3", U'.', rejected},
      {"-1,3", U'.', rejected},
      {"0,005", U'.', rejected},
      {"-2.3", U'.', Nearest("-2.3")},
      {"", U',', rejected},
      {"   ", U',', rejected},
      {"  1,5  ", U',', Nearest("1.5")},
      {"+,5", U',', Nearest("0.5")},
      {"5,", U',', Nearest("5.0")},
      {",", U',', Nearest("0.0")},
      {"-,", U',', Nearest("-0.0")},
      {"-0", U',', Nearest("-0.0")},
      {"-", U',', rejected},
      {"+", U',', rejected},
      {"- 1", U',', rejected},
      {"+-1", U',', rejected},
      {"1e", U',', Nearest("1.0")},
      {"1E+", U',', Nearest("1.0")},
      {"1E-", U',', Nearest("1.0")},
      {"1E+5 ", U',', Nearest("1e5")},
      {"1 E5", U',', rejected},
      {"1E 5", U',', rejected},
      {"e5", U',', rejected},
      {",e5", U',', Nearest("0.0")},
      {"1,5e-3", U',', Nearest("0.0015")},
      {"1 000", U',', rejected},
      {"1,2,3", U',', rejected},
      {"\t1", U',', rejected},
      {"1\t", U',', rejected},
      {"1\xA0", U',', rejected},
      {"1E0000005", U',', Nearest("1e5")},
      {"1E4932", U',', Nearest("1e4932")},
      {"1E4933", U',', rejected},
      {"1,2E4932", U',', rejected},
      {"1E5000", U',', rejected},
      {"1E4999", U',', rejected},
      {"0E4999", U',', Nearest("0.0")},
      {"1E-4999", U',', Nearest("0.0")},
      {"1E-4950", U',', Nearest("1e-4950")},
      {"1E-400", U',', Nearest("1e-400")},
      {"0\u066B5", U'\u066B', Nearest("0.5")},
      {"0,5", U'\u066B', rejected},
      {"0\xD9"
       "5",
       U'\u066B', rejected},
  };
  for (const auto& [text, separator, value] : cases) {
    const auto converted = TextToFloat(text, separator);
    ASSERT_EQ(converted.has_value(), value.has_value()) << "'" << text << "'";
    if (value) {
      EXPECT_EQ(BitsOf(*converted), *value) << "'" << text << "'";
    }
  }
}

// The 26 digits of 9007199254740993.0000000001 do not fit 64 bits: taken in one by one, each
// step rounded, and divided by 10¹⁰, they make 2⁵³ + 1 − 2⁻¹⁰, just below the midpoint of two
// doubles, so that the double is 2⁵³. In a wider format they stay above 2⁵³ + 1, and so does
// the double.
TEST(TextToFloat, RoundsTheDigitsToSixtyFourBitsAsTheX87UnitDoes) {
  const auto value = TextToFloat("9007199254740993.0000000001", U'.');
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(BitsOf(*value), (TExtendedBits{0x3FFF + 53, 0x80000000000003FF}));
  EXPECT_EQ(StoreDouble(*value), 0x1p53);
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
  EXPECT_EQ(BitsOf(*TextToFloat("0," + std::string(5200, '0') + "1", U',')), Nearest("0"));
}

// The window runs with overflow and invalid operations unmasked; the conversion must neither
// trap on them nor leave a flag that a later operation would trip over.
TEST(TextToFloat, MasksFloatingPointErrorsAndLeavesNoFlagBehind) {
  std::feclearexcept(FE_ALL_EXCEPT);
  if (feenableexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO) == -1)
    GTEST_SKIP() << "this processor does not trap floating-point errors";
  EXPECT_FALSE(TextToFloat("1E4999", U','));
  EXPECT_FALSE(TextToFloat("1" + std::string(5000, '0'), U','));
  EXPECT_TRUE(TextToFloat("1E-4999", U','));
  const int unmasked = fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(unmasked, FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

}  // namespace
}  // namespace quendrel
