#pragma once

#include <cstdint>

#include "FastEscape.h"

// The vector kernels, each in its own translation unit compiled for its instruction set; only
// call one that KernelSupported admits. Both need finite cr and ci[k] and the floating-point
// unit's round-to-nearest mode with its errors masked. stopRepeats lets the AVX-512 kernel stop
// a point whose iterate came back to an earlier value.
namespace quendrel::kernels {

void EscapeCountsAvx2(double cr, const double* ci, int n, std::uint8_t* counts,
                      TEscapeStats& stats);
void EscapeCountsAvx512(double cr, const double* ci, int n, std::uint8_t* counts,
                        TEscapeStats& stats, bool stopRepeats);

}  // namespace quendrel::kernels
