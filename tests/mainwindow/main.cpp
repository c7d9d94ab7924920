#include <cstring>

#include "platform/qt/Application.h"
#include "tests/mainwindow/TestSuites.h"

// The suites run under the program's own application object, as the window does: on a
// screen the window fits, or, given --small-screen first, the suite for a screen it does not
// fit, where the stored place and size the other suites expect cannot hold.
int main(int argc, char* argv[]) {
  quendrel::TApplication application(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--small-screen") == 0) {
    argv[1] = argv[0];
    return quendrel::RunSmallScreenTests(argc - 1, argv + 1) == 0 ? 0 : 1;
  }
  int failures = 0;
  for (auto suite :
       {quendrel::RunLayoutTests, quendrel::RunKeyboardTests, quendrel::RunErrorBoxTests,
        quendrel::RunStartCommandTests, quendrel::RunBadInputTests, quendrel::RunIconTests,
        quendrel::RunNavigationTests, quendrel::RunGermanDialogsTests, quendrel::RunInfoPanelTests,
        quendrel::RunHelpTests, quendrel::RunHighResolutionSaveTests,
        quendrel::RunContinuousZoomTests})
    failures += suite(argc, argv);
  return failures == 0 ? 0 : 1;
}
