// Axis scaling from the data sets, the range check, the aspect scales, the coordinate mapper and
// the text metrics of the axis labels.
#include <gtest/gtest.h>

#include <cmath>

#include "../render/RenderFixture.h"
#include "SurfaceFixture.h"
#include "TestSupport.h"
#include "control/axes/CCoordMapper.h"
#include "control/render/FontMap.h"
#include "platform/Numbers.h"

using namespace bksurface;
using surface_test::DefaultSurface;
using surface_test::SetGrid;
using testing_support::Catch;

TEST(Scaling, TheAxesTakeTheExtentOfAllDataSets) {
  DefaultSurface s;
  s.DataSets().SetCount(2);
  SetGrid(s.DataSets().Item(0), 0, 10, 1, 2, 3, 4);
  SetGrid(s.DataSets().Item(1), -5, 3, 1.5, 2.5, 3, 3.5);
  s.Refresh();
  EXPECT_EQ(s.Axes().XAxis().DataMin(), -5);
  EXPECT_EQ(s.Axes().XAxis().DataMax(), 10);
  EXPECT_EQ(s.Axes().YAxis().DataMax(), 2.5);
  EXPECT_EQ(s.Axes().ZAxis().DataMin(), 3);
  EXPECT_EQ(s.Axes().XAxis().Min(), -6);  // rounded by ten intervals: 2 wide
  EXPECT_EQ(s.Axes().XAxis().Max(), 10);
  EXPECT_FALSE(s.ScalingDirty());
  EXPECT_FALSE(s.ContourLevelsDirty());
  // The contour levels follow the Z axis.
  const Contours& levels = s.Contouring().Contours();
  ASSERT_GT(levels.Count(), 0);
  EXPECT_GE(levels.Item(0)->Value(), s.Axes().ZAxis().Min());
}

TEST(Scaling, WithoutDataTheAxesKeepTheirRanges) {
  DefaultSurface s;
  SetGrid(s.DataSets().Item(0), 0, 10, 0, 5, 0, 1);
  s.Refresh();
  s.DataSets().Item(0).Clear();
  s.Refresh();
  EXPECT_EQ(s.Axes().XAxis().Max(), 10);
  EXPECT_EQ(s.Axes().YAxis().Max(), 5);
}

TEST(Scaling, AnAxisWithMinimumAboveMaximumFailsTheRefreshAndKeepsTheFlags) {
  DefaultSurface s;
  s.Axes().XAxis().SetAutoRangeType(bkcAutoRangeOff);
  s.Axes().XAxis().SetMax(0.5);
  s.Axes().XAxis().SetMin(1.0);
  s.Axes().YAxis().SetAutoRangeType(bkcAutoRangeOff);
  s.Axes().YAxis().SetMin(3.0);  // also wrong, but X is the first looked at
  const auto raised = Catch([&] { s.Refresh(); });
  EXPECT_EQ(raised.number, -2147221303);
  EXPECT_EQ(raised.source, "bkSurface.Surface");
  EXPECT_EQ(raised.description, "X Axis minimum is greater than maximum");
  EXPECT_TRUE(s.ScalingDirty());
  EXPECT_TRUE(s.ContourLevelsDirty());
  EXPECT_EQ(s.Axes().XAxis().Min(), 1.0);  // the marks are kept
  EXPECT_EQ(s.Axes().XAxis().Max(), 0.5);

  s.Axes().XAxis().SetMax(1.0 - 1e-15);  // below by less than the tolerance: passes X
  const auto y = Catch([&] { s.Refresh(); });
  EXPECT_EQ(y.description, "Y Axis minimum is greater than maximum");
}

TEST(Scaling, AspectScalesKeepTheLeadingDigitsOfLargeRatios) {
  struct Case {
    double xMax, yMax, xScale, yScale;
  } cases[] = {{100, 1, 100, 1}, {1, 100, 1, 100}, {2e8, 1, 200000, 1}, {3, 3, 1, 1}, {1.5e7, 1, 150000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xMax);
    DefaultSurface s;
    for (Axis* a : {&s.Axes().XAxis(), &s.Axes().YAxis()}) a->SetAutoRangeType(bkcAutoRangeOff);
    s.Axes().XAxis().SetMax(c.xMax);
    s.Axes().YAxis().SetMax(c.yMax);
    s.Scaling().UpdateXYAspectScales();
    double x = 0, y = 0;
    s.Scaling().GetXYAspectScales(x, y);
    EXPECT_NEAR(x, c.xScale, c.xScale * 1e-12);
    EXPECT_NEAR(y, c.yScale, c.yScale * 1e-12);
  }
}

TEST(Scaling, TheMapperConvertsBetweenTheThreeSpaces) {
  DefaultSurface s;
  SetGrid(s.DataSets().Item(0), 2, 4, 0, 1, 0, 1);
  s.DataSets().RefreshResampledData();  // the bounds come with the refresh
  s.Axes().XAxis().SetAutoRangeType(bkcAutoRangeOff);
  s.Axes().XAxis().SetMax(10);
  CCoordMapper m;
  m.Init(s.DataSets().Item(0), s.Axes());
  EXPECT_DOUBLE_EQ(m.CXNEVToEV(0.5), 3);
  EXPECT_DOUBLE_EQ(m.CXEVToGNEV(3), 0.3);
  EXPECT_DOUBLE_EQ(m.CXNEVToGNEV(0.5), 0.3);

  // A zero axis range (the range off, Min = Max) is taken as 1: nothing infinite comes out.
  s.Axes().YAxis().SetAutoRangeType(bkcAutoRangeOff);
  s.Axes().YAxis().SetMin(0);
  s.Axes().YAxis().SetMax(0);
  m.Init(s.DataSets().Item(0), s.Axes());
  EXPECT_DOUBLE_EQ(m.CYEVToGNEV(0.25), 0.25);
  EXPECT_TRUE(std::isfinite(m.CYNEVToGNEV(1.0)));

  // An empty data set resets the mapper: the identity on the axis side.
  s.DataSets().Item(0).Clear();
  m.Init(s.DataSets().Item(0), s.Axes());
  EXPECT_DOUBLE_EQ(m.CXEVToGNEV(0.7), 0.7);
}

TEST(Scaling, LabelMetricsComeFromTheAxisFontsOrTheDefaultMap) {
  render_test::PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  render_test::CurrentSurface target(64, 64);
  ASSERT_TRUE(target.Ready());
  DefaultSurface s;
  s.Fonts().Rebuild(DeviceContext{}, s.Axes(), s.Header());
  EXPECT_FALSE(s.Fonts().Dirty());
  ASSERT_NE(s.Fonts().Labels(), nullptr);
  for (Axis* a : {&s.Axes().XAxis(), &s.Axes().YAxis(), &s.Axes().ZAxis()}) a->SetAutoRangeType(bkcAutoRangeOff);
  s.Axes().XAxis().SetMax(1);
  s.Axes().ZAxis().SetMax(1000);
  s.Axes().ZAxis().SetMajorIntervalCount(1);
  s.Scaling().MeasureAxisLabels();
  int32_t w = 0, h = 0;
  s.Fonts().Labels()->GetTextExtent("1000.00", w, h);
  EXPECT_EQ(s.Scaling().ZLabelWidth(), w);
  EXPECT_EQ(s.Scaling().MaxLabelWidth(), w);
  EXPECT_EQ(s.Scaling().MaxLabelHeight(), h);
  EXPECT_EQ(s.Scaling().GetTickLabelGap(), platform::ToLongRounded(h * 0.5 + 2));

  // A label font whose map cannot be made (far too large for any texture) is measured with the default map.
  s.Axes().SetUseMasterProperties(false);
  s.Axes().ZAxis().LabelsFont().SetSize(20000);
  EXPECT_TRUE(s.Fonts().Dirty());  // a font change drops the maps until the next paint builds them
  EXPECT_EQ(s.Fonts().Labels(), nullptr);
  s.Fonts().Rebuild(DeviceContext{}, s.Axes(), s.Header());
  s.Scaling().MeasureAxisLabels();
  EXPECT_EQ(s.Scaling().ZLabelWidth(), w);

  s.Scaling().MeasureAxisTitles();
  s.Fonts().Titles()->GetTextExtent("X", w, h);
  EXPECT_GE(s.Scaling().MaxTitleWidth(), w);
  EXPECT_EQ(s.Scaling().MaxTitleHeight() > 0, true);
  s.Fonts().Reset();
  EXPECT_TRUE(s.Fonts().Dirty());
  EXPECT_EQ(s.Fonts().Labels(), nullptr);
}
