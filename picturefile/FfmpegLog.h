#pragma once

#include <string>

namespace quendrel {

// From now on FFmpeg's log prints nothing, as every failure is told in one line of our own;
// the last error it logged is kept for that line.
void KeepFfmpegQuiet();

// What went wrong where an FFmpeg call returned the error: the last error FFmpeg logged since
// the last time, or else the error code's own text.
std::string FfmpegErrorText(int error);

}  // namespace quendrel
