#include "ZoomRender.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "AvailableMemory.h"
#include "ProgressLine.h"
#include "picturefile/EndingSignals.h"
#include "picturefile/OutputFile.h"
#include "picturefile/VideoCodec.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ShortestText.h"
#include "platform/core/Utf8.h"
#include "renderer/ZoomPath.h"
#include "tools/FramePattern.h"
#include "tools/RenderOptions.h"

namespace quendrel {

namespace {

TZoomPath PathOf(const TRenderOptions& options) {
  return {FirstZoomView(options), LastZoomView(options), options.zoom.frameCount};
}

}  // namespace

void CheckZoomMemory(const TRenderOptions& options, std::uint64_t bytes) {
  constexpr std::uint64_t MiB = 1 << 20;
  const std::uint64_t memory = AvailableMemory();
  if (bytes > memory)
    throw TUsageError("--size: " + std::to_string(options.width) + "x" +
                      std::to_string(options.height) + " needs " +
                      std::to_string(bytes / MiB + (bytes % MiB != 0 ? 1 : 0)) +
                      " MiB of memory for a zoom, more than the " + std::to_string(memory / MiB) +
                      " MiB available");
}

namespace {

std::string FramesWritten(int written, int frames) {
  return std::to_string(written) + " of " + std::to_string(frames) + " frames written";
}

// A failure after some frames were written says how many, with the status its cause has.
[[noreturn]] void FailAfter(int written, int frames) {
  if (written == 0)
    throw;
  const std::string count = "; " + FramesWritten(written, frames);
  try {
    throw;
  } catch (const TWriteError& error) {
    throw TWriteError(error.Path(), error.Reason() + count);
  } catch (const TUsageError& error) {
    throw TUsageError(error.what() + count);
  } catch (const std::bad_alloc&) {
    throw TUsageError("not enough memory for a picture of that size" + count);
  } catch (const std::exception& error) {
    throw std::runtime_error(error.what() + count);
  }
}

// Each frame is a file of the format asked for, drawn as quendrel-render draws a single view
// from the frame's texts, in the first view's separator: a PNG names its view. A frame's file
// takes its name as soon as it is written, so that a sequence cut short keeps every frame done
// before, each whole, and only one file is open at a time however long the sequence is.
void RenderFrames(TRenderOptions options, const TZoomPath& path, const TFramePattern& pattern) {
  const auto separator = SoleCharacterOf(options.texts.separator).value();
  CheckZoomMemory(options, options.format->memory(options.width, options.height, 1));
  options.threads = ThreadsWithinMemory(options, MemoryForThePicture());
  TProgressLine progress(path.Frames());
  TEndingSignalNote endedEarly;
  int written = 0;
  try {
    for (; written < path.Frames(); ++written) {
      const TView view = path.View(written).value();
      if (!DrawnWhole(view))
        throw TUsageError(TFrameNotDrawnWhole(written).what());
      options.a = view.a;
      options.b = view.b;
      options.delta = view.delta;
      options.texts = {ShortestText(view.a, separator).value(),
                       ShortestText(view.b, separator).value(),
                       ShortestText(view.delta, separator).value(), options.texts.separator};
      TOutputFile file(pattern.Name(written + 1));
      file.AfterCommit([&] {
        endedEarly.Set("quendrel-render: ended by a signal; " +
                       FramesWritten(written + 1, path.Frames()));
      });
      options.format->render(options, file);
      progress.Show(written + 1);
    }
  } catch (...) {
    FailAfter(written, path.Frames());
  }
}

}  // namespace

void RenderZoom(const TRenderOptions& options, char** arguments) {
  const TZoomPath path = PathOf(options);
  if (const auto frame = EndNotDrawnWhole(path))
    throw TUsageError(std::string(TFrameNotDrawnWhole(*frame).what()) + DrawnWholeOrNotAtAll);
  if (const auto codec = VideoCodecOf(options.output))
    RenderZoomVideo(options, path, *codec, arguments);
  else
    RenderFrames(options, path, TFramePattern::Parse(options.output).value());
}

void DescribeZoom(const TRenderOptions& options) {
  const TZoomPath path = PathOf(options);
  if (const auto frame = EndNotDrawnWhole(path))
    throw TUsageError(std::string(TFrameNotDrawnWhole(*frame).what()) + DrawnWholeOrNotAtAll);
  for (int frame = 0; frame < path.Frames(); ++frame) {
    const TView view = path.View(frame).value();
    if (!DrawnWhole(view))
      throw TUsageError(TFrameNotDrawnWhole(frame).what());
    std::fputs(ZoomViewLine(view).c_str(), stdout);
  }
}

}  // namespace quendrel
