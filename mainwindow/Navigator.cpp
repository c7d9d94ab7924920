#include "mainwindow/Navigator.h"

#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <utility>

#include "mainwindow/ContinuousZoom.h"
#include "mainwindow/HelpWindow.h"
#include "mainwindow/HighResolutionSave.h"
#include "mainwindow/InfoPanel.h"
#include "mainwindow/MouseGestures.h"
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

namespace quendrel {

namespace {

double FieldNumber(const QString& text) {
  return StoreDouble(ReadFieldValue(text.toStdString()));
}

QString FieldText(double value) {
  return QString::fromStdString(ShortestText(value, DecimalSeparator()).value_or(std::string()));
}

// A save that draws the view again would not draw the picture shown where a Start stopped part
// of the way: its new columns on the left, the old picture on the right.
[[noreturn]] void RefuseToDrawAgain() {
  throw Exception(
      "Start hat das Bild nur zum Teil gezeichnet: Es zeigt keine ganze Ansicht, die sich neu "
      "zeichnen ließe. „Bild speichern…“ speichert es, wie es ist");
}

}  // namespace

TNavigator::TNavigator(TForm1& form)
    : form_(form),
      startCommand_(form.Button1->OnClick),
      mouse_(std::make_unique<TMouseGestures>(form, *this)),
      saveFolder_(QDir::currentPath()) {
  form_.Button1->OnClick = [this] { Start(); };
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
                                   QStringLiteral("quendrel.png"), RequirePngName);
  if (!path)
    return;
  Application().Dispatch([this, &path] {
    SavePicture(form_.PaintBox1->Picture(),
                pictureShowsView_ ? std::optional(shownTexts_) : std::nullopt, *path);
    // The dialog opens next in the folder of the last picture saved, not of a save that failed.
    saveFolder_ = QFileInfo(*path).absolutePath();
  });
}

void TNavigator::SaveLarge() {
  if (!shown_)
    return;
  if (!pictureShowsView_)
    Application().Dispatch(RefuseToDrawAgain);
  else
    SaveHighResolution(form_, *shown_, shownTexts_, saveFolder_);
}

void TNavigator::SaveZoom() {
  if (!shown_)
    return;
  Application().Dispatch([this] {
    if (!pictureShowsView_)
      RefuseToDrawAgain();
    const TViewTexts shown{QString::fromStdString(shownTexts_.a),
                           QString::fromStdString(shownTexts_.b),
                           QString::fromStdString(shownTexts_.delta)};
    SaveZoomVideo(form_, history_.front(), shown, form_.PaintBox1->size(), saveFolder_);
  });
}

}  // namespace quendrel
