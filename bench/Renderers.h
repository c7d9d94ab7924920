#pragma once

#include <cstdint>

#include "renderer/FastEscape.h"
#include "renderer/Raster.h"
#include "renderer/SweepRegion.h"

// The renderers the benchmark compares, each sweeping a view column by column into counts:
// the exact ones and the inexact ones a user could pick instead.
namespace quendrel::bench {

struct TView {
  const char* name;
  double a;
  double b;
  double delta;
  int width;
  int height;
};

// The straightforward exact loop: EscapeCount on the x87 unit, pixel by pixel.
void X87Sweep(const TView& view, TCountRaster& counts);

// The same loop in the software extended arithmetic, which a processor without the x87 unit
// runs for every pixel.
void SoftwareSweep(const TView& view, TCountRaster& counts);

// The exact sweep with a chosen vector kernel, on one thread.
void KernelSweep(TEscapeKernel kernel, const TView& view, TCountRaster& counts);

// The exact sweep as the options say.
void OptionsSweep(const TSweepOptions& options, const TView& view, TCountRaster& counts);

// The typical inexact renderer: the same loop in plain doubles.
void DoubleSweep(const TView& view, TCountRaster& counts);

// The same double loop on eight points per vector with eight vectors in flight, as wide as
// the AVX-512 kernel: the speed of light for this work.
void InexactSimdSweep(const TView& view, TCountRaster& counts);

// The same on AVX2, four points per vector with four vectors in flight.
void InexactSimdAvx2Sweep(const TView& view, TCountRaster& counts);

// The escape counts of those double loops for the points cr + i·ci[k], k < n.
void InexactSimdCounts(double cr, const double* ci, int n, std::uint8_t* counts);
void InexactSimdAvx2Counts(double cr, const double* ci, int n, std::uint8_t* counts);

}  // namespace quendrel::bench
