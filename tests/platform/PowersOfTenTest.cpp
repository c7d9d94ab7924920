/*
 * Holds three tables of powers of ten to MPFR bit for bit. MPFR rounds the exact power once, so an
 * entry built up from rounded factors can differ in its last bit and fail here.
 */
#include "platform/core/PowersOfTen.h"

#include <gtest/gtest.h>

#include "tests/oracle/ExtendedBits.h"
#include "tests/oracle/ExtendedOracle.h"

namespace quendrel {
namespace {

using oracle::BitsOf;

// MPFR's correctly rounded 10^exponent at a 64-bit significand.
oracle::TExtendedBits CorrectlyRoundedPowerOfTen(unsigned long exponent) {
  mpfr_t power;
  mpfr_init2(power, 64);
  mpfr_ui_pow_ui(power, 10, exponent, MPFR_RNDN);
  const oracle::TExtendedBits value = BitsOf(power);
  mpfr_clear(power);
  return value;
}

TEST(PowersOfTen, EveryEntryIsTheCorrectlyRoundedExtendedPower) {
  for (unsigned long i = 0; i < PowersOfTen.size(); ++i)
    EXPECT_EQ(BitsOf(PowersOfTen[i]), CorrectlyRoundedPowerOfTen(i)) << "1E" << i;
  // The two coarser tables leave out 10^0, so entry k - 1 holds 10^(32k): entry 0 is 1E32, entry 1
  // is 1E64.
  for (unsigned long k = 1; k <= PowersOfTen32.size(); ++k)
    EXPECT_EQ(BitsOf(PowersOfTen32[k - 1]), CorrectlyRoundedPowerOfTen(32 * k)) << "1E" << 32 * k;
  for (unsigned long m = 1; m <= PowersOfTen512.size(); ++m)
    EXPECT_EQ(BitsOf(PowersOfTen512[m - 1]), CorrectlyRoundedPowerOfTen(512 * m))
        << "1E" << 512 * m;
}

}  // namespace
}  // namespace quendrel
