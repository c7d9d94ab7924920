#include "FastEscape.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include <cmath>
#include <stdexcept>

#include "EscapeCount.h"
#include "FastEscapeKernels.h"

namespace quendrel {

namespace {

void CountPointByPoint(double cr, const double* ci, int n, std::uint8_t* counts) {
  for (int k = 0; k < n; ++k)
    counts[k] = static_cast<std::uint8_t>(ContinueEscapeCount(cr, ci[k], 0, 0, 0));
}

#if defined(__x86_64__) || defined(__i386__)
// The vector kernels' proofs assume round-to-nearest with every error masked, the state the
// SSE unit starts in; whoever changed it gets it back when the kernel is done. Only a processor
// that runs a kernel comes here, and every one of them has SSE, which a 32-bit build does not
// otherwise assume: hence the register is read and written by code compiled for SSE alone.
class TDefaultVectorMode {
 public:
  TDefaultVectorMode() : saved_(ControlAndStatus()) { SetControlAndStatus(DefaultMode); }
  ~TDefaultVectorMode() { SetControlAndStatus(saved_); }
  TDefaultVectorMode(const TDefaultVectorMode&) = delete;
  TDefaultVectorMode& operator=(const TDefaultVectorMode&) = delete;

 private:
  [[gnu::target("sse")]] static unsigned ControlAndStatus() { return _mm_getcsr(); }
  [[gnu::target("sse")]] static void SetControlAndStatus(unsigned mode) { _mm_setcsr(mode); }

  static constexpr unsigned DefaultMode = 0x1F80;
  unsigned saved_;
};

void CountWithVectors(TEscapeKernel kernel, double cr, const double* ci, int n,
                      std::uint8_t* counts, TEscapeStats& stats, bool stopRepeats) {
  if (kernel == TEscapeKernel::Avx512)
    kernels::EscapeCountsAvx512(cr, ci, n, counts, stats, stopRepeats);
  else
    kernels::EscapeCountsAvx2(cr, ci, n, counts, stats);
}
#endif

}  // namespace

bool KernelSupported(TEscapeKernel kernel) {
  switch (kernel) {
    case TEscapeKernel::X87:
      return true;
#if defined(__x86_64__) || defined(__i386__)
    case TEscapeKernel::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case TEscapeKernel::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512vl");
#else
    case TEscapeKernel::Avx2:
    case TEscapeKernel::Avx512:
      return false;  // x86's instruction sets
#endif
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
                  [[maybe_unused]] TEscapeStats* stats, [[maybe_unused]] bool stopRepeats) {
  if (!KernelSupported(kernel))
    throw std::invalid_argument("this processor cannot run the chosen escape-time kernel");
  if (kernel == TEscapeKernel::X87 || !std::isfinite(cr)) {
    CountPointByPoint(cr, ci, n, counts);
    return;
  }
#if defined(__x86_64__) || defined(__i386__)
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
#endif
}

}  // namespace quendrel
