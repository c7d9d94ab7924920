/*
 * Turns the setting's text into a kernel by comparing it with KernelName's word for each kernel
 * listed, so one switch decides both the names given out and the words accepted.
 */
#include "KernelChoice.h"

#include <string>
#include <string_view>

#include "platform/core/OneLine.h"

namespace quendrel {

namespace {

// A kernel left out here can't be asked for by name, even if KernelName has a word for it.
constexpr TEscapeKernel Kernels[] = {TEscapeKernel::X87, TEscapeKernel::Avx2, TEscapeKernel::Avx512,
                                     TEscapeKernel::Neon};

// The setting as the message quotes it, on one line.
std::string Quoted(std::string_view setting) {
  std::string quoted = "'";
  quoted += OneLine(setting);
  quoted += '\'';
  return quoted;
}

}  // namespace

const char* KernelName(TEscapeKernel kernel) {
  switch (kernel) {
    case TEscapeKernel::X87:
      return "x87";
    case TEscapeKernel::Avx2:
      return "avx2";
    case TEscapeKernel::Avx512:
      return "avx512";
    case TEscapeKernel::Neon:
      return "neon";
  }
  return "";
}

TEscapeKernel ChosenKernel(const char* setting) {
  // A string_view must not be built from a null pointer, so an unset setting becomes an empty word
  // first.
  const std::string_view word = setting != nullptr ? setting : "";
  if (word.empty() || word == "auto")
    return FastestKernel();
  for (const TEscapeKernel kernel : Kernels) {
    // The match is exact and case-sensitive: "AVX2" or "avx" falls through to the refusal below
    // the loop.
    if (word != KernelName(kernel))
      continue;
    if (!KernelSupported(kernel))
      throw TKernelRefused(std::string(KernelSetting) + "=" + Quoted(word) +
                           ": this processor cannot run that kernel");
    return kernel;
  }
  throw TKernelRefused(std::string(KernelSetting) + "=" + Quoted(word) +
                       " names no kernel (auto, x87, avx2, avx512 or neon)");
}

}  // namespace quendrel
