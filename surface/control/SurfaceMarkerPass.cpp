// The flat data markers: the marker pass over the plot positions, one marker in window pixels at
// a projected point that the pixel test finds uncovered, and the five flat shapes.
#include "control/SurfaceMarkerPass.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "control/Surface.h"
#include "control/render/LineStyles.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

constexpr double kFillDepth = 0.97;
constexpr double kOutlineDepth = 0.98;
constexpr double kInset = 0.375;

/// Pushes attribute groups (unless told they are saved already) and pops them however the scope ends.
struct PushedAttributes {
  PushedAttributes(GLbitfield groups, bool push = true) : pushed_(push) {
    if (pushed_) glPushAttrib(groups);
  }
  ~PushedAttributes() {
    if (pushed_) glPopAttrib();
  }
  PushedAttributes(const PushedAttributes&) = delete;
  PushedAttributes& operator=(const PushedAttributes&) = delete;

private:
  bool pushed_;
};

/// What a shape changes: colour, polygon mode, line width and stipple, and their enables. Each
/// shape sets every one of them that it draws with, so a run of markers inside one push needs no
/// push of its own: a push and pop per marker churns the renderer's state and, for hundreds of
/// markers, costs more than the markers.
constexpr GLbitfield kShapeGroups = GL_CURRENT_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_ENABLE_BIT;

/// Two styled segments; with the state saved by the caller, without a push of their own.
void Segments(const Line& line, const double (*ends)[4], bool stateSaved) {
  constexpr double z = kOutlineDepth;
  if (!stateSaved) {
    for (int i = 0; i < 2; ++i)
      MSurface::DrawLine3d(line, ends[i][0], ends[i][1], z, ends[i][2], ends[i][3], z);
    return;
  }
  if (line.Width() <= 0) return;
  MSurface::ApplyLineStyle(line);
  glBegin(GL_LINES);
  for (int i = 0; i < 2; ++i) {
    glVertex3d(ends[i][0], ends[i][1], z);
    glVertex3d(ends[i][2], ends[i][3], z);
  }
  glEnd();
}

void Polygon(GLenum mode, const double (*corners)[2], int count, double depth) {
  glPolygonMode(GL_FRONT_AND_BACK, mode);
  glBegin(GL_POLYGON);
  for (int i = 0; i < count; ++i) glVertex3d(corners[i][0], corners[i][1], depth);
  glEnd();
}

}  // namespace

void SurfaceMarkerPass::Draw() {
  const double zMin = Axis::NormalisedMin(), zMax = Axis::NormalisedMax();
  IPixelVisibility* test = s_.pixelVisibility_.get();
  // A test that answers in batches takes every point of a view at once, so that the picture is
  // read back once a round instead of once a point; the markers are then drawn in the same order.
  const bool batched = test && test->AnswersInBatches();
  auto markers = [&](const DataSet& dataSet, const View& view) {
    if (test) test->BeginPixelTests();
    if (!batched) {
      bksurface::Plot::DrawMarkers2D(s_, dataSet, view);
    } else {
      markerQueries_.clear();
      {
        const FlagScope queueing(queueMarkers_);
        bksurface::Plot::DrawMarkers2D(s_, dataSet, view);
      }
      markerVisible_.resize(markerQueries_.size());
      test->PixelsVisible(markerQueries_, markerVisible_);
      DrawMarkerRun(view.DataMarkersMaster());
    }
    if (test) test->EndPixelTests();
  };
  auto flattened = [&](const DataSet& dataSet, const View& view, double z) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(0.0, 0.0, z);
    glScaled(1.0, 1.0, 0.0);
    s_.screen_.CaptureMatrices();
    try {
      markers(dataSet, view);
    } catch (...) {
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
      s_.screen_.CaptureMatrices();
      throw;
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    s_.screen_.CaptureMatrices();
  };
  for (const auto& item : s_.dataSets_) {
    const View& view = item->ViewMain();
    if (view.DataMarkersMaster().Visible() && view.Visible()) markers(*item, view);
  }
  for (const auto& item : s_.dataSets_) {
    const View& view = item->ViewBottom();
    if (view.DataMarkersMaster().Visible() && view.Visible() && s_.farFaceAtZMin_) flattened(*item, view, zMin);
  }
  for (const auto& item : s_.dataSets_) {
    const View& view = item->ViewTop();
    if (view.DataMarkersMaster().Visible() && view.Visible() && !s_.farFaceAtZMin_) flattened(*item, view, zMax);
  }
}

void SurfaceMarkerPass::DrawMarkerRun(const Marker& m) {
  if (std::find(markerVisible_.begin(), markerVisible_.end(), 1) == markerVisible_.end()) return;
  // One push of the state and one window space for the run; each marker as DrawMarker draws it.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  s_.renderer_.PushWindowPixelSpace();
  {
    const FlagScope shapesInside(shapeStateSaved_);
    const FlagScope windowSpace(inWindowSpace_);
    for (std::size_t k = 0; k < markerQueries_.size(); ++k)
      if (markerVisible_[k]) DrawMarkerAtWindow(m, markerQueries_[k].winX, markerQueries_[k].winY);
  }
  MSurface::SetGLColor(s_.foreColor_);
  s_.renderer_.PopWindowPixelSpace();
  glPopAttrib();
}

void SurfaceMarkerPass::DrawMarker(const View& view, double x, double y, double z) {
  const Marker& m = view.DataMarkersMaster();
  double winX = 0, winY = 0, winZ = 0;
  if (!s_.screen_.ProjectPoint(x, y, z, winX, winY, winZ)) return;
  const double rx = platform::RoundHalfEven(winX), ry = platform::RoundHalfEven(winY);
  if (rx < s_.viewport_[0] || rx > static_cast<double>(s_.viewport_[0]) + s_.viewport_[2] || ry < s_.viewport_[1] ||
      ry > static_cast<double>(s_.viewport_[1]) + s_.viewport_[3])
    return;
  if (queueMarkers_) {
    markerQueries_.push_back(PixelQuery{x, y, z, winX, winY});
    return;
  }
  if (s_.pixelVisibility_ && !s_.pixelVisibility_->PixelVisible(x, y, z, winX, winY)) return;
  DrawMarkerAtWindow(m, winX, winY);
}

void SurfaceMarkerPass::DrawMarkerAtWindow(const Marker& m, double winX, double winY) {
  // A run of markers inside the window's pixel space sets it up once for them all.
  if (!inWindowSpace_) {
    s_.renderer_.PushWindowPixelSpace();
  }
  glLoadIdentity();
  glTranslated(std::trunc(winX), std::trunc(winY), 0.0);
  glDisable(GL_DEPTH_TEST);
  DrawMarkerShape(m);
  if (!inWindowSpace_) {
    MSurface::SetGLColor(s_.foreColor_);
    s_.renderer_.PopWindowPixelSpace();
  }
}

void SurfaceMarkerPass::DrawMarkerShape(const Marker& m) {
  const double w = s_.width_, h = s_.height_;
  const double f = std::sqrt(w * w + h * h) / 200.0;
  const double p = std::trunc(f * m.Size() * 0.75);
  const double n = (p == 0.0 || !std::isfinite(p)) ? 1.0 : p;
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
}

void SurfaceMarkerPass::DrawMarkerSquare(double left, double right, double top, double bottom, bool fillVisible,
                               OleColor fillColor, bool edgeVisible, const Line& edgeLine) {
  const PushedAttributes saved(kShapeGroups, !shapeStateSaved_);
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

void SurfaceMarkerPass::DrawMarkerTriangle(double left, double right, double top, double bottom, bool fillVisible,
                                 OleColor fillColor, bool edgeVisible, const Line& edgeLine) {
  const PushedAttributes saved(kShapeGroups, !shapeStateSaved_);
  if (fillVisible) {
    MSurface::SetGLColor(fillColor);
    const double fill[3][2] = {{left, bottom}, {right, bottom}, {(left + right) / 2.0, top}};
    Polygon(GL_FILL, fill, 3, kFillDepth);
  }
  if (edgeVisible) {
    MSurface::ApplyLineStyle(edgeLine);
    const double l = left + kInset, r = right - kInset, t = top - kInset, b = bottom + kInset;
    const double edge[3][2] = {{l, b}, {r, b}, {(l + r) / 2.0, t}};
    Polygon(GL_LINE, edge, 3, kOutlineDepth);
  }
}

void SurfaceMarkerPass::DrawMarkerCircle(double left, double right, double top, double bottom, bool fillVisible,
                               OleColor fillColor, bool edgeVisible, const Line& edgeLine) {
  const PushedAttributes saved(kShapeGroups, !shapeStateSaved_);
  double r = platform::RoundHalfEven(std::min(right - left, top - bottom) / 2.0);
  if (r == 0.0) r = 1.0;
  const auto slices = static_cast<GLint>(std::min(2.0 * r * 12.0, 180.0));
  GLUquadric* quadric = gluNewQuadric();
  if (!quadric) return;
  if (fillVisible) {
    MSurface::SetGLColor(fillColor);
    gluQuadricDrawStyle(quadric, GLU_FILL);
    glPushMatrix();
    glTranslated(0.0, 0.0, kFillDepth);
    gluDisk(quadric, 0.0, r, slices, 1);
    glPopMatrix();
  }
  if (edgeVisible) {
    MSurface::ApplyLineStyle(edgeLine);
    gluQuadricDrawStyle(quadric, GLU_LINE);
    glPushMatrix();
    glTranslated(0.0, 0.0, kOutlineDepth);
    gluDisk(quadric, r - 1.0, r, slices, 1);
    glPopMatrix();
  }
  gluDeleteQuadric(quadric);
}

void SurfaceMarkerPass::DrawMarkerPlus(double left, double right, double top, double bottom, const Line& edgeLine) {
  const PushedAttributes saved(kShapeGroups, !shapeStateSaved_);
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double ends[2][4] = {{left, cy, right + 0.75, cy}, {cx, top, cx, bottom - 0.75}};
  Segments(edgeLine, ends, shapeStateSaved_);
}

void SurfaceMarkerPass::DrawMarkerCross(double left, double right, double top, double bottom, const Line& edgeLine) {
  const PushedAttributes saved(kShapeGroups, !shapeStateSaved_);
  const double ends[2][4] = {{left, top, right + 0.75, bottom - 0.75}, {right, top, left - 0.75, bottom - 0.75}};
  Segments(edgeLine, ends, shapeStateSaved_);
}

}  // namespace bksurface
