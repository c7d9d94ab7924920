#pragma once

namespace quendrel {

// Whether the process may have one thread more than it has (a limit on the user's processes
// counts threads): one is started and ended at once.
bool CanStartAThread();

}  // namespace quendrel
