#pragma once

#include <QObject>

#include "mainwindow/Form1.h"
#include "mainwindow/PanDrag.h"
#include "mainwindow/RectangleZoom.h"
#include "mainwindow/WheelZoom.h"

class QMouseEvent;

namespace quendrel {

class TNavigator;

// The mouse in the window. Its back and forward buttons go through the history anywhere in
// the window. Every press counts, however fast it follows the last: the second of a quick
// pair, which comes as a double-click, is a press like the first. On the drawing area, once a
// picture is shown, the left button clicks or drags a rectangle (TRectangleZoom), the middle button
// drags the picture along (TPanDrag), the wheel zooms (TWheelZoom) and the right button opens the
// menu (ShowPictureMenu). One drag at a time: while one runs, the other buttons, the wheel and the
// menu do nothing, and Esc cancels it wherever the keyboard's focus is. The view a gesture aims at
// goes to the navigator, which draws it.
class TMouseGestures : public QObject {
  Q_OBJECT

 public:
  TMouseGestures(TForm1& form, TNavigator& navigator);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Dragging() const { return rectangle_.Dragging() || pan_.Dragging(); }
  void CancelDrag();
  bool DrawingAreaEvent(QEvent* event);
  void Press(const QMouseEvent& event);
  void Move(const QMouseEvent& event);
  void Release(const QMouseEvent& event);

  TForm1& form_;
  TNavigator& navigator_;
  TRectangleZoom rectangle_;
  TPanDrag pan_;
  TWheelZoom wheel_;
};

}  // namespace quendrel
