#pragma once

#include "platform/core/Extended.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Form.h"
#include "platform/qt/PaintBox.h"

namespace quendrel {

// The program's one window: the drawing area, the three entry fields with their captions, and
// the Start button. The form owns its controls; they live as long as the window.
class TForm1 : public TForm {
  Q_OBJECT

 public:
  TForm1();

  TPaintBox* PaintBox1;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TButton* Button1;
  TEdit* Edit1;
  TEdit* Edit2;
  TEdit* Edit3;

  // The Start command: draws the region the three fields give onto the drawing area.
  void Button1Click();
};

// A field's whole current text as the extended value it stands for; see ReadFieldValue of a
// text.
Extended ReadFieldValue(const TEdit& field);

}  // namespace quendrel
