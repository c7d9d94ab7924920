#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "renderer/Raster.h"

namespace quendrel {

// A text that a PNG carries ahead of its picture: a key of 1 to 79 printable ASCII characters,
// no space at either end and none doubled, and a UTF-8 value without NUL.
struct TPngText {
  std::string key;
  std::string value;
};

// How a PNG's rows are compressed: the zlib level and strategy, and the row filters (a mask of
// PNG_FILTER_...) that libpng chooses among.
struct TPngCompression {
  int level;
  int strategy;
  int filters;
};

// The compression quendrel's PNGs are written with, chosen by measurement
// (build/bench/quendrel-png-bench).
extern const TPngCompression PngCompression;

// The bytes of one row of the picture as the PNG holds it: four bits a pixel.
std::size_t PngRowBytes(int width);

// Turns a row of escape counts, 1 to 100 where a pixel was drawn and 0 where it was not, into
// the PNG's palette indices, two pixels a byte, the left one in the high four bits; row may be
// the counts' own memory. Raises std::invalid_argument for a count beyond 100.
void PackPngRow(std::span<const std::uint8_t> counts, std::uint8_t* row);

// The bytes that a TPngWriter of this width holds: its copy of a row.
std::uint64_t PngWriterMemory(int width);

// Writes a picture of escape counts as an indexed PNG of four bits a pixel: its palette holds
// the eleven band colours and the window's background, which a pixel of count 0 shows. The
// texts come first, then the rows, top to bottom, as they are handed over. Sides up to
// 2147483647 pixels are written, the most the format allows.
//
// A failure to write raises std::system_error with the system's error, whichever thread the
// writer runs on, and any other failure of libpng std::runtime_error with libpng's message;
// after either the writer takes nothing more. A text or size it cannot write raises
// std::invalid_argument at once.
class TPngWriter {
 public:
  TPngWriter(std::FILE* file, int width, int height, std::span<const TPngText> texts = {},
             const TPngCompression& compression = PngCompression);
  ~TPngWriter();
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;

  // Writes the next row, PngRowBytes(width) bytes as PackPngRow makes them.
  void WriteRow(const std::uint8_t* row);

  // Ends the PNG once every row has been written.
  void Finish();

 private:
  template <class TCall>
  void Guarded(const TCall& call);

  struct THandles;
  std::unique_ptr<THandles> handles_;
  int height_;
  int rowsWritten_ = 0;
  bool failed_ = false;
};

// Writes the counts as a PNG with the texts, in one go.
void WritePng(const TCountRaster& counts, std::FILE* file, std::span<const TPngText> texts = {});

}  // namespace quendrel
