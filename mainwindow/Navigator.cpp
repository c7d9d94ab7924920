#include "mainwindow/Navigator.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QShortcut>
#include <QWheelEvent>
#include <utility>

#include "mainwindow/AboutBox.h"
#include "mainwindow/ContinuousZoom.h"
#include "mainwindow/HelpWindow.h"
#include "mainwindow/HighResolutionSave.h"
#include "mainwindow/InfoPanel.h"
#include "mainwindow/SaveFileDialog.h"
#include "mainwindow/SavePicture.h"
#include "mainwindow/SaveZoomVideo.h"
#include "mainwindow/Shortcuts.h"
#include "platform/core/DecimalSeparator.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ReadFieldValue.h"
#include "platform/core/ShortestText.h"
#include "platform/core/Utf8.h"
#include "platform/qt/Application.h"
#include "platform/qt/Colors.h"
#include "renderer/ReadableView.h"

namespace quendrel {

namespace {

// A press and release no further apart than this is a click.
constexpr int ClickDistance = 3;
// The wheel reports eighths of a degree, 120 to a notch.
constexpr int WheelNotch = 120;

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

double FieldNumber(const QString& text) {
  return StoreDouble(ReadFieldValue(text.toStdString()));
}

QString FieldText(double value) {
  return QString::fromStdString(ShortestText(value, DecimalSeparator()).value_or(std::string()));
}

}  // namespace

TNavigator::TNavigator(TForm1& form)
    : form_(form),
      startCommand_(form.Button1->OnClick),
      band_(new QRubberBand(QRubberBand::Rectangle, form.PaintBox1)),
      panPreview_(new TPanPreview(*form.PaintBox1)),
      saveFolder_(QDir::currentPath()) {
  form_.Button1->OnClick = [this] { Start(); };
  qApp->installEventFilter(this);
  panel_ = new TInfoPanel(form_, *this);
  const auto shortcut = [this](QKeySequence keys, void (TNavigator::*action)()) {
    connect(new QShortcut(keys, &form_), &QShortcut::activated, this, action);
  };
  shortcut(BackKeys, &TNavigator::Back);
  shortcut(ForwardKeys, &TNavigator::Forward);
  shortcut(SaveKeys, &TNavigator::Save);
  shortcut(SaveLargeKeys, &TNavigator::SaveLarge);
  connect(new QShortcut(HelpKeys, &form_), &QShortcut::activated, this,
          [this] { ShowHelp(form_); });
  // Qt asks the filter installed last first: the zoom sees a held Ctrl before the navigator.
  continuousZoom_ = std::make_unique<TContinuousZoom>(form_, *this);
}

// The button starts as it did before.
TNavigator::~TNavigator() {
  form_.Button1->OnClick = startCommand_;
  delete panel_;
}

// The history holds each view once in a row: Start on the texts of the view shown adds none.
// Back and Forward move through it without adding; a new view drops the views ahead.
void TNavigator::Start() {
  const TViewTexts texts{form_.Edit1->text(), form_.Edit2->text(), form_.Edit3->text()};
  const auto goingTo = std::exchange(goingTo_, std::nullopt);
  // A Start that stops part of the way, once it has drawn, leaves a picture that no view gives:
  // its new columns on the left, the old picture on the right.
  const QImage before = form_.PaintBox1->Picture();
  try {
    startCommand_();
  } catch (...) {
    if (form_.PaintBox1->Picture() != before)
      pictureShowsView_ = false;
    throw;
  }
  pictureShowsView_ = true;
  shown_ = TView{FieldNumber(texts.a), FieldNumber(texts.b), FieldNumber(texts.delta),
                 form_.PaintBox1->width(), form_.PaintBox1->height()};
  shownTexts_ = {texts.a.toStdString(), texts.b.toStdString(), texts.delta.toStdString(),
                 Utf8Of(DecimalSeparator())};
  if (goingTo)
    current_ = *goingTo;
  else if (inMotion_)
    motionEnd_ = texts;
  else
    Remember(texts);
  emit Drawn();
}

void TNavigator::Remember(const TViewTexts& texts) {
  if (current_ < 0 || history_[static_cast<std::size_t>(current_)] != texts) {
    history_.resize(static_cast<std::size_t>(current_ + 1));
    history_.push_back(texts);
    ++current_;
  }
}

void TNavigator::BeginMotion() {
  inMotion_ = true;
}

void TNavigator::EndMotion() {
  inMotion_ = false;
  if (motionEnd_)
    Remember(*std::exchange(motionEnd_, std::nullopt));
}

// A field shows the beginning of a text too long for it, where its sign and first digits are.
void TNavigator::SetTexts(const TViewTexts& texts) {
  const std::pair<TEdit*, const QString*> fields[] = {
      {form_.Edit1, &texts.a}, {form_.Edit2, &texts.b}, {form_.Edit3, &texts.delta}};
  for (const auto& [field, text] : fields) {
    field->setText(*text);
    field->setCursorPosition(0);
  }
}

void TNavigator::Go(const std::optional<TView>& view) {
  if (!zoomLimit_.Allows(shown_, view))
    return;
  const QString a = FieldText(view->a), b = FieldText(view->b), delta = FieldText(view->delta);
  if (a.isEmpty() || b.isEmpty() || delta.isEmpty())
    return;
  SetTexts({a, b, delta});
  Application().Dispatch([this] { Start(); });
}

void TNavigator::GoTo(int entry) {
  const TViewTexts& texts = history_[static_cast<std::size_t>(entry)];
  SetTexts(texts);
  goingTo_ = entry;
  Application().Dispatch([this] { Start(); });
}

void TNavigator::Back() {
  if (CanGoBack())
    GoTo(static_cast<int>(current_ - 1));
}

void TNavigator::Forward() {
  if (CanGoForward())
    GoTo(static_cast<int>(current_ + 1));
}

void TNavigator::Save() {
  if (!shown_)
    return;
  const auto path = AskWhereToSave(form_, QStringLiteral("Bild speichern"), saveFolder_,
                                   QStringLiteral("PNG-Bilder (*.png)"), QStringLiteral("png"),
                                   QStringLiteral("quendrel.png"));
  if (!path)
    return;
  Application().Dispatch([this, &path] {
    RequirePngName(*path);
    SavePicture(form_.PaintBox1->Picture(),
                pictureShowsView_ ? std::optional(shownTexts_) : std::nullopt, *path);
    // The dialog opens next in the folder of the last picture saved, not of a save that failed.
    saveFolder_ = QFileInfo(*path).absolutePath();
  });
}

void TNavigator::SaveLarge() {
  if (shown_)
    SaveHighResolution(form_, *shown_, shownTexts_, saveFolder_);
}

void TNavigator::SaveZoom() {
  if (shown_)
    Application().Dispatch([this] {
      SaveZoomVideo(form_, history_.front(), history_[static_cast<std::size_t>(current_)],
                    form_.PaintBox1->size(), saveFolder_);
    });
}

// Watches the whole application, for the events of the window's widgets.
bool TNavigator::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &form_)
    return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // The mouse's back and forward buttons, anywhere in the window.
      const auto button = static_cast<QMouseEvent*>(event)->button();
      if (button == Qt::BackButton || button == Qt::ForwardButton) {
        button == Qt::BackButton ? Back() : Forward();
        return true;
      }
      break;
    }
    case QEvent::KeyPress:
      // Esc cancels a drag, wherever the keyboard's focus is.
      if (drag_ != TDrag::None && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        EndDrag();
        return true;
      }
      break;
    default:
      break;
  }
  return watched == form_.PaintBox1 && DrawingAreaEvent(event);
}

bool TNavigator::DrawingAreaEvent(QEvent* event) {
  if (!shown_)
    return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      Press(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseMove:
      Move(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonRelease:
      Release(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::Wheel:
      Wheel(*static_cast<QWheelEvent*>(event));
      return true;
    case QEvent::ContextMenu: {
      const auto& menu = *static_cast<QContextMenuEvent*>(event);
      if (drag_ == TDrag::None)
        ContextMenu(menu.pos(), menu.globalPos());
      return true;
    }
    default:
      return false;
  }
}

void TNavigator::Press(QMouseEvent& event) {
  if (drag_ != TDrag::None)
    return;
  if (event.button() == Qt::LeftButton)
    drag_ = TDrag::Zoom;
  else if (event.button() == Qt::MiddleButton)
    drag_ = TDrag::Pan;
  else
    return;
  dragFrom_ = dragTo_ = event.position().toPoint();
  panned_ = form_.PaintBox1->Picture();
}

void TNavigator::Move(QMouseEvent& event) {
  if (drag_ == TDrag::None)
    return;
  dragTo_ = event.position().toPoint();
  if (drag_ == TDrag::Pan) {
    static_cast<TPanPreview*>(panPreview_)->Show(panned_, dragTo_ - dragFrom_);
    return;
  }
  if ((dragTo_ - dragFrom_).manhattanLength() > ClickDistance) {
    band_->setGeometry(QRect(dragFrom_, dragTo_).normalized());
    band_->show();
  }
}

void TNavigator::Release(QMouseEvent& event) {
  const bool zoom = drag_ == TDrag::Zoom && event.button() == Qt::LeftButton;
  const bool pan = drag_ == TDrag::Pan && event.button() == Qt::MiddleButton;
  if (!zoom && !pan)
    return;
  dragTo_ = event.position().toPoint();
  const QPoint from = dragFrom_, to = dragTo_;
  EndDrag();
  const TView& view = *shown_;
  if (pan) {
    const QPoint moved = to - from;
    if (!moved.isNull())
      Go(ReadablePanned(view, moved.x(), moved.y()));
  } else if ((to - from).manhattanLength() <= ClickDistance) {
    Go(ReadableZoomed(view, from.x(), from.y(), 0.5));
  } else {
    Go(ReadableHolding(view, from.x(), from.y(), to.x(), to.y()));
  }
}

void TNavigator::EndDrag() {
  drag_ = TDrag::None;
  band_->hide();
  panPreview_->hide();
  panned_ = QImage();
}

// Notches are taken whole; a wheel that reports finer steps zooms once they add up to one.
void TNavigator::Wheel(QWheelEvent& event) {
  if (drag_ != TDrag::None)
    return;
  wheelTurn_ += event.angleDelta().y();
  const int notches = wheelTurn_ / WheelNotch;
  if (notches == 0)
    return;
  wheelTurn_ -= notches * WheelNotch;
  const QPoint at = event.position().toPoint();
  Go(ReadableZoomed(*shown_, at.x(), at.y(), ZoomFactor(WheelFactor, notches)));
}

void TNavigator::ContextMenu(QPoint at, QPoint global) {
  QMenu menu;
  menu.addAction(QStringLiteral("Herauszoomen"),
                 [this, at] { Go(ReadableZoomed(*shown_, at.x(), at.y(), 2.0)); });
  QAction* back = menu.addAction(QStringLiteral("Zurück"), this, &TNavigator::Back);
  back->setEnabled(CanGoBack());
  back->setShortcut(BackKeys);
  QAction* forward = menu.addAction(QStringLiteral("Vor"), this, &TNavigator::Forward);
  forward->setEnabled(CanGoForward());
  forward->setShortcut(ForwardKeys);
  menu.addSeparator();
  menu.addAction(QStringLiteral("Bild speichern…"), this, &TNavigator::Save)->setShortcut(SaveKeys);
  menu.addAction(QStringLiteral("Bild in hoher Auflösung speichern…"), this, &TNavigator::SaveLarge)
      ->setShortcut(SaveLargeKeys);
  menu.addAction(QStringLiteral("Zoomfahrt speichern…"), this, &TNavigator::SaveZoom);
  menu.addAction(QStringLiteral("Bild kopieren"),
                 [this] { QGuiApplication::clipboard()->setImage(form_.PaintBox1->Picture()); });
  menu.addSeparator();
  menu.addAction(QStringLiteral("Hilfe"), [this] { ShowHelp(form_); })->setShortcut(HelpKeys);
  menu.addAction(QStringLiteral("Über Quendrel"), [this] { ShowAbout(form_); });
  menu.exec(global);
}

}  // namespace quendrel
