// Contour fill and the cutting of triangles along hulls: points inserted into triangles, triangles
// split along hull edges with the hull's pieces collected, the bands between levels with their
// areas, corners, flags and normals, the user hull cut through every band, and the surface with no
// level at all.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "DataSetTestSupport.h"
#include "format/Contours.h"
#include "gridding/ParallelChunks.h"

namespace {

using namespace dataset_test;
using bksurface::CLine;
using bksurface::DataSet;
using bksurface::DataSets;
using bksurface::HullRecord;
using bksurface::TriangleList;
using bksurface::TriangleRecord;

void Refresh(DataSet& ds) {
  ds.RefreshResampledData();
  ds.RefreshInternalData();
}

// The unit square as one grid cell with z = x + y (normalised z = (x + y) / 2): its heights are
// exact everywhere, so every inserted point and cut end must lie on that plane.
void SetPlaneCell(DataSet& ds) {
  ds.DataAsRectangularGridSet(Values({0, 1}), 2, Values({0, 1}), 2,
                              GridOf({0, 1}, {0, 1}, [](double x, double y) { return x + y; }));
  Refresh(ds);
}

TriangleRecord Tri(std::array<double, 3> x, std::array<double, 3> y) {
  TriangleRecord t;
  t.X = x;
  t.Y = y;
  for (int v = 0; v < 3; ++v) t.Z[v] = (x[v] + y[v]) / 2;
  return t;
}

// Two triangles sharing the diagonal (1, 0)-(0, 1).
TriangleList TwoTriangles() {
  TriangleList list;
  list.Triangles = {Tri({0, 1, 0}, {0, 0, 1}), Tri({1, 1, 0}, {0, 1, 1})};
  list.Count = 2;
  return list;
}

HullRecord Hull(std::vector<double> x, std::vector<double> y) {
  HullRecord h;
  h.Count = static_cast<int32_t>(x.size());
  h.X = Values(std::move(x));
  h.Y = Values(std::move(y));
  return h;
}

double Area(const TriangleRecord& t) { return std::fabs(SignedArea(t)); }

double TotalArea(const TriangleList& list) {
  double a = 0;
  for (int32_t i = 0; i < list.Count; ++i) a += Area(list.Triangles[static_cast<std::size_t>(i)]);
  return a;
}

double PolygonArea(const HullRecord& h) {
  double a = 0;
  for (int32_t i = 0; i < h.Count; ++i) {
    const int32_t j = (i + 1) % h.Count;
    a += h.X(i) * h.Y(j) - h.X(j) * h.Y(i);
  }
  return std::fabs(a) / 2;
}

double PolygonPerimeter(const HullRecord& h) {
  double p = 0;
  for (int32_t i = 0; i < h.Count; ++i) {
    const int32_t j = (i + 1) % h.Count;
    p += std::hypot(h.X(j) - h.X(i), h.Y(j) - h.Y(i));
  }
  return p;
}

double Length2d(const CLine& l) { return std::hypot(l.X2 - l.X1, l.Y2 - l.Y1); }

// A triangle straddles the hull when points just inside its corners lie on different sides.
bool Straddles(const TriangleRecord& t, const HullRecord& hull) {
  const double cx = (t.X[0] + t.X[1] + t.X[2]) / 3, cy = (t.Y[0] + t.Y[1] + t.Y[2]) / 3;
  const bool centre = hull.Contains(cx, cy);
  for (int v = 0; v < 3; ++v)
    if (hull.Contains(0.99 * t.X[v] + 0.01 * cx, 0.99 * t.Y[v] + 0.01 * cy) != centre) return true;
  return false;
}

TEST(ContourFill, HullPointsInsertedIntoTriangles) {
  struct Case {
    const char* what;
    double x, y;
    int32_t count;
  };
  const Case cases[] = {
      {"strictly inside the first triangle: three", 0.2, 0.3, 4},
      {"on the shared edge: the first triangle found splits in two, its neighbour stays", 0.5, 0.5, 3},
      {"at a vertex: nothing", 1.0, 0.0, 2},
      {"outside every triangle: nothing", 1.5, 0.5, 2},
  };
  DataSets sets;
  DataSet& ds = sets.Item(0);
  SetPlaneCell(ds);
  for (const Case& c : cases) {
    TriangleList list = TwoTriangles();
    ds.InsertPointIntoTriangles(list, c.x, c.y);
    ASSERT_EQ(list.Count, c.count) << c.what;
    EXPECT_NEAR(TotalArea(list), 1.0, 1e-15) << c.what;
    if (c.count == 3) {
      EXPECT_EQ(list.Triangles[1], TwoTriangles().Triangles[1]) << c.what;
    }
    for (int32_t i = 0; i < list.Count; ++i) {
      const TriangleRecord& t = list.Triangles[static_cast<std::size_t>(i)];
      EXPECT_GT(Area(t), 1e-3) << c.what;  // no empty triangle
      for (int v = 0; v < 3; ++v) EXPECT_NEAR(t.Z[v], (t.X[v] + t.Y[v]) / 2, 1e-15) << c.what;
    }
  }
}

TEST(ContourFill, TrianglesCutAlongHullEdges) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  SetPlaneCell(ds);

  // A hull edge through both triangles from border to border: no resulting triangle lies on both
  // sides of it, and its pieces cover it once.
  TriangleList list = TwoTriangles();
  HullRecord half = Hull({0.3, 2, 2, 0.3}, {-1, -1, 2, 2});  // its edge x = 0.3 crosses the square
  half.IndexEdges();
  ds.CutTrianglesAlongHull(list, half);
  EXPECT_NEAR(TotalArea(list), 1.0, 1e-15);
  for (int32_t i = 0; i < list.Count; ++i) EXPECT_FALSE(Straddles(list.Triangles[static_cast<std::size_t>(i)], half));
  double length = 0;
  for (const CLine& l : Pieces(*half.Lines)) {
    length += Length2d(l);
    EXPECT_NEAR(l.X1, 0.3, 1e-15);
    EXPECT_NEAR(l.Z1, (l.X1 + l.Y1) / 2, 1e-15);  // draped over the surface
  }
  EXPECT_NEAR(length, 1.0, 1e-15);  // the part of x = 0.3 inside the square, once

  // A hull whose edges run along the triangles' edges cuts nothing; its outline is still traced
  // whole, each edge once.
  TriangleList same = TwoTriangles();
  HullRecord square = Hull({0, 1, 1, 0}, {0, 0, 1, 1});
  ds.CutTrianglesAlongHull(same, square);
  EXPECT_EQ(same.Count, 2);
  EXPECT_EQ(same.Triangles, TwoTriangles().Triangles);
  double outline = 0;
  for (const CLine& l : Pieces(*square.Lines)) outline += Length2d(l);
  EXPECT_NEAR(outline, 4.0, 1e-15);

  // Without hull points nothing changes, and every centroid counts as inside.
  TriangleList untouched = TwoTriangles();
  HullRecord none;
  ds.CutTrianglesAlongHull(untouched, none);
  EXPECT_EQ(untouched.Count, 2);
  EXPECT_EQ(untouched.Triangles, TwoTriangles().Triangles);
  EXPECT_TRUE(DataSet::IsTriangleCentroidInHull(untouched.Triangles[0], none));

  // A hull lying inside the square: every triangle ends on one side, the pieces trace it once.
  TriangleList inside = TwoTriangles();
  HullRecord quad = Hull({0.2, 0.8, 0.7, 0.3}, {0.2, 0.3, 0.8, 0.7});
  quad.IndexEdges();
  ds.CutTrianglesAlongHull(inside, quad);
  double in = 0;
  for (int32_t i = 0; i < inside.Count; ++i) {
    const TriangleRecord& t = inside.Triangles[static_cast<std::size_t>(i)];
    EXPECT_FALSE(Straddles(t, quad)) << "triangle " << i;
    if (DataSet::IsTriangleCentroidInHull(t, quad)) in += Area(t);
  }
  EXPECT_NEAR(TotalArea(inside), 1.0, 1e-14);
  EXPECT_NEAR(in, PolygonArea(quad), 1e-14);
  double perimeter = 0;
  for (const CLine& l : Pieces(*quad.Lines)) perimeter += Length2d(l);
  EXPECT_NEAR(perimeter, PolygonPerimeter(quad), 1e-14);
}

}  // namespace

namespace {

// The fill of a data set, band by band.
double BandArea(const TriangleList& band) { return TotalArea(band); }

TEST(ContourFill, BandsSplitTheSurfaceBetweenTheLevels) {
  // One grid cell with z = x (normalised z = x): four triangles around the centre (0.5, 0.5).
  DataSets sets;
  DataSet& ds = sets.Item(0);
  ds.DataAsRectangularGridSet(Values({0, 1}), 2, Values({0, 1}), 2, GridOf({0, 1}, {0, 1}, [](double x, double) { return x; }));
  Refresh(ds);
  struct Case {
    const char* what;
    std::vector<double> levels;
    std::vector<int32_t> counts;
    std::vector<double> areas;
  };
  const Case cases[] = {
      {"every triangle wholly between two levels lands there whole", {-10, 10}, {0, 4, 0}, {0, 1, 0}},
      {"a level crossing three triangles: a triangle on one side, a quadrilateral (two) on the other",
       {0.25},
       {4, 6},
       {0.25, 0.75}},
      {"a level through the centre vertex: the vertex belongs to both bands", {0.5}, {3, 3}, {0.5, 0.5}},
      {"two levels", {0.25, 0.75}, {4, 8, 4}, {0.25, 0.5, 0.25}},
  };
  for (const Case& c : cases) {
    bksurface::Contours levels;
    for (const double v : c.levels) levels.Add(v, 0, 0);
    ds.SetContourFillDirty(true);
    ds.RefreshContourFill(levels);
    EXPECT_FALSE(ds.ContourFillDirty());
    const std::vector<TriangleList>& fill = ds.ContourFill();
    ASSERT_EQ(fill.size(), c.levels.size() + 1) << c.what;
    for (std::size_t k = 0; k < fill.size(); ++k) {
      const TriangleList& band = fill[k];
      EXPECT_EQ(band.Count, c.counts[k]) << c.what << ", band " << k;
      EXPECT_NEAR(BandArea(band), c.areas[k], 1e-15) << c.what << ", band " << k;
      // Trimmed to the count, with one spare all-zero record.
      ASSERT_EQ(band.Triangles.size(), static_cast<std::size_t>(band.Count) + 1) << c.what;
      EXPECT_EQ(band.Triangles.back(), TriangleRecord{}) << c.what;
      const double lower = k == 0 ? -1e300 : c.levels[k - 1], upper = k == c.levels.size() ? 1e300 : c.levels[k];
      for (int32_t i = 0; i < band.Count; ++i) {
        const TriangleRecord& t = band.Triangles[static_cast<std::size_t>(i)];
        for (int v = 0; v < 3; ++v) {
          EXPECT_GE(t.Z[v], lower - 1e-14) << c.what;
          EXPECT_LE(t.Z[v], upper + 1e-14) << c.what;
          EXPECT_NEAR(t.Z[v], t.X[v], 1e-15) << c.what;  // on the surface
        }
        // Clockwise fans: the unit normal of the plane z = x, pointing down.
        EXPECT_NEAR(t.NormalX, std::sqrt(0.5), 1e-12) << c.what;
        EXPECT_NEAR(t.NormalY, 0.0, 1e-12) << c.what;
        EXPECT_NEAR(t.NormalZ, -std::sqrt(0.5), 1e-12) << c.what;
        EXPECT_FALSE(t.OutsideDataHull || t.OutsideUserHull) << c.what;
      }
    }
  }
}

TEST(ContourFill, TheUserHullCutsEveryBandAndIsOutlinedOnce) {
  const std::vector<double> axis = Spaced(0, 1, 11);
  DataSets sets;
  DataSet& ds = sets.Item(0);
  ds.DataAsRectangularGridSet(Values(axis), 11, Values(axis), 11,
                              GridOf(axis, axis, [](double x, double y) { return x + y; }));
  const std::vector<double> hx = {0.23, 0.81, 0.74, 0.31, 0.17}, hy = {0.18, 0.33, 0.84, 0.71, 0.45};
  ds.UserHullSet(5, Values(hx), Values(hy));
  Refresh(ds);
  const HullRecord& hull = ds.UserHull();
  for (const std::vector<double>& values : {std::vector<double>{0.5, 1.0, 1.5}, std::vector<double>{}}) {
    bksurface::Contours levels;
    for (const double v : values) levels.Add(v, 0, 0);
    ds.RefreshContourFill(levels);
    const std::vector<TriangleList>& fill = ds.ContourFill();
    ASSERT_EQ(fill.size(), values.size() + 1);
    double total = 0, inside = 0;
    int32_t outside = 0;
    for (const TriangleList& band : fill)
      for (int32_t i = 0; i < band.Count; ++i) {
        const TriangleRecord& t = band.Triangles[static_cast<std::size_t>(i)];
        EXPECT_FALSE(Straddles(t, hull)) << values.size() << " levels";
        EXPECT_EQ(t.OutsideUserHull, !DataSet::IsTriangleCentroidInHull(t, hull));
        EXPECT_FALSE(t.OutsideDataHull);
        EXPECT_NEAR(std::hypot(t.NormalX, std::hypot(t.NormalY, t.NormalZ)), 1.0, 1e-12);
        total += Area(t);
        if (!t.OutsideUserHull) inside += Area(t);
        outside += t.OutsideUserHull ? 1 : 0;
      }
    EXPECT_NEAR(total, 1.0, 1e-13) << values.size() << " levels";
    EXPECT_NEAR(inside, PolygonArea(hull), 1e-13) << values.size() << " levels";
    EXPECT_GT(outside, 0);
    // The outline is one closed polyline draped over the surface, as long as the hull.
    const std::vector<CLine> outline = Pieces(*ds.GetUserHullLines());
    ASSERT_FALSE(outline.empty());
    double length = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
      length += Length2d(outline[i]);
      EXPECT_NEAR(outline[i].Z1, (outline[i].X1 + outline[i].Y1) / 2, 1e-14);
      if (i > 0) {
        EXPECT_NEAR(outline[i].X1, outline[i - 1].X2, 1e-14);
      }
    }
    EXPECT_NEAR(length, PolygonPerimeter(hull), 1e-13) << values.size() << " levels";
    EXPECT_NEAR(outline.back().X2, outline.front().X1, 1e-14);
    // The data hull's outline is the square's border, one polyline.
    double border = 0;
    for (const CLine& l : Pieces(*ds.GetDataHullLines())) border += Length2d(l);
    EXPECT_NEAR(border, 4.0, 1e-13);
  }
}

// A surface large enough to be cut on several threads gives, band by band and triangle by
// triangle, the fill of one thread: same corners, flags and normals in the same order.
TEST(ContourFill, CutOnThreadsItIsTheFillOfOneThread) {
  if (bksurface::UsableProcessors() < 2) GTEST_SKIP() << "one processor: the fill is cut on one thread";
  DataSets sets;
  DataSet& ds = sets.Item(0);
  SetWavyGrid(ds);
  Refresh(ds);
  ASSERT_GT(ds.Triangles().Count, 30000);
  bksurface::Contours levels;
  for (const double v : {-0.9, -0.45, -0.1, 0.0, 0.3, 0.7, 1.05}) levels.Add(v, 0, 0);
  ds.RefreshContourFill(levels, 1);
  const std::vector<TriangleList> single = ds.ContourFill();
  const std::vector<CLine> border = Pieces(*ds.GetDataHullLines());
  for (const int32_t threads : {2, 3, 0}) {
    ds.RefreshContourFill(levels, threads);
    const std::vector<TriangleList>& fill = ds.ContourFill();
    ASSERT_EQ(fill.size(), single.size()) << threads;
    for (std::size_t k = 0; k < fill.size(); ++k) {
      ASSERT_EQ(fill[k].Count, single[k].Count) << "band " << k << ", " << threads << " threads";
      EXPECT_GT(fill[k].Count, 0) << "band " << k;
      EXPECT_TRUE(fill[k].Triangles == single[k].Triangles) << "band " << k << ", " << threads << " threads";
    }
    const std::vector<CLine> again = Pieces(*ds.GetDataHullLines());
    ASSERT_EQ(again.size(), border.size());
    for (std::size_t i = 0; i < again.size(); ++i)
      EXPECT_TRUE(again[i].X1 == border[i].X1 && again[i].Y1 == border[i].Y1 && again[i].X2 == border[i].X2) << i;
  }
}

TEST(ContourFill, WithoutLevelsBandZeroHoldsTheWholeSurface) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  const bksurface::Contours none;
  // No triangles: one empty band.
  ds.SetContourFillDirty(true);
  ds.RefreshContourFill(none);
  ASSERT_EQ(ds.ContourFill().size(), 1u);
  EXPECT_EQ(ds.ContourFill()[0].Count, 0);
  EXPECT_FALSE(ds.ContourFillDirty());

  const Points p = Scattered(200, 0, 3, 0, 2, [](double x, double y) { return x * y; });
  p.SetInto(ds);
  Refresh(ds);
  ds.RefreshContourFill(none);
  ASSERT_EQ(ds.ContourFill().size(), 1u);
  const TriangleList& band = ds.ContourFill()[0];
  EXPECT_GE(band.Count, ds.Triangles().Count);
  EXPECT_NEAR(TotalArea(band), TotalArea(ds.Triangles()), 1e-13);
  for (int32_t i = 0; i < band.Count; ++i) {
    const TriangleRecord& t = band.Triangles[static_cast<std::size_t>(i)];
    EXPECT_NEAR(std::hypot(t.NormalX, std::hypot(t.NormalY, t.NormalZ)), 1.0, 1e-12);
    EXPECT_LT(t.NormalZ, 0.0);
    EXPECT_FALSE(t.OutsideUserHull);
  }
  EXPECT_EQ(band.Triangles.back(), TriangleRecord{});
}

}  // namespace
