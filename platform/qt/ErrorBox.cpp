#include "platform/qt/ErrorBox.h"

#include <algorithm>

#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

namespace quendrel {

namespace {

// A message box that never grows beyond the screen. The messages quote field texts, which
// have no length limit; a box taller than the screen would hide its OK button, so its text is
// shown as far as it fits and ends with an ellipsis.
class TErrorBox : public QMessageBox {
 public:
  TErrorBox(QWidget* owner, const QString& caption, const QString& text)
      : QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner) {
    setTextFormat(Qt::PlainText);
  }

 protected:
  // The box fixes its size from its text when it is shown and again at every change of text.
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    // Room for the window manager's frame around the box.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    FitOnScreen(frame);
    adjustPosition(parentWidget());
    KeepOnScreen(frame);
  }

 private:
  void FitOnScreen(int frame) {
    const QSize room = screen()->availableGeometry().size() - QSize(frame, frame);
    if (FitsIn(room))
      return;
    const QString full = text();
    qsizetype fits = 0;
    qsizetype tooLong = full.size();
    while (tooLong - fits > 1) {
      const qsizetype middle = fits + (tooLong - fits) / 2;
      setText(full.left(middle) + u'…');
      (FitsIn(room) ? fits : tooLong) = middle;
    }
    setText(full.left(fits) + u'…');
    FitsIn(room);
  }

  // Narrows the box to the room where it is wider, and tells whether its height fits then.
  bool FitsIn(QSize room) {
    if (minimumWidth() > room.width()) {
      const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(room.width())
                                                       : minimumHeight();
      setFixedSize(room.width(), height);
    }
    return minimumHeight() <= room.height();
  }

  // Centred over its owner, a large box could still reach beyond the screen's edges.
  void KeepOnScreen(int frame) {
    const QRect screen = this->screen()->availableGeometry();
    const QSize outer = minimumSize() + QSize(frame, frame);
    const int right = std::max(screen.left(), screen.left() + screen.width() - outer.width());
    const int bottom = std::max(screen.top(), screen.top() + screen.height() - outer.height());
    move(std::clamp(x(), screen.left(), right), std::clamp(y(), screen.top(), bottom));
  }
};

}  // namespace

QString ErrorBoxText(const QString& message) {
  if (message.isEmpty() || message.back().unicode() <= 0x2E)
    return message;
  return message + u'.';
}

void ShowErrorBox(QWidget* owner, const QString& caption, const QString& message) {
  TErrorBox box(owner, caption, ErrorBoxText(message));
  box.exec();
}

}  // namespace quendrel
