// Natural-neighbour gridding and its interpolator: the option record as the settings fill it, data
// points and planes reproduced, a continuous grid, the rule outside the hull, and failures that
// are errors, also through a data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "DataSetTestSupport.h"
#include "TestSupport.h"
#include "gridding/CInterpolatorNNGridR.h"
#include "gridding/NaturalNeighbourGridding.h"
#include "gridding/Resampling.h"

namespace {

using namespace dataset_test;
using bksurface::CInterpolatorNNGridR;
using bksurface::NNGridROptions;
using bksurface::NNGRIDR;
using bksurface::Resampling;
using testing_support::Catch;

// The result starts at -1 so that a grid which was never computed cannot be taken for success,
// which is 0. The heights are one flat list with x running fastest: At(2, 1, 41) reads element 1 *
// 41 + 2 = 43.
struct Grid {
  int32_t result = -1;
  DoubleArray x, y, z;
  double At(int32_t ix, int32_t iy, int32_t nx) const { return z(iy * nx + ix); }
};

// Runs the gridding once and hands back whatever it left, including its result code. Nothing is
// checked here, so tests of refused input can use it too; the last two output arrays are dropped.
Grid Gridded(const NNGridROptions& o, const Points& p) {
  Grid g;
  unsigned char work[56] = {};
  DoubleArray e1, e2;
  g.result = NNGRIDR(&o, p.x.data(), p.y.data(), p.z.data(), p.Count(), work, &g.x, &g.y, &g.z, &e1, &e2);
  return g;
}

// Sets only the extent and the node counts; the remaining options keep the defaults of the record.
NNGridROptions Rectangle(double xMin, double xMax, double yMin, double yMax, int32_t nx, int32_t ny) {
  NNGridROptions o;
  o.XMin = xMin;
  o.XMax = xMax;
  o.YMin = yMin;
  o.YMax = yMax;
  o.NodesX = nx;
  o.NodesY = ny;
  return o;
}

// The corners of the points' convex hull, counter-clockwise (gift wrapping).
std::vector<int32_t> HullOf(const Points& p) {
  const int32_t n = p.Count();
  // The leftmost point, and the lowest of these on a tie, is certain to be a corner of the hull,
  // which the wrapping needs as its start.
  int32_t start = 0;
  for (int32_t i = 1; i < n; ++i)
    if (p.x[i] < p.x[start] || (p.x[i] == p.x[start] && p.y[i] < p.y[start])) start = i;
  std::vector<int32_t> hull;
  int32_t a = start;
  do {
    hull.push_back(a);
    int32_t b = (a + 1) % n;
    for (int32_t c = 0; c < n; ++c) {
      // A negative cross product puts c to the right of the line from a to b, so c replaces b.
      // After the scan no point lies to the right, which gives the counter-clockwise order that
      // the inside test and the outward normals depend on. Points in line with the edge give 0 and
      // do not replace b.
      const double cross = (p.x[b] - p.x[a]) * (p.y[c] - p.y[a]) - (p.y[b] - p.y[a]) * (p.x[c] - p.x[a]);
      if (cross < 0) b = c;
    }
    // The size limit in the loop condition ends the walk if rounding or repeated points keep it
    // from returning to its start.
    a = b;
  } while (a != start && hull.size() <= static_cast<std::size_t>(n));
  return hull;
}

// A point is inside when it is not to the right of any edge of the counter-clockwise hull. The
// border gives 0 and counts as inside.
bool InsideConvexHull(const Points& p, double x, double y) {
  const std::vector<int32_t> hull = HullOf(p);
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const int32_t a = hull[i], b = hull[(i + 1) % hull.size()];
    if ((p.x[b] - p.x[a]) * (y - p.y[a]) - (p.y[b] - p.y[a]) * (x - p.x[a]) < 0) return false;
  }
  return true;
}

// The value at one point.
double ValueAt(const Points& p, double x, double y) {
  NNGridROptions o;
  // A grid of one node with equal limits places that node exactly on the wanted point.
  o.XMin = o.XMax = x;
  o.YMin = o.YMax = y;
  o.NodesX = o.NodesY = 1;
  unsigned char work[56] = {};
  DoubleArray gx, gy, gz, e1, e2;
  EXPECT_EQ(NNGRIDR(&o, p.x.data(), p.y.data(), p.z.data(), p.Count(), work, &gx, &gy, &gz, &e1, &e2), 0);
  // After a failed gridding there is no element to read. NAN makes a later EXPECT_NEAR fail as
  // well, because comparisons with it are false.
  return gz.IsAllocated() ? gz(0) : NAN;
}

TEST(NaturalNeighbour, TheOptionRecordHoldsTheSettingsAtTheirOffsets) {
  Resampling settings;
  settings.ApplyDefaults();
  // The four limits all differ, so a swapped pair of fields shows up. The maxima are expected at
  // offsets 48 and 56, well apart from the minima at 104 and 112.
  settings.SetDataLimits(-1.0, 4.0, 2.0, 7.0);
  settings.NNGridR().SetUseGradients(true);
  settings.NNGridR().SetTaughtness(0.25);
  settings.NNGridR().SetFloor(-3.5);
  CInterpolatorNNGridR nn;
  nn.Init(settings);
  const NNGridROptions o = nn.Options(10, 10);
  unsigned char bytes[160];
  // Reading raw bytes checks the layout itself; access through member names would still pass if a
  // field moved. The record has to be at least 160 bytes long for this copy.
  std::memcpy(bytes, &o, sizeof bytes);
  const auto i32 = [&](int offset) {
    int32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  };
  const auto f64 = [&](int offset) {
    double v;
    std::memcpy(&v, bytes + offset, 8);
    return v;
  };
  EXPECT_EQ(i32(0), 1);    // MagX
  EXPECT_EQ(i32(20), 1);   // gradients
  EXPECT_EQ(i32(28), 1);   // Extrap by default
  EXPECT_EQ(i32(64), 10);  // nodes along X
  EXPECT_EQ(i32(68), 10);
  EXPECT_EQ(f64(48), 4.0);  // XMax
  EXPECT_EQ(f64(56), 7.0);  // YMax
  EXPECT_EQ(f64(88), 0.25);  // the public tautness, not BI
  EXPECT_EQ(f64(96), 3.0);   // BJ
  EXPECT_EQ(f64(104), -1.0);  // XMin
  EXPECT_EQ(f64(112), 2.0);   // YMin
  EXPECT_EQ(f64(152), -3.5);  // Floor
  for (const int zero : {32, 72, 76, 136, 140, 144, 148}) EXPECT_EQ(i32(zero), 0) << zero;
}

TEST(NaturalNeighbour, DataPointsAndPlanesComeBackExactly) {
  // Points on a jittered pattern with a plane's heights, and some of them on grid nodes.
  const auto plane = [](double x, double y) { return 2.0 + 3.0 * x - 5.0 * y; };
  const int32_t nx = 41, ny = 31;
  const NNGridROptions o = Rectangle(0.0, 4.0, -1.0, 2.0, nx, ny);
  Points p = Scattered(300, 0.2, 3.8, -0.8, 1.8, plane);
  // These loops pick 6 columns and 6 rows, so 36 of the 1271 nodes coincide with a data point. The
  // steps 4 / 40 and 3 / 30 are both 0.1, which is why the coordinates are built from 0.1.
  for (int32_t ix = 3; ix < nx; ix += 7)
    for (int32_t iy = 2; iy < ny; iy += 5) {
      const double x = 0.0 + ix * 0.1, y = -1.0 + iy * 0.1;
      p.Add(x, y, std::cos(x) * 7.0);  // off the plane: each must still come back at its node
    }
  const Grid g = Gridded(o, p);
  ASSERT_EQ(g.result, 0);
  ASSERT_EQ(g.z.Count(), nx * ny);
  // Exact equality demands that a node on a data point takes that point's height unblended; a
  // weighted mean with its neighbours would miss, since these heights are off the plane.
  for (int32_t ix = 3; ix < nx; ix += 7)
    for (int32_t iy = 2; iy < ny; iy += 5) EXPECT_EQ(g.At(ix, iy, nx), std::cos(g.x(iy * nx + ix)) * 7.0);

  // Only the plane: every node inside the hull lies on it.
  const Points flat = Scattered(300, 0.2, 3.8, -0.8, 1.8, plane, 99);
  const Grid h = Gridded(o, flat);
  ASSERT_EQ(h.result, 0);
  int32_t inside = 0;
  for (int32_t k = 0; k < nx * ny; ++k) {
    EXPECT_NEAR(h.x(k), (k % nx) * 0.1, 1e-12);
    EXPECT_NEAR(h.y(k), -1.0 + (k / nx) * 0.1, 1e-12);
    // Nodes outside the hull take a value from the border, which in general is not on the plane,
    // so they are left out.
    if (!InsideConvexHull(flat, h.x(k), h.y(k))) continue;
    ++inside;
    EXPECT_NEAR(h.z(k), plane(h.x(k), h.y(k)), 1e-11) << h.x(k) << ", " << h.y(k);
  }
  // Without this check the loop could pass by skipping nearly everything: more than 635 of the
  // 1271 nodes have to be compared.
  EXPECT_GT(inside, nx * ny / 2);
}

TEST(NaturalNeighbour, TheGridIsContinuousInsideAndAcrossTheHull) {
  const auto f = [](double x, double y) { return std::sin(2 * x) * std::cos(3 * y); };  // |grad| <= sqrt(13)
  const Points p = Scattered(400, 0.1, 0.9, 0.1, 0.9, f);
  // Well inside, neighbouring nodes differ as the data's slope allows, however close they come: a
  // jump would grow as the spacing shrinks.
  for (const int32_t n : {31, 301}) {
    // The two spacings are 1/60 and 1/600. A jump of 0.1 between neighbours would look like a
    // slope of 6 on the coarse grid, below the limit of about 7.2, but like a slope of 60 on the
    // fine one.
    const Grid g = Gridded(Rectangle(0.25, 0.75, 0.25, 0.75, n, n), p);
    ASSERT_EQ(g.result, 0);
    const double h = 0.5 / (n - 1);
    double steepest = 0;
    for (int32_t iy = 0; iy < n; ++iy)
      for (int32_t ix = 0; ix + 1 < n; ++ix) {
        steepest = std::max(steepest, std::fabs(g.At(ix + 1, iy, n) - g.At(ix, iy, n)) / h);
        if (iy + 1 < n) steepest = std::max(steepest, std::fabs(g.At(ix, iy + 1, n) - g.At(ix, iy, n)) / h);
      }
    EXPECT_LT(steepest, 2.0 * std::sqrt(13.0)) << n << " nodes per axis";
  }
  // Across the hull's border the value inside meets the one outside (the border's own value).
  const std::vector<int32_t> hull = HullOf(p);
  ASSERT_GE(hull.size(), 4u);
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const int32_t a = hull[i], b = hull[(i + 1) % hull.size()];
    for (const double t : {0.3, 0.5}) {
      const double mx = p.x[a] + t * (p.x[b] - p.x[a]), my = p.y[a] + t * (p.y[b] - p.y[a]);
      const double len = std::hypot(p.x[b] - p.x[a], p.y[b] - p.y[a]);
      // In a counter-clockwise hull the outside is to the right of each edge, so the direction
      // (dx, dy) turns into (dy, -dx). An edge from (0, 0) to (1, 0) gives (0, -1), pointing down
      // and away from the hull.
      const double nx = (p.y[b] - p.y[a]) / len, ny = -(p.x[b] - p.x[a]) / len;  // outward
      // Along a hull edge the expected value runs linearly between the heights of its two corners.
      // The probes lie 1e-9 to either side, so the 1e-6 tolerance leaves room for the surface's
      // slope but not for a visible step.
      const double border = p.z[a] + t * (p.z[b] - p.z[a]);
      EXPECT_NEAR(ValueAt(p, mx - 1e-9 * nx, my - 1e-9 * ny), border, 1e-6) << "inside edge " << i;
      EXPECT_NEAR(ValueAt(p, mx + 1e-9 * nx, my + 1e-9 * ny), border, 1e-6) << "outside edge " << i;
    }
  }
}

TEST(NaturalNeighbour, OutsideTheHullAndTheValueLimits) {
  Points p;
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.4}}) p.Add(x, y, x - 0.5);
  // The heights are x - 0.5 on a unit square, so the two middle nodes lie on its left and right
  // sides with values -0.5 and 0.5. The outer nodes are one unit outside, nearest to those same
  // two border points.
  NNGridROptions o = Rectangle(-1.0, 2.0, 0.5, 0.5, 4, 1);  // nodes at x = -1, 0, 1, 2 on y = 0.5
  struct Case {
    const char* what;
    int32_t extrap, nonNeg, clip;
    double floor;
    std::vector<double> z;
  };
  const Case cases[] = {
      {"outside: the nearest border point's value", 1, 0, 0, 0, {-0.5, -0.5, 0.5, 0.5}},
      {"outside without extrapolation: 0", 0, 0, 0, 0, {0.0, -0.5, 0.5, 0.0}},
      {"no negative values", 1, 1, 0, 0, {0.0, 0.0, 0.5, 0.5}},
      {"clipped to the floor", 1, 0, 1, -0.25, {-0.25, -0.25, 0.5, 0.5}},
  };
  for (const Case& c : cases) {
    // The one option record serves all cases, so each of these fields is set every time and
    // nothing carries over from the case before.
    o.Extrap = c.extrap;
    o.NonNeg = c.nonNeg;
    o.ClipToFloor = c.clip;
    o.Floor = c.floor;
    const Grid g = Gridded(o, p);
    ASSERT_EQ(g.result, 0) << c.what;
    for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(g.z(k), c.z[k], 1e-14) << c.what << ", node " << k;
  }
  // Refused input: the outputs stay as they were.
  Points line;
  // These points all lie on y = 2x, and the next set repeats a single position with four heights.
  // Neither spans a triangle, so both give the same result code, while a node count of 0 is
  // reported as a bad argument.
  for (int i = 0; i < 5; ++i) line.Add(i, 2 * i, i);
  Points twice;
  for (int i = 0; i < 4; ++i) twice.Add(1, 1, i);
  EXPECT_EQ(Gridded(Rectangle(0, 1, 0, 1, 3, 3), line).result, bksurface::kNNGridRNotTriangulable);
  EXPECT_EQ(Gridded(Rectangle(0, 1, 0, 1, 3, 3), twice).result, bksurface::kNNGridRNotTriangulable);
  EXPECT_EQ(Gridded(Rectangle(0, 1, 0, 1, 0, 3), p).result, bksurface::kNNGridRBadArguments);
  Grid none = Gridded(Rectangle(0, 1, 0, 1, 3, 3), line);
  EXPECT_FALSE(none.z.IsAllocated());
}

TEST(NaturalNeighbour, TheInterpolatorGivesIntervalCountNodesAndReportsFailures) {
  bksurface::DataSets sets;
  bksurface::DataSet& ds = sets.Item(0);
  const auto plane = [](double x, double y) { return 1.0 - x + 0.5 * y; };
  Scattered(100, 0, 2, 0, 1, plane).SetInto(ds);
  ds.Resampling().SetResamplerType(bksurface::bkcResamplerTypeNNGridR);
  ds.Resampling().SetIntervalCount(10);
  DoubleArray x, y, z;
  int32_t nx = 0, ny = 0;
  ds.ResampledDataAsRectangularGridGet(x, nx, y, ny, z);
  // The interval count is used as the number of nodes per axis: 10 gives 10 nodes, not 11. The
  // first and last sit on the limits, so the step is a ninth of the range.
  ASSERT_EQ(nx, 10);
  ASSERT_EQ(ny, 10);
  EXPECT_DOUBLE_EQ(x(0), ds.Resampling().XMin());
  EXPECT_DOUBLE_EQ(x(9), ds.Resampling().XMax());
  // Here z is indexed by column and row, unlike the flat list that NNGRIDR fills.
  EXPECT_NEAR(z(5, 5), plane(x(5), y(5)), 1e-12);

  // A failed gridding is an error from the interpolator, the grid out of date.
  Resampling settings;
  settings.ApplyDefaults();
  settings.SetDataLimits(0, 4, 0, 8);
  CInterpolatorNNGridR nn;
  nn.Init(settings);
  Points line;
  for (int i = 0; i < 5; ++i) line.Add(i, 2 * i, i);
  nn.SetInputData(line.Count(), Values(line.x), Values(line.y), Values(line.z));
  // The interpolator turns the gridding's result code into a raised error, so callers of this
  // layer have no code to test. The text carries the number of the result, and the out-of-date
  // mark must remain so that the failed grid is not taken as current.
  const testing_support::Raised r = Catch([&] { nn.GetOutputData(x, y, z); });
  EXPECT_EQ(r.number, 5);
  EXPECT_EQ(r.source, "bkSurface.CInterpolatorNNGridR");
  EXPECT_NE(r.description.find("result 2"), std::string::npos) << r.description;
  EXPECT_TRUE(nn.OutOfDate());
}

}  // namespace
