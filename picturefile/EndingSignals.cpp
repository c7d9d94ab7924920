/*
 * Runs registered steps when an ending signal arrives, then lets the signal end the process.
 * TEndingSignalNote registers one such step, which writes its current line to standard error.
 * TEndingSignalsHeldBack instead records the signal during its lifetime and raises it afterwards.
 */
#include "EndingSignals.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace quendrel {

namespace {

volatile std::sig_atomic_t heldBack = 0;

void HoldBack(int signal) {
  if (heldBack == 0)
    heldBack = signal;
}

constexpr int MostSteps = 4;
std::atomic<void (*)()> steps[MostSteps] = {};
std::atomic<int> stepCount = 0;

void RunStepsAndEnd(int signal) {
  for (int i = 0; i < stepCount; ++i)
    if (const auto step = steps[i].load())
      step();
  // With the default action restored, the process ends by the signal itself, which its parent can
  // then see.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::atomic<const TEndingSignalNote::TLine*> liveNote = nullptr;

void WriteNote() {
  if (const TEndingSignalNote::TLine* note = liveNote)
    if (write(STDERR_FILENO, note->text, note->length) < 0) {
      // Nothing is left to tell a failure to.
    }
}

}  // namespace

void BeforeEndingSignalsEnd(void (*step)()) {
  const int index = stepCount;
  if (index == MostSteps)
    throw std::logic_error("too many steps before an ending signal");
  // Stored before the count grows, so a handler running in between does not meet an empty slot.
  steps[index] = step;
  stepCount = index + 1;
  for (const int signal : EndingSignals) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    // An ignored signal stays ignored, and a handler already installed is kept.
    if (action.sa_handler == SIG_DFL)
      std::signal(signal, RunStepsAndEnd);
  }
}

TEndingSignalNote::TEndingSignalNote() {
  static std::atomic<bool> stepAdded = false;
  if (!stepAdded.exchange(true))
    BeforeEndingSignalsEnd(WriteNote);
}

TEndingSignalNote::~TEndingSignalNote() {
  liveNote = nullptr;
}

void TEndingSignalNote::Set(const std::string& line) {
  // Fills the buffer that liveNote does not point to, so a signal during the copy still writes the
  // previous line whole.
  current_ = 1 - current_;
  TLine& next = lines_[current_];
  next.length = std::min(line.size(), sizeof next.text - 1);
  std::memcpy(next.text, line.data(), next.length);
  next.text[next.length++] = '\n';
  liveNote = &next;
}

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
  // Restored before the raise, so the signal meets its earlier handling. Only the first one held
  // is raised.
  for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
    sigaction(EndingSignals[i], &saved_[i], nullptr);
  if (const int signal = heldBack)
    std::raise(signal);
}

}  // namespace quendrel
