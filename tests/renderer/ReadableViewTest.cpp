#include "renderer/ReadableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/ShortestText.h"
#include "platform/core/TextToFloat.h"
#include "tests/oracle/MpfrOracle.h"

namespace quendrel {
namespace {

const TView Default{-2.3, -1.3, 0.005, 769, 559};
const TView Seahorse{-0.7525, 0.12, 3e-6, 769, 559};
const TView Deep{-0.749616, 0.1002765, 1e-9, 769, 559};
const TView Mirrored{0.3, 0.2, -0.001, 400, 300};  // walked leftwards and upwards
const TView Typed{-0.74961600000000012, 0.10027650000000003, 1.2345678901234567e-6, 769, 559};
constexpr Extended WheelNotch =
    ExtendedFromBits(0x3FFE, 0xB504F333F9DE6484);  // the window's 1/√2 a notch

// The part of pixel index ≥ 1 as the sweep reaches it, in the MPFR model of its additions.
double SweptPart(double first, double delta, int index) {
  return *oracle::SweptPart(first, delta, index);
}

// The significant digits of the text a field gets for the number.
int Digits(double value) {
  const std::string text = *ShortestText(value, U',');
  // Not text.find('E'): GCC 12 warns falsely of an over-read there.
  const std::string mantissa(text.begin(), std::find(text.begin(), text.end(), 'E'));
  const auto first = mantissa.find_first_of("123456789");
  if (first == std::string::npos)
    return 1;
  return static_cast<int>(std::count_if(mantissa.begin() + static_cast<std::ptrdiff_t>(first),
                                        mantissa.end(),
                                        [](char c) { return c >= '0' && c <= '9'; }));
}

int Digits(const TView& view) {
  return Digits(view.a) + Digits(view.b) + Digits(view.delta);
}

enum class TKind { Click, Wheel, ZoomOut, Drag, Pan };

struct TAction {
  const char* name;
  TView view;
  TKind kind;
  int x0, y0, x1 = 0, y1 = 0;  // the pixel, the rectangle's corners, or the move
  int notches = 1;
  int aimedDigits;  // what the three texts of the aimed view take, and of the readable one
  int digits;
};

std::optional<TView> Aimed(const TAction& action) {
  switch (action.kind) {
    case TKind::Click:
      return ViewZoomed(action.view, action.x0, action.y0, Extended(0.5));
    case TKind::Wheel:
      return ViewZoomed(action.view, action.x0, action.y0, ZoomFactor(WheelNotch, action.notches));
    case TKind::ZoomOut:
      return ViewZoomed(action.view, action.x0, action.y0, Extended(2.0));
    case TKind::Drag:
      return ViewHolding(action.view, action.x0, action.y0, action.x1, action.y1);
    case TKind::Pan:
      return ViewPanned(action.view, action.x0, action.y0);
  }
  return std::nullopt;
}

std::optional<TView> Readable(const TAction& action) {
  switch (action.kind) {
    case TKind::Click:
      return ReadableZoomed(action.view, action.x0, action.y0, Extended(0.5));
    case TKind::Wheel:
      return ReadableZoomed(action.view, action.x0, action.y0,
                            ZoomFactor(WheelNotch, action.notches));
    case TKind::ZoomOut:
      return ReadableZoomed(action.view, action.x0, action.y0, Extended(2.0));
    case TKind::Drag:
      return ReadableHolding(action.view, action.x0, action.y0, action.x1, action.y1);
    case TKind::Pan:
      return ReadablePanned(action.view, action.x0, action.y0);
  }
  return std::nullopt;
}

// The points of the rectangle a drag must hold, as the old view's sweep reaches its corners.
struct TBox {
  double left, right, top, bottom;
};
TBox Rectangle(const TAction& action) {
  const TView& view = action.view;
  const auto clampX = [&](int x) { return std::clamp(x, 0, view.width - 1); };
  const auto clampY = [&](int y) { return std::clamp(y, 0, view.height - 1); };
  const double x0 = *ColumnPart(view, clampX(action.x0)), x1 = *ColumnPart(view, clampX(action.x1));
  const double y0 = *RowPart(view, clampY(action.y0)), y1 = *RowPart(view, clampY(action.y1));
  return {std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
}

bool Between(double first, double last, double value) {
  return std::min(first, last) <= value && value <= std::max(first, last);
}

// Whether a view keeps the tolerance: each edge's point, as the MPFR model of the sweep's
// additions reaches it, within a quarter of the aimed step of the aimed view's; the step
// within 1 % of it, of the same sign; a drag's rectangle held; a pan's step kept.
bool KeepsTheTolerance(const TAction& action, const TView& aimed, const TView& view) {
  const long double quarter = std::fabs(static_cast<long double>(aimed.delta)) / 4;
  const auto near = [&](double x, double y) { return std::fabs((long double)x - y) <= quarter; };
  const int lastX = aimed.width - 1, lastY = aimed.height - 1;
  const double right = SweptPart(view.a, view.delta, lastX);
  const double bottom = SweptPart(view.b, view.delta, lastY);
  if (!near(view.a, aimed.a) || !near(view.b, aimed.b) ||
      !near(right, SweptPart(aimed.a, aimed.delta, lastX)) ||
      !near(bottom, SweptPart(aimed.b, aimed.delta, lastY)))
    return false;
  if (std::fabs((long double)view.delta - aimed.delta) > std::fabs(aimed.delta) / 100.0L ||
      std::signbit(view.delta) != std::signbit(aimed.delta))
    return false;
  if (action.kind == TKind::Pan && view.delta != aimed.delta)
    return false;
  if (action.kind == TKind::Drag) {
    const TBox box = Rectangle(action);
    for (const double x : {box.left, box.right})
      if (!Between(view.a, right, x))
        return false;
    for (const double y : {box.top, box.bottom})
      if (!Between(view.b, bottom, y))
        return false;
  }
  return true;
}

// The numbers with fewer significant digits than value next to it: value rounded to each
// shorter length, and one unit of the last digit either side of that, read as a field reads.
std::vector<double> ShorterNumbers(double value) {
  std::vector<double> shorter;
  if (value == 0)
    return shorter;
  for (int digits = 1; digits < Digits(value); ++digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    const std::string written = text;
    const auto e = written.find('e');
    std::string mantissa = written.substr(0, e);
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    const long long whole = std::stoll(mantissa);
    const int power = std::stoi(written.substr(e + 1)) - (digits - 1);
    for (const long long neighbour : {whole - 1, whole, whole + 1}) {
      const std::string candidate = std::to_string(neighbour) + "E" + std::to_string(power);
      shorter.push_back(static_cast<double>(*TextToFloat(candidate, U'.')));
    }
    shorter.push_back(0);
  }
  return shorter;
}

class ReadableViewTest : public testing::TestWithParam<TAction> {};

// The readable view keeps the tolerance, takes the digits the table says where the aimed view
// takes up to 51, and none of its three numbers could be written with fewer digits while the
// other two stay.
TEST_P(ReadableViewTest, KeepsTheToleranceAndSavesDigits) {
  const TAction& action = GetParam();
  const auto aimed = Aimed(action);
  const auto readable = Readable(action);
  ASSERT_TRUE(aimed && readable);
  EXPECT_EQ(readable->width, aimed->width);
  EXPECT_EQ(readable->height, aimed->height);
  EXPECT_TRUE(KeepsTheTolerance(action, *aimed, *readable));
  const int digits = Digits(*readable);
  EXPECT_EQ(Digits(*aimed), action.aimedDigits);
  EXPECT_EQ(digits, action.digits)
      << *ShortestText(readable->a, U',') << " " << *ShortestText(readable->b, U',') << " "
      << *ShortestText(readable->delta, U',');
  for (double TView::*number : {&TView::a, &TView::b, &TView::delta}) {
    for (const double shorter : ShorterNumbers((*readable).*number)) {
      TView other = *readable;
      other.*number = shorter;
      EXPECT_FALSE(KeepsTheTolerance(action, *aimed, other))
          << *ShortestText(shorter, U',') << " in place of "
          << *ShortestText((*readable).*number, U',');
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ReadableViewTest,
    testing::Values(
        TAction{"click in the middle", Default, TKind::Click, 461, 261, 0, 0, 1, 35, 7},
        TAction{"click at the top left", Default, TKind::Click, 1, 1, 0, 0, 1, 6, 6},
        TAction{"click at the bottom right", Default, TKind::Click, 768, 558, 0, 0, 1, 34, 7},
        TAction{"wheel, one notch in", Default, TKind::Wheel, 200, 300, 0, 0, 1, 48, 11},
        TAction{"wheel, three notches in", Default, TKind::Wheel, 650, 90, 0, 0, 3, 51, 11},
        TAction{"wheel, two notches out", Default, TKind::Wheel, 10, 20, 0, 0, -2, 34, 9},
        TAction{"zoom out", Default, TKind::ZoomOut, 100, 400, 0, 0, 1, 35, 9},
        TAction{"drag near the middle", Default, TKind::Drag, 401, 270, 521, 360, 1, 50, 9},
        TAction{"drag from bottom right to top left", Default, TKind::Drag, 400, 260, 300, 200, 1,
                48, 12},
        TAction{"drag beyond the edges", Default, TKind::Drag, 700, 500, 900, 700, 1, 50, 15},
        TAction{"drag of a thin strip", Default, TKind::Drag, 100, 300, 600, 302, 1, 50, 11},
        TAction{"pan", Default, TKind::Pan, -50, -20, 0, 0, 1, 34, 6},
        TAction{"pan right and down", Default, TKind::Pan, 33, 7, 0, 0, 1, 9, 9},
        TAction{"click deep in", Seahorse, TKind::Click, 123, 456, 0, 0, 1, 34, 15},
        TAction{"drag deep in", Deep, TKind::Drag, 10, 10, 60, 40, 1, 49, 26},
        TAction{"click on a mirrored view", Mirrored, TKind::Click, 10, 20, 0, 0, 1, 9, 9},
        TAction{"drag on a mirrored view", Mirrored, TKind::Drag, 10, 20, 110, 70, 1, 49, 11},
        // The rectangle's edge is the double of a short decimal (0,12, -2,29), which holds it.
        TAction{"drag from the top row deep in", Seahorse, TKind::Drag, 460, 1, 493, 45, 1, 50, 12},
        TAction{"drag from a column whose point is short", Default, TKind::Drag, 3, 14, 145, 117, 1,
                49, 12},
        // The additions take the top row to -0,27000000000000579, which b = -0,27 leaves out.
        TAction{"drag from a row the additions take just past -0,27", Default, TKind::Drag, 635,
                422, 526, 207, 1, 50, 11},
        TAction{"pan of texts typed long", Typed, TKind::Pan, 5, -9, 0, 0, 1, 50, 30}),
    [](const testing::TestParamInfo<TAction>& row) {
      std::string name = row.param.name;
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
      return name;
    });

// A rectangle dragged near the middle of the default view: the exact view that holds it has
// texts of 17 digits each; the readable one still holds it, so b stays below its top row's
// point 0,044999999999993406.
TEST(ReadableView, ADragNearTheMiddleGetsShortTexts) {
  const auto aimed = ViewHolding(Default, 401, 270, 521, 360);
  const auto readable = ReadableHolding(Default, 401, 270, 521, 360);
  ASSERT_TRUE(aimed && readable);
  EXPECT_EQ(*ShortestText(aimed->a, U','), "-0,30982944344706587");
  EXPECT_EQ(*ShortestText(aimed->b, U','), "0,044999999999993406");
  EXPECT_EQ(*ShortestText(aimed->delta, U','), "0,0008078994614003597");
  EXPECT_EQ(*ShortestText(readable->a, U','), "-0,31");
  EXPECT_EQ(*ShortestText(readable->b, U','), "0,04499");
  EXPECT_EQ(*ShortestText(readable->delta, U','), "0,000808");
}

// At the edge of the single range, a view a fraction of a pixel from one that Start draws whole
// may reach beyond the range: here the shorter a of each aimed view would take the last point of
// its sweep past FLT_MAX + 2¹⁰³. The readable view is then one that Start draws whole, still
// within the tolerance.
TEST(ReadableView, AtTheEdgeOfTheSingleRangeItIsAViewStartDrawsWhole) {
  const struct {
    TAction action;
    double shorterA;
  } cases[] = {
      {{"pan to the left", {2.6338e38, 0, 1e35, 769, 559}, TKind::Pan, -1, 0, 0, 0, 1, 19, 19},
       2.635e38},
      {{"a click", {1.0688e38, 0, 4e35, 769, 559}, TKind::Click, 400, 279, 0, 0, 1, 33, 33},
       1.867e38},
  };
  for (const auto& [action, shorterA] : cases) {
    SCOPED_TRACE(action.name);
    const auto aimed = Aimed(action);
    const auto readable = Readable(action);
    ASSERT_TRUE(aimed && readable);
    TView shorter = *aimed;
    shorter.a = shorterA;
    ASSERT_TRUE(KeepsTheTolerance(action, *aimed, shorter));
    ASSERT_FALSE(Offered(shorter));
    EXPECT_TRUE(Offered(*readable));
    EXPECT_TRUE(KeepsTheTolerance(action, *aimed, *readable));
    EXPECT_EQ(Digits(*aimed), action.aimedDigits);
    EXPECT_EQ(Digits(*readable), action.digits);
  }
}

TEST(ReadableView, NothingAimedIsNothingReadable) {
  EXPECT_EQ(ReadableView(std::nullopt), std::nullopt);
  EXPECT_EQ(ReadableZoomed({0, 0, 3e-308, 769, 559}, 400, 300, Extended(0.5)), std::nullopt);
  EXPECT_EQ(ReadableHolding({0, 0, 3 * 2.2250738585072014e-308, 769, 559}, 10, 10, 12, 11),
            std::nullopt);
}

}  // namespace
}  // namespace quendrel
