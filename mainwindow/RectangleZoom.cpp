#include "mainwindow/RectangleZoom.h"

#include <QGuiApplication>
#include <QRubberBand>
#include <QStyleHints>

#include "renderer/ReadableView.h"

namespace quendrel {

namespace {

bool IsClick(QPoint from, QPoint to) {
  return (to - from).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
}

}  // namespace

TRectangleZoom::TRectangleZoom(QWidget& area)
    : band_(new QRubberBand(QRubberBand::Rectangle, &area)) {}

void TRectangleZoom::Press(QPoint at) {
  from_ = at;
}

void TRectangleZoom::Move(QPoint at) {
  if (!from_)
    return;
  band_->setGeometry(QRect(*from_, at).normalized());
  band_->setVisible(!IsClick(*from_, at));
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
