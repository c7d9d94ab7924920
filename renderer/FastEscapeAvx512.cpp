// Eight points per vector, several vectors in flight, each step proven against the x87 unit.
//
// Why the counts are exact. One turn of the x87 loop from the singles x, y computes
//   the test  r64(x² + y²) ≥ 4,
//   the step  x' = r24(X),  X = r64(r64(D) + cr),  D = x² − y²,
//             y' = r24(Y),  Y = r64(T),            T = 2xy + ci,
// where r64 rounds to a 64-bit significand and r24 to single (subnormals included, with an
// overflow where the result leaves the single range). The kernel keeps 2x and 2y and forms,
// with one rounding r to the nearest double each,
//   4p = r(2x·2x + 4cr),  4q = r(4p + 2y·2y),  4x̃ = r(4p − 2y·2y),  2ỹ = r(2x·2y + 2ci),
// so that p = r(x² + cr), q = r(p + y²), x̃ = r(p − y²) and ỹ = r(T): powers of two change no
// rounding, as the values stay far from the ends of the double range (see below). Squares and
// products of singles have at most 48 significant bits and are exact. A lane stays in the
// vector for a turn only where q proves that the loop goes on and r24 provably rounds x̃ and ỹ
// as it rounds X and Y. The others leave it: an exact test, below, stops those that escape,
// and the rest get the x87 test and step for that one turn and rejoin.
//
// The boundaries of r24 near a double v of binade [2^e, 2^(e+1)) within the single range are
// the midpoints between neighbouring singles: the doubles of that binade whose low 29
// significand bits are 2²⁸, and others at least 2²⁷ units of v's last place (ulp) away. The
// overflow threshold FLT_MAX + 2¹⁰³ is such a midpoint too, the subnormal range is avoided.
// Where no boundary lies within a proven distance of v, r24(v) is v rounded at bit 29, which
// the integer unit does: add 2²⁸ to the bits and clear the low 29 (a carry into the exponent
// is the step to the next binade).
//
// The test, the kernel's form of Escaped (EscapeStep.h), which it must agree with; the 4 of
// 4 + cr, and of x² + y² against 4, is the SquaredEscapeRadius (four times it for the doubled
// values). A point goes through the vectors only where |cr| ≤ 4. The lane goes on where
// q < g, g = r(r(4 + cr) − 2⁻⁴⁸) ≤ 4 + cr − 2⁻⁴⁸ + 2⁻⁵⁰. Then p + y² < 8 and −4 ≤ p < 8, so
// p and q each lie within 2⁻⁵⁰ of x² + cr and p + y², and x² + y² < g + 2⁻⁴⁹ − cr ≤ 4 − 2⁻⁵⁰.
// The x87 loop escapes exactly where x² + y² ≥ 4 − 2⁻⁶³: 4 − 2⁻⁶³, halfway between 4 and the
// extended below it, rounds to 4 (even). So it goes on too. A lane that fails this test leaves
// the vector, where r(x² + y²) decides: above 4 it escapes, as x² + y² > 4; below 4 it goes
// on, as x² + y² < 4 − 2⁻⁵²; 4 itself leaves the question to the x87 unit.
//
// The imaginary part. |Y − T| ≤ ½ulp64(T), |ỹ − T| ≤ ½ulp53(T), and ulp(T) ≤ ulp(ỹ), so
// |Y − ỹ| < ulp(ỹ). A boundary other than ỹ itself lies at least one ulp(ỹ) from ỹ, so Y and
// ỹ lie on the same side of every boundary unless ỹ is one: r24(Y) = r24(ỹ) wherever the low 29
// bits of ỹ differ from 2²⁸. The range: a point goes through the vectors only where ci = 0 or
// 2⁻⁶⁰ ≤ |ci| ≤ 2¹⁰⁰. For ci = 0 the iterate stays real and T = 0 exactly. Otherwise T is 0 or
// |T| ≥ 2⁻¹¹²: ci is a multiple of 2⁻¹¹², and where |2xy| > |ci|/2 ≥ 2⁻⁶¹, 2xy, a product of
// two 24-bit integers times a power of two, is a multiple of at least 2⁻¹⁰⁸. A going point has
// x² + y² < 4, so |2xy| < 4 and |T| < 2¹⁰¹: ỹ is 0 or a normal single's neighbour, never near
// the subnormal range or the overflow threshold.
//
// The real part. With S = D + cr exact: |r64(D) − D| ≤ 2⁻⁶³ as |D| ≤ x² + y² < 4, so
// |X − S| ≤ 2⁻⁶³ + ½ulp64(X); and |p − (x² + cr)| ≤ 2⁻⁵¹ as |x² + cr| < 8, so
// |x̃ − S| ≤ 2⁻⁵¹ + ½ulp(x̃). Where p cancels against y², 2⁻⁵¹ is large against ulp(x̃), so the
// kernel asks |x̃| ≥ 2⁻¹¹: then ulp(x̃) ≥ 2⁻⁶³, |X| < 2|x̃| and
// |X − x̃| ≤ (2¹² + 1 + ½ + 2⁻¹⁰) ulp(x̃) < 2¹³ ulp(x̃). It accepts x̃ where also its low 29 bits
// lie at least 2¹³ from 2²⁸: then no boundary lies between X and x̃. And |x̃| < 12, far from
// the overflow threshold.
//
// A lane that stopped keeps running through the arithmetic unseen, as the vector's other
// lanes go on; its values may overflow, which the masked exceptions of the vector unit allow.
// A point outside the ranges above gets the x87 loop from the start. Zeros of either sign lead
// to the same magnitudes in every later turn, and so to the same count.

// GCC 12 takes the undefined inputs inside some AVX-512 intrinsics for uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <array>
#include <cmath>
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

// The bits below a single's last place, and the midpoint between two singles among them.
constexpr std::int64_t BelowSingle = (std::int64_t{1} << 29) - 1;
constexpr std::int64_t Midpoint = std::int64_t{1} << 28;
// The bits of 4x̃ get 9 added to the exponent, so that bit 62 is set only where |4x̃| ≥ 2⁻⁹
// (a carry from the significand adds at most one), and 2²⁸ + 2¹³ to the significand, so that
// bits 14 to 28 are all clear exactly where the low 29 bits lie less than 2¹³ from 2²⁸ (2¹³
// below it included). Clearing the low 29 bits and taking 10 from the exponent then gives 2x'.
constexpr std::int64_t RealOffset = (std::int64_t{9} << 52) + Midpoint + (std::int64_t{1} << 13);
constexpr std::int64_t RealShift = std::int64_t{10} << 52;
constexpr std::int64_t RealProof = (std::int64_t{1} << 62) | (BelowSingle & ~((1 << 14) - 1));
constexpr double SmallestPart = 0x1p-60;
constexpr double LargestPart = 0x1p100;
constexpr double LargestReal = 4;
// Subtracted from 4 + cr for the bound below which q proves that a lane goes on.
constexpr double GoingMargin = 0x1p-48;

// Eight neighbouring points of a column, doubled. count holds MaxIterations until the lane
// stops.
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

// The doubtful lanes get the x87 test and step for this turn from their old values and rejoin
// the going ones unless they stop. Rare, so kept out of line, and given values rather than the
// group so that the group stays in registers.
[[gnu::noinline]] TSettled SettleDoubtful(__m512d oldXs, __m512d oldYs, __m512d xs, __m512d ys,
                                          __m512d cis, __m512i counts, unsigned doubtful,
                                          __mmask8 going, int turn, double cr,
                                          TEscapeStats& stats) {
  alignas(64) std::array<double, Lanes> oldX, oldY, x, y, ci;
  alignas(64) std::array<std::int64_t, Lanes> count;
  _mm512_store_pd(oldX.data(), oldXs);
  _mm512_store_pd(oldY.data(), oldYs);
  _mm512_store_pd(x.data(), xs);
  _mm512_store_pd(y.data(), ys);
  _mm512_store_pd(ci.data(), cis);
  _mm512_store_si512(count.data(), counts);
  for (; doubtful != 0; doubtful &= doubtful - 1) {
    const int lane = __builtin_ctz(doubtful);
    ++stats.fallbacks;
    auto laneX = static_cast<float>(oldX[lane] / 2);
    auto laneY = static_cast<float>(oldY[lane] / 2);
    if (Escaped(laneX, laneY)) {
      count[lane] = turn;
    } else if (!TryStep(laneX, laneY, cr, ci[lane] / 2)) {
      count[lane] = 0;
    } else {
      x[lane] = 2 * double{laneX};
      y[lane] = 2 * double{laneY};
      going = static_cast<__mmask8>(going | 1U << lane);
    }
  }
  return {_mm512_load_pd(x.data()), _mm512_load_pd(y.data()), _mm512_load_si512(count.data()),
          going};
}

// What every turn of a column needs: 4cr, the bound 4g for 4q, and cr for the x87 unit.
struct TColumn {
  __m512d fourCr;
  __m512d goingBound;
  double cr;
};

// One turn of the loop for eight points; live counts the lanes that go on.
inline void Turn(TPoints& points, __m512d ci, const TColumn& column, int turn, int& live,
                 TEscapeStats& stats) {
  const __m512d x = points.x;
  const __m512d y = points.y;
  const __m512d p = _mm512_fmadd_pd(x, x, column.fourCr);
  const __m512i imaginary =
      _mm512_add_epi64(_mm512_castpd_si512(_mm512_fmadd_pd(x, y, ci)), _mm512_set1_epi64(Midpoint));
  const __m512i real = _mm512_add_epi64(_mm512_castpd_si512(_mm512_fnmadd_pd(y, y, p)),
                                        _mm512_set1_epi64(RealOffset));
  const __m512i proof = _mm512_set1_epi64(std::int64_t{1} << 62);
  const __m512i single = _mm512_set1_epi64(~BelowSingle);
  // The three tests in the order their inputs are ready, so that the lane's verdict comes
  // early and fewer turns wait in the processor for their branch.
  __mmask8 proven = _mm512_test_epi64_mask(imaginary, _mm512_set1_epi64(BelowSingle));
  proven = _mm512_mask_cmp_pd_mask(proven, _mm512_fmadd_pd(y, y, p), column.goingBound, _CMP_LT_OQ);
  proven = _mm512_mask_cmp_epu64_mask(proven, _mm512_and_si512(real, _mm512_set1_epi64(RealProof)),
                                      proof, _MM_CMPINT_NLE);
  // Every lane takes the step; the lanes that leave the vector start again from x and y.
  points.x = _mm512_castsi512_pd(
      _mm512_sub_epi64(_mm512_and_si512(real, single), _mm512_set1_epi64(RealShift)));
  points.y = _mm512_castsi512_pd(_mm512_and_si512(imaginary, single));
  const auto dropped = static_cast<__mmask8>(points.active & ~proven);
  if (dropped == 0) [[likely]]
    return;
  // A lane whose exact test proves an escape stops here; the others left for want of a proof.
  const __m512d s = _mm512_fmadd_pd(x, x, _mm512_mul_pd(y, y));
  const __mmask8 escaped =
      _mm512_mask_cmp_pd_mask(dropped, s, _mm512_set1_pd(4 * SquaredEscapeRadius), _CMP_GT_OQ);
  points.count = _mm512_mask_mov_epi64(points.count, escaped, _mm512_set1_epi64(turn));
  auto going = static_cast<__mmask8>(points.active & ~dropped);
  const unsigned doubtful = dropped & static_cast<__mmask8>(~escaped);
  if (doubtful != 0) {
    const TSettled settled = SettleDoubtful(x, y, points.x, points.y, ci, points.count, doubtful,
                                            going, turn, column.cr, stats);
    points.x = settled.x;
    points.y = settled.y;
    points.count = settled.count;
    going = settled.going;
  }
  live -= __builtin_popcount(points.active) - __builtin_popcount(going);
  points.active = going;
}

__mmask8 LoadMask(int remaining) {
  return remaining >= Lanes ? static_cast<__mmask8>(0xFF)
         : remaining > 0    ? static_cast<__mmask8>((1U << remaining) - 1)
                            : static_cast<__mmask8>(0);
}

// The lanes whose points lie within the kernel's ranges; the others get the x87 loop at once.
[[gnu::noinline]] __mmask8 KernelLanes(double cr, const double* ci, __mmask8 lanes,
                                       std::uint8_t* counts, TEscapeStats& stats) {
  const __m512d size = _mm512_abs_pd(_mm512_maskz_loadu_pd(lanes, ci));
  __mmask8 inRange = _mm512_mask_cmp_pd_mask(lanes, size, _mm512_set1_pd(LargestPart), _CMP_LE_OQ);
  inRange &=
      static_cast<__mmask8>(_mm512_cmp_pd_mask(size, _mm512_set1_pd(SmallestPart), _CMP_GE_OQ) |
                            _mm512_cmp_pd_mask(size, _mm512_setzero_pd(), _CMP_EQ_OQ));
  if (!(std::fabs(cr) <= LargestReal))
    inRange = 0;
  for (unsigned outside = lanes & ~inRange; outside != 0; outside &= outside - 1) {
    const int lane = __builtin_ctz(outside);
    ++stats.fallbacks;
    counts[lane] = static_cast<std::uint8_t>(ContinueEscapeCount(cr, ci[lane], 0, 0, 0));
  }
  return inRange;
}

using TGroup = std::array<TPoints, Vectors>;

// Sets up the group of the points ci[k], k < n, n ≥ 1; the points outside the kernel's ranges are
// counted at once. Returns how many lanes go on.
int StartGroup(const TColumn& column, const double* ci, int n, std::uint8_t* counts, TGroup& group,
               TEscapeStats& stats) {
  int live = 0;
  for (int v = 0; v < Vectors; ++v) {
    const int first = v * Lanes;
    const __mmask8 lanes =
        KernelLanes(column.cr, ci + first, LoadMask(n - first), counts + first, stats);
    live += __builtin_popcount(lanes);
    const __m512d parts = _mm512_maskz_loadu_pd(lanes, ci + first);
    group[v] = {_mm512_setzero_pd(), _mm512_setzero_pd(), _mm512_add_pd(parts, parts),
                _mm512_set1_epi64(MaxIterations), lanes};
  }
  return live;
}

void StoreCounts(const TGroup& group, const std::array<__mmask8, Vectors>& counted,
                 std::uint8_t* counts) {
  for (int v = 0; v < Vectors; ++v)
    _mm512_mask_cvtepi64_storeu_epi8(counts + v * Lanes, counted[v], group[v].count);
}

// A point whose iterate comes back to a value it held before can never escape. The x87 loop
// is a map of the pair of singles (x, y) alone: the step from a value is the same whenever the
// loop reaches it (its ± zeros lead to the same values, as a sign of zero changes no square,
// no product's magnitude and no sum that is not zero). So where the lane still going at turn t
// holds z_t = z_s, s < t, the orbit repeats z_s … z_(t−1) for ever: every later test is one of
// theirs, which all passed, and every later step one of theirs, none of which overflowed. The
// loop runs to its limit and returns MaxIterations, which the lane's count already holds, so
// the lane may stop at once. Only equality of the stored singles decides, no tolerance.
//
// Where it pays: a group ends when its last lane stops, so stopping some lanes only pays where
// all of them repeat, deep inside the set. Testing a vector costs about half a turn of it, and
// any instruction added to a turn costs several per cent of the turn, so the turns stay as they
// are and the test runs between them: first on one vector, the probe, every ProbeInterval turns
// (from turn BackOffAfter on the interval doubles while nothing repeats, up to
// LongestProbeInterval); once the probe found a repeat, on every vector every CheckInterval
// turns, the interval doubling (up to LongestProbeInterval) after each test that stopped no
// lane, as the lanes left then are mostly ones that do not repeat. A column tests its first
// group; after a group that ran all its turns without a repeat it tests none, after one whose
// lanes all escaped it skips the next group, and after a group that ran all its turns untested
// it tests the next.
constexpr int ProbeInterval = 4;
constexpr int BackOffAfter = 24;
constexpr int LongestProbeInterval = 32;
constexpr int CheckInterval = 2;
// Each vector's values at its last RecentValues tests: so the periods 1, 2, 3, 4, 6 and 8 that
// most orbits inside the set settle into are found within a few turns.
constexpr int RecentValues = 4;

// Runs the turns from turn up to end, or until every lane stopped; returns the turn reached.
[[gnu::noinline]] int RunTurns(TPoints* __restrict group, const TColumn& columnRef, int turn,
                               int end, int& liveRef, TEscapeStats& stats) {
  // Copies of what every turn reads, so that they stay in registers.
  const TColumn column = columnRef;
  __m512d ci[Vectors];
  for (int v = 0; v < Vectors; ++v)
    ci[v] = group[v].ci;
  int live = liveRef;
  for (; turn < end && live != 0; ++turn) {
#pragma GCC unroll 8
    for (int v = 0; v < Vectors; ++v)
      Turn(group[v], ci[v], column, turn, live, stats);
  }
  liveRef = live;
  return turn;
}

class TRepeatFinder {
 public:
  // Stops the lanes whose value at this turn repeats their value at one of their earlier tests;
  // returns the turn of the next test.
  int Test(TGroup& group, int turn, int& live, TEscapeStats& stats) {
    if (!probed_) {
      int probe = 0;
      while (group[probe].active == 0)
        ++probe;
      if (StopRepeats(group[probe], probe, live, stats)) {
        probed_ = true;
        return turn + CheckInterval;
      }
      if (turn >= BackOffAfter)
        probeInterval_ = std::min(2 * probeInterval_, LongestProbeInterval);
      return turn + probeInterval_;
    }
    bool stopped = false;
    for (int v = 0; v < Vectors; ++v)
      if (group[v].active != 0)
        stopped |= StopRepeats(group[v], v, live, stats);
    checkInterval_ = stopped ? CheckInterval : std::min(2 * checkInterval_, LongestProbeInterval);
    return turn + checkInterval_;
  }

  bool Found() const { return found_; }

 private:
  // The lane's x and y as singles, side by side in one vector.
  static __m512 Value(const TPoints& points) {
    return _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(points.x)),
                              _mm512_cvtpd_ps(points.y), 1);
  }

  bool StopRepeats(TPoints& points, int v, int& live, TEscapeStats& stats) {
    const __m512 value = Value(points);
    // A lane repeats where both its parts equal those of one and the same earlier value.
    unsigned repeated = 0;
    for (int k = 0; k < kept_[v]; ++k) {
      const unsigned same = _mm512_cmp_ps_mask(value, recent_[v][k], _CMP_EQ_OQ);
      repeated |= same & same >> Lanes;
    }
    repeated &= points.active;
    recent_[v][next_[v]] = value;
    next_[v] = (next_[v] + 1) % RecentValues;
    kept_[v] = std::min(kept_[v] + 1, RecentValues);
    if (repeated == 0)
      return false;
    points.active = static_cast<__mmask8>(points.active & ~repeated);
    live -= __builtin_popcount(repeated);
    stats.repeats += __builtin_popcount(repeated);
    found_ = true;
    return true;
  }

  alignas(64) __m512 recent_[Vectors][RecentValues];
  std::array<int, Vectors> kept_{};
  std::array<int, Vectors> next_{};
  int probeInterval_ = ProbeInterval;
  int checkInterval_ = CheckInterval;
  bool probed_ = false;
  bool found_ = false;
};

enum class TGroupEnd { AllStopped, Repeated, WithoutRepeat };

// A group run with the repeat test, out of line so that the turns of the groups run without it
// keep their registers.
[[gnu::noinline]] TGroupEnd CountRepeatingGroup(const TColumn& column, const double* ci, int n,
                                                std::uint8_t* counts, TEscapeStats& stats) {
  TGroup group;
  int live = StartGroup(column, ci, n, counts, group, stats);
  std::array<__mmask8, Vectors> counted;
  for (int v = 0; v < Vectors; ++v)
    counted[v] = group[v].active;
  TRepeatFinder finder;
  int turn = 0;
  int nextTest = ProbeInterval;
  while (true) {
    turn = RunTurns(group.data(), column, turn, std::min(nextTest, MaxIterations), live, stats);
    if (live == 0 || turn == MaxIterations)
      break;
    nextTest = finder.Test(group, turn, live, stats);
  }
  StoreCounts(group, counted, counts);
  return finder.Found() ? TGroupEnd::Repeated
         : live == 0    ? TGroupEnd::AllStopped
                        : TGroupEnd::WithoutRepeat;
}

}  // namespace

// Neighbouring points of a column run together in a group until the last of them stops; their
// counts differ little, and refilling a stopped lane with the next point of the column
// measured slower than letting it idle.
void EscapeCountsAvx512(double cr, const double* ci, int n, std::uint8_t* counts,
                        TEscapeStats& stats, bool stopRepeats) {
  const TColumn column{_mm512_set1_pd(4 * cr),
                       _mm512_set1_pd(4 * ((SquaredEscapeRadius + cr) - GoingMargin)), cr};
  enum { Test, Skip, Never } repeats = stopRepeats ? Test : Never;
  for (int base = 0; base < n; base += GroupSize) {
    if (repeats == Test) {
      const TGroupEnd end = CountRepeatingGroup(column, ci + base, n - base, counts + base, stats);
      repeats = end == TGroupEnd::Repeated ? Test : end == TGroupEnd::WithoutRepeat ? Never : Skip;
      continue;
    }
    std::array<TPoints, Vectors> group;
    std::array<__mmask8, Vectors> counted;
    int live = 0;
    for (int v = 0; v < Vectors; ++v) {
      const int first = base + v * Lanes;
      counted[v] = KernelLanes(cr, ci + first, LoadMask(n - first), counts + first, stats);
      live += __builtin_popcount(counted[v]);
    }
    for (int v = 0; v < Vectors; ++v) {
      const __m512d parts = _mm512_maskz_loadu_pd(counted[v], ci + base + v * Lanes);
      group[v] = {_mm512_setzero_pd(), _mm512_setzero_pd(), _mm512_add_pd(parts, parts),
                  _mm512_set1_epi64(MaxIterations), counted[v]};
    }
    for (int turn = 0; turn < MaxIterations; ++turn) {
#pragma GCC unroll 8
      for (int v = 0; v < Vectors; ++v)
        Turn(group[v], group[v].ci, column, turn, live, stats);
      if (live == 0)
        break;
    }
    if (repeats == Skip && live != 0)
      repeats = Test;
    StoreCounts(group, counted, counts + base);
  }
}

}  // namespace quendrel::kernels
