// The contract every resampler's interpolator implements, and the holder of their input points.
#pragma once

#include <cstdint>

#include "platform/SafeArray.h"

namespace bksurface {

class Resampling;

/// Used by the data set as: create the interpolator of the resampler type, Init, SetInputData,
/// GetOutputData. The class itself keeps input points and computes no grid.
class IInterpolator {
public:
  IInterpolator() = default;
  virtual ~IInterpolator() = default;
  IInterpolator(const IInterpolator&) = default;
  IInterpolator& operator=(const IInterpolator&) = default;

  /// Keeps the settings (and the resampler's own child of them) and marks the grid out of date.
  virtual void Init(Resampling& settings) {}
  /// Stores copies of the points. A count below 1 raises error 5, an array without the elements 0
  /// to count - 1 error 9; either leaves the points as they were.
  virtual void SetInputData(int32_t count, const platform::DoubleArray& x, const platform::DoubleArray& y,
                            const platform::DoubleArray& z);
  /// The stored count and copies of the points.
  virtual void GetInputData(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                            platform::DoubleArray& z) const;
  /// Recomputes the output grid.
  virtual void RefreshGrid() {}
  /// The grid: X and Y from index 0, Z(ix, iy) with its first index along X; an interpolator whose
  /// grid is out of date computes it first.
  virtual void GetOutputData(platform::DoubleArray& x, platform::DoubleArray& y, platform::DoubleArray& z) {}

private:
  int32_t count_ = 0;
  platform::DoubleArray x_, y_, z_;
};

}  // namespace bksurface
