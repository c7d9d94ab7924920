#pragma once

#include <string_view>

namespace quendrel {

// Whether Qt, started with the platform plugins that QT_QPA_PLATFORM lists (its own default,
// X or Wayland, where the list is empty), would need an X or Wayland display server although
// the environment names none: neither DISPLAY nor WAYLAND_DISPLAY is set. Qt aborts the
// process then, before any window exists.
bool LacksDisplayServer(std::string_view platforms, std::string_view display,
                        std::string_view waylandDisplay);

// The same for this process's environment.
bool LacksDisplayServer();

}  // namespace quendrel
