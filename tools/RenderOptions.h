#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "picturefile/PngView.h"
#include "renderer/FastEscape.h"
#include "renderer/SweepThreads.h"
#include "tools/OutputFormat.h"
#include "tools/ZoomOptions.h"

namespace quendrel {

// What quendrel-render was asked to do; the defaults are the window's own view.
struct TRenderOptions {
  double a = -2.3;
  double b = -1.3;
  double delta = 0.005;
  TPngView texts;  // what a, b and delta were read from, with which separator
  int width = 769;
  int height = 559;
  int scale = 1;  // the region at that many times the pixels in each direction
  const TOutputFormat* format = &OutputFormats.front();
  int threads = DefaultSweepThreads();
  TEscapeKernel kernel = FastestKernel();  // QUENDREL_KERNEL's, which main reads
  std::string output;  // empty: the format's default file; "-": the standard output
  TZoomOptions zoom;
  bool describe = false;
  bool help = false;
  bool version = false;
};

// A command line that cannot be used; its message names the option or value at fault.
class TUsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

TRenderOptions ParseRenderOptions(const std::vector<std::string>& arguments);

// Raises TUsageError, before anything is allocated, where the picture cannot be drawn: a render
// that needs more than the memory (in bytes) available to it, even on one thread. A vector of that
// size would not raise bad_alloc on Linux, which promises memory it does not have; filling it would
// get the process killed instead.
void CheckPictureSize(const TRenderOptions& options, std::uint64_t memory);

// The threads, of those asked for, whose stacks and share of the work fit into the memory beside
// the picture; at least one. Fewer threads draw the same picture.
int ThreadsWithinMemory(const TRenderOptions& options, std::uint64_t memory);

// What --help prints, the formats' own texts among it.
std::string RenderUsage();
extern const char* const RenderVersion;

}  // namespace quendrel
