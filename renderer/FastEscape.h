#pragma once

#include <cstdint>

namespace quendrel {

// The ways of computing the escape counts of many points at once. Every one of them yields
// exactly the counts of EscapeCount; they differ only in speed.
enum class TEscapeKernel {
  X87,     // EscapeCount point by point, on the x87 unit or in its software arithmetic:
           // runs everywhere and is the reference
  Avx2,    // four points per vector, each rounding certified from the bits of its double
  Avx512,  // eight points per vector, the same proof written for AVX-512 by hand
  Neon,    // two points per vector on arm64, from the AVX2 kernel's own source
};

// Whether this processor can run kernel, and the fastest kernel it can run.
bool KernelSupported(TEscapeKernel kernel);
TEscapeKernel FastestKernel();

// How often a vector kernel handed a point to the x87 arithmetic because its own could not
// prove the result, and how many points it stopped early because their iterate came back to a
// value it held before, which proves the count MaxIterations.
struct TEscapeStats {
  std::int64_t fallbacks = 0;
  std::int64_t repeats = 0;
};

// The escape counts of the points cr + i·ci[k], k < n, into counts[k]: each one what
// EscapeCount(cr, ci[k]) returns, or 0 where it raises EOverflow. Raises nothing itself.
// stopRepeats lets the vector kernels stop the points whose iterate repeats; the counts are the
// same without, it only takes longer deep inside the set.
void EscapeCounts(TEscapeKernel kernel, double cr, const double* ci, int n, std::uint8_t* counts,
                  TEscapeStats* stats = nullptr, bool stopRepeats = true);

}  // namespace quendrel
