// SurfaceLabels: label placement on screen, an internal part of Surface. It keeps the label
// manager, gives the data sets' contour labels their window positions and thins them, and builds
// the tick labels of a drawn axis.
#pragma once

#include <cstdint>

#include "control/labels/CLabelsManager.h"
#include "gridding/CLabel.h"

namespace bksurface {

class Axis;
class Surface;

class SurfaceLabels {
public:
  explicit SurfaceLabels(Surface& control) noexcept : s_(control) {}
  SurfaceLabels(const SurfaceLabels&) = delete;
  SurfaceLabels& operator=(const SurfaceLabels&) = delete;

  CLabelsManager& Manager() noexcept { return manager_; }
  /// Whether the contour labels of a plot position show in this frame (a view of it shows
  /// labels, and the flattened positions only on the far Z face).
  bool ContourLabelsShown(int32_t position) const;
  /// Thins the shown contour labels along their lines, then across the levels.
  void FilterContourLabels();
  void FilterContourLabelsAcrossLevels();
  /// The screen positions of the position's contour labels, with its transformation current.
  void UpdateContourLabelsScreenInfo(int32_t position);
  /// The tick labels of one drawn axis anchored at the tick ends (x, y, z), offset by the codes.
  LabelGroup BuildAxisLabelSet(const Axis& axis, const double* x, const double* y, const double* z, int32_t count,
                               int32_t horizontalCode, int32_t verticalCode);
  /// The title's distance from the axis [px] at the axis' on-screen angle.
  int32_t GetAxisTitleOffset(double angle, bool labelsVisible) const;

private:
  Surface& s_;
  CLabelsManager manager_;
};

}  // namespace bksurface
