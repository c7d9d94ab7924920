#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "VideoCodec.h"

namespace quendrel {

// What the codec is called where a message names it.
const char* VideoCodecName(TVideoCodec codec);

// A video that cannot be encoded: FFmpeg lacks the codec, or the codec does not take the size.
// what() says so in one line.
class TVideoError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes pictures of escape counts as a video, a frame at a time, through FFmpeg's libraries
// in the order of its own examples: the encoder is found and opened, each frame converted,
// sent, and its packets written through the container, and the encoder drained at the end.
// FFV1 is lossless and holds the colours as they are, in RGB, so that every decoded frame is
// the picture itself, pixel for pixel; VP9 and H.264 hold them after BT.709, in 4:2:0 as
// players expect (H.264 at an odd side in 4:4:4). Each frame's colours are converted from the
// counts by a table, in bands on the threads given.
//
// A failed write raises std::system_error with the system's error, any other failure of FFmpeg
// std::runtime_error naming it; the writer takes nothing more after either.
class TVideoWriter {
 public:
  // Opens the encoder, so that a codec FFmpeg lacks or a size it refuses is known before
  // anything is drawn: raises TVideoError then. threads is the number the encoder and the
  // conversion of each frame may use; where the process cannot have as many, the encoder takes
  // fewer, down to one, and writes the same video. Every size is written as asked.
  TVideoWriter(TVideoCodec codec, int width, int height, int framesPerSecond, int threads);
  ~TVideoWriter();
  TVideoWriter(const TVideoWriter&) = delete;
  TVideoWriter& operator=(const TVideoWriter&) = delete;

  // Starts the video in the open file: the container's header.
  void Begin(std::FILE* file);
  // The next frame: width × height counts, row after row, 0 where nothing was drawn.
  void WriteFrame(const std::uint8_t* counts);
  // Ends the video once every frame has been written: the frames the encoder still holds,
  // then the container's index.
  void Finish();

  // The bytes that a writer of this size on this many threads holds: its frame, what the
  // encoder keeps of the frames and on each of its threads, and the stacks of the threads that
  // convert the frame.
  static std::uint64_t Memory(TVideoCodec codec, int width, int height, int threads);

 private:
  struct THandles;

  std::unique_ptr<THandles> handles_;
};

}  // namespace quendrel
