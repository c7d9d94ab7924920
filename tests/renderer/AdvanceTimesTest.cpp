#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

#include "platform/core/Exceptions.h"
#include "renderer/Advance.h"
#include "tests/oracle/MpfrOracle.h"

namespace quendrel {
namespace {

// Where times Advances by delta lead, one after the other in MPFR; nothing where one of them
// overflows.
std::optional<double> OneByOne(double coordinate, double delta, std::int64_t times) {
  std::optional<double> reached = coordinate;
  for (std::int64_t i = 0; i < times && reached; ++i)
    reached = oracle::Advance(*reached, delta);
  return reached;
}

void ExpectSameAsOneByOne(double coordinate, double delta, std::int64_t times) {
  const std::optional<double> expected = OneByOne(coordinate, delta, times);
  SCOPED_TRACE(testing::Message() << std::hexfloat << coordinate << " + " << times << " × "
                                  << delta);
  if (!expected) {
    EXPECT_THROW(AdvanceTimes(coordinate, delta, times), EOverflow);
    return;
  }
  const double reached = AdvanceTimes(coordinate, delta, times);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(reached), std::bit_cast<std::uint64_t>(*expected))
      << std::hexfloat << reached << " instead of " << *expected;
}

TEST(AdvanceTimes, ReachesWhatTheAdvancesOneByOneReach) {
  const double unit = 0x1p-52;  // of the binade [1, 2)
  const struct {
    double coordinate;
    double delta;
    std::int64_t times;
  } cases[] = {
      {-2.3, 0.005, 1'000'000},           // the window's columns, through zero
      {-1.3, 0.005, 300'000},             // its rows
      {1.0, 1.5 * unit, 200'000},         // every sum a tie on the double grid
      {1.0 + unit, 1.5 * unit, 200'000},  // the same, from an odd coordinate
      {1.0 + unit, 2.5 * unit, 200'000},  // ties that round down from even ones
      {1.0, 0x1p-53 + 0x1p-64, 100'000},  // a tie on the extended grid
      {1.0, 0x1p-53, 10},                 // half a unit: 1 stays 1
      {1.5, -unit / 3, 500'000},          // downwards, a third of a unit
      {-1.0, -1e-10, 1'000'000},          // a negative coordinate growing
      {-1.0, 1e-10, 1'000'000},           // and shrinking, across binades
      {1e20, 1.0, 50},                    // an Advance that changes nothing
      {-1e-320, 3e-323, 1'000},           // subnormals, through zero
      {-0.0, 0.0, 5},                     // a signed zero
      {-0.0, 5e-324, 5},                  // the least subnormal step
      {1e-308, -1e-310, 200},             // from the normals into the subnormals
      {1e308, 1e305, 100'000},            // up to the overflow
      {-1e308, -1e305, 10'000},           // down to the overflow
      {0.1, 1e300, 3},                    // a delta far beyond the coordinate
  };
  for (const auto& [coordinate, delta, times] : cases)
    ExpectSameAsOneByOne(coordinate, delta, times);
}

TEST(AdvanceTimes, AgreesWithTheAdvancesOneByOneOnRandomRuns) {
  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<int> exponent(-60, 60);
  std::uniform_real_distribution<double> significand(-2.0, 2.0);
  std::uniform_int_distribution<std::int64_t> times(1, 20'000);
  for (int i = 0; i < 300; ++i) {
    const double coordinate = std::ldexp(significand(random), exponent(random));
    const double delta = std::ldexp(significand(random), exponent(random) / 2 - 20);
    ExpectSameAsOneByOne(coordinate, delta, times(random));
  }
}

}  // namespace
}  // namespace quendrel
