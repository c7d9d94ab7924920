#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "FastEscape.h"
#include "PixelTarget.h"

namespace quendrel {

// Yields the imaginary part of a column's first row; asked once at the start of every column.
using TColumnStartSource = std::function<double()>;

// Receives each pixel's escape count where a sweep would write its colour.
class TCountTarget {
 public:
  virtual ~TCountTarget() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetCount(int x, int y, int count) = 0;

  // Writes counts of column x from row y down, exactly as SetCount would one after the other.
  virtual void SetColumnCounts(int x, int y, std::span<const std::uint8_t> counts) {
    for (const std::uint8_t count : counts)
      SetCount(x, y++, count);
  }
};

// Draws the region whose first column has real part a, each column's first row the imaginary
// part columnStart() yields, and delta between neighbouring pixels, onto target: columns left
// to right, each top to bottom, every pixel written as soon as its colour is known. Any error
// of columnStart, of the iteration or of the target ends the sweep, keeping what was written.
void SweepRegion(double a, const TColumnStartSource& columnStart, double delta,
                 TPixelTarget& target);

// The same sweep, handing out the counts instead of their colours. Both compute the counts
// with the fastest kernel this processor runs.
void SweepCounts(double a, const TColumnStartSource& columnStart, double delta,
                 TCountTarget& target);

// The same sweep with a chosen kernel; every kernel gives the same counts.
void SweepCountsWith(TEscapeKernel kernel, double a, const TColumnStartSource& columnStart,
                     double delta, TCountTarget& target);

// The bytes a sweep of a target of this height holds beyond the target: the imaginary parts of
// its rows.
std::uint64_t SweepMemory(int height);

// The real and imaginary parts of the last column and row a sweep of width × height computes,
// reached by the sweep's own additions. Raises EOverflow where those leave the double range.
struct TSweepExtent {
  double lastReal;
  double lastImaginary;
};
TSweepExtent SweepExtent(double a, double b, double delta, int width, int height);

}  // namespace quendrel
