#include "mainwindow/RectangleZoom.h"

#include <QRubberBand>

#include "renderer/ReadableView.h"

namespace quendrel {

namespace {

// A press and release no further apart than this is a click.
constexpr int ClickDistance = 3;

bool IsClick(QPoint from, QPoint to) {
  return (to - from).manhattanLength() <= ClickDistance;
}

}  // namespace

TRectangleZoom::TRectangleZoom(QWidget& area)
    : band_(new QRubberBand(QRubberBand::Rectangle, &area)) {}

void TRectangleZoom::Press(QPoint at) {
  from_ = at;
}

void TRectangleZoom::Move(QPoint at) {
  if (!from_ || IsClick(*from_, at))
    return;
  band_->setGeometry(QRect(*from_, at).normalized());
  band_->show();
}

std::optional<TView> TRectangleZoom::Release(QPoint at, const TView& shown) {
  const QPoint from = *from_;
  Cancel();
  if (IsClick(from, at))
    return ReadableZoomed(shown, from.x(), from.y(), 0.5);
  return ReadableHolding(shown, from.x(), from.y(), at.x(), at.y());
}

void TRectangleZoom::Cancel() {
  from_.reset();
  band_->hide();
}

}  // namespace quendrel
