#include "mainwindow/PanDrag.h"

#include <QPainter>

#include "platform/qt/Colors.h"
#include "renderer/ReadableView.h"

namespace quendrel {

// The old picture moved along with the pointer while the middle button drags it; the
// picture itself stays as it is until the new view is drawn.
class TPanPreview : public QWidget {
 public:
  explicit TPanPreview(QWidget& area) : QWidget(&area) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
  }

  void Show(const QImage& picture, QPoint offset) {
    picture_ = picture;
    offset_ = offset;
    setGeometry(parentWidget()->rect());
    show();
    update();
  }

  void Hide() {
    hide();
    picture_ = QImage();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(clBtnFace));
    painter.drawImage(offset_, picture_);
  }

 private:
  QImage picture_;
  QPoint offset_;
};

TPanDrag::TPanDrag(TPaintBox& area) : area_(area), preview_(new TPanPreview(area)) {}

void TPanDrag::Press(QPoint at) {
  from_ = at;
  picture_ = area_.Picture();
}

void TPanDrag::Move(QPoint at) {
  if (from_)
    preview_->Show(picture_, at - *from_);
}

std::optional<TView> TPanDrag::Release(QPoint at, const TView& shown) {
  const QPoint moved = at - *from_;
  Cancel();
  if (moved.isNull())
    return std::nullopt;
  return ReadablePanned(shown, moved.x(), moved.y());
}

void TPanDrag::Cancel() {
  from_.reset();
  picture_ = QImage();
  preview_->Hide();
}

}  // namespace quendrel
