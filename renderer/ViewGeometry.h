#pragma once

#include <optional>

#include "platform/core/Extended.h"

namespace quendrel {

// A view as a sweep draws it: the real part of the first column, the imaginary part of the
// first row, the step between neighbouring pixels, and the size of the target.
struct TView {
  double a;
  double b;
  double delta;
  int width;
  int height;

  bool operator==(const TView&) const = default;
};

// The real part of column x and the imaginary part of row y of the view: for the pixels the
// sweep computes (x, y ≥ 1), what its own repeated additions give them; for column or row 0
// and beyond, the first one's part less the steps to it. Nothing where that leaves the double
// range.
std::optional<double> ColumnPart(const TView& view, int x);
std::optional<double> RowPart(const TView& view, int y);

// The views that navigating from a view leads to, each of the same size and orientation. Each
// is nothing where one of its numbers would leave the double range or its step would become
// zero or subnormal, and where its sweep would stop with an overflow, as a point of it lies
// beyond the single range.

// The view, where navigating may lead to it: its numbers finite, its step a normal double, and
// the sweep drawing it whole, with no point beyond the single range.
std::optional<TView> Offered(const TView& view);

// The smallest view that holds the rectangle of pixels between two corners (in either order,
// each clamped to the target), centred on it: the rectangle's points lie between the first
// and the last pixel the new view's sweep computes, in both directions.
std::optional<TView> ViewHolding(const TView& view, int x0, int y0, int x1, int y1);

// The view whose step is the old one times factor (below 1 zooms in), in which the pixel
// (x, y) stands for the point it stands for now.
std::optional<TView> ViewZoomed(const TView& view, int x, int y, Extended factor);

// factor^steps, for any sign of steps, by repeated squaring and, for fewer than none, one
// division at the end, every operation in extended precision: the factor of several equal
// zooms at once, which comes out the same on every processor, as the C library's pow need not.
Extended ZoomFactor(Extended factor, int steps);

// The view in which the picture has moved by dx pixels to the right and dy down: its first
// column and row are the old view's columns 1 − dx and rows 1 − dy.
std::optional<TView> ViewPanned(const TView& view, int dx, int dy);

}  // namespace quendrel
