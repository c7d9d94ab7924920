#pragma once

#include <stdexcept>

#include "FastEscape.h"

// QUENDREL_KERNEL, the setting that both programs read from their environment: which kernel
// computes the escape counts. Every kernel draws the same picture; the choice is there to
// measure and test them.
namespace quendrel {

inline constexpr const char* KernelSetting = "QUENDREL_KERNEL";

// The word of QUENDREL_KERNEL for the kernel: x87, avx2, avx512 or neon. x87 is the loop of
// EscapeCount point by point, on a processor without the x87 unit the same loop in software.
const char* KernelName(TEscapeKernel kernel);

// A QUENDREL_KERNEL that cannot be followed; its message is one line.
class TKernelRefused : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The kernel that setting, QUENDREL_KERNEL's value, asks for: auto, the default where it is
// unset (nullptr) or empty, is the fastest this processor runs. Raises TKernelRefused for a word
// that names no kernel, or one that this processor cannot run.
TEscapeKernel ChosenKernel(const char* setting);

}  // namespace quendrel
