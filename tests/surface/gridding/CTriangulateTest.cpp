// Scattered-data triangulation: the Delaunay triangles and their outline on small and random sets
// (checked against an independent convex hull and the empty-circle rule), the degenerate inputs it
// refuses, boundary cleaning, determinism, and the point and height queries.
#include "gridding/CTriangulate.h"
#include "gridding/MLibCoordGeom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "ReferenceTriangulation.h"
#include "TriangulationTestSupport.h"

namespace {

using bksurface::CTriangulate;
using gridding_test::PointSet;
using gridding_test::RandomPoints;
using gridding_test::Triangulate;
using testing_support::Catch;

constexpr double kDataSetArea = 2.2250738585072e-308;

double Cross(const PointSet& s, int32_t a, int32_t b, int32_t c) {
  return (s.x[b - 1] - s.x[a - 1]) * (s.y[c - 1] - s.y[a - 1]) - (s.y[b - 1] - s.y[a - 1]) * (s.x[c - 1] - s.x[a - 1]);
}

// Everything a build hands out, for comparing two builds.
struct Outputs {
  int32_t triangles = 0, hullTriangles = 0, segments = 0;
  platform::DoubleArray tx, ty, tz, hx, hy, hz, lx, ly, lz;
  platform::LongArray hullNodes, lineNodes;
  bool operator==(const Outputs&) const = default;
};

Outputs Read(const CTriangulate& t) {
  Outputs o;
  t.GetTrianglesAsCoords(o.triangles, o.tx, o.ty, o.tz);
  t.GetHullTrianglesAsCoords(o.hullTriangles, o.hx, o.hy, o.hz);
  t.GetHullLineAsCoords(o.segments, o.lx, o.ly, o.lz);
  int32_t count = 0;
  t.GetHullTrianglesAsNodes(count, o.hullNodes);
  if (o.segments > 0) t.GetHullLineAsNodes(count, o.lineNodes);
  return o;
}

TEST(CTriangulate, ThreeNodesGiveOneCounterClockwiseTriangle) {
  PointSet s;
  s.Add(0, 0, 1);
  s.Add(1, 0, 2);
  s.Add(0, 1, 3);
  CTriangulate t;
  Triangulate(t, s);
  EXPECT_EQ(t.NodeCount(), 3);
  EXPECT_EQ(t.SlotCount(), 7);
  EXPECT_EQ(t.TriangleCount(), 1);
  EXPECT_EQ(t.HullTriangleCount(), 1);
  int32_t count = 0;
  platform::DoubleArray x, y, z;
  t.GetTrianglesAsCoords(count, x, y, z);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(x.UBound(1), 7);
  EXPECT_EQ(x.UBound(2), 2);
  const double cross = (x(0, 1) - x(0, 0)) * (y(0, 2) - y(0, 0)) - (y(0, 1) - y(0, 0)) * (x(0, 2) - x(0, 0));
  EXPECT_GT(cross, 0.0);
  // The caller's own coordinates, not the jittered ones; z follows its node.
  std::set<std::array<double, 3>> corners;
  for (int c = 0; c < 3; ++c) corners.insert({x(0, c), y(0, c), z(0, c)});
  EXPECT_EQ(corners, (std::set<std::array<double, 3>>{{0, 0, 1}, {1, 0, 2}, {0, 1, 3}}));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(x(1, c), 0.0);  // later rows stay 0
  const auto segments = gridding_test::HullSegments(t);
  ASSERT_EQ(segments.size(), 3u);
  std::set<std::array<int32_t, 2>> pairs(segments.begin(), segments.end());
  EXPECT_EQ(pairs, (std::set<std::array<int32_t, 2>>{{1, 2}, {1, 3}, {2, 3}}));
  // Segment i runs from element 2i - 1 to element 2i of the coordinate arrays, smaller node first.
  platform::DoubleArray lx, ly, lz;
  t.GetHullLineAsCoords(count, lx, ly, lz);
  ASSERT_EQ(count, 3);
  for (int32_t i = 1; i <= 3; ++i) {
    const auto& seg = segments[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(lx(2 * i - 1), s.x[seg[0] - 1]);
    EXPECT_EQ(ly(2 * i), s.y[seg[1] - 1]);
    EXPECT_EQ(lz(2 * i), s.z[seg[1] - 1]);
  }
}

TEST(CTriangulate, RefusesDegenerateInputAndKeepsTheLastBuild) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    PointSet points;
    int32_t number;
    std::string description;
  };
  const auto set = [](std::initializer_list<std::array<double, 2>> xy) {
    PointSet s;
    for (const auto& p : xy) s.Add(p[0], p[1]);
    return s;
  };
  PointSet longDiagonal;
  for (int i = 0; i < 50; ++i) longDiagonal.Add(0.1 * i, 1.0 - 0.2 * i);
  PointSet grid;  // a 4 x 4 grid whose last point repeats the first within the tolerance
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) grid.Add(i, j);
  grid.Add(1e-14, 0);
  const Case cases[] = {
      {"one point", set({{0, 0}}), 5, "Fewer than three points to triangulate"},
      {"two points", set({{0, 0}, {1, 1}}), 5, "Fewer than three points to triangulate"},
      {"horizontal", set({{0, 2}, {1, 2}, {5, 2}, {3, 2}}), 5, "All points lie on one line"},
      {"vertical", set({{4, 0}, {4, 1}, {4, -3}}), 5, "All points lie on one line"},
      {"rising", set({{0, 0}, {1, 1}, {3, 3}, {2, 2}}), 5, "All points lie on one line"},
      {"falling, long", longDiagonal, 5, "All points lie on one line"},
      {"slanted within rounding", set({{0.1, 0.3}, {0.2, 0.6}, {0.7, 2.1}}), 5, "All points lie on one line"},
      {"repeated point", set({{0, 0}, {1, 0}, {0, 1}, {1, 0}}), 5, "Input points 1 and 3 have the same x and y"},
      {"repeated within tolerance", grid, 5, "Input points 0 and 16 have the same x and y"},
      {"NaN", set({{0, 0}, {1, 0}, {nan, 1}}), 5, "The x or y of input point 2 is not a finite number"},
      {"infinite", set({{0, 0}, {1, std::numeric_limits<double>::infinity()}, {0, 1}}), 5,
       "The x or y of input point 1 is not a finite number"},
      {"range overflows", set({{-1.5e308, 0}, {1.5e308, 0}, {0, 1}}), 5, "The points spread too far to be triangulated"},
      {"nearly in line", set({{0, 0}, {0.5, 0.5 + 1e-10}, {1, 1}}), 5,
       "The points lie too nearly on one line to form a triangle"},
  };
  PointSet good = RandomPoints(30, 3, false);
  for (const Case& c : cases) {
    CTriangulate t;
    Triangulate(t, good);
    const Outputs before = Read(t);
    const testing_support::Raised raised = Catch([&] { Triangulate(t, c.points); });
    EXPECT_EQ(raised.number, c.number) << c.what;
    EXPECT_EQ(raised.source, "bkSurface.CTriangulate") << c.what;
    EXPECT_EQ(raised.description, c.description) << c.what;
    EXPECT_EQ(t.NodeCount(), 30) << c.what;
    EXPECT_TRUE(Read(t) == before) << c.what;
  }
  // Arrays shorter than the count: the array layer's error, nothing built.
  CTriangulate t;
  const PointSet three = set({{0, 0}, {1, 0}, {0, 1}});
  EXPECT_EQ(Catch([&] { t.SetInputData(4, three.X(), three.Y(), three.Z(), 0.0); }).number, 9);
  EXPECT_EQ(t.NodeCount(), 0);
  EXPECT_EQ(Catch([&] { t.SetInputData(3, three.X(), three.Y(), platform::DoubleArray(), 0.0); }).number, 9);
}

TEST(CTriangulate, TwoPointsCloseButApartAreTwoNodes) {
  PointSet s;
  s.Add(0, 0);
  s.Add(1, 0);
  s.Add(0, 1);
  s.Add(1, 1);
  s.Add(0.5, 0.5);
  s.Add(0.5 + 1e-9, 0.5);
  CTriangulate t;
  Triangulate(t, s);
  EXPECT_EQ(t.NodeCount(), 6);
  EXPECT_EQ(t.TriangleCount(), 2 * 6 - 2 - 4);
}

TEST(CTriangulate, SameInputSameOutput) {
  // Four corners of a square lie on one circle: the jitter picks the diagonal, the same every time.
  PointSet square;
  square.Add(0, 0);
  square.Add(1, 0);
  square.Add(1, 1);
  square.Add(0, 1);
  const PointSet sets[] = {square, RandomPoints(500, 11, false), RandomPoints(300, 12, true, 1e6, -3e6, 2e6)};
  for (const PointSet& s : sets) {
    CTriangulate a, b;
    Triangulate(a, s);
    const Outputs first = Read(a);
    Triangulate(a, s);
    Triangulate(b, RandomPoints(50, 99, false));
    Triangulate(b, s);
    EXPECT_TRUE(Read(a) == first);
    EXPECT_TRUE(Read(b) == first);
  }
  CTriangulate t;
  Triangulate(t, square);
  EXPECT_EQ(t.TriangleCount(), 2);
  EXPECT_EQ(t.HullLineCount(), 4);
}

// Checks of one random set: one closed outline, 2n - 2 - h triangles, every convex hull corner on
// the outline, the triangles tile the outline polygon, every triangle's circle empty of other points.
void CheckTriangulation(const PointSet& s, const CTriangulate& t, const std::string& what) {
  const int32_t n = s.Count();
  std::set<int32_t> outline;
  ASSERT_TRUE(gridding_test::SingleLoop(gridding_test::HullSegments(t), outline)) << what;
  const int32_t h = static_cast<int32_t>(outline.size());
  EXPECT_EQ(t.TriangleCount(), 2 * n - 2 - h) << what;
  EXPECT_EQ(t.HullTriangleCount(), t.TriangleCount()) << what;
  EXPECT_EQ(t.SlotCount(), 2 * n + 1) << what;
  for (const int32_t corner : gridding_test::ConvexHullNodes(s)) EXPECT_TRUE(outline.count(corner)) << what << " " << corner;

  const auto triangles = gridding_test::HullTriangles(t);
  double area = 0.0;
  std::set<int32_t> used;
  for (const auto& tri : triangles) {
    const double cross = Cross(s, tri[0], tri[1], tri[2]);
    EXPECT_GT(cross, 0.0) << what;
    area += cross / 2.0;
    used.insert(tri.begin(), tri.end());
  }
  EXPECT_EQ(static_cast<int32_t>(used.size()), n) << what;
  // Area of the outline polygon (relative to the first point, against cancellation): each segment
  // oriented so that its triangle lies to its left.
  const double ox = s.x[0], oy = s.y[0];
  double outlineArea = 0.0;
  for (const auto& seg : gridding_test::HullSegments(t)) {
    for (const auto& tri : triangles) {
      for (int k = 0; k < 3; ++k) {
        const int32_t a = tri[k], b = tri[(k + 1) % 3];
        if ((a == seg[0] && b == seg[1]) || (a == seg[1] && b == seg[0]))
          outlineArea += ((s.x[a - 1] - ox) * (s.y[b - 1] - oy) - (s.x[b - 1] - ox) * (s.y[a - 1] - oy)) / 2.0;
      }
    }
  }
  EXPECT_NEAR(area, outlineArea, 1e-9 * std::fabs(area)) << what;

  // Empty circles, in the box normalised to the unit square where the triangulation is made: no node
  // lies clearly inside a triangle's circumcircle (the jitter, below 1e-5 of the box, may move
  // points across circles they nearly touch).
  const auto [xLo, xHi] = std::minmax_element(s.x.begin(), s.x.end());
  const auto [yLo, yHi] = std::minmax_element(s.y.begin(), s.y.end());
  std::vector<double> u(s.x.size()), v(s.y.size());
  for (std::size_t i = 0; i < u.size(); ++i) {
    u[i] = (s.x[i] - *xLo) / (*xHi - *xLo);
    v[i] = (s.y[i] - *yLo) / (*yHi - *yLo);
  }
  for (const auto& tri : triangles) {
    const double ax = u[tri[0] - 1], ay = v[tri[0] - 1];
    const double bx = u[tri[1] - 1] - ax, by = v[tri[1] - 1] - ay;
    const double cx = u[tri[2] - 1] - ax, cy = v[tri[2] - 1] - ay;
    const double d = 2.0 * (bx * cy - by * cx);
    const double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
    const double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
    const double r = std::hypot(ux, uy);
    for (int32_t p = 1; p <= n; ++p) {
      if (p == tri[0] || p == tri[1] || p == tri[2]) continue;
      EXPECT_GE(std::hypot(u[p - 1] - ax - ux, v[p - 1] - ay - uy) - r, -1e-4) << what << " node " << p;
    }
  }
}

TEST(CTriangulate, RandomSetsAgainstAnIndependentHull) {
  struct Case {
    int n;
    unsigned seed;
    bool disc;
    double scale, x0, y0;
  };
  const Case cases[] = {
      {4, 1, false, 1, 0, 0},     {10, 2, false, 1, 0, 0},    {10, 3, true, 1, 0, 0},     {57, 4, false, 1, 0, 0},
      {100, 5, true, 1, 0, 0},    {200, 6, false, 1e-6, 5, 5}, {300, 7, true, 1e5, -1e6, 0}, {500, 8, false, 1, 0, 0},
      {1000, 9, true, 2, -1, -1},
  };
  for (const Case& c : cases) {
    const PointSet s = RandomPoints(c.n, c.seed, c.disc, c.scale, c.x0, c.y0);
    CTriangulate t;
    Triangulate(t, s);
    CheckTriangulation(s, t, "n " + std::to_string(c.n) + " seed " + std::to_string(c.seed));
  }
}

TEST(CTriangulate, OutlineIsTheConvexHullWhenNoBoundaryPointsAreNearlyInLine) {
  // Random polygons of 5 to 24 corners on a circle with random points well inside: the outline is
  // exactly the convex hull and the triangle count 2n - 2 - h.
  std::mt19937 generator(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 30; ++round) {
    const int corners = 5 + round % 20;
    const int inner = 3 + static_cast<int>(unit(generator) * 200);
    PointSet s;
    const double turn = unit(generator) * 2 * std::numbers::pi;
    for (int k = 0; k < corners; ++k) {
      const double a = turn + (k + 0.3 * (unit(generator) - 0.5)) * 2 * std::numbers::pi / corners;
      s.Add(0.5 * std::cos(a), 0.5 * std::sin(a), unit(generator));
    }
    while (s.Count() < corners + inner) {
      const double u = unit(generator) - 0.5, v = unit(generator) - 0.5;
      if (u * u + v * v < 0.3 * 0.3 * std::cos(std::numbers::pi / corners)) s.Add(u, v, unit(generator));
    }
    CTriangulate t;
    Triangulate(t, s);
    std::set<int32_t> outline;
    ASSERT_TRUE(gridding_test::SingleLoop(gridding_test::HullSegments(t), outline));
    const std::set<int32_t> hull = gridding_test::ConvexHullNodes(s);
    EXPECT_EQ(static_cast<int>(hull.size()), corners);
    EXPECT_EQ(outline, hull) << "round " << round;
    EXPECT_EQ(t.TriangleCount(), 2 * s.Count() - 2 - corners) << "round " << round;
    CheckTriangulation(s, t, "round " + std::to_string(round));
  }
}

TEST(CTriangulate, SameTrianglesAsPlainInsertionOfTheSameJitteredPoints) {
  // Random, clustered and gridded sets: a regular grid has four points on a circle everywhere,
  // which only the jitter separates.
  std::vector<std::pair<std::string, PointSet>> sets;
  for (const auto& [n, seed] : {std::pair{50, 41u}, {400, 42u}, {1500, 43u}})
    sets.emplace_back("random " + std::to_string(n), RandomPoints(n, seed, seed % 2 == 0));
  PointSet grid;
  for (int i = 0; i < 25; ++i)
    for (int j = 0; j < 20; ++j) grid.Add(i * 0.5, j * 2.0, i * j);
  sets.emplace_back("grid", grid);
  PointSet clusters = RandomPoints(300, 44, false);
  const PointSet tight = RandomPoints(200, 45, true, 1e-3, 0.3, 0.6);
  for (int32_t k = 0; k < tight.Count(); ++k) clusters.Add(tight.x[k], tight.y[k], tight.z[k]);
  sets.emplace_back("clusters", clusters);
  for (const auto& [what, s] : sets) {
    CTriangulate t;
    Triangulate(t, s, 0.0);
    const gridding_test::ReferenceResult reference = gridding_test::ReferenceTriangulation(s);
    std::set<std::array<int32_t, 3>> triangles;
    for (auto tri : gridding_test::HullTriangles(t)) {
      std::sort(tri.begin(), tri.end());
      triangles.insert(tri);
    }
    EXPECT_EQ(triangles, reference.triangles) << what;
    const auto segments = gridding_test::HullSegments(t);
    const std::set<std::array<int32_t, 2>> edges(segments.begin(), segments.end());
    EXPECT_EQ(edges, reference.hullEdges) << what;
    EXPECT_EQ(segments.size(), reference.hullEdges.size()) << what;
  }
}

// Sets of the shapes a gridded map gives: regular and irregular grids (four nodes on a circle
// everywhere), rows of collinear nodes among random ones, a rotated grid, tight clusters, rings
// around one node.
std::vector<std::pair<std::string, PointSet>> GriddedAndRandomSets() {
  std::vector<std::pair<std::string, PointSet>> sets;
  for (const unsigned seed : {71u, 72u, 73u, 74u})
    sets.emplace_back("random " + std::to_string(seed), RandomPoints(40 + 230 * (seed - 70), seed, seed % 2 == 0));
  for (const auto& [nx, ny] : {std::pair{2, 2}, {3, 5}, {17, 9}, {32, 32}, {33, 12}}) {
    PointSet grid;
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j) grid.Add(0.1 * i, 20.0 + 2.5 * j, i - j);
    sets.emplace_back("grid " + std::to_string(nx) + " x " + std::to_string(ny), grid);
  }
  PointSet map;  // ride heights by speeds, unevenly spaced
  for (const double speed : {50.0, 80.0, 100.0, 120.0, 150.0, 180.0, 200.0, 250.0, 300.0, 320.0})
    for (int r = 0; r < 25; ++r) map.Add(speed, 15.0 + 1.7 * r + (r > 16 ? 3.0 : 0.0), speed / 100.0 - r);
  sets.emplace_back("aero map", map);
  PointSet rows = RandomPoints(200, 75, false);
  for (int k = 0; k < 40; ++k) {
    rows.Add(0.025 * k, 0.5, k);
    rows.Add(0.3, 0.0125 + 0.025 * k, -k);
    rows.Add(0.025 * k, 0.025 * k + 0.001, 2 * k);
  }
  sets.emplace_back("collinear rows", rows);
  PointSet rotated;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 15; ++j) rotated.Add(i * std::cos(0.3) - j * std::sin(0.3), i * std::sin(0.3) + j * std::cos(0.3), i);
  sets.emplace_back("rotated grid", rotated);
  PointSet clusters = RandomPoints(150, 76, false);
  const PointSet tight = RandomPoints(150, 77, true, 1e-6, 0.4, 0.7);
  for (int32_t k = 0; k < tight.Count(); ++k) clusters.Add(tight.x[k], tight.y[k], tight.z[k]);
  sets.emplace_back("clusters", clusters);
  PointSet fan;  // the first node the centre of rings: the first node of a hundred triangles and more
  fan.Add(0.0, 0.0, 1.0);
  for (int ring = 1; ring <= 3; ++ring)
    for (int k = 0; k < 120; ++k) {
      const double a = (k + 0.5 * ring) * 2.0 * std::numbers::pi / 120.0;
      fan.Add(ring * std::cos(a), ring * std::sin(a), ring);
    }
  sets.emplace_back("fan", fan);
  return sets;
}

TEST(CTriangulate, TrianglesComeInTheOrderOfTheirNodes) {
  // Each triangle from its smallest node on (counter-clockwise in the working coordinates, which
  // nodes in line in the caller's may not show), the list ascending in the three nodes; the output triangles are the hull triangles row for row; the set is that of a plain
  // insertion of the same jittered points in input order.
  for (const auto& [what, s] : GriddedAndRandomSets()) {
    for (const double area : {0.0, kDataSetArea}) {
      CTriangulate t;
      Triangulate(t, s, area);
      const auto triangles = gridding_test::HullTriangles(t);
      ASSERT_FALSE(triangles.empty()) << what;
      for (std::size_t i = 0; i < triangles.size(); ++i) {
        const auto& tri = triangles[i];
        EXPECT_LT(tri[0], tri[1]) << what << " row " << i;
        EXPECT_LT(tri[0], tri[2]) << what << " row " << i;
        if (i > 0) {
          EXPECT_LT(triangles[i - 1], tri) << what << " row " << i;
        }
      }
      int32_t count = 0;
      platform::DoubleArray x, y, z;
      t.GetTrianglesAsCoords(count, x, y, z);
      ASSERT_EQ(count, static_cast<int32_t>(triangles.size())) << what;
      for (int32_t row = 0; row < count; ++row)
        for (int c = 0; c < 3; ++c) {
          const int32_t node = triangles[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
          ASSERT_EQ(x(row, c), s.x[node - 1]) << what;
          ASSERT_EQ(y(row, c), s.y[node - 1]) << what;
          ASSERT_EQ(z(row, c), s.z[node - 1]) << what;
        }
      if (area != 0.0) continue;
      std::set<std::array<int32_t, 3>> sorted;
      for (auto tri : triangles) {
        std::sort(tri.begin(), tri.end());
        sorted.insert(tri);
      }
      EXPECT_EQ(sorted, gridding_test::ReferenceTriangulation(s).triangles) << what;
    }
  }
}

TEST(CTriangulate, RepeatedPointsAreFoundWherever) {
  // One or more nodes repeated, exactly or within the tolerance, in gridded and random sets: the
  // refusal names the first pair taking the nodes in the order of normalised x, then y, then input
  // order, as a comparison of every pair finds it.
  const auto firstPair = [](const PointSet& s) {
    const auto [xLo, xHi] = std::minmax_element(s.x.begin(), s.x.end());
    const auto [yLo, yHi] = std::minmax_element(s.y.begin(), s.y.end());
    std::vector<std::array<double, 3>> keyed;
    for (int32_t k = 0; k < s.Count(); ++k)
      keyed.push_back({(s.x[k] - *xLo) / (*xHi - *xLo), (s.y[k] - *yLo) / (*yHi - *yLo), static_cast<double>(k)});
    std::sort(keyed.begin(), keyed.end());
    const double tolerance = bksurface::MLibCoordGeom::kEpsilon;
    for (std::size_t i = 0; i < keyed.size(); ++i)
      for (std::size_t j = i + 1; j < keyed.size(); ++j)
        if (std::fabs(keyed[i][0] - keyed[j][0]) < tolerance && std::fabs(keyed[i][1] - keyed[j][1]) < tolerance)
          return "Input points " + std::to_string(static_cast<int>(std::min(keyed[i][2], keyed[j][2]))) + " and " +
                 std::to_string(static_cast<int>(std::max(keyed[i][2], keyed[j][2]))) + " have the same x and y";
    return std::string();
  };
  std::mt19937 generator(81);
  int refused = 0;
  for (const auto& [what, base] : GriddedAndRandomSets()) {
    for (int repeats = 1; repeats <= 3; ++repeats) {
      PointSet s = base;
      for (int r = 0; r < repeats; ++r) {
        const auto from = static_cast<std::size_t>(generator() % s.x.size());
        const auto at = static_cast<std::ptrdiff_t>(generator() % s.x.size());
        // The box's own corner nodes repeated make no difference to it; within the tolerance, the
        // copy moves by a few units in the last place of the box's size.
        const double shift = r == 1 ? 2e-15 * (std::fabs(s.x[from]) + 1.0) : 0.0;
        const double cx = s.x[from] + shift, cy = s.y[from], cz = s.z[from];
        s.x.insert(s.x.begin() + at, cx);
        s.y.insert(s.y.begin() + at, cy);
        s.z.insert(s.z.begin() + at, cz);
      }
      const std::string expected = firstPair(s);
      CTriangulate t;
      const testing_support::Raised raised = Catch([&] { Triangulate(t, s); });
      EXPECT_EQ(raised.description, expected) << what << ", " << repeats << " repeated";
      refused += !expected.empty();
    }
  }
  EXPECT_GT(refused, 30);
}

TEST(CTriangulate, HullSegmentsComeAsOneChain) {
  for (const unsigned seed : {51u, 52u, 53u}) {
    const PointSet s = RandomPoints(300, seed, seed == 52u);
    CTriangulate t;
    Triangulate(t, s);
    const auto segments = gridding_test::HullSegments(t);
    ASSERT_GE(segments.size(), 3u);
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto& a = segments[i];
      const auto& b = segments[(i + 1) % segments.size()];
      EXPECT_TRUE(a[0] == b[0] || a[0] == b[1] || a[1] == b[0] || a[1] == b[1]) << "seed " << seed << " row " << i;
    }
  }
}

TEST(CTriangulate, CleaningRemovesBoundarySliversOnly) {
  // A bottom triangle (0, 0), (1, 0), (0.5, 0.15) of relative area about 0.07; the two others about 0.48.
  PointSet s;
  s.Add(0, 0);
  s.Add(1, 0);
  s.Add(0.5, 0.15);
  s.Add(0.5, 1);
  struct Case {
    double minRelativeArea;
    int32_t triangles;
    int32_t segments;
  };
  const Case cases[] = {{0.0, 3, 3}, {kDataSetArea, 3, 3}, {0.05, 3, 3}, {0.2, 2, 4}};
  for (const Case& c : cases) {
    CTriangulate t;
    Triangulate(t, s, c.minRelativeArea);
    EXPECT_EQ(t.TriangleCount(), c.triangles) << c.minRelativeArea;
    EXPECT_EQ(t.HullTriangleCount(), c.triangles) << c.minRelativeArea;
    EXPECT_EQ(t.HullLineCount(), c.segments) << c.minRelativeArea;
    if (c.triangles == 2) {
      for (const auto& tri : gridding_test::HullTriangles(t)) {
        const std::set<int32_t> nodes(tri.begin(), tri.end());
        EXPECT_NE(nodes, (std::set<int32_t>{1, 2, 3}));
      }
      std::set<int32_t> outline;
      ASSERT_TRUE(gridding_test::SingleLoop(gridding_test::HullSegments(t), outline));
      EXPECT_EQ(outline, (std::set<int32_t>{1, 2, 3, 4}));
      // Without its bottom triangle the surface no longer covers the sliver.
      EXPECT_FALSE(t.IsWithinHull(0.5, 0.05));
      EXPECT_TRUE(t.IsWithinHull(0.5, 0.5));
    }
  }
  // A triangle with all three sides on the outline always stays.
  PointSet three;
  three.Add(0, 0);
  three.Add(1, 0);
  three.Add(0.5, 0.01);
  CTriangulate t;
  Triangulate(t, three, 2.0);
  EXPECT_EQ(t.TriangleCount(), 1);
}

TEST(CTriangulate, PointQueries) {
  // Two triangles over the unit square sharing one diagonal; z = 2x + 3y + 1 is a plane.
  PointSet s;
  for (const auto& p : {std::array<double, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}}) s.Add(p[0], p[1], 2 * p[0] + 3 * p[1] + 1);
  CTriangulate t;
  double z = -5;
  EXPECT_EQ(t.TriangleContainingPointInHull(0.5, 0.5), 0);  // before any build
  EXPECT_FALSE(t.GetZValue(0.5, 0.5, z));
  Triangulate(t, s);
  const auto triangles = gridding_test::HullTriangles(t);
  ASSERT_EQ(triangles.size(), 2u);
  // Which diagonal: the one both triangles hold.
  std::set<int32_t> shared;
  for (int32_t v : triangles[0])
    for (int32_t w : triangles[1])
      if (v == w) shared.insert(v);
  ASSERT_EQ(shared.size(), 2u);
  struct Case {
    double x, y;
    int32_t expected;  // -1: the first triangle, -2: either is fine, 0: none
  };
  const Case cases[] = {{-0.1, 0.5, 0}, {1.1, 0.5, 0}, {0.5, 1.0000001, 0}, {0.5, 0.5, -1}, {0, 0, -1}, {1, 1, -1}};
  for (const Case& c : cases) {
    const int32_t got = t.TriangleContainingPointInHull(c.x, c.y);
    if (c.expected == 0) {
      EXPECT_EQ(got, 0) << c.x << ", " << c.y;
      EXPECT_FALSE(t.IsWithinHull(c.x, c.y));
      z = -5;
      EXPECT_FALSE(t.GetZValue(c.x, c.y, z));
      EXPECT_EQ(z, -5.0);
    } else {
      EXPECT_EQ(got, 1) << c.x << ", " << c.y;  // the centre lies on the diagonal: the first triangle
    }
  }
  // Every point of the square, borders and corners included, gets the plane's height.
  for (double x = 0; x <= 1.0; x += 0.125)
    for (double y = 0; y <= 1.0; y += 0.125) {
      ASSERT_TRUE(t.GetZValue(x, y, z)) << x << ", " << y;
      EXPECT_NEAR(z, 2 * x + 3 * y + 1, 1e-14) << x << ", " << y;
    }
}

TEST(CTriangulate, HeightsOnRandomSets) {
  // A plane is reproduced exactly at every point inside; nodes return their own z; points outside
  // the outline but inside the box get nothing.
  const PointSet s = RandomPoints(400, 21, true);
  PointSet plane = s;
  for (std::size_t i = 0; i < plane.z.size(); ++i) plane.z[i] = 4.0 - 1.5 * plane.x[i] + 0.25 * plane.y[i];
  CTriangulate t;
  Triangulate(t, plane);
  double z = 0;
  for (int32_t k = 0; k < plane.Count(); ++k) {
    ASSERT_TRUE(t.GetZValue(plane.x[k], plane.y[k], z)) << k;
    EXPECT_NEAR(z, plane.z[k], 1e-12) << k;
  }
  const auto triangles = gridding_test::HullTriangles(t);
  std::mt19937 generator(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int inside = 0;
  for (int q = 0; q < 2000; ++q) {
    const double x = unit(generator), y = unit(generator);
    if (t.GetZValue(x, y, z)) {
      ++inside;
      EXPECT_NEAR(z, 4.0 - 1.5 * x + 0.25 * y, 1e-12);
      // The triangle found holds the point.
      const int32_t i = t.TriangleContainingPointInHull(x, y);
      const auto& tri = triangles[static_cast<std::size_t>(i - 1)];
      for (int e = 0; e < 3; ++e) {
        const int32_t a = tri[e], b = tri[(e + 1) % 3];
        EXPECT_GE((plane.x[b - 1] - plane.x[a - 1]) * (y - plane.y[a - 1]) - (plane.y[b - 1] - plane.y[a - 1]) * (x - plane.x[a - 1]),
                  -1e-15);
      }
    } else {
      const double r = std::hypot(x - 0.5, y - 0.5);
      EXPECT_GT(r, 0.4) << x << ", " << y;  // well inside the disc is always inside the outline
    }
  }
  EXPECT_GT(inside, 1300);  // the disc covers pi / 4 of the square
}

TEST(CTriangulate, ContainingTriangleIsTheFirstInListOrder) {
  // Against a scan of every hull triangle in list order with the same point test: nodes (held by
  // several triangles), edge midpoints (two), random points and points just outside the outline.
  const PointSet sets[] = {RandomPoints(2000, 61, false, 10, -5, 100), RandomPoints(500, 62, true, 1e-3, 0, 0)};
  for (const PointSet& s : sets) {
    CTriangulate t;
    Triangulate(t, s);
    int32_t count = 0;
    platform::DoubleArray hx, hy, hz;
    t.GetHullTrianglesAsCoords(count, hx, hy, hz);
    const auto scan = [&](double x, double y) {
      for (int32_t i = 1; i <= count; ++i) {
        const double px[3] = {hx(i, 1), hx(i, 2), hx(i, 3)}, py[3] = {hy(i, 1), hy(i, 2), hy(i, 3)};
        if (bksurface::MLibCoordGeom::PointInPolygonTest(x, y, px, py)) return i;
      }
      return 0;
    };
    std::vector<std::array<double, 2>> queries;
    for (int32_t k = 0; k < s.Count(); ++k) queries.push_back({s.x[k], s.y[k]});
    for (int32_t i = 1; i <= count; ++i)
      for (int c = 1; c <= 3; ++c) {
        const int d = c % 3 + 1;
        queries.push_back({(hx(i, c) + hx(i, d)) / 2, (hy(i, c) + hy(i, d)) / 2});
      }
    const double x0 = *std::min_element(s.x.begin(), s.x.end()), x1 = *std::max_element(s.x.begin(), s.x.end());
    const double y0 = *std::min_element(s.y.begin(), s.y.end()), y1 = *std::max_element(s.y.begin(), s.y.end());
    std::mt19937 generator(63);
    std::uniform_real_distribution<double> unit(-0.05, 1.05);
    for (int q = 0; q < 3000; ++q) queries.push_back({x0 + unit(generator) * (x1 - x0), y0 + unit(generator) * (y1 - y0)});
    for (const auto& seg : gridding_test::HullSegments(t)) {
      // Just outside and just inside the middle of every outline segment.
      const double mx = (s.x[seg[0] - 1] + s.x[seg[1] - 1]) / 2, my = (s.y[seg[0] - 1] + s.y[seg[1] - 1]) / 2;
      for (const double f : {1e-12, -1e-12, 1e-9, -1e-9})
        queries.push_back({mx + f * (mx - (x0 + x1) / 2), my + f * (my - (y0 + y1) / 2)});
    }
    int found = 0;
    for (const auto& q : queries) {
      const int32_t expected = scan(q[0], q[1]);
      ASSERT_EQ(t.TriangleContainingPointInHull(q[0], q[1]), expected) << q[0] << ", " << q[1];
      found += expected != 0;
    }
    EXPECT_GT(found, s.Count());
  }
}

TEST(CTriangulate, ClearEmptiesEverythingButTheBox) {
  const PointSet s = RandomPoints(40, 31, false, 3, 1, 2);
  CTriangulate t;
  Triangulate(t, s);
  const double xMin = t.XMin(), yMax = t.YMax();
  t.Clear();
  EXPECT_EQ(t.NodeCount(), 0);
  EXPECT_EQ(t.SlotCount(), 0);
  EXPECT_EQ(t.TriangleCount(), 0);
  EXPECT_EQ(t.HullTriangleCount(), 0);
  EXPECT_EQ(t.HullLineCount(), 0);
  EXPECT_EQ(t.XMin(), xMin);
  EXPECT_EQ(t.YMax(), yMax);
  EXPECT_EQ(t.TriangleContainingPointInHull(s.x[0], s.y[0]), 0);
  int32_t count = -1;
  platform::DoubleArray x, y, z;
  t.GetTrianglesAsCoords(count, x, y, z);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(x.size(), 1u);
  platform::LongArray nodes;
  t.GetHullLineAsNodes(count, nodes);  // no segment: an empty table, not an error
  EXPECT_EQ(count, 0);
  EXPECT_EQ(nodes.Count(1), 0);
  // And it builds again afterwards.
  Triangulate(t, s);
  CheckTriangulation(s, t, "after Clear");
}

}  // namespace
