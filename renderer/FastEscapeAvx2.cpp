// Four points per vector, several vectors in flight, each step proven against the x87 unit.
//
// Why the counts are exact. One turn of the x87 loop from the singles x, y computes
//   the test  s = r64(x² + y²) ≥ 4,
//   the step  x' = r24(T),  T = r64(r64(x² − y²) + cr),  and  y' = r24(U),  U = r64(2xy + ci),
// where rN rounds to nearest with N significant bits (r24 into the single format, subnormals
// included, overflowing beyond FLT_MAX + 2¹⁰³). The squares and the product of singles have at
// most 48 significant bits and are exact in doubles too. This unit rounds to nearest only, so
// the kernel bounds its own error instead.
//
// The step. With D = x² − y², the kernel forms d = r53(D) and v = r53(d + cr). A rounding to
// nearest at N bits moves a sum by at most 2⁻ᴺ of its magnitude (a sum in the double subnormal
// range is exact, and D, a multiple of 2⁻²⁹⁸, is never that small), so with V = D + cr:
//   |v − V| ≤ 2⁻⁵³|D| + 2⁻⁵³|d + cr|,   |T − V| ≤ 2⁻⁶⁴|D| + 2⁻⁶⁴|r64(D) + cr|,
// and, as |D| and |d + cr| exceed |d| and |v| by factors of at most 1 + 2⁻⁵²,
//   |T − v| ≤ c·(|d| + |v|)   with c < 2⁻⁵²·⁹⁹.
// Let f = r24(v) and r = v − f; r is exact, being the bits of v below those that f keeps. The
// rounding boundaries nearest f (midpoints between neighbouring singles, or the overflow
// threshold) lie at least 2⁻²⁵·M from it, M = max(|f|, 2⁻¹²⁶): half a unit of the last place
// of f, or a quarter of it below a power of two, and half the subnormal spacing 2⁻¹⁴⁹ near zero.
// The kernel requires
//   |r| + 2⁻⁵²·|d| < 2⁻²⁶·M,
// evaluated with one rounding; the right side is exact and rounding is monotonic, so the
// inequality holds for the exact values too. Then |v| ≤ M + |r| < 2M, and
//   |T − f| ≤ |r| + c·(|d| + |v|) < 2⁻²⁶·M + 2⁻⁵¹·M < 2⁻²⁵·M,
// so T lies strictly inside the interval of values that round to f: x' = f. The imaginary part
// is the same argument with the exact 2xy in place of D, so d vanishes from the bound. An
// infinite f makes r infinite, and an overflowing step always goes to the x87 unit. Where T
// and v lie on either side of zero, both round to a zero, perhaps of another sign; zeros of
// either sign lead to the same magnitudes in every later turn, and so to the same count.
//
// The test. s is compared with 4 on d = r53(x² + y²). 4 − 2⁻⁶³, halfway between 4 and the
// extended below it, rounds to 4 (even), so the x87 loop escapes exactly when x² + y² ≥ 4 − 2⁻⁶³.
// If d < 4 then d ≤ 4 − 2⁻⁵¹, so x² + y² < 4 − 2⁻⁵²: the loop goes on. If d > 4 then
// x² + y² > 4: it escapes. Only d = 4 leaves the question open.
//
// A lane whose test or step is not proven gets the x87 test and step for that one turn and
// rejoins the vector.

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "EscapeCount.h"
#include "EscapeStep.h"
#include "FastEscapeKernels.h"

namespace quendrel::kernels {

namespace {

constexpr int Lanes = 4;
// Four independent vectors hide the latency of the chains within the sixteen registers.
constexpr int Vectors = 4;
constexpr int GroupSize = Lanes * Vectors;

// Four neighbouring points of a column; a lane's count is MaxIterations until it stops.
struct TPoints {
  __m256d x;
  __m256d y;
  __m256d ci;
  __m256d going;
  std::array<int, Lanes> count;
  unsigned active;
};

__m256d Magnitude(__m256d value) {
  return _mm256_andnot_pd(_mm256_set1_pd(-0.0), value);
}

// Whether the double value, rounded to the single rounded, lies with the error bound
// 2⁻⁵²·|error| + (its own rounding) strictly between the single's rounding boundaries.
__m256d Proven(__m256d value, __m256d rounded, __m256d error) {
  const __m256d residue =
      _mm256_fmadd_pd(error, _mm256_set1_pd(0x1p-52), Magnitude(_mm256_sub_pd(value, rounded)));
  const __m256d room = _mm256_mul_pd(_mm256_max_pd(Magnitude(rounded), _mm256_set1_pd(0x1p-126)),
                                     _mm256_set1_pd(0x1p-26));
  return _mm256_cmp_pd(residue, room, _CMP_LT_OQ);
}

// The vector mask of the lanes whose bits are set in lanes.
__m256d LaneMask(unsigned lanes) {
  return _mm256_castsi256_pd(_mm256_cmpgt_epi64(
      _mm256_and_si256(_mm256_set1_epi64x(lanes), _mm256_setr_epi64x(1, 2, 4, 8)),
      _mm256_setzero_si256()));
}

__m256d RoundedToSingle(__m256d value) {
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(value));
}

unsigned Settle(TPoints& points, unsigned proven, __m256d s, int turn, double cr,
                TEscapeStats& stats) {
  alignas(32) std::array<double, Lanes> x, y, ci, sums;
  _mm256_store_pd(x.data(), points.x);
  _mm256_store_pd(y.data(), points.y);
  _mm256_store_pd(ci.data(), points.ci);
  _mm256_store_pd(sums.data(), s);
  for (unsigned dropped = points.active & ~proven; dropped != 0; dropped &= dropped - 1) {
    const int lane = __builtin_ctz(dropped);
    if (sums[lane] > 4) {
      points.count[lane] = turn;
      continue;
    }
    ++stats.fallbacks;
    auto laneX = static_cast<float>(x[lane]);
    auto laneY = static_cast<float>(y[lane]);
    if (Escaped(laneX, laneY)) {
      points.count[lane] = turn;
    } else if (!TryStep(laneX, laneY, cr, ci[lane])) {
      points.count[lane] = 0;
    } else {
      x[lane] = laneX;
      y[lane] = laneY;
      proven |= 1U << lane;
    }
  }
  points.x = _mm256_load_pd(x.data());
  points.y = _mm256_load_pd(y.data());
  return proven;
}

inline unsigned Turn(TPoints& points, __m256d cr, int turn, double scalarCr, TEscapeStats& stats) {
  const __m256d x = points.x;
  const __m256d y = points.y;
  const __m256d yy = _mm256_mul_pd(y, y);
  const __m256d s = _mm256_fmadd_pd(x, x, yy);
  const __m256d d = _mm256_fmsub_pd(x, x, yy);
  const __m256d t = _mm256_add_pd(d, cr);
  const __m256d u = _mm256_fmadd_pd(_mm256_add_pd(x, x), y, points.ci);
  const __m256d newX = RoundedToSingle(t);
  const __m256d newY = RoundedToSingle(u);
  const __m256d inside =
      _mm256_and_pd(points.going, _mm256_cmp_pd(s, _mm256_set1_pd(4), _CMP_LT_OQ));
  const __m256d proven = _mm256_and_pd(_mm256_and_pd(inside, Proven(t, newX, Magnitude(d))),
                                       Proven(u, newY, _mm256_setzero_pd()));
  points.x = _mm256_blendv_pd(x, newX, proven);
  points.y = _mm256_blendv_pd(y, newY, proven);
  points.going = proven;
  const auto provenLanes = static_cast<unsigned>(_mm256_movemask_pd(proven));
  if (provenLanes != points.active) {
    points.active = Settle(points, provenLanes, s, turn, scalarCr, stats);
    points.going = LaneMask(points.active);
  }
  return points.active;
}

}  // namespace

// Neighbouring points of a column run together in a group until the last of them stops.
void EscapeCountsAvx2(double cr, const double* ci, int n, std::uint8_t* counts,
                      TEscapeStats& stats) {
  const __m256d crs = _mm256_set1_pd(cr);
  for (int base = 0; base < n; base += GroupSize) {
    std::array<TPoints, Vectors> group;
    for (int v = 0; v < Vectors; ++v) {
      alignas(32) std::array<double, Lanes> parts{};
      unsigned lanes = 0;
      for (int lane = 0; lane < Lanes; ++lane) {
        const int k = base + v * Lanes + lane;
        if (k < n) {
          parts[static_cast<std::size_t>(lane)] = ci[k];
          lanes |= 1U << lane;
        }
      }
      group[v] = {_mm256_setzero_pd(),
                  _mm256_setzero_pd(),
                  _mm256_load_pd(parts.data()),
                  LaneMask(lanes),
                  {MaxIterations, MaxIterations, MaxIterations, MaxIterations},
                  lanes};
    }
    for (int turn = 0; turn < MaxIterations; ++turn) {
      unsigned going = 0;
#pragma GCC unroll 4
      for (int v = 0; v < Vectors; ++v)
        going |= Turn(group[v], crs, turn, cr, stats);
      if (going == 0)
        break;
    }
    for (int k = base; k < n && k < base + GroupSize; ++k) {
      const int v = (k - base) / Lanes;
      const int lane = (k - base) % Lanes;
      counts[k] = static_cast<std::uint8_t>(group[v].count[static_cast<std::size_t>(lane)]);
    }
  }
}

}  // namespace quendrel::kernels
