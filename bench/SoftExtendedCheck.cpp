// The software extended arithmetic against the x87 unit, bit for bit, on as many cases as one
// is willing to wait for, on all threads: every operation on operands of every kind (see
// tests/oracle/ExtendedOperands.h), the stores, the loads of singles and doubles, and the
// escape-time step and test on iterates and points of every kind.
//   build/bench/quendrel-soft-extended-check [BILLIONS-OF-CASES [THREADS]]
// Prints the cases of each kind, those that differ (and the first few of them), the time and
// the rate, and exits with status 1 where any differ.

#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "renderer/EscapeStep.h"
#include "tests/oracle/ExtendedBits.h"
#include "tests/oracle/ExtendedOperands.h"

namespace quendrel::bench {
namespace {

using oracle::BitsOf;
using oracle::TExtendedBits;

struct TTally {
  std::uint64_t operations = 0;  // four arithmetic operations on a pair, each counted
  std::uint64_t others = 0;      // comparisons, stores, loads, scalings
  std::uint64_t steps = 0;       // escape-time steps and tests
  std::uint64_t differences = 0;
};

std::mutex reportLock;
int reported = 0;

void Report(const char* what, TExtendedBits a, TExtendedBits b) {
  const std::lock_guard lock(reportLock);
  if (++reported > 10)
    return;
  std::printf("differs: %s of %04x:%016llx and %04x:%016llx\n", what, a.signAndExponent,
              static_cast<unsigned long long>(a.significand), b.signAndExponent,
              static_cast<unsigned long long>(b.significand));
}

TSoftExtended Soft(TExtendedBits bits) {
  return TSoftExtended::FromBits(bits.signAndExponent, bits.significand);
}

template <class T>
int OrderOf(T a, T b) {
  return a < b ? -1 : a == b ? 0 : a > b ? 1 : 2;
}

// One pair of operands: the four operations, the order, the stores and loads, a scaling.
void CheckPair(TExtendedBits a, TExtendedBits b, TTally& tally) {
  const TSoftExtended x = Soft(a), y = Soft(b);
  const long double p = oracle::X87ValueOf(a), q = oracle::X87ValueOf(b);
  const auto check = [&](bool same, const char* what) {
    if (!same) {
      ++tally.differences;
      Report(what, a, b);
    }
  };
  check(BitsOf(x + y) == BitsOf(p + q), "the sum");
  check(BitsOf(x - y) == BitsOf(p - q), "the difference");
  check(BitsOf(x * y) == BitsOf(p * q), "the product");
  check(BitsOf(x / y) == BitsOf(p / q), "the quotient");
  tally.operations += 4;
  check(OrderOf(x, y) == OrderOf(p, q), "the order");
  check(std::bit_cast<std::uint64_t>(static_cast<double>(x)) ==
            std::bit_cast<std::uint64_t>(static_cast<double>(p)),
        "the double store");
  check(std::bit_cast<std::uint32_t>(static_cast<float>(x)) ==
            std::bit_cast<std::uint32_t>(static_cast<float>(p)),
        "the single store");
  const auto single = static_cast<float>(q);
  const auto doubled = static_cast<double>(q);
  check(BitsOf(TSoftExtended(single)) == BitsOf(static_cast<long double>(single)) &&
            BitsOf(TSoftExtended(doubled)) == BitsOf(static_cast<long double>(doubled)),
        "the loads");
  const int scale = static_cast<int>(b.significand % 300) - 150;
  check(BitsOf(ldexp(x, scale)) == BitsOf(std::ldexp(p, scale)), "the scaling");
  tally.others += 5;
}

// Signalling NaNs made quiet: the x87 unit passes a signalling one on or not depending on
// whether the compiler loads it before the operation or takes it from memory in the operation
// itself, and no value of the program is one.
float Quiet(float value) {
  return std::isnan(value) ? std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) | 0x400000)
                           : value;
}
double Quiet(double value) {
  return std::isnan(value)
             ? std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) | 0x8000000000000)
             : value;
}

// One step and test from an iterate and a point built from the operands' bits: iterates of
// every size, points near the iterate's rounding boundaries and at the edge of the single range.
void CheckStep(TExtendedBits a, TExtendedBits b, TTally& tally) {
  const float x = Quiet(std::bit_cast<float>(static_cast<std::uint32_t>(a.significand)));
  const float y = Quiet(std::bit_cast<float>(static_cast<std::uint32_t>(b.significand)));
  const float boundedX = std::ldexp(std::fmod(x, 1.0F), static_cast<int>(a.significand >> 62));
  const float boundedY = std::ldexp(std::fmod(y, 1.0F), static_cast<int>(b.significand >> 62));
  const double nearMidpoint =
      static_cast<double>(static_cast<long double>(std::nextafter(boundedX, 4.0F)) -
                          static_cast<long double>(boundedX) * boundedX +
                          static_cast<long double>(boundedY) * boundedY) +
      std::ldexp(static_cast<double>(static_cast<std::int8_t>(a.signAndExponent)), -70);
  const double beyondSingle =
      double{FLT_MAX} + 0x1p103 + static_cast<int>(b.signAndExponent % 5 - 2) * 0x1p75;
  const double points[][2] = {
      {Quiet(std::bit_cast<double>(a.significand)), Quiet(std::bit_cast<double>(b.significand))},
      {nearMidpoint, std::ldexp(static_cast<double>(b.significand >> 11), -53)},
      {(a.signAndExponent & 1) != 0 ? beyondSingle : -beyondSingle, 0.5},
  };
  for (const float fromX : {x, boundedX}) {
    for (const float fromY : {y, boundedY}) {
      bool same = Escaped<TSoftExtended>(fromX, fromY) == Escaped<long double>(fromX, fromY);
      for (const auto& [cr, ci] : points) {
        float softX = fromX, softY = fromY, x87X = fromX, x87Y = fromY;
        same = same &&
               TryStep<TSoftExtended>(softX, softY, cr, ci) ==
                   TryStep<long double>(x87X, x87Y, cr, ci) &&
               std::bit_cast<std::uint32_t>(softX) == std::bit_cast<std::uint32_t>(x87X) &&
               std::bit_cast<std::uint32_t>(softY) == std::bit_cast<std::uint32_t>(x87Y);
      }
      tally.steps += 4;
      if (!same) {
        ++tally.differences;
        Report("a step", a, b);
      }
    }
  }
}

void Check(std::uint64_t seed, std::uint64_t cases, TTally& tally) {
  oracle::TOperands operands(seed);
  // Each pair makes 25 cases: 9 of the arithmetic, 16 steps with their tests.
  for (std::uint64_t k = 0; k < cases; k += 25) {
    const auto pair = operands.NextPair();
    CheckPair(pair.a, pair.b, tally);
    CheckStep(pair.a, pair.b, tally);
  }
}

}  // namespace
}  // namespace quendrel::bench

int main(int argc, char** argv) {
  using namespace quendrel::bench;
  const double billions = argc > 1 ? std::atof(argv[1]) : 1;
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2]))
                                    : std::max(1U, std::thread::hardware_concurrency());
  const auto cases = static_cast<std::uint64_t>(billions * 1e9);
  std::vector<TTally> tallies(threads);
  std::vector<std::thread> workers;
  const auto start = std::chrono::steady_clock::now();
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back(Check, 20240800 + t, cases / threads, std::ref(tallies[t]));
  for (std::thread& worker : workers)
    worker.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  TTally total;
  for (const TTally& tally : tallies) {
    total.operations += tally.operations;
    total.others += tally.others;
    total.steps += tally.steps;
    total.differences += tally.differences;
  }
  const std::uint64_t all = total.operations + total.others + total.steps;
  std::printf(
      "%llu cases: %llu arithmetic operations, %llu comparisons, stores, loads and "
      "scalings, %llu escape-time steps with their tests\n",
      static_cast<unsigned long long>(all), static_cast<unsigned long long>(total.operations),
      static_cast<unsigned long long>(total.others), static_cast<unsigned long long>(total.steps));
  std::printf("%llu differ from the x87 unit; %.1f s on %u threads, %.1f million cases a second\n",
              static_cast<unsigned long long>(total.differences), seconds, threads,
              static_cast<double>(all) / seconds / 1e6);
  return total.differences == 0 ? 0 : 1;
}
