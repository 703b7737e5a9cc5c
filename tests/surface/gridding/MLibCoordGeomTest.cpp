// Coordinate geometry: rotation matrix and point transform, barycentric coordinates, the point in
// triangle and point in polygon tests, segment crossing, point-to-line distance and the self-tests.
#include "gridding/MLibCoordGeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "TestSupport.h"

namespace {

using bksurface::MLibCoordGeom;
using platform::DoubleArray;
using testing_support::ErrorNumberOf;

DoubleArray List(std::initializer_list<double> v) { return DoubleArray::FromList(v); }

TEST(MLibCoordGeom, RotationMatrix) {
  DoubleArray m;
  MLibCoordGeom::BuildTransformationMatrix(0, 0, 0, m);
  ASSERT_EQ(m.LBound(1), 1);
  ASSERT_EQ(m.UBound(2), 3);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(m(r, c), r == c ? 1.0 : 0.0);
  // (90, 90, 90): close to, not exactly, the permutation x -> -z, z -> x (the degree factor is short of pi / 180).
  MLibCoordGeom::BuildTransformationMatrix(90, 90, 90, m);
  const double perm[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
  bool exact = true;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) {
      EXPECT_NEAR(m(r, c), perm[r - 1][c - 1], 1e-6);
      exact = exact && m(r, c) == perm[r - 1][c - 1];
    }
  EXPECT_FALSE(exact);
  // Every matrix is a rotation: orthonormal rows, determinant 1.
  MLibCoordGeom::BuildTransformationMatrix(17, -40, 123, m);
  for (int r = 1; r <= 3; ++r)
    for (int s = 1; s <= 3; ++s) {
      double dot = 0;
      for (int c = 1; c <= 3; ++c) dot += m(r, c) * m(s, c);
      EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, 1e-14);
    }
  const double det = m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) - m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
                     m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
  EXPECT_NEAR(det, 1.0, 1e-14);
}

TEST(MLibCoordGeom, TransformPointRotatesAboutXThenYThenZ) {
  struct Case {
    double a, b, c, x, y, z, ex, ey, ez;
  };
  // Rotations of 30 degrees about each axis alone, then all three one after the other.
  const double s = std::sin(30 * 0.017453292222222222), c = std::cos(30 * 0.017453292222222222);
  const Case cases[] = {
      {30, 0, 0, 0, 1, 0, 0, c, s},
      {0, 30, 0, 0, 0, 1, s, 0, c},
      {0, 0, 30, 1, 0, 0, c, s, 0},
      {30, 0, 0, 1, 2, 3, 1, 2 * c - 3 * s, 2 * s + 3 * c},
  };
  DoubleArray m;
  for (const Case& k : cases) {
    MLibCoordGeom::BuildTransformationMatrix(k.a, k.b, k.c, m);
    double xo = 0, yo = 0, zo = 0;
    MLibCoordGeom::TransformPoint(k.x, k.y, k.z, m, xo, yo, zo);
    EXPECT_NEAR(xo, k.ex, 1e-15);
    EXPECT_NEAR(yo, k.ey, 1e-15);
    EXPECT_NEAR(zo, k.ez, 1e-15);
  }
  // The combined matrix is the three single rotations applied in the order x, y, z.
  DoubleArray mx, my, mz;
  MLibCoordGeom::BuildTransformationMatrix(25, 0, 0, mx);
  MLibCoordGeom::BuildTransformationMatrix(0, -70, 0, my);
  MLibCoordGeom::BuildTransformationMatrix(0, 0, 140, mz);
  MLibCoordGeom::BuildTransformationMatrix(25, -70, 140, m);
  double x = 1.5, y = -2, z = 0.25, xa = 0, ya = 0, za = 0;
  MLibCoordGeom::TransformPoint(x, y, z, mx, x, y, z);
  MLibCoordGeom::TransformPoint(x, y, z, my, x, y, z);
  MLibCoordGeom::TransformPoint(x, y, z, mz, x, y, z);
  MLibCoordGeom::TransformPoint(1.5, -2, 0.25, m, xa, ya, za);
  EXPECT_NEAR(x, xa, 1e-14);
  EXPECT_NEAR(y, ya, 1e-14);
  EXPECT_NEAR(z, za, 1e-14);
  DoubleArray small({1, 2}, {1, 3});
  EXPECT_EQ(ErrorNumberOf([&] { MLibCoordGeom::TransformPoint(1, 1, 1, small, xa, ya, za); }), 9);
}

TEST(MLibCoordGeom, BarycentricCoordinates) {
  double b0 = 0, b1 = 0, b2 = 0;
  MLibCoordGeom::BarycentricCoordinates(0.25, 0.5, List({0, 1, 0}), List({0, 0, 1}), b0, b1, b2);
  EXPECT_DOUBLE_EQ(b0, 0.25);
  EXPECT_DOUBLE_EQ(b1, 0.25);
  EXPECT_DOUBLE_EQ(b2, 0.5);
  // Clockwise corners give the same coordinates; they reproduce the point and sum to 1.
  const double px[3] = {4, -1, 2}, py[3] = {1, 3, -2};
  MLibCoordGeom::BarycentricCoordinates(1.3, 0.7, px, py, b0, b1, b2);
  EXPECT_NEAR(b0 + b1 + b2, 1.0, 1e-15);
  EXPECT_NEAR(b0 * px[0] + b1 * px[1] + b2 * px[2], 1.3, 1e-14);
  EXPECT_NEAR(b0 * py[0] + b1 * py[1] + b2 * py[2], 0.7, 1e-14);
  // Three corners in line, or an area below the tolerance: -1 everywhere.
  MLibCoordGeom::BarycentricCoordinates(0.5, 0.5, List({0, 1, 2}), List({0, 1, 2}), b0, b1, b2);
  EXPECT_EQ(b0, -1.0);
  EXPECT_EQ(b1, -1.0);
  EXPECT_EQ(b2, -1.0);
  MLibCoordGeom::BarycentricCoordinates(0, 0, List({0, 1e-7, 0}), List({0, 0, 1e-7}), b0, b1, b2);
  EXPECT_EQ(b0, -1.0);
  EXPECT_EQ(ErrorNumberOf([&] { MLibCoordGeom::BarycentricCoordinates(0, 0, List({0, 1}), List({0, 0, 1}), b0, b1, b2); }), 9);
}

TEST(MLibCoordGeom, PointInTriangle) {
  struct Case {
    double x, y;
    bool inside, atVertex;
  };
  const Case cases[] = {
      {0.25, 0.25, true, false}, {0.5, 0, true, false},  {0, 0, true, true},    {1, 0, true, true},
      {0, 1, true, true},        {0.5, 0.5, true, false}, {1, 1, false, false}, {-1e-9, 0.5, false, false},
      {0.5, -1e-9, false, false}, {0.5000001, 0.5, false, false},
  };
  for (const bool clockwise : {false, true}) {
    const DoubleArray tx = clockwise ? List({0, 0, 1}) : List({0, 1, 0});
    const DoubleArray ty = clockwise ? List({0, 1, 0}) : List({0, 0, 1});
    for (const Case& c : cases) {
      bool atVertex = !c.atVertex;
      EXPECT_EQ(MLibCoordGeom::PointInPolygonTest(c.x, c.y, tx, ty, &atVertex), c.inside) << c.x << ", " << c.y;
      EXPECT_EQ(atVertex, c.atVertex) << c.x << ", " << c.y;
      EXPECT_EQ(MLibCoordGeom::PointInPolygonTest(c.x, c.y, tx, ty), c.inside);
    }
  }
  // A triangle with its corners in line holds no point, not even its corners.
  for (const double x : {0.0, 0.5, 1.0, 2.0})
    EXPECT_FALSE(MLibCoordGeom::PointInPolygonTest(x, x, List({0, 1, 2}), List({0, 1, 2})));
}

TEST(MLibCoordGeom, PointInPolygonStrictAndInclusive) {
  struct Case {
    double x, y;
    bool strict, inclusive;
  };
  // An L-shaped polygon, clockwise: (0, 0), (0, 2), (1, 2), (1, 1), (2, 1), (2, 0).
  const DoubleArray lx = List({0, 0, 1, 1, 2, 2}), ly = List({0, 2, 2, 1, 1, 0});
  const Case cases[] = {
      {0.5, 0.5, true, true},   {0.5, 1.5, true, true},  {1.5, 0.5, true, true},  {1.5, 1.5, false, false},
      {2.5, 0.5, false, false}, {-0.5, 1, false, false}, {1, 1.5, false, true},   {1.5, 1, false, true},
      {2, 0.5, false, true},    {0.5, 2, false, true},   {1, 1, false, true},     {0.5, 0, true, true},
      {3, 0, false, false},     {1.5, 1.0001, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MLibCoordGeom::IsPointInPolygon(c.x, c.y, lx, ly, 6), c.strict) << c.x << ", " << c.y;
    EXPECT_EQ(MLibCoordGeom::IsPointInPolygonInclusive(c.x, c.y, lx, ly, 6), c.inclusive) << c.x << ", " << c.y;
  }
  // Only the first n corners count: with n = 4 the polygon is the square (0, 0), (0, 2), (1, 2), (1, 1) closed to (0, 0).
  EXPECT_FALSE(MLibCoordGeom::IsPointInPolygon(1.5, 0.5, lx, ly, 4));
  EXPECT_FALSE(MLibCoordGeom::IsPointInPolygon(0.5, 0.5, lx, ly, 0));
  EXPECT_FALSE(MLibCoordGeom::IsPointInPolygonInclusive(0, 0, lx, ly, 0));
  EXPECT_EQ(ErrorNumberOf([&] { MLibCoordGeom::IsPointInPolygon(0.5, 0.5, lx, ly, 7); }), 9);
}

TEST(MLibCoordGeom, SegmentCrossing) {
  struct Case {
    double x1, y1, x2, y2, x3, y3, x4, y4;
    bool meet, collinear;
    double xi, yi;  // expected crossing when the segments meet and are not collinear
  };
  const Case cases[] = {
      {0, 0, 2, 2, 0, 2, 2, 0, true, false, 1, 1},
      {0, 0, 1, 0, 0, 1, 1, 1, false, false, 0, 0},
      {0, 0, 2, 0, 1, 0, 3, 0, true, true, 0, 0},
      {1, 0, 3, 0, 0, 0, 2, 0, false, true, 0, 0},  // overlapping, but the second begins before the first
      {0, 0, 1, 0, 1, 0, 1, 1, true, false, 1, 0},
      {0, 0, 0, 2, 0, 1, 0, 3, true, true, 0, 0},   // vertical: compared on y
      {0, 0, 0, 2, 1, 1, 1, 3, false, false, 0, 0}, // parallel and apart
      {0, 0, 4, 2, 1, 3, 3, -1, true, false, 2, 1},
      {0, 0, 1, 1, 2, 0, 1.5, 0.4, false, false, 0, 0},  // lines cross beyond the first segment's end
      {0, 0, 1, 0, 0.5, 1, 0.5, 1e-15, true, false, 0.5, 0},  // within the tolerance of touching
  };
  for (const Case& c : cases) {
    double xi = -7, yi = -7;
    bool collinear = !c.collinear;
    EXPECT_EQ(MLibCoordGeom::LineSegmentsIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, xi, yi, collinear),
              c.meet)
        << c.x1 << "," << c.y1 << " " << c.x3 << "," << c.y3;
    EXPECT_EQ(collinear, c.collinear);
    if (c.meet && !c.collinear) {
      EXPECT_NEAR(xi, c.xi, 1e-14);
      EXPECT_NEAR(yi, c.yi, 1e-14);
    } else {
      EXPECT_EQ(xi, -7.0);
      EXPECT_EQ(yi, -7.0);
    }
  }
}

TEST(MLibCoordGeom, DistanceFromLine) {
  EXPECT_NEAR(MLibCoordGeom::DistancePointToLine(1, 1, 1, 3, 0, 4, 1, 2, 1), std::sqrt(13.0 / 14.0), 1e-15);
  EXPECT_NEAR(MLibCoordGeom::DistancePointToLine(0, 0, 0, 10, 0, 0, 25, 3, 4), 5.0, 1e-15);  // beyond B counts too
  EXPECT_EQ(MLibCoordGeom::DistancePointToLine(2, 2, 2, 2, 2, 2, 9, -4, 1), 0.0);
  EXPECT_LE(MLibCoordGeom::DistancePointToLine(1, 1, 0, 3, 1, 0, 2, 1, 0), MLibCoordGeom::kEpsilon);
}

TEST(MLibCoordGeom, SelfTestsAllPassAndFillConsecutiveEntries) {
  platform::StringArray names({1, 500}), results({1, 500}), messages({1, 500});
  int16_t counter = 0;
  MLibCoordGeom::RunSelfTest(3, counter, names, results, messages);
  EXPECT_EQ(counter, 6);
  const char* expected[] = {"MLibCoordGeom.test_DistancePointToLine", "MLibCoordGeom.test_IsPointInPolygon",
                            "MLibCoordGeom.test_IsPointInPolygonInclusive", "MLibCoordGeom.test_TransformPoint"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(names(3 + i), expected[i]);
    EXPECT_EQ(results(3 + i), "True") << expected[i];
    EXPECT_EQ(messages(3 + i), "");
  }
  EXPECT_EQ(names(2), "");
  EXPECT_EQ(names(7), "");
  // The counter is 16-bit: running past its top is an overflow.
  platform::StringArray topNames({32760, 32767}), topResults({32760, 32767}), topMessages({32760, 32767});
  EXPECT_EQ(ErrorNumberOf([&] { MLibCoordGeom::RunSelfTest(32766, counter, topNames, topResults, topMessages); }), 6);
  EXPECT_EQ(topResults(32767), "True");
}

}  // namespace
