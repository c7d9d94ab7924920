/*
 * Checks the progress text word for word against a table of frames done, frames in all and seconds
 * elapsed.
 */
#include "tools/ProgressLine.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

// The time left follows the unrounded rate: 1 of 100 frames in 0.98 s reads as 1 frame a second,
// yet 99 × 0.98 = 97.02 s gives 1:37, not 1:39.
TEST(ProgressText, TellsRateAndTimeLeftOnlyOnceAFrameIsDone) {
  const struct {
    int done;
    int frames;
    // Time spent so far: 3 of 600 frames in 2 s leave 597 / 1.5 = 398 s, or 6:38.
    double seconds;
    const char* text;
  } cases[] = {
      {0, 2147483647, 0.0, "0 of 2147483647 frames"},
      {0, 10, 3.5, "0 of 10 frames"},
      {1, 10, 1.0, "1 of 10 frames, 1 frame a second, 0:09 left"},
      {2, 10, 1.0, "2 of 10 frames, 2 frames a second, 0:04 left"},
      {3, 600, 2.0, "3 of 600 frames, 1.5 frames a second, 6:38 left"},
      {10, 10, 4.0, "10 of 10 frames, 2.5 frames a second, 0:00 left"},
      {1, 100, 0.98, "1 of 100 frames, 1 frame a second, 1:37 left"},
      {1, 3, 60.0, "1 of 3 frames, 0.017 frames a second, 2:00 left"},
      {5, 2147483647, 1.0, "5 of 2147483647 frames, 5 frames a second, 119304:38:48 left"},
  };
  for (const auto& [done, frames, seconds, text] : cases)
    EXPECT_EQ(ProgressText(done, frames, seconds), text) << done << " " << frames;
}

}  // namespace
}  // namespace quendrel
