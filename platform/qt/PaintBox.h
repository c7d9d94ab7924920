#pragma once

#include <QImage>
#include <QWidget>

#include "platform/qt/Form.h"
#include "renderer/Color.h"

namespace quendrel {

// The drawing surface of a paint box: its pixels.
class TCanvas {
 public:
  explicit TCanvas(QImage& pixels) : pixels_(pixels) {}

  // Writes one pixel; writes outside the surface are discarded. The paint box shows the pixels
  // written at its next repaint.
  void SetPixel(int x, int y, TColor color);

 private:
  QImage& pixels_;
};

// A drawing area: the pixels written to its canvas, on the form's background where nothing has
// been written. Painting only copies those pixels to the screen.
class TPaintBox : public QWidget {
  Q_OBJECT

 public:
  TPaintBox(TForm& owner, TBounds bounds);

  TCanvas& Canvas() { return canvas_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage pixels_;
  TCanvas canvas_;
};

}  // namespace quendrel
