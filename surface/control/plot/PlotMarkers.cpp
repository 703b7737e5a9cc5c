// Data markers of a plot position: the solid shapes as geometry of the display list, and the walk
// over the input points that hands each flat marker to the control.
#include <GL/gl.h>

#include <cmath>

#include "control/axes/Axes.h"
#include "control/axes/CCoordMapper.h"
#include "format/View.h"
#include "control/plot/Plot.h"
#include "control/render/LineStyles.h"
#include "gridding/DataSet.h"

namespace bksurface {

namespace {

constexpr double kBoxTolerance = 2.2204460492503102e-14;

/// Calls f(gx, gy, gz) for every input point of the data set that lies in the axis box, in the
/// order of the input (for a grid: X outer, Y inner). Markers stand at the points the host gave,
/// also when a resampler draws the surface from a grid of its own.
template <class F>
void ForEachInputPointInBox(const DataSet& dataSet, const CCoordMapper& mapper, F&& f) {
  if (dataSet.InputType() == bkcDataTypeNone || dataSet.InputPointCount() <= 0) return;
  const platform::DoubleArray& x = dataSet.InputX();
  const platform::DoubleArray& y = dataSet.InputY();
  const platform::DoubleArray& z = dataSet.InputZ();
  const double lo = Axis::NormalisedMin(), hi = Axis::NormalisedMax();
  auto outside = [lo, hi](double g) { return lo - g >= kBoxTolerance || g - hi >= kBoxTolerance; };
  const int32_t n = dataSet.InputPointCount();
  for (int32_t k = 0; k < n; ++k) {
    const double gx = mapper.CXEVToGNEV(x(k)), gy = mapper.CYEVToGNEV(y(k)), gz = mapper.CZEVToGNEV(z(k));
    if (outside(gx) || outside(gy) || outside(gz)) continue;
    f(gx, gy, gz);
  }
}

}  // namespace

bool Plot::IsMarkerShape2D(int32_t shape) noexcept { return shape >= bkcMarkerShape2DSquare && shape <= bkcMarkerShape2DCross; }

bool Plot::SolidMarkerHalfSizes(const Axes& axes, double size, double& hx, double& hy, double& hz) noexcept {
  const double span = Axis::NormalisedMax() - Axis::NormalisedMin();
  hx = hy = hz = size * span / 200.0;
  if (axes.KeepXYAspectRatio()) {
    const double xr = axes.XAxis().Max() - axes.XAxis().Min();
    const double yr = axes.YAxis().Max() - axes.YAxis().Min();
    if (xr == 0.0 || yr == 0.0) return false;
    if (yr > xr)
      hx = hx * yr / xr;
    else
      hy = hy * xr / yr;
  }
  const double zx = axes.XAxis().Zoom(), zy = axes.YAxis().Zoom(), zz = axes.ZAxis().Zoom();
  if (zx == 0.0 || zy == 0.0 || zz == 0.0) return false;
  hx /= zx;
  hy /= zy;
  hz /= zz;
  return std::isfinite(hx) && std::isfinite(hy) && std::isfinite(hz);
}

void Plot::DrawMarkers3D(const Axes& axes, const DataSet& dataSet, const View& view, const CCoordMapper& mapper) {
  const Marker& marker = view.DataMarkersMaster();
  if (IsMarkerShape2D(marker.Shape())) return;
  double hx = 0, hy = 0, hz = 0;
  // A size that would divide by a zero span or zoom gives no marker rather than NaN geometry.
  if (!SolidMarkerHalfSizes(axes, marker.Size(), hx, hy, hz)) return;
  ForEachInputPointInBox(dataSet, mapper,
                         [&](double gx, double gy, double gz) { DrawMarker3D(view, gx, gy, gz, hx, hy, hz); });
}

void Plot::DrawMarker3D(const View& view, double x, double y, double z, double hx, double hy, double hz) {
  const Marker& marker = view.DataMarkersMaster();
  void (*shape)(double, double, double, double, double, double) = nullptr;
  if (marker.Shape() == bkcMarkerShape3DCube)
    shape = &DrawCube;
  else if (marker.Shape() == bkcMarkerShape3DPyramid)
    shape = &DrawPyramid;
  else
    return;
  if (marker.FillVisible()) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    MSurface::SetGLColor(marker.FillColor());
    shape(x, y, z, hx, hy, hz);
  }
  if (marker.EdgeVisible()) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    MSurface::ApplyLineStyle(marker.EdgeLine());
    shape(x, y, z, hx, hy, hz);
  }
}

void Plot::DrawCube(double x, double y, double z, double hx, double hy, double hz) {
  const double x0 = x - hx, x1 = x + hx, y0 = y - hy, y1 = y + hy, z0 = z - hz, z1 = z + hz;
  const double faces[6][4][3] = {
      {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
      {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
      {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
  };
  glBegin(GL_QUADS);
  for (const auto& face : faces)
    for (const auto& corner : face) glVertex3d(corner[0], corner[1], corner[2]);
  glEnd();
}

void Plot::DrawPyramid(double x, double y, double z, double hx, double hy, double hz) {
  const double x0 = x - hx, x1 = x + hx, y0 = y - hy, y1 = y + hy, z0 = z - hz;
  glBegin(GL_QUADS);
  glVertex3d(x0, y0, z0);
  glVertex3d(x1, y0, z0);
  glVertex3d(x1, y1, z0);
  glVertex3d(x0, y1, z0);
  glEnd();
  glBegin(GL_TRIANGLE_FAN);
  glVertex3d(x, y, z + hz);
  glVertex3d(x0, y0, z0);
  glVertex3d(x1, y0, z0);
  glVertex3d(x1, y1, z0);
  glVertex3d(x0, y1, z0);
  glVertex3d(x0, y0, z0);
  glEnd();
}

void Plot::DrawMarkers2D(IPlotHost& host, const DataSet& dataSet, const View& view) {
  CCoordMapper mapper;
  mapper.Init(dataSet, host.PlotAxes());
  if (!IsMarkerShape2D(view.DataMarkersMaster().Shape())) return;
  if (dataSet.InputType() == bkcDataTypeNone) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  try {
    ForEachInputPointInBox(dataSet, mapper, [&](double gx, double gy, double gz) { host.PlotDrawMarker(view, gx, gy, gz); });
  } catch (...) {
    glPopAttrib();
    throw;
  }
  glPopAttrib();
}

}  // namespace bksurface
