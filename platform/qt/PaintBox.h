#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include "platform/qt/Form.h"
#include "renderer/PixelTarget.h"

namespace quendrel {

class TPaintBox;

// The drawing surface of a paint box, as a sweep's pixel target: its size is the paint box's
// current size, and each pixel written lands in the paint box's picture at once. The new
// pixels reach the screen about once per display frame while a command runs, and all of them
// once the command has returned to the message loop.
class TCanvas : public TPixelTarget {
 public:
  explicit TCanvas(TPaintBox& owner) : owner_(owner) {}

  int Width() const override;
  int Height() const override;
  void SetPixel(int x, int y, TColor color) override;

  // Shows on the screen every pixel written since the last time.
  void Present();

 private:
  static constexpr int FrameMilliseconds = 16;
  static constexpr int WritesBetweenClockReadings = 256;

  void BeginStrip();

  TPaintBox& owner_;
  QRect strip_;  // written since the last presentation; empty when nothing is pending
  QElapsedTimer sinceLastFrame_;
  int writesUntilClockReading_ = 0;
};

// A drawing area: a picture kept in memory, on the form's background where nothing has been
// written. Painting only copies the picture to the screen, so a repaint never loses it.
class TPaintBox : public QWidget {
  Q_OBJECT

 public:
  TPaintBox(TForm& owner, TBounds bounds);

  TCanvas& Canvas() { return canvas_; }
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TCanvas;

  QImage picture_;
  TCanvas canvas_;
};

}  // namespace quendrel
