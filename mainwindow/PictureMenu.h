#pragma once

#include <QPoint>

#include "mainwindow/Form1.h"

namespace quendrel {

class TNavigator;

// The drawing area's menu, opened at a point of the picture shown: it zooms out by 2 about
// that point, goes back and forward, saves, copies, and shows the help and the box about the
// program. Each entry shows its key, where it has one.
void ShowPictureMenu(TForm1& form, TNavigator& navigator, QPoint at, QPoint global);

}  // namespace quendrel
