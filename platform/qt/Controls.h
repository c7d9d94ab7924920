#pragma once

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <functional>

#include "platform/qt/Form.h"

namespace quendrel {

// A caption: left-aligned at the top of its box, opaque, in its own font.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  TLabel(TForm& owner, TBounds bounds, const QString& caption, const QFont& font);
};

// A single-line entry field with a single border and no length limit. Entered with Tab it
// selects its whole text, clicked it does not; Enter and Esc do nothing in it, nor do the
// arrow and page keys it has no use for. Holding a very long text, it shows its cursor without
// blinking.
class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  TEdit(TForm& owner, TBounds bounds, const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// A push button. While it has the focus it shows the default-button frame and Enter (without
// Shift, Ctrl or Alt) or Space clicks it; the arrow keys move the focus on, Right and Down to
// the next control in tab order, Left and Up to the previous one.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  TButton(TForm& owner, TBounds bounds, const QString& caption);

  // Runs at every click, inside the application's catch-all.
  std::function<void()> OnClick;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quendrel
