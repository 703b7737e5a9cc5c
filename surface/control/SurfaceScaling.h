// SurfaceScaling: axis scaling and text metrics, an internal part of Surface: the axes' data
// ranges and their check, the X and Y aspect scales, the contour range from Z, marking scaling and
// plots out of date, and the sizes of the tick labels and titles the frame lays out with.
#pragma once

#include <cstdint>

namespace bksurface {

class Surface;

class SurfaceScaling {
public:
  explicit SurfaceScaling(Surface& control) noexcept : s_(control) {}
  SurfaceScaling(const SurfaceScaling&) = delete;
  SurfaceScaling& operator=(const SurfaceScaling&) = delete;

  void SetAxisDataRanges();
  /// Error kAxisRangeError from "bkSurface.Surface" for the first of X, Y, Z whose Max is below
  /// its Min by 2.2204460492503102e-14 or more.
  void CheckAxisRanges() const;
  void UpdateXYAspectScales();
  void GetXYAspectScales(double& xScale, double& yScale) const noexcept;
  void ApplyZRangeToContouring();
  void InvalidateScaling();
  void InvalidateAllPlots();
  void MeasureAxisLabels();
  void MeasureAxisTitles();
  int32_t GetTickLabelGap() const;
  int32_t MaxLabelWidth() const noexcept;
  int32_t MaxLabelHeight() const noexcept;
  int32_t ZLabelWidth() const noexcept;
  int32_t MaxTitleWidth() const noexcept;
  int32_t MaxTitleHeight() const noexcept;

private:
  Surface& s_;
};

}  // namespace bksurface
