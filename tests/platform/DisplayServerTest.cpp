#include "platform/qt/DisplayServer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quendrel {
namespace {

struct Environment {
  const char* platforms;  // QT_QPA_PLATFORM
  const char* display;
  const char* waylandDisplay;
  bool lacksServer;
};

void PrintTo(const Environment& environment, std::ostream* out) {
  *out << "QT_QPA_PLATFORM='" << environment.platforms << "' DISPLAY='" << environment.display
       << "' WAYLAND_DISPLAY='" << environment.waylandDisplay << "'";
}

class DisplayServer : public testing::TestWithParam<Environment> {};

TEST_P(DisplayServer, IsMissingOnlyWhereEveryPluginNeedsOneAndNoneIsNamed) {
  const Environment& environment = GetParam();
  EXPECT_EQ(
      LacksDisplayServer(environment.platforms, environment.display, environment.waylandDisplay),
      environment.lacksServer);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayServer,
    testing::Values(
        // Qt's default plugin, X or Wayland.
        Environment{"", "", "", true}, Environment{"", ":0", "", false},
        Environment{"", "", "wayland-0", false}, Environment{"", ":0", "wayland-0", false},
        // Plugins that draw through a display server, alone, with options, or in a list.
        Environment{"xcb", "", "", true}, Environment{"wayland", "", "", true},
        Environment{"wayland-egl", "", "", true}, Environment{"wayland;xcb", "", "", true},
        Environment{"xcb:nograb", "", "", true}, Environment{"xcb;", "", "", true},
        Environment{"xcb", ":1", "", false}, Environment{"wayland", "", "wayland-1", false},
        // Plugins that need no display server, where any of them may be tried.
        Environment{"offscreen", "", "", false}, Environment{"vnc:size=800x600", "", "", false},
        Environment{"eglfs", "", "", false}, Environment{"linuxfb", "", "", false},
        Environment{"minimal", "", "", false}, Environment{"wayland;offscreen", "", "", false},
        Environment{"xcb;vnc", "", "", false}));

}  // namespace
}  // namespace quendrel
