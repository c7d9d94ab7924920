#include "tools/RenderOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrel {
namespace {

TEST(RenderOptions, DefaultsToTheWindowsView) {
  const TRenderOptions options = ParseRenderOptions({});
  EXPECT_EQ(options.a, -2.3);
  EXPECT_EQ(options.b, -1.3);
  EXPECT_EQ(options.delta, 0.005);
  EXPECT_EQ(options.width, 769);
  EXPECT_EQ(options.height, 559);
  EXPECT_EQ(options.format, TOutputFormat::Png);
  EXPECT_EQ(options.output, "quendrel.png");
}

TEST(RenderOptions, TakesValuesAfterAnEqualsSignOrAsTheNextArgument) {
  const TRenderOptions options =
      ParseRenderOptions({"--a=-0.75", "--b", "-1e-1", "--delta=+2e-4", "--size", "100x80", "-o",
                          "out.bin", "--format=counts", "--describe"});
  EXPECT_EQ(options.a, -0.75);
  EXPECT_EQ(options.b, -0.1);
  EXPECT_EQ(options.delta, 2e-4);
  EXPECT_EQ(options.width, 100);
  EXPECT_EQ(options.height, 80);
  EXPECT_EQ(options.output, "out.bin");
  EXPECT_EQ(options.format, TOutputFormat::Counts);
  EXPECT_TRUE(options.describe);
  EXPECT_EQ(ParseRenderOptions({"--format", "counts"}).output, "quendrel.counts");
}

TEST(RenderOptions, RejectsBadCommandLinesNamingTheCulprit) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--a", "-2,3"}, "--a: '-2,3' is not a number"},
      {{"--b="}, "--b: '' is not a number"},
      {{"--delta", "0.1x"}, "--delta: '0.1x' is not a number"},
      {{"--a", "+-1"}, "--a: '+-1' is not a number"},
      {{"--a", "nan"}, "--a: 'nan' is not a number"},
      {{"--a", "1e999"}, "--a: '1e999' is not a number"},
      {{"--a", " 1"}, "--a: ' 1' is not a number"},
      {{"--delta"}, "--delta: a value is missing"},
      {{"--size", "0x10"}, "--size: '0x10' is not a size WxH of positive whole numbers"},
      {{"--size", "10x-1"}, "--size: '10x-1' is not a size WxH of positive whole numbers"},
      {{"--size", "10"}, "--size: '10' is not a size WxH of positive whole numbers"},
      {{"--size", "99999999999x1"},
       "--size: '99999999999x1' is not a size WxH of positive whole numbers"},
      {{"--format", "jpeg"}, "--format: 'jpeg' is neither png nor counts"},
      {{"-o", ""}, "-o: the file name is empty"},
      {{"--describe=yes"}, "--describe takes no value"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"picture.png"}, "unknown option 'picture.png'"},
  };
  for (const auto& [arguments, message] : cases) {
    try {
      ParseRenderOptions(arguments);
      ADD_FAILURE() << message << ": accepted";
    } catch (const TUsageError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

}  // namespace
}  // namespace quendrel
