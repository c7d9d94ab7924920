#pragma once

#include <cstdint>

namespace quendrel {

// A colour as 0x00BBGGRR: red in the low byte, then green, then blue, top byte 0.
using TColor = std::uint32_t;

constexpr TColor RgbColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return TColor{red} | TColor{green} << 8 | TColor{blue} << 16;
}
constexpr std::uint8_t RedOf(TColor color) {
  return color & 0xFF;
}
constexpr std::uint8_t GreenOf(TColor color) {
  return color >> 8 & 0xFF;
}
constexpr std::uint8_t BlueOf(TColor color) {
  return color >> 16 & 0xFF;
}

constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlack = 0x000000;

// The window's background, where nothing has been drawn.
constexpr TColor clBtnFace = RgbColor(240, 240, 240);

}  // namespace quendrel
