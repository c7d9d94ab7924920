#pragma once

#include <QPoint>
#include <optional>

#include "platform/qt/PaintBox.h"
#include "renderer/ViewGeometry.h"

namespace quendrel {

class TPanPreview;

// The middle button drags the picture along: while it is held the old picture follows the
// pointer, and released, the view moves by as much, its step kept.
class TPanDrag {
 public:
  explicit TPanDrag(TPaintBox& area);

  bool Dragging() const { return from_.has_value(); }
  void Press(QPoint at);
  void Move(QPoint at);
  // Ends the drag; the view it aims at from the view shown, if it moved.
  std::optional<TView> Release(QPoint at, const TView& shown);
  void Cancel();

 private:
  TPaintBox& area_;
  TPanPreview* preview_;
  std::optional<QPoint> from_;
  QImage picture_;  // as it was when the drag began
};

}  // namespace quendrel
