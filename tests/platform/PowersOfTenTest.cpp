#include "platform/core/PowersOfTen.h"

#include <gtest/gtest.h>
#include <mpfr.h>

namespace quendrel {
namespace {

// MPFR's correctly rounded 10^exponent at a 64-bit significand.
Extended CorrectlyRoundedPowerOfTen(unsigned long exponent) {
  mpfr_t power;
  mpfr_init2(power, 64);
  mpfr_ui_pow_ui(power, 10, exponent, MPFR_RNDN);
  const Extended value = mpfr_get_ld(power, MPFR_RNDN);
  mpfr_clear(power);
  return value;
}

TEST(PowersOfTen, EveryEntryIsTheCorrectlyRoundedExtendedPower) {
  for (unsigned long i = 0; i < PowersOfTen.size(); ++i)
    EXPECT_EQ(PowersOfTen[i], CorrectlyRoundedPowerOfTen(i)) << "1E" << i;
  for (unsigned long k = 1; k <= PowersOfTen32.size(); ++k)
    EXPECT_EQ(PowersOfTen32[k - 1], CorrectlyRoundedPowerOfTen(32 * k)) << "1E" << 32 * k;
  for (unsigned long m = 1; m <= PowersOfTen512.size(); ++m)
    EXPECT_EQ(PowersOfTen512[m - 1], CorrectlyRoundedPowerOfTen(512 * m)) << "1E" << 512 * m;
}

}  // namespace
}  // namespace quendrel
