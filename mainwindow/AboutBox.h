#pragma once

#include <QString>
#include <QWidget>

namespace quendrel {

// What "Über Quendrel" says: the version, the licence, and what makes the pictures exact.
QString AboutText();

// Shows it in a box over the owner.
void ShowAbout(QWidget& owner);

}  // namespace quendrel
