#pragma once

#include <mpfr.h>

namespace quendrel::oracle {

// The extended format's precision, a 64-bit significand.
constexpr mpfr_prec_t ExtendedPrecision = 64;

// The extended format's exponents, in MPFR's terms of a significand in [0.5, 1): the largest
// finite value is below 2^16384, the smallest denormal is 2^-16445.
constexpr mpfr_exp_t ExtendedMaxExponent = 16384;
constexpr mpfr_exp_t ExtendedMinExponent = -16444;

// An MPFR number at the extended precision that clears itself.
class TNumber {
 public:
  TNumber() { mpfr_init2(value_, ExtendedPrecision); }
  ~TNumber() { mpfr_clear(value_); }
  TNumber(const TNumber&) = delete;
  TNumber& operator=(const TNumber&) = delete;
  mpfr_ptr operator*() { return value_; }

 private:
  mpfr_t value_;
};

// Narrows MPFR's exponent range to the extended format's for as long as it lives.
class TExtendedRange {
 public:
  TExtendedRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(ExtendedMinExponent);
    mpfr_set_emax(ExtendedMaxExponent);
  }
  ~TExtendedRange() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  TExtendedRange(const TExtendedRange&) = delete;
  TExtendedRange& operator=(const TExtendedRange&) = delete;

 private:
  mpfr_exp_t emin_, emax_;
};

// Rounds an operation's exact result as the extended format would, denormals included; the
// range must be the extended one.
inline void Round(mpfr_ptr value, int ternary) {
  mpfr_subnormalize(value, ternary, MPFR_RNDN);
}

}  // namespace quendrel::oracle
