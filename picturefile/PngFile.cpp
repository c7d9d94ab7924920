#include "PngFile.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/core/Utf8.h"
#include "renderer/BandColor.h"
#include "renderer/EscapeCount.h"

namespace quendrel {

// Measured on the seahorse valley view at 4096 × 4096: with no filter and zlib's run-length
// strategy the rows compress fastest and, of the fast settings, smallest; palette indices have
// no gradients for a filter to take out, and zlib's run-length strategy ignores the level.
const TPngCompression PngCompression = {1, Z_RLE, PNG_FILTER_NONE};

namespace {

// Counts 1 to 100 lie in the eleven bands, 0 shows the background, and every other byte is
// marked as no count at all.
constexpr std::uint8_t BackgroundIndex = 11;
constexpr std::uint8_t NoCount = 0x10;
constexpr std::array<std::uint8_t, 256> IndexOfCount = [] {
  std::array<std::uint8_t, 256> indices{};
  indices.fill(NoCount);
  indices[0] = BackgroundIndex;
  for (int count = 1; count <= MaxIterations; ++count)
    indices[static_cast<std::size_t>(count)] = static_cast<std::uint8_t>(count / 10);
  return indices;
}();

std::array<png_color, BackgroundIndex + 1> Palette() {
  const auto entry = [](TColor color) {
    return png_color{RedOf(color), GreenOf(color), BlueOf(color)};
  };
  std::array<png_color, BackgroundIndex + 1> palette{};
  for (int count = 1; count <= MaxIterations; ++count)
    palette[IndexOfCount[static_cast<std::size_t>(count)]] = entry(BandColor(count));
  palette[BackgroundIndex] = entry(clBtnFace);
  return palette;
}

// A PNG keyword is Latin-1; this writer takes its printable ASCII part, which every reader
// shows alike.
bool IsPngKey(const std::string& key) {
  return !key.empty() && key.size() <= 79 && key.front() != ' ' && key.back() != ' ' &&
         key.find("  ") == std::string::npos &&
         std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// libpng reports a failure by jumping back to the Guarded call that was under way; the message
// is kept without allocating, as nothing may throw through libpng's frames. A warning means
// that libpng would write something other than what it was asked to, and fails as well.
struct TErrorMessage {
  std::array<char, 200> text{};
  int systemError = 0;  // the errno of a failed write, as the thread that wrote saw it
};

[[noreturn]] void RaiseError(png_structp png, png_const_charp message) {
  auto& error = *static_cast<TErrorMessage*>(png_get_error_ptr(png));
  std::strncpy(error.text.data(), message, error.text.size() - 1);
  png_longjmp(png, 1);
}

// A failed write stops the writer at once, instead of compressing the rest of the picture for
// nothing: stdio's fwrite does not always say that the system refused the bytes, its error flag
// does.
[[noreturn]] void RaiseWriteError(png_structp png) {
  const int systemError = errno;
  static_cast<TErrorMessage*>(png_get_error_ptr(png))->systemError = systemError;
  png_error(png, systemError != 0 ? std::strerror(systemError) : "the file takes no more bytes");
}

void WriteToFile(png_structp png, png_bytep data, std::size_t size) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fwrite(data, 1, size, file) != size || std::ferror(file) != 0)
    RaiseWriteError(png);
}

void FlushFile(png_structp png) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fflush(file) != 0)
    RaiseWriteError(png);
}

}  // namespace

struct TPngWriter::THandles {
  TErrorMessage error;
  png_structp png = nullptr;
  png_infop info = nullptr;

  ~THandles() { png_destroy_write_struct(&png, &info); }
};

std::size_t PngRowBytes(int width) {
  return (static_cast<std::size_t>(std::max(width, 0)) + 1) / 2;
}

namespace {

// zlib's defaults, which libpng takes too: a window of 32 KiB and hash chains of memLevel 8.
constexpr int WindowBits = 15;
constexpr int MemoryLevel = 8;

// The header of the picture's zlib stream: the window and zlib's mark of its level, with the
// check bits that make it a multiple of 31.
std::array<png_byte, 2> ZlibHeader() {
  const int levelFlags = PngCompression.strategy >= Z_HUFFMAN_ONLY || PngCompression.level < 2 ? 0
                         : PngCompression.level < 6                                            ? 1
                         : PngCompression.level == 6                                           ? 2
                                                                                               : 3;
  int header = (Z_DEFLATED + ((WindowBits - 8) << 4)) << 8 | levelFlags << 6;
  header += 31 - header % 31;
  return {static_cast<png_byte>(header >> 8), static_cast<png_byte>(header & 0xFF)};
}

}  // namespace

// zlib's tight bound for its default window and memLevel, and the empty stored block of at
// most 5 bytes that a flush to a byte boundary ends with.
std::uint64_t DeflatedRowsBound(int count, int width) {
  const std::uint64_t length =
      static_cast<std::uint64_t>(std::max(count, 0)) * (std::uint64_t{PngRowBytes(width)} + 1);
  return length + (length >> 12) + (length >> 14) + (length >> 25) + 7 + 5;
}

// zlib's own figure, 2^(windowBits + 2) + 2^(memLevel + 9) bytes, and its state of some 6 KiB.
std::uint64_t PngDeflateMemory() {
  return (std::uint64_t{1} << (WindowBits + 2)) + (std::uint64_t{1} << (MemoryLevel + 9)) +
         (8 << 10);
}

// Each row goes in as two pieces, its filter byte and its pixels, so that the rows need no copy.
void DeflatePngRows(const std::uint8_t* packed, std::size_t stride, int count, int width, bool last,
                    TDeflatedRows& rows) {
  z_stream stream{};
  if (deflateInit2(&stream, PngCompression.level, Z_DEFLATED, -WindowBits, MemoryLevel,
                   PngCompression.strategy) != Z_OK)
    throw std::bad_alloc();
  struct TEnd {
    z_stream& stream;
    ~TEnd() { deflateEnd(&stream); }
  } end{stream};
  const std::size_t rowBytes = PngRowBytes(width);
  rows.buffer.resize(std::max<std::size_t>(
      rows.buffer.size(), static_cast<std::size_t>(DeflatedRowsBound(count, width))));
  stream.next_out = rows.buffer.data();
  stream.avail_out = static_cast<uInt>(rows.buffer.size());
  auto adler = static_cast<std::uint32_t>(adler32(0, nullptr, 0));
  const auto put = [&](const std::uint8_t* data, std::size_t size, int flush) {
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    if (size > 0)  // adler32 of no data at all starts over
      adler = static_cast<std::uint32_t>(adler32(adler, data, static_cast<uInt>(size)));
    const int result = deflate(&stream, flush);
    if (stream.avail_in != 0 || stream.avail_out == 0 ||
        result != (flush == Z_FINISH ? Z_STREAM_END : Z_OK))
      throw std::logic_error("zlib's deflate took more than its bound");
  };
  const std::uint8_t filterNone = PNG_FILTER_VALUE_NONE;
  for (int row = 0; row < count; ++row) {
    put(&filterNone, 1, Z_NO_FLUSH);
    put(packed + static_cast<std::size_t>(row) * stride, rowBytes, Z_NO_FLUSH);
  }
  put(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
  rows.size = rows.buffer.size() - stream.avail_out;
  rows.adler = adler;
  rows.length = static_cast<std::uint64_t>(count) * (rowBytes + 1);
  rows.rows = count;
  rows.last = last;
}

void PackPngRow(std::span<const std::uint8_t> counts, std::uint8_t* row) {
  unsigned seen = 0;
  const std::size_t pairs = counts.size() / 2;
  for (std::size_t k = 0; k < pairs; ++k) {
    const unsigned left = IndexOfCount[counts[2 * k]];
    const unsigned right = IndexOfCount[counts[2 * k + 1]];
    seen |= left | right;
    row[k] = static_cast<std::uint8_t>(left << 4 | right);
  }
  if (counts.size() % 2 != 0) {
    const unsigned left = IndexOfCount[counts.back()];
    seen |= left;
    row[pairs] = static_cast<std::uint8_t>(left << 4);
  }
  if ((seen & NoCount) != 0)
    throw std::invalid_argument("an escape count beyond 100 has no colour");
}

// ASCII values are written as tEXt, which every reader knows; any other as iTXt, the chunk
// for UTF-8, so that a value is never converted to Latin-1 and comes back as it was given.
TPngWriter::TPngWriter(std::FILE* file, int width, int height, std::span<const TPngText> texts,
                       const TPngCompression& compression)
    : handles_(std::make_unique<THandles>()), height_(height) {
  if (width <= 0 || height <= 0)
    throw std::invalid_argument("a PNG has at least one pixel a side");
  std::vector<png_text> chunks;
  for (const TPngText& text : texts) {
    if (!IsPngKey(text.key))
      throw std::invalid_argument("'" + text.key + "' cannot be a PNG text's key");
    if (!IsUtf8(text.value) || text.value.find('\0') != std::string::npos)
      throw std::invalid_argument("the value of '" + text.key + "' is no UTF-8 text");
    png_text chunk{};
    chunk.compression = IsAscii(text.value) ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
    chunk.key = const_cast<char*>(text.key.c_str());
    chunk.text = const_cast<char*>(text.value.c_str());
    chunk.text_length = text.value.size();
    chunks.push_back(chunk);
  }
  const auto palette = Palette();

  handles_->png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &handles_->error, RaiseError, RaiseError);
  if (handles_->png == nullptr)
    throw std::bad_alloc();
  handles_->info = png_create_info_struct(handles_->png);
  if (handles_->info == nullptr)
    throw std::bad_alloc();
  Guarded([&] {
    png_structp png = handles_->png;
    png_infop info = handles_->info;
    png_set_write_fn(png, file, WriteToFile, FlushFile);
    // libpng's own limit of a million pixels a side guards readers against hostile files.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!chunks.empty())
      png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, compression.filters);
    png_set_compression_level(png, compression.level);
    png_set_compression_strategy(png, compression.strategy);
    png_write_info(png, info);
  });
}

TPngWriter::~TPngWriter() = default;

// Between setjmp and the jump back nothing with a destructor is made in this frame, and call
// holds nothing but references.
template <class TCall>
void TPngWriter::Guarded(const TCall& call) {
  if (failed_)
    throw std::logic_error("the PNG writer has failed before");
  if (setjmp(png_jmpbuf(handles_->png)) != 0) {
    failed_ = true;
    if (handles_->error.systemError != 0)
      throw std::system_error(handles_->error.systemError, std::generic_category());
    throw std::runtime_error(handles_->error.text.data());
  }
  call();
}

void TPngWriter::WriteRow(const std::uint8_t* row) {
  if (rowsWritten_ == height_)
    throw std::logic_error("every row of the PNG is written");
  if (deflatedRows_)
    throw std::logic_error("the PNG's rows come compressed");
  Guarded([&] { png_write_row(handles_->png, row); });
  ++rowsWritten_;
}

// libpng writes the chunk, as it writes the others: its CRC, and a failed write raised as
// every other. A run holds less than 2³¹ bytes, as an IDAT chunk must: at least one row of at
// most 2³⁰ bytes, and runs of several rows are kept small.
void TPngWriter::WriteDeflated(const TDeflatedRows& rows) {
  const bool first = rowsWritten_ == 0;
  if (!first && !deflatedRows_)
    throw std::logic_error("the PNG's rows are written one by one");
  if (rows.rows <= 0 || rows.rows > height_ - rowsWritten_ ||
      rows.last != (rows.rows == height_ - rowsWritten_))
    throw std::logic_error("the compressed rows do not fit the PNG's");
  deflatedRows_ = true;
  const std::array<png_byte, 2> header = ZlibHeader();
  adler_ = static_cast<std::uint32_t>(
      adler32_combine(adler_, rows.adler, static_cast<z_off_t>(rows.length)));
  const std::array<png_byte, 4> check = {
      static_cast<png_byte>(adler_ >> 24), static_cast<png_byte>(adler_ >> 16),
      static_cast<png_byte>(adler_ >> 8), static_cast<png_byte>(adler_)};
  const std::size_t length =
      (first ? header.size() : 0) + rows.size + (rows.last ? check.size() : 0);
  Guarded([&] {
    png_structp png = handles_->png;
    png_write_chunk_start(png, reinterpret_cast<png_const_bytep>("IDAT"),
                          static_cast<png_uint_32>(length));
    if (first)
      png_write_chunk_data(png, header.data(), header.size());
    png_write_chunk_data(png, rows.buffer.data(), rows.size);
    if (rows.last)
      png_write_chunk_data(png, check.data(), check.size());
    png_write_chunk_end(png);
  });
  rowsWritten_ += rows.rows;
}

// libpng ends a picture whose rows it wrote; after compressed rows only IEND is left to write,
// as every text came ahead of the picture.
void TPngWriter::Finish() {
  if (rowsWritten_ != height_)
    throw std::logic_error("the PNG is missing rows");
  Guarded([&] {
    if (deflatedRows_)
      png_write_chunk(handles_->png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    else
      png_write_end(handles_->png, nullptr);
  });
}

void WritePng(const TCountRaster& counts, std::FILE* file, std::span<const TPngText> texts) {
  const auto width = static_cast<std::size_t>(counts.Width());
  std::vector<std::uint8_t> row(PngRowBytes(counts.Width()));
  TPngWriter writer(file, counts.Width(), counts.Height(), texts);
  for (std::size_t y = 0; y < static_cast<std::size_t>(counts.Height()); ++y) {
    PackPngRow(std::span(counts.Counts()).subspan(y * width, width), row.data());
    writer.WriteRow(row.data());
  }
  writer.Finish();
}

}  // namespace quendrel
