/*
 * Pins the count-to-colour mapping and the numeric values of some of the colours it uses.
 */
#include "renderer/BandColor.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quendrel {
namespace {

TEST(BandColor, MapsEachBandOfTenToItsColour) {
  // Both ends of each band up to 99 are listed, so a boundary that is off by one fails: 19 must
  // still be green and 20 already olive. 100 is a band of its own.
  const std::vector<std::pair<int, TColor>> cases = {
      {1, clRed},   {9, clRed},   {10, clGreen},  {19, clGreen},  {20, clOlive}, {29, clOlive},
      {30, clNavy}, {39, clNavy}, {40, clYellow}, {49, clYellow}, {50, clTeal},  {59, clTeal},
      {60, clGray}, {69, clGray}, {70, clSilver}, {79, clSilver}, {80, clAqua},  {89, clAqua},
      {90, clLime}, {99, clLime}, {100, clBlack},
  };
  for (const auto& [count, color] : cases)
    EXPECT_EQ(BandColor(count), color) << count;
}

TEST(BandColor, UsesThePlainRgbValuesOfTheColourTable) {
  EXPECT_EQ(clOlive, RgbColor(128, 128, 0));
  EXPECT_EQ(clNavy, RgbColor(0, 0, 128));
  EXPECT_EQ(clTeal, RgbColor(0, 128, 128));
  EXPECT_EQ(clAqua, RgbColor(0, 255, 255));
  EXPECT_EQ(clBtnFace, 0xF0F0F0U);
}

}  // namespace
}  // namespace quendrel
