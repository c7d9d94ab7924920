#pragma once

#include <vector>

// Points where the escape-time arithmetic is delicate, for the tests that hold a loop or a
// kernel against the x87 loop and the MPFR model.
namespace quendrel {

// A column of points: one real part, many imaginary parts.
struct TColumn {
  double cr;
  std::vector<double> ci;
};

// Columns of a view as a sweep walks them: the real part per column, the imaginary parts
// by repeated addition.
void AddView(std::vector<TColumn>& columns, double a, double b, double delta, int width,
             int height);

// Real and imaginary parts at the edge of the single range, where the first step overflows or
// just does not, and in the subnormal range of singles and below it.
std::vector<TColumn> PointsNearTheLimitsOfTheSingleFormat();

// Points whose second iterate has a part right beside a rounding boundary of the single format,
// where the way it rounds decides the count, and first iterates on the escape circle.
std::vector<TColumn> PointsWhoseRoundingDecidesTheCount();

}  // namespace quendrel
