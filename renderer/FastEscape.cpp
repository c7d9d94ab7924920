#include "FastEscape.h"

#include <xmmintrin.h>

#include <cmath>
#include <stdexcept>

#include "EscapeCount.h"
#include "FastEscapeKernels.h"

namespace quendrel {

namespace {

// The vector kernels' proofs assume round-to-nearest with every error masked, the state the
// SSE unit starts in; whoever changed it gets it back when the kernel is done.
class TDefaultVectorMode {
 public:
  TDefaultVectorMode() : saved_(_mm_getcsr()) { _mm_setcsr(DefaultMode); }
  ~TDefaultVectorMode() { _mm_setcsr(saved_); }
  TDefaultVectorMode(const TDefaultVectorMode&) = delete;
  TDefaultVectorMode& operator=(const TDefaultVectorMode&) = delete;

 private:
  static constexpr unsigned DefaultMode = 0x1F80;
  unsigned saved_;
};

void CountPointByPoint(double cr, const double* ci, int n, std::uint8_t* counts) {
  for (int k = 0; k < n; ++k)
    counts[k] = static_cast<std::uint8_t>(ContinueEscapeCount(cr, ci[k], 0, 0, 0));
}

void CountWithVectors(TEscapeKernel kernel, double cr, const double* ci, int n,
                      std::uint8_t* counts, TEscapeStats& stats, bool stopRepeats) {
  if (kernel == TEscapeKernel::Avx512)
    kernels::EscapeCountsAvx512(cr, ci, n, counts, stats, stopRepeats);
  else
    kernels::EscapeCountsAvx2(cr, ci, n, counts, stats);
}

}  // namespace

bool KernelSupported(TEscapeKernel kernel) {
  switch (kernel) {
    case TEscapeKernel::X87:
      return true;
    case TEscapeKernel::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case TEscapeKernel::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512vl");
  }
  return false;
}

TEscapeKernel FastestKernel() {
  static const TEscapeKernel fastest = KernelSupported(TEscapeKernel::Avx512)
                                           ? TEscapeKernel::Avx512
                                       : KernelSupported(TEscapeKernel::Avx2) ? TEscapeKernel::Avx2
                                                                              : TEscapeKernel::X87;
  return fastest;
}

// An infinite or NaN coordinate would pass through the vector arithmetic unlike through the
// x87 unit (an infinite imaginary part is stored without an overflow, a NaN never escapes),
// so such points go the x87 way; the sweep's own coordinates are always finite.
void EscapeCounts(TEscapeKernel kernel, double cr, const double* ci, int n, std::uint8_t* counts,
                  TEscapeStats* stats, bool stopRepeats) {
  if (!KernelSupported(kernel))
    throw std::invalid_argument("this processor cannot run the chosen escape-time kernel");
  if (kernel == TEscapeKernel::X87 || !std::isfinite(cr)) {
    CountPointByPoint(cr, ci, n, counts);
    return;
  }
  TEscapeStats ownStats;
  TEscapeStats& tally = stats != nullptr ? *stats : ownStats;
  const TDefaultVectorMode mode;
  int start = 0;
  while (start < n) {
    int end = start;
    while (end < n && std::isfinite(ci[end]))
      ++end;
    if (end > start)
      CountWithVectors(kernel, cr, ci + start, end - start, counts + start, tally, stopRepeats);
    if (end < n) {
      CountPointByPoint(cr, ci + end, 1, counts + end);
      ++end;
    }
    start = end;
  }
}

}  // namespace quendrel
