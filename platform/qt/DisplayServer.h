#pragma once

#include <string>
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

// The displays that Qt, started with the platform plugins that QT_QPA_PLATFORM lists, tries to
// open, as the words of a line that tells none of them could be opened: "the X display ':99'",
// "the Wayland display 'wayland-1' or the X display ':0'", "a display through Qt's platform
// plugin 'vnc' (QT_QPA_PLATFORM)". The names are quoted with every control character escaped,
// so that the line stays one line.
std::string DisplaysNamed(std::string_view platforms, std::string_view display,
                          std::string_view waylandDisplay);

// The same for this process's environment.
std::string DisplaysNamed();

}  // namespace quendrel
