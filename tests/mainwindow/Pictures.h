#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/qt/PaintBox.h"

namespace quendrel {

// The picture quendrel-render draws from the three field texts, read with a decimal comma;
// a null image when it draws none.
QImage RenderedByTheTool(const QStringList& fieldTexts);

// Where two pictures first differ, or nothing when they are the same pixel for pixel. (Images
// read from a file carry a colour space that QImage's own comparison holds against them.)
QString FirstDifference(const QImage& actual, const QImage& expected);

// What the paint box shows on the screen.
QImage Shown(TPaintBox& paintBox);

}  // namespace quendrel
