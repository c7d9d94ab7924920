/*
 * Compares the tail of a path with fixed endings in turn; the first match decides the codec.
 */
#include "VideoCodec.h"

#include <algorithm>
#include <cctype>

namespace quendrel {

// The path must be longer than the ending, so ".mkv" alone gives nothing; only the path's letters
// are lowered, so endings must be lower case.
std::optional<TVideoCodec> VideoCodecOf(std::string_view path) {
  const auto endsWith = [path](std::string_view ending) {
    return path.size() > ending.size() &&
           std::equal(ending.rbegin(), ending.rend(), path.rbegin(),
                      [](char one, char other) { return one == std::tolower(other); });
  };
  if (endsWith(".mkv"))
    return TVideoCodec::Ffv1;
  if (endsWith(".webm"))
    return TVideoCodec::Vp9;
  if (endsWith(".mp4"))
    return TVideoCodec::H264;
  return std::nullopt;
}

}  // namespace quendrel
