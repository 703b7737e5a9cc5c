// The plot control's render pass: one frame into the current context.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "control/Surface.h"
#include "control/render/LineStyles.h"
#include "control/render/MLibGDI.h"
#include "gridding/MLibCoordGeom.h"
#include "gridding/MLibMaths.h"
#include "platform/SafeArray.h"

namespace bksurface {

namespace {

// sqrt(3.4): the half-extent of the 3-D box for a unit axis range.
constexpr double kBoxHalfExtent = 1.8439088914585775;

// The OpenGL stack depths at one moment. RenderFrame reads them before it pushes anything, and
// UnwindTo compares them with the depths at the time of an error.
struct StackDepths {
  GLint attributes = 0, modelview = 0, projection = 0;
  void Read() {
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attributes);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
  }
};

// Brings the stacks back to the depths of the frame's start (an abandoned frame pushed more).
void UnwindTo(const StackDepths& start) {
  GLint list = 0;
  glGetIntegerv(GL_LIST_INDEX, &list);
  // The list has to be closed first: while one is being compiled, the pops below could be recorded
  // in it instead of being executed.
  if (list != 0) glEndList();
  StackDepths now;
  now.Read();
  for (GLint i = now.attributes; i > start.attributes; --i) glPopAttrib();
  // Popping attributes can restore another matrix mode, so the mode is set only after those pops.
  glMatrixMode(GL_MODELVIEW);
  for (GLint i = now.modelview; i > start.modelview; --i) glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  for (GLint i = now.projection; i > start.projection; --i) glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void FourFloats(GLenum light, GLenum name, float a, float b, float c, float d) {
  const GLfloat v[4] = {a, b, c, d};
  glLightfv(light, name, v);
}

}  // namespace

void SurfaceRenderer::SetColorFore() const {
  glColor3ub(MLibGDI::ColorRed(s_.foreColor_), MLibGDI::ColorGreen(s_.foreColor_), MLibGDI::ColorBlue(s_.foreColor_));
}

// Builds the frame in an order in which later steps use earlier results: text is measured and the
// strips take their space, the projection and rotation follow, FitAxisBox scales the box into the
// remaining area, and the captured matrices then serve everything placed by projection. The
// attribute push is matched by the pop at the end, and an exception goes through UnwindTo before
// it is passed on. The blank-frame return comes after the clear but before the push, so it has
// nothing to pop.
void SurfaceRenderer::RenderFrame() {
  StackDepths start;
  start.Read();
  try {
    glClearColor(MLibGDI::ColorRed(s_.backColor_) / 255.0f, MLibGDI::ColorGreen(s_.backColor_) / 255.0f,
                 MLibGDI::ColorBlue(s_.backColor_) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Depth extent of the projection: the largest axis zoom in 3-D, the Z axis' in 2-D.
    const bool is3d = s_.plotType_ != bkcPlotType2D;
    const Axis& ax = s_.axes_.XAxis();
    const Axis& ay = s_.axes_.YAxis();
    const Axis& az = s_.axes_.ZAxis();
    const double depth = is3d ? std::max({ax.Zoom(), ay.Zoom(), az.Zoom()}) : az.Zoom();
    // A zoom that is no positive number (one a loaded state may hold) or an empty target would
    // give a degenerate or NaN projection: the frame stays blank instead.
    if (s_.width_ <= 0 || s_.height_ <= 0 || !(s_.zoom_ > 0.0) || !std::isfinite(s_.zoom_) || !(depth > 0.0) ||
        !std::isfinite(depth))
      return;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();

    if (s_.lightingOn_) {
      const auto s = static_cast<float>(s_.lightingIntensitySpotlight_);
      const auto a = static_cast<float>(s_.lightingIntensityAmbient_);
      // A light position is transformed by the modelview matrix of the moment. That is still the
      // identity here, so the light stays fixed to the viewer while the box rotates.
      FourFloats(GL_LIGHT0, GL_POSITION, 0.25f, 0.0f, -0.5f, 1.0f);
      FourFloats(GL_LIGHT0, GL_SPECULAR, 1.0f, 1.0f, 1.0f, 1.0f);
      FourFloats(GL_LIGHT0, GL_DIFFUSE, s, s, s, 1.0f);
      glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1.0f);
      const GLfloat ambient[4] = {a, a, a, 1.0f};
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
      // Lets the current colour supply the ambient and diffuse material, so the plot's own colours
      // survive lighting.
      glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
      glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<float>(s_.GetShininessExponent(s_.lightingMaterialShininess_)));
      const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      glMaterialfv(GL_FRONT, GL_SPECULAR, white);
      glMaterialfv(GL_BACK, GL_SPECULAR, white);
      glEnable(GL_COLOR_MATERIAL);
      glEnable(GL_LIGHT0);
    }
    glEnable(GL_DEPTH_TEST);
    // FitAxisBox takes its 2-D margins from these sizes, so they must be measured before it runs.
    s_.scaling_.MeasureAxisLabels();
    s_.scaling_.MeasureAxisTitles();

    // Starts as the whole window; the strips receive w and h by reference, and what remains
    // becomes the plot area. The legend goes first, so the header sees the size the legend left.
    int32_t w = s_.width_, h = s_.height_;
    if (s_.legend_.Visible()) DrawLegendStrip(w, h);
    if (s_.header_.Visible() && !s_.header_.Text().empty()) DrawHeaderStrip(w, h);
    if (w < 1) w = 1;
    s_.plotWidth_ = w;
    s_.plotHeight_ = h;

    glViewport(0, 0, s_.width_, s_.height_);
    const double aspect = s_.plotHeight_ != 0.0 ? static_cast<double>(s_.width_) / s_.height_ : 1.0;
    glMatrixMode(GL_PROJECTION);
    // The shorter window side spans -1 to 1: a window of 800 by 400 shows x from -2 to 2. Near and
    // far are given as depth and -depth, so a larger eye z lies farther away.
    if (aspect > 1.0)
      glOrtho(-aspect, aspect, -1.0, 1.0, depth, -depth);
    else
      glOrtho(-1.0, 1.0, -1.0 / aspect, 1.0 / aspect, depth, -depth);
    if (is3d) {
      glTranslated(-(s_.width_ - s_.plotWidth_) / s_.width_, -(s_.height_ - s_.plotHeight_) / s_.height_, 0.0);
      // The smaller ratio is used in both directions, so room taken by a strip shrinks the box
      // without distorting it.
      const double s = std::min(s_.plotWidth_ / s_.width_, s_.plotHeight_ / s_.height_);
      glScaled(s, s, 1.0);
    }
    glScaled(s_.zoom_, s_.zoom_, 1.0);

    glMatrixMode(GL_MODELVIEW);
    // The zoom sits in the projection and acts after this offset, so an offset of 0.1 moves the
    // plot by 0.2 at zoom 2.
    glTranslated(s_.offsetHorizontal_, s_.offsetVertical_, 0.0);
    if (!is3d) {
      // Half a turn about x brings high Z values nearest to the viewer. It also turns y over,
      // which the negative y scale in FitAxisBox undoes.
      glRotated(-180.0, 1.0, 0.0, 0.0);
    } else {
      CTrackball::Matrix rotation{};
      s_.Trackball().GetRotationMatrix(rotation);
      glMultMatrixd(rotation.data());
      int32_t a1 = 0, a2 = 0, a3 = 0;
      s_.Trackball().GetTrackballPositionAsAngles(a1, a2, a3);
      platform::DoubleArray r1, r2, r3, m;
      MLibCoordGeom::BuildTransformationMatrix(a1 - 90.0, 0.0, 0.0, r1);
      MLibCoordGeom::BuildTransformationMatrix(0.0, -a2, 0.0, r2);
      MLibCoordGeom::BuildTransformationMatrix(0.0, 0.0, a3, r3);
      MLibMaths::MatrixMultiply(r1, r2, m);
      // The product is written back to one of its operands, so MatrixMultiply has to go on
      // allowing that.
      MLibMaths::MatrixMultiply(m, r3, m);
      double x = 0, y = 0, z = 0;
      MLibCoordGeom::TransformPoint(0, 0, -1, m, x, y, z);
      // Each flag tells which of two opposite faces is the far one, found by rotating that axis'
      // negative direction. The Z flag decides below between the top and the bottom plot.
      s_.farFaceAtZMin_ = y < 0.0;
      MLibCoordGeom::TransformPoint(0, -1, 0, m, x, y, z);
      s_.farFaceAtYMin_ = y > 0.0;
      MLibCoordGeom::TransformPoint(-1, 0, 0, m, x, y, z);
      s_.farFaceAtXMin_ = y > 0.0;
    }
    FitAxisBox();
    // In 2-D FitAxisBox leaves its measuring matrices captured; this replaces them with the final
    // ones before anything is placed by projection.
    s_.screen_.CaptureMatrices();
    DrawFaces();

    // Clip planes around the box, a ten-thousandth of each range outside it.
    const double lo = Axis::NormalisedMin(), hi = Axis::NormalisedMax(), d = (hi - lo) / 10000.0;
    // The planes are given in box coordinates and fixed by the modelview matrix of this moment, so
    // they must be set after FitAxisBox. For a range of 0 to 1 the first pair keeps x from -0.0001
    // to 1.0001.
    const GLdouble planes[6][4] = {{1, 0, 0, -(lo - d)}, {-1, 0, 0, hi + d}, {0, 1, 0, -(lo - d)},
                                   {0, -1, 0, hi + d},   {0, 0, 1, -(lo - d)}, {0, 0, -1, hi + d}};
    for (int i = 0; i < 6; ++i) glClipPlane(GL_CLIP_PLANE0 + i, planes[i]);

    if (is3d) {
      const struct {
        bksurface::Plot& plot;
        double z;
        // The two conditions are opposites, so at most one of the flat plots is drawn in a frame.
        bool drawn;
      } flat[2] = {{s_.plotTop_, hi, !s_.farFaceAtZMin_}, {s_.plotBottom_, lo, s_.farFaceAtZMin_}};
      for (const auto& f : flat) {
        glPushMatrix();
        glTranslated(0.0, 0.0, f.z);
        // Acts on the points before the translation above: z is first flattened to 0, then moved
        // to the plane f.z. In the reverse order each plot would end up at 0.
        glScaled(1.0, 1.0, 0.0);
        s_.screen_.CaptureMatrices();
        if (f.plot.AnyViewVisible(s_.dataSets_) && f.drawn) {
          for (int i = 0; i < 4; ++i) glEnable(GL_CLIP_PLANE0 + i);
          f.plot.Draw(s_);
          for (int i = 0; i < 4; ++i) glDisable(GL_CLIP_PLANE0 + i);
        }
        glPopMatrix();
      }
    }
    // The loop left a flattened transformation captured, which cannot be inverted; the main plot
    // and the steps after it need the full box again.
    s_.screen_.CaptureMatrices();
    for (int i = 0; i < 6; ++i) glEnable(GL_CLIP_PLANE0 + i);
    if (s_.plotMain_.AnyViewVisible(s_.dataSets_)) {
      // Lighting is on only around the main plot, so labels, markers and cursor keep their plain
      // colours.
      if (s_.lightingOn_) glEnable(GL_LIGHTING);
      s_.plotMain_.Draw(s_);
      if (s_.lightingOn_) glDisable(GL_LIGHTING);
    }
    for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);

    s_.labels_.FilterContourLabels();
    s_.markers_.Draw();
    DrawContourLabelBoxes();

    if (s_.cursor_.Visible()) {
      if (!is3d && s_.cursor_.Mode() == bkcCursorModeTrackMouse) {
        // Without the depth test the surface cannot hide the tracking cursor. The test returns
        // afterwards.
        glDisable(GL_DEPTH_TEST);
        double x = 0, y = 0;
        // A mouse position that does not convert has no data position: no cursor then.
        if (s_.ConvertInternalToScaledCoordinates(s_.lastMouseX_ / s_.pixelsPerUnitX_, s_.lastMouseY_ / s_.pixelsPerUnitY_, x, y))
          DrawCursor(x, y, az.Max());
        glEnable(GL_DEPTH_TEST);
      } else if (!is3d) {
        DrawCursor(s_.cursor_.XValue(), s_.cursor_.YValue(), az.Max());
      } else {
        DrawCursor(s_.cursor_.XValue(), s_.cursor_.YValue(), s_.cursor_.ZValue());
      }
    }
    // Restores state such as the viewport and matrix mode, but not the matrices themselves, which
    // the next frame resets to identity.
    glPopAttrib();
  } catch (...) {
    UnwindTo(start);
    throw;
  }
}

// Multiplies the current modelview matrix, so the rotation must already be in it. The 3-D box has
// a fixed size, while the 2-D box is fitted to the pixels left by labels and titles.
void SurfaceRenderer::FitAxisBox() {
  const double lo = Axis::NormalisedMin(), hi = Axis::NormalisedMax();
  const Axis& ax = s_.axes_.XAxis();
  const Axis& ay = s_.axes_.YAxis();
  const Axis& az = s_.axes_.ZAxis();
  if (s_.plotType_ != bkcPlotType2D) {
    // With equal zooms and no aspect scaling a corner lies sqrt(3 / 3.4), about 0.94, from the
    // centre, so the box stays within -1 to 1 at any rotation.
    double hx = kBoxHalfExtent * (hi - lo) / 2.0, hy = hx;
    const double hz = hx;
    if (s_.axes_.KeepXYAspectRatio()) {
      // Each axis is divided by the other's scale: for ranges of 20 in x and 10 in y the scales
      // are 2 and 1, and the box is half as long in y.
      hx *= s_.yAspectScale_;
      hy *= s_.xAspectScale_;
    }
    glScaled(ax.Zoom() / hx, -(ay.Zoom() / hy), az.Zoom() / hz);
  } else {
    glPushMatrix();
    // Cancels the view zoom for the measurement, so wp and hp are the box's pixel size at scale 1
    // and the margins do not depend on the zoom.
    glScaled(1.0 / s_.zoom_, -1.0 / s_.zoom_, 1.0);
    s_.screen_.CaptureMatrices();
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    s_.screen_.ProjectPoint(lo, lo, lo, x1, y1, z1);
    s_.screen_.ProjectPoint(hi, hi, hi, x2, y2, z2);
    const double wp = x2 - x1, hp = y2 - y1;
    const double tx = Axis::TickSize() / (hi - lo) * wp;
    const double ty = Axis::TickSize() / (hi - lo) * hp;
    const double gap = s_.scaling_.GetTickLabelGap();
    const double mx = s_.maxLabelWidth_ + ty + gap + 2 + s_.maxTitleWidth_;
    const double my = s_.maxLabelHeight_ + tx + gap + 2 + s_.maxTitleHeight_;
    // The margin is taken on both sides: 600 pixels with a margin of 80 leave 440. Margins that
    // need more than the plot has leave 1 pixel.
    const double aw = 2 * mx <= s_.plotWidth_ ? s_.plotWidth_ - 2 * mx : 1.0;
    const double ah = 2 * my <= s_.plotHeight_ ? s_.plotHeight_ - 2 * my : 1.0;
    const bool keep = s_.axes_.KeepXYAspectRatio();
    const double r = (keep ? wp * s_.xAspectScale_ : wp) / (keep ? hp * s_.yAspectScale_ : hp);
    double dw = 0, dh = 0;
    // Fits the largest box of ratio r into the free area. With r = 2 in 440 by 400, the width
    // limits it and the box becomes 440 by 220.
    if (r >= aw / ah) {
      dw = aw;
      dh = aw / r;
    } else {
      dh = ah;
      dw = r * ah;
    }
    double kx = (hi - lo) * dw / wp;
    double ky = (hi - lo) * dh / hp;
    // A box that does not project to an area has no scale: nothing of it is drawn, nothing is NaN.
    if (!std::isfinite(kx) || !std::isfinite(ky)) kx = ky = 0.0;
    // Leaves the box 1 / 1.1 of the depth range at any Z zoom, so its top and bottom are not cut
    // off.
    const double kz = (hi - lo) / 2.0 * 1.1;
    glPopMatrix();
    glScaled(ax.Zoom() * kx, -(ay.Zoom() * ky), az.Zoom() / kz);
  }
  // Comes last and so acts first on the points: the box is centred on the origin before it is
  // scaled and rotated.
  glTranslated(-(lo + hi) / 2.0, -(lo + hi) / 2.0, -(lo + hi) / 2.0);
}

// Resets offset and zoom for every key code; only the four listed ones also turn the trackball.
// The axes' own zooms are not touched.
void Surface::ApplyViewPreset(int32_t keyCode) {
  offsetHorizontal_ = offsetVertical_ = 0.0;
  zoom_ = 1.0;
  CTrackball& ball = Trackball();
  switch (keyCode) {
    case 33: ball.SetTrackballPositionAsAngles(120, 0, 30); break;
    case 34: ball.SetTrackballPositionAsAngles(120, 0, 210); break;
    case 35: ball.SetTrackballPositionAsAngles(60, 0, 210); break;
    case 36: ball.SetTrackballPositionAsAngles(60, 0, 30); break;
    default: break;
  }
  redrawNeeded_ = true;
}

void SurfaceRenderer::DrawCursor(double x, double y, double z) {
  const Line& line = s_.cursor_.Line();
  if (line.Width() <= 0) return;
  constexpr double e = 2.22044604925031e-16;
  const Axis* axes[3] = {&s_.axes_.XAxis(), &s_.axes_.YAxis(), &s_.axes_.ZAxis()};
  const double v[3] = {x, y, z};
  double n[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    // Written as a negated condition so that NaN is rejected too. A single value outside its axis
    // suppresses the whole cursor.
    if (!(axes[i]->Min() - e <= v[i] && v[i] <= axes[i]->Max() + e)) return;
    const double range = axes[i]->Max() - axes[i]->Min();
    // DrawLine3d gets positions as fractions of the box: 5 on an axis from 0 to 20 is 0.25. An
    // axis without extent uses 0.
    n[i] = range != 0.0 ? (v[i] - axes[i]->Min()) / range : 0.0;
  }
  MSurface::DrawLine3d(line, 0, n[1], n[2], 1, n[1], n[2]);
  MSurface::DrawLine3d(line, n[0], 0, n[2], n[0], 1, n[2]);
  MSurface::DrawLine3d(line, n[0], n[1], 0, n[0], n[1], 1);
}

}  // namespace bksurface
