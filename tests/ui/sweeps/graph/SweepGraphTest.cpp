// The sweep graph's model without drawing: what a plot accepts, its ranges, scales, palette, title and axes,
// gaps, the cursor and its labels, the zoom box and the mouse, the keys and the four zoom levels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "sweeps/graph/SweepGraph.h"

namespace {

using velmoraui::SweepGraph;
namespace plot = velmoraui::plot;

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t kScalar = 0;  // shown unchanged
constexpr int32_t kSpeed = 20;  // internal m/s
constexpr int32_t kTime = 23;

/// A plot of channels given as rows of values, with information columns 1..5 (or 1..3 without ranges).
struct Plot {
  platform::DoubleArray data;
  platform::VariantArray info;
};
struct Chan {
  std::string longName, shortName;
  int32_t unitsClass = kScalar;
  std::vector<double> values;
  double min = 0, max = 0;
};
Plot Make(const std::vector<Chan>& chans, bool ranged = true) {
  const auto n = static_cast<int32_t>(chans.front().values.size());
  Plot p{platform::DoubleArray(platform::Bounds{1, static_cast<int32_t>(chans.size())}, platform::Bounds{1, n}),
         platform::VariantArray(platform::Bounds{1, static_cast<int32_t>(chans.size())},
                                platform::Bounds{1, ranged ? 5 : 3})};
  for (int32_t c = 1; c <= static_cast<int32_t>(chans.size()); ++c) {
    const Chan& ch = chans[static_cast<std::size_t>(c - 1)];
    for (int32_t k = 1; k <= n; ++k) p.data(c, k) = ch.values[static_cast<std::size_t>(k - 1)];
    p.info(c, 1) = platform::Variant(ch.longName);
    p.info(c, 2) = platform::Variant(ch.shortName);
    p.info(c, 3) = platform::Variant(ch.unitsClass);
    if (ranged) {
      p.info(c, 4) = platform::Variant(ch.min);
      p.info(c, 5) = platform::Variant(ch.max);
    }
  }
  return p;
}

class SweepGraphModel : public ::testing::Test {
protected:
  SweepGraphModel() : graph_(units_) {
    units_.SetUnitsName(kSpeed, "kph");
    graph_.beep = [this] { ++beeps_; };
    graph_.onRedraw = [this] { ++redraws_; };
  }
  /// The feed's shape: a parameter along X over its whole range 0..10 and a quantity over the points given.
  void Feed(std::vector<double> y, bool monotonic = true) {
    std::vector<double> x;
    for (std::size_t k = 0; k < y.size(); ++k) x.push_back(static_cast<double>(k) * 10.0 / 4);
    const Plot p = Make({{"Wing angle", "Wing angle", kScalar, x, 0, 10}, {"Lap time", "Lap time", kTime, y, 0, 0}});
    graph_.DisplayPlot(p.data, p.info, 1, monotonic);
  }
  void Drag(double x0, double y0, double x1, double y1) {
    graph_.MouseDown(velmoraui::eButtonLeft, x0, y0);
    graph_.MouseMove(velmoraui::eButtonLeft, (x0 + x1) / 2, (y0 + y1) / 2);
    graph_.MouseMove(velmoraui::eButtonLeft, x1, y1);
    graph_.MouseUp(velmoraui::eButtonLeft, x1, y1);
  }

  velmora::UnitsConverter units_;
  SweepGraph graph_;
  int32_t beeps_ = 0;
  int32_t redraws_ = 0;
};

TEST_F(SweepGraphModel, ArraysOfAnotherShapeOrUnreadableInformationLeaveTheGraphAsItWas) {
  Feed({80, 81, 79, 82, 80});
  ASSERT_EQ(graph_.ChannelCount(), 2);
  const double scale = graph_.Scales().entries[1].scale;
  const std::string title = graph_.Scene().title;
  const int32_t redraws = redraws_;

  const Plot good = Make({{"P", "P", kScalar, {1, 2, 3}}, {"Q", "Q", kScalar, {4, 5, 6}}, {"R", "R", kScalar, {7, 8, 9}}});
  struct Case {
    const char* what;
    platform::DoubleArray data;
    platform::VariantArray info;
    int32_t xChannel = 1;
  };
  std::vector<Case> cases;
  cases.push_back({"one channel", platform::DoubleArray(platform::Bounds{1, 1}, platform::Bounds{1, 3}),
                   platform::VariantArray(platform::Bounds{1, 1}, platform::Bounds{1, 5})});
  cases.push_back({"channels from 0", platform::DoubleArray(platform::Bounds{0, 2}, platform::Bounds{1, 3}),
                   platform::VariantArray(platform::Bounds{0, 2}, platform::Bounds{1, 5})});
  cases.push_back({"one point", platform::DoubleArray(platform::Bounds{1, 2}, platform::Bounds{1, 1}),
                   platform::VariantArray(platform::Bounds{1, 2}, platform::Bounds{1, 5})});
  cases.push_back({"information of other channels", good.data, platform::VariantArray(platform::Bounds{1, 2}, platform::Bounds{1, 5})});
  cases.push_back({"four information columns", good.data, platform::VariantArray(platform::Bounds{1, 3}, platform::Bounds{1, 4})});
  cases.push_back({"information columns from 0", good.data, platform::VariantArray(platform::Bounds{1, 3}, platform::Bounds{0, 5})});
  cases.push_back({"a one-dimensional table", platform::DoubleArray(platform::Bounds{1, 3}), good.info});
  cases.push_back({"no X channel", good.data, good.info, 4});
  Plot wordClass = good;
  wordClass.info(2, 3) = platform::Variant("speed");
  cases.push_back({"a units class that is a word", wordClass.data, wordClass.info});
  Plot wordMax = good;
  wordMax.info(3, 5) = platform::Variant("lots");
  cases.push_back({"a maximum that is a word", wordMax.data, wordMax.info});
  for (const Case& c : cases) {
    graph_.DisplayPlot(c.data, c.info, c.xChannel, true);
    EXPECT_EQ(graph_.ChannelCount(), 2) << c.what;
    EXPECT_EQ(graph_.Scales().entries[1].scale, scale) << c.what;
    EXPECT_EQ(graph_.Scene().title, title) << c.what;
    EXPECT_EQ(redraws_, redraws) << c.what;
  }
  // The same information with three columns draws, with automatic ranges.
  const Plot plain = Make({{"P", "P", kScalar, {1, 2, 3}}, {"Q", "Q", kScalar, {4, 5, 6}}}, false);
  graph_.DisplayPlot(plain.data, plain.info, 1, true);
  EXPECT_EQ(graph_.Scene().title, "Q v P");
  EXPECT_DOUBLE_EQ(graph_.Channel(1).max, 3);
}

TEST_F(SweepGraphModel, AutomaticRangesCoverTheValuesInTenNiceSteps) {
  struct Case {
    std::vector<double> values;
    int32_t unitsClass;
    double min, max;
  };
  const std::vector<Case> cases = {
      {{3, 50, 97}, kScalar, 0, 100},
      {{95, 100, 106}, kScalar, 94.8, 106.8},
      // A flat series stands in the middle: ten steps centred on the step nearest to it, the step growing
      // with the value so that the ends stay apart.
      {{12.5, 12.5}, kScalar, 12.45, 12.55},
      {{0, 0, 0}, kScalar, -0.05, 0.05},
      {{83.456, 83.456, 83.456}, kScalar, 83.41, 83.51},
      {{-7, -7}, kScalar, -7.05, -6.95},
      {{kGap, 40, 40}, kScalar, 39.95, 40.05},
      {{25, 25}, kSpeed, 89.95, 90.05},
      {{2.5e7, 2.5e7}, kScalar, 2.5e7 - 125, 2.5e7 + 125},
      // One step up (1.2 to 1.3) would end at 1.69, below the top value: the steps go on up to 1.4.
      {{0.5, 1.0, 1.7}, kScalar, 0.42, 1.82},
      // Points not recorded take no part; a trace of gaps alone gets the range of 0.
      {{kGap, 3, kGap, 97}, kScalar, 0, 100},
      {{kGap, kGap}, kScalar, 0, 0.1},
      // Ranges are in display units: 10 and 25 m/s are 36 and 90 kph.
      {{10, 25}, kSpeed, 36, 96},
      {{-7, 3}, kScalar, -7, 3},
  };
  for (const Case& c : cases) {
    std::vector<double> x;
    for (std::size_t k = 0; k < c.values.size(); ++k) x.push_back(static_cast<double>(k));
    const Plot p = Make({{"P", "P", kScalar, x, 0, 100}, {"Q", "Q", c.unitsClass, c.values, 0, 0}});
    graph_.DisplayPlot(p.data, p.info, 1, true);
    ASSERT_EQ(graph_.ChannelCount(), 2);
    EXPECT_NEAR(graph_.Channel(2).min, c.min, 1e-9) << platform::NumberText(c.values.back());
    EXPECT_NEAR(graph_.Channel(2).max, c.max, 1e-9) << platform::NumberText(c.values.back());
    EXPECT_DOUBLE_EQ(graph_.Channel(1).min, 0) << "a given range is kept";
    EXPECT_DOUBLE_EQ(graph_.Channel(1).max, 100);
  }
  // Where a hundredth is below the value's precision the flat range still has two ends, the value between.
  for (const double v : {1e17, -3e200, 1e300}) {
    const Plot p = Make({{"P", "P", kScalar, {0, 1}, 0, 100}, {"Q", "Q", kScalar, {v, v}, 0, 0}});
    graph_.DisplayPlot(p.data, p.info, 1, true);
    const double lo = graph_.Channel(2).min, hi = graph_.Channel(2).max;
    EXPECT_LT(lo, v);
    EXPECT_GT(hi, v);
    EXPECT_NEAR((v - lo) / (hi - lo), 0.5, 0.1) << platform::NumberText(v);
  }
  // A minimum not below the maximum asks for an automatic range too.
  const Plot p = Make({{"P", "P", kScalar, {0, 1}, 5, 5}, {"Q", "Q", kScalar, {3, 97}, 9, 1}});
  graph_.DisplayPlot(p.data, p.info, 1, true);
  EXPECT_DOUBLE_EQ(graph_.Channel(1).max, 1.0);
  EXPECT_DOUBLE_EQ(graph_.Channel(2).max, 100);
}

TEST_F(SweepGraphModel, ScalesPaletteTitleAndAxesOfAPlot) {
  // X is the second of three channels: traces 1 and 2 are channels 1 and 3.
  const Plot p = Make({{"Top speed", "VMAX", kSpeed, {10, 20}, 0, 0},
                       {"Rear wing", "RW", kScalar, {2, 4}, 0, 8},
                       {"Lap time", "LT", kTime, {80, 90}, 70, 100}});
  graph_.DisplayPlot(p.data, p.info, 2, true);
  EXPECT_EQ(graph_.XChannelShortName(), "RW");
  EXPECT_EQ(graph_.Trace(1).channel, 1);
  EXPECT_EQ(graph_.Trace(2).channel, 3);
  EXPECT_FALSE(graph_.Trace(3).shown);
  // The palette restarts with each drawing: blue, dark green, then the X channel magenta.
  EXPECT_EQ(graph_.Trace(1).colour, 0xFF0000);
  EXPECT_EQ(graph_.Trace(2).colour, 0x008000);
  EXPECT_EQ(graph_.Trace(0).colour, 0xFF00FF);
  const plot::PlotScene& s = graph_.Scene();
  EXPECT_TRUE(s.drawn);
  EXPECT_EQ(s.title, "VMAX, LT v RW");
  EXPECT_EQ(s.xAxis.shortName, "Rear wing") << "axes are named by their long names";
  ASSERT_EQ(s.yAxes.size(), 2u);
  EXPECT_EQ(s.yAxes[0].shortName, "Top speed");
  EXPECT_EQ(s.yAxes[0].unitsName, "kph");
  EXPECT_EQ(s.yAxes[1].colour, 0x008000);
  EXPECT_DOUBLE_EQ(s.yAxes[1].min, 70);
  // Plot coordinate = value x factor - offset, the range's ends at 0 and 10000.
  EXPECT_NEAR(graph_.DataToPlotX(2), 2500, 1e-9);
  EXPECT_NEAR(graph_.DataToPlotX(8), 10000, 1e-9);
  EXPECT_NEAR(graph_.DataToPlotY(80, 2), 10000.0 / 3, 1e-9);
  EXPECT_NEAR(graph_.DataToPlotY(100 / 3.6, 1), 10000 * (100 - s.yAxes[0].min) / (s.yAxes[0].max - s.yAxes[0].min), 1e-6)
      << "a speed in m/s is placed on its kph axis";
  EXPECT_NEAR(graph_.PlotToDataY(graph_.DataToPlotY(17.5, 1), 1), 17.5, 1e-9);
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0].colour, 0xFF0000);
  EXPECT_EQ(s.lines[0].first, 1);
  EXPECT_EQ(s.lines[0].last, 2);
  EXPECT_EQ(graph_.PaletteColour(1), 0x0000FF);
  EXPECT_EQ(graph_.PaletteColour(10), 0x800000);

  // Markers and thick lines apply from the next drawing on.
  graph_.SetShowMarkers(true);
  graph_.SetThickLines(true);
  EXPECT_FALSE(graph_.Scene().markers);
  EXPECT_FALSE(graph_.Scene().thickLines);
  graph_.DisplayPlot(p.data, p.info, 2, true);
  EXPECT_TRUE(graph_.Scene().markers);
  EXPECT_TRUE(graph_.Scene().thickLines);

  // Beyond 40 channels besides X the rest are not drawn; the palette goes on cycling through its ten slots.
  std::vector<Chan> many;
  for (int32_t c = 1; c <= 43; ++c) many.push_back({"C" + std::to_string(c), "C" + std::to_string(c), kScalar, {0, 1.0 * c}});
  const Plot wide = Make(many);
  graph_.DisplayPlot(wide.data, wide.info, 1, true);
  ASSERT_EQ(graph_.ChannelCount(), 43);
  EXPECT_EQ(graph_.Trace(40).channel, 41);
  EXPECT_EQ(graph_.Scene().lines.size(), 40u);
  EXPECT_EQ(graph_.Scene().yAxes.size(), 4u) << "four traces have an axis";
  EXPECT_EQ(graph_.Trace(10).colour, graph_.PaletteColour(1)) << "the tenth trace takes the first slot again";
  EXPECT_EQ(graph_.Trace(11).colour, graph_.Trace(1).colour);
}

TEST_F(SweepGraphModel, PointsNotRecordedStayGapsAndTheCursorShowsNoValueThere) {
  Feed({80, kGap, 82, 79, 81});
  const std::vector<double>& y = *graph_.Trace(1).values;
  ASSERT_EQ(y.size(), 5u);
  EXPECT_TRUE(std::isnan(y[1])) << "a run not recorded is no point at 0";
  EXPECT_GT(graph_.Channel(2).min, 0) << "nor does it pull the range down to 0";
  // At the second point's X (2.5) the cursor finds the gap: the value label is hidden.
  graph_.DrawCursors(graph_.DataToPlotX(3.0), 5000, false);
  ASSERT_TRUE(graph_.Cursor().shown);
  EXPECT_FALSE(graph_.Cursor().valueShown[0]);
  EXPECT_TRUE(graph_.Cursor().axisShown[0]);
  graph_.DrawCursors(graph_.DataToPlotX(5.5), 5000, false);
  ASSERT_TRUE(graph_.Cursor().valueShown[0]);
  EXPECT_EQ(graph_.Cursor().valueLabel[0], units_.CExtStr(platform::Variant(82.0), kTime));
}

TEST_F(SweepGraphModel, CursorLabelsAndWhereTheCursorHides) {
  Feed({80, 84, 82});  // points at X 0, 2.5 and 5 of an axis to 10
  graph_.DrawCursors(1000, 2500, false);
  const velmoraui::SweepGraphCursor& c = graph_.Cursor();
  ASSERT_TRUE(c.shown);
  EXPECT_TRUE(c.xLabelShown);
  EXPECT_EQ(c.xLabel, units_.CExtStr(platform::Variant(1.0), kScalar));
  EXPECT_EQ(c.axisLabel[0], units_.CExtStr(platform::Variant(graph_.PlotToDataY(2500, 1)), kTime));
  ASSERT_TRUE(c.valueShown[0]);
  EXPECT_EQ(c.valueLabel[0], units_.CExtStr(platform::Variant(80.0), kTime)) << "the point at or left of the cursor";
  for (std::size_t g = 1; g < 4; ++g) EXPECT_FALSE(c.axisShown[g] || c.valueShown[g]) << "one trace only";

  // Beyond the last point recorded (runs still to come) the value label goes, not keeping the old value.
  graph_.DrawCursors(8000, 2500, false);
  ASSERT_TRUE(graph_.Cursor().shown);
  EXPECT_FALSE(graph_.Cursor().valueShown[0]);
  EXPECT_TRUE(graph_.Cursor().axisShown[0]);

  // Outside the plot space everything hides; the position stays where it was.
  struct Outside {
    double x, y;
  };
  for (const Outside o : {Outside{-1, 5000}, Outside{10000.5, 5000}, Outside{5000, -0.1}, Outside{5000, 10001}}) {
    graph_.DrawCursors(4000, 4000, false);
    graph_.DrawCursors(o.x, o.y, false);
    EXPECT_FALSE(graph_.Cursor().shown) << o.x << ", " << o.y;
    EXPECT_FALSE(graph_.Cursor().xLabelShown || graph_.Cursor().axisShown[0] || graph_.Cursor().valueShown[0]);
    EXPECT_EQ(graph_.Cursor().x, 4000);
  }
  // The arrows move the cursor one plot unit from where it is; the step leaving the plot hides it.
  graph_.DrawCursors(9999, 1, false);
  struct Step {
    int32_t key;
    bool shown;
    double x, y;
  };
  for (const Step s : {Step{velmoraui::eKeyRight, true, 10000, 1}, Step{velmoraui::eKeyRight, false, 10000, 1},
                       Step{velmoraui::eKeyDown, true, 10000, 0}, Step{velmoraui::eKeyLeft, true, 9999, 0},
                       Step{velmoraui::eKeyUp, true, 9999, 1}}) {
    EXPECT_TRUE(graph_.KeyDown(s.key));
    EXPECT_EQ(graph_.Cursor().shown, s.shown) << s.key;
    EXPECT_EQ(graph_.Cursor().x, s.x) << s.key;
    EXPECT_EQ(graph_.Cursor().y, s.y) << s.key;
  }
  EXPECT_FALSE(graph_.KeyDown(65)) << "other keys do nothing";

  // A new plot hides the cursor; after Clear the cursor shows nothing, not values on the old scales.
  Feed({80, 84, 82});
  EXPECT_FALSE(graph_.Cursor().shown);
  graph_.Clear();
  EXPECT_FALSE(graph_.Scene().drawn);
  graph_.DrawCursors(5000, 5000, false);
  EXPECT_FALSE(graph_.Cursor().shown);
  double seen = -1;
  graph_.onMouseMoveData = [&](double x, double) { seen = x; };
  graph_.MouseMove(0, 5000, 5000);
  EXPECT_FALSE(graph_.Cursor().shown);
  EXPECT_EQ(seen, 0);
}

TEST_F(SweepGraphModel, MouseEventsAndTheXValueUnderTheMouse) {
  Feed({80, 84, 82});
  int32_t right = 0, dbl = 0;
  std::vector<std::pair<double, double>> moves;
  graph_.onRightClick = [&] { ++right; };
  graph_.onDblClick = [&] { ++dbl; };
  graph_.onMouseMoveData = [&](double x, double y) { moves.emplace_back(x, y); };
  graph_.MouseDown(velmoraui::eButtonRight, 5000, 5000);
  graph_.MouseDown(velmoraui::eButtonMiddle, 5000, 5000);
  graph_.DoubleClick();
  graph_.MouseMove(0, 2500, 7000);
  graph_.MouseMove(0, -500, 7000);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(dbl, 1);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_NEAR(moves[0].first, 2.5, 1e-12);
  EXPECT_EQ(moves[0].second, 0);
  EXPECT_NEAR(moves[1].first, -0.5, 1e-12) << "outside the plot too, while the cursor hides";
  EXPECT_FALSE(graph_.Cursor().shown);
  EXPECT_FALSE(graph_.ZoomBoxArmed()) << "neither button arms a box";
  // A disabled graph answers nothing.
  graph_.SetEnabled(false);
  graph_.MouseDown(velmoraui::eButtonRight, 5000, 5000);
  EXPECT_FALSE(graph_.KeyDown(velmoraui::eKeyEscape));
  EXPECT_EQ(right, 1);
}

TEST_F(SweepGraphModel, BoxZoomFromAPressInsideThePlotOnly) {
  Feed({80, 84, 82, 81, 83});
  // A box whose corner lies outside is dragged to the clamped edge.
  Drag(2000, 8000, 12000, -300);
  EXPECT_EQ(graph_.Zoom().levels, 1);
  EXPECT_NEAR(graph_.Zoom().zoomX, 1.25, 1e-12);
  EXPECT_NEAR(graph_.Zoom().panX, 2000, 1e-9);
  EXPECT_NEAR(graph_.Zoom().zoomY, 1.25, 1e-12);
  EXPECT_NEAR(graph_.Zoom().panY, 0, 1e-9);
  EXPECT_FALSE(graph_.ZoomBoxShown());
  EXPECT_NEAR(graph_.DataToPlotX(2000 / 10000.0 * 10), 0, 1e-9) << "the box's left edge is the new left edge";

  // A press outside the plot arms no box: dragging from there zooms nowhere, not from the last corner.
  graph_.MouseDown(velmoraui::eButtonLeft, -200, 5000);
  EXPECT_FALSE(graph_.ZoomBoxArmed());
  graph_.MouseMove(velmoraui::eButtonLeft, 6000, 3000);
  EXPECT_FALSE(graph_.ZoomBoxShown());
  graph_.MouseUp(velmoraui::eButtonLeft, 6000, 3000);
  EXPECT_EQ(graph_.Zoom().levels, 1);

  // A click without a drag, a box 99 units wide, and a drag with a second button held change nothing.
  graph_.MouseDown(velmoraui::eButtonLeft, 3000, 3000);
  graph_.MouseUp(velmoraui::eButtonLeft, 3000, 3000);
  Drag(3000, 3000, 3099, 6000);
  graph_.MouseDown(velmoraui::eButtonLeft, 3000, 3000);
  graph_.MouseMove(velmoraui::eButtonLeft | velmoraui::eButtonRight, 7000, 7000);
  EXPECT_FALSE(graph_.ZoomBoxShown());
  graph_.MouseUp(velmoraui::eButtonLeft, 7000, 7000);
  EXPECT_EQ(graph_.Zoom().levels, 1);
  EXPECT_EQ(beeps_, 0);
}

TEST_F(SweepGraphModel, FourZoomLevelsTheKeysAndZoomOut) {
  Feed({80, 84, 82, 81, 83});
  const auto box = [this](int32_t i) { Drag(1000 + i * 100, 1000, 6000 + i * 100, 6000); };
  std::vector<plot::ZoomState> after;
  for (int32_t i = 0; i < 4; ++i) {
    box(i);
    after.push_back(graph_.Zoom());
    EXPECT_EQ(graph_.Zoom().levels, i + 1);
  }
  EXPECT_NEAR(graph_.Zoom().zoomX, 16, 1e-9);
  const int32_t redraws = redraws_;
  box(4);
  EXPECT_EQ(beeps_, 1) << "the fifth zoom beeps";
  EXPECT_EQ(graph_.Zoom().levels, 4);
  EXPECT_EQ(redraws_, redraws) << "and changes nothing";
  // Minus (either key) goes back one level each, to the state after the zoom before.
  EXPECT_TRUE(graph_.KeyDown(velmoraui::eKeyMinus));
  EXPECT_EQ(graph_.Zoom().levels, 3);
  EXPECT_DOUBLE_EQ(graph_.Zoom().zoomX, after[2].zoomX);
  EXPECT_TRUE(graph_.KeyDown(velmoraui::eKeyNumMinus));
  EXPECT_EQ(graph_.Zoom().levels, 2);
  EXPECT_DOUBLE_EQ(graph_.Zoom().panX, after[1].panX);
  EXPECT_DOUBLE_EQ(graph_.Scene().zoom.panX, after[1].panX) << "each zoom change redraws";
  // Escape returns to the full view in one step.
  box(0);
  EXPECT_TRUE(graph_.KeyDown(velmoraui::eKeyEscape));
  EXPECT_EQ(graph_.Zoom().levels, 0);
  EXPECT_EQ(graph_.Zoom().zoomX, 1);
  EXPECT_EQ(graph_.Zoom().panY, 0);
  EXPECT_EQ(graph_.Scene().zoom.zoomX, 1);
  graph_.ZoomOut(false);
  EXPECT_EQ(graph_.Zoom().levels, 0) << "not below the full view";
}

TEST_F(SweepGraphModel, ZoomInHalvesTheXWindowAboutTheCursor) {
  struct Case {
    bool cursor;
    double cursorX;
    double panX;
  };
  for (const Case c : {Case{false, 0, 2500}, Case{true, 9000, 5000}, Case{true, 1000, 0}, Case{true, 4000, 1500}}) {
    Feed({80, 84, 82, 81, 83});
    graph_.ZoomOut(true);
    if (c.cursor) graph_.DrawCursors(c.cursorX, 4000, false);
    EXPECT_TRUE(graph_.KeyDown(velmoraui::eKeyPlus));
    EXPECT_EQ(graph_.Zoom().levels, 1);
    EXPECT_DOUBLE_EQ(graph_.Zoom().zoomX, 2);
    EXPECT_DOUBLE_EQ(graph_.Zoom().zoomY, 1) << "Y is unchanged";
    EXPECT_DOUBLE_EQ(graph_.Zoom().panX, c.panX) << c.cursorX;
    EXPECT_EQ(graph_.Cursor().shown, c.cursor) << "the cursor comes back where it was";
    if (c.cursor) {
      EXPECT_EQ(graph_.Cursor().x, c.cursorX);
    }
  }
  // One ZoomIn: the caption factor is the root mean square of 2 and 1.
  EXPECT_EQ(platform::FormatNumber(plot::ZoomCaptionFactor(graph_.Scene().zoom), "0.0"), "1.6");
  // An X channel that does not rise with the point index cannot be zoomed in.
  Feed({80, 84, 82}, false);
  graph_.ZoomOut(true);
  graph_.ZoomIn();
  EXPECT_EQ(graph_.Zoom().levels, 0);
}

TEST_F(SweepGraphModel, ClearKeepsTheZoomForTheNextPlotUntilZoomedOut) {
  Feed({80, 84, 82, 81, 83});
  Drag(0, 0, 5000, 5000);
  ASSERT_EQ(graph_.Zoom().levels, 1);
  graph_.Clear();
  EXPECT_EQ(graph_.ChannelCount(), 0);
  EXPECT_EQ(graph_.Zoom().levels, 0);
  Feed({80, 84, 82, 81, 83});
  EXPECT_DOUBLE_EQ(graph_.Scene().zoom.zoomX, 2) << "drawn at the zoom in force before Clear";
  EXPECT_NEAR(graph_.DataToPlotX(5), 10000, 1e-9);
  graph_.ZoomOut(false);
  EXPECT_DOUBLE_EQ(graph_.Scene().zoom.zoomX, 1);
  EXPECT_NEAR(graph_.DataToPlotX(5), 5000, 1e-9);
}

// Reset, at the start of a sweep: as Clear, and the next plot is drawn whole.
TEST_F(SweepGraphModel, ResetEmptiesTheGraphAndReturnsToTheFullView) {
  Feed({80, 84, 82, 81, 83});
  Drag(0, 0, 5000, 5000);
  Drag(0, 0, 5000, 5000);
  ASSERT_EQ(graph_.Zoom().levels, 2);
  graph_.Reset();
  EXPECT_EQ(graph_.ChannelCount(), 0);
  EXPECT_TRUE(graph_.Scene().lines.empty());
  EXPECT_FALSE(graph_.Cursor().shown);
  EXPECT_EQ(graph_.Zoom().levels, 0);
  Feed({80, 84, 82, 81, 83});
  EXPECT_DOUBLE_EQ(graph_.Scene().zoom.zoomX, 1);
  EXPECT_DOUBLE_EQ(graph_.Scene().zoom.zoomY, 1);
  EXPECT_NEAR(graph_.DataToPlotX(0), 0, 1e-9);
  EXPECT_NEAR(graph_.DataToPlotX(5), 5000, 1e-9);
  EXPECT_NEAR(graph_.DataToPlotX(10), 10000, 1e-9);
}

TEST_F(SweepGraphModel, AZoomedGraphDrawsOnlyThePointsAroundItsWindow) {
  constexpr int32_t n = 2500;
  std::vector<double> x, y;
  for (int32_t k = 1; k <= n; ++k) {
    x.push_back(k);
    y.push_back(std::sin(k / 50.0));
  }
  const Plot p = Make({{"Step", "S", kScalar, x, 0, n}, {"Value", "V", kScalar, y, 0, 0}});
  graph_.DisplayPlot(p.data, p.info, 1, true);
  ASSERT_EQ(graph_.Scene().lines.size(), 1u);
  EXPECT_EQ(graph_.Scene().lines[0].first, 1);
  EXPECT_EQ(graph_.Scene().lines[0].last, n);
  for (int32_t i = 0; i < 4; ++i) Drag(5000, 0, 10000, 10000);  // the right half, four times: 2343.75 to 2500
  const plot::TraceLine& line = graph_.Scene().lines[0];
  const double left = graph_.Zoom().panX / 10000 * n;
  EXPECT_LE(graph_.DataToPlotX(x[static_cast<std::size_t>(line.first - 1)]), 0);
  EXPECT_GT(graph_.DataToPlotX(x[static_cast<std::size_t>(line.first)]), 0) << "the last point at or left of the edge";
  EXPECT_NEAR(line.first, left, 1);
  EXPECT_EQ(line.last, n);
  // The left part of the data, zoomed: the range ends at the first point at or right of the right edge.
  graph_.ZoomOut(true);
  Drag(1000, 0, 2000, 10000);
  const plot::TraceLine& left10 = graph_.Scene().lines[0];
  EXPECT_EQ(left10.first, 250);
  EXPECT_EQ(left10.last, 500);
}

}  // namespace
