#include "ReadableView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Extended.h"
#include "platform/core/ShortestText.h"
#include "platform/core/TextToFloat.h"

namespace quendrel {

namespace {

// The search only proposes candidates, in whatever precision the machine's long double has;
// each is held to the bounds through the conversion of its text and the sweep's own additions.
constexpr long double EdgeTolerance = 0.25L;  // of the aimed step
constexpr long double StepTolerance = 0.01L;  // of the aimed step
// A double has 17 significant digits at most; one more decimal place is never needed.
constexpr int MostDigits = 18;

// The points of a rectangle in the plane that a view must hold between its first and last
// pixels, in both directions.
struct THeld {
  double left, right, top, bottom;  // left ≤ right, top ≤ bottom
};

// What a readable view must keep of the aimed one.
struct TAim {
  TView view;
  long double quarter;  // the tolerance of each edge's point
  double lastReal;      // the points of the last column and row the sweep computes
  double lastImaginary;
  std::optional<THeld> held;
};

// A decimal number and the double the window's conversion reads from its text.
struct TDecimal {
  double value;
  int digits;
  long double distance;  // from what it stands in for
};

int LastColumn(const TView& view) {
  return std::max(view.width - 1, 1);
}

int LastRow(const TView& view) {
  return std::max(view.height - 1, 1);
}

bool Within(long double value, long double target, long double tolerance) {
  return std::fabs(value - target) <= tolerance;
}

// Whether value lies between the first and the last point of a run, in either direction.
bool Between(double first, double last, double value) {
  return std::min(first, last) <= value && value <= std::max(first, last);
}

std::optional<double> Stored(const std::string& text) {
  const auto read = TextToFloat(text, U'.');
  if (!read)
    return std::nullopt;
  try {
    return StoreDouble(*read);
  } catch (const EOverflow&) {
    return std::nullopt;
  }
}

// The decimals in [lo, hi] that are multiples of 10^power but not of 10^(power + 1), the few
// next to target, with the fewest significant digits first and, among as many, the nearest
// first. A decimal is not its double: 0.12 reads as a double just below 0.12, so where an end
// of the interval is that double, the decimal lies just outside while its double is the end
// itself. The multiples one past either end are taken too; powers of ten are not exact in
// binary either, and the caller holds every candidate to the exact bounds.
std::vector<TDecimal> DecimalsAt(int power, long double lo, long double hi, long double target) {
  std::vector<TDecimal> decimals;
  const long double unit = std::pow(10.0L, static_cast<long double>(power));
  const long double first = std::ceil(lo / unit) - 1, last = std::floor(hi / unit) + 1;
  // The multiples on either side of target, and their neighbours, within the interval.
  const long double near = std::clamp(std::floor(target / unit), first, last);
  for (long double multiple = std::max(first, near - 1); multiple <= std::min(last, near + 2);
       ++multiple) {
    if (multiple == 0 || std::fmod(multiple, 10.0L) == 0)
      continue;  // written with fewer digits at a larger power
    const auto whole = static_cast<std::int64_t>(std::fabs(multiple));
    const std::string digits = std::to_string(whole);
    const auto value = Stored((multiple < 0 ? "-" : "") + digits + "E" + std::to_string(power));
    if (value)
      decimals.push_back({*value, static_cast<int>(digits.size()),
                          std::fabs(static_cast<long double>(*value) - target)});
  }
  std::sort(decimals.begin(), decimals.end(), [](const TDecimal& x, const TDecimal& y) {
    return x.digits != y.digits ? x.digits < y.digits : x.distance < y.distance;
  });
  return decimals;
}

// Calls take with the decimals in [lo, hi], zero first where it lies there, then power by
// power from the largest down, so with ever more digits, until take returns false.
template <typename TTake>
void ForDecimalsWithin(long double lo, long double hi, long double target, const TTake& take) {
  if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
    return;
  if (lo <= 0 && 0 <= hi && !take(TDecimal{0.0, 1, std::fabs(target)}))
    return;
  const long double largest = std::max(std::fabs(lo), std::fabs(hi));
  if (largest == 0)
    return;
  const int top = static_cast<int>(std::floor(std::log10(largest)));
  for (int power = top; power > top - MostDigits; --power)
    for (const TDecimal& decimal : DecimalsAt(power, lo, hi, target))
      if (!take(decimal))
        return;
}

// The columns or the rows of the aimed view: the points of its first and last pixels, the
// index of the last, and the points a drag's rectangle has between them.
struct TRun {
  double first0;
  double last0;
  int index;
  std::optional<std::pair<double, double>> held;
};

// The readable first point of the run with the given step: of the decimals that bring both
// ends within a quarter of a pixel of the aimed ones (and still hold the rectangle), the one
// with the fewest digits, else the aimed point itself; nothing where the step lets none do.
std::optional<TDecimal> ReadableStart(const TRun& run, double delta, long double quarter) {
  const long double span = static_cast<long double>(delta) * (run.index - 1);
  long double lo = std::max(run.first0 - quarter, run.last0 - quarter - span);
  long double hi = std::min(run.first0 + quarter, run.last0 + quarter - span);
  if (run.held) {
    const auto [low, high] = *run.held;
    lo = std::max(lo, delta > 0 ? high - span : static_cast<long double>(high));
    hi = std::min(hi, delta > 0 ? static_cast<long double>(low) : low - span);
  }
  const auto keeps = [&](double start) {
    if (!Within(start, run.first0, quarter))
      return false;
    const auto last = ColumnPart(TView{start, 0, delta, 0, 0}, run.index);
    return last && Within(*last, run.last0, quarter) &&
           (!run.held ||
            (Between(start, *last, run.held->first) && Between(start, *last, run.held->second)));
  };
  // The decimals come with ever more digits: the first that keeps the bounds has the fewest.
  std::optional<TDecimal> best;
  ForDecimalsWithin(lo, hi, run.first0, [&](const TDecimal& start) {
    if (keeps(start.value))
      best = start;
    return !best;
  });
  if (!best && keeps(run.first0))
    best = TDecimal{run.first0, SignificantDigits(run.first0), 0};
  return best;
}

// The steps are tried with the fewest digits first; each takes the readable a and b it allows,
// and a step with more digits is tried only while it could still make fewer in all.
std::optional<TView> Readable(const TAim& aim, TStep step) {
  const TView& aimed = aim.view;
  const long double delta0 = aimed.delta;
  // A step off by e moves the last pixel by e times the steps to it: with both ends of a run
  // within a quarter of a pixel, the step cannot be off by more than half a pixel over them.
  long double slack = StepTolerance * std::fabs(delta0);
  for (const int steps : {LastColumn(aimed) - 1, LastRow(aimed) - 1})
    if (steps > 0)
      slack = std::min(slack, 2 * aim.quarter / steps);
  const auto heldX =
      aim.held ? std::optional(std::pair(aim.held->left, aim.held->right)) : std::nullopt;
  const auto heldY =
      aim.held ? std::optional(std::pair(aim.held->top, aim.held->bottom)) : std::nullopt;
  std::optional<TView> best;
  int bestDigits = 0;
  // Returns whether a step with more digits could still do better.
  const auto tryStep = [&](const TDecimal& candidate) {
    // Each of a and b takes one digit at least.
    if (best && candidate.digits + 2 >= bestDigits)
      return false;
    const double delta = candidate.value;
    if (!std::isfinite(delta) || std::fabs(delta) < DBL_MIN ||
        std::signbit(delta) != std::signbit(aimed.delta) ||
        !Within(delta, delta0, StepTolerance * std::fabs(delta0)))
      return true;
    const auto a =
        ReadableStart({aimed.a, aim.lastReal, LastColumn(aimed), heldX}, delta, aim.quarter);
    const auto b =
        ReadableStart({aimed.b, aim.lastImaginary, LastRow(aimed), heldY}, delta, aim.quarter);
    if (a && b && (!best || candidate.digits + a->digits + b->digits < bestDigits)) {
      best = TView{a->value, b->value, delta, aimed.width, aimed.height};
      bestDigits = candidate.digits + a->digits + b->digits;
    }
    return true;
  };
  if (step == TStep::Free)
    ForDecimalsWithin(delta0 - slack, delta0 + slack, delta0, tryStep);
  tryStep({aimed.delta, SignificantDigits(aimed.delta), 0});
  // A view a fraction of a pixel from one that is offered may still not be, at the edge of the
  // single range.
  if (best && Offered(*best))
    return best;
  return aimed;
}

std::optional<TAim> AimAt(const std::optional<TView>& aimed, std::optional<THeld> held) {
  if (!aimed)
    return std::nullopt;
  const auto lastReal = ColumnPart(*aimed, LastColumn(*aimed));
  const auto lastImaginary = RowPart(*aimed, LastRow(*aimed));
  if (!lastReal || !lastImaginary)
    return std::nullopt;
  return TAim{*aimed, EdgeTolerance * std::fabs(static_cast<long double>(aimed->delta)), *lastReal,
              *lastImaginary, held};
}

}  // namespace

std::optional<TView> ReadableView(const std::optional<TView>& aimed, TStep step) {
  const auto aim = AimAt(aimed, std::nullopt);
  return aim ? Readable(*aim, step) : aimed;
}

std::optional<TView> ReadableZoomed(const TView& view, int x, int y, Extended factor) {
  return ReadableView(ViewZoomed(view, x, y, factor));
}

std::optional<TView> ReadablePanned(const TView& view, int dx, int dy) {
  return ReadableView(ViewPanned(view, dx, dy), TStep::Kept);
}

// The rectangle's points are those ViewHolding holds: its corners clamped to the target.
std::optional<TView> ReadableHolding(const TView& view, int x0, int y0, int x1, int y1) {
  const auto clampX = [&](int x) { return std::clamp(x, 0, view.width - 1); };
  const auto clampY = [&](int y) { return std::clamp(y, 0, view.height - 1); };
  const auto left = ColumnPart(view, clampX(std::min(x0, x1)));
  const auto right = ColumnPart(view, clampX(std::max(x0, x1)));
  const auto top = RowPart(view, clampY(std::min(y0, y1)));
  const auto bottom = RowPart(view, clampY(std::max(y0, y1)));
  const auto aimed = ViewHolding(view, x0, y0, x1, y1);
  if (!left || !right || !top || !bottom)
    return aimed;
  const auto aim = AimAt(aimed, THeld{std::min(*left, *right), std::max(*left, *right),
                                      std::min(*top, *bottom), std::max(*top, *bottom)});
  return aim ? Readable(*aim, TStep::Free) : aimed;
}

int SignificantDigits(double value) {
  const auto text = ShortestText(value, U'.');
  if (!text)
    return 0;
  int digits = 0;
  bool leading = true;
  for (const char character : *text) {
    if (character == 'E')
      break;
    if (character < '0' || character > '9' || (leading && character == '0'))
      continue;
    leading = false;
    ++digits;
  }
  return std::max(digits, 1);
}

int SignificantDigits(const TView& view) {
  return SignificantDigits(view.a) + SignificantDigits(view.b) + SignificantDigits(view.delta);
}

}  // namespace quendrel
