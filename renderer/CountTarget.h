#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quendrel {

// Receives each pixel's escape count where a sweep would write its colour.
class TCountTarget {
 public:
  virtual ~TCountTarget() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetCount(int x, int y, int count) = 0;

  // Writes counts of column x from row y down, exactly as SetCount would one after the other.
  virtual void SetColumnCounts(int x, int y, std::span<const std::uint8_t> counts) {
    for (const std::uint8_t count : counts)
      SetCount(x, y++, count);
  }

  // Writes the counts of the columns x, x + 1, … from row y down, each rows long and stored
  // after the one before, exactly as SetColumnCounts would one column after the other; a target
  // may write them faster together.
  virtual void SetColumnsCounts(int x, int y, std::size_t rows,
                                std::span<const std::uint8_t> counts) {
    for (std::size_t first = 0; first < counts.size(); first += rows)
      SetColumnCounts(x++, y, counts.subspan(first, rows));
  }
};

}  // namespace quendrel
