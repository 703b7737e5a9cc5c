// The inverse-distance interpolator: estimates by hand, the grid of IntervalCount + 1 nodes per
// axis for every count, and the clear errors of an empty or oversized resampling rectangle, also
// through a data set's refresh.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DataSetTestSupport.h"
#include "TestSupport.h"
#include "gridding/CInterpolatorInverseDistance.h"
#include "gridding/Resampling.h"

namespace {

using namespace dataset_test;
using bksurface::CInterpolatorInverseDistance;
using bksurface::Resampling;
using testing_support::Catch;

TEST(InverseDistanceInterpolator, EstimatesByHand) {
  struct Case {
    const char* what;
    std::vector<double> x, y, z;
    double power, at_x, at_y, expected;
  };
  const Case cases[] = {
      {"distances 1 and 2, z 0 and 1, power 2: weights 1 and 1/16", {1, 0}, {0, 2}, {0, 1}, 2, 0, 0, 1.0 / 17},
      {"power 1: weights 1 and 1/4", {1, 0}, {0, 2}, {0, 1}, 1, 0, 0, 0.25 / 1.25},
      {"power 0.5: weights 1 / r", {1, 0}, {0, 2}, {0, 1}, 0.5, 0, 0, 0.5 / 1.5},
      {"power 0: the plain mean", {1, 0, 5}, {0, 2, 5}, {0, 1, 8}, 0, 0, 0, 3},
      {"a node on a point takes its z; of two there, the first", {3, 1, 1}, {3, 1, 1}, {9, 4, 5}, 2, 1, 1, 4},
      {"within 2.2e-14 counts as on the point", {1, 2}, {1, 2}, {4, 5}, 2, 1 + 1e-14, 1 - 1e-14, 4},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CInterpolatorInverseDistance::Estimate(c.at_x, c.at_y, static_cast<int32_t>(c.x.size()), c.x.data(),
                                                       c.y.data(), c.z.data(), c.power),
                c.expected, 1e-15)
        << c.what;
  EXPECT_EQ(CInterpolatorInverseDistance::Estimate(0, 0, 0, nullptr, nullptr, nullptr, 2), 0.0) << "no points";
}

TEST(InverseDistanceInterpolator, EveryIntervalCountGivesOneNodeMorePerAxis) {
  const Points p = Scattered(30, 0, 1, 2, 5, [](double x, double y) { return x + y; });
  for (const int32_t count : {1, 2, 3, 5, 10, 11, 25}) {
    Resampling settings;
    settings.ApplyDefaults();
    settings.SetDataLimits(0.0, 1.0, 2.0, 5.0);
    settings.SetIntervalCount(count);
    CInterpolatorInverseDistance idw;
    idw.Init(settings);
    idw.SetInputData(p.Count(), Values(p.x), Values(p.y), Values(p.z));
    DoubleArray gx, gy, gz;
    idw.GetOutputData(gx, gy, gz);
    ASSERT_EQ(gx.Count(), count + 1) << count;
    ASSERT_EQ(gy.Count(), count + 1) << count;
    EXPECT_EQ(gz.Count(1), count + 1);
    EXPECT_EQ(gz.Count(2), count + 1);
    EXPECT_EQ(gx(0), 0.0);
    EXPECT_NEAR(gx(count), 1.0, 1e-14) << "the last node is the maximum, not beyond it";
    EXPECT_NEAR(gy(count), 5.0, 1e-14);
    EXPECT_FALSE(idw.OutOfDate());
    // Each node is the estimate at its own coordinates.
    EXPECT_EQ(gz(count / 2, count),
              CInterpolatorInverseDistance::Estimate(gx(count / 2), gy(count), p.Count(), p.x.data(), p.y.data(), p.z.data(), 2));
  }
}

TEST(InverseDistanceInterpolator, AnEmptyOrOversizedRectangleIsAClearError) {
  // All points at one x: with the automatic rectangle the X interval is 0.
  Points line;
  for (int i = 0; i < 5; ++i) line.Add(2.0, i, i);
  struct Case {
    const char* what;
    int32_t intervals;
    double xMin, xMax;
    const char* words;
  };
  const Case cases[] = {
      {"an interval of 0", 10, 2.0, 2.0, "The resampling range in X from 2 to 2 has an interval of 0"},
      {"more nodes than a grid index allows", 40000, 0.0, 1.0, "needs more than 32768 nodes"},
  };
  for (const Case& c : cases) {
    Resampling settings;
    settings.ApplyDefaults();
    settings.SetDataLimits(c.xMin, c.xMax, 0.0, 4.0);
    settings.SetIntervalCount(c.intervals);
    CInterpolatorInverseDistance idw;
    idw.Init(settings);
    idw.SetInputData(line.Count(), Values(line.x), Values(line.y), Values(line.z));
    DoubleArray gx, gy, gz;
    const testing_support::Raised r = Catch([&] { idw.GetOutputData(gx, gy, gz); });
    EXPECT_EQ(r.number, 5) << c.what;
    EXPECT_EQ(r.source, "bkSurface.CInterpolatorInverseDistance") << c.what;
    EXPECT_NE(r.description.find(c.words), std::string::npos) << c.what << ": " << r.description;
    EXPECT_TRUE(idw.OutOfDate()) << c.what;
    EXPECT_FALSE(gx.IsAllocated()) << c.what;
  }

  // Through a data set (a grid of one column, which has no scattered triangulation to refuse it):
  // the refresh fails with that error and stays due, the data as they were.
  bksurface::DataSets sets;
  bksurface::DataSet& ds = sets.Item(0);
  DoubleArray z({0, 1}, {0, 4});
  ds.DataAsRectangularGridSet(Values({2}), 1, Values({0, 1, 2, 3, 4}), 5, z);
  ds.Resampling().SetResamplerType(bksurface::bkcResamplerTypeInverseDistance);
  const testing_support::Raised r = Catch([&] { ds.RefreshResampledData(); });
  EXPECT_EQ(r.source, "bkSurface.CInterpolatorInverseDistance");
  EXPECT_TRUE(ds.ResampledDataDirty());
  EXPECT_EQ(ds.InternalType(), bksurface::bkcDataTypeNone);
}

TEST(InverseDistanceInterpolator, ADataSetResamplesThroughIt) {
  bksurface::DataSets sets;
  bksurface::DataSet& ds = sets.Item(0);
  // Points on the nodes of the resampled grid come back exactly there.
  Points p;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) p.Add(i * 0.5, j * 0.25, i * i - j);
  p.SetInto(ds);
  ds.Resampling().SetIntervalCount(4);
  ds.Resampling().SetResamplerType(bksurface::bkcResamplerTypeInverseDistance);
  DoubleArray x, y, z;
  int32_t nx = 0, ny = 0;
  ds.ResampledDataAsRectangularGridGet(x, nx, y, ny, z);
  ASSERT_EQ(nx, 5);
  ASSERT_EQ(ny, 5);
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) EXPECT_EQ(z(i, j), i * i - j) << i << ", " << j;
  EXPECT_FALSE(ds.ResampledDataDirty());
}

}  // namespace
