#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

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
// (build/bench/quendrel-png-bench). Rows compressed apart (DeflatePngRows) take its level and
// strategy, and no filter, which is its filter too.
extern const TPngCompression PngCompression;

// The bytes of one row of the picture as the PNG holds it: four bits a pixel.
std::size_t PngRowBytes(int width);

// Turns a row of escape counts, 1 to 100 where a pixel was drawn and 0 where it was not, into
// the PNG's palette indices, two pixels a byte, the left one in the high four bits; row may be
// the counts' own memory. Raises std::invalid_argument for a count beyond 100.
void PackPngRow(std::span<const std::uint8_t> counts, std::uint8_t* row);

// A run of a PNG's rows compressed on its own: a raw deflate stream of the rows, each behind
// its filter byte, that ends on a byte boundary, so that runs compressed apart, on whichever
// threads, join into the one zlib stream of the picture, as pigz joins its blocks.
struct TDeflatedRows {
  std::vector<std::uint8_t> buffer;  // kept from one run to the next; the stream at its start
  std::size_t size = 0;              // the stream's bytes
  std::uint32_t adler = 1;           // the Adler-32 of the rows, their filter bytes among them
  std::uint64_t length = 0;          // the bytes that Adler-32 is of
  int rows = 0;
  bool last = false;  // the run ends the picture's stream
};

// Compresses count rows of PackPngRow's packing of a picture this wide, stride bytes apart,
// with no filter and PngCompression's level and strategy, into rows; last ends the picture's
// stream. Raises std::bad_alloc where zlib gets no memory.
void DeflatePngRows(const std::uint8_t* packed, std::size_t stride, int count, int width, bool last,
                    TDeflatedRows& rows);

// The most bytes that DeflatePngRows makes of count rows of this width, and so the buffer it
// takes for them.
std::uint64_t DeflatedRowsBound(int count, int width);

// The bytes that zlib holds while DeflatePngRows compresses: its window, hash chains and
// pending output, whatever the rows.
std::uint64_t PngDeflateMemory();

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

  // Writes the next rows as DeflatePngRows compressed them, as an IDAT chunk, the zlib header
  // ahead of the first run and the Adler-32 of them all after the last. A picture is written
  // either so or by WriteRow, not both.
  void WriteDeflated(const TDeflatedRows& rows);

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
  bool deflatedRows_ = false;  // the rows come compressed, run by run
  std::uint32_t adler_ = 1;    // of the runs written so far
};

// Writes the counts as a PNG with the texts, in one go.
void WritePng(const TCountRaster& counts, std::FILE* file, std::span<const TPngText> texts = {});

}  // namespace quendrel
