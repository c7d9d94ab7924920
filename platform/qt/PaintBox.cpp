#include "platform/qt/PaintBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "platform/qt/Colors.h"

namespace quendrel {

namespace {

QImage BlankPicture(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(ToQColor(clBtnFace));
  return picture;
}

}  // namespace

int TCanvas::Width() const {
  return owner_.width();
}

int TCanvas::Height() const {
  return owner_.height();
}

void TCanvas::Attach(QImage& picture) {
  pixels_ = picture.bits();
  bytesPerLine_ = picture.bytesPerLine();
  width_ = picture.width();
  height_ = picture.height();
  stripPending_ = false;
}

// Drawing is clipped to the paint box, right and bottom edges excluded. All that a pixel costs
// beyond its store is one comparison; the rest is done once per column.
void TCanvas::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    return;
  if (x != column_ || !stripPending_)
    EnterColumn(x);
  reinterpret_cast<QRgb*>(pixels_ + y * bytesPerLine_)[x] = ToQRgb(color);
}

void TCanvas::SetColumnPixels(int x, int y, std::span<const TColor> colors) {
  const int first = std::max(y, 0);
  const auto last = std::min<qsizetype>(y + std::ssize(colors), height_);
  if (x < 0 || x >= width_ || first >= last)
    return;
  if (x != column_ || !stripPending_)
    EnterColumn(x);
  uchar* pixel = pixels_ + first * bytesPerLine_ + x * qsizetype{sizeof(QRgb)};
  for (qsizetype row = first; row < last; ++row, pixel += bytesPerLine_)
    *reinterpret_cast<QRgb*>(pixel) = ToQRgb(colors[static_cast<std::size_t>(row - y)]);
}

// The first column of a strip asks for the strip to be presented once control is back in the
// message loop, so that the last pixels of a command reach the screen however it ended; at
// each later column the strip is presented when a frame's time has passed.
void TCanvas::EnterColumn(int x) {
  pixels_ = owner_.picture_.bits();
  if (stripPending_ && sinceLastFrame_.elapsed() >= FrameMilliseconds)
    Present();
  if (!stripPending_) {
    stripPending_ = true;
    stripLeft_ = stripRight_ = x;
    sinceLastFrame_.start();
    QMetaObject::invokeMethod(
        &owner_, [this] { Present(); }, Qt::QueuedConnection);
  }
  stripLeft_ = std::min(stripLeft_, x);
  stripRight_ = std::max(stripRight_, x);
  column_ = x;
}

void TCanvas::Present() {
  if (!stripPending_)
    return;
  stripPending_ = false;
  owner_.repaint(QRect(stripLeft_, 0, stripRight_ - stripLeft_ + 1, height_));
}

TPaintBox::TPaintBox(TForm& owner, TBounds bounds)
    : picture_(BlankPicture(QSize(bounds.Width, bounds.Height))), canvas_(*this) {
  canvas_.Attach(picture_);
  setAttribute(Qt::WA_OpaquePaintEvent);
  owner.InsertControl(*this, bounds);
}

void TPaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), picture_, event->rect());
}

// The paint box keeps its stored size; should it change all the same, a new picture starts.
void TPaintBox::resizeEvent(QResizeEvent* event) {
  if (event->size() != picture_.size()) {
    picture_ = BlankPicture(event->size());
    canvas_.Attach(picture_);
  }
}

}  // namespace quendrel
