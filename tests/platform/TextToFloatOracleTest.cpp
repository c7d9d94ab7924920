#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/core/TextToFloat.h"
#include "tests/oracle/TextToFloatOracle.h"

namespace quendrel {
namespace {

// Texts of accepted shapes, mostly, with the digit counts and exponents where the arithmetic
// is delicate: many digits, long fractions, scales near the extended and double limits, the
// exponent's stop at 500 and its limit of 4999, and a few malformed ones.
class TTextGenerator {
 public:
  explicit TTextGenerator(unsigned seed) : random_(seed) {}

  // The next text, for the separator that the last call to Next picked.
  std::string Next() {
    separatorIndex_ = Pick(0, 2);
    std::string text(Pick(0, 3) == 0 ? Pick(1, 3) : 0, ' ');
    if (const int sign = Pick(0, 3); sign < 2)
      text += "+-"[sign];
    const int shape = Pick(0, 9);
    text += shape == 0 ? Digits(Pick(0, 600)) : Digits(Pick(0, 22));
    if (Pick(0, 2) != 0)
      text += SeparatorTexts[separatorIndex_] +
              (shape == 1 ? std::string(Pick(300, 5300), '0') : "") +
              Digits(shape == 2 ? Pick(0, 600) : Pick(0, 22));
    if (Pick(0, 4) != 0)
      text += Exponent();
    text += std::string(Pick(0, 3) == 0 ? Pick(1, 3) : 0, ' ');
    if (Pick(0, 40) == 0)
      text.insert(static_cast<std::size_t>(Pick(0, static_cast<int>(text.size()))), 1,
                  "1,.eE+- \t"[Pick(0, 8)]);
    return text;
  }

  char32_t Separator() const { return Separators[separatorIndex_]; }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  static constexpr char32_t Separators[] = {U',', U'.', U'\u066B'};
  static constexpr const char* SeparatorTexts[] = {",", ".", "\u066B"};

  std::string Digits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i)
      digits += static_cast<char>('0' + Pick(0, 9));
    return digits;
  }

  // Exponents around the interesting magnitudes, sometimes with leading zeros or no digits.
  std::string Exponent() {
    static constexpr int Centres[] = {0, 22, 27, 308, 324, 490, 500, 4932, 4950, 4999, 5000};
    std::string exponent = Pick(0, 1) == 0 ? "E" : "e";
    if (const int sign = Pick(0, 2); sign < 2)
      exponent += "+-"[sign];
    if (Pick(0, 20) == 0)
      return exponent;
    const int centre = Centres[Pick(0, std::size(Centres) - 1)];
    exponent += std::string(Pick(0, 4) == 0 ? Pick(1, 3) : 0, '0');
    return exponent + std::to_string(std::max(0, centre + Pick(-40, 40)));
  }

  std::mt19937 random_;
  int separatorIndex_ = 0;
};

TEST(TextToFloat, AgreesBitForBitWithTheMpfrModelOnGeneratedTexts) {
  TTextGenerator generator(20240611);
  int accepted = 0, rejected = 0;
  for (int i = 0; i < 40000; ++i) {
    const std::string text = generator.Next();
    const auto value = TextToFloat(text, generator.Separator());
    const auto expected = oracle::TextToFloat(text, generator.Separator());
    ASSERT_EQ(value.has_value(), expected.has_value()) << "'" << text << "'";
    if (!value) {
      ++rejected;
      continue;
    }
    ++accepted;
    ASSERT_EQ(oracle::BitsOf(*value), *expected) << "'" << text << "'";
  }
  // Both outcomes must be well represented, or the comparison proves little.
  EXPECT_GT(accepted, 10000);
  EXPECT_GT(rejected, 4000);
}

}  // namespace
}  // namespace quendrel
