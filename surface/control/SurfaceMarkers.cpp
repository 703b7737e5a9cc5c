// The flat data markers: the marker pass over the plot positions, one marker in window pixels at
// a projected point that the pixel test finds uncovered, and the five flat shapes.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "control/Surface.h"
#include "control/render/LineStyles.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// With the glOrtho range of -1 to 1 that DrawMarker sets, a larger z is nearer the viewer. Both
// depths must stay below 1 or the near plane clips the shape.
constexpr double kFillDepth = 0.97;
constexpr double kOutlineDepth = 0.98;
constexpr double kInset = 0.375;

/// Pushes every attribute group for one shape and pops it however the shape ends.
struct AllAttributes {
  AllAttributes() { glPushAttrib(GL_ALL_ATTRIB_BITS); }
  ~AllAttributes() { glPopAttrib(); }
  AllAttributes(const AllAttributes&) = delete;
  AllAttributes& operator=(const AllAttributes&) = delete;
};

// The corners must go round a convex outline in order, as GL_POLYGON requires. The polygon mode
// stays changed on return, so the caller's AllAttributes has to restore it.
void Polygon(GLenum mode, const double (*corners)[2], int count, double depth) {
  glPolygonMode(GL_FRONT_AND_BACK, mode);
  glBegin(GL_POLYGON);
  for (int i = 0; i < count; ++i) glVertex3d(corners[i][0], corners[i][1], depth);
  glEnd();
}

}  // namespace

void Surface::DrawDataMarkers() {
  const double zMin = Axis::NormalisedMin(), zMax = Axis::NormalisedMax();
  // May be null: the begin and end calls are then skipped, and DrawMarker draws each point that
  // falls in the viewport.
  IPixelVisibility* test = pixelVisibility_.get();
  auto markers = [&](bksurface::Plot& plot, const DataSet& dataSet, const View& view) {
    if (test) test->BeginPixelTests();
    bksurface::Plot::DrawMarkers2D(*this, dataSet, view);
    if (test) test->EndPixelTests();
  };
  auto flattened = [&](bksurface::Plot& plot, const DataSet& dataSet, const View& view, double z) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // GL applies the scale to a point before this translation, so its z becomes 0 and then the
    // face's z, while x and y stay as they are.
    glTranslated(0.0, 0.0, z);
    glScaled(1.0, 1.0, 0.0);
    CaptureMatrices();
    try {
      markers(plot, dataSet, view);
    } catch (...) {
      // The pop acts on the stack of the current matrix mode, so the mode is set again first.
      // Without this branch an error would leave the flattened matrix on the stack and in the
      // captured copy.
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
      CaptureMatrices();
      throw;
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    CaptureMatrices();
  };
  for (const auto& item : dataSets_) {
    const View& view = item->ViewMain();
    if (view.DataMarkersMaster().Visible() && view.Visible()) markers(plotMain_, *item, view);
  }
  for (const auto& item : dataSets_) {
    const View& view = item->ViewBottom();
    // This test and its opposite in the next loop let only one of the two flattened positions draw
    // in a frame.
    if (view.DataMarkersMaster().Visible() && view.Visible() && farFaceAtZMin_) flattened(plotBottom_, *item, view, zMin);
  }
  for (const auto& item : dataSets_) {
    const View& view = item->ViewTop();
    if (view.DataMarkersMaster().Visible() && view.Visible() && !farFaceAtZMin_) flattened(plotTop_, *item, view, zMax);
  }
}

void Surface::DrawMarker(const View& view, double x, double y, double z) {
  const Marker& m = view.DataMarkersMaster();
  const double w = width_, h = height_;
  // The marker grows with the target's diagonal: 800 by 600 gives 1000 / 200 = 5, so a Size of 2
  // makes trunc(5 * 2 * 0.75) = 7 pixels.
  const double f = std::sqrt(w * w + h * h) / 200.0;
  const double p = std::trunc(f * m.Size() * 0.75);
  double winX = 0, winY = 0, winZ = 0;
  if (!ProjectPoint(x, y, z, winX, winY, winZ)) return;
  const double rx = platform::RoundHalfEven(winX), ry = platform::RoundHalfEven(winY);
  // Both borders count as inside, and the rounded position decides: with a viewport from 0 to 800,
  // 800.5 rounds to 800 and passes, while 800.6 becomes 801 and is dropped.
  if (rx < viewport_[0] || rx > static_cast<double>(viewport_[0]) + viewport_[2] || ry < viewport_[1] ||
      ry > static_cast<double>(viewport_[1]) + viewport_[3])
    return;
  if (pixelVisibility_ && !pixelVisibility_->PixelVisible(x, y, z, winX, winY)) return;

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // One unit is now one pixel from the lower left corner. The viewport is widened to the whole
  // target to match, and both are put back after the shape.
  glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
  glViewport(0, 0, width_, height_);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Dropping the fraction keeps the box's corners on whole pixel coordinates.
  glTranslated(std::trunc(winX), std::trunc(winY), 0.0);
  // The pixel test has already settled whether the point is covered, so from here the drawing
  // order alone puts the edge over the fill.
  glDisable(GL_DEPTH_TEST);

  // A size that truncates to zero, or is not finite, still gives a marker of one pixel.
  const double n = (p == 0.0 || !std::isfinite(p)) ? 1.0 : p;
  // Corners lie n - 1 apart: n = 7 spans -3 to 3, and an even n = 6 spans -3 to 2, half a pixel
  // off centre.
  const double left = -std::trunc(n / 2.0), right = left + n - 1.0;
  const double bottom = -std::trunc(n / 2.0), top = bottom + n - 1.0;
  switch (m.Shape()) {
    case bkcMarkerShape2DSquare: DrawMarkerSquare(left, right, top, bottom, m.FillVisible(), m.FillColor(), m.EdgeVisible(), m.EdgeLine()); break;
    case bkcMarkerShape2DTriangle: DrawMarkerTriangle(left, right, top, bottom, m.FillVisible(), m.FillColor(), m.EdgeVisible(), m.EdgeLine()); break;
    case bkcMarkerShape2DCircle: DrawMarkerCircle(left, right, top, bottom, m.FillVisible(), m.FillColor(), m.EdgeVisible(), m.EdgeLine()); break;
    case bkcMarkerShape2DPlus: DrawMarkerPlus(left, right, top, bottom, m.EdgeLine()); break;
    case bkcMarkerShape2DCross: DrawMarkerCross(left, right, top, bottom, m.EdgeLine()); break;
    default: break;  // the solid shapes belong to the plot's own geometry
  }

  MSurface::SetGLColor(foreColor_);
  glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  // Each pop needs its own matrix mode. Modelview comes last, so that mode is current on return.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void Surface::DrawMarkerSquare(double left, double right, double top, double bottom, bool fillVisible,
                               OleColor fillColor, bool edgeVisible, const Line& edgeLine) {
  const AllAttributes saved;
  if (fillVisible) {
    MSurface::SetGLColor(fillColor);
    const double fill[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    Polygon(GL_FILL, fill, 4, kFillDepth);
  }
  if (edgeVisible) {
    MSurface::ApplyLineStyle(edgeLine);
    const double l = left + kInset, r = right - kInset, t = top - kInset, b = bottom + kInset;
    const double edge[4][2] = {{l, b}, {r, b}, {r, t}, {l, t}};
    Polygon(GL_LINE, edge, 4, kOutlineDepth);
  }
}

void Surface::DrawMarkerTriangle(double left, double right, double top, double bottom, bool fillVisible,
                                 OleColor fillColor, bool edgeVisible, const Line& edgeLine) {
  const AllAttributes saved;
  if (fillVisible) {
    MSurface::SetGLColor(fillColor);
    const double fill[3][2] = {{left, bottom}, {right, bottom}, {(left + right) / 2.0, top}};
    Polygon(GL_FILL, fill, 3, kFillDepth);
  }
  if (edgeVisible) {
    MSurface::ApplyLineStyle(edgeLine);
    const double l = left + kInset, r = right - kInset, t = top - kInset, b = bottom + kInset;
    // The insets cancel in the sum, so the edge's apex stays straight below the fill's.
    const double edge[3][2] = {{l, b}, {r, b}, {(l + r) / 2.0, t}};
    Polygon(GL_LINE, edge, 3, kOutlineDepth);
  }
}

void Surface::DrawMarkerCircle(double left, double right, double top, double bottom, bool fillVisible,
                               OleColor fillColor, bool edgeVisible, const Line& edgeLine) {
  const AllAttributes saved;
  // Halves round to even: a box of 7 gives 6 / 2 = 3, a box of 6 gives 2.5 and so 2. A box of 1
  // gives 0, which the next line raises to 1.
  double r = platform::RoundHalfEven(std::min(right - left, top - bottom) / 2.0);
  if (r == 0.0) r = 1.0;
  // 24 slices per pixel of radius: 72 at r = 3, 168 at r = 7, and the cap of 180 from r = 8 on.
  const auto slices = static_cast<GLint>(std::min(2.0 * r * 12.0, 180.0));
  GLUquadric* quadric = gluNewQuadric();
  if (!quadric) return;
  if (fillVisible) {
    MSurface::SetGLColor(fillColor);
    gluQuadricDrawStyle(quadric, GLU_FILL);
    glPushMatrix();
    // gluDisk draws in the plane z = 0 around the origin, so the depth has to come from a
    // translation.
    glTranslated(0.0, 0.0, kFillDepth);
    gluDisk(quadric, 0.0, r, slices, 1);
    glPopMatrix();
  }
  if (edgeVisible) {
    MSurface::ApplyLineStyle(edgeLine);
    gluQuadricDrawStyle(quadric, GLU_LINE);
    glPushMatrix();
    glTranslated(0.0, 0.0, kOutlineDepth);
    // The edge is a ring one pixel wide inside the fill's radius; at r = 1 its inner radius is 0.
    gluDisk(quadric, r - 1.0, r, slices, 1);
    glPopMatrix();
  }
  gluDeleteQuadric(quadric);
}

void Surface::DrawMarkerPlus(double left, double right, double top, double bottom, const Line& edgeLine) {
  const AllAttributes saved;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  // GL leaves out a line's last pixel, so the end runs 0.75 further: for n = 7 this stroke goes
  // from -3 to 3.75, and the vertical one from 3 down to -3.75.
  MSurface::DrawLine3d(edgeLine, left, cy, kOutlineDepth, right + 0.75, cy, kOutlineDepth);
  MSurface::DrawLine3d(edgeLine, cx, top, kOutlineDepth, cx, bottom - 0.75, kOutlineDepth);
}

void Surface::DrawMarkerCross(double left, double right, double top, double bottom, const Line& edgeLine) {
  const AllAttributes saved;
  // Both strokes start at the top and overrun by 0.75 in x and y alike, which keeps them at 45
  // degrees: for n = 7, (-3, 3) to (3.75, -3.75).
  MSurface::DrawLine3d(edgeLine, left, top, kOutlineDepth, right + 0.75, bottom - 0.75, kOutlineDepth);
  MSurface::DrawLine3d(edgeLine, right, top, kOutlineDepth, left - 0.75, bottom - 0.75, kOutlineDepth);
}

}  // namespace bksurface
