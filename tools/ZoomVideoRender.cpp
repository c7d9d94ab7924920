#include <cstdio>
#include <optional>
#include <string>

#include "picturefile/OutputFile.h"
#include "picturefile/VideoFile.h"
#include "picturefile/ZoomVideo.h"
#include "tools/ProgressLine.h"
#include "tools/RenderOptions.h"
#include "tools/ZoomRender.h"

namespace quendrel {

// The program that links FFmpeg writes the video itself.
void RenderZoomVideo(const TRenderOptions& options, const TZoomPath& path, TVideoCodec codec,
                     char**) {
  CheckZoomMemory(options,
                  ZoomVideoMemory(options.width, options.height, options.threads) +
                      ZoomVideoIndexMemory(path.Frames()) +
                      TVideoWriter::Memory(codec, options.width, options.height, options.threads));
  std::optional<TVideoWriter> writer;
  try {
    writer.emplace(codec, options.width, options.height, options.zoom.fps, options.threads);
  } catch (const TVideoError& error) {
    throw TUsageError(error.what());
  }
  TOutputFile video(options.output);
  TOutputFile views(options.output + ".views");
  TProgressLine progress(path.Frames());
  // A frame that would overflow is told as the ends of the zoom are, after the writing stops.
  std::optional<int> overflowing;
  video.Write([&](std::FILE* file) {
    try {
      WriteZoomVideo(
          path, *writer, file,
          [&](int done) {
            progress.Show(done);
            return true;
          },
          options.threads, options.kernel);
    } catch (const TFrameNotDrawnWhole& refused) {
      overflowing = refused.Frame();
    }
  });
  if (overflowing)
    throw TUsageError(std::string(TFrameNotDrawnWhole(*overflowing).what()) + DrawnWholeOrNotAtAll);
  // A line at a time, so that the list takes no memory however long the zoom is.
  views.Write([&](std::FILE* file) {
    for (int frame = 0; frame < path.Frames(); ++frame)
      std::fputs(ZoomViewLine(path.View(frame).value()).c_str(), file);
  });
  TOutputFile* const together[] = {&video, &views};
  FinishTogether(together);
}

}  // namespace quendrel
