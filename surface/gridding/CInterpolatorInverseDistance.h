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
  /// else the weighted mean (0 when no point has a weight), the points summed in their order, each
  /// as z * (1 / r^(2p)). Allocates nothing.
  static double Estimate(double x, double y, int32_t n, const double* px, const double* py, const double* pz,
                         double power) noexcept;
  /// Estimate at every node (gx[i], gy[j]) into gz[j * nx + i], equal to it node by node, on
  /// `threads` threads (the calling one among them; fewer when no more can be started).
  static void EstimateGrid(int32_t nx, const double* gx, int32_t ny, const double* gy, int32_t n, const double* px,
                           const double* py, const double* pz, double power, double* gz, int32_t threads);
  /// The threads RefreshGrid uses for a grid of `nodes` from `points`: one for small grids, else up
  /// to 8 and no more than the processors the process may run on.
  static int32_t GridThreads(int32_t nodes, int32_t points);
};

}  // namespace bksurface
