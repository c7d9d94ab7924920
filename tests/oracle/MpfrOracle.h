#pragma once

#include <optional>
#include <utility>
#include <vector>

// An independent model of the renderer's arithmetic in MPFR: every extended operation at a
// 64-bit significand with round-to-nearest-even, every store rounded by MPFR itself to the
// single or double format (subnormals included), overflow seen as an infinite store.
namespace quendrel::oracle {

// The escape count of c = cr + i·ci, or nothing when an iterate overflows the single range.
std::optional<int> EscapeCount(double cr, double ci);

// cr + delta as the sweep forms it: a 64-bit sum rounded once more to double; nothing when
// that overflows.
std::optional<double> Advance(double coordinate, double delta);

// The part of a sweep's pixel index ≥ 1, first plus delta added index − 1 times, one Advance
// at a time; nothing where that overflows.
std::optional<double> SweptPart(double first, double delta, int index);

// Whether two neighbouring parts among the first `shown` parts of a sweep's pixels from first
// are the same double; parts beyond the double range are none.
bool NeighboursCoincide(double first, double delta, int shown);

// The steps between which neighbours come apart: the largest step at which they coincide and
// the next double beyond it, found between a step of the same sign at which they do and a
// larger one at which they do not; nothing where those two do not bracket it so.
std::optional<std::pair<double, double>> CoincidenceEdge(double first, double coincides,
                                                         double parts, int shown);

// The counts of a whole sweep of width × height, row-major, 0 where nothing is written, and
// whether it stopped on an overflow.
struct TSweep {
  std::vector<int> counts;
  bool overflowed = false;
};
TSweep Sweep(double a, double b, double delta, int width, int height);

}  // namespace quendrel::oracle
