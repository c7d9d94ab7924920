#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "ExtendedBits.h"

namespace quendrel::oracle {

// Operands where the arithmetic is delicate, mostly, and plain random ones: significands with
// few bits, whose sums and products are exact or tie; exponents at both ends of the range,
// denormals among them; pairs of nearly equal size, which cancel; pairs whose sum or product
// lands beyond the range or below its normal part; and now and then zeros, infinities and NaNs.
class TOperands {
 public:
  static constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;

  explicit TOperands(std::uint64_t seed) : random_(seed) {}

  TExtendedBits Next() {
    const int shape = Pick(0, 19);
    int exponent = shape < 4    ? Pick(16383 - 70, 16383 + 70)
                   : shape < 7  ? Pick(0, 0x7FFE)
                   : shape < 9  ? Pick(0x7FFE - 3, 0x7FFE)
                   : shape < 12 ? Pick(0, 4)
                                : Pick(16383 - 200, 16383 + 200);
    std::uint64_t significand = random_();
    if (shape >= 12 && shape < 17)
      significand &= ~std::uint64_t{0} << Pick(1, 63);  // few bits
    else if (shape == 8)
      significand |= (std::uint64_t{1} << Pick(1, 63)) - 1;  // many ones, next to the largest
    if (shape == 17) {
      switch (Pick(0, 3)) {
        case 0:
          return Signed({0, 0});
        case 1:
          return Signed({0x7FFF, IntegerBit});
        case 2:
          return Signed({0x7FFF, IntegerBit | IntegerBit >> 1 | random_() >> 2});
        default:
          return Signed({0, 1});
      }
    }
    return Signed(Canonical(exponent, significand));
  }

  struct TPair {
    TExtendedBits a;
    TExtendedBits b;
  };
  TPair NextPair() {
    const TExtendedBits a = Next();
    TExtendedBits b = Next();
    const int exponentA = a.signAndExponent & 0x7FFF;
    if (exponentA == 0x7FFF)
      return {a, b};
    switch (Pick(0, 7)) {
      case 0:  // near a's size: cancellation, and ties of the sum
      case 1:
        b = Signed(Canonical(std::clamp(exponentA + Pick(-66, 2), 0, 0x7FFE), b.significand));
        break;
      case 2:  // a's neighbours
        b = Signed(Canonical(exponentA, a.significand + static_cast<std::uint64_t>(Pick(-2, 2))));
        break;
      case 3:  // products and quotients near the ends of the range
        b = Signed(Canonical(std::clamp(Pick(0, 1) == 0 ? 0x7FFE + 16383 - exponentA + Pick(-3, 3)
                                                        : 16383 - exponentA + Pick(-70, 3),
                                        0, 0x7FFE),
                             b.significand));
        break;
      case 4:  // powers of two, which move a bit for bit until it meets the range's ends
        b = Signed(Canonical(b.signAndExponent & 0x7FFF, IntegerBit));
        break;
      default:
        break;
    }
    return {a, b};
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  static TExtendedBits Canonical(int exponent, std::uint64_t significand) {
    if (exponent == 0)
      significand &= ~IntegerBit;
    else
      significand |= IntegerBit;
    return {static_cast<std::uint16_t>(exponent), significand};
  }

  TExtendedBits Signed(TExtendedBits bits) {
    if (Pick(0, 1) == 1)
      bits.signAndExponent |= 0x8000;
    return bits;
  }

  std::mt19937_64 random_;
};

}  // namespace quendrel::oracle
