#pragma once

#include <csignal>
#include <cstddef>
#include <iterator>
#include <string>

namespace quendrel {

// The signals that end a program unless it handles them, and that it can handle.
inline constexpr int EndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                        SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE};

// While it lives, an ending signal that arrives, on whichever thread, is held back, and once it
// is gone the first of them takes its course as it would have: so that steps which must not be
// parted are finished all the same. A signal the program ignores stays ignored.
class TEndingSignalsHeldBack {
 public:
  TEndingSignalsHeldBack();
  ~TEndingSignalsHeldBack();
  TEndingSignalsHeldBack(const TEndingSignalsHeldBack&) = delete;
  TEndingSignalsHeldBack& operator=(const TEndingSignalsHeldBack&) = delete;

 private:
  struct sigaction saved_[std::size(EndingSignals)];
};

// Adds a step that runs when an ending signal that the program leaves to its default course
// arrives, on whichever thread: the steps run in the order they were added, then the signal
// ends the program as it would have. Each step must be async-signal-safe. A signal with a
// handler of its own, or ignored, keeps it.
void BeforeEndingSignalsEnd(void (*step)());

// A line that is written to the standard error where an ending signal ends the program while
// one lives, telling what was done by then. Set may be called as often as the work advances;
// the signal meets the line before or after a change, never in the middle of one.
class TEndingSignalNote {
 public:
  TEndingSignalNote();
  ~TEndingSignalNote();
  TEndingSignalNote(const TEndingSignalNote&) = delete;
  TEndingSignalNote& operator=(const TEndingSignalNote&) = delete;

  // A line longer than 255 bytes is cut there.
  void Set(const std::string& line);

  struct TLine {
    char text[256];
    std::size_t length;
  };

 private:
  // The signal reads the one the last Set wrote while the next Set writes the other.
  TLine lines_[2] = {};
  int current_ = 0;
};

}  // namespace quendrel
