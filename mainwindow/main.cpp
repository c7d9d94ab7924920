#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "mainwindow/Form1.h"
#include "mainwindow/Navigator.h"
#include "platform/qt/Application.h"
#include "platform/qt/DisplayOpening.h"
#include "platform/qt/DisplayServer.h"
#include "platform/qt/SpareThread.h"

namespace {

// The program takes no arguments and ignores any it is given, but for --help and --version:
// the first of these is answered with one line on the standard output, before anything of
// the window exists, so that it needs no display. Returns the exit code when it was answered.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const char* line = argument == "--help"      ? "Usage: quendrel (takes no arguments)\n"
                       : argument == "--version" ? "quendrel " QUENDREL_VERSION "\n"
                                                 : nullptr;
    if (!line)
      continue;
    if (std::fputs(line, stdout) >= 0 && std::fflush(stdout) == 0)
      return 0;
    std::fprintf(stderr, "quendrel: cannot write the standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv))
    return *answered;
  // Without a display Qt would abort; the user learns instead what is missing and what draws
  // without one.
  if (quendrel::LacksDisplayServer()) {
    std::fputs(
        "quendrel: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY "
        "is set); quendrel-render draws a view into a PNG file without one\n",
        stderr);
    return 1;
  }
  // Qt reads the display's events on a thread of its own; without it the window would show
  // and never answer.
  if (!quendrel::CanStartAThread()) {
    std::fputs(
        "quendrel: the window needs a thread to read the display's events, and no thread can be "
        "started (the user's processes are limited); quendrel-render draws a view into a PNG "
        "file on the one thread there is\n",
        stderr);
    return 1;
  }
  // Saving a picture beyond the file size limit fails with EFBIG and is told in the error box,
  // instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // A display that does not answer, or a platform plugin that Qt cannot load, would end the
  // program with Qt's abort as well; the user learns instead which display it could not open.
  quendrel::TDisplayOpening opening("quendrel: cannot open " + quendrel::DisplaysNamed() +
                                    " to show the window on; quendrel-render draws a view into "
                                    "a PNG file without one\n");
  quendrel::TApplication application(argc, argv);
  opening.Opened();
  // Installed, the executable is named in lower case, as Linux names them; its boxes then bear
  // the program's name as its window writes it. Under any other name, the name gives the title.
  if (application.Title() == QLatin1String("quendrel"))
    application.SetTitle(QStringLiteral("Quendrel"));
  const quendrel::TNavigator navigator(application.CreateForm<quendrel::TForm1>());
  return application.Run();
}
