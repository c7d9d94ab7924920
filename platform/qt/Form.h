#pragma once

#include <QFont>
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

// A top-level window whose controls sit at fixed places on its client area. When the window
// is smaller than the controls' extent it shows scroll bars; nothing is ever re-laid out, and
// a larger window leaves the controls where they are.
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
  QSize outerSize_;
  bool frameFitted_ = false;
};

}  // namespace quendrel
