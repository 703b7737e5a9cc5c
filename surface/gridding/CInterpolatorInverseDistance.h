// The inverse-distance resampler's interpolator: every node the weighted mean of all input points,
// the weights 1 / r^(2p) for distance r and the settings' weighting power p.
#pragma once

#include "gridding/GridInterpolator.h"

namespace bksurface {

class CInterpolatorInverseDistance : public GridInterpolator {
public:
  /// Error source of the grid's failures.
  static constexpr const char* kSource = "bkSurface.CInterpolatorInverseDistance";

  /// IntervalCount + 1 nodes per axis from the minimum by repeated addition of the interval. An
  /// interval of 0 or too many nodes: error 5 naming the resampling range, the grid out of date.
  void RefreshGrid() override;
  /// The estimate at (x, y): the z of the first input point within 2.22e-14 in both coordinates,
  /// else the weighted mean (0 when no point has a weight). Allocates nothing.
  static double Estimate(double x, double y, int32_t n, const double* px, const double* py, const double* pz,
                         double power) noexcept;
};

}  // namespace bksurface
