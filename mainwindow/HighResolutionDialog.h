#pragma once

#include <QSize>
#include <QWidget>
#include <optional>

namespace quendrel {

// Asks for the size to save the picture at in high resolution: 2, 4, 8 or 16 times its pixels
// in each direction, or a width and a height of one's own, which keep the picture's
// proportions as either is changed. Nothing where the question is cancelled.
std::optional<QSize> AskForHighResolution(QWidget& owner, QSize picture);

// The most pixels a side may have here: a picture of 65536 × 65536 takes a few minutes on a
// few cores, and its bands 48 MiB.
inline constexpr int MostHighResolutionSide = 65536;

}  // namespace quendrel
