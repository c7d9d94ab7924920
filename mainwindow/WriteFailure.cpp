/*
 * Builds the German sentence from a write error's path and reason, replacing the reason only for
 * EAGAIN.
 */
#include "mainwindow/WriteFailure.h"

#include <cerrno>

namespace quendrel {

std::string WriteFailure(const TWriteError& error) {
  const std::string reason =
      error.SystemError() == EAGAIN
          ? "das System lässt keinen weiteren Thread zu (die Prozesse des Benutzers sind begrenzt)"
          : error.Reason();
  return "'" + error.Path() + "' kann nicht geschrieben werden: " + reason;
}

}  // namespace quendrel
