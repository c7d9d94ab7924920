#include "mainwindow/WholeTitle.h"

#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

namespace quendrel {

// The window manager draws the title bar in a font and with buttons of its own, which the
// program cannot ask for: the title in the window's font made bold, with room for the icon
// and three buttons of the title bar's height, is what common ones need.
void ShowWholeTitle(QWidget& window) {
  QFont font = window.font();
  font.setBold(true);
  const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  const int needed = QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 4 * bar;
  window.setMinimumWidth(std::max(window.minimumWidth(), needed));
}

}  // namespace quendrel
