#pragma once

#include <QKeySequence>

namespace quendrel {

// The window's keys, as its shortcuts take them and its menu shows them.
inline const QKeySequence BackKeys{Qt::ALT | Qt::Key_Left};
inline const QKeySequence ForwardKeys{Qt::ALT | Qt::Key_Right};
inline const QKeySequence SaveKeys{Qt::CTRL | Qt::Key_S};
inline const QKeySequence SaveLargeKeys{Qt::CTRL | Qt::SHIFT | Qt::Key_S};
inline const QKeySequence HelpKeys{Qt::Key_F1};

}  // namespace quendrel
