// The plot's geometry: ranges, scales, clipping, margins, zoom and the states of a zoomed window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "ChannelTestSupport.h"
#include "platform/SafeArray.h"
#include "results/PlotGeometry.h"

using namespace velmoraui::plot;
using results_testing::CatalogueHarness;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A results matrix (channels 1 to `channels`, states 1 to n) with channel values from a function.
platform::DoubleArray Matrix(int32_t channels, int32_t n, const std::function<double(int32_t, int32_t)>& value) {
  platform::DoubleArray m(platform::Bounds{1, channels}, platform::Bounds{1, n});
  for (int32_t s = 1; s <= n; ++s)
    for (int32_t c = 1; c <= channels; ++c) m(c, s) = value(c, s);
  return m;
}

TEST(PlotGeometryTest, NiceStepsRunFromAHundredthByDecades) {
  EXPECT_DOUBLE_EQ(NiceStep(1), 0.01);
  EXPECT_DOUBLE_EQ(NiceStep(8), 0.018);   // no 1.7
  EXPECT_DOUBLE_EQ(NiceStep(10), 0.0225); // 2.25, not 2.2
  EXPECT_DOUBLE_EQ(NiceStep(21), 0.1);
  EXPECT_DOUBLE_EQ(NiceStep(160), 900000);
  EXPECT_DOUBLE_EQ(NiceStep(161), 1e6);
}

TEST(PlotGeometryTest, AutomaticRangeSpansTenTicksThatCoverTheData) {
  struct Case {
    double lo, hi, min, max;
  };
  const Case cases[] = {
      {0, 287.3, 0, 300},     {12.3, 87.6, 8, 88},  {-1.2, 3.4, -1.5, 3.5},
      {5, 5, 5, 5.1},         {0, 0, 0, 0.1},       {-40, -10, -42, -7},
      {82.7, 84.2, 82.62, 84.42},  // one step up from 0.16 would end at 84.16, short of the data
      {0, 2.5e7, 0, 2.5e7},        // beyond the table's last step of 900000
      {-3e7, 6e7, -3e7, 7e7},
  };
  for (const Case& k : cases) {
    double min = 0, max = 0;
    ASSERT_TRUE(AutoRange(k.lo, k.hi, min, max)) << k.lo << " " << k.hi;
    EXPECT_NEAR(min, k.min, 1e-9 * std::max(1.0, std::fabs(k.min))) << k.lo << " " << k.hi;
    EXPECT_NEAR(max, k.max, 1e-9 * std::max(1.0, std::fabs(k.max))) << k.lo << " " << k.hi;
  }
  // Whatever the data, the ten ticks reach it.
  for (double lo = -97.3; lo < 100; lo += 7.1)
    for (double span = 0.013; span < 5e8; span *= 3.7) {
      double min = 0, max = 0;
      ASSERT_TRUE(AutoRange(lo, lo + span, min, max));
      EXPECT_LE(min, lo + 1e-9 * span);
      EXPECT_GE(max, lo + span - 1e-9 * span) << lo << " " << span;
    }
  double min = 1, max = 2;
  EXPECT_FALSE(AutoRange(-1.7e308, 1.7e308, min, max));
  EXPECT_FALSE(AutoRange(0, INFINITY, min, max));
  EXPECT_EQ(min, 1);
}

TEST(PlotGeometryTest, FitIsOnceUnlessAskedAgainAndSkipsGaps) {
  CatalogueHarness h;
  auto& c = h.Built();
  const int32_t sp = c.Item("SP")->Index(), ax = c.Item("AX")->Index(), ay = c.Item("AY")->Index(),
                ldis = c.Item("LDIS")->Index();
  h.units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_m_per_s);
  c.ResetChannelUnitsInfo();
  platform::DoubleArray m = Matrix(298, 50, [&](int32_t ch, int32_t s) {
    if (ch == sp) return s == 10 ? kNaN : s == 11 ? INFINITY : 2.0 * s;  // 2 to 100 m/s and two gaps
    if (ch == ay) return kNaN;
    return static_cast<double>(s);
  });
  c.Item("SP")->SetAutoScale(true);
  c.Item("AX")->SetMin(-1);
  c.Item("AX")->SetMax(1);  // fixed: kept
  c.Item("AY")->SetMin(3);
  c.Item("AY")->SetMax(3);  // no finite value: kept as it is
  const auto view = velmora::ResultsView::Of(m);
  FitAutomaticRanges(view, 298, c, ldis);
  EXPECT_EQ(c.Item("SP")->Min(), 0);
  EXPECT_EQ(c.Item("SP")->Max(), 100);
  EXPECT_FALSE(c.Item("SP")->AutoScale());
  EXPECT_EQ(c.Item("AX")->Max(), 1);
  EXPECT_EQ(c.Item("AY")->Max(), 3);
  EXPECT_EQ(c.Item("LDIS")->Max(), 50);
  // Other data: the fitted speed keeps its range, the X channel follows the data.
  m = Matrix(298, 80, [](int32_t, int32_t s) { return 10.0 * s; });
  FitAutomaticRanges(velmora::ResultsView::Of(m), 298, c, ldis);
  EXPECT_EQ(c.Item("SP")->Max(), 100);
  EXPECT_EQ(c.Item("LDIS")->Max(), 800);
  (void)ax;
}

TEST(PlotGeometryTest, RedrawsWriteChannelFilesOnlyWhenSettingsChanged) {
  CatalogueHarness h;
  auto& c = h.Built();
  const int32_t ldis = c.Item("LDIS")->Index();
  const platform::DoubleArray m = Matrix(298, 20, [](int32_t ch, int32_t s) { return ch + 0.5 * s; });
  const auto view = velmora::ResultsView::Of(m);
  std::string message;
  EXPECT_TRUE(SetMinMaxAuto(view, 298, c, ldis, message));  // the first plot fits every channel
  const std::string file = h.File("channel.dat");
  ASSERT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
  EXPECT_TRUE(SetMinMaxAuto(view, 298, c, ldis, message));  // a redraw of the same data, as after a zoom step
  EXPECT_FALSE(std::filesystem::exists(file));
  c.Item("AX")->SetSameAs("AY");
  EXPECT_TRUE(SetMinMaxAuto(view, 298, c, ldis, message));  // a link copies a range: written
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
  c.Item("RPM")->SetAutoScale(true);
  EXPECT_TRUE(SetMinMaxAuto(view, 298, c, ldis, message));  // asked to refit: the flag changed
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(PlotGeometryTest, ScaleTableMapsValuesAndBack) {
  CatalogueHarness h;
  auto& c = h.Built();
  const auto ldis = c.Item("LDIS"), sp = c.Item("SP"), ax = c.Item("AX"), ay = c.Item("AY");
  h.units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_kph);
  h.units.SetUnits(velmora::eUCDistance, velmora::eUCDistance_m);
  c.ResetChannelUnitsInfo();
  ldis->SetMin(0);
  ldis->SetMax(5000);
  sp->SetMin(0);
  sp->SetMax(360);  // km/h
  ax->SetMin(-5);
  ax->SetMax(-5);
  ay->SetMin(0);
  ay->SetMax(0);
  for (const auto& ch : {sp, ax, ay}) ch->SetStatus(-1);
  ZoomState zoom;
  ScaleTable t;
  const std::vector<int32_t> traces = SetPlotScales(c, ldis->Index(), zoom, t);
  // Traces in engine index order of the shown channels.
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_TRUE(std::is_sorted(traces.begin(), traces.end()));
  EXPECT_EQ(ax->Min(), -5.5);
  EXPECT_EQ(ax->Max(), -4.5);
  EXPECT_EQ(ay->Min(), -10);
  EXPECT_EQ(ay->Max(), 10);
  const int32_t spTrace = static_cast<int32_t>(std::find(traces.begin(), traces.end(), sp->Index()) - traces.begin()) + 1;
  EXPECT_DOUBLE_EQ(t.ValueToPlotX(2500), 5000);
  EXPECT_DOUBLE_EQ(t.ValueToPlotY(50, spTrace), 5000);  // 50 m/s = 180 km/h, half of 0 to 360
  EXPECT_DOUBLE_EQ(t.PlotToValueY(5000, spTrace), 50);
  // Zoomed twice in X from the middle: x = ((v - min) * 10000 / range - pan) * zoom.
  zoom.zoomX = 2;
  zoom.panX = 2500;
  SetPlotScales(c, ldis->Index(), zoom, t);
  EXPECT_DOUBLE_EQ(t.ValueToPlotX(1250), 0);
  EXPECT_DOUBLE_EQ(t.ValueToPlotX(3750), 10000);
  EXPECT_DOUBLE_EQ(t.PlotToValueX(5000), 2500);
  // An unscaled trace answers 0 both ways.
  EXPECT_EQ(t.PlotToValueY(123, 7), 0);
  EXPECT_EQ(t.ValueToPlotY(123, 7), 0);
}

TEST(PlotGeometryTest, LockScalesWidensToAllShownChannels) {
  CatalogueHarness h;
  auto& c = h.Built();
  // Index order SP (2), AY (3), AX (4), unlike the catalogue's AX, AY, SP.
  const auto sp = c.Item("SP"), ay = c.Item("AY"), ax = c.Item("AX"), rpm = c.Item("RPM");
  ASSERT_LT(sp->Index(), ay->Index());
  ASSERT_LT(ay->Index(), ax->Index());
  sp->SetMin(2);
  sp->SetMax(2);  // before the first with a range: left alone
  ay->SetMin(-1);
  ay->SetMax(3);
  ax->SetMin(0);
  ax->SetMax(10);
  rpm->SetMin(-50);
  rpm->SetMax(50);  // not shown
  for (const auto& ch : {sp, ay, ax}) ch->SetStatus(-1);
  LockScales(c);
  EXPECT_EQ(sp->Max(), 2);
  EXPECT_EQ(ay->Min(), -1);
  EXPECT_EQ(ay->Max(), 10);
  EXPECT_EQ(ax->Min(), -1);
  EXPECT_EQ(rpm->Max(), 50);
  // No shown channel with a range: from 0 and 0 over all of them.
  sp->SetMax(2);
  ay->SetMin(5);
  ay->SetMax(5);
  ax->SetMin(1);
  ax->SetMax(1);
  LockScales(c);
  EXPECT_EQ(sp->Min(), 0);
  EXPECT_EQ(ax->Max(), 5);
}

TEST(PlotGeometryTest, SegmentsAreClippedAtTheFrame) {
  struct Case {
    Point p0, p1;
    int32_t count;
    Point entry, exit;
  };
  const Case cases[] = {
      {{-1000, 5000}, {1000, 5000}, 1, {0, 5000}, {}},                  // comes in
      {{9000, 5000}, {11000, 7000}, 1, {}, {10000, 6000}},              // leaves on the right
      {{-1000, 5000}, {11000, 5000}, 2, {0, 5000}, {10000, 5000}},      // across
      {{5000, -2000}, {5000, 12000}, 2, {5000, 0}, {5000, 10000}},      // across, bottom to top
      {{-1000, -1000}, {-500, 20000}, 0, {}, {}},                       // both left
      {{-1000, 9500}, {1000, 12000}, 0, {}, {}},                        // passes the corner outside
      {{-1000, 11000}, {1000, 9000}, 1, {0, 10000}, {}},                // through the corner
  };
  for (const Case& k : cases) {
    Point entry, exit;
    EXPECT_EQ(ClipSegment(k.p0, k.p1, entry, exit), k.count) << k.p0.x << "," << k.p0.y;
    if (k.count == 0) continue;
    if (!PointInPlot(k.p0.x, k.p0.y)) {
      EXPECT_NEAR(entry.x, k.entry.x, 1e-9);
      EXPECT_NEAR(entry.y, k.entry.y, 1e-9);
    }
    if (!PointInPlot(k.p1.x, k.p1.y)) {
      EXPECT_NEAR(exit.x, k.exit.x, 1e-9);
      EXPECT_NEAR(exit.y, k.exit.y, 1e-9);
    }
  }
  EXPECT_TRUE(PointInPlot(-1e-10, 10000.0000000001));
  EXPECT_FALSE(PointInPlot(-1e-9, 5000));
  EXPECT_TRUE(PointInPlotExact(0, 10000));
  EXPECT_FALSE(PointInPlotExact(-1e-10, 5000));
}

TEST(PlotGeometryTest, MarginsHoldDigitsAndLinesOrNothing) {
  Margins m;
  ASSERT_TRUE(PageMargins(7, 14, 1920, 1080, m));
  // The plot area takes the remaining 10000 units: 33 digit widths across, 7 text heights down.
  EXPECT_NEAR(1920.0 / (m.left + 10000 + m.right) * (m.left + m.right), 33 * 7, 1e-9);
  EXPECT_NEAR(1080.0 / (m.top + 10000 + m.bottom) * (m.top + m.bottom), 7 * 14, 1e-9);
  EXPECT_NEAR(m.right / m.left, 17.0 / 16.0, 1e-12);
  for (const auto& [w, h] : std::vector<std::pair<double, double>>{{0, 0}, {200, 500}, {1920, 90}, {-5, 100}})
    EXPECT_FALSE(PageMargins(7, 14, w, h, m)) << w << "x" << h;
}

TEST(PlotGeometryTest, ZoomBoxesStackFourLevelsDeep) {
  ZoomState z;
  EXPECT_EQ(ZoomToBox(z, 1000, 1099, 0, 5000), ZoomOutcome::Ignored);
  EXPECT_EQ(z.levels, 0);
  EXPECT_EQ(ZoomToBox(z, 5000, 5100, 5100, 5000), ZoomOutcome::Zoomed);  // 100 by 100, corners in any order
  EXPECT_DOUBLE_EQ(z.zoomX, 100);
  EXPECT_DOUBLE_EQ(z.panX, 5000);
  EXPECT_DOUBLE_EQ(z.panY, 5000);
  ZoomOut(z, true);
  std::vector<ZoomState> seen;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(ZoomToBox(z, 2500, 7500, 10000, 0), ZoomOutcome::Zoomed);
    seen.push_back(z);
  }
  EXPECT_DOUBLE_EQ(z.zoomX, 16);
  EXPECT_DOUBLE_EQ(z.zoomY, 1);
  EXPECT_DOUBLE_EQ(z.panX, 2500 + 1250 + 625 + 312.5);
  const ZoomState four = z;
  EXPECT_EQ(ZoomToBox(z, 0, 5000, 10000, 0), ZoomOutcome::Refused);
  EXPECT_EQ(z.zoomX, four.zoomX);
  for (int i = 2; i >= 0; --i) {
    ZoomOut(z, false);
    EXPECT_EQ(z.levels, i + 1);
    EXPECT_EQ(z.zoomX, seen[static_cast<std::size_t>(i)].zoomX);
    EXPECT_EQ(z.panX, seen[static_cast<std::size_t>(i)].panX);
  }
  ZoomOut(z, false);
  EXPECT_EQ(z.levels, 0);
  EXPECT_EQ(z.zoomX, 1);
  ZoomOut(z, false);  // out of an unzoomed plot
  EXPECT_EQ(z.levels, 0);
  EXPECT_EQ(z.panX, 0);
  // A box whose left and bottom edges both lie beyond the full extent.
  ZoomState beyond;
  beyond.panX = beyond.panY = 9000;
  EXPECT_EQ(ZoomToBox(beyond, 1100, 5000, 5000, 1100), ZoomOutcome::Refused);
}

TEST(PlotGeometryTest, ZoomInWindowsAndGridDivisions) {
  const struct {
    bool shown;
    double cursor, a, b;
  } cases[] = {{true, 9000, 5000, 10000}, {true, 1000, 0, 5000}, {true, 5000, 2500, 7500}, {false, 9000, 2500, 7500}};
  for (const auto& k : cases) {
    double a = -1, b = -1;
    ZoomInWindow(k.shown, k.cursor, a, b);
    EXPECT_EQ(a, k.a);
    EXPECT_EQ(b, k.b);
  }
  EXPECT_EQ(GridDivisions(2.6), 2);
  EXPECT_EQ(GridDivisions(1), 1);
  EXPECT_EQ(GridDivisions(0), 1);
  ZoomState z;
  z.zoomX = 2.6;
  EXPECT_NEAR(ZoomCaptionFactor(z), 1.97, 0.005);
}

TEST(PlotGeometryTest, VisibleStatesBracketTheZoomedWindow) {
  // Lap distance 0 to 5000 m over 20,001 states, slightly uneven.
  const int32_t n = 20001;
  std::vector<double> x(n);
  for (int32_t s = 1; s <= n; ++s) x[static_cast<std::size_t>(s - 1)] = 0.25 * (s - 1) + 3 * std::sin(s * 0.001);
  ScaleTable t;
  for (const auto& [zoomX, panX] : std::vector<std::pair<double, double>>{{1, 0}, {2, 2500}, {16, 4000}, {16, 9375}, {4, 0}}) {
    ZoomState z;
    z.zoomX = zoomX;
    z.panX = panX;
    t.entries[0].scale = 10000.0 / 5000 * z.zoomX;
    t.entries[0].offset = z.panX * z.zoomX;
    int32_t first = 0, last = 0;
    ASSERT_TRUE(VisibleStateRange(x.data(), n, true, 5000, z, t, first, last));
    // Every state inside the window lies within first to last, and first and last are the nearest outside.
    int32_t lo = 1, hi = n;
    for (int32_t s = 1; s <= n; ++s) {
      const double px = t.ValueToPlotX(x[static_cast<std::size_t>(s - 1)]);
      if (px <= 0) lo = s;
      if (px >= 10000 && hi == n) hi = s;
    }
    EXPECT_EQ(first, lo) << zoomX << " " << panX;
    EXPECT_EQ(last, hi) << zoomX << " " << panX;
  }
  int32_t first = 0, last = 0;
  ZoomState z;
  z.zoomX = 16;
  EXPECT_TRUE(VisibleStateRange(x.data(), n, false, 5000, z, t, first, last));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, n);
  first = last = 0;
  EXPECT_FALSE(VisibleStateRange(x.data(), 0, true, 5000, z, t, first, last));
  EXPECT_EQ(first, 0);
}

}  // namespace
