/*
 * Checks how a field's text becomes a number or an EConvertError that quotes it, and where
 * overflow is raised. The decimal separator is process-wide state that outlives a test, so each
 * test sets it before reading.
 */
#include "platform/core/ReadFieldValue.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/DecimalSeparator.h"
#include "platform/core/Exceptions.h"

namespace quendrel {
namespace {

std::string RejectionOf(const std::string& text) {
  try {
    ReadFieldValue(text);
  } catch (const EConvertError& error) {
    return error.Message();
  }
  // No expected message equals this word, so a text that is read after all fails the comparison.
  return "accepted";
}

TEST(ReadFieldValue, ReadsWithTheProcessWideSeparator) {
  SetDecimalSeparator(U',');
  EXPECT_EQ(StoreDouble(ReadFieldValue("-2,3")), -2.3);
  EXPECT_EQ(StoreDouble(ReadFieldValue("0,005")), 0.005);
  SetDecimalSeparator(U'.');
  EXPECT_EQ(StoreDouble(ReadFieldValue("-1.3")), -1.3);
  EXPECT_EQ(RejectionOf("-2,3"), "'-2,3' ist kein gültiger Gleitkommawert");
}

// quendrel-render names its own separator; the process-wide one plays no part then.
TEST(ReadFieldValue, ReadsWithAGivenSeparatorWhateverTheProcessWideOne) {
  SetDecimalSeparator(U',');
  EXPECT_EQ(StoreDouble(ReadFieldValue("-2.3", U'.')), -2.3);
  EXPECT_EQ(StoreDouble(ReadFieldValue("0\u066B005", U'\u066B')), 0.005);
  try {
    ReadFieldValue("-2,3", U'.');
    ADD_FAILURE() << "-2,3 read with a point";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'-2,3' ist kein gültiger Gleitkommawert");
  }
}

TEST(ReadFieldValue, QuotesTheRejectedTextWhole) {
  SetDecimalSeparator(U',');
  EXPECT_EQ(RejectionOf(""), "'' ist kein gültiger Gleitkommawert");
  EXPECT_EQ(RejectionOf("   "), "'   ' ist kein gültiger Gleitkommawert");
  EXPECT_EQ(RejectionOf("  1 000  "), "'  1 000  ' ist kein gültiger Gleitkommawert");
  const std::string longText(300, '-');
  EXPECT_EQ(RejectionOf(longText), "'" + longText + "' ist kein gültiger Gleitkommawert");
}

TEST(ReadFieldValue, LeavesTheDoubleOverflowToTheStore) {
  SetDecimalSeparator(U',');
  // 1E4932 lies below the extended maximum of about 1.19E4932 but far above the double's 1.8E308,
  // so the read succeeds and only the store raises. 1E4933 exceeds the extended range too and is
  // rejected as text.
  const Extended value = ReadFieldValue("1E4932");
  try {
    StoreDouble(value);
    ADD_FAILURE() << "1E4932 fits a double";
  } catch (const EOverflow& error) {
    EXPECT_EQ(error.Message(), "Gleitkommaüberlauf");
  }
  EXPECT_EQ(RejectionOf("1E4933"), "'1E4933' ist kein gültiger Gleitkommawert");
}

}  // namespace
}  // namespace quendrel
