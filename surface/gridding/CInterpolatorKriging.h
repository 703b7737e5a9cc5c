// The kriging resampler's interpolator: drives the kriging library's exported functions over the
// resampling grid, on the library's worker thread, and takes its estimates.
#pragma once

#include "gridding/GridInterpolator.h"

namespace bksurface {

class CInterpolatorKriging : public GridInterpolator {
public:
  /// Error source of the grid's failures.
  static constexpr const char* kSource = "bkSurface.CInterpolatorKriging";

  /// With AutoSetRange the range becomes the rectangle's diagonal (through the public setter).
  /// IntervalCount + 1 nodes per axis; then the library: create, block mode, data, grid, model,
  /// range, nugget and partial sill (Sill - Nugget), the calculation on its worker, a wait that
  /// sleeps between polls, the values, delete (on every path after a successful create). Any
  /// failure (an instance already there, no usable points, no memory, no worker, a singular system
  /// or a cancel) raises error 5 from kSource with the cause and leaves the grid out of date.
  void RefreshGrid() override;
};

}  // namespace bksurface
