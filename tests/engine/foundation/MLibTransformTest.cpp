// Rotation of a point about a centre: direction, centre, the fixed degrees-to-radians factor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/MLibTransform.h"

using velmora::MLibTransform::RotatePoint;

TEST(RotatePoint, TurnsCounterClockwiseAboutTheCentre) {
  struct Case {
    double cx, cy, x, y, angle, rx, ry;
  };
  const std::vector<Case> cases = {
      {0, 0, 1, 0, 90, 0, 1},       {0, 0, 1, 0, -90, 0, -1},    {0, 0, 1, 0, 180, -1, 0},
      {0, 0, 2, 3, 0, 2, 3},        {10, 5, 12, 5, 90, 10, 7},   {10, 5, 10, 5, 37, 10, 5},
      {-1, -1, 0, 0, 270, 0, -2},   {0, 0, 0, 1, 360, 0, 1},
  };
  for (const Case& c : cases) {
    double rx = 99;
    double ry = 99;
    RotatePoint(c.cx, c.cy, c.x, c.y, c.angle, rx, ry);
    EXPECT_NEAR(rx, c.rx, 1e-6) << c.angle << " about (" << c.cx << ", " << c.cy << ")";
    EXPECT_NEAR(ry, c.ry, 1e-6) << c.angle << " about (" << c.cx << ", " << c.cy << ")";
  }
}

TEST(RotatePoint, UsesTheRoundedDegreeFactor) {
  // 0.017453293 rad per degree, not pi / 180: over 90 degrees the point misses the axis by 4.32e-8.
  double rx = 0;
  double ry = 0;
  RotatePoint(0, 0, 1000, 0, 90, rx, ry);
  EXPECT_NEAR(rx, 1000 * std::cos(90 * 0.017453293), 1e-12);
  EXPECT_NEAR(rx, -4.3205e-5, 1e-8);
  EXPECT_NEAR(ry, 1000 * std::sin(90 * 0.017453293), 1e-9);
}
