#pragma once

#include <QPoint>
#include <optional>

#include "renderer/ViewGeometry.h"

class QRubberBand;
class QWidget;

namespace quendrel {

// The left button on the picture: pressed and released close together it is a click, which
// zooms in by 2 about the point pressed; dragged further, it draws a rectangle, and the view
// zooms to hold the rectangle.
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
