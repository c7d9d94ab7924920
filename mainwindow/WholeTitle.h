#pragma once

#include <QWidget>

namespace quendrel {

// Makes the window at least as wide as its title bar needs to show its whole title: a dialog's
// layout sizes it to its contents, and a title longer than those is cut with "…".
void ShowWholeTitle(QWidget& window);

}  // namespace quendrel
