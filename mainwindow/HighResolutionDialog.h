#pragma once

#include <QSize>
#include <QWidget>
#include <optional>

namespace quendrel {

// Asks for the size to save the picture at in high resolution: 2, 4, 8 or 16 times its pixels
// in each direction, or a width and a height of one's own, which keep the picture's
// proportions as either is changed, and show the factor's size while one is chosen. A side of 0
// is refused, and the dialog stays open. Nothing where the question is cancelled.
std::optional<QSize> AskForHighResolution(QWidget& owner, QSize picture);

// Where a side of the size is 0, says in the error box that no picture has it; whether it did.
bool RefuseEmptySize(QSize size);

// The most pixels a side may have here: a picture of 65536 × 65536 takes a few minutes on a
// few cores, and its bands 48 MiB.
inline constexpr int MostHighResolutionSide = 65536;

}  // namespace quendrel
