#include "platform/qt/Application.h"
#include "tests/mainwindow/TestSuites.h"

// The suites run under the program's own application object, as the window does.
int main(int argc, char* argv[]) {
  quendrel::TApplication application(argc, argv);
  int failures = 0;
  for (auto suite :
       {quendrel::RunLayoutTests, quendrel::RunKeyboardTests, quendrel::RunErrorBoxTests,
        quendrel::RunStartCommandTests, quendrel::RunBadInputTests, quendrel::RunIconTests})
    failures += suite(argc, argv);
  return failures == 0 ? 0 : 1;
}
