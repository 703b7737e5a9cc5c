// Contour lines: the triangle cutter against the geometry of every vertex class, the joining of a
// level's segments into polylines, and the lines of whole surfaces (a cone's circles, a curve whose
// first segment lies in its middle, flat and empty cases).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "DataSetTestSupport.h"
#include "format/Contours.h"
#include "gridding/CContourer.h"
#include "gridding/ParallelChunks.h"

namespace {

using namespace dataset_test;
using bksurface::CContourer;
using bksurface::CLine;
using bksurface::ContourLevelLines;
using bksurface::ContourSegment;
using bksurface::DataSet;
using bksurface::DataSets;

constexpr double kEps = 2.2204460492503102e-14;

void Refresh(DataSet& ds) {
  ds.RefreshResampledData();
  ds.RefreshInternalData();
}

bool Near(double ax, double ay, double bx, double by, double tol = 1e-12) {
  return std::fabs(ax - bx) < tol && std::fabs(ay - by) < tol;
}

// Every piece starts where the one before it ended.
void ExpectChained(const bksurface::CLineList& list) {
  const std::vector<CLine> p = Pieces(list);
  for (std::size_t i = 1; i < p.size(); ++i)
    EXPECT_TRUE(Near(p[i - 1].X2, p[i - 1].Y2, p[i].X1, p[i].Y1, kEps)) << "piece " << i;
}

TEST(ContourLines, TheCutterFindsWhereThePlaneMeetsTheTriangle) {
  // For every class of the three vertices (below, on, above level 0) the piece must join the points
  // of the triangle's border at the level: vertices on it and crossings of edges between a vertex
  // below and one above. A triangle lying wholly on the level gives none.
  const std::array<double, 3> x = {0.0, 1.0, 0.0}, y = {0.0, 0.0, 1.0};
  const CContourer contourer;
  for (int code = 0; code < 27; ++code) {
    const std::array<int, 3> side = {code / 9 - 1, (code / 3) % 3 - 1, code % 3 - 1};
    const std::array<double, 3> z = {0.5 * side[0], 2.0 * side[1], 1.0 * side[2]};
    std::vector<std::array<double, 2>> border;
    for (int v = 0; v < 3; ++v) {
      const int w = (v + 1) % 3;
      if (side[v] == 0) border.push_back({x[v], y[v]});
      if (side[v] * side[w] < 0) {
        const double t = -z[v] / (z[w] - z[v]);
        border.push_back({x[v] + t * (x[w] - x[v]), y[v] + t * (y[w] - y[v])});
      }
    }
    CLine line;
    line.X1 = line.Y1 = line.X2 = line.Y2 = 7.0;
    const bool cut = contourer.ContourLine(0.0, x, y, z, line);
    const bool expected = border.size() == 2;
    ASSERT_EQ(cut, expected) << "classes " << side[0] << side[1] << side[2];
    if (!cut) {
      EXPECT_EQ(line.X1, 7.0);  // untouched
      continue;
    }
    EXPECT_EQ(line.Z1, 0.0);
    EXPECT_EQ(line.Z2, 0.0);
    const bool forward = Near(line.X1, line.Y1, border[0][0], border[0][1]) && Near(line.X2, line.Y2, border[1][0], border[1][1]);
    const bool backward = Near(line.X1, line.Y1, border[1][0], border[1][1]) && Near(line.X2, line.Y2, border[0][0], border[0][1]);
    EXPECT_TRUE(forward || backward) << "classes " << side[0] << side[1] << side[2];
  }
  // The order of the ends follows the cases: a vertex on the level starts its piece.
  CLine line;
  ASSERT_TRUE(contourer.ContourLine(0.0, x, y, {0.0, -1.0, 1.0}, line));  // case 4
  EXPECT_TRUE(Near(line.X1, line.Y1, 0.0, 0.0));
  EXPECT_TRUE(Near(line.X2, line.Y2, 0.5, 0.5));
  ASSERT_TRUE(contourer.ContourLine(0.0, x, y, {0.0, 0.0, 1.0}, line));  // case 1: the edge V0 -> V1
  EXPECT_TRUE(Near(line.X1, line.Y1, 0.0, 0.0));
  EXPECT_TRUE(Near(line.X2, line.Y2, 1.0, 0.0));
  EXPECT_EQ(contourer.Case(0, 0, 0), 0);
}

ContourSegment Seg(double x1, double y1, double x2, double y2) { return ContourSegment{x1, y1, 0.5, x2, y2, 0.5}; }

struct JoinCase {
  const char* what;
  std::vector<ContourSegment> segments;
  // Per polyline, its points from head to tail.
  std::vector<std::vector<std::array<double, 2>>> polylines;
};

TEST(ContourLines, SegmentsJoinIntoPolylinesInTheirOwnDirection) {
  const JoinCase cases[] = {
      {"an open line whose first segment lies in its middle, pieces pointing both ways",
       {Seg(1, 0, 2, 0), Seg(3, 0, 2, 0), Seg(0, 0, 1, 0), Seg(3, 0, 4, 0)},
       {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}},
      {"a closed ring comes back to its start",
       {Seg(0, 0, 1, 0), Seg(1, 1, 1, 0), Seg(0, 1, 1, 1), Seg(0, 0, 0, 1)},
       {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
      {"three segments at one vertex: the walk takes the lowest unused one",
       {Seg(0, 0, 1, 0), Seg(1, 0, 2, 0), Seg(1, 0, 1, 1)},
       {{{0, 0}, {1, 0}, {2, 0}}, {{1, 0}, {1, 1}}}},
      {"an edge on the level shared by two triangles gives two pieces, there and back",
       {Seg(0, 0, 1, 0), Seg(1, 0, 0, 0)},
       {{{0, 0}, {1, 0}, {0, 0}}}},
      {"separate lines stay apart", {Seg(0, 0, 1, 0), Seg(5, 5, 6, 5)}, {{{0, 0}, {1, 0}}, {{5, 5}, {6, 5}}}},
  };
  DataSet ds;  // no hulls: the pieces pass unclipped
  for (const JoinCase& c : cases) {
    ContourLevelLines lines;
    ds.JoinContourSegments(c.segments, lines);
    ASSERT_EQ(lines.size(), c.polylines.size() + 1) << c.what;
    EXPECT_EQ(lines.back(), nullptr) << c.what;
    for (std::size_t i = 0; i < c.polylines.size(); ++i) {
      ASSERT_NE(lines[i], nullptr) << c.what;
      const std::vector<CLine> p = Pieces(*lines[i]);
      const auto& want = c.polylines[i];
      ASSERT_EQ(p.size() + 1, want.size()) << c.what << ", polyline " << i;
      for (std::size_t k = 0; k < p.size(); ++k) {
        EXPECT_TRUE(Near(p[k].X1, p[k].Y1, want[k][0], want[k][1])) << c.what << ", piece " << k;
        EXPECT_TRUE(Near(p[k].X2, p[k].Y2, want[k + 1][0], want[k + 1][1])) << c.what << ", piece " << k;
      }
    }
  }
  ContourLevelLines lines;
  ds.JoinContourSegments({}, lines);
  EXPECT_EQ(lines, ContourLevelLines{nullptr});
}

TEST(ContourLines, AConeGivesOneClosedCircleOfTheLevelsRadiusPerLevel) {
  // z = sqrt(x^2 + y^2) on a 61 x 61 grid over [-1.5, 1.5]^2: each level r is the circle of radius r.
  const std::vector<double> axis = Spaced(-1.5, 1.5, 61);
  DataSets sets;
  DataSet& ds = sets.Item(0);
  ds.DataAsRectangularGridSet(Values(axis), 61, Values(axis), 61,
                              GridOf(axis, axis, [](double x, double y) { return std::hypot(x, y); }));
  Refresh(ds);
  bksurface::Contours levels;
  const std::vector<double> radii = {0.3, 0.6, 1.0, 1.4};
  for (const double r : radii) levels.Add(r, 0, 0);
  ds.RefreshContourLines(levels);
  ASSERT_EQ(ds.ContourLines().size(), radii.size());
  for (std::size_t i = 0; i < radii.size(); ++i) {
    const ContourLevelLines& level = ds.ContourLines()[i];
    ASSERT_EQ(level.size(), 2u) << "level " << radii[i];  // one polyline, then the empty entry
    ASSERT_NE(level[0], nullptr);
    const std::vector<CLine> p = Pieces(*level[0]);
    ASSERT_GT(p.size(), 20u);
    ExpectChained(*level[0]);
    EXPECT_TRUE(Near(p.back().X2, p.back().Y2, p.front().X1, p.front().Y1, kEps)) << "closed at level " << radii[i];
    double angle = 0.0;
    for (const CLine& piece : p) {
      const double x = ds.ToUserValue(piece.X1, 0), y = ds.ToUserValue(piece.Y1, 1);
      // The mesh is linear between grid nodes 0.05 apart: the circle is met to the mesh's accuracy.
      EXPECT_NEAR(std::hypot(x, y), radii[i], 2e-3);
      EXPECT_DOUBLE_EQ(ds.ToUserValue(piece.Z1, 2), radii[i]);
      const double x2 = ds.ToUserValue(piece.X2, 0), y2 = ds.ToUserValue(piece.Y2, 1);
      angle += std::remainder(std::atan2(y2, x2) - std::atan2(y, x), 2 * M_PI);
      EXPECT_FALSE(piece.OutsideDataHull);
    }
    EXPECT_NEAR(std::fabs(angle), 2 * M_PI, 1e-9) << "the circle winds once";
  }
  EXPECT_FALSE(ds.ContourLinesDirty());
  EXPECT_TRUE(ds.ContourFillDirty());
  EXPECT_TRUE(ds.ContourLabelsDirty());
}

TEST(ContourLines, AScatteredConeAndAnOpenCurveJoinWhole) {
  // Scattered points of the cone: the circles are closed and single as on the grid.
  DataSets sets;
  DataSet& ds = sets.Item(0);
  const Points p = Scattered(1500, -1, 1, -1, 1, [](double x, double y) { return std::hypot(x, y); });
  p.SetInto(ds);
  Refresh(ds);
  bksurface::Contours levels;
  levels.Add(0.5, 0, 0);
  ds.RefreshContourLines(levels);
  ASSERT_EQ(ds.ContourLines()[0].size(), 2u);
  const std::vector<CLine> ring = Pieces(*ds.ContourLines()[0][0]);
  EXPECT_TRUE(Near(ring.back().X2, ring.back().Y2, ring.front().X1, ring.front().Y1, kEps));
  for (const CLine& piece : ring)
    EXPECT_NEAR(std::hypot(ds.ToUserValue(piece.X1, 0), ds.ToUserValue(piece.Y1, 1)), 0.5, 0.02);

  // z = x - (y - 0.5)^2: the level 0.1 is a curve opening to +x whose leftmost piece, at y = 0.5,
  // comes first in mesh order (x outermost). It must come out whole, from one border to the other.
  DataSet& grid = sets.Item(0);
  const std::vector<double> axis = Spaced(0, 1, 21);
  grid.DataAsRectangularGridSet(Values(axis), 21, Values(axis), 21,
                                GridOf(axis, axis, [](double x, double y) { return x - (y - 0.5) * (y - 0.5); }));
  Refresh(grid);
  bksurface::Contours one;
  one.Add(0.1, 0, 0);
  grid.RefreshContourLines(one);
  ASSERT_EQ(grid.ContourLines()[0].size(), 2u);
  const std::vector<CLine> curve = Pieces(*grid.ContourLines()[0][0]);
  ExpectChained(*grid.ContourLines()[0][0]);
  const double y0 = grid.ToUserValue(curve.front().Y1, 1), y1 = grid.ToUserValue(curve.back().Y2, 1);
  EXPECT_NEAR(std::min(y0, y1), 0.0, 1e-12);  // both ends on the border
  EXPECT_NEAR(std::max(y0, y1), 1.0, 1e-12);
}

TEST(ContourLines, EmptyFlatAndMissedLevels) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  const std::vector<double> axis = {0, 1, 2};
  bksurface::Contours levels;
  levels.Add(0.5, 0, 0);
  levels.Add(5.0, 0, 0);

  // No triangles yet: one empty entry, the later stages marked.
  ds.RefreshContourLines(levels);
  EXPECT_EQ(ds.ContourLines(), std::vector<ContourLevelLines>(1));
  EXPECT_TRUE(ds.ContourFillDirty());

  // A level beyond the surface gets no segment: one empty reference.
  ds.DataAsRectangularGridSet(Values(axis), 3, Values(axis), 3, GridOf(axis, axis, [](double x, double) { return x; }));
  Refresh(ds);
  ds.RefreshContourLines(levels);
  ASSERT_EQ(ds.ContourLines().size(), 2u);
  EXPECT_EQ(ds.ContourLines()[0].size(), 2u);
  EXPECT_EQ(ds.ContourLines()[1], ContourLevelLines{nullptr});

  // No levels: one empty entry again, and the flags as after every run.
  ds.SetContourFillDirty(false);
  ds.SetContourLabelsDirty(false);
  ds.RefreshContourLines(bksurface::Contours{});
  EXPECT_EQ(ds.ContourLines(), std::vector<ContourLevelLines>(1));
  EXPECT_TRUE(ds.ContourFillDirty());
  EXPECT_TRUE(ds.ContourLabelsDirty());
  EXPECT_FALSE(ds.ContourLinesDirty());

  // A level just below the one high corner cuts the triangles around it in pieces about 1e-15 long,
  // which are dropped; 1e-12 below it they are kept.
  ds.DataAsRectangularGridSet(Values({0, 1}), 2, Values({0, 1}), 2,
                              GridOf({0, 1}, {0, 1}, [](double x, double y) { return x * y; }));
  Refresh(ds);
  bksurface::Contours nearCorner;
  nearCorner.Add(1.0 - 1e-15, 0, 0);
  nearCorner.Add(1.0 - 1e-12, 0, 0);
  ds.RefreshContourLines(nearCorner);
  ASSERT_EQ(ds.ContourLines().size(), 2u);  // in ascending order: 1 - 1e-12 first
  ASSERT_EQ(ds.ContourLines()[0].size(), 2u);
  EXPECT_EQ(Pieces(*ds.ContourLines()[0][0]).size(), 2u);
  EXPECT_EQ(ds.ContourLines()[1], ContourLevelLines{nullptr});

  // A flat surface puts every level at height 0, on every vertex: no level gets a segment.
  ds.DataAsRectangularGridSet(Values(axis), 3, Values(axis), 3, GridOf(axis, axis, [](double, double) { return 4.0; }));
  Refresh(ds);
  ds.RefreshContourLines(levels);
  ASSERT_EQ(ds.ContourLines().size(), 2u);
  for (const ContourLevelLines& level : ds.ContourLines()) EXPECT_EQ(level, ContourLevelLines{nullptr});
}

// Each level is cut only from the triangles whose heights reach it: the lines must be those of
// cutting every triangle with every level, piece for piece, also for levels given out of order, on
// node heights (a vertex or an edge on the level), repeated, or beyond the surface.
TEST(ContourLines, EachLevelGivesTheLinesOfCuttingEveryTriangle) {
  const std::vector<double> axis = Spaced(0, 4, 41);
  DataSets sets;
  DataSet& ds = sets.Item(0);
  // Heights rounded to 0.25 so that many nodes lie on the levels.
  ds.DataAsRectangularGridSet(Values(axis), 41, Values(axis), 41, GridOf(axis, axis, [](double x, double y) {
    return std::round(4 * (std::sin(1.7 * x) * std::cos(1.3 * y) + 0.3 * x)) / 4;
  }));
  Refresh(ds);
  bksurface::Contours levels;
  for (const double v : {0.5, -0.25, 1.0, 0.0, 0.5, 2.25, -3.0, 9.0, 0.75}) levels.Add(v, 0, 0);
  ds.RefreshContourLines(levels);

  const CContourer cutter;
  const bksurface::TriangleList& triangles = ds.Triangles();
  ASSERT_EQ(ds.ContourLines().size(), static_cast<std::size_t>(levels.Count()));
  int32_t cut = 0;
  for (int32_t i = 0; i < levels.Count(); ++i) {
    SCOPED_TRACE(::testing::Message() << "level " << levels.At(i).Value());
    const double level = ds.ToNormalisedValue(levels.At(i).Value(), 2);
    std::vector<ContourSegment> segments;
    CLine piece;
    for (int32_t k = 0; k < triangles.Count; ++k) {
      const auto& t = triangles.Triangles[static_cast<std::size_t>(k)];
      if (!cutter.ContourLine(level, t.X, t.Y, t.Z, piece)) continue;
      if (std::fabs(piece.X2 - piece.X1) < kEps && std::fabs(piece.Y2 - piece.Y1) < kEps) continue;
      segments.push_back(ContourSegment{piece.X1, piece.Y1, piece.Z1, piece.X2, piece.Y2, piece.Z2});
    }
    cut += static_cast<int32_t>(segments.size());
    ContourLevelLines expected;
    ds.JoinContourSegments(segments, expected);
    const ContourLevelLines& got = ds.ContourLines()[static_cast<std::size_t>(i)];
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t m = 0; m + 1 < got.size(); ++m) {
      const std::vector<CLine> a = Pieces(*got[m]), b = Pieces(*expected[m]);
      ASSERT_EQ(a.size(), b.size()) << "polyline " << m;
      for (std::size_t q = 0; q < a.size(); ++q) {
        EXPECT_EQ(a[q].X1, b[q].X1);
        EXPECT_EQ(a[q].Y1, b[q].Y1);
        EXPECT_EQ(a[q].X2, b[q].X2);
        EXPECT_EQ(a[q].Y2, b[q].Y2);
        EXPECT_EQ(a[q].Z1, b[q].Z1);
      }
    }
  }
  EXPECT_GT(cut, 1000);
}

// A surface whose levels cross enough triangles to be traced on several threads gives, level by
// level, the polylines of one thread: same pieces in the same order, cut and flagged at the user
// hull alike.
TEST(ContourLines, TracedOnThreadsTheyAreTheLinesOfOneThread) {
  if (bksurface::UsableProcessors() < 2) GTEST_SKIP() << "one processor: the levels are traced on one thread";
  DataSets sets;
  DataSet& ds = sets.Item(0);
  SetWavyGrid(ds);
  ds.UserHullSet(4, Values({0.4, 3.6, 3.2, 0.2}), Values({0.3, 0.6, 3.7, 3.3}));
  Refresh(ds);
  bksurface::Contours levels;
  std::vector<double> normalised;
  for (const double v : {-0.9, -0.45, -0.1, 0.0, 0.3, 0.7, 1.05}) {
    levels.Add(v, 0, 0);
    normalised.push_back(ds.ToNormalisedValue(v, 2));
  }
  std::size_t crossed = 0;
  const std::vector<std::vector<int32_t>> sortedOnOne = ds.TrianglesAtLevels(normalised, 1);
  for (const auto& level : sortedOnOne) crossed += level.size();
  ASSERT_GT(crossed, 4u * 1024u);  // enough for several threads
  for (const int32_t threads : {2, 3, 0}) EXPECT_EQ(ds.TrianglesAtLevels(normalised, threads), sortedOnOne) << threads;
  ds.RefreshContourLines(levels, 1);
  const std::vector<ContourLevelLines> single = ds.ContourLines();
  for (const int32_t threads : {2, 3, 0}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    ds.RefreshContourLines(levels, threads);
    const std::vector<ContourLevelLines>& lines = ds.ContourLines();
    ASSERT_EQ(lines.size(), single.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i].size(), single[i].size()) << "level " << i;
      EXPECT_GT(lines[i].size(), 1u) << "level " << i;
      EXPECT_EQ(lines[i].back(), nullptr);
      for (std::size_t m = 0; m + 1 < lines[i].size(); ++m)
        EXPECT_TRUE(SamePieces(*lines[i][m], *single[i][m])) << "level " << i << ", polyline " << m;
    }
  }
}

}  // namespace
