#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

#include "PngFile.h"
#include "renderer/BandSweep.h"

namespace quendrel {

// A band sweep's picture written as a PNG while it is drawn: bands of rows are counted while the
// ones before them are compressed, both on all the threads, so that memory grows with the width
// of the picture and not with its area. Its memory is taken when it is made, before anything is
// drawn, zlib's state of each compression aside.
class TBandedPng {
 public:
  // bandRows rows a band; 0 for the height that suits the width.
  explicit TBandedPng(const TBandSweep& sweep, int bandRows = 0);

  // Draws the picture on the given number of threads and writes it into the open file, with the
  // texts ahead of it; the file's bytes are the same on any number of threads. Raises what the
  // PNG writer raises. afterBand, where given, is told the rows written so far after each band,
  // on the calling thread; what it raises ends the writing and comes out of Write.
  void Write(std::FILE* file, std::span<const TPngText> texts = {}, int threads = 1,
             const std::function<void(int rows)>& afterBand = {});

  // The bytes that drawing and writing a picture of this size on this many threads holds, the
  // sweep's own left out.
  static std::uint64_t Memory(int width, int height, int threads = 1);

 private:
  int RowsOf(int band) const;
  int RunsOfBand(int band) const;
  std::uint8_t* CountsOf(int band);
  TDeflatedRows& RunOf(int band, int run);
  void Compress(int band, TTaskGroup& group);

  const TBandSweep& sweep_;
  int bandRows_;
  int runRows_;  // the rows compressed as one run
  std::vector<std::vector<std::uint8_t>> bands_;
  std::vector<TDeflatedRows> runs_;  // of the band being compressed and of the one before it
};

}  // namespace quendrel
