#pragma once

#include <QString>
#include <QWidget>

#include "picturefile/PngView.h"
#include "renderer/ViewGeometry.h"

namespace quendrel {

// Saves the view shown, read from the texts given, as a PNG of a size the user chooses (see
// AskForHighResolution): the same region of the plane, a and b as they are and delta divided
// as the size grows, named in the PNG by the shortest text of the new delta, as
// quendrel-render --scale draws it. The picture is drawn a band at a time on all cores while
// it is written, as quendrel-render writes it, on a thread of its own, while a dialog shows
// how far it has come and can cancel it. The file appears whole or not at all: a save that is
// cancelled or fails leaves none. The file dialog opens in folder and keeps the one chosen.
// Failures are shown in the error box.
void SaveHighResolution(QWidget& owner, const TView& view, const TPngView& texts, QString& folder);

}  // namespace quendrel
