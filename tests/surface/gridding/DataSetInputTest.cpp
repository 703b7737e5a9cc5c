// Data set input: grid and scattered setters with their checks, what a refused input leaves, the
// read-back members, bounds and conversions, point heights and the user hull.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "DataSetTestSupport.h"
#include "TestSupport.h"
#include "platform/MousePointer.h"

namespace {

using namespace dataset_test;
using bksurface::DataSet;
using bksurface::DataSets;
using testing_support::Catch;
using testing_support::Raised;

// Compared with EXPECT_EQ, so the digits must match the stored value exactly. An empty data set
// has its maximum at minus this value and its minimum at plus this value, leaving the bounds
// inverted until data arrive.
constexpr double kLargest = 1.79769313486231e308;
constexpr const char* kUpper = "Upper bounds of input data arrays must be consistent with data element counts";
constexpr const char* kLower = "Lower bounds of input data arrays must be 0";
constexpr const char* kRange = "Data range exceeds maximum limit";

// A collection with one data set that has a user hull and a refreshed 2 x 2 grid, and the log.
struct Fixture {
  // The members are initialised in this order: the log is built on the collection, and the
  // reference is bound to its first data set before the constructor body runs. Moving either above
  // the collection would use it before it exists.
  DataSets sets;
  EventLog log{sets};
  DataSet& ds = sets.Item(0);
  Fixture() {
    // The hull is set before the grid, so the fixture already relies on a grid setter keeping the
    // hull of three points.
    ds.UserHullSet(3, Values({0, 1, 0}), Values({0, 0, 1}));
    ds.DataAsRectangularGridSet(Values({0, 1}), 2, Values({0, 1}), 2, GridOf({0, 1}, {0, 1}, [](double x, double y) {
                                  return x + y;
                                }));
    // The refresh leaves the resampled data up to date, so a test that later finds the dirty flag
    // set knows that its own call set it.
    ds.RefreshResampledData();
    // The setters above have already raised events. Clearing them lets each test compare the log
    // with exactly the events of its own calls.
    log.Clear();
  }
};

// The probe (0.5, 0.5) lies in the middle of the fixture's unit square, where the old grid would
// give a height, so a height found here would mean that refused input left old data behind.
void ExpectEmptyWithUserHull(const DataSet& ds) {
  EXPECT_EQ(ds.InputPointCount(), 0);
  EXPECT_EQ(ds.InternalType(), bksurface::bkcDataTypeNone);
  EXPECT_EQ(ds.XMax(), -kLargest);
  EXPECT_EQ(ds.ZMin(), kLargest);
  EXPECT_EQ(ds.UserHull().Count, 3);  // the user hull survives a setter
  double z = 0;
  EXPECT_FALSE(ds.ZValueInterpolate(0.5, 0.5, z));
}

TEST(DataSetInput, GridIsStoredAsFlatPointsAndReadBackAsGiven) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  // The heights differ at every node, so a swapped or transposed index shows up. For example x =
  // 10, y = -1 gives 10 * 100 - 1 = 999.
  const DoubleArray z = GridOf({10, 20, 30}, {-1, 4}, [](double x, double y) { return x * 100 + y; });
  ds.DataAsRectangularGridSet(Values({10, 20, 30}), 3, Values({-1, 4}), 2, z);
  EXPECT_EQ(ds.InputType(), bksurface::bkcDataTypeRectangularGrid);
  EXPECT_EQ(ds.InputPointCount(), 6);
  int32_t n = 0;
  DoubleArray fx, fy, fz;
  ds.GetRawInputData(n, fx, fy, fz);
  ASSERT_EQ(n, 6);
  // The flat order has x outermost: node (i, j) becomes point i * 2 + j. Point 3 is therefore i =
  // 1, j = 1, which is x = 20, y = 4 and height 2004.
  EXPECT_EQ(fx, Values({10, 10, 20, 20, 30, 30}));
  EXPECT_EQ(fy, Values({-1, 4, -1, 4, -1, 4}));
  EXPECT_EQ(fz, Values({999, 1004, 1999, 2004, 2999, 3004}));
  DoubleArray gx, gy, gz;
  int32_t nx = 0, ny = 0;
  ds.DataAsRectangularGridGet(gx, nx, gy, ny, gz);
  EXPECT_EQ(nx, 3);
  EXPECT_EQ(ny, 2);
  EXPECT_EQ(gx, Values({10, 20, 30}));
  EXPECT_EQ(gy, Values({-1, 4}));
  EXPECT_EQ(gz, z);
  // Elements beyond the counts are ignored; the bounds come with the refresh.
  EXPECT_EQ(ds.XMax(), -kLargest);
  // Only x = 10, 20 and y = -1 count here. The fourth x, 1e305, would break the range limit if it
  // were scanned, and the 3 x 2 height table may be larger than the counts ask for.
  ds.DataAsRectangularGridSet(Values({10, 20, 30, 1e305}), 2, Values({-1, 4}), 1, z);
  EXPECT_EQ(ds.InputPointCount(), 2);
  ds.RefreshResampledData();
  EXPECT_EQ(ds.XMin(), 10.0);
  EXPECT_EQ(ds.XMax(), 20.0);
  EXPECT_EQ(ds.YMax(), -1.0);
  // The two points kept have heights 999 and 1999, so the maximum is that of x = 20, y = -1.
  EXPECT_EQ(ds.ZMax(), 1999.0);
  EXPECT_TRUE(ds.ResampledDataDirty() == false);
}

TEST(DataSetInput, RefusedGridsLeaveTheDataSetEmptyWithItsUserHull) {
  // These arrays form a valid 2 x 2 input. The cases below swap in bad arrays or counts, so that
  // the expected error can be traced to them.
  const DoubleArray x2 = Values({0, 1}), y2 = Values({0, 1});
  const DoubleArray z22 = GridOf({0, 1}, {0, 1}, [](double, double) { return 1.0; });
  struct Case {
    const char* what;
    DoubleArray x;
    int32_t nx;
    DoubleArray y;
    int32_t ny;
    DoubleArray z;
    // Number 5 comes with a source and a fixed text. The cases with number 9 carry a null
    // description, and only their number is compared.
    int32_t number;
    const char* description;
  };
  // Each pair holds the lower and upper bound of one dimension. This table runs 0 to 1 in the
  // first and 1 to 2 in the second, while the next one runs -1 to 1 in the second.
  DoubleArray zFrom1({0, 1}, {1, 2});
  DoubleArray zFromMinus1({0, 1}, {-1, 1});
  const Case cases[] = {
      {"x shorter than its count", Values({0}), 2, y2, 2, z22, 5, kUpper},
      {"y shorter than its count", x2, 2, Values({0}), 2, z22, 5, kUpper},
      {"z with one row, even for one column", Values({0}), 1, y2, 2, DoubleArray({0, 0}, {0, 1}), 5, kUpper},
      {"z short in its second dimension", x2, 2, Values({0, 1, 2}), 3, z22, 5, kUpper},
      {"x from 1", Values({0, 1, 2}, 1), 2, y2, 2, z22, 5, kLower},
      {"z from 1 in its first dimension", x2, 2, y2, 2, DoubleArray({1, 2}, {0, 1}), 5, kLower},
      {"1e300 in z", x2, 2, y2, 2, GridOf({0, 1}, {0, 1}, [](double x, double) { return x * 1e300; }), 5, kRange},
      {"-1e300 in x", Values({0, -1e300}), 2, y2, 2, z22, 5, kRange},
      {"not a number in y", x2, 2, Values({0, std::nan("")}), 2, z22, 5, kRange},
      {"negative x count", x2, -1, y2, 2, z22, 9, nullptr},
      {"both counts negative", x2, -2, y2, -2, z22, 9, nullptr},
      {"z whose second dimension starts at 1", x2, 2, y2, 2, zFrom1, 9, nullptr},
      {"z of one dimension", x2, 2, y2, 2, Values({1, 2, 3, 4}), 9, nullptr},
      {"x never allocated", DoubleArray(), 2, y2, 2, z22, 9, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for every case keeps the events and data of one refusal from hiding what the
    // next one leaves.
    Fixture f;
    const Raised raised = Catch([&] { f.ds.DataAsRectangularGridSet(c.x, c.nx, c.y, c.ny, c.z); });
    EXPECT_EQ(raised.number, c.number);
    if (c.description) {
      EXPECT_EQ(raised.source, "bkContour.Dataset");
      EXPECT_EQ(raised.description, c.description);
    }
    ExpectEmptyWithUserHull(f.ds);
    EXPECT_EQ(f.log.dataChanged, (std::vector<int32_t>{0}));  // the reset's, once
    EXPECT_FALSE(f.ds.ResampledDataDirty());
  }
  // A second dimension that starts below 0 is read from 0: accepted. 9.9e299 is accepted too.
  Fixture f;
  // The value goes to column 0, which is read, and not to column -1, which is skipped. Together
  // with the refused 1e300 above it brackets the range limit from below.
  zFromMinus1(0, 0) = 9.9e299;
  f.ds.DataAsRectangularGridSet(x2, 2, y2, 2, zFromMinus1);
  EXPECT_EQ(f.ds.InputPointCount(), 4);
  EXPECT_TRUE(f.ds.ResampledDataDirty());
  // An accepted grid raises two events, the reset's and one more for the new data, where a refused
  // one raises only the first.
  EXPECT_EQ(f.log.dataChanged, (std::vector<int32_t>{0, 0}));
}

TEST(DataSetInput, RefusedScatteredInputLeavesTheDataSetEmpty) {
  const DoubleArray x3 = Values({0, 1, 0}), y3 = Values({0, 0, 1}), z3 = Values({1, 2, 3});
  struct Case {
    const char* what;
    int32_t count;
    DoubleArray x, y, z;
    int32_t number;
    const char* description;  // nullptr: any text, but it must name the cause
  };
  // The slanted points follow y = 2x + 1, so neither axis is constant, while the vertical ones
  // have no x range at all. In the last case (1, 0) appears at positions 1 and 3 with heights 2
  // and 4, and differing heights do not make it acceptable.
  const Case cases[] = {
      {"z shorter than the count", 3, x3, y3, Values({1, 2}), 5, kUpper},
      {"y from 1", 3, x3, Values({0, 0, 0, 1}, 1), z3, 5, kLower},
      {"1e300 in y", 3, x3, Values({0, 0, 1e300}), z3, 5, kRange},
      {"negative count", -3, x3, y3, z3, 9, ""},
      {"two-dimensional x", 3, DoubleArray({0, 2}, {0, 1}), y3, z3, 9, ""},
      {"one point", 1, x3, y3, z3, 5, "Fewer than three points to triangulate"},
      {"two points", 2, x3, y3, z3, 5, "Fewer than three points to triangulate"},
      {"points on a slanted line", 4, Values({0, 1, 2, 3}), Values({1, 3, 5, 7}), Values({0, 0, 0, 0}), 5,
       "All points lie on one line"},
      {"points on a vertical line", 3, Values({2, 2, 2}), Values({0, 1, 5}), z3, 5, "All points lie on one line"},
      {"a repeated point", 4, Values({0, 1, 0, 1}), Values({0, 0, 1, 0}), Values({1, 2, 3, 4}), 5, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const Raised raised = Catch([&] { f.ds.DataAsSparseGridSet(c.count, c.x, c.y, c.z); });
    EXPECT_EQ(raised.number, c.number);
    // Only errors with number 5 have their source and text checked, so the empty descriptions of
    // the number 9 cases are never compared.
    if (c.number == 5) {
      EXPECT_EQ(raised.source, "bkContour.Dataset");
      if (c.description)
        EXPECT_EQ(raised.description, c.description);
      else
        EXPECT_NE(raised.description.find("same x and y"), std::string::npos) << raised.description;
    }
    // This holds also for the errors about the points' geometry, such as a common line or a
    // repeated point, not just for wrong counts and bounds.
    ExpectEmptyWithUserHull(f.ds);
    EXPECT_EQ(f.log.dataChanged, (std::vector<int32_t>{0}));
    // Nothing of the refused points is kept: a refresh has nothing to do.
    f.ds.RefreshResampledData();
    EXPECT_EQ(f.ds.InternalType(), bksurface::bkcDataTypeNone);
  }
}

TEST(DataSetInput, ScatteredInputIsBoundedAndTriangulatedByItsSetter) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  Points p;
  // The four points are the corners of a rectangle, 10 wide and 20 high, with heights from 5 to
  // 11.
  p.Add(2, 10, 5);
  p.Add(12, 10, 7);
  p.Add(2, 30, 9);
  p.Add(12, 30, 11);
  p.SetInto(ds);
  EXPECT_EQ(ds.InputType(), bksurface::bkcDataTypeScattered);
  EXPECT_EQ(ds.XMin(), 2.0);
  EXPECT_EQ(ds.XMax(), 12.0);
  EXPECT_EQ(ds.YMin(), 10.0);
  EXPECT_EQ(ds.YMax(), 30.0);
  EXPECT_EQ(ds.ZMin(), 5.0);
  EXPECT_EQ(ds.ZMax(), 11.0);
  // The plane z = 5 + 0.2 (x - 2) + 0.2 (y - 10) holds every point: heights come back exactly,
  // before any refresh and after one.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    double z = 0;
    ASSERT_TRUE(ds.ZValueInterpolate(7, 20, z));
    // By the plane's formula the height is 5 + 0.2 * 5 + 0.2 * 10 = 8.
    EXPECT_NEAR(z, 8.0, 1e-12);
    ASSERT_TRUE(ds.ZValueInterpolate(3, 29, z));
    EXPECT_NEAR(z, 5 + 0.2 + 3.8, 1e-12);
    // The first pass reads heights from what the setter prepared, and this refresh makes the
    // second pass read them from the refreshed data.
    ds.RefreshResampledData();
    EXPECT_EQ(ds.InternalType(), bksurface::bkcDataTypeScattered);
  }
  // The setter's normalised copy and the refreshed one agree.
  int32_t type = 0;
  DoubleArray nx, ny, nz;
  ds.GetInputData(type, nx, ny, nz);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(nx, Values({0, 1, 0, 1}));
  EXPECT_EQ(ny, Values({0, 0, 1, 1}));
  // The heights span 5 to 11, a range of 6, so 7 becomes 2 / 6 = 1/3 and 9 becomes 4 / 6 = 2/3.
  EXPECT_EQ(nz, Values({0, 1.0 / 3, 2.0 / 3, 1}));
  DoubleArray gx, gy, gz;
  int32_t gnx = 0, gny = 0;
  // Grid read-back depends on how the input was supplied: scattered points are refused even when,
  // as here, they happen to sit on the corners of a rectangle.
  const Raised raised = Catch([&] { ds.DataAsRectangularGridGet(gx, gnx, gy, gny, gz); });
  EXPECT_EQ(raised.number, 394);
  EXPECT_EQ(raised.source, "bkContour.Dataset");
  EXPECT_EQ(raised.description, "Input data was not supplied as a rectangular grid");
}

TEST(DataSetInput, ResampledGridNeedsAResampler) {
  Fixture f;
  // The 42 is a marker: a refused read must leave the caller's array as it was.
  DoubleArray x = Values({42}), y, z;
  int32_t nx = -1, ny = -1;
  const Raised raised = Catch([&] { f.ds.ResampledDataAsRectangularGridGet(x, nx, y, ny, z); });
  EXPECT_EQ(raised.number, 5);
  EXPECT_EQ(raised.source, "bkContour.Dataset");
  EXPECT_EQ(raised.description, "No resampler was selected.");
  EXPECT_EQ(x, Values({42}));
}

TEST(DataSetInput, ClearEmptiesEverythingButTheInputType) {
  Fixture f;
  // Triangles and the data hull have to exist before the call to Clear, or finding them empty
  // afterwards would prove nothing. The assertion below guards this.
  f.ds.RefreshInternalData();
  ASSERT_GT(f.ds.Triangles().Count, 0);
  f.ds.Clear();
  EXPECT_EQ(f.ds.XMax(), -kLargest);
  EXPECT_EQ(f.ds.XMin(), kLargest);
  EXPECT_EQ(f.ds.YMax(), -kLargest);
  EXPECT_EQ(f.ds.ZMin(), kLargest);
  EXPECT_EQ(f.ds.UserHull().Count, 0);
  EXPECT_EQ(f.ds.DataHull().Count, 0);
  EXPECT_EQ(f.ds.Triangles().Count, 0);
  EXPECT_EQ(f.ds.InputType(), bksurface::bkcDataTypeRectangularGrid);
  EXPECT_TRUE(f.ds.InternalDataDirty());  // through the user hull's removal
  for (const double x : {-1e300, 0.0, 0.5, 1.0})
    for (const double y : {0.0, 0.5}) {
      // The marker 99 shows that a failed lookup does not write to its output, so callers must go
      // by the returned flag and not by the height.
      double z = 99;
      EXPECT_FALSE(f.ds.ZValueInterpolate(x, y, z));
      EXPECT_EQ(z, 99.0);
    }
  EXPECT_EQ(f.log.dataChanged, (std::vector<int32_t>{0, 0}));  // the user hull's, then the reset's
  int32_t n = -1;
  // One array is filled and the other never allocated. Without hull points only the count is
  // written, so a caller must check it before reading the arrays.
  DoubleArray hx = Values({5}), hy;
  f.ds.DataHullGet(n, hx, hy);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(hx, Values({5}));  // untouched
}

TEST(DataSetInput, PointHeightsKeepTheirToleranceAtTheBounds) {
  // The same plane z = x + 2 y given as scattered points and as a grid.
  Points p;
  p.Add(0, 0, 0);
  p.Add(1, 0, 1);
  p.Add(0, 1, 2);
  p.Add(1, 1, 3);
  DataSets sets;
  DataSet& scattered = sets.Item(0);
  p.SetInto(scattered);
  scattered.RefreshResampledData();
  // The reference to the first data set is used again below, so growing the collection must leave
  // the data sets it already holds in place.
  sets.SetCount(2);
  DataSet& grid = sets.Item(1);
  grid.DataAsRectangularGridSet(Values({0, 1}), 2, Values({0, 1}), 2,
                                GridOf({0, 1}, {0, 1}, [](double x, double y) { return x + 2 * y; }));
  grid.RefreshResampledData();
  // The height is compared only where a lookup is expected to succeed; the 0 in the other cases is
  // a filler.
  struct Case {
    double x, y;
    bool scatteredFound, gridFound;
    double z;
  };
  // The triangulation answers inside its own box only, so just beyond the bounds neither finds a height.
  const Case cases[] = {
      {0.5, 0.5, true, true, 1.5},       {1, 1, true, true, 3},           {0, 0, true, true, 0},
      {0.25, 0.75, true, true, 1.75},    {1 + 1e-14, 0.5, false, false, 0}, {1 + 1e-13, 0.5, false, false, 0},
      {-1e-14, 0.25, false, false, 0},   {0.5, -1e-13, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    // Heights on this plane run from 0 to 3 within the square, so -7 cannot be mistaken for a
    // result and proves that a failed lookup left it alone.
    double zs = -7, zg = -7;
    EXPECT_EQ(scattered.ZValueInterpolate(c.x, c.y, zs), c.scatteredFound);
    EXPECT_EQ(grid.ZValueInterpolate(c.x, c.y, zg), c.gridFound);
    if (c.scatteredFound) {
      EXPECT_NEAR(zs, c.z, 1e-12);
    } else {
      EXPECT_EQ(zs, -7.0);
    }
    if (c.gridFound) {
      EXPECT_NEAR(zg, c.z, 1e-12);
    } else {
      EXPECT_EQ(zg, -7.0);
    }
  }
}

TEST(DataSetInput, BoundsConversionsAndConstantAxes) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  // The ranges differ per axis: 10 for x, 0.5 for y and none for z, whose four heights are all
  // 7.25. A conversion that picked the wrong axis would give a different number.
  ds.DataAsRectangularGridSet(Values({-4, 6}), 2, Values({3, 3.5}), 2,
                              GridOf({-4, 6}, {3, 3.5}, [](double, double) { return 7.25; }));
  ds.RefreshResampledData();
  EXPECT_EQ(ds.ZMax(), 7.25);
  EXPECT_EQ(ds.ZMin(), 7.25);
  int32_t type = 0;
  DoubleArray nx, ny, nz;
  ds.GetInputData(type, nx, ny, nz);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(nx, Values({0, 1}));
  EXPECT_EQ(ny, Values({0, 1}));
  EXPECT_EQ(nz, GridOf({0, 1}, {0, 1}, [](double, double) { return 0.0; }));  // a constant axis has range 1
  struct Case {
    int32_t axis;
    double user, normalised;
  };
  // Normalising is (value - minimum) / range: x = 1 gives 5 / 10 = 0.5, y = 3.25 gives 0.25 / 0.5
  // = 0.5, and z = 8.25 gives 1 / 1 = 1, outside the data but still converted. Axes 3 and -1 do
  // not exist and give 0.
  const Case cases[] = {{0, -4, 0}, {0, 6, 1}, {0, 1, 0.5}, {1, 3.25, 0.5}, {2, 8.25, 1}, {2, 7.25, 0},
                        {3, 5, 0},  {-1, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    EXPECT_DOUBLE_EQ(ds.ToNormalisedValue(c.user, c.axis), c.normalised);
    // Only a real axis converts back to the value it started from. For the others both directions
    // return 0, so the 5 is lost.
    if (c.axis >= 0 && c.axis <= 2) {
      EXPECT_DOUBLE_EQ(ds.ToUserValue(c.normalised, c.axis), c.user);
    } else {
      EXPECT_EQ(ds.ToUserValue(c.normalised, c.axis), 0.0);
    }
  }
  // Array forms keep their bounds, both of them for a table.
  const DoubleArray t = ds.ToUserValues(DoubleArray({1, 2}, {-1, 0}), 0);
  EXPECT_EQ(t.LBound(1), 1);
  EXPECT_EQ(t.LBound(2), -1);
  // The table's elements were not set and count as 0, and a normalised 0 on the x axis is its
  // minimum, -4.
  EXPECT_EQ(t(2, 0), -4.0);
  EXPECT_EQ(ds.GetView(0), &ds.ViewMain());
  EXPECT_EQ(ds.GetView(1), &ds.ViewTop());
  EXPECT_EQ(ds.GetView(2), &ds.ViewBottom());
  EXPECT_EQ(ds.GetView(3), nullptr);
  EXPECT_EQ(ds.GetView(-1), nullptr);
}

TEST(DataSetInput, UserHullCountsAreCheckedBeforeAnythingChanges) {
  struct Case {
    const char* what;
    int32_t count;
    DoubleArray x, y;
    bool accepted;
  };
  // There is no minimum of three points: a count of 2 is accepted, and a count of 0 removes the
  // hull without needing any arrays.
  const Case cases[] = {
      {"three points", 3, Values({0, 1, 0}), Values({0, 0, 1}), true},
      {"more elements than the count", 2, Values({0, 1, 0}), Values({0, 0, 1}), true},
      {"no points, no arrays", 0, DoubleArray(), DoubleArray(), true},
      {"negative count", -1, Values({0}), Values({0}), false},
      {"y shorter than the count", 3, Values({0, 1, 0}), Values({0, 0}), false},
      {"x from 1", 2, Values({0, 1}, 1), Values({0, 0}), false},
      {"x never allocated", 1, DoubleArray(), Values({0}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    // This clears the internal-data flag, so afterwards a set flag means that the hull was
    // accepted and a clear one that nothing was touched.
    f.ds.RefreshInternalData();
    const Raised raised = Catch([&] { f.ds.UserHullSet(c.count, c.x, c.y); });
    if (c.accepted) {
      EXPECT_EQ(raised.number, 0);
      EXPECT_EQ(f.ds.UserHull().Count, c.count);
      // The stored array is cut to the count: with a count of 2 and three elements given, two are
      // kept.
      EXPECT_EQ(f.ds.UserHullX().Count(), c.count);
      EXPECT_TRUE(f.ds.InternalDataDirty());
      EXPECT_EQ(f.log.dataChanged, (std::vector<int32_t>{0}));
    } else {
      EXPECT_EQ(raised.number, 9);
      EXPECT_EQ(f.ds.UserHull().Count, 3);  // the fixture's hull
      EXPECT_EQ(f.ds.UserHullX(), Values({0, 1, 0}));
      EXPECT_FALSE(f.ds.InternalDataDirty());
      EXPECT_TRUE(f.log.dataChanged.empty());
    }
  }
}

TEST(DataSetInput, SettersShowTheBusyPointerAndPutItBack) {
  std::vector<int32_t> shown;
  // The starting pointer has a value of its own, so the test can tell putting back the previous
  // pointer from setting some fixed one.
  int32_t current = 3;
  // The hook's lambdas refer to local variables of this test, so the old hook must be put back
  // before the test returns. The setter also updates the current pointer, which is what the next
  // read by the data set will see.
  const platform::MousePointerHook old = platform::SetMousePointerHook(
      {[&] { return current; }, [&](int32_t p) { shown.push_back(p); current = p; }});
  DataSets sets;
  DataSet& ds = sets.Item(0);
  ds.DataAsSparseGridSet(3, Values({0, 1, 0}), Values({0, 0, 1}), Values({0, 0, 0}));
  // The single x element is fewer than the count of 2, so this call is refused. Catch absorbs the
  // error and lets the test go on to the pointer's history.
  Catch([&] { ds.DataAsRectangularGridSet(Values({0}), 2, Values({0}), 2, DoubleArray({0, 1}, {0, 1})); });
  platform::SetMousePointerHook(old);
  EXPECT_EQ(shown, (std::vector<int32_t>{11, 3, 11, 3}));  // also on the error path
}

}  // namespace
