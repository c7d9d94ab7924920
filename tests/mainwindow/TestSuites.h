#pragma once

#include <QString>
#include <QWidget>

#include "mainwindow/Form1.h"

namespace quendrel {

// How long a test waits for what the event loop brings about: a moment on a quiet machine and
// many times that on a loaded one. The bound is only there so that a failing test ends.
constexpr int UnderAnyLoadMs = 120'000;

int RunLayoutTests(int argc, char** argv);
int RunKeyboardTests(int argc, char** argv);
int RunErrorBoxTests(int argc, char** argv);
int RunStartCommandTests(int argc, char** argv);
int RunBadInputTests(int argc, char** argv);
int RunSmallScreenTests(int argc, char** argv);
int RunIconTests(int argc, char** argv);
int RunNavigationTests(int argc, char** argv);
int RunClickTests(int argc, char** argv);
int RunPictureMenuTests(int argc, char** argv);
int RunGermanDialogsTests(int argc, char** argv);
int RunInfoPanelTests(int argc, char** argv);
int RunHelpTests(int argc, char** argv);
int RunHighResolutionSaveTests(int argc, char** argv);
int RunContinuousZoomTests(int argc, char** argv);
int RunSaveViewShownTests(int argc, char** argv);
int RunZoomLimitTests(int argc, char** argv);

// The control of the main window that its stored layout names.
inline QWidget* Control(TForm1& form, const QString& name) {
  const std::pair<const char*, QWidget*> controls[] = {
      {"PaintBox1", form.PaintBox1}, {"Label1", form.Label1},   {"Label2", form.Label2},
      {"Label3", form.Label3},       {"Button1", form.Button1}, {"Edit1", form.Edit1},
      {"Edit2", form.Edit2},         {"Edit3", form.Edit3}};
  for (const auto& [controlName, control] : controls)
    if (name == QLatin1String(controlName))
      return control;
  return nullptr;
}

}  // namespace quendrel
