#pragma once

#include <QColor>
#include <QRgb>

#include "platform/core/Color.h"

namespace quendrel {

// Our colours are 0x00BBGGRR; Qt's pixels are 0xAARRGGBB.
inline QRgb ToQRgb(TColor color) {
  return qRgb(RedOf(color), GreenOf(color), BlueOf(color));
}

inline QColor ToQColor(TColor color) {
  return QColor(ToQRgb(color));
}

}  // namespace quendrel
