#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "picturefile/PngView.h"

namespace quendrel {

// Writes the drawing area's picture to path as a PNG that carries the view it shows, or no
// view where it shows none, with the writer quendrel-render writes with: whole or not at all.
// Raises an Exception, whose message names the file in the window's words, where it cannot be
// written.
void SavePicture(const QImage& picture, const std::optional<TPngView>& view, const QString& path);

}  // namespace quendrel
