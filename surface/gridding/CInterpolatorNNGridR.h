// The natural-neighbour resampler's interpolator: one call of the natural-neighbour gridding with
// the option record filled from the settings, and the grid taken from its three output arrays.
#pragma once

#include "gridding/GridInterpolator.h"
#include "gridding/NaturalNeighbourGridding.h"

namespace bksurface {

class CInterpolatorNNGridR : public GridInterpolator {
public:
  /// Error source of the grid's failures.
  static constexpr const char* kSource = "bkSurface.CInterpolatorNNGridR";

  /// The option record of the current settings for nx x ny nodes.
  NNGridROptions Options(int32_t nx, int32_t ny) const;
  /// nx, ny = (Max - Min) / Interval + 0.5 truncated (normally IntervalCount nodes per axis); then
  /// the gridding. A non-zero result, or output arrays that are not one-dimensional from 0 with
  /// nx * ny values, raises error 5 from kSource and leaves the grid out of date.
  void RefreshGrid() override;
};

}  // namespace bksurface
