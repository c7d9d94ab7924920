// Eight points per vector, several vectors in flight, each step proven against the x87 unit.
//
// Why the counts are exact. One turn of the x87 loop from the singles x, y computes
//   the test  s = r64(x² + y²) ≥ 4,
//   the step  x' = r24(r64(r64(x² − y²) + cr)),  y' = r24(r64(2xy + ci)),
// where r64 rounds to a 64-bit significand and r24 to single (subnormals included, with an
// overflow where the result leaves the single range). The squares and the product of singles
// have at most 48 significant bits and are exact in doubles too, so only the sums can differ.
//
// The step. Every 53-bit number is a 64-bit one, so the 64-bit neighbours of a value lie
// between its 53-bit neighbours: rounding downwards to 53 bits never lands above rounding to
// nearest at 64 bits, and rounding upwards never below. All these roundings are monotonic, so
// along the whole chain
//   lo = rd53(rd53(x² − y²) + cr)  ≤  r64(r64(x² − y²) + cr)  ≤  ru53(ru53(x² − y²) + cr) = hi,
// and in the same way rd53(2xy + ci) ≤ r64(2xy + ci) ≤ ru53(2xy + ci). The hardware forms these
// bounds with its directed roundings. r24 is monotonic as well, so where r24(lo) = r24(hi) the
// x87 value between them rounds to that same single. That holds wherever lo and hi fall: in
// the normal range, in the subnormal range (where the singles lie 2⁻¹⁴⁹ apart), and beyond the
// overflow threshold FLT_MAX + 2¹⁰³, where both ends round to the same infinity and the x87
// store overflows just as well. Only where a rounding boundary of the single format (a midpoint
// between neighbouring singles, or that threshold) lies within [lo, hi] can the results differ,
// and there the lane leaves the vector. r24(lo) and r24(hi) may be zeros of opposite signs;
// zeros of either sign lead to the same magnitudes in every later turn, and so to the same count.
//
// The test. s is compared with 4 on d = r53(x² + y²). 4 − 2⁻⁶³, halfway between 4 and the
// extended below it, rounds to 4 (even), so the x87 loop escapes exactly when x² + y² ≥ 4 − 2⁻⁶³.
// If d < 4 then d ≤ 4 − 2⁻⁵¹, so x² + y² < 4 − 2⁻⁵²: the loop goes on. If d > 4 then
// x² + y² > 4: it escapes. Only d = 4 leaves the question open, and that lane leaves the vector.
//
// A lane that left the vector gets the x87 test and step for that one turn and rejoins.

// GCC 12 takes the undefined inputs inside some AVX-512 intrinsics for uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <array>
#include <cstdint>

#include "EscapeCount.h"
#include "EscapeStep.h"
#include "FastEscapeKernels.h"

namespace quendrel::kernels {

namespace {

constexpr int Lanes = 8;
// Eight independent vectors hide the latency of the chains; more would not fit the registers.
constexpr int Vectors = 8;
constexpr int GroupSize = Lanes * Vectors;
constexpr int Downwards = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
constexpr int Upwards = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;

// Eight neighbouring points of a column. count holds MaxIterations until the lane stops.
struct TPoints {
  __m512d x;
  __m512d y;
  __m512d ci;
  __m512i count;
  __mmask8 active;
};

// A vector's lanes after the x87 unit took the turn of some of them.
struct TSettled {
  __m512d x;
  __m512d y;
  __m512i count;
  __mmask8 going;
};

// The doubtful lanes get the x87 test and step for this turn and rejoin the going ones unless
// they stop. Rare, so kept out of line, and given values rather than the group so that the
// group stays in registers.
[[gnu::noinline]] TSettled SettleDoubtful(__m512d xs, __m512d ys, __m512d cis, __m512i counts,
                                          unsigned doubtful, __mmask8 going, int turn, double cr,
                                          TEscapeStats& stats) {
  alignas(64) std::array<double, Lanes> x, y, ci;
  alignas(64) std::array<std::int64_t, Lanes> count;
  _mm512_store_pd(x.data(), xs);
  _mm512_store_pd(y.data(), ys);
  _mm512_store_pd(ci.data(), cis);
  _mm512_store_si512(count.data(), counts);
  for (; doubtful != 0; doubtful &= doubtful - 1) {
    const int lane = __builtin_ctz(doubtful);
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
      going = static_cast<__mmask8>(going | 1U << lane);
    }
  }
  return {_mm512_load_pd(x.data()), _mm512_load_pd(y.data()), _mm512_load_si512(count.data()),
          going};
}

// One turn of the loop for eight points; returns the lanes that go on.
inline __mmask8 Turn(TPoints& points, __m512d cr, int turn, double scalarCr, TEscapeStats& stats) {
  const __m512d x = points.x;
  const __m512d y = points.y;
  const __m512d yy = _mm512_mul_pd(y, y);
  const __m512d s = _mm512_fmadd_pd(x, x, yy);
  const __mmask8 inside = _mm512_mask_cmp_pd_mask(points.active, s, _mm512_set1_pd(4), _CMP_LT_OQ);
  const __m512d twoX = _mm512_add_pd(x, x);
  const __m256 yLow = _mm512_cvtpd_ps(_mm512_fmadd_round_pd(twoX, y, points.ci, Downwards));
  const __m256 yHigh = _mm512_cvtpd_ps(_mm512_fmadd_round_pd(twoX, y, points.ci, Upwards));
  const __m256 xLow = _mm512_cvtpd_ps(
      _mm512_add_round_pd(_mm512_fmsub_round_pd(x, x, yy, Downwards), cr, Downwards));
  const __m256 xHigh =
      _mm512_cvtpd_ps(_mm512_add_round_pd(_mm512_fmsub_round_pd(x, x, yy, Upwards), cr, Upwards));
  __mmask8 proven = _mm256_mask_cmp_ps_mask(inside, xLow, xHigh, _CMP_EQ_OQ);
  proven = _mm256_mask_cmp_ps_mask(proven, yLow, yHigh, _CMP_EQ_OQ);
  points.x = _mm512_mask_cvtps_pd(x, proven, xLow);
  points.y = _mm512_mask_cvtps_pd(y, proven, yLow);
  if (proven != points.active) {
    // A lane whose test proves an escape stops here; the others left for want of a proof.
    const auto dropped = static_cast<__mmask8>(points.active & ~proven);
    const __mmask8 escaped = _mm512_mask_cmp_pd_mask(dropped, s, _mm512_set1_pd(4), _CMP_GT_OQ);
    points.count = _mm512_mask_mov_epi64(points.count, escaped, _mm512_set1_epi64(turn));
    const unsigned doubtful = dropped & static_cast<__mmask8>(~escaped);
    if (doubtful != 0) {
      const TSettled settled = SettleDoubtful(points.x, points.y, points.ci, points.count, doubtful,
                                              proven, turn, scalarCr, stats);
      points.x = settled.x;
      points.y = settled.y;
      points.count = settled.count;
      proven = settled.going;
    }
  }
  points.active = proven;
  return proven;
}

__mmask8 LoadMask(int remaining) {
  return remaining >= Lanes ? static_cast<__mmask8>(0xFF)
         : remaining > 0    ? static_cast<__mmask8>((1U << remaining) - 1)
                            : static_cast<__mmask8>(0);
}

// A lane whose step overflowed holds an infinite part, which its next test saw escape.
void StoreCounts(const TPoints& points, std::uint8_t* counts, __mmask8 lanes) {
  const __m512d s = _mm512_fmadd_pd(points.x, points.x, _mm512_mul_pd(points.y, points.y));
  const __mmask8 overflowed = _mm512_cmp_pd_mask(s, _mm512_set1_pd(__builtin_inf()), _CMP_EQ_OQ);
  const __m512i count = _mm512_mask_mov_epi64(points.count, overflowed, _mm512_setzero_si512());
  _mm512_mask_cvtepi64_storeu_epi8(counts, lanes, count);
}

}  // namespace

// Neighbouring points of a column run together in a group until the last of them stops; their
// counts differ little, and refilling a stopped lane with the next point of the column
// measured slower than letting it idle.
void EscapeCountsAvx512(double cr, const double* ci, int n, std::uint8_t* counts,
                        TEscapeStats& stats) {
  const __m512d crs = _mm512_set1_pd(cr);
  for (int base = 0; base < n; base += GroupSize) {
    std::array<TPoints, Vectors> group;
    for (int v = 0; v < Vectors; ++v) {
      const __mmask8 lanes = LoadMask(n - base - v * Lanes);
      group[v] = {_mm512_setzero_pd(), _mm512_setzero_pd(),
                  _mm512_maskz_loadu_pd(lanes, ci + base + v * Lanes),
                  _mm512_set1_epi64(MaxIterations), lanes};
    }
    for (int turn = 0; turn < MaxIterations; ++turn) {
      __mmask8 going = 0;
#pragma GCC unroll 8
      for (int v = 0; v < Vectors; ++v)
        going = static_cast<__mmask8>(going | Turn(group[v], crs, turn, cr, stats));
      if (going == 0)
        break;
    }
    for (int v = 0; v < Vectors; ++v)
      StoreCounts(group[v], counts + base + v * Lanes, LoadMask(n - base - v * Lanes));
  }
}

}  // namespace quendrel::kernels
