#include "ProgressLine.h"

#include <unistd.h>

#include <cmath>
#include <string>

namespace quendrel {

namespace {

constexpr auto ShowInterval = std::chrono::milliseconds(200);

// A rate of a frame a second or more with one decimal, "2" rather than "2.0"; a slower one with
// two digits, so that it never shows as 0.
std::string RateText(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, rate >= 0.95 ? "%.1f" : "%.2g", rate);
  std::string rounded = text;
  if (rounded.ends_with(".0"))
    rounded.resize(rounded.size() - 2);
  return rounded + (rounded == "1" ? " frame" : " frames") + " a second";
}

// M:SS, or H:MM:SS from an hour on.
std::string DurationText(long long seconds) {
  char text[48];
  if (seconds < 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  return text;
}

}  // namespace

std::string ProgressText(int done, int frames, double seconds) {
  std::string text = std::to_string(done) + " of " + std::to_string(frames) + " frames";
  if (done <= 0 || seconds <= 0)
    return text;
  const double rate = done / seconds;
  return text + ", " + RateText(rate) + ", " + DurationText(std::llround((frames - done) / rate)) +
         " left";
}

TProgressLine::TProgressLine(int frames) : frames_(frames), shown_(isatty(STDERR_FILENO) != 0) {}

// The last state stays on the screen, on a line of its own.
TProgressLine::~TProgressLine() {
  if (shown_ && lastDone_ >= 0)
    std::fputc('\n', stderr);
}

void TProgressLine::Show(int done) {
  const TClock::time_point now = TClock::now();
  if (!shown_ || done == lastDone_ || (now - last_ < ShowInterval && done < frames_))
    return;
  last_ = now;
  lastDone_ = done;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // \033[K clears what a longer line before left behind.
  std::fprintf(stderr, "\r%s\033[K", ProgressText(done, frames_, seconds).c_str());
  std::fflush(stderr);
}

}  // namespace quendrel
