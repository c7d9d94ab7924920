#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "mainwindow/Form1.h"
#include "mainwindow/ZoomLimit.h"
#include "picturefile/PngView.h"
#include "renderer/ViewGeometry.h"

namespace quendrel {

class TContinuousZoom;
class TInfoPanel;
class TMouseGestures;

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
// errors. Every view, whatever asks for it, passes through Go and Start; the navigator keeps
// the history of the views drawn and saves the picture shown. The mouse acts on the picture
// shown, the view of the last Start that drew completely; before there is one, it does nothing.
// - In the drawing area (see MouseGestures.h): the left button drags a rectangle to zoom into
//   (Esc cancels), or clicks to zoom in by 2 about the point clicked; the wheel zooms about the
//   pointer; the middle button drags the picture along; the right button opens a menu
//   (PictureMenu.h).
// - Alt+Left and Alt+Right, and the mouse's back and forward buttons, go back and forward
//   through the views that Start drew.
// - Ctrl+S saves the picture as a PNG that names its view (quendrel-render --view-of redraws
//   it), the menu copies it as well; Ctrl+Shift+S saves the view at a larger size. A picture
//   that no view gives, left by a Start that stopped part of the way, is saved as it is shown,
//   without a view; the saves that would draw it again refuse it.
// - Held with Ctrl, the left and right buttons zoom continuously, and so do + and − (see
//   ContinuousZoom.h); the menu saves the way from the first view to the one shown as a video.
// - F1 shows the help.
// Beside the picture, the information panel (TInfoPanel) tells the view shown and the point
// under the pointer.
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

  // The view of the picture shown, if any, and the texts it was read from.
  const std::optional<TView>& Shown() const { return shown_; }
  const TPngView& ShownTexts() const { return shownTexts_; }
  bool CanGoBack() const { return current_ > 0; }
  bool CanGoForward() const { return current_ + 1 < std::ssize(history_); }

  void Back();
  void Forward();
  // Asks for a file name and saves the picture shown there.
  void Save();
  // Asks for a size and a file name and saves the view shown there at that size.
  void SaveLarge();
  // Asks for a file, a length and a size, and saves the zoom from the first view of the
  // history to the one shown as a video there.
  void SaveZoom();

  TContinuousZoom& ContinuousZoom() { return *continuousZoom_; }
  const TZoomLimit& ZoomLimit() const { return zoomLimit_; }

 signals:
  // Start has drawn a picture completely; Shown() is its view.
  void Drawn();

 private:
  friend class TContinuousZoom;
  friend class TMouseGestures;
  friend void ShowPictureMenu(TForm1& form, TNavigator& navigator, QPoint at, QPoint global);

  // The Start command, which keeps the history of the views it drew completely.
  void Start();
  // Writes the view's texts into the fields and runs Start; a view not offered, or beyond the
  // zoom's limit, changes nothing.
  void Go(const std::optional<TView>& view);
  void GoTo(int entry);
  void Remember(const TViewTexts& texts);
  // While a motion runs, the views Start draws stay out of the history; at its end the last of
  // them joins it, once.
  void BeginMotion();
  void EndMotion();
  void SetTexts(const TViewTexts& texts);

  TForm1& form_;
  std::function<void()> startCommand_;
  std::vector<TViewTexts> history_;
  std::ptrdiff_t current_ = -1;
  std::optional<std::ptrdiff_t> goingTo_;
  std::optional<TView> shown_;
  TPngView shownTexts_;
  // Whether the drawing area's picture is the view shown, so that a saved picture names it.
  bool pictureShowsView_ = false;

  std::unique_ptr<TMouseGestures> mouse_;
  QString saveFolder_;
  QPointer<TInfoPanel> panel_;
  bool inMotion_ = false;
  std::optional<TViewTexts> motionEnd_;
  std::unique_ptr<TContinuousZoom> continuousZoom_;
  TZoomLimit zoomLimit_;
};

}  // namespace quendrel
