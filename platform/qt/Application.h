#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/qt/Form.h"
#include "platform/qt/RegionalSettings.h"

namespace quendrel {

// The application title an executable's path gives: the file name without its directory, cut
// at its first ".", every character from the second on lower-cased, the first left as it is.
QString ApplicationTitle(const QString& executablePath);

// The one application object of the process: its title, the regional settings, its forms, the
// message loop, and the catch-all that shows an error escaping an event handler in the error
// box. The program takes no arguments: Qt is given the program's name alone, so that none of
// its own options (-qwindowtitle, -qwindowgeometry, -style, -reverse, ...) changes a window.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int argc, char** argv);

  // Creates a form, hidden; the first one created is the main form.
  template <typename Form>
  Form& CreateForm() {
    auto form = std::make_unique<Form>();
    Form& created = *form;
    forms_.push_back(std::move(form));
    return created;
  }
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // The title of the error boxes: the executable's name as ApplicationTitle gives it, unless
  // the program gives itself another.
  const QString& Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  // Shows the main form and handles messages until it is closed; returns the exit code.
  int Run();

  // Runs an event handler inside the catch-all: an error that escapes it ends the handling of
  // this one event and is shown in the error box, an EAbort silently; the loop goes on. The
  // error is caught here, in our own code, because Qt's widget libraries are built without
  // exception support and unwinding through them would skip their clean-ups.
  template <typename Handler>
  void Dispatch(Handler&& handler) {
    try {
      std::forward<Handler>(handler)();
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
      ShowException(error);
    }
  }

  void ShowException(const std::exception& error);

 private:
  // What Qt is given of the command line, which must outlive the application object.
  static int& NameOnly(int argc, char** argv);
  static inline int qtArgumentCount_ = 0;
  static inline char* qtArguments_[2] = {};

  QString title_;
  TRegionalSettings regionalSettings_;
  // Destroyed before the rest of the application object, as widgets must be.
  std::vector<std::unique_ptr<TForm>> forms_;
};

// The application object of the running process.
TApplication& Application();

}  // namespace quendrel
