#include "renderer/ZoomPath.h"

#include <gtest/gtest.h>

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

// The step changes by the same factor from frame to frame, up to the rounding of each step to
// a double; and the pixel that shows the same point of the plane in both views shows it in
// every frame, to a small part of a pixel.
TEST(ZoomPath, ZoomsByOneFactorAFrameAboutThePointBothViewsShare) {
  for (const auto& [name, first, last, frames] : Paths) {
    SCOPED_TRACE(name);
    const TZoomPath path(first, last, frames);
    const long double factor =
        std::pow(static_cast<long double>(last.delta) / first.delta, 1.0L / (frames - 1));
    // The fixed pixel u: a0 + u·d0 = a1 + u·d1, and likewise for b.
    const long double u = (static_cast<long double>(last.a) - first.a) / (first.delta - last.delta);
    const long double v = (static_cast<long double>(last.b) - first.b) / (first.delta - last.delta);
    const long double pointA = first.a + u * first.delta;
    const long double pointB = first.b + v * first.delta;
    for (int frame = 0; frame + 1 < frames; ++frame) {
      SCOPED_TRACE(frame);
      const TView view = *path.View(frame);
      const TView next = *path.View(frame + 1);
      EXPECT_NEAR(static_cast<double>(next.delta / factor / view.delta), 1.0, 4 * DBL_EPSILON);
      // The rounding of a and b to doubles moves the point by up to half a unit of their last
      // place, a few pixels' worth where the step is as small as that.
      const auto pixelsOff = [](double start, double delta, long double at, long double point) {
        return std::fabs((start + at * delta - point) / delta);
      };
      const long double rounding =
          std::fmax(std::fabs(view.a), std::fabs(view.b)) * DBL_EPSILON / std::fabs(view.delta);
      EXPECT_LT(pixelsOff(view.a, view.delta, u, pointA), 1e-6 * std::fabs(u) + rounding);
      EXPECT_LT(pixelsOff(view.b, view.delta, v, pointB), 1e-6 * std::fabs(v) + rounding);
    }
  }
}

// Where the steps are equal there is no fixed point: the picture moves by the same number of
// pixels each frame. Where they differ by a hair, the fixed point lies a long way off and the
// centre moves, relative to the picture shown, by the same number of its pixels each frame.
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
    EXPECT_NEAR(static_cast<double>(stride), 600.0 / (Frames - 1), 1e-3);
    for (int frame = 1; frame + 1 < Frames; ++frame) {
      const TView view = *path.View(frame);
      const TView next = *path.View(frame + 1);
      EXPECT_NEAR(static_cast<double>((across(next) - across(view)) / view.delta),
                  static_cast<double>(stride), 1e-6)
          << frame;
      EXPECT_NEAR(static_cast<double>((down(next) - down(view)) / view.delta),
                  static_cast<double>(stride) * 400 / 600, 1e-5)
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

TEST(ZoomPath, AFrameViewIsTheNearestDoublesWhereTheyAreOffered) {
  EXPECT_EQ(FrameView(0.1L, -0.2L, 0.003L, 10, 20), (TView{0.1, -0.2, 0.003, 10, 20}));
  EXPECT_EQ(FrameView(1.0L + 0x1p-60L, 0, 1, 1, 1), (TView{1.0, 0, 1, 1, 1}));
  EXPECT_EQ(FrameView(2e308L, 0, 1, 1, 1), std::nullopt);
  EXPECT_EQ(FrameView(0, -2e308L, 1, 1, 1), std::nullopt);
  EXPECT_EQ(FrameView(0, 0, 1e-310L, 1, 1), std::nullopt);
  EXPECT_EQ(FrameView(0, 0, 0, 1, 1), std::nullopt);
}

}  // namespace
}  // namespace quendrel
