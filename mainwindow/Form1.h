#pragma once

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

  // The Start command.
  void Button1Click();
};

}  // namespace quendrel
