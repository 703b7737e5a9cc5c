// The plot control's projection, picking and screen geometry.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "control/Surface.h"
#include "gridding/CLine.h"
#include "gridding/MLibCoordGeom.h"
#include "gridding/MLibMaths.h"
#include "platform/Numbers.h"

namespace bksurface {

// Copies the matrices and viewport of the drawn frame out of OpenGL and answers geometric
// questions from those copies, so projecting needs no current context. CaptureMatrices has to run
// first, and again whenever the transformation changes, since the results always refer to the last
// capture. ProjectPoint and UnProjectPoint are the base: segment angles, label placement and tick
// vectors go through them. The copies live in Surface, which also turns a mouse position into axis
// values here by combining the depth buffer with UnProjectPoint.
void SurfaceProjection::CaptureMatrices() {
  glGetDoublev(GL_MODELVIEW_MATRIX, s_.modelview_.data());
  glGetDoublev(GL_PROJECTION_MATRIX, s_.projection_.data());
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  for (int i = 0; i < 4; ++i) s_.viewport_[static_cast<std::size_t>(i)] = viewport[i];
}

// The outputs are written only on success, so a caller that ignores the result keeps the values it
// initialised. Window y counts upwards from the bottom edge, as OpenGL does.
bool SurfaceProjection::ProjectPoint(double x, double y, double z, double& winX, double& winY, double& winZ) const {
  const GLint viewport[4] = {s_.viewport_[0], s_.viewport_[1], s_.viewport_[2], s_.viewport_[3]};
  GLdouble wx = 0, wy = 0, wz = 0;
  if (gluProject(x, y, z, s_.modelview_.data(), s_.projection_.data(), viewport, &wx, &wy, &wz) != GL_TRUE) return false;
  if (!std::isfinite(wx) || !std::isfinite(wy) || !std::isfinite(wz)) return false;
  winX = wx;
  winY = wy;
  winZ = wz;
  return true;
}

// Inverts the captured transformation, so it returns false while the capture is singular, as it is
// when RenderFrame has flattened the box for a top or bottom plot.
bool SurfaceProjection::UnProjectPoint(double winX, double winY, double winZ, double& x, double& y, double& z) const {
  const GLint viewport[4] = {s_.viewport_[0], s_.viewport_[1], s_.viewport_[2], s_.viewport_[3]};
  GLdouble ox = 0, oy = 0, oz = 0;
  if (gluUnProject(winX, winY, winZ, s_.modelview_.data(), s_.projection_.data(), viewport, &ox, &oy, &oz) != GL_TRUE)
    return false;
  if (!std::isfinite(ox) || !std::isfinite(oy) || !std::isfinite(oz)) return false;
  x = ox;
  y = oy;
  z = oz;
  return true;
}

bool Surface::ConvertInternalToScaledCoordinates(double internalX, double internalY, double& scaledX,
                                                 double& scaledY) {
  if (plotType_ != bkcPlotType2D) return false;
  if (!std::isfinite(internalX) || !std::isfinite(internalY)) return false;
  const float px = static_cast<float>(internalX * pixelsPerUnitX_);
  const float py = static_cast<float>(internalY * pixelsPerUnitY_);
  // Input y runs down from the top and OpenGL's runs up: in a height of 400, pixel row 100 becomes
  // 300.
  const double gy = height_ - static_cast<double>(py);
  // The rounded values choose the pixel whose depth is read; the unprojection below keeps the
  // unrounded position, so the result is not snapped to whole pixels.
  const double rx = platform::RoundHalfEven(px);
  const double ry = platform::RoundHalfEven(gy);
  if (rx > width_ || rx < 0.0 || ry < 0.0 || ry > height_) return false;

  // The depth of the last frame: read in the surface's context, made current for the read when
  // the host asks between paints, and released again.
  float depth = 0.0f;
  DibSurface& target = renderTarget_ ? *renderTarget_ : offscreen_;
  const bool wasCurrent = MSurface::IsCurrent(target);
  if (!wasCurrent && !MSurface::MakeCurrent(target)) return false;
  glReadPixels(static_cast<GLint>(rx), static_cast<GLint>(ry), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  if (!wasCurrent) MSurface::MakeNoneCurrent();

  double x = 0, y = 0, z = 0;
  if (!screen_.UnProjectPoint(px, gy, depth, x, y, z)) return false;
  const Axis& ax = axes_.XAxis();
  const Axis& ay = axes_.YAxis();
  // The unprojected x is a fraction of the axis range: with an axis from 10 to 30, 0.25 gives 20 *
  // 0.25 + 10 = 15.
  scaledX = (ax.Max() - ax.Min()) * x + ax.Min();
  scaledY = (ay.Max() - ay.Min()) * y + ay.Min();
  return true;
}

// The parameters are grouped by coordinate (x1, x2, y1, y2), not by point. The negated test on r
// also sends NaN to 0.
double SurfaceProjection::GetScreenAngle(double x1, double x2, double y1, double y2) {
  const double dx = x1 - x2, dy = y1 - y2;
  const double r = std::sqrt(dx * dx + dy * dy);
  if (!(r > 0.0) || !std::isfinite(r)) return 0.0;
  return MLibMaths::Degrees(MLibMaths::ArcTan2(dy / r, dx / r));
}

double SurfaceProjection::GetSegmentScreenAngle(double x1, double y1, double z1, double x2, double y2, double z2,
                                      std::optional<bool> keepUpright) const {
  double wx1 = 0, wy1 = 0, wz1 = 0, wx2 = 0, wy2 = 0, wz2 = 0;
  ProjectPoint(x1, y1, z1, wx1, wy1, wz1);
  ProjectPoint(x2, y2, z2, wx2, wy2, wz2);
  double angle = GetScreenAngle(wx1, wx2, wy1, wy2);
  // Text along the segment then never reads upside down: 135 becomes -45. The result can therefore
  // be negative, unlike that of GetScreenAngle.
  if (keepUpright.value_or(false) && angle > 90.0 && angle < 270.0) angle -= 180.0;
  return angle;
}

double SurfaceProjection::GetLineScreenAngle(const CLine& line, std::optional<bool> keepUpright) const {
  return GetSegmentScreenAngle(line.X1, line.Y1, line.Z1, line.X2, line.Y2, line.Z2, keepUpright);
}

// Works on the projected axis: it finds on which side of the line the box lies, then picks the
// codes from that side and the slope. When it returns false the placement is left untouched.
bool SurfaceProjection::GetAxisLabelPlacement(double x1, double y1, double z1, double x2, double y2, double z2,
                                    AxisLabelPlacement& p) {
  double wx1 = 0, wy1 = 0, wz = 0, wx2 = 0, wy2 = 0;
  ProjectPoint(x1, y1, z1, wx1, wy1, wz);
  ProjectPoint(x2, y2, z2, wx2, wy2, wz);
  const double mid = (Axis::NormalisedMax() - Axis::NormalisedMin()) / 2.0 + Axis::NormalisedMin();
  double cx = 0, cy = 0;
  ProjectPoint(mid, mid, mid, cx, cy, wz);
  // The points are passed in swapped order, so this is the direction from P1 to P2.
  const double a = GetScreenAngle(wx2, wx1, wy2, wy1);

  const bool firstLeft = wx1 <= wx2;
  const double xL = firstLeft ? wx1 : wx2, yL = firstLeft ? wy1 : wy2;
  const double xR = firstLeft ? wx2 : wx1, yR = firstLeft ? wy2 : wy1;
  if (xL == xR && yL == yR) return false;
  s_.triangleX_ = {xL, xR, cx};
  s_.triangleY_ = {yL, yR, cy};

  double nx = 0, ny = 0, nz = 0;
  // The left-to-right direction turned by 90 degrees counterclockwise. Because xR is not less than
  // xL, this normal never points down in the window.
  MLibMaths::UnitVector3d(yL - yR, xR - xL, 0.0, nx, ny, nz);
  p.NormalX = nx;
  p.NormalY = ny;
  // Tests a point one pixel from the axis midpoint, against the normal. If it falls in the
  // triangle of the axis and the projected box centre, the box lies on that side and the normal
  // points away from it.
  p.BoxSide = MLibCoordGeom::PointInPolygonTest((wx2 - wx1) / 2.0 + wx1 - nx, (wy2 - wy1) / 2.0 + wy1 - ny,
                                                s_.triangleX_.data(), s_.triangleY_.data());

  const bool box = p.BoxSide;
  // For an exactly vertical axis the side comes from comparing its x with the box centre's;
  // BoxSide is not used for the codes.
  if (a == 90.0 || a == 270.0) {
    p.VerticalCode = 1;
    if (wx1 < cx) {
      p.HorizontalCode = 2;
      p.TitleCode = a == 90.0 ? 2 : 0;
    } else {
      p.HorizontalCode = 1;
      p.TitleCode = a == 90.0 ? 0 : 2;
    }
  } else if (a < 15.0 || (a >= 165.0 && a < 195.0) || a >= 345.0) {
    p.HorizontalCode = 0;
    p.VerticalCode = box ? 0 : 2;
    p.TitleCode = box ? 0 : 2;
  } else if ((a >= 15.0 && a < 75.0) || (a >= 195.0 && a < 255.0)) {
    // Directions 180 degrees apart share a branch because they have the same slope on screen. At
    // 20 or 200 degrees with BoxSide false the codes are 1, 2 and 2.
    p.HorizontalCode = box ? 2 : 1;
    p.VerticalCode = box ? 0 : 2;
    p.TitleCode = box ? 0 : 2;
  } else if ((a >= 105.0 && a < 165.0) || (a >= 285.0 && a < 345.0)) {
    p.HorizontalCode = box ? 1 : 2;
    p.VerticalCode = box ? 0 : 2;
    p.TitleCode = box ? 0 : 2;
  } else if ((a >= 75.0 && a < 90.0) || (a >= 255.0 && a < 270.0)) {
    p.VerticalCode = 1;
    p.HorizontalCode = box ? 2 : 1;
    p.TitleCode = box ? 0 : 2;
  } else {  // 90 < a < 105, 270 < a < 285
    p.VerticalCode = 1;
    p.HorizontalCode = box ? 1 : 2;
    p.TitleCode = box ? 0 : 2;
  }
  return true;
}

void SurfaceProjection::GetTickVector(double x, double y, double z, double length, bool boxSide, double normalX,
                            double normalY, double& dx, double& dy, double& dz) const {
  // Zeroed first, so each early return leaves a tick of no length.
  dx = dy = dz = 0.0;
  double wx = 0, wy = 0, wz = 0;
  if (!ProjectPoint(x, y, z, wx, wy, wz)) return;
  const double s = boxSide ? 1.0 : -1.0;
  double qx = 0, qy = 0, qz = 0;
  // Keeping the window depth wz makes the step run parallel to the screen. Its size drops out,
  // since the vector is normalised before length is applied.
  if (!UnProjectPoint(wx + s * normalX, wy + s * normalY, wz, qx, qy, qz)) return;
  double vx = 0, vy = 0, vz = 0;
  MLibMaths::UnitVector3d(qx - x, qy - y, qz - z, vx, vy, vz);
  vx *= length;
  vy *= length;
  vz *= length;
  // FitAxisBox divides the x scale by yAspectScale_ and the y scale by xAspectScale_; multiplying
  // here cancels that. The divisions below do the same for the zooms, so ticks keep their size on
  // screen.
  if (s_.axes_.KeepXYAspectRatio()) {
    vx *= s_.yAspectScale_;
    vy *= s_.xAspectScale_;
  }
  vx = vx / s_.axes_.XAxis().Zoom() / s_.zoom_;
  vy = vy / s_.axes_.YAxis().Zoom() / s_.zoom_;
  vz = vz / s_.axes_.ZAxis().Zoom() / s_.zoom_;
  // An axis zoom of 0 (the axis takes any value) must not send infinities to the drawing.
  if (!std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(vz)) return;
  dx = vx;
  dy = vy;
  dz = vz;
}

// The remainder keeps the sign of the dividend in C++, hence the correction: -30 becomes 330, and
// 360 becomes 0.
int32_t Surface::NormaliseAngle(int32_t angle) noexcept {
  angle %= 360;
  if (angle < 0) angle += 360;
  return angle;
}

// Unlike the integer version it keeps a full turn: 360 stays 360, 750 becomes 30 and -30 becomes
// 330. A value that is not finite gives 0.
double Surface::NormaliseAngleReal(double angle) noexcept {
  if (!std::isfinite(angle)) return 0.0;
  // 360 is added while below 0 and subtracted while above 360: 360 stays, 720 becomes 360.
  if (angle < 0.0) {
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0) angle += 360.0;
  } else if (angle > 360.0) {
    angle = std::fmod(angle, 360.0);
    if (angle == 0.0) angle = 360.0;
  }
  return angle;
}

}  // namespace bksurface
