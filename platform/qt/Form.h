#pragma once

#include <QFont>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <initializer_list>

namespace quendrel {

// A place and size in pixels as a stored layout gives them: for a control within its form's
// client area, for a form its outer frame on the screen.
struct TBounds {
  int Left;
  int Top;
  int Width;
  int Height;
};

// Where a stored outer frame goes on a screen with the given available area: where it fits,
// exactly at its place and size; where it does not, moved, and made smaller where it is larger
// than the area, so that all of it is on the screen.
QRect FrameOnScreen(QRect frame, QRect available);

// A top-level window whose controls sit at fixed places on its client area. When the window
// is smaller than the controls' extent it shows scroll bars; nothing is ever re-laid out, and
// a larger window leaves the controls where they are. Its stored frame is kept on the screen
// it stands on (see FrameOnScreen).
class TForm : public QScrollArea {
  Q_OBJECT

 public:
  TForm(const QString& caption, TBounds bounds, const QFont& font);

  // Puts a control onto the client area at its place and widens the scroll range to hold it.
  void InsertControl(QWidget& control, TBounds bounds);

 protected:
  // Tab and Shift+Tab cycle through the controls in this order.
  static void SetTabOrder(std::initializer_list<QWidget*> order);

  bool event(QEvent* event) override;

 private:
  QWidget* client_;
  // The outer frame as it is first shown.
  QRect frame_;
  bool frameFitted_ = false;
};

}  // namespace quendrel
