#include "platform/qt/Controls.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>
#include <limits>

#include "platform/qt/Application.h"

namespace quendrel {

TLabel::TLabel(TForm& owner, TBounds bounds, const QString& caption, const QFont& font)
    : QLabel(caption) {
  setFont(font);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setAutoFillBackground(true);
  owner.InsertControl(*this, bounds);
}

namespace {

// A single-line field takes of a text pasted or dropped into it the part up to its first line
// break, as a terminal's copy of a number brings one after it. Every insertion passes here with
// the cursor behind what was inserted; typing brings no line break, so one before the cursor
// begins the rest of a paste, which goes from there to the cursor. A tab stays what it is.
class TFirstLineOnly : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& position) const override {
    const qsizetype lineBreak = input.indexOf(LineBreak);
    if (lineBreak < 0)
      return Acceptable;
    const qsizetype end = lineBreak < position ? position : input.size();
    input.remove(lineBreak, end - lineBreak);
    position = static_cast<int>(lineBreak);
    return Acceptable;
  }

 private:
  static inline const QRegularExpression LineBreak{QStringLiteral("[\\n\\r]")};
};

}  // namespace

// QLineEdit already selects all on Tab and Shift+Tab but not on a click, and leaves Enter and
// Esc to its parent, where nothing handles them.
TEdit::TEdit(TForm& owner, TBounds bounds, const QString& text) : QLineEdit(text) {
  setMaxLength(std::numeric_limits<int>::max());
  setValidator(new TFirstLineOnly(this));
  // The text control's timer blinks the cursor (see eventFilter).
  for (QObject* child : children())
    if (child->inherits("QWidgetLineControl"))
      child->installEventFilter(this);
  // The field's panel covers all of it, so a paint left out leaves what was drawn before.
  setAttribute(Qt::WA_OpaquePaintEvent);
  owner.InsertControl(*this, bounds);
}

// A key the field leaves unused goes on to the form, which scrolls with the arrow and page
// keys and would take the field out of sight.
void TEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      event->accept();
      break;
    default:
      break;
  }
}

// At every blink the field's text control measures its text up to the cursor, to know where to
// repaint the cursor, which with a long text costs as much as the text is long, twice a second.
// While the text is that long, the blink's timer is left unanswered: the cursor stays as last
// drawn, and the idle field costs nothing.
bool TEdit::eventFilter(QObject* watched, QEvent* event) {
  constexpr qsizetype LongText = 32767;
  return event->type() == QEvent::Timer && watched != this && text().size() > LongText;
}

TButton::TButton(TForm& owner, TBounds bounds, const QString& caption) : QPushButton(caption) {
  // Outside a dialog only an auto-default button leaves room for the default-button frame.
  setAutoDefault(true);
  owner.InsertControl(*this, bounds);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (OnClick)
      Application().Dispatch(OnClick);
  });
}

void TButton::focusInEvent(QFocusEvent* event) {
  setDefault(true);
  QPushButton::focusInEvent(event);
}

void TButton::focusOutEvent(QFocusEvent* event) {
  setDefault(false);
  QPushButton::focusOutEvent(event);
}

void TButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        event->ignore();
      else
        click();
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      focusNextChild();
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      focusPreviousChild();
      return;
    default:
      QPushButton::keyPressEvent(event);
  }
}

}  // namespace quendrel
