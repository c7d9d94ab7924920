/*
 * Recomputes escape counts, sweep coordinates and whole sweeps in MPFR, for comparison with
 * results reached another way. Sweep, SweptPart and NeighboursCoincide step a coordinate through
 * Advance, so its rounding errors build up addition by addition and are not replaced by one
 * product of step and index. An overflow travels as an empty optional from StoreSingle or Advance
 * up to Sweep, which turns it into its flag. CoincidenceEdge searches over NeighboursCoincide.
 */
#include "MpfrOracle.h"

#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "MpfrNumber.h"

namespace quendrel::oracle {

namespace {

// mpfr_get_flt gives infinity for a value that rounds past the largest float, while a tiny one
// becomes a subnormal or zero and is kept.
std::optional<float> StoreSingle(mpfr_ptr value) {
  const float stored = mpfr_get_flt(value, MPFR_RNDN);
  if (std::isinf(stored))
    return std::nullopt;
  return stored;
}

}  // namespace

std::optional<int> EscapeCount(double cr, double ci) {
  TNumber x, y, xx, yy, magnitude, t, u;
  mpfr_set_zero(*x, 1);
  mpfr_set_zero(*y, 1);
  int count = 0;
  // The first pass starts at zero and is counted, so a result lies between 1 and 100: c = 3 gives
  // 1, c = 0 gives 100.
  while (count < 100) {
    mpfr_mul(*xx, *x, *x, MPFR_RNDN);
    mpfr_mul(*yy, *y, *y, MPFR_RNDN);
    mpfr_add(*magnitude, *xx, *yy, MPFR_RNDN);
    mpfr_sqrt(*magnitude, *magnitude, MPFR_RNDN);
    if (mpfr_cmp_ui(*magnitude, 2) >= 0)
      break;
    ++count;
    // Both new parts are formed from the old x and y and assigned after that; setting x earlier
    // would spoil 2xy + ci.
    mpfr_sub(*t, *xx, *yy, MPFR_RNDN);
    mpfr_add_d(*t, *t, cr, MPFR_RNDN);
    mpfr_mul_ui(*u, *x, 2, MPFR_RNDN);
    mpfr_mul(*u, *u, *y, MPFR_RNDN);
    mpfr_add_d(*u, *u, ci, MPFR_RNDN);
    const auto newX = StoreSingle(*t);
    if (!newX)
      return std::nullopt;
    const auto newY = StoreSingle(*u);
    if (!newY)
      return std::nullopt;
    mpfr_set_flt(*x, *newX, MPFR_RNDN);
    mpfr_set_flt(*y, *newY, MPFR_RNDN);
  }
  return count;
}

std::optional<double> Advance(double coordinate, double delta) {
  TNumber sum;
  mpfr_set_d(*sum, coordinate, MPFR_RNDN);
  mpfr_add_d(*sum, *sum, delta, MPFR_RNDN);
  const double stored = mpfr_get_d(*sum, MPFR_RNDN);
  if (std::isinf(stored))
    return std::nullopt;
  return stored;
}

std::optional<double> SweptPart(double first, double delta, int index) {
  std::optional<double> part = first;
  // Testing part first ends the loop at an overflow, before an empty optional is dereferenced.
  for (int k = 1; part && k < index; ++k)
    part = Advance(*part, delta);
  return part;
}

bool NeighboursCoincide(double first, double delta, int shown) {
  double part = first;
  for (int k = 1; k < shown; ++k) {
    const std::optional<double> next = Advance(part, delta);
    if (!next)
      return false;
    // A step too small for the doubles around part is rounded away: 1 + 1e-17 is stored as 1
    // again.
    if (*next == part)
      return true;
    part = *next;
  }
  return false;
}

// The doubles of one sign are ordered as their bits are.
std::optional<std::pair<double, double>> CoincidenceEdge(double first, double coincides,
                                                         double parts, int shown) {
  if (!NeighboursCoincide(first, coincides, shown) || NeighboursCoincide(first, parts, shown) ||
      std::signbit(coincides) != std::signbit(parts) || std::fabs(coincides) >= std::fabs(parts))
    return std::nullopt;
  auto lo = std::bit_cast<std::uint64_t>(coincides), hi = std::bit_cast<std::uint64_t>(parts);
  // Neighbours coincide at lo and differ at hi throughout; the loop ends when the two are adjacent
  // doubles.
  while (hi - lo > 1) {
    const std::uint64_t middle = lo + (hi - lo) / 2;
    if (NeighboursCoincide(first, std::bit_cast<double>(middle), shown))
      lo = middle;
    else
      hi = middle;
  }
  return std::pair(std::bit_cast<double>(lo), std::bit_cast<double>(hi));
}

TSweep Sweep(double a, double b, double delta, int width, int height) {
  TSweep sweep;
  sweep.counts.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  double cr = a;
  for (int column = 1; column <= width; ++column) {
    double ci = b;
    for (int row = 1; row <= height; ++row) {
      const auto count = EscapeCount(cr, ci);
      if (!count) {
        sweep.overflowed = true;
        return sweep;
      }
      // Rows and columns count from 1 but index from 0, so the first row and column stay 0: a 3 ×
      // 3 sweep writes four counts. The last row and column are still computed, as an overflow
      // there also ends the sweep.
      if (column < width && row < height)
        sweep.counts[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(column)] = *count;
      const auto nextCi = Advance(ci, delta);
      if (!nextCi) {
        sweep.overflowed = true;
        return sweep;
      }
      ci = *nextCi;
    }
    const auto nextCr = Advance(cr, delta);
    if (!nextCr) {
      sweep.overflowed = true;
      return sweep;
    }
    cr = *nextCr;
  }
  return sweep;
}

}  // namespace quendrel::oracle
