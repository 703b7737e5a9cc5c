// The kriging interpolator: the grid against the library's own synchronous estimates, the range
// taken from the rectangle, and failures reported as errors that leave the grid out of date.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DataSetTestSupport.h"
#include "TestSupport.h"
#include "gridding/CInterpolatorKriging.h"
#include "gridding/Resampling.h"
#include "kriging/Kriging.h"

namespace {

using namespace dataset_test;
using bksurface::CInterpolatorKriging;
using bksurface::Resampling;
using testing_support::Catch;

// Settings come before the interpolator so that they are built first and destroyed last. The tests
// go on changing them after Init and expect the next grid to follow, so a run must keep both
// together.
struct KrigingRun {
  Resampling settings;
  CInterpolatorKriging kriging;
  KrigingRun(const Points& p, double xMin, double xMax, double yMin, double yMax, int32_t intervals) {
    settings.ApplyDefaults();
    settings.SetDataLimits(xMin, xMax, yMin, yMax);
    settings.SetIntervalCount(intervals);
    kriging.Init(settings);
    kriging.SetInputData(p.Count(), Values(p.x), Values(p.y), Values(p.z));
  }
};

TEST(KrigingInterpolator, TheGridHoldsTheLibrarysEstimatesAtItsNodes) {
  const Points p = Scattered(60, 0, 1, 0, 2, [](double x, double y) { return std::sin(3 * x) + y * y; });
  KrigingRun s(p, 0.0, 1.0, 0.0, 2.0, 10);
  // Changed after Init but before the first grid is asked for, so these values are the ones the
  // calculation has to pick up. The range is left alone, to be taken from the rectangle.
  bksurface::Kriging& k = s.settings.Kriging();
  k.SetBlockMode(false);
  k.SetModelSemiVariogram(bksurface::bkcKrigingMSVSpherical);
  k.SetNugget(0.0);
  k.SetSill(1.5);
  DoubleArray gx, gy, gz;
  s.kriging.GetOutputData(gx, gy, gz);
  ASSERT_EQ(gx.Count(), 11);
  ASSERT_EQ(gy.Count(), 11);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_NEAR(gx(i), 0.1 * i, 1e-15);
    EXPECT_NEAR(gy(i), 0.2 * i, 1e-15);
  }
  // The rectangle is 1 wide and 2 high, so the range is sqrt(1 + 4), written back into the
  // settings by GetOutputData.
  EXPECT_DOUBLE_EQ(k.Range(), std::sqrt(5.0));  // the rectangle's diagonal
  // The same system, solved by the library without its worker, estimated node by node.
  ASSERT_EQ(KrigingCreate(), 0);
  // From here each call repeats a setting made above: no block mode, the spherical model, the
  // range sqrt(5), nugget 0 and sill 1.5. A difference in any of them would compare two different
  // systems.
  KrigingSetBlockKriging(0);
  ASSERT_GT(KrigingSetData(p.Count(), p.x.data(), p.y.data(), p.z.data()), 0);
  KrigingSetModel(1);
  KrigingSetRange(std::sqrt(5.0));
  KrigingSetSill(0.0, 1.5);
  ASSERT_GT(KrigingCalculate(), 0);
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) EXPECT_NEAR(gz(i, j), KrigingGetEstimation(gx(i), gy(j)), 1e-9) << i << ", " << j;
  // The library holds one instance at a time, so the tests that follow need this one released.
  KrigingDelete();
  EXPECT_FALSE(s.kriging.OutOfDate());
}

// A rectangle of 3 by 4 has the diagonal 5. The first refresh stores it and raises one change; the
// second finds the same value and must raise none.
TEST(KrigingInterpolator, TheRangeFollowsTheRectangleOnce) {
  const Points p = Scattered(20, 0, 3, 0, 4, [](double x, double y) { return x - y; });
  KrigingRun s(p, 0.0, 3.0, 0.0, 4.0, 4);
  std::vector<std::string> names;
  // Subscribed after the constructor has made its settings, so that only changes made by the
  // refreshes are recorded.
  s.settings.PropertyChanged.Subscribe([&](const std::string& n) { names.push_back(n); });
  s.kriging.RefreshGrid();
  EXPECT_EQ(s.settings.Kriging().Range(), 5.0);
  EXPECT_EQ(names, std::vector<std::string>{"Range"});
  s.kriging.RefreshGrid();
  EXPECT_EQ(names.size(), 1u);
  // Without the automatic range the stored one is used as it is.
  s.settings.Kriging().SetAutoSetRange(false);
  // Different from the diagonal 5, so an automatic range that was still applied would show.
  s.settings.Kriging().SetRange(2.5);
  s.kriging.RefreshGrid();
  EXPECT_EQ(s.settings.Kriging().Range(), 2.5);
}

TEST(KrigingInterpolator, FailuresAreErrorsNotGridsOfZeros) {
  const Points p = Scattered(30, 0, 1, 0, 1, [](double x, double y) { return x * y; });
  // Each case changes the settings or the library through arrange, then names words that the
  // error's description must contain.
  struct Case {
    const char* what;
    std::function<void(Resampling&)> arrange;
    const char* words;
  };
  const Case cases[] = {
      {"another instance holds the library", [](Resampling&) { ASSERT_EQ(KrigingCreate(), 0); },
       "another kriging calculation is under way"},
      {"a singular system (no sill at all)",
       [](Resampling& r) {
         r.Kriging().SetNugget(0.0);
         r.Kriging().SetSill(0.0);
         r.Kriging().SetBlockMode(false);
       },
       "singular"},
      {"an interval of 0", [](Resampling& r) { r.SetDataLimits(0.5, 0.5, 0.0, 1.0); }, "has an interval of 0"},
  };
  for (const Case& c : cases) {
    KrigingRun s(p, 0.0, 1.0, 0.0, 1.0, 5);
    // Runs after Init and SetInputData, so the failure arises in GetOutputData and not while
    // setting up.
    c.arrange(s.settings);
    DoubleArray gx, gy, gz;
    const testing_support::Raised r = Catch([&] { s.kriging.GetOutputData(gx, gy, gz); });
    EXPECT_EQ(r.number, 5) << c.what;
    EXPECT_EQ(r.source, "bkSurface.CInterpolatorKriging") << c.what;
    EXPECT_NE(r.description.find(c.words), std::string::npos) << c.what << ": " << r.description;
    EXPECT_TRUE(s.kriging.OutOfDate()) << c.what;
    EXPECT_FALSE(gz.IsAllocated()) << c.what;
    // The library is free again afterwards, except for the instance the test made itself.
    const int created = KrigingCreate();
    // Only the first case's words begin with "another". There the test's own instance is still
    // held and a second create returns 1; after the other cases it must return 0.
    EXPECT_EQ(created, std::string(c.words).find("another") == 0 ? 1 : 0) << c.what;
    // Releases the instance whichever call made it, so the next case starts with the library free.
    KrigingDelete();
  }
}

TEST(KrigingInterpolator, ADataSetKeepsItsDataWhenKrigingFails) {
  bksurface::DataSets sets;
  bksurface::DataSet& ds = sets.Item(0);
  Scattered(40, 0, 1, 0, 1, [](double x, double y) { return x + y; }).SetInto(ds);
  ds.Resampling().SetResamplerType(bksurface::bkcResamplerTypeKriging);
  ds.Resampling().SetIntervalCount(6);
  ds.RefreshResampledData();
  ASSERT_EQ(ds.GridX().Count(), 7);
  // Taken after a refresh that succeeded, 6 intervals giving 7 nodes, so there is a real grid for
  // the failing refresh to leave alone.
  const DoubleArray before = ds.GridZ();
  // Nugget and sill both 0 without block mode make the system singular, as in the failure cases
  // above.
  ds.Resampling().Kriging().SetNugget(0.0);
  ds.Resampling().Kriging().SetSill(0.0);
  ds.Resampling().Kriging().SetBlockMode(false);
  const testing_support::Raised r = Catch([&] { ds.RefreshResampledData(); });
  EXPECT_EQ(r.source, "bkSurface.CInterpolatorKriging");
  EXPECT_TRUE(ds.ResampledDataDirty());
  EXPECT_EQ(ds.GridZ(), before);
}

}  // namespace
