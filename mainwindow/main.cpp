#include <cstdio>

#include "mainwindow/Form1.h"
#include "platform/qt/Application.h"
#include "platform/qt/DisplayServer.h"

int main(int argc, char* argv[]) {
  // Without a display Qt would abort; the user learns instead what is missing and what draws
  // without one.
  if (quendrel::LacksDisplayServer()) {
    std::fputs(
        "quendrel: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY "
        "is set); quendrel-render draws a view into a PNG file without one\n",
        stderr);
    return 1;
  }
  quendrel::TApplication application(argc, argv);
  application.CreateForm<quendrel::TForm1>();
  return application.Run();
}
