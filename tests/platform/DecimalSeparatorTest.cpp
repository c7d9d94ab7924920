/*
 * Checks that a separator is taken only from exactly one well-formed UTF-8 character, with '.' in
 * all other cases, and that the UTF-8 functions beneath refuse malformed bytes.
 */
#include "platform/core/DecimalSeparator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/Utf8.h"

namespace quendrel {
namespace {

TEST(DecimalSeparator, TakesARegionalSymbolOnlyWhenItIsOneCharacter) {
  EXPECT_EQ(DecimalSeparatorFrom(","), U',');
  EXPECT_EQ(DecimalSeparatorFrom("\u066B"), U'\u066B');
  EXPECT_EQ(DecimalSeparatorFrom(""), U'.');
  EXPECT_EQ(DecimalSeparatorFrom(",,"), U'.');
  EXPECT_EQ(DecimalSeparatorFrom("\u066B,"), U'.');
  EXPECT_EQ(DecimalSeparatorFrom("\xD9"), U'.');
  // C0 AC is an overlong form of ',' (2C); a decoder that only joined the bits would accept it.
  EXPECT_EQ(DecimalSeparatorFrom("\xC0\xAC"), U'.');
}

TEST(Utf8, EncodesAndDecodesSingleCharacters) {
  for (const char32_t character : {U'.', U'\u00B7', U'\u066B', U'\u2396', U'\U0001D7CE'})
    EXPECT_EQ(SoleCharacterOf(Utf8Of(character)), character);
  EXPECT_EQ(Utf8Of(U'\u066B'), "\xD9\xAB");
  // These bytes would give the surrogate U+D800, and the next ones U+110000, just past the last
  // code point.
  EXPECT_EQ(SoleCharacterOf("\xED\xA0\x80"), std::nullopt);
  EXPECT_EQ(SoleCharacterOf("\xF4\x90\x80\x80"), std::nullopt);
  // F8 leads no character, although its low bits would make one of the trail bytes below.
  EXPECT_EQ(SoleCharacterOf("\xF8\x90\x80\x80"), std::nullopt);
}

TEST(Utf8, TellsWellFormedTextsFromOthers) {
  for (const std::string_view text :
       {"", "Wert, a", "-0,7525", "0\u066B005 \u00B7 \U0001D7CE", "\x7F", "\xEF\xBF\xBF"})
    EXPECT_TRUE(IsUtf8(text)) << text;
  // The last text is a whole character, E2 82 AC, with a stray trail byte behind it.
  for (const std::string_view text :
       {"\x80", "a\xC3", "\xC3\x28", "\xC0\xAC", "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "\xF8\x88\x80\x80\x80", "\xFF", "\xE2\x82", "\xE2\x82\xAC\xAC"})
    EXPECT_FALSE(IsUtf8(text)) << text;
}

}  // namespace
}  // namespace quendrel
