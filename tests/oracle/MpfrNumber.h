#pragma once

#include <mpfr.h>

namespace quendrel::oracle {

// The extended format's precision, a 64-bit significand.
constexpr mpfr_prec_t ExtendedPrecision = 64;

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

}  // namespace quendrel::oracle
