#include "tests/renderer/EscapePoints.h"

#include <cfloat>
#include <cmath>
#include <complex>
#include <random>

namespace quendrel {

void AddView(std::vector<TColumn>& columns, double a, double b, double delta, int width,
             int height) {
  double cr = a;
  for (int column = 0; column < width; ++column, cr += delta) {
    TColumn points{cr, {}};
    double ci = b;
    for (int row = 0; row < height; ++row, ci += delta)
      points.ci.push_back(ci);
    columns.push_back(std::move(points));
  }
}

std::vector<TColumn> PointsNearTheLimitsOfTheSingleFormat() {
  std::vector<TColumn> columns;
  const double threshold = double{FLT_MAX} + 0x1p103;  // rounds to infinity, ties to even
  for (const double big : {double{FLT_MAX}, threshold, 1e38, 3e38}) {
    for (const double sign : {1.0, -1.0}) {
      double cr = sign * big;
      for (int step = 0; step < 6; ++step, cr = std::nextafter(cr, sign * 1e300)) {
        columns.push_back({cr, {0, 1, -1, std::nextafter(threshold, 0.0), threshold}});
        columns.push_back({0, {cr, -cr}});
      }
    }
  }
  AddView(columns, -2e38, -4e38, 1e38, 8, 10);
  // The subnormal range of singles, where they lie 2⁻¹⁴⁹ apart, and below it.
  for (const double tiny : {0x1p-120, 0x1p-126, 0x1p-140, 0x1p-149, 0x1p-151, 1e-310})
    AddView(columns, -tiny, -tiny, tiny / 7, 10, 30);
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-160, -110);
  for (int k = 0; k < 200; ++k) {
    TColumn column{std::ldexp(mantissa(random), exponent(random)), {}};
    for (int row = 0; row < 16; ++row)
      column.ci.push_back(std::ldexp(mantissa(random), exponent(random)));
    columns.push_back(std::move(column));
  }
  return columns;
}

// Points c whose second iterate has one part right beside a rounding boundary of the single
// format, a midpoint between two singles, while |z₂| lies so near 2 that the way this part
// rounds decides whether the next test escapes. c solves c² + c = z₂ for a chosen z₂ on the
// circle; then the real or the imaginary part of c is moved within the rounding interval of
// its single so that the second iterate's part hits the midpoint, and then by one unit in its
// last place. Last, first iterates exactly on the escape circle.
std::vector<TColumn> PointsWhoseRoundingDecidesTheCount() {
  std::mt19937_64 random(13);
  std::uniform_real_distribution<long double> angle(-0.6L, 0.6L);
  std::vector<TColumn> columns;
  for (int k = 0; k < 4000; ++k) {
    const bool realPart = k % 2 == 0;
    const long double theta = angle(random) + (realPart ? 0 : 1.5707963267948966L);
    const std::complex<long double> z2 = std::polar(2.0L, theta);
    const std::complex<long double> c = (std::sqrt(1.0L + 4.0L * z2) - 1.0L) / 2.0L;
    const long double part = realPart ? z2.real() : z2.imag();
    const float nearest = static_cast<float>(part);
    const float beyond = std::nextafter(nearest, part > nearest ? HUGE_VALF : -HUGE_VALF);
    const long double midpoint = (static_cast<long double>(nearest) + beyond) / 2;
    auto cr = static_cast<double>(c.real());
    auto ci = static_cast<double>(c.imag());
    long double miss = 1;
    for (int pass = 0; pass < 4; ++pass) {
      const long double x1 = static_cast<float>(cr);
      const long double y1 = static_cast<float>(ci);
      const long double reached = realPart ? x1 * x1 - y1 * y1 + cr : 2 * x1 * y1 + ci;
      miss = reached - midpoint;
      if (realPart)
        cr = static_cast<double>(cr - miss);
      else
        ci = static_cast<double>(ci - miss);
    }
    if (std::fabs(miss) > 1e-15L)
      continue;
    // One unit in the last place of c moves the exact part off the midpoint by half a unit
    // of the double there, so that the double sum ties and only the x87 unit knows the side.
    const double away = k % 4 < 2 ? 4.0 : -4.0;
    if (realPart)
      cr = std::nextafter(cr, away);
    else
      ci = std::nextafter(ci, away);
    columns.push_back({cr, {ci}});
  }
  for (const double edge : {2.0, -2.0})
    columns.push_back({edge, {0, edge, std::nextafter(edge, 0.0)}});
  columns.push_back({0, {2, -2, std::nextafter(2.0, 0.0)}});
  return columns;
}

}  // namespace quendrel
