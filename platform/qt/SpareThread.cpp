#include "platform/qt/SpareThread.h"

#include <system_error>
#include <thread>

namespace quendrel {

bool CanStartAThread() {
  try {
    std::thread([] {}).join();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace quendrel
