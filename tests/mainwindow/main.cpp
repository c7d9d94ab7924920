#include <cstring>
#include <string_view>
#include <utility>

#include "platform/qt/Application.h"
#include "tests/mainwindow/TestSuites.h"

namespace {

using TSuite = int (*)(int, char**);

// The suites for a screen the window fits, each under the name that --suite takes.
constexpr std::pair<std::string_view, TSuite> Suites[] = {
    {"Layout", quendrel::RunLayoutTests},
    {"Keyboard", quendrel::RunKeyboardTests},
    {"ErrorBox", quendrel::RunErrorBoxTests},
    {"StartCommand", quendrel::RunStartCommandTests},
    {"BadInput", quendrel::RunBadInputTests},
    {"Icon", quendrel::RunIconTests},
    {"Navigation", quendrel::RunNavigationTests},
    {"Clicks", quendrel::RunClickTests},
    {"PictureMenu", quendrel::RunPictureMenuTests},
    {"GermanDialogs", quendrel::RunGermanDialogsTests},
    {"InfoPanel", quendrel::RunInfoPanelTests},
    {"Help", quendrel::RunHelpTests},
    {"HighResolutionSave", quendrel::RunHighResolutionSaveTests},
    {"ContinuousZoom", quendrel::RunContinuousZoomTests},
    {"SaveViewShown", quendrel::RunSaveViewShownTests},
    {"ZoomLimit", quendrel::RunZoomLimitTests},
};

}  // namespace

// The suites run under the program's own application object, as the window does: on a
// screen the window fits, every one of them or, given --suite=NAME first, that one alone; or,
// given --small-screen first, the suite for a screen it does not fit, where the stored place
// and size the other suites expect cannot hold. Qt Test's own arguments follow.
int main(int argc, char* argv[]) {
  quendrel::TApplication application(argc, argv);
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--small-screen") {
    argv[1] = argv[0];
    return quendrel::RunSmallScreenTests(argc - 1, argv + 1) == 0 ? 0 : 1;
  }
  std::string_view only;
  if (first.starts_with("--suite=")) {
    only = first.substr(std::strlen("--suite="));
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  int failures = 0;
  int run = 0;
  for (const auto& [name, suite] : Suites)
    if (only.empty() || name == only) {
      failures += suite(argc, argv);
      ++run;
    }
  return failures == 0 && run > 0 ? 0 : 1;
}
