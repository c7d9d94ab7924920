#include "ZoomRender.h"

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "AvailableMemory.h"
#include "ProgressLine.h"
#include "picturefile/BandedPng.h"
#include "picturefile/OutputFile.h"
#include "picturefile/VideoCodec.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ShortestText.h"
#include "platform/core/Utf8.h"
#include "renderer/BandSweep.h"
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

// Every frame's file is opened before the first is drawn, each holding a descriptor until all
// are named: the process may hold as many as its hard limit allows.
void AllowAllOpenFiles() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Each frame is a PNG that names its view in the first view's separator, as quendrel-render
// writes the PNG of a single view.
void RenderPngs(const TRenderOptions& options, const TZoomPath& path,
                const TFramePattern& pattern) {
  const auto separator = SoleCharacterOf(options.texts.separator).value();
  CheckZoomMemory(options, TBandSweep::Memory(options.height) +
                               TBandedPng::Memory(options.width, options.height));
  AllowAllOpenFiles();
  std::vector<std::unique_ptr<TOutputFile>> files;
  for (int frame = 0; frame < path.Frames(); ++frame)
    files.push_back(std::make_unique<TOutputFile>(pattern.Name(frame + 1)));
  TProgressLine progress(path.Frames());
  for (int frame = 0; frame < path.Frames(); ++frame) {
    const TView view = path.View(frame).value();
    const TBandSweep sweep(view.a, view.b, view.delta, view.width, view.height, options.kernel);
    TBandedPng png(sweep);
    const TPngView texts{ShortestText(view.a, separator).value(),
                         ShortestText(view.b, separator).value(),
                         ShortestText(view.delta, separator).value(), options.texts.separator};
    files[static_cast<std::size_t>(frame)]->Write(
        [&](std::FILE* file) { png.Write(file, PngViewTexts(texts), options.threads); });
    progress.Show(frame + 1);
  }
  std::vector<TOutputFile*> together;
  for (const auto& file : files)
    together.push_back(file.get());
  FinishTogether(together);
}

}  // namespace

void RenderZoom(const TRenderOptions& options, char** arguments) {
  const TZoomPath path = PathOf(options);
  if (const auto frame = FirstFrameNotDrawnWhole(path))
    throw TUsageError("frame " + std::to_string(*frame + 1) + " of the zoom would overflow (" +
                      EOverflow().Message() + "); a zoom is drawn whole or not at all");
  if (const auto codec = VideoCodecOf(options.output))
    RenderZoomVideo(options, path, *codec, arguments);
  else
    RenderPngs(options, path, TFramePattern::Parse(options.output).value());
}

void DescribeZoom(const TRenderOptions& options) {
  std::fputs(ZoomViewsList(PathOf(options)).c_str(), stdout);
}

}  // namespace quendrel
