#pragma once

#include <hwy/detect_compiler_arch.h>

#include <cstdint>

#include "FastEscape.h"

// The vector kernels, each compiled for its instruction set; only call one that
// KernelSupported admits. All need finite cr and ci[k] and the vector unit in round-to-nearest
// mode with its errors masked and subnormals kept. stopRepeats lets a kernel stop a point whose
// iterate came back to an earlier value.
namespace quendrel::kernels {

#if HWY_ARCH_X86
// FastEscapeVector.cpp, on 64-bit x86 alone: Highway takes its AVX2 code to be broken on 32-bit.
#if HWY_ARCH_X86_64
void EscapeCountsAvx2(double cr, const double* ci, int n, std::uint8_t* counts, TEscapeStats& stats,
                      bool stopRepeats);
#endif
// FastEscapeAvx512.cpp
void EscapeCountsAvx512(double cr, const double* ci, int n, std::uint8_t* counts,
                        TEscapeStats& stats, bool stopRepeats);
#elif HWY_ARCH_ARM_A64
// FastEscapeVector.cpp
void EscapeCountsNeon(double cr, const double* ci, int n, std::uint8_t* counts, TEscapeStats& stats,
                      bool stopRepeats);
#endif

}  // namespace quendrel::kernels
