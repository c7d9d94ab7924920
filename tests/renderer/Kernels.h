#pragma once

#include <gtest/gtest.h>

#include <string>

#include "renderer/FastEscape.h"
#include "renderer/KernelChoice.h"

// The escape-count kernels as parameters of a test: each test runs under every kernel and is
// skipped, with its reason, where this processor cannot run the kernel.
namespace quendrel::testing_kernels {

inline const auto AllKernels = ::testing::Values(TEscapeKernel::X87, TEscapeKernel::Avx2,
                                                 TEscapeKernel::Avx512, TEscapeKernel::Neon);

inline std::string KernelTestName(const ::testing::TestParamInfo<TEscapeKernel>& info) {
  return KernelName(info.param);
}

class TKernelTest : public ::testing::TestWithParam<TEscapeKernel> {
 protected:
  void SetUp() override {
    if (!KernelSupported(GetParam()))
      GTEST_SKIP() << "this processor cannot run the " << KernelName(GetParam()) << " kernel";
  }
};

}  // namespace quendrel::testing_kernels
