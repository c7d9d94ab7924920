#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include "mainwindow/Navigator.h"

namespace quendrel {

// Asks for a video file, a length in seconds and a size, and writes the zoom from one view to
// another there, at 30 frames a second, with the list of its frames' views beside it
// (FILE.views), as quendrel-render writes them. A progress dialog shows how far it has come and
// can cancel it; a cancelled or failed video leaves no file. The dialogs open in folder, which
// becomes the folder chosen. Raises an Exception, worded for the error box, where the video
// cannot be made or written.
void SaveZoomVideo(QWidget& parent, const TViewTexts& from, const TViewTexts& to, QSize size,
                   QString& folder);

}  // namespace quendrel
