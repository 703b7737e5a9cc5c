// The sample data: one 30 x 30 grid of Z = 0.3 sin(X + Y) over 0 to 4 with the notched user hull,
// the axis titles, the Z axis' range, interval and zoom, blended colours and the header, loaded
// into a control that was reset first.
#include <gtest/gtest.h>

#include <cmath>

#include "SurfaceFixture.h"
#include "TestSupport.h"

using namespace bksurface;
using surface_test::DefaultSurface;
using surface_test::SetGrid;

TEST(SurfaceSampleData, ShowsTheSampleGridWithItsHullAndFormatting) {
  DefaultSurface s;
  s.SetZoom(3.0);
  s.DataSets().SetCount(2);
  SetGrid(s.DataSets().Item(1), 0, 1, 0, 1, 0, 1);
  s.ShowSampleData();

  EXPECT_EQ(s.Zoom(), 1.0);  // reset first
  // Reset emptied the other data sets; the sample is data set 0.
  for (int32_t i = 1; i < s.DataSets().Count(); ++i) EXPECT_EQ(s.DataSets().Item(i).InputPointCount(), 0);
  const DataSet& d = s.DataSets().Item(0);
  EXPECT_EQ(d.InputType(), bkcDataTypeRectangularGrid);
  EXPECT_EQ(d.InputPointCount(), 900);
  int32_t n = 0;
  platform::DoubleArray x, y, z;
  d.GetRawInputData(n, x, y, z);
  double zMin = 1e9, zMax = -1e9, worst = 0.0;
  for (int32_t k = 0; k < n; ++k) {
    zMin = std::min(zMin, z(k));
    zMax = std::max(zMax, z(k));
    worst = std::max(worst, std::fabs(z(k) - 0.3 * std::sin(x(k) + y(k))));
  }
  EXPECT_EQ(worst, 0.0);
  EXPECT_GE(zMin, -0.3);
  EXPECT_LE(zMax, 0.3);
  EXPECT_LT(zMin, -0.29);  // X + Y reaches past 3 pi / 2 and near pi / 2
  EXPECT_GT(zMax, 0.29);
  EXPECT_EQ(d.XMin(), 0.0);
  EXPECT_DOUBLE_EQ(d.XMax(), 4.0);
  EXPECT_DOUBLE_EQ(d.YMax(), 4.0);
  // The user hull: eight points, mirrored about X = Y (point k and point 7 - k swap X and Y
  // after the first).
  const platform::DoubleArray& hx = d.UserHullX();
  const platform::DoubleArray& hy = d.UserHullY();
  ASSERT_EQ(hx.Count(), 8);
  EXPECT_EQ(hx(1), 3.0);
  EXPECT_EQ(hy(2), 0.8);
  for (int32_t k = 1; k < 8; ++k) {
    EXPECT_EQ(hx(k), hy(8 - k)) << k;
    EXPECT_EQ(hy(k), hx(8 - k)) << k;
  }

  EXPECT_EQ(s.Axes().XAxis().Title(), "X");
  EXPECT_EQ(s.Axes().YAxis().Title(), "Y");
  EXPECT_EQ(s.Axes().ZAxis().Title(), "Z");
  EXPECT_EQ(s.Axes().ZAxis().AutoRangeType(), bkcAutoRangeRounded);
  EXPECT_EQ(s.Axes().ZAxis().Zoom(), 0.3);
  EXPECT_TRUE(s.Contouring().InterpolateColors());
  EXPECT_EQ(s.Header().Text(), "Z = 0.3 * sin(X + Y)");
  // Refreshed: the Z axis covers the data in whole intervals.
  EXPECT_FALSE(s.ScalingDirty());
  EXPECT_LE(s.Axes().ZAxis().Min(), zMin);
  EXPECT_GE(s.Axes().ZAxis().Max(), zMax);
  EXPECT_TRUE(s.RedrawNeeded());
}
