/*
 * Pins down how a setting's text becomes an escape kernel. A null, empty or "auto" text gives the
 * fastest kernel, and a kernel's exact name gives that kernel where the processor runs it. Other
 * texts throw TKernelRefused, whose message tells an unsupported kernel from an unknown word.
 */
#include "renderer/KernelChoice.h"

#include <gtest/gtest.h>

#include <string>

#include "renderer/FastEscape.h"

namespace quendrel {
namespace {

TEST(ChosenKernel, IsTheFastestWhereUnsetEmptyOrAuto) {
  EXPECT_EQ(ChosenKernel(nullptr), FastestKernel());
  EXPECT_EQ(ChosenKernel(""), FastestKernel());
  EXPECT_EQ(ChosenKernel("auto"), FastestKernel());
}

// Every kernel by its name: taken where this processor runs it, refused where it does not.
TEST(ChosenKernel, TakesEveryKernelThisProcessorRunsByItsName) {
  for (const TEscapeKernel kernel :
       {TEscapeKernel::X87, TEscapeKernel::Avx2, TEscapeKernel::Avx512, TEscapeKernel::Neon}) {
    const std::string name = KernelName(kernel);
    SCOPED_TRACE(name);
    if (KernelSupported(kernel)) {
      EXPECT_EQ(ChosenKernel(name.c_str()), kernel);
      continue;
    }
    // ADD_FAILURE is reached only if the call returns, so accepting an unsupported kernel fails
    // the test.
    try {
      ChosenKernel(name.c_str());
      ADD_FAILURE() << "taken";
    } catch (const TKernelRefused& refusal) {
      EXPECT_EQ(refusal.what(),
                "QUENDREL_KERNEL='" + name + "': this processor cannot run that kernel");
    }
  }
  // With x87 required everywhere, the loop's accepting branch runs at least once.
  EXPECT_TRUE(KernelSupported(TEscapeKernel::X87));
}

TEST(ChosenKernel, RefusesAnyOtherWordOnOneLine) {
  // Case, spaces and lists all count as mismatches. Control characters are quoted in hex, a
  // newline (byte 10) as \x0A, so the message stays on one line.
  const struct {
    const char* setting;
    const char* quoted;
  } Words[] = {
      {"AVX2", "'AVX2'"},        {" avx2", "' avx2'"},
      {"avx2 ", "'avx2 '"},      {"avx", "'avx'"},
      {"x86", "'x86'"},          {"sve", "'sve'"},
      {"Auto", "'Auto'"},        {"avx2,neon", "'avx2,neon'"},
      {"avx2\n", "'avx2\\x0A'"}, {"\x1b[31mred", "'\\x1B[31mred'"},
  };
  for (const auto& word : Words) {
    SCOPED_TRACE(word.quoted);
    try {
      ChosenKernel(word.setting);
      ADD_FAILURE() << "taken";
    } catch (const TKernelRefused& refusal) {
      EXPECT_EQ(refusal.what(), std::string("QUENDREL_KERNEL=") + word.quoted +
                                    " names no kernel (auto, x87, avx2, avx512 or neon)");
    }
  }
}

}  // namespace
}  // namespace quendrel
