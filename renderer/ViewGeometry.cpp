#include "ViewGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Advance.h"
#include "BandSweep.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Extended.h"

namespace quendrel {

namespace {

std::optional<double> Part(double first, double delta, int index) {
  try {
    if (index >= 1)
      return AdvanceTimes(first, delta, index - std::int64_t{1});
    return StoreDouble(first + Extended{delta} * (index - 1));
  } catch (const EOverflow&) {
    return std::nullopt;
  }
}

std::optional<double> Stored(Extended value) {
  try {
    return StoreDouble(value);
  } catch (const EOverflow&) {
    return std::nullopt;
  }
}

// The start of a run of steps additions of delta whose first and last values lie centred on
// centre: first from exact steps, then moved by as much as the sweep's own additions, which
// round, leave their middle off it.
std::optional<double> CentredStart(Extended centre, double delta, int steps) {
  auto start = Stored(centre - Extended{delta} * steps / 2);
  for (int correction = 0; start && correction < 2; ++correction) {
    const auto last = Part(*start, delta, steps + 1);
    if (!last)
      return std::nullopt;
    start = Stored(*start + (centre - (Extended{*start} + *last) / 2));
  }
  return start;
}

}  // namespace

// A view is offered only where its step is a normal double: a subnormal one loses its
// precision, and zero draws one point. Nor is one offered that the sweep would not draw whole,
// stopping with an overflow where a point lies beyond the single range: its picture would
// part from its numbers.
std::optional<TView> Offered(const TView& view) {
  if (!std::isfinite(view.a) || !std::isfinite(view.b) || !std::isfinite(view.delta) ||
      std::fabs(view.delta) < DBL_MIN)
    return std::nullopt;
  if (TBandSweep(view.a, view.b, view.delta, view.width, view.height).Overflows())
    return std::nullopt;
  return view;
}

std::optional<double> ColumnPart(const TView& view, int x) {
  return Part(view.a, view.delta, x);
}

std::optional<double> RowPart(const TView& view, int y) {
  return Part(view.b, view.delta, y);
}

// The sweep computes columns 1 to width − 1: width − 2 steps from the first to the last, so
// the step is the larger of the rectangle's two extents divided by these. Its start centres
// the rectangle; should the rounding of the sweep's additions leave a corner outside, the
// step grows, by a few units of its last place, until both are inside.
std::optional<TView> ViewHolding(const TView& view, int x0, int y0, int x1, int y1) {
  using std::copysign, std::fabs, std::ldexp;
  const int columns = view.width - 2;
  const int rows = view.height - 2;
  if (columns < 1 || rows < 1)
    return std::nullopt;
  const auto clampX = [&](int x) { return std::clamp(x, 0, view.width - 1); };
  const auto clampY = [&](int y) { return std::clamp(y, 0, view.height - 1); };
  const auto left = ColumnPart(view, clampX(std::min(x0, x1)));
  const auto right = ColumnPart(view, clampX(std::max(x0, x1)));
  const auto top = RowPart(view, clampY(std::min(y0, y1)));
  const auto bottom = RowPart(view, clampY(std::max(y0, y1)));
  if (!left || !right || !top || !bottom)
    return std::nullopt;
  const Extended width = fabs(Extended{*right} - *left);
  const Extended height = fabs(Extended{*bottom} - *top);
  const Extended step = std::max(width / columns, height / rows);
  auto delta = Stored(copysign(step, Extended{view.delta}));
  if (!delta || *delta == 0)
    return std::nullopt;
  if (fabs(Extended{*delta}) < step)
    delta = std::nextafter(*delta, std::copysign(HUGE_VAL, *delta));
  const Extended centreX = (Extended{*left} + *right) / 2;
  const Extended centreY = (Extended{*top} + *bottom) / 2;
  // Whether lo ≤ value ≤ hi in the direction the sweep walks.
  const auto within = [](double first, double last, double value) {
    return std::min(first, last) <= value && value <= std::max(first, last);
  };
  for (int attempt = 0; attempt < 64; ++attempt) {
    const auto a = CentredStart(centreX, *delta, columns);
    const auto b = CentredStart(centreY, *delta, rows);
    if (!a || !b)
      return std::nullopt;
    const TView held{*a, *b, *delta, view.width, view.height};
    const auto first = ColumnPart(held, 1), last = ColumnPart(held, view.width - 1);
    const auto firstRow = RowPart(held, 1), lastRow = RowPart(held, view.height - 1);
    if (!first || !last || !firstRow || !lastRow)
      return std::nullopt;
    if (within(*first, *last, *left) && within(*first, *last, *right) &&
        within(*firstRow, *lastRow, *top) && within(*firstRow, *lastRow, *bottom))
      return Offered(held);
    // The rounding of a few hundred additions can take many units of the step's last place:
    // the step grows by twice as many units each time.
    const Extended unit = std::nextafter(*delta, std::copysign(HUGE_VAL, *delta)) - *delta;
    delta = Stored(*delta + ldexp(unit, attempt));
    if (!delta)
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<TView> ViewZoomed(const TView& view, int x, int y, Extended factor) {
  const auto pointX = ColumnPart(view, x);
  const auto pointY = RowPart(view, y);
  const auto delta = Stored(view.delta * factor);
  if (!pointX || !pointY || !delta)
    return std::nullopt;
  const auto a = Stored(*pointX - Extended{*delta} * (x - 1));
  const auto b = Stored(*pointY - Extended{*delta} * (y - 1));
  if (!a || !b)
    return std::nullopt;
  return Offered({*a, *b, *delta, view.width, view.height});
}

Extended ZoomFactor(Extended factor, int steps) {
  Extended power = 1;
  for (unsigned bits = steps < 0 ? 0U - static_cast<unsigned>(steps) : static_cast<unsigned>(steps);
       bits != 0; bits >>= 1, factor = factor * factor) {
    if ((bits & 1) != 0)
      power = power * factor;
  }
  return steps < 0 ? 1 / power : power;
}

std::optional<TView> ViewPanned(const TView& view, int dx, int dy) {
  const auto a = ColumnPart(view, 1 - dx);
  const auto b = RowPart(view, 1 - dy);
  if (!a || !b)
    return std::nullopt;
  return Offered({*a, *b, view.delta, view.width, view.height});
}

}  // namespace quendrel
