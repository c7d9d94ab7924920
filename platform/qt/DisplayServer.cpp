#include "platform/qt/DisplayServer.h"

#include <cstdlib>

namespace quendrel {

namespace {

// The platform plugins that draw through a display server: "xcb" and the "wayland" family
// ("wayland", "wayland-egl", ...). The others (offscreen, vnc, eglfs, linuxfb, ...) need none.
bool DrawsThroughDisplayServer(std::string_view plugin) {
  return plugin == "xcb" || plugin.substr(0, 7) == "wayland";
}

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool LacksDisplayServer(std::string_view platforms, std::string_view display,
                        std::string_view waylandDisplay) {
  if (!display.empty() || !waylandDisplay.empty())
    return false;
  // Qt tries the plugins of the list in turn, "name:options" each, separated by ";"; one that
  // needs no display server would start.
  while (!platforms.empty()) {
    const std::string_view entry = platforms.substr(0, platforms.find(';'));
    const std::string_view plugin = entry.substr(0, entry.find(':'));
    if (!plugin.empty() && !DrawsThroughDisplayServer(plugin))
      return false;
    platforms.remove_prefix(entry.size() < platforms.size() ? entry.size() + 1 : entry.size());
  }
  return true;
}

bool LacksDisplayServer() {
  return LacksDisplayServer(Environment("QT_QPA_PLATFORM"), Environment("DISPLAY"),
                            Environment("WAYLAND_DISPLAY"));
}

}  // namespace quendrel
