#pragma once

#include <string>

#include "picturefile/OutputFile.h"

namespace quendrel {

// The box's text for a file that could not be written: "'PATH' kann nicht geschrieben werden:
// reason", the reason in German where the system's own English words would tell a user
// nothing, as for the threads that the process may not have.
std::string WriteFailure(const TWriteError& error);

}  // namespace quendrel
