#pragma once

#include <QIcon>

namespace quendrel {

// The program's icon: the icon theme's "quendrel" where one is installed, else the same
// picture built into the program, so that the window shows it also when run from the build
// tree.
QIcon ProgramIcon();

}  // namespace quendrel
