#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "VideoFile.h"
#include "renderer/FastEscape.h"
#include "renderer/ZoomPath.h"

namespace quendrel {

// Told the number of frames written so far, now and then while a video is written; false asks
// for the writing to stop, which then raises EAbort.
using TZoomProgress = std::function<bool(int framesWritten)>;

// Draws every frame of the path and writes it through the writer into the open file, streamed:
// a frame is drawn on the threads given, with the kernel given, while the encoder, on a thread of
// its own, writes those before, and no more than a few frames are held at once, however many there
// are. Where that thread cannot be had, the calling thread encodes each frame after drawing it.
// Progress is told on the calling thread. A frame that would not be drawn whole stops the
// writing before it is drawn and raises TFrameNotDrawnWhole; otherwise raises what the writer
// raises.
void WriteZoomVideo(const TZoomPath& path, TVideoWriter& writer, std::FILE* file,
                    const TZoomProgress& progress, int threads, TEscapeKernel kernel);

// The bytes that writing a zoom of this size on this many threads holds beside the writer's own:
// the frames in flight, the drawing's workers and the encoder's thread.
std::uint64_t ZoomVideoMemory(int width, int height, int threads);

// The bytes that FFmpeg's muxers keep of a video of this many frames until its end, for the
// index they write last: an entry a frame in MP4, a cue a cluster in Matroska and WebM, which
// hold a cluster a frame at the most.
std::uint64_t ZoomVideoIndexMemory(int frames);

}  // namespace quendrel
