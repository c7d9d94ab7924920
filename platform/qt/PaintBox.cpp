#include "platform/qt/PaintBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/qt/Colors.h"

namespace quendrel {

namespace {

QImage BlankPixels(QSize size) {
  QImage pixels(size, QImage::Format_RGB32);
  pixels.fill(ToQColor(clBtnFace));
  return pixels;
}

}  // namespace

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= pixels_.width() || y >= pixels_.height())
    return;
  reinterpret_cast<QRgb*>(pixels_.scanLine(y))[x] = ToQRgb(color);
}

TPaintBox::TPaintBox(TForm& owner, TBounds bounds)
    : pixels_(BlankPixels(QSize(bounds.Width, bounds.Height))), canvas_(pixels_) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  owner.InsertControl(*this, bounds);
}

void TPaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), pixels_, event->rect());
}

// A new size starts a blank surface: the pixels are not kept anywhere else.
void TPaintBox::resizeEvent(QResizeEvent* event) {
  if (event->size() != pixels_.size())
    pixels_ = BlankPixels(event->size());
}

}  // namespace quendrel
