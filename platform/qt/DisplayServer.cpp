#include "platform/qt/DisplayServer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quendrel {

namespace {

bool IsXPlugin(std::string_view plugin) {
  return plugin == "xcb";
}

// "wayland", "wayland-egl", ...
bool IsWaylandPlugin(std::string_view plugin) {
  return plugin.substr(0, 7) == "wayland";
}

// The platform plugins that draw through a display server: "xcb" and the "wayland" family. The
// others (offscreen, vnc, eglfs, linuxfb, ...) need none.
bool DrawsThroughDisplayServer(std::string_view plugin) {
  return IsXPlugin(plugin) || IsWaylandPlugin(plugin);
}

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Qt tries the plugins of the list in turn, "name:options" each, separated by ";".
std::vector<std::string_view> Plugins(std::string_view platforms) {
  std::vector<std::string_view> plugins;
  while (!platforms.empty()) {
    const std::string_view entry = platforms.substr(0, platforms.find(';'));
    const std::string_view plugin = entry.substr(0, entry.find(':'));
    if (!plugin.empty())
      plugins.push_back(plugin);
    platforms.remove_prefix(entry.size() < platforms.size() ? entry.size() + 1 : entry.size());
  }
  return plugins;
}

// A name from the environment between quotes, a control character (a line break among them) or
// a quote as \xNN.
std::string Quoted(std::string_view name) {
  std::string quoted = "'";
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F || c == '\'' || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string XDisplay(std::string_view display) {
  return display.empty() ? "an X display (DISPLAY is not set)" : "the X display " + Quoted(display);
}

// Wayland's client library connects to "wayland-0" where WAYLAND_DISPLAY names none.
std::string WaylandDisplay(std::string_view waylandDisplay) {
  return waylandDisplay.empty() ? "the Wayland display 'wayland-0' (WAYLAND_DISPLAY is not set)"
                                : "the Wayland display " + Quoted(waylandDisplay);
}

}  // namespace

bool LacksDisplayServer(std::string_view platforms, std::string_view display,
                        std::string_view waylandDisplay) {
  if (!display.empty() || !waylandDisplay.empty())
    return false;
  // One plugin that needs no display server would start.
  for (const std::string_view plugin : Plugins(platforms))
    if (!DrawsThroughDisplayServer(plugin))
      return false;
  return true;
}

bool LacksDisplayServer() {
  return LacksDisplayServer(Environment("QT_QPA_PLATFORM"), Environment("DISPLAY"),
                            Environment("WAYLAND_DISPLAY"));
}

// Without a list, Qt tries Wayland where WAYLAND_DISPLAY is set, then X.
std::string DisplaysNamed(std::string_view platforms, std::string_view display,
                          std::string_view waylandDisplay) {
  std::vector<std::string> named;
  for (const std::string_view plugin : Plugins(platforms)) {
    if (IsXPlugin(plugin))
      named.push_back(XDisplay(display));
    else if (IsWaylandPlugin(plugin))
      named.push_back(WaylandDisplay(waylandDisplay));
    else
      named.push_back("a display through Qt's platform plugin " + Quoted(plugin) +
                      " (QT_QPA_PLATFORM)");
  }
  if (named.empty()) {
    if (!waylandDisplay.empty())
      named.push_back(WaylandDisplay(waylandDisplay));
    if (!display.empty() || named.empty())
      named.push_back(XDisplay(display));
  }
  std::string words = named.front();
  for (std::size_t i = 1; i < named.size(); ++i)
    words += " or " + named[i];
  return words;
}

std::string DisplaysNamed() {
  return DisplaysNamed(Environment("QT_QPA_PLATFORM"), Environment("DISPLAY"),
                       Environment("WAYLAND_DISPLAY"));
}

}  // namespace quendrel
