#pragma once

#include <QLabel>
#include <QPoint>
#include <QWidget>
#include <optional>

#include "mainwindow/Form1.h"

namespace quendrel {

class TNavigator;

// The information panel in the window's free column below the Start button: the view of the
// picture shown, in the texts Start read, and its magnification; a warning where its step is
// finer than single iterates resolve; a notice where neighbouring pixels are the same point or
// a zoom stopped at the view (TZoomLimit); the point under the pointer as the sweep computes it
// for that pixel, with its count and band. Before there is a picture, only a line on what to
// do first; nothing of the pointer while it is outside the picture. It stands on the form's client
// area without being one of its controls: it covers none of them, moves none, and leaves the extent
// the form scrolls to as it is, reaching from its column to the right edge whatever that is.
class TInfoPanel : public QWidget {
  Q_OBJECT

 public:
  TInfoPanel(TForm1& form, const TNavigator& navigator);

  // Where the panel stands on the client area: from x = 812, below the button, to the bottom
  // of the drawing area.
  static constexpr int Left = 812;
  static constexpr int Top = 265;
  static constexpr int Bottom = 569;

  // What the panel shows, line by line; empty where it shows nothing.
  QString HintText() const { return hint_->text(); }
  QString ViewText() const { return view_->text(); }
  QString WarningText() const { return warning_->text(); }
  QString LimitText() const { return limit_->text(); }
  QString PointText() const { return point_->text(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitToClientArea();
  void ShowView();
  // The point of the drawing area's pixel, or nothing where there is none.
  void ShowPoint(std::optional<QPoint> pixel);

  TForm1& form_;
  const TNavigator& navigator_;
  QLabel* hint_;
  QLabel* view_;
  QLabel* warning_;
  QLabel* limit_;
  QLabel* point_;
  std::optional<QPoint> pointer_;
};

}  // namespace quendrel
