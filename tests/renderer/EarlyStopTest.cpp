#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "renderer/EscapeCount.h"
#include "renderer/EscapeStep.h"
#include "renderer/FastEscape.h"
#include "tests/oracle/MpfrOracle.h"
#include "tests/renderer/Kernels.h"

namespace quendrel {
namespace {

// Points outside the set near points whose orbit lands on a repelling cycle: their orbit of
// singles follows the cycle for a few turns, comes within 1 to 4 units in the last place of a
// single (ulps) of a value it held a few turns before, in both parts, without ever repeating
// one exactly, and then leaves the cycle and escapes. A kernel that took values that close for
// a repeat would stop them with the count 100. Found by Newton's method on z_t(c) = z_s(c)
// from random starts, then a scan around each root for the orbits described.
struct TNearRepeat {
  double cr;
  double ci;
  int ulps;  // how near the orbit comes to an earlier value
};

const TNearRepeat NearRepeats[] = {
    {0.34673551208245573, -0.063826797750689987, 1},
    {0.39297093870577421, 0.26105133203415637, 1},
    {-0.0012672829309855183, -0.85253834591841005, 2},
    {-0.2571054292081586, -0.78023080315277837, 2},
    {-0.72141508312975888, 0.25918596818092948, 2},
    {0.0039035935807981339, 0.65883465407765729, 2},
    {0.36060870684093038, -0.62261721948021986, 2},
    {0.13444959832300882, -0.66547520057483955, 2},
    {-0.0012672516216143145, 0.85253832081253289, 3},
    {0.43513465722418077, 0.31781022223098954, 3},
    {-0.045598180888687348, 0.83520037187271667, 3},
    {-0.10109637532615007, 0.95628648309276587, 3},
    {0.13376764325640308, -0.66582359485820275, 3},
    {-0.22617027637773096, -0.71181352400680364, 3},
    {0.39018845508427741, 0.602805216654142, 3},
    {0.44682770353486573, 0.38567821333642044, 4},
    {-0.68494506335543115, 0.38010146220992153, 4},
    {-0.22823340577884094, 0.8554371339459923, 4},
    {0.006001464505045186, 0.73980580701193022, 4},
    {-0.54575075148932972, 0.52841421557636226, 4},
    {-0.22809712107729002, -0.65323963439726773, 4},
    {-0.55422853669403027, 0.61966592350921212, 4},
    {-0.62384901571121754, -0.46881535778239042, 4},
    {0.11331041016714133, 0.65743491276704225, 4},
};

// How many singles lie between a and b, b itself counted; nothing where their signs differ.
std::optional<int> UlpsApart(float a, float b) {
  if (a == b)
    return 0;
  if (std::signbit(a) != std::signbit(b))
    return std::nullopt;
  return std::abs(std::bit_cast<std::int32_t>(a) - std::bit_cast<std::int32_t>(b));
}

struct TOrbitValue {
  float x;
  float y;
};

// The orbit of singles at every fourth turn up to turn 24, as far as it goes on.
std::vector<TOrbitValue> EveryFourthValue(double cr, double ci) {
  std::vector<TOrbitValue> values;
  float x = 0;
  float y = 0;
  for (int turn = 0; turn <= 24 && !Escaped(x, y); ++turn) {
    if (turn % 4 == 0 && turn > 0)
      values.push_back({x, y});
    if (!TryStep(x, y, cr, ci))
      break;
  }
  return values;
}

// How near the orbit's values at every fourth turn come to one another: the fewest ulps
// between two of them, counted in the part where they lie further apart.
int NearestApproach(const std::vector<TOrbitValue>& values) {
  int nearest = 1 << 30;
  for (std::size_t t = 0; t < values.size(); ++t)
    for (std::size_t s = 0; s < t; ++s) {
      const auto x = UlpsApart(values[s].x, values[t].x);
      const auto y = UlpsApart(values[s].y, values[t].y);
      if (x && y)
        nearest = std::min(nearest, std::max(*x, *y));
    }
  return nearest;
}

class EarlyStop : public testing_kernels::TKernelTest {};

// Each point fills a column of its own, so that every lane of every vector, the one the kernel
// probes among them, holds the same orbit.
TEST_P(EarlyStop, TakesNoOrbitThatOnlyComesNearAnEarlierValueForARepeat) {
  for (const TNearRepeat& point : NearRepeats) {
    SCOPED_TRACE(testing::Message() << "c = " << point.cr << " + i " << point.ci);
    const int expected = *oracle::EscapeCount(point.cr, point.ci);
    ASSERT_EQ(EscapeCount(point.cr, point.ci), expected) << "the x87 loop";
    ASSERT_LT(expected, MaxIterations);
    ASSERT_GT(expected, 24) << "the point escapes only after its near repeat";
    ASSERT_EQ(NearestApproach(EveryFourthValue(point.cr, point.ci)), point.ulps);
    const std::vector<double> ci(64, point.ci);
    std::vector<std::uint8_t> counts(ci.size());
    TEscapeStats stats;
    EscapeCounts(GetParam(), point.cr, ci.data(), static_cast<int>(ci.size()), counts.data(),
                 &stats);
    EXPECT_EQ(stats.repeats, 0);
    EXPECT_EQ(std::count(counts.begin(), counts.end(), expected), 64) << int{counts[0]};
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, EarlyStop, testing_kernels::AllKernels,
                         testing_kernels::KernelTestName);

}  // namespace
}  // namespace quendrel
