/*
 * Fills a raster with the escape counts of a view in several ways that can be timed against one
 * another. The loops written out here go column by column, restart the imaginary part at view.b
 * for each column and reach the next point by adding delta again and again. The x87 and software
 * sweeps step with Advance, the plain double ones with ordinary addition. The two SIMD sweeps
 * share one column loop and differ in the function that counts a column, while the kernel and
 * options sweeps hand the whole view to the renderer.
 */
#include "Renderers.h"

#include <vector>

#include "renderer/Advance.h"
#include "renderer/EscapeCount.h"
#include "renderer/EscapeStep.h"
#include "renderer/SweepRegion.h"

namespace quendrel::bench {

namespace {

// Returns how many steps were taken before the test failed, or MaxIterations if it did not fail.
int DoubleEscapeCount(double cr, double ci) {
  double x = 0;
  double y = 0;
  int i = 0;
  while (i < MaxIterations && x * x + y * y < SquaredEscapeRadius) {
    ++i;
    const double t = x * x - y * y + cr;
    y = 2 * x * y + ci;
    x = t;
  }
  return i;
}

}  // namespace

void X87Sweep(const TView& view, TCountRaster& counts) {
  double cr = view.a;
  for (int column = 1; column <= view.width; ++column) {
    double ci = view.b;
    for (int row = 1; row <= view.height; ++row) {
      counts.SetCount(column, row, EscapeCount(cr, ci));
      ci = Advance(ci, view.delta);
    }
    cr = Advance(cr, view.delta);
  }
}

// Differs from X87Sweep only in the counting function, so the points are the same.
void SoftwareSweep(const TView& view, TCountRaster& counts) {
  double cr = view.a;
  for (int column = 1; column <= view.width; ++column) {
    double ci = view.b;
    for (int row = 1; row <= view.height; ++row) {
      counts.SetCount(column, row, SoftEscapeCount(cr, ci));
      ci = Advance(ci, view.delta);
    }
    cr = Advance(cr, view.delta);
  }
}

// The sweep takes b as a callable; this one gives the same value at each call.
void KernelSweep(TEscapeKernel kernel, const TView& view, TCountRaster& counts) {
  SweepCountsWith(
      kernel, view.a, [&] { return view.b; }, view.delta, counts);
}

void OptionsSweep(const TSweepOptions& options, const TView& view, TCountRaster& counts) {
  SweepCounts(
      view.a, [&] { return view.b; }, view.delta, counts, options);
}

void DoubleSweep(const TView& view, TCountRaster& counts) {
  double cr = view.a;
  for (int column = 1; column <= view.width; ++column) {
    double ci = view.b;
    for (int row = 1; row <= view.height; ++row) {
      counts.SetCount(column, row, DoubleEscapeCount(cr, ci));
      ci += view.delta;
    }
    cr += view.delta;
  }
}

namespace {

using TCounts = void(double cr, const double* ci, int n, std::uint8_t* counts);

// The imaginary parts are computed once, by the same repeated addition as in DoubleSweep, so that
// both visit identical points; b + k * delta could round differently. With b = 1, delta = 0.5 and
// height 3 they are 1, 1.5 and 2.
void ColumnSweep(TCounts columnCounts, const TView& view, TCountRaster& counts) {
  std::vector<double> parts(static_cast<std::size_t>(view.height));
  double ci = view.b;
  for (double& part : parts) {
    part = ci;
    ci += view.delta;
  }
  std::vector<std::uint8_t> column(parts.size());
  double cr = view.a;
  for (int x = 1; x <= view.width; ++x) {
    columnCounts(cr, parts.data(), view.height, column.data());
    // Raster rows count from 1, the buffer from 0.
    for (int y = 1; y <= view.height; ++y)
      counts.SetCount(x, y, column[static_cast<std::size_t>(y - 1)]);
    cr += view.delta;
  }
}

}  // namespace

// Runs AVX-512 instructions without asking the processor, so the caller has to know that it has
// them.
void InexactSimdSweep(const TView& view, TCountRaster& counts) {
  ColumnSweep(InexactSimdCounts, view, counts);
}

void InexactSimdAvx2Sweep(const TView& view, TCountRaster& counts) {
  ColumnSweep(InexactSimdAvx2Counts, view, counts);
}

}  // namespace quendrel::bench
