/*
 * Checks the two inputs that shape a zoom: the pattern that numbers frame files, and the command
 * line that gives the last view and the length. Patterns go through TFramePattern::Parse and then
 * Name; option lists go through ParseRenderOptions, whose result is compared directly or handed to
 * FirstZoomView and LastZoomView. A refusal shows as an empty optional for a pattern and as a
 * TUsageError for the options.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/FramePattern.h"
#include "tools/RenderOptions.h"

namespace quendrel {
namespace {

TEST(FramePattern, NumbersTheFramesAsPrintfWould) {
  const struct {
    const char* pattern;
    int number;
    const char* name;
  } cases[] = {
      {"frames/%05d.png", 7, "frames/00007.png"},
      {"%d.png", 123, "123.png"},
      {"f%3i.png", 5, "f  5.png"},
      {"100%% %02u.png", 3, "100% 03.png"},
      {"%02d.png", 12345, "12345.png"},
      {"x%d", 0, "x0"},
  };
  for (const auto& [pattern, number, name] : cases) {
    const auto parsed = TFramePattern::Parse(pattern);
    ASSERT_TRUE(parsed) << pattern;
    EXPECT_EQ(parsed->Name(number), name) << pattern;
  }
}

TEST(FramePattern, RefusesAnythingButOneNumberField) {
  // In %%d the doubled sign is a literal %, so no field is left; %05 ends before its conversion
  // letter, and %123d has a third width digit.
  for (const char* pattern : {"frame.png", "%%d.png", "%d%d.png", "%s.png", "%x.png", "%-5d.png",
                              "%123d.png", "%", "%05", "%.3d.png", "%ld.png"})
    EXPECT_FALSE(TFramePattern::Parse(pattern)) << pattern;
}

// The last view is read as the first is, a number not given taken from the first view.
TEST(ZoomOptions, ReadTheLastViewAndTheLengthLikeTheFirstView) {
  const TRenderOptions options =
      ParseRenderOptions({"--separator", ",", "--a", "-0,5", "--to-delta", "0,0001", "--to-b=0,25",
                          "--frames", "40", "-o", "zoom.webm"});
  EXPECT_TRUE(options.zoom.asked);
  EXPECT_EQ(options.zoom.lastA, -0.5);
  EXPECT_EQ(options.zoom.lastB, 0.25);
  EXPECT_EQ(options.zoom.lastDelta, 0.0001);
  EXPECT_EQ(options.zoom.frameCount, 40);
  EXPECT_EQ(options.zoom.fps, 30);
  // With --seconds the frame count is derived: 2.5 s at 24 frames a second make 60. No a, b or
  // size is given, so both views keep the defaults and differ in delta alone.
  const TRenderOptions timed =
      ParseRenderOptions({"--to-delta", "1e-4", "--seconds", "2.5", "--fps", "24"});
  EXPECT_EQ(timed.zoom.frameCount, 60);
  EXPECT_EQ(timed.zoom.fps, 24);
  EXPECT_EQ(timed.output, "quendrel.mkv");
  EXPECT_EQ(FirstZoomView(timed), (TView{-2.3, -1.3, 0.005, 769, 559}));
  EXPECT_EQ(LastZoomView(timed), (TView{-2.3, -1.3, 1e-4, 769, 559}));
  EXPECT_FALSE(ParseRenderOptions({"--delta", "0.1"}).zoom.asked);
}

TEST(ZoomOptions, RefuseWhatMakesNoZoom) {
  // Some lines fail by a single value, others by the combination: --seconds beside --frames, a
  // last view without a length, or --fps without a last view.
  const std::vector<std::vector<std::string>> lines = {
      {"--to-a", "1", "--frames", "1"},
      {"--to-a", "1", "--frames", "2x"},
      {"--to-a", "1", "--seconds", "-1"},
      {"--to-a", "1", "--seconds", "inf"},
      {"--to-a", "1", "--seconds", "1", "--fps", "1001"},
      {"--to-a", "1", "--seconds", "1", "--frames", "3"},
      {"--to-a", "1"},
      {"--fps", "25"},
      {"--to-a", "1", "--frames", "3", "-o", "zoom.png"},
      {"--to-a", "1", "--frames", "3", "-o", "-"},
      {"--to-delta", "-1", "--frames", "3"},
      {"--to-delta", "1e-320", "--frames", "3"},
      {"--to-view", "/nonexistent.png", "--frames", "3"},
      {"--to-a"},
  };
  for (const auto& line : lines) {
    std::string joined;
    for (const auto& argument : line)
      joined += argument + " ";
    EXPECT_THROW(ParseRenderOptions(line), TUsageError) << joined;
  }
}

}  // namespace
}  // namespace quendrel
