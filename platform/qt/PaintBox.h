#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include "platform/core/PixelTarget.h"
#include "platform/qt/Form.h"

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
  void SetColumnPixels(int x, int y, std::span<const TColor> colors) override;

  // Shows on the screen every pixel written since the last time.
  void Present();

 private:
  friend class TPaintBox;
  static constexpr int FrameMilliseconds = 16;

  // Draws from now on into this picture, which the paint box owns.
  void Attach(QImage& picture);
  void EnterColumn(int x);

  TPaintBox& owner_;
  // The picture's pixels, held here since a write must not cost more than the pixel itself;
  // fetched anew at every column, as a copy of the picture taken since, between two commands
  // before the last strip was presented, shares them until then.
  uchar* pixels_ = nullptr;
  qsizetype bytesPerLine_ = 0;
  int width_ = 0;
  int height_ = 0;
  // A sweep draws column by column, so the pixels written since the last presentation are
  // kept as the columns from stripLeft_ to stripRight_; column_ is the one written last.
  bool stripPending_ = false;
  int stripLeft_ = 0;
  int stripRight_ = 0;
  int column_ = -1;
  QElapsedTimer sinceLastFrame_;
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
