#pragma once

#include "ViewGeometry.h"

namespace quendrel {

// The iterates are singles. A pixel's point enters the first step stored into singles as it
// is, and every later step adds it to the square of a single before the sum is stored into a
// single again. Where the step between pixels is smaller than the spacing of singles at the
// view's coordinates, neighbouring pixels begin from the same iterate, and their counts part
// only where the rounding of a later step happens to part their orbits: the bands turn ragged
// and then the picture flat, however exact the points themselves are.

// The distance from the largest single not above the coordinate's magnitude to the next one:
// 2⁻²³ of the power of two below it, 2⁻¹⁴⁹ among the subnormals.
double SingleSpacing(double coordinate);

// The largest spacing of singles among the points of the pixels the view's sweep computes, in
// either direction: that of the first or the last column's real part, or of the first or the
// last row's imaginary part, whichever is coarser. Infinite where those leave the double range.
double SingleResolution(const TView& view);

// Whether the view's step is finer than single iterates resolve: smaller than SingleResolution.
bool FinerThanSingles(const TView& view);

// Whether the sweep's own additions of the step leave two neighbouring columns, or two
// neighbouring rows, of the view's picture (columns 1 to width − 1, rows 1 to height − 1) at
// the same point of the plane: where the step is below about half the spacing of doubles at a
// coordinate, adding it leaves the coordinate as it is, and so does every addition after it.
// There the picture cannot show more, however far it is zoomed.
bool ColumnsCoincide(const TView& view);
bool RowsCoincide(const TView& view);

}  // namespace quendrel
