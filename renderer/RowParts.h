#pragma once

#include <cstdint>
#include <vector>

namespace quendrel {

// One step of a sweep's running coordinate: the sum is formed in extended precision and then
// stored into a double, so it rounds twice, exactly as the x87 unit does. Raises EOverflow when
// the sum leaves the double range.
double Advance(double coordinate, double delta);

// The coordinate after times Advances by delta in a row, each exactly as Advance makes it,
// without taking each one where a stretch of them is known to add the same amount: so that a
// side of two billion pixels is reached at once.
double AdvanceTimes(double coordinate, double delta, std::int64_t times);

// The imaginary parts of a column's rows: the column's start, then one Advance by delta per
// row. Every column that starts from the same value walks the same sequence, so the parts are
// kept from one column to the next and only extended as far as a column needs them.
class TRowParts {
 public:
  explicit TRowParts(double delta) : delta_(delta) {}

  // Begins a column whose first row has the imaginary part first.
  void StartColumn(double first);

  // Takes the memory for the parts of the first rows rows at once, so that a tall column
  // holds no more than it needs.
  void Reserve(std::int64_t rows);

  // Makes the parts of the first rows rows available and returns how many there are: fewer
  // only when the Advance after the last of them overflows.
  std::int64_t Extend(std::int64_t rows);

  // The part of row k + 1 at index k.
  const double* Parts() const { return parts_.data(); }

 private:
  double delta_;
  std::vector<double> parts_;
  bool overflows_ = false;
};

}  // namespace quendrel
