// Projection with the captured transformation, screen angles, label placement codes, tick
// vectors, angle normalisation and the picking of data values under a window point.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "../render/RenderFixture.h"
#include "SurfaceFixture.h"
#include "gridding/CLine.h"

using namespace bksurface;
using surface_test::DefaultSurface;

namespace {

// Captures the unit box seen straight from above: x and y 0 ... 1 onto pixels 0 ... 100, depth
// from z: z = 1 near (window depth 0), z = -1 far (1); viewport 100 x 100.
void CaptureTopView(Surface& s) {
  glViewport(0, 0, 100, 100);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  s.Projection().CaptureMatrices();
}

}  // namespace

TEST(Projection, IdentityMatricesMapTheOriginToTheViewportCentre) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  glViewport(0, 0, 100, 100);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  DefaultSurface s;
  s.Projection().CaptureMatrices();
  glOrtho(0, 5, 0, 5, -1, 1);  // later GL changes do not reach the captured copy
  double x = 0, y = 0, z = 0;
  ASSERT_TRUE(s.ProjectPoint(0, 0, 0, x, y, z));
  EXPECT_DOUBLE_EQ(x, 50);
  EXPECT_DOUBLE_EQ(y, 50);
  EXPECT_DOUBLE_EQ(z, 0.5);
  double bx = 0, by = 0, bz = 0;
  ASSERT_TRUE(s.Projection().UnProjectPoint(x, y, z, bx, by, bz));
  EXPECT_NEAR(bx, 0, 1e-12);
  // A transformation that cannot be inverted does not unproject; a zero one does not project.
  DefaultSurface blank;  // nothing captured: all zero
  EXPECT_FALSE(blank.ProjectPoint(0.5, 0.5, 0.5, x, y, z));
  EXPECT_FALSE(blank.Projection().UnProjectPoint(1, 1, 0.5, x, y, z));
}

TEST(Projection, ScreenAnglesAndKeepingTextUpright) {
  EXPECT_DOUBLE_EQ(SurfaceProjection::GetScreenAngle(10, 0, 0, 0), 0);
  EXPECT_DOUBLE_EQ(SurfaceProjection::GetScreenAngle(0, 10, 0, 0), 180);
  EXPECT_DOUBLE_EQ(SurfaceProjection::GetScreenAngle(0, 0, 10, 0), 90);
  EXPECT_DOUBLE_EQ(SurfaceProjection::GetScreenAngle(0, 0, 0, 10), 270);
  EXPECT_DOUBLE_EQ(SurfaceProjection::GetScreenAngle(3, 3, 4, 4), 0);

  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  DefaultSurface s;
  CaptureTopView(s);
  const std::pair<double, double> cases[] = {{120, -60}, {90, 90}, {270, 270}, {200, 20}, {30, 30}, {300, 300}};
  for (auto [angle, upright] : cases) {
    SCOPED_TRACE(angle);
    const double a = angle * 3.14159265358979323846 / 180;
    const double x2 = 0.5, y2 = 0.5, x1 = x2 + 0.2 * std::cos(a), y1 = y2 + 0.2 * std::sin(a);
    EXPECT_NEAR(s.Projection().GetSegmentScreenAngle(x1, y1, 0, x2, y2, 0, true), upright, 1e-9);
    EXPECT_NEAR(s.Projection().GetSegmentScreenAngle(x1, y1, 0, x2, y2, 0), angle, 1e-9);  // not given: not kept upright
    CLine line;
    line.X1 = x1, line.Y1 = y1, line.X2 = x2, line.Y2 = y2;
    EXPECT_NEAR(s.GetLineScreenAngle(line, false), angle, 1e-9);
  }
}

TEST(Projection, PlacementCodesPushLabelsAwayFromTheBox) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  DefaultSurface s;
  CaptureTopView(s);
  struct Case {
    double x1, y1, x2, y2;
    int h, v, t;
    bool boxSide;
  } cases[] = {
      {0, 0, 1, 0, 0, 2, 2, false},  // horizontal, below the box centre
      {0, 1, 1, 1, 0, 0, 0, true},   // horizontal, above it
      {1, 1, 0, 1, 0, 0, 0, true},   // the same drawn the other way (a = 180)
      {0, 0, 0, 1, 2, 1, 2, true},   // vertical left of the centre, drawn upwards (a = 90)
      {1, 1, 1, 0, 1, 1, 2, true},   // vertical right of the centre, drawn downwards (a = 270)
      {0, 0.2, 0.4, 0, 2, 2, 2, false},  // falling to the right below the centre (a = 333.4)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    AxisLabelPlacement p;
    ASSERT_TRUE(s.Projection().GetAxisLabelPlacement(c.x1, c.y1, 0, c.x2, c.y2, 0, p));
    EXPECT_EQ(p.HorizontalCode, c.h);
    EXPECT_EQ(p.VerticalCode, c.v);
    EXPECT_EQ(p.TitleCode, c.t);
    EXPECT_EQ(p.BoxSide, c.boxSide);
  }
  // The normal points to the left of the left-to-right direction: up for a horizontal axis.
  AxisLabelPlacement p;
  ASSERT_TRUE(s.Projection().GetAxisLabelPlacement(1, 0, 0, 0, 0, 0, p));
  EXPECT_DOUBLE_EQ(p.NormalX, 0);
  EXPECT_DOUBLE_EQ(p.NormalY, 1);
  EXPECT_EQ(s.AxisLabelTriangleX()[0], 0);
  EXPECT_EQ(s.AxisLabelTriangleX()[1], 100);
  // Seen end-on: no placement, nothing written.
  p.HorizontalCode = 7;
  EXPECT_FALSE(s.Projection().GetAxisLabelPlacement(0.5, 0.5, 0, 0.5, 0.5, 0.9, p));
  EXPECT_EQ(p.HorizontalCode, 7);
}

TEST(Projection, TickVectorsPointAwayFromTheBoxAndUndoTheZooms) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  DefaultSurface s;
  CaptureTopView(s);
  double dx = 0, dy = 0, dz = 0;
  s.Projection().GetTickVector(0.5, 0, 0, 0.025, false, 0, 1, dx, dy, dz);  // box above: the tick points down
  EXPECT_NEAR(dx, 0, 1e-12);
  EXPECT_NEAR(dy, -0.025, 1e-12);
  EXPECT_NEAR(dz, 0, 1e-12);
  s.Projection().GetTickVector(0.5, 1, 0, 0.025, true, 0, 1, dx, dy, dz);
  EXPECT_NEAR(dy, 0.025, 1e-12);

  s.Axes().YAxis().SetZoom(2);
  s.SetZoom(0.5);
  s.Projection().GetTickVector(0.5, 0, 0, 0.025, false, 0, 1, dx, dy, dz);
  EXPECT_NEAR(dy, -0.025, 1e-12);  // / 2 / 0.5

  // Kept proportions: the X scale stretches the Y step (undoing the box fit).
  for (Axis* a : {&s.Axes().XAxis(), &s.Axes().YAxis()}) a->SetAutoRangeType(bkcAutoRangeOff);
  s.Axes().XAxis().SetMax(100);
  s.Axes().YAxis().SetMax(1);
  s.Scaling().UpdateXYAspectScales();
  s.Axes().SetKeepXYAspectRatio(true);
  s.Axes().YAxis().SetZoom(1);
  s.SetZoom(1);
  s.Projection().GetTickVector(0.5, 0, 0, 0.025, false, 0, 1, dx, dy, dz);
  EXPECT_NEAR(dy, -2.5, 1e-10);

  // An axis zoom of 0 sends no infinity to the drawing.
  s.Axes().XAxis().SetZoom(0);
  s.Projection().GetTickVector(0, 0.5, 0, 0.025, false, 1, 0, dx, dy, dz);
  EXPECT_TRUE(std::isfinite(dx) && std::isfinite(dy) && std::isfinite(dz));
}

TEST(Projection, AnglesShininessAndDesignMode) {
  const std::pair<int32_t, int32_t> whole[] = {{-30, 330}, {720, 0}, {360, 0}, {359, 359}, {-720, 0}};
  for (auto [a, r] : whole) EXPECT_EQ(Surface::NormaliseAngle(a), r) << a;
  const std::pair<double, double> real[] = {{360, 360}, {-0.5, 359.5}, {725, 5}, {720, 360}, {-360, 0}, {10.5, 10.5}};
  for (auto [a, r] : real) EXPECT_DOUBLE_EQ(Surface::NormaliseAngleReal(a), r) << a;
  EXPECT_EQ(Surface::GetShininessExponent(0), 1);
  EXPECT_EQ(Surface::GetShininessExponent(1), 20);
  DefaultSurface s;
  EXPECT_FALSE(s.IsDesignMode());
  s.SetAmbientUserMode(false);
  EXPECT_TRUE(s.IsDesignMode());
}

namespace {

// A 2-D plot drawn into the control's own surface: the unit square at depth 0.5 (z = 0) across
// the whole 100 x 80 picture, the transformation captured, no context current afterwards.
void DrawPlane(Surface& s) {
  s.SetTargetSize(100, 80);
  MSurface::CreateDibSurface(100, 80, s.OffscreenSurface());
  ASSERT_TRUE(MSurface::MakeCurrent(s.OffscreenSurface()));
  glViewport(0, 0, 100, 80);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_QUADS);
  glVertex3d(0, 0, 0);
  glVertex3d(1, 0, 0);
  glVertex3d(1, 1, 0);
  glVertex3d(0, 1, 0);
  glEnd();
  glFinish();
  s.Projection().CaptureMatrices();
  MSurface::MakeNoneCurrent();
}

}  // namespace

TEST(Picking, DataValuesUnderAPointBetweenPaints) {
  DefaultSurface s;
  DrawPlane(s);
  if (HasFatalFailure()) return;
  for (Axis* a : {&s.Axes().XAxis(), &s.Axes().YAxis()}) a->SetAutoRangeType(bkcAutoRangeOff);
  s.Axes().XAxis().SetMin(10);
  s.Axes().XAxis().SetMax(20);
  s.Axes().YAxis().SetMax(4);

  double sx = -1, sy = -1;
  EXPECT_FALSE(s.ConvertInternalToScaledCoordinates(50, 40, sx, sy));  // 3-D: nothing written
  EXPECT_EQ(sx, -1);
  s.SetPlotType(bkcPlotType2D);
  s.SetContainerScale(2, 2);  // container units of two pixels
  ASSERT_EQ(MSurface::CurrentRenderContext(), nullptr);
  ASSERT_TRUE(s.ConvertInternalToScaledCoordinates(25, 10, sx, sy));  // pixel (50, 80 - 20)
  EXPECT_NEAR(sx, 15, 1e-6);
  EXPECT_NEAR(sy, 3, 1e-6);
  EXPECT_EQ(MSurface::CurrentRenderContext(), nullptr);  // released again

  // During a paint (the context current) it reads in place and leaves the context current.
  ASSERT_TRUE(MSurface::MakeCurrent(s.OffscreenSurface()));
  ASSERT_TRUE(s.ConvertInternalToScaledCoordinates(0, 40, sx, sy));
  EXPECT_NEAR(sx, 10, 1e-6);
  EXPECT_NEAR(sy, 0, 1e-6);
  EXPECT_TRUE(MSurface::IsCurrent(s.OffscreenSurface()));
  MSurface::MakeNoneCurrent();

  // Outside the picture, or numbers that are no numbers: false, nothing written.
  sx = sy = -1;
  EXPECT_FALSE(s.ConvertInternalToScaledCoordinates(51, 10, sx, sy));
  EXPECT_FALSE(s.ConvertInternalToScaledCoordinates(-1, 10, sx, sy));
  EXPECT_FALSE(s.ConvertInternalToScaledCoordinates(10, 41, sx, sy));
  EXPECT_FALSE(s.ConvertInternalToScaledCoordinates(std::nan(""), 10, sx, sy));
  EXPECT_EQ(sx, -1);

  // Without a surface there is no depth to read: false, and no GL call without a context.
  DefaultSurface bare;
  bare.SetPlotType(bkcPlotType2D);
  bare.SetTargetSize(100, 80);
  EXPECT_FALSE(bare.ConvertInternalToScaledCoordinates(10, 10, sx, sy));
  EXPECT_EQ(sx, -1);
}
