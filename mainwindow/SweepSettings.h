#pragma once

#include "renderer/FastEscape.h"

namespace quendrel {

// How the window's drawings are computed, as its environment asks: QUENDREL_THREADS, the
// threads (one for each the machine runs at once where it is unset or empty), and
// QUENDREL_KERNEL, the kernel (the fastest where it is unset, empty or "auto"). Neither changes
// a picture, so a value that cannot be followed is told on one line on the standard error and
// the default taken, rather than refusing to draw. It is told once: every drawing reads the
// variable again, and the process's environment keeps it as it was.
int SweepThreads();
TEscapeKernel SweepKernel();

}  // namespace quendrel
