#pragma once

#include <cstdint>

#include "picturefile/VideoCodec.h"
#include "renderer/ZoomPath.h"

namespace quendrel {

struct TRenderOptions;

// Draws the zoom the options ask for and writes it: every frame a PNG named by the output's
// pattern, or all of them as a video with the list of their views beside it (FILE.views).
// The views are taken as the frames are drawn, so that any length starts at once. Told before
// the first frame is drawn: an end of the zoom that would overflow, a size beyond the memory
// available, a codec FFmpeg lacks or a size it does not take (TUsageError), a file that cannot
// be written (TWriteError). A video and its list appear together, whole, or not at all; each
// frame of a PNG sequence appears whole as it is done, and a sequence cut short keeps those
// before it and says how many they are.
void RenderZoom(const TRenderOptions& options, char** arguments);

// Writes the zoom as a video. FFmpeg's libraries take some 150 MiB of address space once
// loaded, which every other picture would pay for, under an address space limit too: so
// quendrel-render links none of them and hands a video to quendrel-render-video, the same
// program with them, run in its place with the same arguments (VideoHelper.cpp); that one
// writes it (ZoomVideoRender.cpp).
void RenderZoomVideo(const TRenderOptions& options, const TZoomPath& path, TVideoCodec codec,
                     char** arguments);

// What the line of a zoom refused for a frame that would overflow ends with.
inline constexpr char DrawnWholeOrNotAtAll[] = "; a zoom is drawn whole or not at all";

// Raises TUsageError where a zoom needs more bytes than the memory available.
void CheckZoomMemory(const TRenderOptions& options, std::uint64_t bytes);

// Prints the list of the zoom's views, a line a frame, as they are taken, and draws nothing;
// stops where a frame would overflow, as the drawing would.
void DescribeZoom(const TRenderOptions& options);

}  // namespace quendrel
