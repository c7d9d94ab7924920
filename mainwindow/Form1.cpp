#include "mainwindow/Form1.h"

#include <string>

#include "mainwindow/ProgramIcon.h"
#include "mainwindow/SweepSettings.h"
#include "platform/core/ReadFieldValue.h"
#include "renderer/SweepRegion.h"

namespace quendrel {

namespace {

QFont MsSansSerif(int pixelHeight) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(pixelHeight);
  return font;
}

}  // namespace

// The stored layout, in pixels of the client area. Each caption stands left of its field:
// Edit1 holds the real part a of the left edge, Edit2 the imaginary part b of the top edge,
// Edit3 the distance delta between neighbouring pixels.
TForm1::TForm1()
    : TForm(QStringLiteral("Quendrel"), {81, 221, 973, 628}, MsSansSerif(11)),
      PaintBox1(new TPaintBox(*this, {8, 10, 769, 559})),
      Label1(new TLabel(*this, {812, 29, 53, 20}, QStringLiteral("Wert, a"), MsSansSerif(16))),
      Label2(new TLabel(*this, {812, 78, 53, 20}, QStringLiteral("Wert, b"), MsSansSerif(16))),
      Label3(new TLabel(*this, {828, 127, 36, 20}, QStringLiteral("delta"), MsSansSerif(16))),
      Button1(new TButton(*this, {864, 226, 80, 31}, QStringLiteral("Start"))),
      Edit1(new TEdit(*this, {876, 27, 61, 24}, QStringLiteral("-2,3"))),
      Edit2(new TEdit(*this, {876, 76, 61, 24}, QStringLiteral("-1,3"))),
      Edit3(new TEdit(*this, {876, 126, 61, 24}, QStringLiteral("0,005"))) {
  setWindowIcon(ProgramIcon());
  SetTabOrder({Button1, Edit1, Edit2, Edit3});
  Button1->OnClick = [this] { Button1Click(); };
}

Extended ReadFieldValue(const TEdit& field) {
  const std::string text = field.text().toStdString();
  return ReadFieldValue(text);
}

// The fields are read in a fixed order, and each value is held against the double range only
// where it is stored: so a command fails, if it does, on a rejected a, an a beyond the double
// range, a rejected b, a rejected delta, a delta beyond the double range, then, at the first
// column, a b beyond the double range. Nothing here catches an error; the pixels drawn before
// one stay.
void TForm1::Button1Click() {
  const double a = StoreDouble(ReadFieldValue(*Edit1));
  static_cast<void>(ReadFieldValue(*Edit2));  // only tested here; every column reads it anew
  const double delta = StoreDouble(ReadFieldValue(*Edit3));
  SweepRegion(a, [this] { return StoreDouble(ReadFieldValue(*Edit2)); }, delta, PaintBox1->Canvas(),
              {.kernel = SweepKernel(), .threads = SweepThreads()});
}

}  // namespace quendrel
