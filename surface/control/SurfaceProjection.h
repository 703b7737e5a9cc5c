// SurfaceProjection: the projection of the last frame, an internal part of Surface: the captured
// modelview and projection matrices and viewport, projecting and unprojecting points with them,
// on-screen directions of segments and lines, where an axis' labels and title go, and the tick
// vector.
#pragma once

#include <cstdint>
#include <optional>

namespace bksurface {

class CLine;
class Surface;
struct AxisLabelPlacement;

class SurfaceProjection {
public:
  explicit SurfaceProjection(Surface& control) noexcept : s_(control) {}
  SurfaceProjection(const SurfaceProjection&) = delete;
  SurfaceProjection& operator=(const SurfaceProjection&) = delete;

  /// Copies the current modelview and projection matrices and the viewport (a context must be current).
  void CaptureMatrices();
  bool ProjectPoint(double x, double y, double z, double& winX, double& winY, double& winZ) const;
  bool UnProjectPoint(double winX, double winY, double winZ, double& x, double& y, double& z) const;
  /// Direction [deg, 0 to 360) of the window vector from point 2 to point 1; 0 for coincident points.
  static double GetScreenAngle(double x1, double x2, double y1, double y2);
  /// On-screen direction from P2 to P1; with keepUpright true an angle between 90 and 270 is
  /// turned by 180 degrees.
  double GetSegmentScreenAngle(double x1, double y1, double z1, double x2, double y2, double z2,
                               std::optional<bool> keepUpright = std::nullopt) const;
  double GetLineScreenAngle(const CLine& line, std::optional<bool> keepUpright) const;
  /// The placement codes of the axis drawn from P1 to P2; false for an axis seen end-on.
  bool GetAxisLabelPlacement(double x1, double y1, double z1, double x2, double y2, double z2,
                             AxisLabelPlacement& placement);
  /// The tick offset in normalised coordinates: one pixel away from the box, stretched to length.
  void GetTickVector(double x, double y, double z, double length, bool boxSide, double normalX, double normalY,
                     double& dx, double& dy, double& dz) const;

private:
  Surface& s_;
};

}  // namespace bksurface
