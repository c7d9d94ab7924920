#pragma once

#include <QEventLoopLocker>
#include <QObject>
#include <QProgressDialog>
#include <QWidget>

namespace quendrel {

// The window while a save works beside its progress dialog. The dialog blocks nothing, so that
// the window manager's close still reaches the window, which a modal dialog would swallow; the
// window takes no other input meanwhile. Its close cancels the save and, once the save has
// ended and left no file, ends the program, as a close does at any other time.
class TWindowWhileSaving : public QObject {
 public:
  TWindowWhileSaving(QWidget& window, QProgressDialog& progress);
  ~TWindowWhileSaving() override;
  TWindowWhileSaving(const TWindowWhileSaving&) = delete;
  TWindowWhileSaving& operator=(const TWindowWhileSaving&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QProgressDialog& progress_;
  // The program ends when its window has closed, but not before the save has stopped: its
  // nested event loop must outlive the close.
  QEventLoopLocker running_;
};

}  // namespace quendrel
