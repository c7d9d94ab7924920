#pragma once

#include <optional>
#include <string_view>

namespace quendrel {

// The codecs a video of Quendrel's is written in, each in the container a file name's ending
// names.
enum class TVideoCodec { Ffv1, Vp9, H264 };

// The codec a file name asks for by its ending: ".mkv" FFV1 in Matroska, ".webm" VP9 in WebM,
// ".mp4" H.264 in MP4, in either case; nothing for any other name.
std::optional<TVideoCodec> VideoCodecOf(std::string_view path);

}  // namespace quendrel
