// Four points per vector, several vectors in flight, each step proven against the x87 unit.
//
// Why the counts are exact. One turn of the x87 loop from the singles x, y computes
//   the test  s = r64(x² + y²) ≥ 4,
//   the step  x' = r24(T),  T = r64(r64(x² − y²) + cr),  and  y' = r24(U),  U = r64(2xy + ci),
// where rN rounds to nearest with N significant bits (r24 into the single format, subnormals
// included, overflowing beyond FLT_MAX + 2¹⁰³). The squares and the product of singles have at
// most 48 significant bits and are exact in doubles too. This unit rounds to nearest only, so
// the kernel widens its results by a bound on their error instead of rounding them outwards.
//
// The step. With D = x² − y², the kernel forms d = r53(D) and v = r53(d + cr). A rounding to
// nearest at N bits moves a sum by at most 2⁻ᴺ of its magnitude (a sum in the double subnormal
// range is exact), so with V = D + cr:
//   |v − V| ≤ 2⁻⁵³|D| + 2⁻⁵³|d + cr|,   |T − V| ≤ 2⁻⁶⁴|D| + 2⁻⁶⁴|r64(D) + cr|,
// and, as |D| and |d + cr| exceed |d| and |v| by factors of at most 1 + 2⁻⁵²,
//   E = |T − v| ≤ c·(|d| + |v|)   with c < 2⁻⁵²·⁹⁹.
// The widening w = r53(r53(|d| + |v|)·2⁻⁵¹) is then at least 3.9·E and at least 2⁻⁵²·|v|. (A
// d ≠ 0 is a multiple of 2⁻²⁹⁸ and keeps w clear of underflow; with d = 0, v is exact and E = 0.)
// So lo = r53(v − w) ≤ v − w + 2⁻⁵³(|v| + w) ≤ v − w/2 + 2⁻⁵³·w ≤ v − E ≤ T, and likewise
// hi = r53(v + w) ≥ T. r24 is monotonic, so where r24(lo) = r24(hi) the x87 value between them
// rounds to that same single. That holds wherever lo and hi fall: in the normal range, in the
// subnormal range (where the singles lie 2⁻¹⁴⁹ apart), and beyond the overflow threshold, where
// both round to the same infinity and the x87 store overflows as well. The imaginary part is
// the same argument with the exact 2xy in place of D, so d drops out of the bound (where
// r53(|u|·2⁻⁵¹) underflows, u is exact or w still exceeds 2.9·E). r24(lo) and r24(hi) may be
// zeros of opposite signs; zeros of either sign lead to the same magnitudes in every later
// turn, and so to the same count.
//
// The test, the kernel's form of Escaped (EscapeStep.h), which it must agree with. s is compared
// with 4, the SquaredEscapeRadius, on d = r53(x² + y²). 4 − 2⁻⁶³, halfway between 4 and the
// extended below it, rounds to 4 (even), so the x87 loop escapes exactly when x² + y² ≥ 4 − 2⁻⁶³.
// If d < 4 then d ≤ 4 − 2⁻⁵¹, so x² + y² < 4 − 2⁻⁵²: the loop goes on. If d > 4 then
// x² + y² > 4: it escapes. Only d = 4 leaves the question open.
//
// A lane whose test or step is not proven gets the x87 test and step for that one turn and
// rejoins the vector.

#include <immintrin.h>

#include <array>
#include <cmath>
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

// Four neighbouring points of a column; going marks the lanes still running, whose count
// stays MaxIterations until they stop.
struct TPoints {
  __m256d x;
  __m256d y;
  __m256d ci;
  __m256d going;
  std::array<int, Lanes> count;
};

__m256d Magnitude(__m256d value) {
  return _mm256_andnot_pd(_mm256_set1_pd(-0.0), value);
}

// The value rounded to single, and where the bounds value ∓ widening round to that same single.
struct TRounded {
  __m256d value;
  __m256d proven;
};

TRounded RoundedToSingle(__m256d value, __m256d widening) {
  const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(value, widening));
  const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(value, widening));
  return {_mm256_cvtps_pd(low),
          _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(_mm_cmpeq_ps(low, high))))};
}

// The vector mask of the lanes whose bits are set in lanes.
__m256d LaneMask(unsigned lanes) {
  return _mm256_castsi256_pd(_mm256_cmpgt_epi64(
      _mm256_and_si256(_mm256_set1_epi64x(lanes), _mm256_setr_epi64x(1, 2, 4, 8)),
      _mm256_setzero_si256()));
}

// A vector's lanes after the x87 unit took the turn of some of them.
struct TSettled {
  __m256d x;
  __m256d y;
  unsigned going;
};

// The lanes that left the vector at this turn: those whose test proves an escape stop there
// (an infinite part is a step that overflowed), the others get the x87 test and step and
// rejoin unless they stop. Rare, so kept out of line, and given values rather than the group
// so that the group stays in registers.
[[gnu::noinline]] TSettled Settle(__m256d xs, __m256d ys, __m256d cis, __m256d sums,
                                  unsigned dropped, unsigned going, std::array<int, Lanes>& count,
                                  int turn, double cr, TEscapeStats& stats) {
  alignas(32) std::array<double, Lanes> x, y, ci, s;
  _mm256_store_pd(x.data(), xs);
  _mm256_store_pd(y.data(), ys);
  _mm256_store_pd(ci.data(), cis);
  _mm256_store_pd(s.data(), sums);
  for (; dropped != 0; dropped &= dropped - 1) {
    const int lane = __builtin_ctz(dropped);
    if (s[lane] > SquaredEscapeRadius) {
      count[lane] = std::isinf(s[lane]) ? 0 : turn;
      continue;
    }
    ++stats.fallbacks;
    auto laneX = static_cast<float>(x[lane]);
    auto laneY = static_cast<float>(y[lane]);
    if (Escaped(laneX, laneY)) {
      count[lane] = turn;
    } else if (!TryStep(laneX, laneY, cr, ci[lane])) {
      count[lane] = 0;
    } else {
      x[lane] = laneX;
      y[lane] = laneY;
      going |= 1U << lane;
    }
  }
  return {_mm256_load_pd(x.data()), _mm256_load_pd(y.data()), going};
}

// One turn of the loop for four points; returns the lanes that go on.
inline unsigned Turn(TPoints& points, __m256d cr, int turn, double scalarCr, TEscapeStats& stats) {
  const __m256d x = points.x;
  const __m256d y = points.y;
  const __m256d yy = _mm256_mul_pd(y, y);
  const __m256d s = _mm256_fmadd_pd(x, x, yy);
  const __m256d d = _mm256_fmsub_pd(x, x, yy);
  const __m256d t = _mm256_add_pd(d, cr);
  const __m256d u = _mm256_fmadd_pd(_mm256_add_pd(x, x), y, points.ci);
  const __m256d scale = _mm256_set1_pd(0x1p-51);
  const TRounded newX =
      RoundedToSingle(t, _mm256_mul_pd(_mm256_add_pd(Magnitude(d), Magnitude(t)), scale));
  const TRounded newY = RoundedToSingle(u, _mm256_mul_pd(Magnitude(u), scale));
  const __m256d inside = _mm256_and_pd(
      points.going, _mm256_cmp_pd(s, _mm256_set1_pd(SquaredEscapeRadius), _CMP_LT_OQ));
  const __m256d proven = _mm256_and_pd(_mm256_and_pd(inside, newX.proven), newY.proven);
  points.x = _mm256_blendv_pd(x, newX.value, proven);
  points.y = _mm256_blendv_pd(y, newY.value, proven);
  const auto active = static_cast<unsigned>(_mm256_movemask_pd(points.going));
  auto going = static_cast<unsigned>(_mm256_movemask_pd(proven));
  points.going = proven;
  if (going != active) {
    const TSettled settled = Settle(points.x, points.y, points.ci, s, active & ~going, going,
                                    points.count, turn, scalarCr, stats);
    points.x = settled.x;
    points.y = settled.y;
    going = settled.going;
    points.going = LaneMask(going);
  }
  return going;
}

}  // namespace

// Neighbouring points of a column run together in a group until the last of them stops.
void EscapeCountsAvx2ByHand(double cr, const double* ci, int n, std::uint8_t* counts,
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
                  {MaxIterations, MaxIterations, MaxIterations, MaxIterations}};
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
