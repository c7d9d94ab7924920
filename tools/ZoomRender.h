#pragma once

namespace quendrel {

struct TRenderOptions;

// Draws the zoom the options ask for and writes it: every frame a PNG named by the output's
// pattern, or all of them as a video with the list of their views beside it (FILE.views).
// Whatever cannot be drawn or written is told before the first frame is drawn: a frame that
// would overflow, a size beyond the memory available, a codec FFmpeg lacks or a size it does
// not take (TUsageError), a file that cannot be written (TWriteError). The files appear
// together, whole, or not at all.
void RenderZoom(const TRenderOptions& options);

// Prints the list of the zoom's views, a line a frame, and draws nothing.
void DescribeZoom(const TRenderOptions& options);

}  // namespace quendrel
