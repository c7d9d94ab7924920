#pragma once

#include <optional>

#include "ViewGeometry.h"

namespace quendrel {

// A click, the wheel or a drag means a place only to within a pixel or so, while the view it
// aims at is exact to the last bit and its texts run to seventeen digits. In its place the
// mouse takes the readable view: among the views close enough to the aimed one, the one whose
// three numbers have the fewest significant digits in all, as ShortestText writes them, and
// among those the nearest. Close enough means:
// - each edge's point (the first and the last column's real part, the first and the last
//   row's imaginary part, as the sweep's own additions reach them) lies within a quarter of
//   the aimed step of the aimed view's;
// - the step lies within 1 % of the aimed step.
// The aimed view itself is one of them, so the readable view is never longer to write. Its
// numbers are exactly what the window's conversion reads from their texts. Nothing where the
// aimed view is nothing.

// Whether the step may change too, or only the place (a picture dragged along).
enum class TStep { Free, Kept };

std::optional<TView> ReadableView(const std::optional<TView>& aimed, TStep step = TStep::Free);

// The readable views in place of those that the view geometry's actions aim at.
std::optional<TView> ReadableZoomed(const TView& view, int x, int y, Extended factor);
std::optional<TView> ReadablePanned(const TView& view, int dx, int dy);  // the step kept
// It still holds the rectangle, as ViewHolding's view does.
std::optional<TView> ReadableHolding(const TView& view, int x0, int y0, int x1, int y1);

// The significant digits of the number's shortest text; 0 for one that has none.
int SignificantDigits(double value);

// The significant digits of the view's three numbers together.
int SignificantDigits(const TView& view);

}  // namespace quendrel
