// Data set hulls and mesh: the grid's border walk, cell triangles and mesh lines, the scattered
// data hull and mesh with every edge drawn once, the user hull check, and lines cut at the hulls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DataSetTestSupport.h"
#include "TestSupport.h"
#include "gridding/MLibCoordGeom.h"
#include "gridding/ParallelChunks.h"

namespace {

using namespace dataset_test;
using bksurface::CLine;
using bksurface::CLineList;
using bksurface::DataSet;
using bksurface::DataSets;
using testing_support::Catch;
using testing_support::Raised;

void Refresh(DataSet& ds) {
  ds.RefreshResampledData();
  ds.RefreshInternalData();
}

// A 3 x 2 grid over x = 0, 1, 2 and y = 0, 1 (normalised x 0, 0.5, 1) with z = x + y.
void SetGrid32(DataSet& ds) {
  ds.DataAsRectangularGridSet(Values({0, 1, 2}), 3, Values({0, 1}), 2,
                              GridOf({0, 1, 2}, {0, 1}, [](double x, double y) { return x + y; }));
}

TEST(DataSetMesh, GridHullTrianglesAndMeshLines) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  SetGrid32(ds);
  Refresh(ds);
  // The border walk from (0, 0): up the first column, along the last row, down and back.
  const bksurface::HullRecord& hull = ds.DataHull();
  ASSERT_EQ(hull.Count, 6);
  EXPECT_EQ(hull.X, Values({0, 0, 0.5, 1, 1, 0.5, 0}));
  EXPECT_EQ(hull.Y, Values({0, 1, 1, 1, 0, 0, 0}));
  const std::vector<CLine> edges = Pieces(*ds.GetDataHullLines());
  ASSERT_EQ(edges.size(), 6u);
  EXPECT_EQ(edges[1].X1, 0.0);
  EXPECT_EQ(edges[1].X2, 0.5);
  EXPECT_DOUBLE_EQ(edges[1].Z2, 2.0 / 3);  // z = 2 of the node (1, 1), normalised over 0 to 3
  int32_t n = 0;
  DoubleArray ux, uy;
  ds.DataHullGet(n, ux, uy);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(ux, Values({0, 0, 1, 2, 2, 1, 0}));
  EXPECT_EQ(uy, Values({0, 1, 1, 1, 0, 0, 0}));

  // Four triangles per cell around its centre, counter-clockwise, covering the unit square once.
  const bksurface::TriangleList& t = ds.Triangles();
  ASSERT_EQ(t.Count, 8);
  double area = 0;
  for (int32_t i = 0; i < t.Count; ++i) {
    const bksurface::TriangleRecord& r = t.Triangles[static_cast<std::size_t>(i)];
    EXPECT_GT(SignedArea(r), 0.0) << i;
    area += SignedArea(r);
    // The centre's height is the cell's bilinear mean; the surface is a plane, so every vertex lies on it.
    for (int v = 0; v < 3; ++v) EXPECT_NEAR(r.Z[v], (2 * r.X[v] + r.Y[v]) / 3, 1e-15) << i;
  }
  EXPECT_NEAR(area, 1.0, 1e-15);
  EXPECT_EQ(t.Triangles[0].X, (std::array<double, 3>{0, 0.5, 0.25}));
  EXPECT_EQ(t.Triangles[0].Y, (std::array<double, 3>{0, 0, 0.5}));

  // Three lines of constant x with one segment each, two of constant y with two each.
  const auto mesh = ds.GetMeshLines();
  ASSERT_EQ(mesh.size(), 5u);
  const std::size_t expectedPieces[] = {1, 1, 1, 2, 2};
  for (std::size_t i = 0; i < mesh.size(); ++i) {
    const std::vector<CLine> pieces = Pieces(*mesh[i]);
    EXPECT_EQ(pieces.size(), expectedPieces[i]) << i;
    for (const CLine& p : pieces) EXPECT_FALSE(p.OutsideUserHull) << i;  // no user hull
  }
  const std::vector<CLine> row = Pieces(*mesh[4]);
  EXPECT_EQ(std::tie(row[1].X1, row[1].Y1, row[1].X2, row[1].Y2), std::make_tuple(0.5, 1.0, 1.0, 1.0));
}

TEST(DataSetMesh, MeshSegmentsAreCutAtTheUserHullAndFlagged) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  // A 2 x 2 grid over 0 to 10; the user hull is the triangle (0, -5), (10, -5), (5, 5) in user units.
  ds.DataAsRectangularGridSet(Values({0, 10}), 2, Values({0, 10}), 2,
                              GridOf({0, 10}, {0, 10}, [](double x, double y) { return x + y; }));
  ds.UserHullSet(3, Values({0, 10, 5}), Values({-5, -5, 5}));
  Refresh(ds);
  const auto mesh = ds.GetMeshLines();
  ASSERT_EQ(mesh.size(), 4u);
  // The bottom row y = 0 crosses the hull twice, at x = 2.5 and 7.5 (normalised 0.25 and 0.75).
  const std::vector<CLine> bottom = Pieces(*mesh[2]);
  ASSERT_EQ(bottom.size(), 3u);
  const double cuts[] = {0.0, 0.25, 0.75, 1.0};
  const bool outside[] = {true, false, true};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(bottom[i].X1, cuts[i], 1e-15);  // in their order along the line
    EXPECT_NEAR(bottom[i].X2, cuts[i + 1], 1e-15);
    EXPECT_NEAR(bottom[i].Z2, cuts[i + 1] / 2, 1e-15);  // the crossing takes the surface's height
    EXPECT_EQ(bottom[i].OutsideUserHull, outside[i]);
  }
  // The top row and both columns miss the hull: one piece each, outside it.
  for (const std::size_t i : {0u, 1u, 3u}) {
    const std::vector<CLine> pieces = Pieces(*mesh[i]);
    ASSERT_EQ(pieces.size(), 1u) << i;
    EXPECT_TRUE(pieces[0].OutsideUserHull) << i;
  }
}

// A grid's mesh lines are made when first asked for, and then they are still the lines of the
// last refresh: the hull and the heights it meshed with, whatever changed since. Each case
// changes something after the refresh and asks only then; a twin asked at once gives the
// reference. Emptied, the data set has one empty list.
TEST(DataSetMesh, AGridsMeshLinesAreThoseOfTheLastRefreshWhenAskedForLater) {
  const Points p = Scattered(30, 0, 10, 0, 5, [](double x, double y) { return x * y; });
  const auto withPlane = [&](DataSet& ds, double c) {
    auto log = std::make_shared<PlaneInterpolator::Log>();
    ds.SetInterpolatorFactory([log, c](bksurface::EResamplerType) {
      return std::make_unique<PlaneInterpolator>(1, 2, c, log);
    });
  };
  const auto prepare = [&](DataSet& ds) {
    p.SetInto(ds);
    withPlane(ds, -1);
    ds.Resampling().SetIntervalCount(12);
    ds.Resampling().SetResamplerType(bksurface::bkcResamplerTypeInverseDistance);
    ds.UserHullSet(4, Values({1, 9, 8, 2}), Values({0.5, 1, 4.5, 4}));
    Refresh(ds);
  };
  struct Case {
    const char* what;
    std::function<void(DataSet&)> change;
  };
  const Case cases[] = {
      {"nothing", [](DataSet&) {}},
      {"another user hull", [](DataSet& ds) { ds.UserHullSet(3, Values({0, 10, 5}), Values({0, 0, 5})); }},
      {"the user hull cleared", [](DataSet& ds) { ds.UserHullClear(); }},
      {"the data resampled afresh", [&](DataSet& ds) {
         withPlane(ds, 3);
         ds.RefreshResampledData();
       }},
  };
  DataSets twins;
  prepare(twins.Item(0));
  const auto reference = twins.Item(0).GetMeshLines();
  ASSERT_EQ(reference.size(), 26u);
  int32_t cut = 0;
  for (const auto& list : reference) cut += static_cast<int32_t>(Pieces(*list).size()) - 12;
  ASSERT_GT(cut, 10);  // the hull cuts lines
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataSets sets;
    DataSet& ds = sets.Item(0);
    prepare(ds);
    c.change(ds);
    const auto mesh = ds.GetMeshLines();
    ASSERT_EQ(mesh.size(), reference.size());
    for (std::size_t i = 0; i < mesh.size(); ++i) EXPECT_TRUE(SamePieces(*mesh[i], *reference[i])) << "grid line " << i;
    // Asked again: the same lists.
    EXPECT_EQ(ds.GetMeshLines(), mesh);
  }
  DataSets sets;
  DataSet& emptied = sets.Item(0);
  prepare(emptied);
  emptied.Clear();
  const auto none = emptied.GetMeshLines();
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(none[0]->IsEmpty());
}

// A grid large enough to be built on several threads gives the triangles and mesh lines of one
// thread: same corners in the same places, same pieces, cuts and flags (a user hull crosses the
// lines, and the runs' seams fall between its cuts).
TEST(DataSetMesh, AGridBuiltOnThreadsIsTheGridOfOneThread) {
  if (bksurface::UsableProcessors() < 2) GTEST_SKIP() << "one processor: the grid is built on one thread";
  DataSets sets;
  DataSet& ds = sets.Item(0);
  SetWavyGrid(ds);
  ds.UserHullSet(5, Values({0.3, 3.7, 3.9, 2.0, 0.1}), Values({0.2, 0.5, 3.1, 3.8, 2.9}));
  ds.RefreshResampledData();
  ds.RefreshInternalData(1);
  const bksurface::TriangleList single = ds.Triangles();
  const auto singleMesh = ds.GetMeshLines();
  ASSERT_EQ(single.Count, 129 * 129 * 4);
  ASSERT_EQ(singleMesh.size(), 260u);
  int32_t cut = 0;
  for (const auto& list : singleMesh) cut += static_cast<int32_t>(Pieces(*list).size()) - 129;
  EXPECT_GT(cut, 200);  // the hull cuts many lines
  for (const int32_t threads : {2, 3, 0}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    ds.SetInternalDataDirty(true);
    ds.RefreshInternalData(threads);
    ASSERT_EQ(ds.Triangles().Count, single.Count);
    EXPECT_TRUE(ds.Triangles().Triangles == single.Triangles);
    const auto mesh = ds.GetMeshLines();
    ASSERT_EQ(mesh.size(), singleMesh.size());
    for (std::size_t i = 0; i < mesh.size(); ++i) {
      ASSERT_NE(mesh[i], singleMesh[i]);  // built afresh
      EXPECT_TRUE(SamePieces(*mesh[i], *singleMesh[i])) << "grid line " << i;
    }
  }
}

TEST(DataSetMesh, LineClippingCasesAgainstOneHull) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  ds.DataAsRectangularGridSet(Values({0, 1}), 2, Values({0, 1}), 2,
                              GridOf({0, 1}, {0, 1}, [](double x, double) { return x; }));
  // The user hull: the square 0.3 to 0.7 in both directions, its vertical edges first in the list.
  ds.UserHullSet(4, Values({0.7, 0.7, 0.3, 0.3}), Values({0.2, 0.8, 0.8, 0.2}));
  Refresh(ds);
  auto line = [](double x1, double y1, double x2, double y2) {
    CLine l;
    l.X1 = x1;
    l.Y1 = y1;
    l.Z1 = x1;
    l.X2 = x2;
    l.Y2 = y2;
    l.Z2 = x2;
    return l;
  };
  struct Case {
    const char* what;
    CLine line;
    std::vector<double> xs;  // x of the piece ends, in order along the line
    std::vector<bool> outside;
  };
  const Case cases[] = {
      // Cut by the edge x = 0.7 first, then by x = 0.3: the pieces still run in order along the line.
      {"across the hull", line(0.1, 0.5, 0.9, 0.5), {0.1, 0.3, 0.7, 0.9}, {true, false, true}},
      {"backwards across", line(0.9, 0.5, 0.1, 0.5), {0.9, 0.7, 0.3, 0.1}, {true, false, true}},
      {"ending on an edge", line(0.1, 0.5, 0.3, 0.5), {0.1, 0.3}, {true}},
      {"starting on an edge", line(0.3, 0.5, 0.5, 0.5), {0.3, 0.5}, {false}},
      // Not cut; its midpoint lies on the hull's left edge, which the even-odd rule counts inside.
      {"along an edge", line(0.3, 0.3, 0.3, 0.6), {0.3, 0.3}, {false}},
      {"inside", line(0.4, 0.4, 0.6, 0.6), {0.4, 0.6}, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool prepend : {false, true}) {
      SCOPED_TRACE(prepend);
      CLineList target;
      CLine marker = line(5, 5, 6, 6);
      target.AddTail(marker);
      if (prepend)
        ds.PrependLineClipped(target, c.line);
      else
        ds.AppendLineClipped(target, c.line);
      std::vector<CLine> all = Pieces(target);
      ASSERT_EQ(all.size(), c.outside.size() + 1);
      // The marker stays where it was: first after appending, last after prepending.
      EXPECT_EQ((prepend ? all.back() : all.front()).X1, 5.0);
      std::vector<CLine> pieces;
      for (std::size_t i = prepend ? 0 : 1; i < (prepend ? all.size() - 1 : all.size()); ++i) pieces.push_back(all[i]);
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NEAR(pieces[i].X1, c.xs[i], 1e-15) << i;
        EXPECT_NEAR(pieces[i].X2, c.xs[i + 1], 1e-15) << i;
        EXPECT_NEAR(pieces[i].Z1, pieces[i].X1, 1e-15) << i;  // heights of the surface z = x
        EXPECT_EQ(pieces[i].OutsideUserHull, c.outside[i]) << i;
        if (i > 0) {
          EXPECT_EQ(pieces[i].X1, pieces[i - 1].X2) << i;
        }
      }
    }
  }
}

TEST(DataSetMesh, HullEdgeBandsAnswerAsTheWalkOverEveryEdge) {
  // Star-shaped and zigzag polygons of 5 to 400 points, with horizontal edges and repeated heights.
  DataSets sets;
  DataSet& ds = sets.Item(0);
  ds.DataAsRectangularGridSet(Values({0, 1}), 2, Values({0, 1}), 2,
                              GridOf({0, 1}, {0, 1}, [](double x, double y) { return x * y; }));
  ds.RefreshResampledData();
  uint32_t s = 99;
  const auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
  };
  for (const int32_t n : {5, 17, 64, 400}) {
    for (const bool zigzag : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << (zigzag ? " zigzag" : " star"));
      bksurface::HullRecord plain;
      plain.Count = n;
      plain.X = DoubleArray({0, n - 1});
      plain.Y = DoubleArray({0, n - 1});
      for (int32_t i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, r = 0.2 + 0.25 * next();
        plain.X(i) = zigzag ? (i % 2 == 0 ? 0.1 : 0.9) : 0.5 + r * std::cos(a);
        plain.Y(i) = zigzag ? 0.05 + 0.9 * std::floor(i / 2.0) / (n / 2) : 0.5 + r * std::sin(a);
      }
      bksurface::HullRecord banded = plain;
      banded.IndexEdges();
      ASSERT_TRUE(banded.Bands);
      for (int k = 0; k < 2000; ++k) {
        const double x = next(), y = k % 10 == 0 ? plain.Y(k % n) : next();  // some at vertex heights
        ASSERT_EQ(banded.Contains(x, y), plain.Contains(x, y)) << x << ", " << y;
        ASSERT_EQ(plain.Contains(x, y), bksurface::MLibCoordGeom::IsPointInPolygon(x, y, plain.X, plain.Y, n));
      }
      for (int k = 0; k < 300; ++k) {
        CLine line;
        line.X1 = next();
        line.Y1 = next();
        line.X2 = k % 3 == 0 ? line.X1 : next();  // some vertical, some short
        line.Y2 = k % 5 == 0 ? line.Y1 + 0.01 : next();
        CLineList a, b;
        a.AddTail(line);
        b.AddTail(line);
        ds.SplitLinesAtHull(a, plain);
        ds.SplitLinesAtHull(b, banded);
        const std::vector<CLine> pa = Pieces(a), pb = Pieces(b);
        ASSERT_EQ(pa.size(), pb.size()) << k;
        for (std::size_t i = 0; i < pa.size(); ++i) {
          EXPECT_EQ(std::tie(pa[i].X1, pa[i].Y1, pa[i].Z1, pa[i].X2, pa[i].Y2, pa[i].Z2),
                    std::tie(pb[i].X1, pb[i].Y1, pb[i].Z1, pb[i].X2, pb[i].Y2, pb[i].Z2))
              << k << " " << i;
        }
      }
    }
  }
}

TEST(DataSetMesh, HeightsAtNormalisedPointsStayInTheUnitSquare) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  SetGrid32(ds);
  Refresh(ds);
  double z = -1;
  EXPECT_TRUE(ds.ZValueAtNormalised(0.25, 0.5, z));
  EXPECT_DOUBLE_EQ(z, (0.5 + 0.5) / 3);
  EXPECT_EQ(Catch([&] { ds.ZValueAtNormalised(1.0000000000000222, 0, z); }).number, 0);
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {-3e-14, 0.5}, {1.0000000000000224, 0.5}, {0.5, -1}, {0.5, 1.1}, {std::nan(""), 0.5}}) {
    const Raised raised = Catch([&] { ds.ZValueAtNormalised(x, y, z); });
    EXPECT_EQ(raised.number, 5) << x << ", " << y;
    EXPECT_EQ(raised.source, "bkContour.Dataset");
  }
}

// Edges as sorted pairs of rounded points, to compare sets of segments.
using Point = std::pair<double, double>;
using Edge = std::pair<Point, Point>;
Edge EdgeOf(double x1, double y1, double x2, double y2) {
  Point a{x1, y1}, b{x2, y2};
  return a < b ? Edge{a, b} : Edge{b, a};
}

TEST(DataSetMesh, ScatteredMeshDrawsEveryEdgeOnceAndTheHullIsClosed) {
  for (const int32_t n : {4, 30, 400}) {
    SCOPED_TRACE(n);
    DataSets sets;
    DataSet& ds = sets.Item(0);
    const Points p = Scattered(n, -5, 15, 100, 140, [](double x, double y) { return 3 * x - y; });
    p.SetInto(ds);
    Refresh(ds);
    const bksurface::TriangleList& t = ds.Triangles();
    const bksurface::HullRecord& hull = ds.DataHull();
    ASSERT_GT(t.Count, 0);
    // Every edge of the triangles, counted with the triangles that have it.
    std::map<Edge, int> edgeUse;
    double area = 0;
    for (int32_t j = 0; j < t.Count; ++j) {
      const auto& r = t.Triangles[static_cast<std::size_t>(j)];
      area += SignedArea(r);
      for (int v = 0; v < 3; ++v) ++edgeUse[EdgeOf(r.X[v], r.Y[v], r.X[(v + 1) % 3], r.Y[(v + 1) % 3])];
    }
    // The mesh lists hold each edge exactly once (no hull crossings cut them), in the first
    // triangle that has it.
    const auto mesh = ds.GetMeshLines();
    ASSERT_EQ(mesh.size(), static_cast<std::size_t>(t.Count));
    std::map<Edge, int> drawn;
    for (const auto& list : mesh)
      for (const CLine& l : Pieces(*list)) ++drawn[EdgeOf(l.X1, l.Y1, l.X2, l.Y2)];
    EXPECT_EQ(drawn.size(), edgeUse.size());
    for (const auto& [edge, count] : drawn) EXPECT_EQ(count, 1);
    // Edges used once are the hull's: as many as its points, and the hull encloses the triangles' area.
    int32_t outer = 0;
    for (const auto& [edge, count] : edgeUse) {
      EXPECT_LE(count, 2);
      if (count == 1) ++outer;
    }
    EXPECT_EQ(hull.Count, outer);
    EXPECT_EQ(hull.X(hull.Count), hull.X(0));
    EXPECT_EQ(hull.Y(hull.Count), hull.Y(0));
    double hullArea = 0;
    for (int32_t i = 0; i < hull.Count; ++i)
      hullArea += 0.5 * (hull.X(i) * hull.Y(i + 1) - hull.X(i + 1) * hull.Y(i));
    EXPECT_NEAR(std::fabs(hullArea), area, 1e-12);
    // A plane's points give its heights back anywhere inside.
    double z = 0;
    ASSERT_TRUE(ds.ZValueAtNormalised(t.Triangles[0].X[0] / 3 + t.Triangles[0].X[1] / 3 + t.Triangles[0].X[2] / 3,
                                      t.Triangles[0].Y[0] / 3 + t.Triangles[0].Y[1] / 3 + t.Triangles[0].Y[2] / 3, z));
    EXPECT_NEAR(z, (t.Triangles[0].Z[0] + t.Triangles[0].Z[1] + t.Triangles[0].Z[2]) / 3, 1e-12);
  }
  // Two triangles sharing an edge: the shared edge stands only in the first one's list.
  DataSets sets;
  DataSet& ds = sets.Item(0);
  ds.DataAsSparseGridSet(4, Values({0, 1, 1, 0}), Values({0, 0, 1, 1}), Values({0, 1, 2, 1}));
  Refresh(ds);
  ASSERT_EQ(ds.Triangles().Count, 2);
  const auto mesh = ds.GetMeshLines();
  EXPECT_EQ(Pieces(*mesh[0]).size(), 3u);
  EXPECT_EQ(Pieces(*mesh[1]).size(), 2u);
}

TEST(DataSetMesh, UserHullOfScatteredDataMustLieInTheDataHull) {
  const Points square = [] {
    Points p;
    p.Add(0, 0, 0);
    p.Add(4, 0, 1);
    p.Add(4, 4, 2);
    p.Add(0, 4, 3);
    p.Add(2, 2, 4);
    return p;
  }();
  struct Case {
    const char* what;
    std::vector<double> x, y;
    bool accepted;
  };
  const Case cases[] = {
      {"inside", {1, 3, 2}, {1, 1, 3}, true},
      {"a point on an edge", {0, 3, 2}, {2, 1, 3}, true},
      {"a point at a corner", {4, 3, 2}, {4, 1, 3}, true},
      {"one point outside", {1, 3, 4.5}, {1, 1, 3}, false},
      {"one point just outside", {1, 3, 2}, {1, 1, 4.000001}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataSets sets;
    DataSet& ds = sets.Item(0);
    square.SetInto(ds);
    Refresh(ds);  // first without a user hull
    const auto meshBefore = ds.GetMeshLines();
    const auto hullLinesBefore = ds.GetDataHullLines();
    const int32_t trianglesBefore = ds.Triangles().Count;
    ds.UserHullSet(static_cast<int32_t>(c.x.size()), Values(c.x), Values(c.y));  // checked at the refresh
    const Raised raised = Catch([&] { ds.RefreshInternalData(); });
    if (c.accepted) {
      EXPECT_EQ(raised.number, 0);
      EXPECT_FALSE(ds.InternalDataDirty());
      EXPECT_EQ(ds.UserHull().Count, 3);
      EXPECT_NEAR(ds.UserHull().X(0), c.x[0] / 4, 1e-15);
    } else {
      EXPECT_EQ(raised.number, -2147221304);
      EXPECT_EQ(raised.source, "bkContour.Dataset.DataAsSparseGridSet");
      EXPECT_EQ(raised.description, "The user hull must be contained by the data hull.");
      EXPECT_TRUE(ds.InternalDataDirty());  // tried again at the next refresh
      // Hull, triangles and mesh stay those of the last good build, together.
      EXPECT_EQ(ds.GetMeshLines(), meshBefore);
      EXPECT_EQ(ds.GetDataHullLines(), hullLinesBefore);
      EXPECT_EQ(ds.Triangles().Count, trianglesBefore);
      EXPECT_EQ(ds.UserHull().Count, 3);
      EXPECT_EQ(ds.UserHull().X(0), 0.0);  // not yet normalised: the failed build kept nothing
    }
  }
  // The user hull of a grid is not checked.
  DataSets sets;
  DataSet& grid = sets.Item(0);
  SetGrid32(grid);
  grid.UserHullSet(3, Values({-10, 10, 0}), Values({-10, -10, 10}));
  EXPECT_EQ(Catch([&] { Refresh(grid); }).number, 0);
}

TEST(DataSetMesh, ResampledScatteredDataIsMeshedAsAGrid) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  const Points p = Scattered(20, 0, 10, 0, 5, [](double x, double y) { return 1 + 2 * x - y; });
  p.SetInto(ds);
  auto log = std::make_shared<PlaneInterpolator::Log>();
  ds.SetInterpolatorFactory([log](bksurface::EResamplerType) {
    return std::make_unique<PlaneInterpolator>(1, 2, -1, log);
  });
  ds.Resampling().SetIntervalCount(4);
  ds.Resampling().SetResamplerType(bksurface::bkcResamplerTypeInverseDistance);
  Refresh(ds);
  EXPECT_EQ(ds.InternalType(), bksurface::bkcDataTypeRectangularGrid);
  EXPECT_EQ(ds.Triangles().Count, 4 * 4 * 4);
  EXPECT_EQ(ds.DataHull().Count, 2 * (5 + 5) - 4);
  EXPECT_EQ(ds.GetMeshLines().size(), 10u);
}

}  // namespace
