// Virtual trackball: drags turn the ball so that the point under the mouse follows it, the
// rotation stays a unit quaternion, angles go to and from it, and nothing ever becomes NaN.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Pictures.h"
#include "RenderFixture.h"
#include "control/render/Trackball.h"

using namespace bksurface;

namespace {

/// The point of the ball of radius r under the normalised window point (x, y).
std::array<double, 3> OnBall(double r, double x, double y) { return {x, y, CTrackball::ProjectToSurface(r, x, y)}; }

std::array<double, 3> Apply(const CTrackball::Matrix& m, const std::array<double, 3>& v) {
  // Column-major, as OpenGL multiplies it: element (row i, column j) is m[4 j + i].
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2];
  return out;
}

double Norm(const CTrackball::Quaternion& q) { return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]); }

bool Finite(const CTrackball::Quaternion& q) {
  return std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(q[3]);
}

}  // namespace

TEST(Trackball, StartsAtTheIdentityWithARadiusOfOne) {
  CTrackball t;
  EXPECT_EQ(t.CurrentRotation(), (CTrackball::Quaternion{0, 0, 0, 1}));
  EXPECT_EQ(t.TrackballSize(), 1.0);
  CTrackball::Matrix m{};
  t.GetRotationMatrix(m);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0 : 0.0) << i;
}

TEST(Trackball, TheBallIsASphereNearTheCentreAndAHyperbolicSheetBeyond) {
  const double r = 1.5, edge = r * 0.707106781186548;
  EXPECT_DOUBLE_EQ(CTrackball::ProjectToSurface(r, 0, 0), -r);
  EXPECT_NEAR(CTrackball::ProjectToSurface(r, 0.3, 0.4), -std::sqrt(r * r - 0.25), 1e-15);
  // Both parts meet at the edge, at a depth of r / sqrt 2.
  EXPECT_NEAR(CTrackball::ProjectToSurface(r, edge - 1e-9, 0), -0.7071 * r, 1e-4);
  EXPECT_NEAR(CTrackball::ProjectToSurface(r, edge, 0), -0.7071 * r, 1e-4);
  // Beyond, the depth falls off as 1 / d.
  EXPECT_NEAR(CTrackball::ProjectToSurface(r, 0, 4.0), -(r * r / 2.0) / 4.0, 1e-12);
  EXPECT_NEAR(CTrackball::ProjectToSurface(r, 3.0, 4.0) * 5.0, CTrackball::ProjectToSurface(r, 0, 2.5) * 2.5, 1e-12);
}

TEST(Trackball, ADragCarriesThePointUnderTheMouseToTheNewPosition) {
  // Window 400 x 300: normalised (x', y') = ((2x - 400) / 400, (300 - 2y) / 300).
  struct Case { double x1, y1, x2, y2; };
  const Case drags[] = {{200, 150, 220, 150}, {200, 150, 200, 120}, {180, 160, 230, 100}, {150, 200, 260, 140}};
  for (const Case& d : drags) {
    CTrackball t;
    t.SetTrackballSize(1.5);
    t.IncrementTrackballPositionByLine(d.x1, d.y1, d.x2, d.y2, 400, 300);
    CTrackball::Matrix m{};
    t.GetRotationMatrix(m);
    const auto p1 = OnBall(1.5, (2 * d.x1 - 400) / 400, (300 - 2 * d.y1) / 300);
    const auto p2 = OnBall(1.5, (2 * d.x2 - 400) / 400, (300 - 2 * d.y2) / 300);
    const auto turned = Apply(m, p1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned[i], p2[i], 1e-12) << d.x2 << "," << d.y2 << " axis " << i;
    EXPECT_NEAR(Norm(t.CurrentRotation()), 1.0, 1e-15);
  }
}

TEST(Trackball, ADragRightFromTheCentreTurnsAboutTheVerticalAxis) {
  CTrackball t;
  t.SetTrackballSize(1.5);
  // From the centre to 0.1 of the half-width to the right.
  t.IncrementTrackballPositionByLine(200, 150, 220, 150, 400, 300);  // 20 of the 200 pixels of the half-width
  const auto p1 = OnBall(1.5, 0, 0), p2 = OnBall(1.5, 0.1, 0);
  const double chord = std::hypot(p1[0] - p2[0], p1[2] - p2[2]);
  const double angle = 2 * std::asin(chord / 3.0);
  const CTrackball::Quaternion& q = t.CurrentRotation();
  EXPECT_NEAR(q[0], 0.0, 1e-15);
  EXPECT_NEAR(q[2], 0.0, 1e-15);
  EXPECT_NEAR(std::fabs(q[1]), std::sin(angle / 2), 1e-12);
  EXPECT_NEAR(q[3], std::cos(angle / 2), 1e-12);
}

TEST(Trackball, ACoincidentDragChangesNothingAndManyDragsStayAUnitRotation) {
  CTrackball t;
  t.SetTrackballPositionAsAngles(30, 40, 50);
  const CTrackball::Quaternion before = t.CurrentRotation();
  t.IncrementTrackballPositionByLine(120, 80, 120, 80, 400, 300);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(t.CurrentRotation()[i], before[i], 1e-15);

  std::mt19937 random(7);
  std::uniform_real_distribution<double> px(0, 400), step(-30, 30);
  double x = 200, y = 150;
  for (int i = 0; i < 5000; ++i) {
    const double nx = std::clamp(x + step(random), 0.0, 400.0), ny = std::clamp(y + step(random), 0.0, 300.0);
    t.IncrementTrackballPositionByLine(x, y, nx, ny, 400, 300);
    x = nx;
    y = ny;
    if (i % 997 == 0) t.IncrementTrackballPositionByLine(px(random), -50, px(random), 500, 400, 300);  // far out
  }
  EXPECT_NEAR(Norm(t.CurrentRotation()), 1.0, 1e-12);
  // The matrix is a rotation: orthonormal columns.
  CTrackball::Matrix m{};
  t.GetRotationMatrix(m);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const double dot = m[4 * a] * m[4 * b] + m[4 * a + 1] * m[4 * b + 1] + m[4 * a + 2] * m[4 * b + 2];
      EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12) << a << "," << b;
    }
}

TEST(Trackball, AnglesGoToAndFromTheRotation) {
  struct Case { int32_t x, y, z, rx, ry, rz; };
  const Case cases[] = {
      {10, 20, 30, 10, 20, 30},   {-60, 0, 30, 300, 0, 30}, {0, 0, 0, 360, 0, 360},
      {45, -30, 200, 45, -30, 200}, {90, 45, 90, 90, 45, 90}, {350, 10, 5, 350, 10, 5},
  };
  for (const Case& c : cases) {
    CTrackball t;
    t.SetTrackballPositionAsAngles(c.x, c.y, c.z);
    EXPECT_NEAR(Norm(t.CurrentRotation()), 1.0, 1e-15);
    int32_t x = -1, y = -1, z = -1;
    t.GetTrackballPositionAsAngles(x, y, z);
    // 0 reads back as 360 or 0 (within half a degree of 360).
    EXPECT_EQ(x % 360, c.rx % 360) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(y, c.ry) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(z % 360, c.rz % 360) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(t.XRotation(), x);
    EXPECT_EQ(t.YRotation(), y);
    EXPECT_EQ(t.ZRotation(), z);
  }
  // Angles (0, 0, 0) are the half turn about x of the flat plot.
  CTrackball t;
  t.SetTrackballPositionAsAngles(0, 0, 0);
  CTrackball::Matrix m{};
  t.GetRotationMatrix(m);
  const double diagonal[4] = {1, -1, -1, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], i % 5 == 0 ? diagonal[i / 5] : 0.0, 1e-15) << i;
}

TEST(Trackball, SettingOneAngleKeepsTheOtherTwo) {
  CTrackball t;
  t.SetTrackballPositionAsAngles(10, 20, 30);
  t.SetXRotation(45);
  EXPECT_EQ(t.XRotation(), 45);
  EXPECT_EQ(t.YRotation(), 20);
  EXPECT_EQ(t.ZRotation(), 30);
  t.SetYRotation(-15);
  EXPECT_EQ(t.XRotation(), 45);
  EXPECT_EQ(t.YRotation(), -15);
  EXPECT_EQ(t.ZRotation(), 30);
  t.SetZRotation(300);
  EXPECT_EQ(t.XRotation(), 45);
  EXPECT_EQ(t.YRotation(), -15);
  EXPECT_EQ(t.ZRotation(), 300);
}

TEST(Trackball, DragsInAnEmptyViewOrWithNoNumbersLeaveTheRotationAsItWas) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case { double x1, y1, x2, y2, w, h; };
  const Case cases[] = {{1, 1, 5, 5, 0, 300},   {1, 1, 5, 5, 400, 0},   {1, 1, 5, 5, 0, 0},
                        {nan, 1, 5, 5, 400, 300}, {1, 1, 5, inf, 400, 300}, {1, 1, 5, 5, nan, 300},
                        {1, 1, 5, 5, 400, inf}};
  for (const Case& c : cases) {
    CTrackball t;
    t.SetTrackballPositionAsAngles(10, 20, 30);
    const CTrackball::Quaternion before = t.CurrentRotation();
    t.IncrementTrackballPositionByLine(c.x1, c.y1, c.x2, c.y2, c.w, c.h);
    EXPECT_EQ(t.CurrentRotation(), before) << c.x1 << " " << c.y2 << " " << c.w << "x" << c.h;
    EXPECT_EQ(t.XRotation(), 10);
  }
  // A ball of no size cannot be turned either; it never holds NaN.
  CTrackball t;
  t.SetTrackballSize(0.0);
  t.IncrementTrackballPositionByLine(200, 150, 260, 100, 400, 300);
  t.IncrementTrackballPositionByLine(260, 100, 200, 150, 400, 300);
  EXPECT_TRUE(Finite(t.CurrentRotation()));
  int32_t x = 0, y = 0, z = 0;
  t.GetTrackballPositionAsAngles(x, y, z);
  EXPECT_EQ(y, 0);
}

TEST(Trackball, ACubeTurnedByTheTrackballShowsTheFaceTheTurnBringsToTheFront) {
  constexpr int32_t W = 64, H = 64;
  render_test::CurrentSurface cs(W, H);
  ASSERT_TRUE(cs.Ready());
  // Six faces of a cube of side 1 about the origin, each its own colour: +x red, -x cyan,
  // +y green, -y magenta, +z blue, -z yellow. The eye looks along -z.
  const auto drawCube = [](const CTrackball& t) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CTrackball::Matrix m{};
    t.GetRotationMatrix(m);
    glMultMatrixd(m.data());
    glEnable(GL_DEPTH_TEST);
    struct Face { int axis; double side; GLubyte r, g, b; };
    const Face faces[] = {{0, 0.5, 255, 0, 0}, {0, -0.5, 0, 255, 255}, {1, 0.5, 0, 255, 0},
                          {1, -0.5, 255, 0, 255}, {2, 0.5, 0, 0, 255}, {2, -0.5, 255, 255, 0}};
    glBegin(GL_QUADS);
    for (const Face& f : faces) {
      glColor3ub(f.r, f.g, f.b);
      const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
      for (const auto& c : corners) {
        double v[3];
        v[f.axis] = f.side;
        v[(f.axis + 1) % 3] = c[0];
        v[(f.axis + 2) % 3] = c[1];
        glVertex3dv(v);
      }
    }
    glEnd();
  };
  struct Case { const char* turn; const char* name; int32_t x, y, z; int32_t front; };
  const Case cases[] = {
      {"identity", "identity", -1, 0, 0, 0xFF0000},           // +z towards the eye: blue
      {"angles 0, 0, 0", "angles-0-0-0", 0, 0, 0, 0x00FFFF},      // half turn about x: -z, yellow
      {"angles 90, 0, 0", "angles-90-0-0", 90, 0, 0, 0xFF00FF},    // a quarter turn: -y, magenta
      {"angles 0, 90, 0", "angles-0-90-0", 0, 90, 0, 0x0000FF},    // a half turn about (1, 0, 1): +x, red
  };
  for (const Case& c : cases) {
    CTrackball t;
    if (c.x >= 0) t.SetTrackballPositionAsAngles(c.x, c.y, c.z);
    drawCube(t);
    ASSERT_TRUE(cs.ReadBack());
    render_test::SavePicture(cs.Surface(), std::string("cube-") + c.name);
    EXPECT_EQ(cs.At(W / 2, H / 2), c.front) << c.turn;
    EXPECT_EQ(cs.At(2, 2), 0) << c.turn;
  }
  // The ball's surface under the mouse is its far side (it bulges towards -z, away from the
  // eye), so a drag to the right turns the near side to the left: the front face (+z, blue)
  // moves left and the +x face (red) comes round on the right.
  CTrackball t;
  t.SetTrackballSize(1.5);
  for (int i = 0; i < 12; ++i) t.IncrementTrackballPositionByLine(32 + i * 2, 32, 34 + i * 2, 32, W, H);
  drawCube(t);
  ASSERT_TRUE(cs.ReadBack());
  EXPECT_FALSE(render_test::SavePicture(cs.Surface(), "cube-dragged-right").empty());
  EXPECT_EQ(cs.At(W / 2 - 20, H / 2), 0xFF0000);
  EXPECT_EQ(cs.At(W / 2 + 20, H / 2), 0x0000FF);
}
