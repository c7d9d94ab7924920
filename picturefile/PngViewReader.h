#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "picturefile/PngView.h"

namespace quendrel {

// Where a PNG's bytes come from, in order: fills up to size bytes at data and returns how many
// it filled, 0 only at the end of the file. Raises std::runtime_error where they cannot be read.
using TPngByteSource = std::function<std::size_t(std::uint8_t* data, std::size_t size)>;

// The view the PNG from source shows. Every byte is taken once, in order, up to the end of the
// IEND chunk; the texts are found wherever the format allows them, before or after the picture,
// as tEXt, zTXt or iTXt, and the picture itself is skipped, never decoded. Memory stays below
// a bound whatever the file declares, and the time grows with its bytes.
//
// Raises std::runtime_error with the reason, which speaks of the file as "it": a chunk whose
// CRC is wrong, a chunk longer than a PNG may hold, a header that is no PNG's, a file cut
// short, a text of the view missing, held twice, longer than PngViewTextBytes, with a NUL
// character or, in iTXt, no UTF-8; or the source's own error.
TPngView ReadPngView(const TPngByteSource& source);

// As ReadPngView, with the size the PNG's IHDR chunk declares.
TSizedPngView ReadSizedPngView(const TPngByteSource& source);

}  // namespace quendrel
