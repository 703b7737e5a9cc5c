// The render pass as a whole: strips and the plot area, the legend's bands, the axis box left out
// for an unusable axis, blank frames for a degenerate projection, a frame abandoned by an error,
// the surface without contour levels and the cursor that follows the mouse.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "FrameFixture.h"
#include "control/render/FontMap.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

using namespace bksurface;
using frame_test::CountColor;
using frame_test::WindowedSurface;

namespace {

class Frame : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(pinned_.Ready()); }
  render_test::PinnedFont pinned_;
};

// Levels of our own, kept as given: no automatic levels, no colour map.
void SetLevels(Surface& s, std::initializer_list<double> values, std::initializer_list<OleColor> colors,
               std::initializer_list<OleColor> below) {
  Contouring& c = s.Contouring();
  c.SetAutoSetContoursType(bkcAutoSetOff);
  c.SetColorMapType(bkcColorMapNone);
  c.Contours().RemoveAll();
  auto color = colors.begin();
  auto colorBelow = below.begin();
  for (double v : values) c.Contours().Add(v, *color++, *colorBelow++);
  c.SetInterpolateColors(false);
}

// Rows (from the bottom of the window) of each colour in the column x of the window picture.
std::map<int32_t, int32_t> ColumnColors(const DeviceImage& image, int32_t x, int32_t fromY, int32_t toY) {
  std::map<int32_t, int32_t> rows;
  for (int32_t y = fromY; y < toY; ++y) ++rows[image.PixelColor(x, image.Height() - 1 - y)];
  return rows;
}

}  // namespace

TEST_F(Frame, StripsLeaveThePlotAreaAndOnlyTheWidthIsClamped) {
  struct Case {
    int32_t width, height;
    bool legend;
    std::string header;
  };
  const Case cases[] = {{300, 200, false, ""}, {300, 200, false, "Header"}, {300, 200, true, ""},
                        {40, 200, true, ""},   {1, 50, true, "Header"}};
  for (const Case& c : cases) {
    WindowedSurface s(c.width, c.height);
    frame_test::SetGridSurface(s.DataSets().Item(0), 5, frame_test::Hill);
    s.Legend().SetVisible(c.legend);
    s.Header().SetText(c.header);
    s.Refresh();
    int32_t tw = 0, th = 0;
    s.Fonts().Header()->GetTextExtent(c.header, tw, th);
    const double strip = c.legend ? platform::RoundHalfEven(c.width / 40.0) + s.Scaling().ZLabelWidth() + 4 : 0;
    EXPECT_EQ(s.PlotAreaWidth(), std::max(1.0, c.width - strip)) << c.width << " " << c.legend;
    EXPECT_EQ(s.PlotAreaHeight(), c.height - 2 * th) << c.header;
  }
}

TEST_F(Frame, LegendBandsStandInProportionToTheLevelValues) {
  const OleColor red = bkcColorRed, blue = bkcColorBlue, lime = 0x00FF00, yellow = 0x00FFFF;
  WindowedSurface s(400, 300);
  frame_test::SetGridSurface(s.DataSets().Item(0), 5, frame_test::Hill);
  s.DataSets().Item(0).ViewMain().SetVisible(false);
  s.Header().SetText("");

  // One level at 5: a quarter of the bar below it, three quarters above.
  SetLevels(s, {5.0}, {red}, {blue});
  s.Refresh();
  const int32_t left = static_cast<int32_t>(s.PlotAreaWidth());
  const int32_t barW = static_cast<int32_t>(std::lround(400 / 40.0)) + s.Scaling().ZLabelWidth() + 4 - s.Scaling().ZLabelWidth() - 4;
  const int32_t x = left + barW / 4;
  const int32_t bottom = s.Scaling().MaxLabelHeight(), top = 300 - s.Scaling().MaxLabelHeight();
  auto rows = ColumnColors(s.Window(), x, bottom, top);
  const double barH = top - bottom;
  EXPECT_NEAR(rows[blue], barH / 4, 2.5);
  EXPECT_NEAR(rows[red], barH * 3 / 4, 2.5);

  // Levels 0, 1, 10: the band from 1 to 10 nine times as tall as the one from 0 to 1; beyond each
  // end half a band of a third of the scale.
  SetLevels(s, {0.0, 1.0, 10.0}, {red, lime, yellow}, {blue, 0x808080, 0x404040});
  s.Refresh();
  rows = ColumnColors(s.Window(), x, bottom, top);
  const double unit = barH / (1.0 + 1.0 / 3.0) / 10.0;  // the levels span 10 value units
  EXPECT_NEAR(rows[red], 1 * unit, 2.5);
  EXPECT_NEAR(rows[lime], 9 * unit, 2.5);
  EXPECT_NEAR(rows[blue], barH / 8, 2.5);
  EXPECT_NEAR(rows[yellow], barH / 8, 2.5);
}

TEST_F(Frame, WithoutLevelsTheSurfaceIsFilledInOneColour) {
  WindowedSurface s(200, 200);
  frame_test::SetGridSurface(s.DataSets().Item(0), 10, frame_test::Hill);
  s.SetPlotType(bkcPlotType2D);
  SetLevels(s, {}, {}, {});
  s.Refresh();
  EXPECT_EQ(s.Contouring().Contours().Count(), 0);
  EXPECT_TRUE(s.GetPlot(0)->DisplayListValid());
  // The 2-D map seen from above fills most of the plot area in the colour of no levels.
  EXPECT_GT(CountColor(s.Window(), Contouring::kColorWithoutLevels), 200 * 200 / 10);
}

TEST_F(Frame, AnUnusableAxisLeavesOutTheBoxButNotThePlot) {
  WindowedSurface s(200, 200);
  frame_test::SetGridSurface(s.DataSets().Item(0), 10, frame_test::Hill);
  s.Legend().SetVisible(false);
  s.Header().SetText("");
  s.DataSets().Item(0).ViewMain().SetContourLinesVisible(false);
  s.DataSets().Item(0).ViewMain().SetDataHullVisible(false);
  s.Refresh();
  const int64_t boxInk = CountColor(s.Window(), s.ForeColor());
  const int64_t white = CountColor(s.Window(), 0xFFFFFF);
  EXPECT_GT(boxInk, 500);  // edges, grid, axes, ticks and labels in the fore colour

  Axis& z = s.Axes().ZAxis();
  z.SetAutoRangeType(bkcAutoRangeOff);
  z.SetMax(z.Min());  // an empty range on any axis: no face, axis or label
  s.Refresh();
  EXPECT_EQ(CountColor(s.Window(), s.ForeColor()), 0);
  // The surface itself is still there: less than all of the picture is the back colour.
  EXPECT_LT(CountColor(s.Window(), 0xFFFFFF), int64_t{200} * 200);
  EXPECT_GT(CountColor(s.Window(), 0xFFFFFF), white);  // the faces' white fill is no longer drawn over
}

TEST_F(Frame, ADegenerateZoomGivesABlankFrame) {
  for (const bool flat : {false, true}) {
    WindowedSurface s(120, 90);
    frame_test::SetGridSurface(s.DataSets().Item(0), 10, frame_test::Hill);
    s.SetPlotType(flat ? bkcPlotType2D : bkcPlotType3D);
    s.SetBackColor(0x102030);
    for (Axis* a : {&s.Axes().XAxis(), &s.Axes().YAxis(), &s.Axes().ZAxis()}) a->SetZoom(0.0);
    s.Refresh();
    EXPECT_EQ(CountColor(s.Window(), 0x102030), 120 * 90) << flat;
    // The zooms back, the same control draws again.
    for (Axis* a : {&s.Axes().XAxis(), &s.Axes().YAxis(), &s.Axes().ZAxis()}) a->SetZoom(1.0);
    s.Refresh();
    EXPECT_LT(CountColor(s.Window(), 0x102030), 120 * 90) << flat;
  }
}

TEST_F(Frame, AFrameAbandonedByAnErrorLeavesTheContextClean) {
  WindowedSurface s(200, 150);
  frame_test::SetGridSurface(s.DataSets().Item(0), 10, frame_test::Hill);
  s.Refresh();
  const DeviceImage good = s.Window();

  // A level added behind the data set's back: its contour-line table is one level short, and the
  // compilation of the main plot fails half way.
  DataSet& d = s.DataSets().Item(0);
  s.Contouring().SetAutoSetContoursType(bkcAutoSetOff);
  s.Contouring().Contours().Add(0.123, bkcColorRed, bkcColorBlue);
  s.Scaling().InvalidateAllPlots();
  d.SetContourLinesDirty(false);
  d.SetContourFillDirty(false);
  d.SetContourLabelsDirty(false);
  s.SetRedrawNeeded(true);
  s.Paint();  // raises nothing
  EXPECT_FALSE(s.GetPlot(0)->DisplayListValid());
  EXPECT_EQ(s.GetPlot(0)->DisplayList(), 0u);

  ASSERT_TRUE(MSurface::MakeCurrent(s.OffscreenSurface()));
  GLint attributes = -1, modelview = -1, projection = -1, list = -1;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attributes);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
  glGetIntegerv(GL_LIST_INDEX, &list);
  MSurface::MakeNoneCurrent();
  EXPECT_EQ(attributes, 0);
  EXPECT_EQ(modelview, 1);
  EXPECT_EQ(projection, 1);
  EXPECT_EQ(list, 0);

  // Once the data set is brought up to date the next frame is whole again.
  Contours& levels = s.Contouring().Contours();
  for (int32_t i = 0; i < levels.Count(); ++i)
    if (levels.Item(i)->Value() == 0.123) levels.Remove(i);
  d.SetContourLinesDirty(true);
  s.Scaling().InvalidateAllPlots();
  s.Refresh();
  EXPECT_TRUE(s.GetPlot(0)->DisplayListValid());
  int64_t differing = 0;
  for (int32_t y = 0; y < 150; ++y)
    for (int32_t x = 0; x < 200; ++x) differing += s.Window().PixelColor(x, y) != good.PixelColor(x, y);
  EXPECT_EQ(differing, 0);
}

TEST_F(Frame, TheTrackingCursorIsDrawnOnlyWhereTheMouseHasADataPosition) {
  WindowedSurface s(200, 200);
  frame_test::SetGridSurface(s.DataSets().Item(0), 10, frame_test::Hill);
  s.SetPlotType(bkcPlotType2D);
  s.Legend().SetVisible(false);
  s.Cursor().Line().SetColor(0xFF00FF);
  s.Cursor().Line().SetWidth(1);
  s.Cursor().SetMode(bkcCursorModeTrackMouse);
  s.Cursor().SetVisible(true);
  s.Refresh();
  s.OnMouseDown(1, 0, 100.0f, 100.0f);  // over the map
  s.SetRedrawNeeded(true);
  s.Paint();
  EXPECT_GT(CountColor(s.Window(), 0xFF00FF), 100);
  for (const float x : {-40.0f, 500.0f}) {  // outside the picture: no data position, no cursor
    s.OnMouseDown(1, 0, x, 100.0f);
    s.SetRedrawNeeded(true);
    s.Paint();
    EXPECT_EQ(CountColor(s.Window(), 0xFF00FF), 0) << x;
  }
}

TEST_F(Frame, FramesReplayTheCompiledListsUntilTheyAreMarkedOutOfDate) {
  WindowedSurface s(150, 120);
  frame_test::SetGridSurface(s.DataSets().Item(0), 10, frame_test::Hill);
  s.Refresh();
  const DeviceImage before = s.Window();
  auto differing = [&] {
    int64_t n = 0;
    for (int32_t y = 0; y < 120; ++y)
      for (int32_t x = 0; x < 150; ++x) n += s.Window().PixelColor(x, y) != before.PixelColor(x, y);
    return n;
  };
  // The fill switched off behind the control's back: the next frame replays the old list.
  View& view = s.DataSets().Item(0).ViewMain();
  ViewFormat format = view.Format();
  format.contourFillVisible = false;
  view.SetFormat(format);
  s.SetRedrawNeeded(true);
  s.Paint();
  EXPECT_EQ(differing(), 0);
  s.Scaling().InvalidateAllPlots();
  s.SetRedrawNeeded(true);
  s.Paint();
  EXPECT_GT(differing(), 100);  // the surface is gone
}

namespace {

// Counts the contour stages the data sets run through the control.
struct CountingSurface : WindowedSurface {
  CountingSurface() : WindowedSurface(240, 200) {}
  void RefreshContourLines(DataSet& dataSet, const Contours& contours) override {
    ++lines;
    WindowedSurface::RefreshContourLines(dataSet, contours);
  }
  void RefreshContourFill(DataSet& dataSet, const Contours& contours) override {
    ++fills;
    WindowedSurface::RefreshContourFill(dataSet, contours);
  }
  void RefreshContourLabels(DataSet& dataSet) override {
    ++labels;
    WindowedSurface::RefreshContourLabels(dataSet);
  }
  int lines = 0, fills = 0, labels = 0;
};

// The picture's bytes, to tell that a frame was drawn afresh.
std::vector<uint8_t> Pixels(const DeviceImage& image) {
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < image.Height(); ++y) bytes.insert(bytes.end(), image.Row(y), image.Row(y) + 3 * image.Width());
  return bytes;
}

}  // namespace

// A change of view alone (rotation, zoom, offset) draws a new frame from the compiled list: no
// contour lines, fill or labels are computed again and the list is not rebuilt. A change of the
// data afterwards still recomputes them.
TEST_F(Frame, AChangeOfViewRecomputesNoContoursFillsOrLabels) {
  struct Change {
    const char* name;
    void (*apply)(Surface&);
  };
  const Change changes[] = {
      {"rotation about x", [](Surface& s) { s.SetRotationX(s.RotationX() + 25); }},
      {"rotation about y", [](Surface& s) { s.SetRotationY(s.RotationY() + 20); }},
      {"rotation about z", [](Surface& s) { s.SetRotationZ(s.RotationZ() + 40); }},
      {"zoom", [](Surface& s) { s.SetZoom(1.6); }},
      {"offset", [](Surface& s) { s.SetOffsetHorizontal(0.2); }},
  };
  for (const int32_t plotType : {bkcPlotType3D, bkcPlotType2D}) {
    for (const Change& c : changes) {
      SCOPED_TRACE(::testing::Message() << c.name << (plotType == bkcPlotType2D ? " (2-D)" : " (3-D)"));
      CountingSurface s;
      frame_test::SetGridSurface(s.DataSets().Item(0), 12, frame_test::Hill);
      s.SetPlotType(plotType);
      s.SetLightingOn(true);
      s.DataSets().Item(0).ViewMain().SetContourLabelsVisible(true);
      s.Refresh();
      ASSERT_GT(s.lines, 0);
      ASSERT_GT(s.fills, 0);
      ASSERT_GT(s.labels, 0);
      const int lines = s.lines, fills = s.fills, labels = s.labels;
      const uint32_t list = s.GetPlot(0)->DisplayList();
      ASSERT_NE(list, 0u);
      const std::vector<uint8_t> before = Pixels(s.Window());
      c.apply(s);
      s.Refresh();
      EXPECT_EQ(s.lines, lines);
      EXPECT_EQ(s.fills, fills);
      EXPECT_EQ(s.labels, labels);
      EXPECT_TRUE(s.GetPlot(0)->DisplayListValid());
      EXPECT_EQ(s.GetPlot(0)->DisplayList(), list);
      if (plotType == bkcPlotType3D) {
        EXPECT_NE(Pixels(s.Window()), before) << "the view did not change";
      }
      frame_test::SetGridSurface(s.DataSets().Item(0), 12, [](double x, double y) { return x - y; });
      s.Refresh();
      EXPECT_GT(s.lines, lines);
      EXPECT_GT(s.fills, fills);
    }
  }
}
