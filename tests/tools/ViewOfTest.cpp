#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "picturefile/PngFile.h"
#include "picturefile/PngView.h"
#include "renderer/Raster.h"
#include "tools/RenderOptions.h"

namespace quendrel {
namespace {

// A PNG of the view in a directory of its own, written by the writer as quendrel-render writes
// its pictures.
class ViewOfTest : public testing::Test {
 protected:
  ViewOfTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "view-of-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("no temporary directory");
    directory_ = pattern;
  }
  ~ViewOfTest() override { std::filesystem::remove_all(directory_); }

  std::string PngOf(const TPngView& view, int width = 2, int height = 2) {
    const std::string path = (directory_ / ("view-" + std::to_string(++files_) + ".png")).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    WritePng(TCountRaster(width, height), file, PngViewTexts(view));
    std::fclose(file);
    return path;
  }

 private:
  std::filesystem::path directory_;
  int files_ = 0;
};

std::string RefusalOf(const std::vector<std::string>& arguments) {
  try {
    ParseRenderOptions(arguments);
    return "";
  } catch (const TUsageError& error) {
    return error.what();
  }
}

// A text of the PNG is named as the file's when it is no number or no separator, and a long one
// is quoted by its beginning; so is a long one of the command line.
TEST_F(ViewOfTest, NamesTheFilesTextThatCannotBeUsedAndQuotesALongOneShort) {
  const std::string longText(100'000, 'x');
  const std::string shown = std::string(64, 'x') + "...";
  const std::string utf8 = "\u00B7" + std::string(100'000, ',');
  const std::string pointed = PngOf({"1.5", "2", "3", "."});
  const struct {
    TPngView view;
    std::string key;
    std::string reason;
  } cases[] = {
      {{"x", "2", "3", "."}, "Quendrel a", "'x' ist kein gültiger Gleitkommawert."},
      {{"1", longText, "3", "."},
       "Quendrel b",
       "'" + shown + "' ist kein gültiger Gleitkommawert."},
      {{"1", "2", "1e999", "."}, "Quendrel delta", "Gleitkommaüberlauf."},
      {{"1", "2", "3", longText},
       "Quendrel separator",
       "'" + shown + "' is not a single character"},
      // An excerpt ends where a character does.
      {{"1", "2", "3", std::string(63, ',') + utf8},
       "Quendrel separator",
       "'" + std::string(63, ',') + "...' is not a single character"},
      {{"1", "2", "3", "e"},
       "Quendrel separator",
       "'e' cannot be the separator, it is part of a number's text"},
  };
  for (const auto& [view, key, reason] : cases) {
    const std::string path = PngOf(view);
    EXPECT_EQ(RefusalOf({"--view-of", path}),
              "--view-of " + path + ", text '" + key + "': " + reason);
  }
  EXPECT_EQ(RefusalOf({"--view-of", pointed, "--a", longText}),
            "'" + shown + "' ist kein gültiger Gleitkommawert.");
  EXPECT_EQ(RefusalOf({"--view-of", pointed, "--separator", longText}),
            "--separator: '" + shown + "' is not a single character");
  // The command line's separator is the one the file's numbers are read with.
  EXPECT_EQ(
      RefusalOf({"--view-of", pointed, "--separator", ","}),
      "--view-of " + pointed + ", text 'Quendrel a': '1.5' ist kein gültiger Gleitkommawert.");
}

// The PNG's own size draws it again; --size names another, and --scale multiplies the PNG's.
TEST_F(ViewOfTest, TakesThePngsSizeUnlessAnotherIsNamed) {
  const std::string path = PngOf({"-0,75", "-0,1", "0,0004", ","}, 1538, 3);
  const struct {
    std::vector<std::string> arguments;
    int width;
    int height;
    double delta;
  } cases[] = {
      {{"--view-of", path}, 1538, 3, 0.0004},
      {{"--view-of", path, "--size", "20x10"}, 20, 10, 0.0004},
      {{"--size", "20x10", "--view-of", path}, 20, 10, 0.0004},
      {{"--view-of", path, "--scale", "2"}, 3076, 6, 0.0002},
      {{"--view-of", path, "--size", "20x10", "--scale", "2"}, 40, 20, 0.0002},
  };
  for (const auto& [arguments, width, height, delta] : cases) {
    const TRenderOptions options = ParseRenderOptions(arguments);
    EXPECT_EQ(options.width, width) << arguments.back();
    EXPECT_EQ(options.height, height) << arguments.back();
    EXPECT_EQ(options.delta, delta) << arguments.back();
  }
}

TEST(ViewOfHelp, NamesTheLongestTextOfAView) {
  std::string limit = "at most ";
  limit += std::to_string(PngViewTextBytes);
  limit += " bytes";
  EXPECT_NE(RenderUsage().find(limit), std::string::npos);
}

}  // namespace
}  // namespace quendrel
