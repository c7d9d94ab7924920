#include "FastEscape.h"

#include <hwy/detect_compiler_arch.h>

#include <cmath>
#include <stdexcept>

#include "EscapeCount.h"
#include "FastEscapeKernels.h"

#if HWY_ARCH_X86
#include <cpuid.h>
#include <xmmintrin.h>
#endif

namespace quendrel {

namespace {

// The vector kernels' proofs assume round-to-nearest with every error masked and subnormals
// kept, the state the vector unit starts in: the SSE unit's control register 0x1F80, arm64's
// floating-point control register 0. Elsewhere no vector kernel runs.
#if HWY_ARCH_X86
[[gnu::target("sse")]] unsigned VectorMode() {
  return _mm_getcsr();
}
[[gnu::target("sse")]] void SetVectorMode(unsigned mode) {
  _mm_setcsr(mode);
}
constexpr unsigned DefaultVectorMode = 0x1F80;
#elif HWY_ARCH_ARM_A64
unsigned VectorMode() {
  return __builtin_aarch64_get_fpcr();
}
void SetVectorMode(unsigned mode) {
  __builtin_aarch64_set_fpcr(mode);
}
constexpr unsigned DefaultVectorMode = 0;
#else
unsigned VectorMode() {
  return 0;
}
void SetVectorMode(unsigned) {}
constexpr unsigned DefaultVectorMode = 0;
#endif

// Whoever changed the mode gets it back when the kernel is done.
class TDefaultVectorMode {
 public:
  TDefaultVectorMode() : saved_(VectorMode()) { SetVectorMode(DefaultVectorMode); }
  ~TDefaultVectorMode() { SetVectorMode(saved_); }
  TDefaultVectorMode(const TDefaultVectorMode&) = delete;
  TDefaultVectorMode& operator=(const TDefaultVectorMode&) = delete;

 private:
  unsigned saved_;
};

void CountPointByPoint(double cr, const double* ci, int n, std::uint8_t* counts) {
  for (int k = 0; k < n; ++k)
    counts[k] = static_cast<std::uint8_t>(ContinueEscapeCount(cr, ci[k], 0, 0, 0));
}

void CountWithVectors(TEscapeKernel kernel, double cr, const double* ci, int n,
                      std::uint8_t* counts, TEscapeStats& stats, bool stopRepeats) {
  switch (kernel) {
#if HWY_ARCH_X86
#if HWY_ARCH_X86_64
    case TEscapeKernel::Avx2:
      kernels::EscapeCountsAvx2(cr, ci, n, counts, stats, stopRepeats);
      return;
#endif
    case TEscapeKernel::Avx512:
      kernels::EscapeCountsAvx512(cr, ci, n, counts, stats, stopRepeats);
      return;
#elif HWY_ARCH_ARM_A64
    case TEscapeKernel::Neon:
      kernels::EscapeCountsNeon(cr, ci, n, counts, stats, stopRepeats);
      return;
#endif
    default:
      CountPointByPoint(cr, ci, n, counts);
  }
}

#if HWY_ARCH_X86_64
// Highway compiles its AVX2 code for the processors that have all of SSE4.2, PCLMUL, AES, AVX,
// AVX2, BMI1, BMI2, FMA and F16C, and the compiler may use any of them there. The test of AVX2
// includes the system's saving of the vector registers; not every compiler knows F16C by name.
bool RunsHighwayAvx2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const bool f16c = __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_F16C) != 0;
  return f16c && __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul") &&
         __builtin_cpu_supports("aes") && __builtin_cpu_supports("avx2") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("fma");
}
#endif

bool ProcessorRuns(TEscapeKernel kernel) {
  switch (kernel) {
    case TEscapeKernel::X87:
      return true;
#if HWY_ARCH_X86
#if HWY_ARCH_X86_64
    case TEscapeKernel::Avx2:
      return RunsHighwayAvx2();
#endif
    case TEscapeKernel::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512vl");
#elif HWY_ARCH_ARM_A64
    // Every arm64 processor has NEON with double lanes and fused multiply-adds.
    case TEscapeKernel::Neon:
      return true;
#endif
    default:
      return false;
  }
}

}  // namespace

bool KernelSupported(TEscapeKernel kernel) {
  static const bool supported[] = {
      ProcessorRuns(TEscapeKernel::X87),
      ProcessorRuns(TEscapeKernel::Avx2),
      ProcessorRuns(TEscapeKernel::Avx512),
      ProcessorRuns(TEscapeKernel::Neon),
  };
  const auto index = static_cast<std::size_t>(kernel);
  return index < std::size(supported) && supported[index];
}

TEscapeKernel FastestKernel() {
  static const TEscapeKernel fastest = [] {
    for (const TEscapeKernel kernel :
         {TEscapeKernel::Avx512, TEscapeKernel::Avx2, TEscapeKernel::Neon})
      if (KernelSupported(kernel))
        return kernel;
    return TEscapeKernel::X87;
  }();
  return fastest;
}

// An infinite or NaN coordinate would pass through the vector arithmetic unlike through the
// x87 unit (an infinite imaginary part is stored without an overflow, a NaN never escapes),
// so such points go the x87 way; the sweep's own coordinates are always finite.
void EscapeCounts(TEscapeKernel kernel, double cr, const double* ci, int n, std::uint8_t* counts,
                  TEscapeStats* stats, bool stopRepeats) {
  if (!KernelSupported(kernel))
    throw std::invalid_argument("this processor cannot run the chosen escape-time kernel");
  // On arm64 the loop of EscapeCount runs in software on the same unit, in the same mode.
  const TDefaultVectorMode mode;
  if (kernel == TEscapeKernel::X87 || !std::isfinite(cr)) {
    CountPointByPoint(cr, ci, n, counts);
    return;
  }
  TEscapeStats ownStats;
  TEscapeStats& tally = stats != nullptr ? *stats : ownStats;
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
