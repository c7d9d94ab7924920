#pragma once

#include <QPoint>
#include <optional>

#include "renderer/ViewGeometry.h"

class QRubberBand;
class QWidget;

namespace quendrel {

// The left button on the picture: pressed and released less than the desktop's drag distance
// apart, it is a click, which zooms in by 2 about the point pressed, wherever the hand wobbled
// between; released further away, it has drawn a rectangle, and the view zooms to hold it.
// The rectangle shows only while the pointer is that far away. The distance is counted as Qt
// counts its own drags, along x plus along y.
class TRectangleZoom {
 public:
  explicit TRectangleZoom(QWidget& area);

  bool Dragging() const { return from_.has_value(); }
  void Press(QPoint at);
  void Move(QPoint at);
  // Ends the drag; the view it aims at from the view shown, if any.
  std::optional<TView> Release(QPoint at, const TView& shown);
  void Cancel();

 private:
  QRubberBand* band_;
  std::optional<QPoint> from_;
};

}  // namespace quendrel
