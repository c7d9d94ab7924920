#include "ParallelSweep.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "Advance.h"
#include "BandColor.h"
#include "RowImaginaryParts.h"
#include "SweepThreads.h"
#include "WorkerThreads.h"
#include "platform/core/Exceptions.h"

// The calling thread plans the sweep and writes it; the threads of a task group, the calling
// one among them, compute it. The window's column start source reads a text field and its
// target schedules repaints, both of which only the thread that owns the window may do. So the
// calling thread keeps both to itself:
// - It cuts the sweep into units, each a run of whole columns or a part of one tall column, and
//   prepares a few units per thread ahead of the one it writes next: for each column it asks
//   the column start source, reads the height, extends the imaginary parts of the rows and
//   advances the real part, all in sweep order, exactly as the sweep on one thread does. The
//   source is thus asked for at most UnitColumns · UnitsAheadPerThread · threads columns past
//   the one being written, and never again once it failed.
// - Each prepared unit is handed to the group as a task; the first thread to claim the unit,
//   the calling thread or a worker, computes its pixels. While the unit to write next is
//   being computed elsewhere, the calling thread computes a later one rather than waiting.
// - It writes the units in order. A point that overflows or an imaginary part that cannot be
//   advanced ends the writing after the pixels before it, as does an error the planning met
//   at the start of a later column; nothing of a column past the failure is written. The
//   units still prepared are then left uncomputed, and the sweep returns or raises only once
//   no worker holds one.
// The workers compute under the calling thread's floating-point environment, which the task
// group takes when it is made.
namespace quendrel {

namespace {

// The pixels of a unit: enough that a thread takes a new unit rarely and that a unit holds
// UnitColumns of a tall column, whose neighbouring pixels a raster holds side by side, few enough
// that the units in flight stay in the caches.
constexpr std::int64_t UnitPixels = 1 << 16;
constexpr std::int64_t UnitColumns = 16;
constexpr int UnitsAheadPerThread = 4;

// Rows of one column that a unit computes: Y = firstRow + 1 to firstRow + rows.
struct TSegment {
  int x;
  std::int64_t firstRow;
  std::int64_t rows;
  double cr;
  const double* parts;  // the imaginary parts of those rows
  std::size_t offset;   // of the segment's first pixel in the unit
  // The Advance of the imaginary part after the segment's last row overflows.
  bool overflowsAfter;
};

enum TUnitState : int { Pending, Claimed, Done };

template <typename TPixel>
struct TUnit {
  std::vector<TSegment> segments;
  std::array<std::uint8_t, UnitPixels> counts;
  // The colours of the counts, where the target takes colours.
  std::array<TColor, std::is_same_v<TPixel, TColor> ? UnitPixels : 0> colors;
  const TPixel* Pixels() const {
    if constexpr (std::is_same_v<TPixel, TColor>)
      return colors.data();
    else
      return counts.data();
  }
  // For each segment, the rows before the first that overflows; a unit may begin with the rest
  // of a column before its own.
  std::array<std::int64_t, UnitColumns + 1> valid;
  // The parts the segments read, held until the unit is written.
  std::vector<std::shared_ptr<const TRowImaginaryParts>> parts;
  // What the sweep raises, in sweep order, right after the unit's pixels.
  std::exception_ptr failure;
  // What computing the unit raised, should it raise anything.
  std::exception_ptr computeFailure;
  std::atomic<int> state{Done};
};

// Prepares the units in sweep order on the calling thread.
class TPlanner {
 public:
  TPlanner(double a, const TColumnStartSource& columnStart, double delta,
           const std::function<int()>& height, std::int64_t width)
      : cr_(a), delta_(delta), columnStart_(columnStart), height_(height), width_(width) {}

  // Fills unit with what comes next: the rest of the column begun, then the columns after it,
  // at most UnitColumns of them. False where nothing is left.
  template <typename TPixel>
  bool Fill(TUnit<TPixel>& unit) {
    unit.segments.clear();
    unit.parts.clear();
    unit.failure = nullptr;
    unit.computeFailure = nullptr;
    std::int64_t pixels = 0;
    std::int64_t columns = 0;
    while (!finished_ && pixels < UnitPixels) {
      if (!inColumn_) {
        if (columns == UnitColumns || !StartColumn(unit))
          break;
        ++columns;
      }
      if (nextRow_ < computed_) {
        if (unit.parts.empty() || unit.parts.back() != parts_)
          unit.parts.push_back(parts_);
        const std::int64_t rows = std::min(computed_ - nextRow_, UnitPixels - pixels);
        const bool last = nextRow_ + rows == computed_;
        unit.segments.push_back({static_cast<int>(column_), nextRow_, rows, cr_,
                                 parts_->Parts() + nextRow_, static_cast<std::size_t>(pixels),
                                 last && overflowsAfterLast_});
        pixels += rows;
        nextRow_ += rows;
      }
      if (nextRow_ == computed_)
        EndColumn(unit);
    }
    return !unit.segments.empty() || unit.failure || columns > 0;
  }

 private:
  // Asks for the column's start and height and extends the imaginary parts of its rows.
  template <typename TPixel>
  bool StartColumn(TUnit<TPixel>& unit) {
    if (column_ > width_) {
      finished_ = true;
      return false;
    }
    std::int64_t height = 0;
    try {
      const double start = columnStart_();
      height = height_();
      computed_ = 0;
      if (height > 0) {
        const std::int64_t available = ExtendParts(start, height + 1);
        computed_ = std::min(height, available);
        overflowsAfterLast_ = available <= height;
      }
    } catch (...) {
      unit.failure = std::current_exception();
      finished_ = true;
      return false;
    }
    nextRow_ = 0;
    inColumn_ = true;
    return true;
  }

  // Parts already given to units never change: a column that needs others gets new ones, and
  // the parts are extended only within the memory reserved, so that they stay where other
  // threads read them.
  std::int64_t ExtendParts(double start, std::int64_t rows) {
    const auto bits = std::bit_cast<std::uint64_t>(start);
    if (!parts_ || bits != partsStart_ || rows > partsReserved_) {
      parts_ = std::make_shared<TRowImaginaryParts>(delta_);
      parts_->StartColumn(start);
      parts_->Reserve(rows);
      partsStart_ = bits;
      partsReserved_ = rows;
    }
    return parts_->Extend(rows);
  }

  template <typename TPixel>
  void EndColumn(TUnit<TPixel>& unit) {
    inColumn_ = false;
    ++column_;
    try {
      cr_ = Advance(cr_, delta_);
    } catch (...) {
      unit.failure = std::current_exception();
      finished_ = true;
    }
  }

  double cr_;
  double delta_;
  const TColumnStartSource& columnStart_;
  const std::function<int()>& height_;
  std::int64_t width_;
  std::int64_t column_ = 1;
  bool finished_ = false;
  bool inColumn_ = false;
  std::int64_t computed_ = 0;
  std::int64_t nextRow_ = 0;
  bool overflowsAfterLast_ = false;
  std::shared_ptr<TRowImaginaryParts> parts_;
  std::uint64_t partsStart_ = 0;
  std::int64_t partsReserved_ = 0;
};

bool Claim(std::atomic<int>& state) {
  int pending = Pending;
  return state.compare_exchange_strong(pending, Claimed, std::memory_order_acquire);
}

template <typename TPixel>
void Compute(TUnit<TPixel>& unit, const TSweepOptions& options) {
  for (std::size_t k = 0; k < unit.segments.size(); ++k) {
    const TSegment& segment = unit.segments[k];
    const auto rows = static_cast<std::size_t>(segment.rows);
    std::uint8_t* counts = unit.counts.data() + segment.offset;
    EscapeCounts(options.kernel, segment.cr, segment.parts, static_cast<int>(rows), counts, nullptr,
                 options.stopRepeats);
    unit.valid[k] = std::find(counts, counts + rows, 0) - counts;
    if constexpr (std::is_same_v<TPixel, TColor>)
      std::transform(counts, counts + unit.valid[k], unit.colors.data() + segment.offset,
                     BandColor);
  }
}

template <typename TPixel>
void ComputeClaimed(TUnit<TPixel>& unit, const TSweepOptions& options) {
  try {
    Compute(unit, options);
  } catch (...) {
    unit.computeFailure = std::current_exception();
  }
  unit.state.store(Done, std::memory_order_release);
  unit.state.notify_all();
}

// Writes a computed unit and raises what the sweep raises at its end. Whole columns of the same
// rows one after the other go to the target together.
template <typename TPixel, typename TWrite>
void Write(const TUnit<TPixel>& unit, const TWrite& write) {
  if (unit.computeFailure)
    std::rethrow_exception(unit.computeFailure);
  const auto whole = [&unit](std::size_t k) {
    const TSegment& segment = unit.segments[k];
    return unit.valid[k] == segment.rows && !segment.overflowsAfter;
  };
  for (std::size_t k = 0; k < unit.segments.size();) {
    const TSegment& segment = unit.segments[k];
    std::size_t end = k + 1;
    if (whole(k))
      while (end < unit.segments.size() && whole(end) &&
             unit.segments[end].firstRow == segment.firstRow &&
             unit.segments[end].rows == segment.rows)
        ++end;
    const auto rows = static_cast<std::size_t>(unit.valid[k]);
    write(segment.x, static_cast<int>(segment.firstRow + 1), rows, end - k,
          std::span(unit.Pixels() + segment.offset, rows * (end - k)));
    if (!whole(k))
      throw EOverflow();
    k = end;
  }
  if (unit.failure)
    std::rethrow_exception(unit.failure);
}

// The units handed to the group and not yet written, in sweep order. On leaving, the units
// no thread claimed are withdrawn and the workers' units waited for, so that no task outlives
// the units it points to.
template <typename TPixel>
class TUnitsInFlight {
 public:
  TUnitsInFlight(TTaskGroup& group, int capacity) : group_(group) {
    for (int k = 0; k < capacity; ++k)
      free_.push_back(std::make_unique<TUnit<TPixel>>());
  }
  ~TUnitsInFlight() {
    for (TUnit<TPixel>* unit : inFlight_)
      Claim(unit->state);
    group_.Wait();
  }
  TUnitsInFlight(const TUnitsInFlight&) = delete;
  TUnitsInFlight& operator=(const TUnitsInFlight&) = delete;

  bool Full() const { return free_.empty(); }
  bool Empty() const { return inFlight_.empty(); }
  TUnit<TPixel>& Next() { return *free_.back(); }

  void Start(const TSweepOptions& options) {
    TUnit<TPixel>* unit = free_.back().get();
    unit->state.store(Pending, std::memory_order_release);
    inFlight_.push_back(unit);
    used_.push_back(std::move(free_.back()));
    free_.pop_back();
    group_.Run([unit, &options] {
      if (Claim(unit->state))
        ComputeClaimed(*unit, options);
    });
  }

  // The unit to write next, computed: meanwhile the calling thread computes what is pending.
  TUnit<TPixel>& Front(const TSweepOptions& options) {
    TUnit<TPixel>& front = *inFlight_.front();
    while (front.state.load(std::memory_order_acquire) != Done) {
      const auto pending = std::find_if(inFlight_.begin(), inFlight_.end(),
                                        [](TUnit<TPixel>* unit) { return Claim(unit->state); });
      if (pending != inFlight_.end())
        ComputeClaimed(**pending, options);
      else
        front.state.wait(Claimed, std::memory_order_acquire);
    }
    return front;
  }

  void PopFront() {
    TUnit<TPixel>* front = inFlight_.front();
    inFlight_.pop_front();
    const auto owner = std::find_if(used_.begin(), used_.end(),
                                    [front](const auto& unit) { return unit.get() == front; });
    free_.push_back(std::move(*owner));
    used_.erase(owner);
  }

 private:
  TTaskGroup& group_;
  std::deque<TUnit<TPixel>*> inFlight_;
  std::vector<std::unique_ptr<TUnit<TPixel>>> free_;
  std::vector<std::unique_ptr<TUnit<TPixel>>> used_;
};

template <typename TPixel, typename TWrite>
void Sweep(double a, const TColumnStartSource& columnStart, double delta,
           const std::function<int()>& height, std::int64_t width, const TSweepOptions& options,
           const TWrite& write) {
  if (!KernelSupported(options.kernel))
    throw std::invalid_argument("this processor cannot run the chosen escape-time kernel");
  if (width <= 0)
    return;
  const int threads = std::min(options.threads, MostSweepThreads);
  TTaskGroup group(threads);
  TPlanner planner(a, columnStart, delta, height, width);
  TUnitsInFlight<TPixel> units(group, UnitsAheadPerThread * threads);
  while (true) {
    while (!units.Full() && planner.Fill(units.Next()))
      units.Start(options);
    if (units.Empty())
      return;
    Write(units.Front(options), write);
    units.PopFront();
  }
}

}  // namespace

std::uint64_t ParallelSweepMemory(int threads) {
  const auto capped = static_cast<std::uint64_t>(std::clamp(threads, 1, MostSweepThreads));
  return capped * UnitsAheadPerThread * sizeof(TUnit<std::uint8_t>) +
         (capped - 1) * WorkerThreadMemory();
}

void ParallelSweepCounts(double a, const TColumnStartSource& columnStart, double delta,
                         TCountTarget& target, const TSweepOptions& options) {
  const std::function<int()> height = [&target] { return target.Height(); };
  Sweep<std::uint8_t>(a, columnStart, delta, height, target.Width(), options,
                      [&target](int x, int y, std::size_t rows, std::size_t columns,
                                std::span<const std::uint8_t> counts) {
                        if (columns == 1)
                          target.SetColumnCounts(x, y, counts);
                        else
                          target.SetColumnsCounts(x, y, rows, counts);
                      });
}

void ParallelSweepRegion(double a, const TColumnStartSource& columnStart, double delta,
                         TPixelTarget& target, const TSweepOptions& options) {
  const std::function<int()> height = [&target] { return target.Height(); };
  Sweep<TColor>(a, columnStart, delta, height, target.Width(), options,
                [&target](int x, int y, std::size_t rows, std::size_t columns,
                          std::span<const TColor> colors) {
                  for (std::size_t column = 0; column < columns; ++column)
                    target.SetColumnPixels(x + static_cast<int>(column), y,
                                           colors.subspan(column * rows, rows));
                });
}

}  // namespace quendrel
