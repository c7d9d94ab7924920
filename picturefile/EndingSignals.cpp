#include "EndingSignals.h"

namespace quendrel {

namespace {

volatile std::sig_atomic_t heldBack = 0;

void HoldBack(int signal) {
  if (heldBack == 0)
    heldBack = signal;
}

}  // namespace

TEndingSignalsHeldBack::TEndingSignalsHeldBack() {
  heldBack = 0;
  for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
    sigaction(EndingSignals[i], nullptr, &saved_[i]);
    if (saved_[i].sa_handler == SIG_IGN)
      continue;
    struct sigaction holding {};
    holding.sa_handler = HoldBack;
    sigfillset(&holding.sa_mask);
    sigaction(EndingSignals[i], &holding, nullptr);
  }
}

TEndingSignalsHeldBack::~TEndingSignalsHeldBack() {
  for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
    sigaction(EndingSignals[i], &saved_[i], nullptr);
  if (const int signal = heldBack)
    std::raise(signal);
}

}  // namespace quendrel
