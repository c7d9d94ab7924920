// The early stop of the vector kernel of FastEscapeVector.cpp for points whose iterate repeats,
// for each instruction set Highway compiles it for. Included once per instruction set, as
// Highway compiles that file: the guard flips with HWY_TARGET_TOGGLE.
//
// A point whose iterate comes back to a value it held before can never escape. The x87 loop
// is a map of the pair of singles (x, y) alone: the step from a value is the same whenever the
// loop reaches it (its ± zeros lead to the same values, as a sign of zero changes no square,
// no product's magnitude and no sum that is not zero). So where the lane still going at turn t
// holds z_t = z_s, s < t, the orbit repeats z_s … z_(t−1) for ever: every later test is one of
// theirs, which all passed, and every later step one of theirs, none of which overflowed. The
// loop runs to its limit and returns MaxIterations, which the lane's count already holds, so
// the lane may stop at once. Only equality of the stored singles decides, no tolerance: a going
// lane holds 2x and 2y exactly, each twice a single, so the doubles are equal exactly where the
// singles are (and +0 equals −0 in both).
//
// Where it pays: a group ends when its last lane stops, so stopping some lanes only pays where
// all of them repeat, deep inside the set. Testing a vector costs about half a turn of it, and
// any instruction added to a turn costs several per cent of the turn, so the turns stay as they
// are and the test runs between them: first on the probe, the first vectors that hold at least
// four lanes, every ProbeInterval turns (from turn BackOffAfter on the interval doubles while
// nothing repeats, up to LongestProbeInterval); once the probe found a repeat, on every vector
// every CheckInterval turns, the interval doubling (up to LongestProbeInterval) after each test
// that stopped no lane, as the lanes left then are mostly ones that do not repeat.
// FastEscapeVector.cpp decides which groups of a column are tested.

#if defined(QUENDREL_RENDERER_FAST_ESCAPE_REPEATS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUENDREL_RENDERER_FAST_ESCAPE_REPEATS_INL_H_
#undef QUENDREL_RENDERER_FAST_ESCAPE_REPEATS_INL_H_
#else
#define QUENDREL_RENDERER_FAST_ESCAPE_REPEATS_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "FastEscape.h"
#include "FastEscapeGroup-inl.h"

HWY_BEFORE_NAMESPACE();
namespace quendrel::kernels::HWY_NAMESPACE {

#if HWY_NATIVE_FMA && HWY_HAVE_FLOAT64 && !HWY_HAVE_SCALABLE

namespace group {

constexpr int ProbeInterval = 4;
// The probe holds at least four lanes, one AVX2 vector or two of NEON: orbits that settle into
// a cycle of a period the tests miss, such as 6, are seldom four side by side.
constexpr int ProbeVectors = (4 + Lanes - 1) / Lanes;
constexpr int BackOffAfter = 24;
constexpr int LongestProbeInterval = 32;
constexpr int CheckInterval = 2;
// Each vector's values at its last RecentValues tests: so the periods 1, 2, 3, 4, 6 and 8 that
// most orbits inside the set settle into are found within a few turns.
constexpr int RecentValues = 4;

class TRepeatFinder {
 public:
  // The turn of the first test.
  static constexpr int FirstTest = ProbeInterval;

  // Stops the lanes whose value at this turn repeats their value at one of their earlier tests;
  // returns the turn of the next test.
  int Test(TPoints* group, int turn, int& live, TEscapeStats& stats) {
    if (!probed_) {
      int probe = 0;
      while (hn::AllFalse(D(), LoadLanes(group[probe].active)))
        ++probe;
      bool stopped = false;
      for (int v = probe; v < std::min(probe + ProbeVectors, Vectors); ++v)
        stopped |= StopRepeats(group[v], v, live, stats);
      if (stopped) {
        probed_ = true;
        return turn + CheckInterval;
      }
      if (turn >= BackOffAfter)
        probeInterval_ = std::min(2 * probeInterval_, LongestProbeInterval);
      return turn + probeInterval_;
    }
    bool stopped = false;
    for (int v = 0; v < Vectors; ++v)
      if (!hn::AllFalse(D(), LoadLanes(group[v].active)))
        stopped |= StopRepeats(group[v], v, live, stats);
    checkInterval_ = stopped ? CheckInterval : std::min(2 * checkInterval_, LongestProbeInterval);
    return turn + checkInterval_;
  }

  bool Found() const { return found_; }

 private:
  bool StopRepeats(TPoints& points, int v, int& live, TEscapeStats& stats) {
    const V x = Load(points.x);
    const V y = Load(points.y);
    // A lane repeats where both its parts equal those of one and the same earlier value.
    M repeated = NoLanes();
    for (int k = 0; k < kept_[v]; ++k)
      repeated = hn::Or(repeated,
                        hn::And(hn::Eq(x, Load(recentX_[v][k])), hn::Eq(y, Load(recentY_[v][k]))));
    const M active = LoadLanes(points.active);
    repeated = hn::And(repeated, active);
    Store(x, recentX_[v][next_[v]]);
    Store(y, recentY_[v][next_[v]]);
    next_[v] = (next_[v] + 1) % RecentValues;
    kept_[v] = std::min(kept_[v] + 1, RecentValues);
    if (hn::AllFalse(D(), repeated))
      return false;
    const int stopping = LaneCount(repeated);
    StoreLanes(hn::AndNot(repeated, active), points.active);
    live -= stopping;
    stats.repeats += stopping;
    found_ = true;
    return true;
  }

  HWY_ALIGN double recentX_[Vectors][RecentValues][Lanes];
  HWY_ALIGN double recentY_[Vectors][RecentValues][Lanes];
  std::array<int, Vectors> kept_{};
  std::array<int, Vectors> next_{};
  int probeInterval_ = ProbeInterval;
  int checkInterval_ = CheckInterval;
  bool probed_ = false;
  bool found_ = false;
};

}  // namespace group

#endif  // HWY_NATIVE_FMA && HWY_HAVE_FLOAT64 && !HWY_HAVE_SCALABLE

}  // namespace quendrel::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard
