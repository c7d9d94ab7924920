#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "mainwindow/Form1.h"
#include "picturefile/PngView.h"
#include "renderer/ViewGeometry.h"

class QMenu;
class QRubberBand;

namespace quendrel {

// The three field texts a Start read.
struct TViewTexts {
  QString a;
  QString b;
  QString delta;

  bool operator==(const TViewTexts&) const = default;
};

// Steers the window's view with the mouse and a few keys, on top of its Start command, which
// stays as it is. Every action that draws writes the texts of the new view into the three
// fields and runs Start, so that the picture is always what the fields say, with the same
// errors. The mouse acts on the picture shown, the view of the last Start that drew completely;
// before there is one, it does nothing.
// - In the drawing area: the left button drags a rectangle to zoom into (Esc cancels), or
//   clicks to zoom in by 2 about the point clicked; the wheel zooms about the pointer; the
//   middle button drags the picture along; the right button opens a menu.
// - Alt+Left and Alt+Right, and the mouse's back and forward buttons, go back and forward
//   through the views that Start drew.
// - Ctrl+S saves the picture as a PNG that names its view (quendrel-render --view-of redraws
//   it), the menu copies it as well.
class TNavigator : public QObject {
  Q_OBJECT

 public:
  explicit TNavigator(TForm1& form);
  ~TNavigator() override;
  TNavigator(const TNavigator&) = delete;
  TNavigator& operator=(const TNavigator&) = delete;

  // A notch of the wheel turned away from the user multiplies the step by this.
  // 1/√2, rounded to 64 bits.
  static constexpr Extended WheelFactor = ExtendedFromBits(0x3FFE, 0xB504F333F9DE6484);

  // The view of the picture shown, if any.
  const std::optional<TView>& Shown() const { return shown_; }
  bool CanGoBack() const { return current_ > 0; }
  bool CanGoForward() const { return current_ + 1 < std::ssize(history_); }

  void Back();
  void Forward();
  // Asks for a file name and saves the picture shown there.
  void Save();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class TDrag { None, Zoom, Pan };

  // The Start command, which keeps the history of the views it drew completely.
  void Start();
  // Writes the view's texts into the fields and runs Start; a view not offered changes nothing.
  void Go(const std::optional<TView>& view);
  void GoTo(int entry);
  void SetTexts(const TViewTexts& texts);

  bool DrawingAreaEvent(QEvent* event);
  void Press(QMouseEvent& event);
  void Move(QMouseEvent& event);
  void Release(QMouseEvent& event);
  void EndDrag();
  void Wheel(QWheelEvent& event);
  void ContextMenu(QPoint at, QPoint global);

  TForm1& form_;
  std::function<void()> startCommand_;
  std::vector<TViewTexts> history_;
  std::ptrdiff_t current_ = -1;
  std::optional<std::ptrdiff_t> goingTo_;
  std::optional<TView> shown_;
  TPngView shownTexts_;

  TDrag drag_ = TDrag::None;
  QPoint dragFrom_;
  QPoint dragTo_;
  QRubberBand* band_;
  QWidget* panPreview_;
  QImage panned_;
  int wheelTurn_ = 0;  // eighths of a degree not yet taken
  QString saveFolder_;
};

}  // namespace quendrel
