#pragma once

#include <bit>
#include <cstdint>

namespace quendrel {

// An unsigned 128-bit number, the width the software extended arithmetic needs for a product
// of two significands and for a sum with its guard bits: the compiler's own where it has one,
// as on every 64-bit target, else two halves of 64 bits.
class TUint128 {
 public:
  constexpr TUint128() = default;
  constexpr TUint128(std::uint64_t high, std::uint64_t low)
#ifdef __SIZEOF_INT128__
      : value_(static_cast<Native>(high) << 64 | low){}
#else
      : high_(high), low_(low) {
  }
#endif

        // The whole product of two 64-bit numbers.
        static constexpr TUint128 Product(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
    return TUint128(static_cast<Native>(a) * b);
#else
    const std::uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
    const std::uint64_t low = aLow * bLow;
    const std::uint64_t middle1 = aHigh * bLow + (low >> 32);
    const std::uint64_t middle2 = aLow * bHigh + (middle1 & 0xFFFFFFFF);
    return {aHigh * bHigh + (middle1 >> 32) + (middle2 >> 32), middle2 << 32 | (low & 0xFFFFFFFF)};
#endif
  }

#ifdef __SIZEOF_INT128__
  constexpr std::uint64_t High() const {
    return static_cast<std::uint64_t>(value_ >> 64);
  }
  constexpr std::uint64_t Low() const {
    return static_cast<std::uint64_t>(value_);
  }
#else
  constexpr std::uint64_t High() const {
    return high_;
  }
  constexpr std::uint64_t Low() const {
    return low_;
  }
#endif

  constexpr bool IsZero() const {
    return (High() | Low()) == 0;
  }

  // The number of zero bits above the highest one, 128 for zero.
  constexpr int LeadingZeros() const {
    return High() != 0 ? std::countl_zero(High()) : 64 + std::countl_zero(Low());
  }

  // Shifts by 0 to 127 bits.
  constexpr TUint128 operator<<(int bits) const {
#ifdef __SIZEOF_INT128__
    return TUint128(value_ << bits);
#else
    if (bits == 0)
      return *this;
    if (bits >= 64)
      return {low_ << (bits - 64), 0};
    return {high_ << bits | low_ >> (64 - bits), low_ << bits};
#endif
  }
  constexpr TUint128 operator>>(int bits) const {
#ifdef __SIZEOF_INT128__
    return TUint128(value_ >> bits);
#else
    if (bits == 0)
      return *this;
    if (bits >= 64)
      return {0, high_ >> (bits - 64)};
    return {high_ >> bits, low_ >> bits | high_ << (64 - bits)};
#endif
  }

  // Shifts right by any number of bits, folding every bit shifted out into the lowest one, so
  // that the result still tells an exact value from one a little above it.
  constexpr TUint128 ShiftedRightSticky(int bits) const {
    if (bits >= 128)
      return {0, IsZero() ? 0U : 1U};
    if (bits == 0)
      return *this;
    const TUint128 kept = *this >> bits;
    const bool lost = !((kept << bits) == *this);
    return kept | TUint128(0, lost ? 1U : 0U);
  }

#ifdef __SIZEOF_INT128__
  friend constexpr TUint128 operator+(TUint128 a, TUint128 b) {
    return TUint128(a.value_ + b.value_);
  }
  friend constexpr TUint128 operator-(TUint128 a, TUint128 b) {
    return TUint128(a.value_ - b.value_);
  }
  friend constexpr TUint128 operator|(TUint128 a, TUint128 b) {
    return TUint128(a.value_ | b.value_);
  }
  friend constexpr bool operator==(TUint128 a, TUint128 b) {
    return a.value_ == b.value_;
  }
  friend constexpr bool operator<(TUint128 a, TUint128 b) {
    return a.value_ < b.value_;
  }
#else
  friend constexpr TUint128 operator+(TUint128 a, TUint128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1U : 0U), low};
  }
  friend constexpr TUint128 operator-(TUint128 a, TUint128 b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1U : 0U), a.low_ - b.low_};
  }
  friend constexpr TUint128 operator|(TUint128 a, TUint128 b) {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  friend constexpr bool operator==(TUint128 a, TUint128 b) {
    return a.high_ == b.high_ && a.low_ == b.low_;
  }
  friend constexpr bool operator<(TUint128 a, TUint128 b) {
    return a.high_ < b.high_ || (a.high_ == b.high_ && a.low_ < b.low_);
  }
#endif

  // The quotient of this number by divisor, which must exceed the high half so that the
  // quotient fits 64 bits, and the remainder.
  constexpr std::uint64_t DividedBy(std::uint64_t divisor, std::uint64_t& remainder) const {
#ifdef __SIZEOF_INT128__
    remainder = static_cast<std::uint64_t>(value_ % divisor);
    return static_cast<std::uint64_t>(value_ / divisor);
#else
    // Long division a bit at a time: the remainder stays below the divisor, with the bit that
    // a shift pushes beyond 64 bits kept apart.
    std::uint64_t rest = high_;
    std::uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
      const bool carry = rest >> 63 != 0;
      rest = rest << 1 | (low_ >> bit & 1);
      quotient <<= 1;
      if (carry || rest >= divisor) {
        rest -= divisor;
        quotient |= 1;
      }
    }
    remainder = rest;
    return quotient;
#endif
  }

 private:
#ifdef __SIZEOF_INT128__
  __extension__ typedef unsigned __int128 Native;
  constexpr explicit TUint128(Native value) : value_(value) {}
  Native value_ = 0;
#else
  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
#endif
};

}  // namespace quendrel
