#include "platform/qt/ErrorBox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace quendrel {

namespace {

// A label's plain text wrapped to the label's width as a message box wraps it, at word
// boundaries, and also within a word wider than the label, which the label itself would let
// run off the box's edge. It draws the text in the label's place once it is laid out.
class TWrappedText : public QObject {
 public:
  explicit TWrappedText(QLabel& label) : QObject(&label), label_(label) {}

  // Lays the text out to the width given, no further down than the height given; returns the
  // height its lines take, and how much of the text they hold.
  int Wrap(const QString& text, int width, int heightLimit, qsizetype& laidOut) {
    // The label breaks lines where the text has line breaks, draws a carriage return as a
    // space and expands tabs.
    QString drawn = text;
    drawn.replace(u'\n', QChar::LineSeparator).replace(u'\r', u' ');
    layout_.setText(drawn);
    layout_.setFont(label_.font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The label's tab stops: every eight widths of an "x".
    option.setTabStopDistance(8 * label_.fontMetrics().horizontalAdvance(u'x'));
    layout_.setTextOption(option);
    qreal height = 0;
    laidOut = 0;
    layout_.beginLayout();
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
      line.setLineWidth(width);
      if (height + line.height() > heightLimit) {
        // Only what fits is drawn; the line that does not is left out.
        line.setNumColumns(0);
        break;
      }
      line.setPosition(QPointF(0, height));
      height += line.height();
      laidOut = line.textStart() + line.textLength();
    }
    layout_.endLayout();
    return qCeil(height);
  }

  // From now on the label shows the text as laid out last.
  void Show() {
    if (!shown_)
      label_.installEventFilter(this);
    shown_ = true;
    label_.update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &label_ || event->type() != QEvent::Paint)
      return false;
    QPainter painter(&label_);
    painter.setClipRect(label_.contentsRect());
    for (int i = 0; i < layout_.lineCount(); ++i) {
      const QTextLine line = layout_.lineAt(i);
      if (line.textLength() > 0)
        line.draw(&painter, label_.contentsRect().topLeft());
    }
    return true;
  }

 private:
  QLabel& label_;
  QTextLayout layout_;
  bool shown_ = false;
};

// A message box that wraps its text to its width, and never grows beyond the screen. The
// messages quote field texts, which have no length limit; a box taller than the screen would
// hide its OK button and the end of the sentence, so a quoted text too long for the screen is
// shortened in its middle, where an ellipsis stands for what is left out, and the words around
// it stay whole. A message that quotes nothing is shortened so as a whole.
class TErrorBox : public QMessageBox {
 public:
  TErrorBox(QWidget* owner, const QString& caption, const QString& text)
      : QMessageBox(QMessageBox::Critical, caption, QString(), QMessageBox::Ok, owner) {
    setTextFormat(Qt::PlainText);
    label_ = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label_) {
      setText(text);
      return;
    }
    wrapped_ = new TWrappedText(*label_);
    // The quoted text runs from the first character, a quote, to the last quote.
    const qsizetype closing = text.startsWith(u'\'') ? text.lastIndexOf(u'\'') : 0;
    if (closing > 0) {
      before_ = text.left(1);
      quoted_ = text.mid(1, closing - 1);
      after_ = text.mid(closing);
    } else {
      quoted_ = text;
    }
    ShowKept(Kept());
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
  // The message with kept characters of the quoted text, half from its beginning and half from
  // its end, and an ellipsis between them; the whole message where that is all of it.
  QString Shortened(qsizetype kept) const {
    if (kept >= quoted_.size())
      return before_ + quoted_ + after_;
    return before_ + quoted_.left(kept - kept / 2) + u'…' + quoted_.right(kept / 2) + after_;
  }

  void ShowKept(qsizetype kept) {
    kept_ = std::min(kept, quoted_.size());
    setText(Shortened(kept_));
  }

  // A label measures the whole of its text, which takes seconds for a megabyte: it is given
  // only as much of a quoted text as the screen's whole area holds. Texts keeping twice as
  // many characters each time are laid out to the screen's size until one does not fit, so
  // that a text's length beyond that costs nothing. No line holds more characters than it is
  // wide in pixels but characters that draw nothing, which are cut at that many unmeasured.
  qsizetype Kept() {
    const QSize room = screen()->availableGeometry().size();
    const qsizetype lines = room.height() / std::max(1, QFontMetrics(label_->font()).height()) + 1;
    const qsizetype most = lines * std::max(1, room.width());
    for (qsizetype kept = 4096;; kept *= 2) {
      if (kept >= quoted_.size() && quoted_.size() <= most)
        return quoted_.size();
      if (kept >= most)
        return most;
      const QString shown = Shortened(kept);
      qsizetype laidOut = 0;
      wrapped_->Wrap(shown, room.width(), room.height(), laidOut);
      if (laidOut < shown.size())
        return kept;
    }
  }

  // The box is as wide as Qt's own rule for message boxes makes it, within the screen; its
  // text is wrapped to that width, and shortened where it would make the box taller than the
  // screen.
  void FitOnScreen(int frame) {
    if (!label_)
      return;
    const QSize room = screen()->availableGeometry().size() - QSize(frame, frame);
    // A shorter text may give a narrower box, so the text is wrapped again after a cut.
    for (int round = 0; round < 3; ++round) {
      if (width() > room.width())
        setFixedWidth(room.width());
      layout()->activate();
      const int around = height() - label_->height();
      const QString full = text();
      qsizetype laidOut = 0;
      const int needed =
          wrapped_->Wrap(full, label_->contentsRect().width(), room.height() - around, laidOut);
      if (laidOut < full.size()) {
        ShowKept(MostKept(room.height() - around));
        continue;
      }
      if (needed > label_->height()) {
        label_->setMinimumHeight(needed);
        setFixedSize(width(), layout()->hasHeightForWidth()
                                  ? layout()->totalHeightForWidth(width())
                                  : layout()->totalMinimumSize().height());
        wrapped_->Show();
      }
      return;
    }
  }

  // The most characters of the quoted text, fewer than are kept now, whose message the lines
  // hold within the height, found by halving the range.
  qsizetype MostKept(int heightLimit) {
    qsizetype fits = 0;
    qsizetype fitsNot = kept_;
    while (fitsNot - fits > 1) {
      const qsizetype middle = fits + (fitsNot - fits) / 2;
      const QString shown = Shortened(middle);
      qsizetype laidOut = 0;
      wrapped_->Wrap(shown, label_->contentsRect().width(), heightLimit, laidOut);
      (laidOut == shown.size() ? fits : fitsNot) = middle;
    }
    return fits;
  }

  // Centred over its owner, a large box could still reach beyond the screen's edges.
  void KeepOnScreen(int frame) {
    const QRect screen = this->screen()->availableGeometry();
    const QSize outer = minimumSize() + QSize(frame, frame);
    const int right = std::max(screen.left(), screen.left() + screen.width() - outer.width());
    const int bottom = std::max(screen.top(), screen.top() + screen.height() - outer.height());
    move(std::clamp(x(), screen.left(), right), std::clamp(y(), screen.top(), bottom));
  }

  QLabel* label_ = nullptr;
  TWrappedText* wrapped_ = nullptr;
  QString before_;  // the message around the quoted text
  QString quoted_;
  QString after_;
  qsizetype kept_ = 0;  // characters of the quoted text in the text shown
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
