#include "RowImaginaryParts.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "Advance.h"
#include "platform/core/Exceptions.h"

namespace quendrel {

// Columns start from the same value when their start source converts the same text; the bits
// are compared, so that a start of −0 is not mistaken for one of +0.
void TRowImaginaryParts::StartColumn(double first) {
  if (!parts_.empty() &&
      std::bit_cast<std::uint64_t>(parts_.front()) == std::bit_cast<std::uint64_t>(first))
    return;
  parts_.assign(1, first);
  overflows_ = false;
}

void TRowImaginaryParts::Reserve(std::int64_t rows) {
  if (rows > 0)
    parts_.reserve(static_cast<std::size_t>(rows));
}

std::int64_t TRowImaginaryParts::Extend(std::int64_t rows) {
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
