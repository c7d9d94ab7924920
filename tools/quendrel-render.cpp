// quendrel-render: draws a view exactly as the window draws it and writes it in one of its
// output formats.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "AvailableMemory.h"
#include "RenderOptions.h"
#include "ZoomRender.h"
#include "picturefile/OutputFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OneLine.h"
#include "renderer/KernelChoice.h"
#include "renderer/SweepRegion.h"

namespace {

using namespace quendrel;

// The extent is reached first, so that a view whose sweep overflows is told in one line, as
// a render of it would tell it.
void Describe(const TRenderOptions& options) {
  const TSweepExtent extent =
      SweepExtent(options.a, options.b, options.delta, options.width, options.height);
  const auto line = [](const char* name, double value) {
    std::printf("%-6s %.17g (%a)\n", name, value, value);
  };
  line("a", options.a);
  line("b", options.b);
  line("delta", options.delta);
  std::printf("size   %d x %d\n", options.width, options.height);
  std::printf("kernel %s\n", KernelName(options.kernel));
  std::printf("real   %.17g ... %.17g (columns 1 to %d)\n", options.a, extent.lastReal,
              options.width);
  std::printf("imag   %.17g ... %.17g (rows 1 to %d)\n", options.b, extent.lastImaginary,
              options.height);
  std::printf("Column 0 and row 0 are never drawn; column %d and row %d fall outside.\n",
              options.width, options.height);
}

// What --help and --describe print must arrive whole, or the exit status says it did not.
int FlushedStandardOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout))
    return 0;
  std::cerr << "quendrel-render: cannot write the standard output: " << std::strerror(errno)
            << "\n";
  return 1;
}

// Draws the view in the format asked for, on as many of the threads asked for as the memory
// holds. An overflow stops the sweep, and what was drawn is still written before the overflow
// is reported. A size, the memory for it or a file that cannot be had is told before the sweep
// begins.
int Render(TRenderOptions options, char** arguments) {
  if (options.zoom.asked) {
    RenderZoom(options, arguments);
    return 0;
  }
  const std::uint64_t memory = MemoryForThePicture();
  CheckPictureSize(options, memory);
  options.threads = ThreadsWithinMemory(options, memory);
  TOutputFile output(options.output);
  if (options.format->render(options, output)) {
    std::cerr << EOverflow().Message() << ".\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A write beyond the file size limit fails with EFBIG and is told like any other failed
  // write, instead of ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // What --help and --describe print goes out in one write where it fits here: a reader of a
  // pipe that stops at the line it looks for would otherwise end the program with SIGPIPE
  // before the rest, as the standard output writes a pipe 4 KiB at a time.
  static char printed[1 << 16];
  std::setvbuf(stdout, printed, _IOFBF, sizeof printed);
  try {
    TRenderOptions options = ParseRenderOptions({argv + 1, argv + argc});
    if (options.help || options.version) {
      std::fputs(options.help ? RenderUsage().c_str() : RenderVersion, stdout);
      return FlushedStandardOutput();
    }
    options.kernel = ChosenKernel(std::getenv(KernelSetting));
    if (options.describe) {
      options.zoom.asked ? DescribeZoom(options) : Describe(options);
      return FlushedStandardOutput();
    }
    return Render(options, argv);
  } catch (const EOverflow& overflow) {
    std::cerr << overflow.Message() << ".\n";
    return 1;
  } catch (const TUsageError& error) {
    std::cerr << "quendrel-render: " << OneLine(error.what()) << "\n";
    return 2;
  } catch (const TKernelRefused& refusal) {
    std::cerr << "quendrel-render: " << OneLine(refusal.what()) << "\n";
    return 2;
  } catch (const std::bad_alloc&) {
    // The same failure as a size the check refuses, which it found out later.
    std::cerr << "quendrel-render: not enough memory for a picture of that size\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "quendrel-render: " << OneLine(error.what()) << "\n";
    return 1;
  }
}
