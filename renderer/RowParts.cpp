#include "RowParts.h"

#include <algorithm>
#include <bit>

#include "platform/core/Exceptions.h"
#include "platform/core/Extended.h"

namespace quendrel {

double Advance(double coordinate, double delta) {
  return StoreDouble(Extended{coordinate} + delta);
}

// Columns start from the same value when their start source converts the same text; the bits
// are compared, so that a start of −0 is not mistaken for one of +0.
void TRowParts::StartColumn(double first) {
  if (!parts_.empty() &&
      std::bit_cast<std::uint64_t>(parts_.front()) == std::bit_cast<std::uint64_t>(first))
    return;
  parts_.assign(1, first);
  overflows_ = false;
}

std::int64_t TRowParts::Extend(std::int64_t rows) {
  while (static_cast<std::int64_t>(parts_.size()) < rows && !overflows_) {
    try {
      parts_.push_back(Advance(parts_.back(), delta_));
    } catch (const EOverflow&) {
      overflows_ = true;
    }
  }
  return std::min(rows, static_cast<std::int64_t>(parts_.size()));
}

}  // namespace quendrel
