#pragma once

#include <cstdint>

#include "FastEscape.h"
#include "RowImaginaryParts.h"
#include "WorkerThreads.h"

namespace quendrel {

// The sweep of SweepCounts over a target of width × height, every column starting from the
// imaginary part b, computed a band of rows at a time instead of column by column, so that a
// picture is written as it is drawn and needs no memory of its whole. Every pixel gets the
// count that the column-by-column sweep gives it: the real parts are the sweep's own additions,
// replayed from a, the imaginary parts those of its TRowImaginaryParts. Where that sweep stops with
// EOverflow, the place is found before anything is drawn, and the bands hold exactly what it
// writes before it stops. a, b and delta are finite, as every number of a view is; the counts
// are computed with kernel, which the processor must run.
class TBandSweep {
 public:
  TBandSweep(double a, double b, double delta, int width, int height,
             TEscapeKernel kernel = FastestKernel());

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Whether the column-by-column sweep raises EOverflow.
  bool Overflows() const { return overflows_; }

  // The counts of the target's rows first to first + rows − 1, row after row, Width() bytes a
  // row: what the column-by-column sweep writes there, 0 where it writes nothing (column 0,
  // row 0, and whatever comes after an overflow). The columns are computed on the given number
  // of threads, the calling one among them.
  void CountRows(int first, int rows, std::uint8_t* counts, int threads = 1) const;

  // The same counts, computed by tasks of group: they are all there once group.Wait() returns.
  void CountRows(int first, int rows, std::uint8_t* counts, TTaskGroup& group) const;

  // The bytes a band sweep of a target of this height holds: the imaginary parts of its rows.
  static std::uint64_t Memory(int height);

  // The bytes that the workers beside the calling thread hold while counting bands of this many
  // rows on this many threads: a tile of the columns they compute at once each, and their
  // stacks. The calling thread's own tile, of a few kilobytes, is left out with the other small
  // things it holds whatever the size.
  static std::uint64_t CountingMemory(int bandRows, int threads);

 private:
  void StopAt(std::int64_t column, std::int64_t rows);

  double a_;
  double delta_;
  int width_;
  int height_;
  TEscapeKernel kernel_;
  TRowImaginaryParts rows_;
  // The column-by-column sweep writes every row of the columns before stopColumn_ and the first
  // stopRows_ rows of that column; width_ + 1 where it writes them all.
  std::int64_t stopColumn_;
  std::int64_t stopRows_ = 0;
  bool overflows_ = false;
};

}  // namespace quendrel
