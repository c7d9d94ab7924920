// The vector kernel of 64-bit x86 processors with AVX2 but not AVX-512, and of arm64: four
// points per vector with AVX2, two with NEON, a group of eight in flight, each step proven
// against the x87 unit. One source, compiled by Highway once for each of those instruction sets
// and chosen at run time (FastEscape.cpp); the proof below holds for any number of 64-bit lanes.
//
// Why the counts are exact. One turn of the x87 loop from the singles x, y computes
//   the test  r64(x² + y²) ≥ 4,
//   the step  x' = r24(X),  X = r64(r64(D) + cr),  D = x² − y²,
//             y' = r24(Y),  Y = r64(T),            T = 2xy + ci,
// where r64 rounds to a 64-bit significand and r24 to single (subnormals included, with an
// overflow where the result leaves the single range). The kernel keeps 2x and 2y and forms,
// each with one fused multiply-add (MulAdd, NegMulAdd) and so one rounding r to the nearest
// double,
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
// the 64-bit integer lanes do on the bits of the double: add 2²⁸ and clear the low 29 (a carry
// into the exponent is the step to the next binade).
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
// The arithmetic is IEEE double in round-to-nearest with subnormals kept, the state
// FastEscape.cpp puts the vector unit in. A lane that stopped keeps running through the
// arithmetic unseen, as the vector's other lanes go on; its values may overflow, which the
// unit's masked exceptions allow. A point outside the ranges above gets the x87 loop from the
// start. Zeros of either sign lead to the same magnitudes in every later turn, and so to the
// same count.
//
// The early stop for repeating orbits is proven where it is made, in FastEscapeRepeats-inl.h.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "renderer/FastEscapeVector.cpp"
// AVX2 and NEON, and the baseline that Highway always compiles, for which the condition below
// leaves the kernel out; a build may name its own. AVX-512 processors get the kernel of
// FastEscapeAvx512.cpp.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (~(HWY_AVX2 | HWY_NEON | HWY_EMU128 | HWY_SCALAR))
#endif
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "EscapeCount.h"
#include "EscapeStep.h"
#include "FastEscapeGroup-inl.h"
#include "FastEscapeKernels.h"
#include "FastEscapeRepeats-inl.h"

HWY_BEFORE_NAMESPACE();
namespace quendrel::kernels::HWY_NAMESPACE {

// The proof needs every multiply-add rounded once and vectors of a fixed number of 64-bit
// double lanes. A target without them gets no kernel here.
#if HWY_NATIVE_FMA && HWY_HAVE_FLOAT64 && !HWY_HAVE_SCALABLE

namespace {

using namespace group;

// The bits below a single's last place, and the midpoint between two singles among them.
constexpr std::int64_t BelowSingle = (std::int64_t{1} << 29) - 1;
constexpr std::int64_t Midpoint = std::int64_t{1} << 28;
// The bits of 4x̃ get 9 added to the exponent, so that bit 62 is set only where |4x̃| ≥ 2⁻⁹
// (a carry from the significand adds at most one), and 2²⁸ + 2¹³ to the significand, so that
// bits 14 to 28 are all clear exactly where the low 29 bits lie less than 2¹³ from 2²⁸ (2¹³
// below it included). Clearing the low 29 bits and taking 10 from the exponent then gives 2x'.
// The lane is proven where those bits, bit 62 and bits 14 to 28, exceed bit 62 alone.
constexpr std::int64_t RealOffset = (std::int64_t{9} << 52) + Midpoint + (std::int64_t{1} << 13);
constexpr std::int64_t RealShift = std::int64_t{10} << 52;
constexpr std::int64_t RealProof = (std::int64_t{1} << 62) | (BelowSingle & ~((1 << 14) - 1));
constexpr std::int64_t RealProven = std::int64_t{1} << 62;
constexpr double SmallestPart = 0x1p-60;
constexpr double LargestPart = 0x1p100;
constexpr double LargestReal = 4;
// Subtracted from 4 + cr for the bound below which q proves that a lane goes on.
constexpr double GoingMargin = 0x1p-48;

// What every turn of a column needs: 4cr, the bound 4g for 4q, and cr for the x87 unit.
struct TColumn {
  V fourCr;
  V goingBound;
  double cr;
};

// One turn in the vector's arithmetic: the new values of every lane, and the lanes whose loop
// test and step it proves.
struct TStep {
  V x;
  V y;
  M proven;
};

HWY_INLINE TStep ProvenStep(V x, V y, V ci, const TColumn& column) {
  const D d;
  const DI di;
  const V p = hn::MulAdd(x, x, column.fourCr);
  const VI imaginary = hn::Add(hn::BitCast(di, hn::MulAdd(x, y, ci)), hn::Set(di, Midpoint));
  const VI real = hn::Add(hn::BitCast(di, hn::NegMulAdd(y, y, p)), hn::Set(di, RealOffset));
  const VI belowSingle = hn::Set(di, BelowSingle);
  const VI newY = hn::AndNot(belowSingle, imaginary);
  // The three tests in the order their inputs are ready. ỹ lies on a boundary where nothing
  // is left below a single's last place once 2²⁸ is added. q is finite in a going lane
  // (|2x| < 24, |2y| < 2¹⁰²), so q ≥ 4g is exactly the failed test q < 4g.
  const M imaginaryDoubt = hn::RebindMask(d, hn::Eq(newY, imaginary));
  const M goingDoubt = hn::Ge(hn::MulAdd(y, y, p), column.goingBound);
  const M realProven =
      hn::RebindMask(d, hn::Gt(hn::And(real, hn::Set(di, RealProof)), hn::Set(di, RealProven)));
  return {hn::BitCast(d, hn::Sub(hn::AndNot(belowSingle, real), hn::Set(di, RealShift))),
          hn::BitCast(d, newY), hn::AndNot(hn::Or(imaginaryDoubt, goingDoubt), realProven)};
}

// The going lanes that a turn from the values it started from does not prove.
HWY_INLINE M Dropped(const TPoints& points, const TColumn& column) {
  const TStep step = ProvenStep(Load(points.lastX), Load(points.lastY), Load(points.ci), column);
  return hn::AndNot(step.proven, LoadLanes(points.active));
}

// Runs the turns from turn up to end in the vectors' arithmetic, or until every lane stopped.
// A lane that the vector does not prove leaves it; where its exact test proves an escape it
// stops at once, and otherwise the run stops in that turn, for SettleTurn to give the lane the
// x87 unit. Returns the turn reached; doubtful tells whether that turn is left to settle. No
// call in its loop, so that the values stay in registers.
HWY_NOINLINE int RunProvenTurns(TPoints* HWY_RESTRICT group, const TColumn& columnRef, int turn,
                                int end, int& liveRef, bool& doubtful) {
  const D d;
  const DI di;
  const TColumn column = columnRef;
  V x[Vectors], y[Vectors];
  for (int v = 0; v < Vectors; ++v) {
    x[v] = Load(group[v].x);
    y[v] = Load(group[v].y);
  }
  int live = liveRef;
  doubtful = false;
  while (turn < end && live != 0 && !doubtful) {
    M anyDropped = NoLanes();
#pragma GCC unroll 8
    for (int v = 0; v < Vectors; ++v) {
      Store(x[v], group[v].lastX);
      Store(y[v], group[v].lastY);
      const TStep step = ProvenStep(x[v], y[v], Load(group[v].ci), column);
      x[v] = step.x;
      y[v] = step.y;
      anyDropped = hn::Or(anyDropped, hn::AndNot(step.proven, LoadLanes(group[v].active)));
    }
    // Which lanes left is found again from the values the turn started from, which keeps the
    // registers of the turns above free. A lane whose exact test proves an escape stops here;
    // the others left for want of a proof.
    if (HWY_UNLIKELY(!hn::AllFalse(d, anyDropped))) {
      for (int v = 0; v < Vectors; ++v) {
        TPoints& points = group[v];
        const M dropped = Dropped(points, column);
        const V lastX = Load(points.lastX);
        const V lastY = Load(points.lastY);
        const V s = hn::MulAdd(lastX, lastX, hn::Mul(lastY, lastY));
        const M escaped = hn::And(dropped, hn::Gt(s, hn::Set(d, 4 * SquaredEscapeRadius)));
        const VI count = hn::IfThenElse(hn::RebindMask(di, escaped), hn::Set(di, turn),
                                        hn::Load(di, points.count));
        hn::Store(count, di, points.count);
        StoreLanes(hn::AndNot(escaped, LoadLanes(points.active)), points.active);
        live -= LaneCount(escaped);
        doubtful = doubtful || !hn::AllFalse(d, hn::AndNot(escaped, dropped));
      }
    }
    if (!doubtful)
      ++turn;
  }
  for (int v = 0; v < Vectors; ++v) {
    Store(x[v], group[v].x);
    Store(y[v], group[v].y);
  }
  liveRef = live;
  return turn;
}

// The turn that RunProvenTurns left: the lanes of each vector that it did not prove and did
// not stop get the x87 test and step for this turn from their old values, and rejoin the going
// ones unless they stop.
HWY_NOINLINE void SettleTurn(TPoints* group, const TColumn& column, int turn, int& live,
                             TEscapeStats& stats) {
  for (int v = 0; v < Vectors; ++v) {
    TPoints& points = group[v];
    const unsigned doubtful = LaneBits(Dropped(points, column));
    for (unsigned lanes = doubtful; lanes != 0; lanes &= lanes - 1) {
      const int lane = __builtin_ctz(lanes);
      ++stats.fallbacks;
      auto x = static_cast<float>(points.lastX[lane] / 2);
      auto y = static_cast<float>(points.lastY[lane] / 2);
      if (Escaped(x, y)) {
        points.count[lane] = turn;
      } else if (!TryStep(x, y, column.cr, points.ci[lane] / 2)) {
        points.count[lane] = 0;
      } else {
        points.x[lane] = 2 * double{x};
        points.y[lane] = 2 * double{y};
        continue;
      }
      points.active[lane] = 0;
      --live;
    }
  }
}

// Runs the turns from turn up to end, or until every lane stopped; returns the turn reached.
int RunTurns(TPoints* group, const TColumn& column, int turn, int end, int& live,
             TEscapeStats& stats) {
  bool doubtful = true;
  while (doubtful) {
    turn = RunProvenTurns(group, column, turn, end, live, doubtful);
    if (doubtful)
      SettleTurn(group, column, turn++, live, stats);
  }
  return turn;
}

// Sets up the group of the points ci[k], k < n, n ≥ 1; the points outside the kernel's ranges
// are counted at once. Returns how many lanes go on.
int StartGroup(double cr, const double* ci, int n, std::uint8_t* counts, TPoints* group,
               TEscapeStats& stats) {
  const D d;
  const DI di;
  // A group at the end of the column is read from a copy that holds zeros beyond its points.
  const double* parts = ci;
  HWY_ALIGN double padded[GroupSize];
  if (n < GroupSize) {
    std::fill(std::copy_n(ci, n, padded), padded + GroupSize, 0.0);
    parts = padded;
  }
  const bool realInRange = std::fabs(cr) <= LargestReal;
  int live = 0;
  for (int v = 0; v < Vectors; ++v) {
    const int first = v * Lanes;
    const M lanes = hn::FirstN(d, static_cast<std::size_t>(std::clamp(n - first, 0, Lanes)));
    const V part = hn::LoadU(d, parts + first);
    const V size = hn::Abs(part);
    M inRange = hn::And(lanes, hn::Le(size, hn::Set(d, LargestPart)));
    inRange =
        hn::And(inRange, hn::Or(hn::Ge(size, hn::Set(d, SmallestPart)), hn::Eq(size, hn::Zero(d))));
    if (!realInRange)
      inRange = NoLanes();
    for (unsigned outside = LaneBits(hn::AndNot(inRange, lanes)); outside != 0;
         outside &= outside - 1) {
      const int k = first + __builtin_ctz(outside);
      ++stats.fallbacks;
      counts[k] = static_cast<std::uint8_t>(ContinueEscapeCount(cr, ci[k], 0, 0, 0));
    }
    live += LaneCount(inRange);
    TPoints& points = group[v];
    Store(hn::Zero(d), points.x);
    Store(hn::Zero(d), points.y);
    Store(hn::IfThenElseZero(inRange, hn::Add(part, part)), points.ci);
    hn::Store(hn::Set(di, MaxIterations), di, points.count);
    StoreLanes(inRange, points.active);
    StoreLanes(inRange, points.counted);
  }
  return live;
}

void StoreCounts(const TPoints* group, std::uint8_t* counts) {
  for (int v = 0; v < Vectors; ++v)
    for (unsigned lanes = LaneBits(LoadLanes(group[v].counted)); lanes != 0; lanes &= lanes - 1) {
      const int lane = __builtin_ctz(lanes);
      counts[v * Lanes + lane] = static_cast<std::uint8_t>(group[v].count[lane]);
    }
}

enum class TGroupEnd { AllStopped, Repeated, WithoutRepeat };

// A group run with the repeat test, out of line so that the turns of the groups run without it
// keep their registers.
HWY_NOINLINE TGroupEnd CountRepeatingGroup(const TColumn& column, const double* ci, int n,
                                           std::uint8_t* counts, TEscapeStats& stats) {
  TPoints group[Vectors];
  int live = StartGroup(column.cr, ci, n, counts, group, stats);
  TRepeatFinder finder;
  int turn = 0;
  int nextTest = TRepeatFinder::FirstTest;
  while (true) {
    turn = RunTurns(group, column, turn, std::min(nextTest, MaxIterations), live, stats);
    if (live == 0 || turn == MaxIterations)
      break;
    nextTest = finder.Test(group, turn, live, stats);
  }
  StoreCounts(group, counts);
  return finder.Found() ? TGroupEnd::Repeated
         : live == 0    ? TGroupEnd::AllStopped
                        : TGroupEnd::WithoutRepeat;
}

}  // namespace

// Neighbouring points of a column run together in a group until the last of them stops; their
// counts differ little, and refilling a stopped lane with the next point of the column
// measured slower than letting it idle. A column tests its first group for repeats; after a
// group that ran all its turns without a repeat it tests none, after one whose lanes all
// escaped it skips the next group, and after a group that ran all its turns untested it tests
// the next.
void EscapeCounts(double cr, const double* ci, int n, std::uint8_t* counts, TEscapeStats& stats,
                  bool stopRepeats) {
  const D d;
  const TColumn column{hn::Set(d, 4 * cr),
                       hn::Set(d, 4 * ((SquaredEscapeRadius + cr) - GoingMargin)), cr};
  enum { Test, Skip, Never } repeats = stopRepeats ? Test : Never;
  for (int base = 0; base < n; base += GroupSize) {
    if (repeats == Test) {
      const TGroupEnd end = CountRepeatingGroup(column, ci + base, n - base, counts + base, stats);
      repeats = end == TGroupEnd::Repeated ? Test : end == TGroupEnd::WithoutRepeat ? Never : Skip;
      continue;
    }
    TPoints group[Vectors];
    int live = StartGroup(cr, ci + base, n - base, counts + base, group, stats);
    RunTurns(group, column, 0, MaxIterations, live, stats);
    if (repeats == Skip && live != 0)
      repeats = Test;
    StoreCounts(group, counts + base);
  }
}

#endif  // HWY_NATIVE_FMA && HWY_HAVE_FLOAT64 && !HWY_HAVE_SCALABLE

}  // namespace quendrel::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace quendrel::kernels {

#if HWY_ARCH_X86_64
void EscapeCountsAvx2(double cr, const double* ci, int n, std::uint8_t* counts, TEscapeStats& stats,
                      bool stopRepeats) {
  N_AVX2::EscapeCounts(cr, ci, n, counts, stats, stopRepeats);
}
#elif HWY_ARCH_ARM_A64
void EscapeCountsNeon(double cr, const double* ci, int n, std::uint8_t* counts, TEscapeStats& stats,
                      bool stopRepeats) {
  N_NEON::EscapeCounts(cr, ci, n, counts, stats, stopRepeats);
}
#endif

}  // namespace quendrel::kernels
#endif  // HWY_ONCE
