// The inverse-distance interpolator: estimates by hand, the grid of IntervalCount + 1 nodes per
// axis for every count, the vector grid against a plain weighted mean and against the estimate node
// by node, alike on any number of threads, and the clear errors of an empty or oversized resampling
// rectangle, also through a data set's refresh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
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

// Random points (some on grid nodes) and a grid whose row length is no multiple of the vector width.
struct GridCase {
  std::vector<double> px, py, pz, gx, gy;
  GridCase(int32_t points, int32_t nx, int32_t ny, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t i = 0; i < nx; ++i) gx.push_back(-1.0 + 3.0 * i / (nx - 1));
    for (int32_t j = 0; j < ny; ++j) gy.push_back(0.5 + 2.0 * j / (ny - 1));
    for (int32_t i = 0; i < points; ++i) {
      const bool onNode = i % 17 == 5;
      px.push_back(onNode ? gx[(i * 7) % nx] : -1.2 + 3.4 * unit(generator));
      py.push_back(onNode ? gy[(i * 3) % ny] : 0.3 + 2.4 * unit(generator));
      pz.push_back(1.0 + unit(generator));  // of one sign, so the sums cancel nothing
    }
  }
  int32_t Count() const { return static_cast<int32_t>(px.size()); }
  std::vector<double> Grid(double power, int32_t threads) const {
    std::vector<double> gz(gx.size() * gy.size(), -99.0);
    CInterpolatorInverseDistance::EstimateGrid(static_cast<int32_t>(gx.size()), gx.data(), static_cast<int32_t>(gy.size()),
                                               gy.data(), Count(), px.data(), py.data(), pz.data(), power, gz.data(),
                                               threads);
    return gz;
  }
};

// The weighted mean written out: z / d summed, d = r^(2p) by the power function.
double PlainMean(double x, double y, const GridCase& c, double power) {
  double s = 0.0, w = 0.0;
  for (int32_t i = 0; i < c.Count(); ++i) {
    const double dx = c.px[i] - x, dy = c.py[i] - y;
    if (std::fabs(dx) < 2.2204460492503102e-14 && std::fabs(dy) < 2.2204460492503102e-14) return c.pz[i];
    const double d = std::pow(dx * dx + dy * dy, power);
    if (d != 0.0) {
      s += c.pz[i] / d;
      w += 1.0 / d;
    }
  }
  return w == 0.0 ? 0.0 : s / w;
}

TEST(InverseDistanceInterpolator, TheGridIsThePlainWeightedMeanToAFewUlps) {
  const GridCase c(300, 29, 11, 7);
  for (const double power : {2.0, 1.0, 1.7, 0.0, 3.0}) {
    const std::vector<double> gz = c.Grid(power, 1);
    int32_t onPoints = 0;
    for (size_t j = 0; j < c.gy.size(); ++j)
      for (size_t i = 0; i < c.gx.size(); ++i) {
        const double fast = gz[j * c.gx.size() + i];
        const double plain = PlainMean(c.gx[i], c.gy[j], c, power);
        EXPECT_LE(std::fabs(fast - plain), 4 * 2.220446049250313e-16 * std::fabs(plain))
            << "power " << power << " node " << i << ", " << j << ": " << fast << " against " << plain;
        // and exactly the scalar estimate, on whatever vector width the processor runs
        EXPECT_EQ(fast, CInterpolatorInverseDistance::Estimate(c.gx[i], c.gy[j], c.Count(), c.px.data(), c.py.data(),
                                                               c.pz.data(), power))
            << "power " << power << " node " << i << ", " << j;
        for (int32_t k = 0; k < c.Count(); ++k)
          if (c.px[k] == c.gx[i] && c.py[k] == c.gy[j]) {
            EXPECT_EQ(fast, c.pz[k]) << "a node on a point takes its z, power " << power;
            ++onPoints;
            break;
          }
      }
    EXPECT_GT(onPoints, 5) << "the case puts points on nodes";
  }
  // No points: every node 0.
  std::vector<double> gz(c.gx.size() * c.gy.size(), -1.0);
  CInterpolatorInverseDistance::EstimateGrid(29, c.gx.data(), 11, c.gy.data(), 0, nullptr, nullptr, nullptr, 2.0,
                                             gz.data(), 3);
  for (const double z : gz) EXPECT_EQ(z, 0.0);
}

TEST(InverseDistanceInterpolator, ThreadsGiveTheGridOfOneThread) {
  const GridCase c(500, 37, 23, 11);
  for (const double power : {2.0, 0.6}) {
    const std::vector<double> one = c.Grid(power, 1);
    for (const int32_t threads : {2, 3, 8, 40}) {
      const std::vector<double> many = c.Grid(power, threads);
      EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(double)), 0)
          << threads << " threads, power " << power;
    }
  }
  EXPECT_EQ(CInterpolatorInverseDistance::GridThreads(100, 30), 1) << "a small grid runs on the calling thread";
  const int32_t big = CInterpolatorInverseDistance::GridThreads(40000, 2000);
  EXPECT_GE(big, 1);
  EXPECT_LE(big, 8);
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
