#pragma once

#include <cstdint>

#include "SweepRegion.h"
#include "platform/core/PixelTarget.h"

namespace quendrel {

// The sweeps of SweepRegion.h on options.threads threads, two or more. They write exactly what
// the sweep on one thread writes, in the same order, and fail where it fails; the column start
// source and the target are only ever called on the calling thread.
void ParallelSweepCounts(double a, const TColumnStartSource& columnStart, double delta,
                         TCountTarget& target, const TSweepOptions& options);
void ParallelSweepRegion(double a, const TColumnStartSource& columnStart, double delta,
                         TPixelTarget& target, const TSweepOptions& options);

// The bytes that a sweep of counts on this many threads holds beside the imaginary parts of its
// rows: the units of work in flight, and the stacks of the workers beside the calling thread.
std::uint64_t ParallelSweepMemory(int threads);

}  // namespace quendrel
