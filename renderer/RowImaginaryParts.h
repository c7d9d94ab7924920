#pragma once

#include <cstdint>
#include <vector>

namespace quendrel {

// The imaginary parts of a column's rows: the column's start, then one Advance by delta per
// row. Every column that starts from the same value walks the same sequence, so the parts are
// kept from one column to the next and only extended as far as a column needs them.
class TRowImaginaryParts {
 public:
  explicit TRowImaginaryParts(double delta) : delta_(delta) {}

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
