// The plain double loop on AVX-512, grouped like the exact kernel: eight vectors of eight
// neighbouring points of a column run until the last of them stops.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <array>

#include "Renderers.h"
#include "renderer/EscapeCount.h"
#include "renderer/EscapeStep.h"

namespace quendrel::bench {

namespace {

// Eight doubles fill a 512-bit vector, so one group covers 8 × 8 = 64 points of the column.
constexpr int Lanes = 8;
constexpr int Vectors = 8;

// The counts are 64-bit integers so that their lanes line up with the doubles; bit k of active
// stays set while lane k is still being counted.
struct TPoints {
  __m512d x;
  __m512d y;
  __m512d ci;
  __m512i count;
  __mmask8 active;
};

// With n = 70 the second group starts at 64: its first vector has 6 points left and gets (1 << 6)
// - 1 = 0x3F, the next has -2 and gets 0.
__mmask8 LoadMask(int remaining) {
  return remaining >= Lanes ? static_cast<__mmask8>(0xFF)
         : remaining > 0    ? static_cast<__mmask8>((1U << remaining) - 1)
                            : static_cast<__mmask8>(0);
}

// The test comes before the step, as in DoubleEscapeCount. A stopped lane goes on being computed,
// but the compare is masked with the old active bits, so it cannot start counting again even if
// its values overflow to NaN.
inline __mmask8 Turn(TPoints& points, __m512d cr) {
  const __m512d xx = _mm512_mul_pd(points.x, points.x);
  const __m512d yy = _mm512_mul_pd(points.y, points.y);
  points.active = _mm512_mask_cmp_pd_mask(points.active, _mm512_add_pd(xx, yy),
                                          _mm512_set1_pd(SquaredEscapeRadius), _CMP_LT_OQ);
  points.count =
      _mm512_mask_add_epi64(points.count, points.active, points.count, _mm512_set1_epi64(1));
  // The new x waits in t because the next line still needs the old one.
  const __m512d t = _mm512_add_pd(_mm512_sub_pd(xx, yy), cr);
  points.y = _mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(points.x, points.x), points.y), points.ci);
  points.x = t;
  return points.active;
}

}  // namespace

void InexactSimdCounts(double cr, const double* ci, int n, std::uint8_t* counts) {
  const __m512d crs = _mm512_set1_pd(cr);
  for (int base = 0; base < n; base += Lanes * Vectors) {
    std::array<TPoints, Vectors> group;
    for (int v = 0; v < Vectors; ++v) {
      const __mmask8 lanes = LoadMask(n - base - v * Lanes);
      // Masked-off lanes are not read from memory, so a short last group does not touch anything
      // past ci[n - 1].
      group[v] = {_mm512_setzero_pd(), _mm512_setzero_pd(),
                  _mm512_maskz_loadu_pd(lanes, ci + base + v * Lanes), _mm512_setzero_si512(),
                  lanes};
    }
    for (int turn = 0; turn < MaxIterations; ++turn) {
      __mmask8 going = 0;
#pragma GCC unroll 8
      for (int v = 0; v < Vectors; ++v)
        going = static_cast<__mmask8>(going | Turn(group[v], crs));
      if (going == 0)
        break;
    }
    // Each count is cut to its low byte, and the mask leaves the bytes from counts[n] on as they
    // were.
    for (int v = 0; v < Vectors; ++v)
      _mm512_mask_cvtepi64_storeu_epi8(counts + base + v * Lanes, LoadMask(n - base - v * Lanes),
                                       group[v].count);
  }
}

}  // namespace quendrel::bench
