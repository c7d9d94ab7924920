#pragma once

#include <cstdint>
#include <functional>

#include "CountTarget.h"
#include "FastEscape.h"
#include "platform/core/PixelTarget.h"

namespace quendrel {

// Yields the imaginary part of a column's first row; asked once at the start of every column.
using TColumnStartSource = std::function<double()>;

// How a sweep computes its counts; none of it changes what it writes.
struct TSweepOptions {
  TEscapeKernel kernel = FastestKernel();
  // Whether a point whose iterate comes back to an earlier value stops there (see FastEscape.h).
  bool stopRepeats = true;
  // The threads that compute; with more than one, the calling thread still makes every call to
  // the column start source and the target (see ParallelSweep.cpp).
  int threads = 1;
};

// Draws the region whose first column has real part a, each column's first row the imaginary
// part columnStart() yields, and delta between neighbouring pixels, onto target: columns left
// to right, each top to bottom, every pixel written as soon as its colour is known. Any error
// of columnStart, of the iteration or of the target ends the sweep, keeping what was written.
void SweepRegion(double a, const TColumnStartSource& columnStart, double delta,
                 TPixelTarget& target, const TSweepOptions& options = {});

// The same sweep, handing out the counts instead of their colours.
void SweepCounts(double a, const TColumnStartSource& columnStart, double delta,
                 TCountTarget& target, const TSweepOptions& options = {});

// The same sweep on one thread with a chosen kernel; every kernel gives the same counts.
void SweepCountsWith(TEscapeKernel kernel, double a, const TColumnStartSource& columnStart,
                     double delta, TCountTarget& target);

// The bytes a sweep of counts into a target of this height holds beyond the target: the
// imaginary parts of its rows, and on more threads than one what they hold (see ParallelSweep.h).
std::uint64_t SweepMemory(int height, int threads = 1);

// The real and imaginary parts of the last column and row a sweep of width × height computes,
// reached by the sweep's own additions. Raises EOverflow where those leave the double range.
struct TSweepExtent {
  double lastReal;
  double lastImaginary;
};
TSweepExtent SweepExtent(double a, double b, double delta, int width, int height);

}  // namespace quendrel
