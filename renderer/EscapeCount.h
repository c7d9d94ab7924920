#pragma once

namespace quendrel {

constexpr int MaxIterations = 100;

// The number of steps, 1 to MaxIterations, before the Mandelbrot iterate of c = cr + i·ci
// leaves the disc of radius 2. Raises EOverflow when c lies beyond the single range.
int EscapeCount(double cr, double ci);

// The same iteration resumed from the iterate x + i·y that it reached after count steps. Returns
// the final count, or 0 where EscapeCount raises EOverflow.
int ContinueEscapeCount(double cr, double ci, float x, float y, int count);

// The count of EscapeCount, or 0 where it raises EOverflow, always computed in the software
// extended arithmetic: the loop of every point on a processor without the x87 unit, which the
// tests and the benchmark hold against the unit's own where there is one.
int SoftEscapeCount(double cr, double ci);

}  // namespace quendrel
