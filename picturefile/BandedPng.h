#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

#include "PngFile.h"
#include "renderer/BandSweep.h"

namespace quendrel {

// A band sweep's picture written as a PNG while it is drawn: a band of rows is computed on all
// cores while the one before it is compressed, so that memory grows with the width of the
// picture and not with its area, and the compression takes one core only while there is
// nothing else to draw. Its memory is taken when it is made, before anything is drawn.
class TBandedPng {
 public:
  // bandRows rows a band; 0 for the height that suits the width.
  explicit TBandedPng(const TBandSweep& sweep, int bandRows = 0);

  // Draws the picture and writes it into the open file, with the texts ahead of it. Raises
  // what the PNG writer raises. afterBand, where given, is told the rows written so far after
  // each band, on the thread that writes them; what it raises ends the writing and comes out
  // of Write.
  void Write(std::FILE* file, std::span<const TPngText> texts = {},
             const std::function<void(int rows)>& afterBand = {});

  // The bytes that writing a picture of this size holds, the sweep's own left out.
  static std::uint64_t Memory(int width, int height);

 private:
  const TBandSweep& sweep_;
  int bandRows_;
  std::vector<std::vector<std::uint8_t>> bands_;
};

}  // namespace quendrel
