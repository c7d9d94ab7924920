#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>

namespace quendrel {

// The SSE unit's control and status register, for the tests that leave it in another mode:
// read and written by code compiled for SSE, which a 32-bit build does not otherwise assume,
// and only where the processor has it.
inline bool HasVectorMode() {
  return __builtin_cpu_supports("sse");
}
[[gnu::target("sse")]] inline unsigned VectorMode() {
  return _mm_getcsr();
}
[[gnu::target("sse")]] inline void SetVectorMode(unsigned mode) {
  _mm_setcsr(mode);
}

}  // namespace quendrel
#endif
