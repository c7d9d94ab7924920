#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quendrel {

class TOutputFile;
struct TRenderOptions;

// A kind of file quendrel-render writes, with all that its options, its size check, its help
// and its render know of it; adding a format is adding a row to OutputFormats.
struct TOutputFormat {
  const char* name;         // as --format names it
  const char* defaultFile;  // written where -o is not given
  const char* help;         // what --help says of it; lines after the first as they continue
  // The bytes of memory that drawing and writing a picture of this size on this many threads
  // holds, the sweep's own and the threads' included.
  std::uint64_t (*memory)(int width, int height, int threads);
  // Draws the view and writes it into the output, everything it holds allocated before the
  // sweep begins. True where the sweep overflowed: what was drawn is written all the same.
  bool (*render)(const TRenderOptions& options, TOutputFile& output);
};

// Every format, the default first.
extern const std::span<const TOutputFormat> OutputFormats;

// The format --format names so; nullptr for none.
const TOutputFormat* FindOutputFormat(std::string_view name);

}  // namespace quendrel
