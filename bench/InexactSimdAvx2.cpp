// The plain double loop on AVX2, grouped like the exact AVX2 kernel: four vectors of four
// neighbouring points of a column run until the last of them stops.

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "Renderers.h"
#include "renderer/EscapeCount.h"
#include "renderer/EscapeStep.h"

namespace quendrel::bench {

namespace {

constexpr int Lanes = 4;
constexpr int Vectors = 4;

// Each lane of active is either all ones or all zeros, a mask for bitwise use and not a number;
// count is kept in doubles so that the mask can be applied to the 1 added to it.
struct TPoints {
  __m256d x;
  __m256d y;
  __m256d ci;
  __m256d count;
  __m256d active;
};

// Tests, counts and then steps the four points, and returns one bit for each lane still going.
// Since active is only ever narrowed, a lane that has stopped stays stopped whatever its x and y
// become later.
inline int Turn(TPoints& points, __m256d cr) {
  const __m256d xx = _mm256_mul_pd(points.x, points.x);
  const __m256d yy = _mm256_mul_pd(points.y, points.y);
  points.active = _mm256_and_pd(
      points.active,
      _mm256_cmp_pd(_mm256_add_pd(xx, yy), _mm256_set1_pd(SquaredEscapeRadius), _CMP_LT_OQ));
  // The mask ANDed with 1.0 gives 1.0 in a running lane and 0.0 in a stopped one.
  points.count = _mm256_add_pd(points.count, _mm256_and_pd(points.active, _mm256_set1_pd(1)));
  const __m256d t = _mm256_add_pd(_mm256_sub_pd(xx, yy), cr);
  points.y = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(points.x, points.x), points.y), points.ci);
  points.x = t;
  return _mm256_movemask_pd(points.active);
}

}  // namespace

void InexactSimdAvx2Counts(double cr, const double* ci, int n, std::uint8_t* counts) {
  const __m256d crs = _mm256_set1_pd(cr);
  for (int base = 0; base < n; base += Lanes * Vectors) {
    std::array<TPoints, Vectors> group;
    for (int v = 0; v < Vectors; ++v) {
      // The points go through a zeroed array so that nothing past ci[n - 1] is read. With n = 18
      // the second group starts at 16: lanes 0 and 1 of its first vector are filled, and the other
      // 14 lanes of the group start inactive.
      alignas(32) std::array<double, Lanes> parts{};
      alignas(32) std::array<std::int64_t, Lanes> lanes{};
      for (int lane = 0; lane < Lanes; ++lane) {
        const int k = base + v * Lanes + lane;
        if (k < n) {
          parts[static_cast<std::size_t>(lane)] = ci[k];
          // -1 sets all 64 bits, the form the compare in Turn produces too.
          lanes[static_cast<std::size_t>(lane)] = -1;
        }
      }
      const __m256i active = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.data()));
      group[v] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_load_pd(parts.data()),
                  _mm256_setzero_pd(), _mm256_castsi256_pd(active)};
    }
    // The bound on turns also bounds the counts: a point that does not escape ends with
    // MaxIterations.
    for (int turn = 0; turn < MaxIterations; ++turn) {
      int going = 0;
#pragma GCC unroll 4
      for (int v = 0; v < Vectors; ++v)
        going |= Turn(group[v], crs);
      if (going == 0)
        break;
    }
    // Whole vectors are stored to a local array first, since a group may reach beyond n; only the
    // lanes with k < n are copied out.
    for (int v = 0; v < Vectors; ++v) {
      alignas(32) std::array<double, Lanes> count;
      _mm256_store_pd(count.data(), group[v].count);
      for (int lane = 0; lane < Lanes; ++lane) {
        const int k = base + v * Lanes + lane;
        if (k < n)
          counts[k] = static_cast<std::uint8_t>(count[static_cast<std::size_t>(lane)]);
      }
    }
  }
}

}  // namespace quendrel::bench
