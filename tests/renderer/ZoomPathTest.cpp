#include "renderer/ZoomPath.h"

#include "renderer/ReadableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace quendrel {
namespace {

const TView Default{-2.3, -1.3, 0.005, 769, 559};

struct TPathCase {
  const char* name;
  TView first;
  TView last;
  int frames;
};

// Zooming in and out, with the point both views share inside the picture, off it, and on a
// picture a single pixel wide.
const TPathCase Paths[] = {
    {"in, about a point inside", Default, {-0.8, -0.2, 0.0001, 769, 559}, 30},
    {"out, about a point inside", {-0.8, -0.2, 0.0001, 769, 559}, Default, 30},
    {"in, about a point far off the picture", {0, 0, 0.01, 100, 80}, {5, 7, 0.008, 100, 80}, 12},
    {"in by 2^40, two frames", {-0.75, 0.1, 1e-3, 64, 48}, {-0.7, 0.11, 1e-3 / 0x1p40, 64, 48}, 2},
    {"a single pixel wide", {-1.5, -1, 0.01, 1, 200}, {-1.4, -0.5, 0.001, 1, 200}, 9},
    {"walking leftwards and upwards", {1, 1, -0.004, 50, 40}, {0.5, 0.7, -0.0001, 50, 40}, 20},
};

TEST(ZoomPath, StartsAndEndsExactlyOnTheViewsGiven) {
  for (const auto& [name, first, last, frames] : Paths) {
    SCOPED_TRACE(name);
    ASSERT_EQ(ZoomFault(first, last), TZoomFault::None);
    const TZoomPath path(first, last, frames);
    EXPECT_EQ(path.Frames(), frames);
    EXPECT_EQ(path.View(0), first);
    EXPECT_EQ(path.View(frames - 1), last);
    for (int frame = 0; frame < frames; ++frame) {
      const auto view = path.View(frame);
      ASSERT_TRUE(view);
      EXPECT_EQ(view->width, first.width);
      EXPECT_EQ(view->height, first.height);
    }
  }
}

// How far a frame may lie from the view its path aims at: it is the readable view of that aim,
// whose edges lie within a quarter of a pixel of the aim's, so that its step is off by at most
// half a pixel over the steps between them, and never by more than 1 %.
long double StepTolerance(const TView& view) {
  const int steps = std::max(view.width, view.height) - 2;
  return steps > 0 ? std::min(0.01L, 0.5L / steps) : 0.01L;
}

// The step changes by the same factor from frame to frame, up to the readable view's tolerance;
// and the pixel that shows the same point of the plane in both views shows it in every frame,
// within a quarter of a pixel where it lies on the picture.
TEST(ZoomPath, ZoomsByOneFactorAFrameAboutThePointBothViewsShare) {
  for (const auto& [name, first, last, frames] : Paths) {
    SCOPED_TRACE(name);
    const TZoomPath path(first, last, frames);
    const long double factor =
        std::pow(static_cast<long double>(last.delta) / first.delta, 1.0L / (frames - 1));
    const long double tolerance = StepTolerance(first);
    // The fixed pixel u: a0 + u·d0 = a1 + u·d1, and likewise for b.
    const long double u = (static_cast<long double>(last.a) - first.a) / (first.delta - last.delta);
    const long double v = (static_cast<long double>(last.b) - first.b) / (first.delta - last.delta);
    const long double pointA = first.a + u * first.delta;
    const long double pointB = first.b + v * first.delta;
    for (int frame = 0; frame + 1 < frames; ++frame) {
      SCOPED_TRACE(frame);
      const TView view = *path.View(frame);
      const TView next = *path.View(frame + 1);
      EXPECT_NEAR(static_cast<double>(next.delta / factor / view.delta), 1.0,
                  static_cast<double>(2 * tolerance) + 4 * DBL_EPSILON);
      // Off the picture the step's tolerance moves the point by as many pixels as it lies off;
      // the rounding of a and b to doubles moves it by up to half a unit of their last place,
      // a few pixels' worth where the step is as small as that.
      const auto pixelsOff = [](double start, double delta, long double at, long double point) {
        return std::fabs((start + at * delta - point) / delta);
      };
      const auto beyond = [](long double at, int pixels) {
        return std::max(0.0L, std::fabs(at - pixels / 2.0L) - pixels / 2.0L);
      };
      const long double rounding =
          std::fmax(std::fabs(view.a), std::fabs(view.b)) * DBL_EPSILON / std::fabs(view.delta);
      EXPECT_LT(pixelsOff(view.a, view.delta, u, pointA),
                0.25L + 2 * tolerance * beyond(u, view.width) + rounding);
      EXPECT_LT(pixelsOff(view.b, view.delta, v, pointB),
                0.25L + 2 * tolerance * beyond(v, view.height) + rounding);
    }
  }
}

// Where the steps are equal there is no fixed point: the picture moves by the same number of
// pixels each frame. Where they differ by a hair, the fixed point lies a long way off and the
// centre moves, relative to the picture shown, by the same number of its pixels each frame, to
// within the half pixel by which two readable frames may part from their aims.
TEST(ZoomPath, WithoutAFixedPointWithinReachTheCentreMovesSteadily) {
  const TView from{-1, -0.5, 0.001, 200, 100};
  const struct {
    const char* name;
    TView to;
  } cases[] = {
      {"equal steps", {-0.4, -0.1, 0.001, 200, 100}},
      {"steps a millionth apart", {-0.4, -0.1, 0.001 * (1 - 1e-6), 200, 100}},
      {"steps a part in 10^15 apart", {-0.4, -0.1, std::nextafter(0.001, 1.0), 200, 100}},
  };
  constexpr int Frames = 50;
  for (const auto& [name, to] : cases) {
    SCOPED_TRACE(name);
    const TZoomPath path(from, to, Frames);
    // The centre of the columns, or of the rows, the sweep computes.
    const auto centre = [](const TView& view, double start, int pixels) {
      return start + static_cast<long double>(view.delta) * (pixels - 2) / 2;
    };
    const auto across = [&](const TView& view) { return centre(view, view.a, view.width); };
    const auto down = [&](const TView& view) { return centre(view, view.b, view.height); };
    const TView second = *path.View(1);
    const long double stride = (across(second) - across(from)) / from.delta;
    EXPECT_NEAR(static_cast<double>(stride), 600.0 / (Frames - 1), 0.5);
    for (int frame = 1; frame + 1 < Frames; ++frame) {
      const TView view = *path.View(frame);
      const TView next = *path.View(frame + 1);
      EXPECT_NEAR(static_cast<double>((across(next) - across(view)) / view.delta),
                  600.0 / (Frames - 1), 0.5)
          << frame;
      EXPECT_NEAR(static_cast<double>((down(next) - down(view)) / view.delta), 400.0 / (Frames - 1),
                  0.5)
          << frame;
    }
  }
}

TEST(ZoomPath, NamesWhyTwoViewsCannotBeJoined) {
  EXPECT_EQ(ZoomFault(Default, {0, 0, 0.001, 769, 558}), TZoomFault::SizesDiffer);
  EXPECT_EQ(ZoomFault(Default, {0, 0, 0, 769, 559}), TZoomFault::StepNotNormal);
  EXPECT_EQ(ZoomFault({0, 0, 1e-310, 769, 559}, Default), TZoomFault::StepNotNormal);
  EXPECT_EQ(ZoomFault(Default, {0, 0, HUGE_VAL, 769, 559}), TZoomFault::StepNotNormal);
  EXPECT_EQ(ZoomFault(Default, {0, 0, -0.001, 769, 559}), TZoomFault::OppositeSteps);
  EXPECT_EQ(ZoomFault(Default, Default), TZoomFault::None);
}

TEST(ZoomPath, AFrameViewIsTheReadableViewOfTheNearestDoublesWhereTheyAreOffered) {
  EXPECT_EQ(FrameView(0.1L, -0.2L, 0.003L, 10, 20), (TView{0.1, -0.2, 0.003, 10, 20}));
  EXPECT_EQ(FrameView(1.0L + 0x1p-60L, 0, 1, 1, 1), (TView{1.0, 0, 1, 1, 1}));
  EXPECT_EQ(FrameView(2e308L, 0, 1, 1, 1), std::nullopt);
  EXPECT_EQ(FrameView(0, -2e308L, 1, 1, 1), std::nullopt);
  EXPECT_EQ(FrameView(0, 0, 1e-310L, 1, 1), std::nullopt);
  EXPECT_EQ(FrameView(0, 0, 0, 1, 1), std::nullopt);
  // Of the views within a quarter of a pixel, the one of fewest digits.
  EXPECT_EQ(
      FrameView(-0.30982944344706587L, 0.044999999999993406L, 0.0008078994614003597L, 769, 559),
      ReadableView(
          TView{-0.30982944344706587, 0.044999999999993406, 0.0008078994614003597, 769, 559}));
}

// Paths at the edge of the single range, which every coordinate of a sweep must stay within:
// whether the ends alone say that some frame would not be drawn whole, the check of every frame
// agrees.
TEST(ZoomPath, ItsEndsTellWhetherAFrameBetweenWouldNotBeDrawnWhole) {
  const struct {
    const char* name;
    TView first;
    TView last;
    int frames;
    bool whole;
  } cases[] = {
      {"all within", {3.3e38, 0, 1e34, 100, 80}, {3.2e38, 0, 1e33, 100, 80}, 50, true},
      {"zooming out to the edge", {3.3e38, 0, 1e30, 100, 80}, {3.3e38, 0, 9e34, 100, 80}, 50, true},
      {"zooming out past it", {3.3e38, 0, 1e30, 100, 80}, {3.3e38, 0, 2e35, 100, 80}, 50, false},
      {"zooming in from past it", {0, 3.3e38, 1e36, 60, 80}, {0, 3.3e38, 1e30, 60, 80}, 40, false},
      {"the default view", Default, {-0.74722, 0.1113, 2e-5, 769, 559}, 60, true},
  };
  for (const auto& [name, first, last, frames, whole] : cases) {
    SCOPED_TRACE(name);
    const TZoomPath path(first, last, frames);
    EXPECT_EQ(!FirstFrameNotDrawnWhole(path), whole);
    EXPECT_EQ(!EndNotDrawnWhole(path), whole);
  }
}

}  // namespace
}  // namespace quendrel
