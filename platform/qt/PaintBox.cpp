#include "platform/qt/PaintBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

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

// Drawing is clipped to the paint box, right and bottom edges excluded. Reading the clock
// costs more than a pixel, so it is read only every few hundred writes.
void TCanvas::SetPixel(int x, int y, TColor color) {
  QImage& picture = owner_.picture_;
  if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
    return;
  reinterpret_cast<QRgb*>(picture.scanLine(y))[x] = ToQRgb(color);
  if (strip_.isEmpty())
    BeginStrip();
  strip_ |= QRect(x, y, 1, 1);
  if (--writesUntilClockReading_ > 0)
    return;
  writesUntilClockReading_ = WritesBetweenClockReadings;
  if (sinceLastFrame_.elapsed() >= FrameMilliseconds)
    Present();
}

// The first pixel of a strip asks for the strip to be presented once control is back in the
// message loop, so that the last pixels of a command reach the screen however it ended.
void TCanvas::BeginStrip() {
  sinceLastFrame_.start();
  writesUntilClockReading_ = WritesBetweenClockReadings;
  QMetaObject::invokeMethod(
      &owner_, [this] { Present(); }, Qt::QueuedConnection);
}

void TCanvas::Present() {
  if (strip_.isEmpty())
    return;
  const QRect strip = strip_;
  strip_ = QRect();
  sinceLastFrame_.start();
  owner_.repaint(strip);
}

TPaintBox::TPaintBox(TForm& owner, TBounds bounds)
    : picture_(BlankPicture(QSize(bounds.Width, bounds.Height))), canvas_(*this) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  owner.InsertControl(*this, bounds);
}

void TPaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), picture_, event->rect());
}

// The paint box keeps its stored size; should it change all the same, a new picture starts.
void TPaintBox::resizeEvent(QResizeEvent* event) {
  if (event->size() != picture_.size())
    picture_ = BlankPicture(event->size());
}

}  // namespace quendrel
