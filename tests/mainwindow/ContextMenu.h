#pragma once

#include <QMenu>
#include <QPoint>
#include <QString>
#include <functional>

#include "platform/qt/PaintBox.h"

namespace quendrel {

// Opens the drawing area's menu at the point and hands it to use while it is open; false
// where no menu opened.
bool WithTheMenu(TPaintBox& area, QPoint at, const std::function<void(QMenu&)>& use);

// Opens the menu, closes it and triggers its entry of that text, as a click on it would;
// false where the menu has no such entry.
bool ChooseFromTheMenu(TPaintBox& area, QPoint at, const QString& entry);

}  // namespace quendrel
