#pragma once

#include <cstdint>

#include "picturefile/VideoCodec.h"
#include "renderer/ZoomPath.h"

namespace quendrel {

struct TRenderOptions;

// Draws the zoom the options ask for and writes it: every frame a PNG named by the output's
// pattern, or all of them as a video with the list of their views beside it (FILE.views).
// Whatever cannot be drawn or written is told before the first frame is drawn: a frame that
// would overflow, a size beyond the memory available, a codec FFmpeg lacks or a size it does
// not take (TUsageError), a file that cannot be written (TWriteError). The files appear
// together, whole, or not at all.
void RenderZoom(const TRenderOptions& options, char** arguments);

// Writes the zoom as a video. FFmpeg's libraries take some 150 MiB of address space once
// loaded, which every other picture would pay for, under an address space limit too: so
// quendrel-render links none of them and hands a video to quendrel-render-video, the same
// program with them, run in its place with the same arguments (VideoHelper.cpp); that one
// writes it (ZoomVideoRender.cpp).
void RenderZoomVideo(const TRenderOptions& options, const TZoomPath& path, TVideoCodec codec,
                     char** arguments);

// Raises TUsageError where a zoom needs more bytes than the memory available.
void CheckZoomMemory(const TRenderOptions& options, std::uint64_t bytes);

// Prints the list of the zoom's views, a line a frame, and draws nothing.
void DescribeZoom(const TRenderOptions& options);

}  // namespace quendrel
