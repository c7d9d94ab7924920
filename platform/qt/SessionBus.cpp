#include <dlfcn.h>

#include <QDBusConnection>
#include <cstdio>

#include "platform/qt/SpareThread.h"

// Qt reaches the session bus through a thread of its own and waits for that thread for ever
// where it cannot be started, as under a limit on the user's processes: its accessibility bridge
// asks for the bus when the first label gets its text, and the window would never appear. The
// program's executable defines this function in Qt's place, so that Qt's libraries call it:
// where no thread can be started at the first call, the program goes without the bus, with the
// connection that is not connected, which Qt itself gives where there is no bus, and says so.
// Once Qt's thread runs, it serves every later call.
QDBusConnection QDBusConnection::sessionBus() {
  using TSessionBus = QDBusConnection (*)();
  static const TSessionBus qtsOwn = [] {
    if (quendrel::CanStartAThread())
      return reinterpret_cast<TSessionBus>(dlsym(RTLD_NEXT, "_ZN15QDBusConnection10sessionBusEv"));
    std::fputs(
        "quendrel: no thread can be started beside the window's and the display's; the "
        "window runs without the accessibility bridge, and screen readers do not see it\n",
        stderr);
    return TSessionBus(nullptr);
  }();
  return qtsOwn ? qtsOwn() : QDBusConnection(QString());
}
