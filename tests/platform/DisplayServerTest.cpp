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

// The displays a line names when none of them could be opened: the one each plugin of the
// list tries, or Qt's default ones, Wayland first.
TEST(DisplayServer, TheDisplaysNamedAreThoseQtTries) {
  const struct {
    const char* platforms;
    const char* display;
    const char* waylandDisplay;
    const char* named;
  } cases[] = {
      {"", ":99", "", "the X display ':99'"},
      {"", "garbage", "", "the X display 'garbage'"},
      {"", "", "nothing", "the Wayland display 'nothing'"},
      {"", ":1", "wayland-1", "the Wayland display 'wayland-1' or the X display ':1'"},
      {"xcb", ":2", "wayland-1", "the X display ':2'"},
      {"xcb:nograb", "", "wayland-1", "an X display (DISPLAY is not set)"},
      {"wayland-egl", ":0", "", "the Wayland display 'wayland-0' (WAYLAND_DISPLAY is not set)"},
      {"nonexistent", ":0", "",
       "a display through Qt's platform plugin 'nonexistent' (QT_QPA_PLATFORM)"},
      {"wayland;xcb", ":3", "w", "the Wayland display 'w' or the X display ':3'"},
      {";vnc:size=800x600;", "", "",
       "a display through Qt's platform plugin 'vnc' (QT_QPA_PLATFORM)"},
      // Every control character and quote escaped, so that the line stays one line.
      {"", "a\nb'c\\", "", "the X display 'a\\x0Ab\\x27c\\x5C'"},
      {"x\ty", "", "", "a display through Qt's platform plugin 'x\\x09y' (QT_QPA_PLATFORM)"},
  };
  for (const auto& [platforms, display, waylandDisplay, named] : cases)
    EXPECT_EQ(DisplaysNamed(platforms, display, waylandDisplay), named)
        << "QT_QPA_PLATFORM='" << platforms << "' DISPLAY='" << display << "' WAYLAND_DISPLAY='"
        << waylandDisplay << "'";
}

}  // namespace
}  // namespace quendrel
