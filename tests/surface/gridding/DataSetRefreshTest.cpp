// The refresh pipeline: the five dirty flags through the stages, resampling through the
// interpolator contract, invalidation by views and settings, failures that keep their stage out of
// date, and the order in which the collection refreshes its data sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataSetTestSupport.h"
#include "TestSupport.h"
#include "format/Contours.h"

namespace {

using namespace dataset_test;
using bksurface::DataSet;
using bksurface::DataSets;
using testing_support::Catch;
using testing_support::Raised;

constexpr Flags kNone{false, false, false, false, false};

void SetGrid(DataSet& ds) {
  ds.DataAsRectangularGridSet(Values({0, 1, 2}), 3, Values({0, 1}), 2,
                              GridOf({0, 1, 2}, {0, 1}, [](double x, double y) { return x * y; }));
}

// Makes every data set answer with a plane interpolator and counts what it was asked.
std::shared_ptr<PlaneInterpolator::Log> UsePlane(DataSet& ds, double a, double b, double c) {
  auto log = std::make_shared<PlaneInterpolator::Log>();
  ds.SetInterpolatorFactory([=](bksurface::EResamplerType) { return std::make_unique<PlaneInterpolator>(a, b, c, log); });
  return log;
}

TEST(DataSetRefresh, FlagsFollowTheStages) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  EXPECT_EQ(FlagsOf(ds), (Flags{false, true, false, false, false}));  // the reset's user hull removal
  ds.SetInternalDataDirty(false);
  struct Step {
    const char* what;
    std::function<void()> run;
    Flags after;
  };
  bksurface::Contours levels;
  RecordingStages stages;
  const Step steps[] = {
      {"a grid", [&] { SetGrid(ds); }, {true, false, false, false, false}},
      {"resampled data", [&] { ds.RefreshResampledData(); }, {false, true, true, true, true}},
      {"internal data", [&] { ds.RefreshInternalData(); }, {false, false, true, true, true}},
      {"contour stages", [&] { ds.RefreshDerivedData(levels, stages); }, kNone},
      {"a user hull", [&] { ds.UserHullSet(3, Values({0, 1, 0}), Values({0, 0, 1})); },
       {false, true, false, false, false}},
      {"internal data again", [&] { ds.RefreshDerivedData(levels, stages); }, kNone},
      {"a label view setting", [&] { ds.ViewMain().SetContourLabelsLevelSkipping(2); },
       {false, false, false, false, true}},
      {"a label refresh", [&] { ds.RefreshDerivedData(levels, stages); }, kNone},
      {"a view setting that draws only", [&] { ds.ViewTop().SetMeshVisible(true); }, kNone},
      {"a resampling setting", [&] { ds.Resampling().SetIntervalCount(3); }, {true, false, false, false, false}},
      {"the collection's invalidators",
       [&] {
         sets.InvalidateContourFill();
         sets.InvalidateContourLabels();
       },
       {true, false, false, true, true}},
      {"Clear", [&] { ds.Clear(); }, {true, true, false, true, true}},
      {"refreshes without input", [&] {
         ds.RefreshResampledData();
         ds.RefreshInternalData();
       },
       {true, true, false, true, true}},
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_EQ(FlagsOf(ds), s.after) << s.what;
  }
  // Grid input, then a refresh: each early stage ran once, every contour stage once, in order.
  EXPECT_EQ(stages.calls, (std::vector<std::pair<int32_t, std::string>>{
                              {1, "lines"}, {1, "fill"}, {1, "labels"}, {1, "lines"}, {1, "fill"}, {1, "labels"},
                              {1, "labels"}}));
}

TEST(DataSetRefresh, ChoosingAResamplerResamplesThroughTheInterpolator) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  const Points p = Scattered(25, 2, 12, -1, 4, [](double x, double y) { return 0.5 + 0.25 * x - 2 * y; });
  p.SetInto(ds);
  const auto log = UsePlane(ds, 0.5, 0.25, -2);
  ds.RefreshResampledData();
  EXPECT_EQ(log->inits, 0);  // no resampler yet: the points themselves
  EXPECT_EQ(ds.InternalType(), bksurface::bkcDataTypeScattered);
  const double scatteredXMax = ds.XMax();

  ds.Resampling().SetResamplerType(bksurface::bkcResamplerTypeInverseDistance);
  EXPECT_TRUE(ds.ResampledDataDirty());
  ds.Resampling().SetIntervalCount(5);
  ds.RefreshResampledData();
  EXPECT_EQ(log->inits, 1);
  EXPECT_EQ(log->inputCount, 25);
  EXPECT_EQ(ds.InternalType(), bksurface::bkcDataTypeRectangularGrid);
  EXPECT_FALSE(ds.ResampledDataDirty());  // also after the settings' "Limits" on the way
  // The rectangle followed the data extents; the bounds are now the resampled grid's.
  EXPECT_EQ(ds.Resampling().XMin(), ds.XMin());
  EXPECT_DOUBLE_EQ(ds.XMax(), scatteredXMax);
  EXPECT_EQ(ds.GridX().Count(), 6);
  double zMin = 1e300, zMax = -1e300;
  for (const double z : ds.GridZ()) {
    zMin = std::min(zMin, z);
    zMax = std::max(zMax, z);
  }
  EXPECT_EQ(ds.ZMin(), zMin);
  EXPECT_EQ(ds.ZMax(), zMax);
  // The resampled plane answers point queries like the plane itself.
  double z = 0;
  ASSERT_TRUE(ds.ZValueInterpolate(7, 1.5, z));
  EXPECT_NEAR(z, 0.5 + 0.25 * 7 - 2 * 1.5, 1e-12);
  // The host reads the grid without a render; once the grid is up to date, without resampling again.
  ds.Resampling().SetIntervalCount(2);
  DoubleArray gx, gy, gz;
  int32_t nx = 0, ny = 0;
  ds.ResampledDataAsRectangularGridGet(gx, nx, gy, ny, gz);
  EXPECT_EQ(log->inits, 2);
  EXPECT_EQ(nx, 3);
  EXPECT_EQ(ny, 3);
  EXPECT_EQ(gx, ds.GridX());
  ds.ResampledDataAsRectangularGridGet(gx, nx, gy, ny, gz);
  EXPECT_EQ(log->inits, 2);
  // A grid input is resampled as its points.
  SetGrid(ds);
  ds.RefreshResampledData();
  EXPECT_EQ(log->inputCount, 6);
}

TEST(DataSetRefresh, AResamplerThatFailsKeepsTheStageOutOfDate) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  SetGrid(ds);
  ds.RefreshResampledData();
  ds.RefreshInternalData();
  const DoubleArray gridBefore = ds.GridZ();
  const double zMaxBefore = ds.ZMax();
  struct Case {
    bksurface::EResamplerType type;
    const char* source;
    const char* description;
  };
  // A type outside the enumeration, and each resampler asked for more nodes than a grid may hold.
  ds.Resampling().SetIntervalCount(40000);
  const Case cases[] = {
      {bksurface::bkcResamplerTypeInverseDistance, "bkSurface.CInterpolatorInverseDistance",
       "The resampling range in X from 0 to 2 by 5e-05 needs more than 32768 nodes"},
      {bksurface::bkcResamplerTypeKriging, "bkSurface.CInterpolatorKriging",
       "The resampling range in X from 0 to 2 by 5e-05 needs more than 32768 nodes"},
      {bksurface::bkcResamplerTypeNNGridR, "bkSurface.CInterpolatorNNGridR",
       "The resampling range in X from 0 to 2 by 5e-05 needs more than 32768 nodes"},
      {static_cast<bksurface::EResamplerType>(7), "bkContour.Dataset", "Resampler type 7 is not known"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    ds.Resampling().SetResamplerType(c.type);
    const Raised raised = Catch([&] { ds.RefreshResampledData(); });
    EXPECT_EQ(raised.number, 5);
    EXPECT_EQ(raised.source, c.source);
    EXPECT_EQ(raised.description, c.description);
    EXPECT_TRUE(ds.ResampledDataDirty());
    EXPECT_FALSE(ds.InternalDataDirty());
    EXPECT_EQ(ds.GridZ(), gridBefore);
    EXPECT_EQ(ds.ZMax(), zMaxBefore);
  }
  // An interpolator whose grid is not whole is refused before anything reads it.
  class Broken : public bksurface::IInterpolator {
  public:
    void GetOutputData(DoubleArray& x, DoubleArray& y, DoubleArray& z) override {
      x = Values({0, 1, 2});
      y = Values({0, 1});
      z = DoubleArray({0, 1}, {0, 1});
    }
  };
  ds.SetInterpolatorFactory([](bksurface::EResamplerType) { return std::make_unique<Broken>(); });
  ds.Resampling().SetResamplerType(bksurface::bkcResamplerTypeKriging);
  EXPECT_EQ(Catch([&] { ds.RefreshResampledData(); }).number, 9);
  EXPECT_TRUE(ds.ResampledDataDirty());
  EXPECT_EQ(ds.GridZ(), gridBefore);
}

TEST(DataSetRefresh, ViewsMarkOnlyTheLabelsAndAlwaysReachTheCollection) {
  DataSets sets;
  EventLog log(sets);
  DataSet& ds = sets.Item(0);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool labels;
    std::pair<std::string, std::string> event;
  };
  const Case cases[] = {
      {"density", [&] { ds.ViewMain().SetContourLabelsDensity(7); }, true, {"Main", "ContourLabelDensity"}},
      {"level skipping", [&] { ds.ViewBottom().SetContourLabelsLevelSkipping(1); }, true,
       {"Bottom", "ContourLabelLevelSkipping"}},
      {"label edge", [&] { ds.ViewTop().SetContourLabelsEdgeVisible(true); }, true, {"Top", "ContourLabelEdgeVisible"}},
      {"mesh", [&] { ds.ViewMain().SetMeshVisible(true); }, false, {"Main", "MeshVisible"}},
      {"a child line", [&] { ds.ViewTop().MeshLine().SetWidth(3); }, false, {"Top", "Width"}},
      {"master properties", [&] { ds.ViewBottom().SetUseMasterProperties(false); }, false,
       {"Bottom", "UseMasterProperties"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ds.SetContourLabelsDirty(false);
    log.Clear();
    c.change();
    EXPECT_EQ(ds.ContourLabelsDirty(), c.labels);
    EXPECT_EQ(log.viewChanged, (std::vector<std::pair<std::string, std::string>>{c.event}));
    EXPECT_TRUE(log.dataChanged.empty());
  }
}

TEST(DataSetRefresh, CollectionRunsBothPassesInIndexOrder) {
  DataSets sets;
  sets.SetCount(3);
  for (int32_t i = 0; i < 3; ++i) SetGrid(sets.Item(i));
  sets.Item(1).Clear();  // no input: its early stages have nothing to do, whatever its flags say
  sets.Item(1).SetContourFillDirty(true);
  sets.RefreshResampledData();
  EXPECT_EQ(FlagsOf(sets.Item(0)), (Flags{false, true, true, true, true}));
  EXPECT_EQ(FlagsOf(sets.Item(1)), (Flags{true, true, false, true, false}));
  bksurface::Contours levels;
  RecordingStages stages;
  sets.RefreshDerivedData(levels, stages);
  EXPECT_EQ(stages.calls, (std::vector<std::pair<int32_t, std::string>>{{1, "lines"},
                                                                        {1, "fill"},
                                                                        {1, "labels"},
                                                                        {2, "fill"},
                                                                        {3, "lines"},
                                                                        {3, "fill"},
                                                                        {3, "labels"}}));
  EXPECT_EQ(FlagsOf(sets.Item(0)), kNone);
  EXPECT_EQ(FlagsOf(sets.Item(2)), kNone);
  EXPECT_GT(sets.Item(2).Triangles().Count, 0);
  // The internal stage runs before the contour stages, so a failing hull check stops that data set
  // with its later stages still to do.
  Points p;
  p.Add(0, 0, 0);
  p.Add(1, 0, 0);
  p.Add(0, 1, 0);
  p.SetInto(sets.Item(0));
  sets.Item(0).UserHullSet(3, Values({0, 5, 0}), Values({0, 0, 5}));
  sets.RefreshResampledData();
  stages.calls.clear();
  EXPECT_EQ(Catch([&] { sets.RefreshDerivedData(levels, stages); }).number, DataSet::kUserHullOutsideDataHull);
  EXPECT_TRUE(stages.calls.empty());
  EXPECT_EQ(FlagsOf(sets.Item(0)), (Flags{false, true, true, true, true}));
}

}  // namespace
