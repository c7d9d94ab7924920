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
  video.Write([&](std::FILE* file) {
    WriteZoomVideo(
        path, *writer, file,
        [&](int done) {
          progress.Show(done);
          return true;
        },
        options.threads, options.kernel);
  });
  const std::string list = ZoomViewsList(path);
  views.Write([&](std::FILE* file) { std::fputs(list.c_str(), file); });
  TOutputFile* const together[] = {&video, &views};
  FinishTogether(together);
}

}  // namespace quendrel
