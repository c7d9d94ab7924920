#pragma once

#include <QStringList>

#include "mainwindow/Form1.h"
#include "mainwindow/Navigator.h"

namespace quendrel {

// The window with its navigator, as the program makes them.
struct TNavigatedWindow {
  TForm1 form;
  TNavigator navigator{form};

  // Shows the window; whether it became the active one.
  bool Show();

  // Writes the texts into the fields and clicks Start; whether it drew without an error box.
  bool Start(const QStringList& fields = {"-2,3", "-1,3", "0,005"});
};

}  // namespace quendrel
