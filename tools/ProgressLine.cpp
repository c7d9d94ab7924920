#include "ProgressLine.h"

#include <unistd.h>

#include <cmath>

namespace quendrel {

namespace {

constexpr auto ShowInterval = std::chrono::milliseconds(200);

}  // namespace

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
  const double rate = seconds > 0 ? done / seconds : 0;
  const long left = rate > 0 ? std::lround((frames_ - done) / rate) : 0;
  // \033[K clears what a longer line before left behind.
  std::fprintf(stderr, "\r%d of %d frames, %.1f frames a second, %ld:%02ld left\033[K", done,
               frames_, rate, left / 60, left % 60);
  std::fflush(stderr);
}

}  // namespace quendrel
