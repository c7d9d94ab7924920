#pragma once

#include <QWidget>

namespace quendrel {

// Shows the short help beside the window: the fields, Start, the mouse and the keys, saving,
// the limit of precision. There is one help window for the owner; showing it again raises it.
void ShowHelp(QWidget& owner);

}  // namespace quendrel
