#pragma once

#include <csignal>
#include <iterator>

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

}  // namespace quendrel
