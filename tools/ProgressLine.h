#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace quendrel {

// What the progress line says after done of frames in so many seconds: the rate and the time
// left only once a frame is done to tell them by.
std::string ProgressText(int done, int frames, double seconds);

// A line on the standard error that tells how far a long run has come: frames done, frames a
// second and the time left, rewritten in place at most a few times a second. Only on a
// terminal: where the standard error is a file or a pipe, nothing is written.
class TProgressLine {
 public:
  explicit TProgressLine(int frames);
  ~TProgressLine();
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  void Show(int done);

 private:
  using TClock = std::chrono::steady_clock;

  int frames_;
  bool shown_;
  TClock::time_point start_ = TClock::now();
  TClock::time_point last_{};
  int lastDone_ = -1;
};

}  // namespace quendrel
