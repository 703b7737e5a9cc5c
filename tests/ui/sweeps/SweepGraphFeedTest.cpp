// The report's graph feed: which runs the selected grid column or row gives the graph, along which
// parameter, in which units and order, the gaps of runs not recorded, and when the graph is cleared.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "../UiTestSupport.h"
#include "SweepTestSupport.h"
#include "TestSupport.h"
#include "foundation/UnitsConverter.h"
#include "results/COutputChannel.h"
#include "results/COutputChannels.h"
#include "sweeps/core/SweepControl.h"
#include "sweeps/core/SweepReport.h"

namespace {

using velmoraui::CSweepControl;
using velmoraui::CSweepReport;

/// A graph that records what it is handed.
struct RecordingGraph : velmoraui::SweepGraphTarget {
  // One DisplayPlot call copied into zero-based vectors, so xInfo[0] is column 1 of the info
  // array's first row and yInfo[0] is column 1 of its second.
  struct Plot {
    std::vector<double> x, y;
    std::vector<platform::Variant> xInfo, yInfo;
    int32_t xChannel = 0;
    bool monotonic = false;
  };
  // Row 1 of the data is X and row 2 is Y, with one point per column. The point range comes from
  // the array's own bounds, while the info columns are read from 1.
  void DisplayPlot(const platform::DoubleArray& data, const platform::VariantArray& info, int32_t xChannel,
                   bool monotonic) override {
    Plot p;
    for (int32_t k = data.LBound(2); k <= data.UBound(2); ++k) {
      p.x.push_back(data(1, k));
      p.y.push_back(data(2, k));
    }
    for (int32_t c = 1; c <= info.UBound(2); ++c) {
      p.xInfo.push_back(info(1, c));
      p.yInfo.push_back(info(2, c));
    }
    p.xChannel = xChannel;
    p.monotonic = monotonic;
    plots.push_back(std::move(p));
    calls += "D";
  }
  void Clear() override { calls += "C"; }
  // Grows only on DisplayPlot. Clear leaves it alone, so plots.back() is the last curve drawn even
  // if the graph has been cleared since.
  std::vector<Plot> plots;
  // One letter per call in order, "C" for Clear and "D" for DisplayPlot. The tests compare the
  // whole string, so one redraw too many fails them as surely as a missing one.
  std::string calls;
};

// The context's callbacks read lap_ and results_ when they are called, so a test gives a run its
// result by setting these members before ReportUpdate.
class SweepGraphFeed : public sweep_testing::ChannelsTest {
protected:
  void SetUp() override {
    ChannelsTest::SetUp();
    context_.lapTime = [this] { return lap_; };
    context_.results = [this] { return results_; };
    context_.unitsText = [this](double v, int32_t c) { return program_->Units().CExtStr(platform::Variant(v), c); };
    context_.unitsValue = [this](double v, int32_t c) { return program_->Units().CExtVal(v, c, program_->Units().Units(c)); };
    context_.problem = [this](const std::string& text) { problems_.push_back(text); };
    results_ = platform::DoubleArray(platform::Bounds{0, 400}, platform::Bounds{0, 2});
    report_ = std::make_unique<CSweepReport>(channels_.get());
    report_->SetGraph(&graph_);
    report_->SetGraphResults(true);
  }
  // The step is given as a positive number in both directions: 0.5 to 2.5 by 0.5 gives 5 values,
  // and 2 to 0 by 1 gives 2, 1, 0.
  CSweepControl Range(const char* name, double start, double end, double step) {
    CSweepControl d(&program_->SweepParams());
    d.SetParam(program_->SweepParams().Item(name));
    d.SetRangeStart(start);
    d.SetRangeEnd(end);
    d.SetRangeStep(step);
    return d;
  }
  /// Records run `run` of a two-parameter sweep at positions (i, j) with the lap time given.
  void Record2(CSweepControl& a, CSweepControl& b, int32_t i, int32_t j, double lap) {
    // A started parameter stands at position 1, so i - 1 steps bring it to position i.
    ASSERT_EQ(a.SweepStart(), 1);
    ASSERT_EQ(b.SweepStart(), 1);
    for (int32_t k = 1; k < i; ++k) a.SweepStep();
    for (int32_t k = 1; k < j; ++k) b.SweepStep();
    lap_ = lap;
    // The second parameter varies fastest: with 4 values in b, position (2, 2) is run (2 - 1) * 4
    // + 2 = 6. Both parameters must still stand at their positions here, so they are stopped only
    // afterwards.
    report_->ReportUpdate((i - 1) * b.Count() + j, {&a, &b}, context_);
    a.SweepStop();
    b.SweepStop();
  }

  std::unique_ptr<CSweepReport> report_;
  RecordingGraph graph_;
  velmoraui::SweepReportContext context_;
  platform::DoubleArray results_;
  double lap_ = 80;
  std::vector<std::string> problems_;
};

TEST_F(SweepGraphFeed, OneParameterGrowsFromTheSecondRunOverTheWholeRangeWithGaps) {
  CSweepControl d = Range("Fixed aero Cx", 0.5, 2.5, 0.5);  // 5 values
  ASSERT_EQ(d.Count(), 5);
  const std::vector<CSweepControl*> sweep{&d};
  ASSERT_TRUE(report_->ReportInit(5, 1, sweep, context_));
  EXPECT_EQ(graph_.calls, "C") << "the start of a sweep clears the graph";
  report_->SetGridSelection(1, false);
  EXPECT_EQ(graph_.calls, "CC") << "no run yet";
  lap_ = 81;
  // The parameter is neither started nor stepped in this test; the X of a point follows from the
  // run number, run 2 being 0.5 + 0.5 = 1.0.
  report_->ReportUpdate(1, sweep, context_);
  EXPECT_EQ(graph_.calls, "CCC") << "one point is no trace";
  lap_ = 79;
  report_->ReportUpdate(2, sweep, context_);
  ASSERT_EQ(graph_.calls, "CCCD");
  // A reference into the vector, which the next plot may reallocate, so it has to be read before
  // run 4 is reported.
  const RecordingGraph::Plot& two = graph_.plots.back();
  // The points are divided by this factor, but the axis limits in xInfo[3] and xInfo[4] are
  // expected undivided, as 0.5 and 2.5.
  const double fx = program_->Units().CFactor(d.Param()->UnitsType());
  EXPECT_EQ(two.x, (std::vector<double>{0.5 / fx, 1.0 / fx}));
  EXPECT_EQ(two.y, (std::vector<double>{81, 79}));
  EXPECT_EQ(two.xChannel, 1);
  EXPECT_TRUE(two.monotonic);
  ASSERT_EQ(two.xInfo.size(), 5u);
  EXPECT_EQ(two.xInfo[0].ToString(), "Fixed aero Cx");
  EXPECT_EQ(two.xInfo[1].ToString(), "Fixed aero Cx");
  EXPECT_EQ(two.xInfo[2].ToLong(), d.Param()->UnitsType());
  EXPECT_DOUBLE_EQ(two.xInfo[3].ToDouble(), 0.5);
  EXPECT_DOUBLE_EQ(two.xInfo[4].ToDouble(), 2.5) << "the X axis spans the whole range already";
  EXPECT_EQ(two.yInfo[0].ToString(), "Lap time");
  EXPECT_DOUBLE_EQ(two.yInfo[3].ToDouble(), 0);
  EXPECT_DOUBLE_EQ(two.yInfo[4].ToDouble(), 0) << "an automatic Y range";
  // Run 3 skipped: a gap, not a lap time of 0.
  lap_ = 78;
  // The points run from 1 to the latest run, so run 4 gives four of them, with NaN at index 2 for
  // the missing run 3.
  report_->ReportUpdate(4, sweep, context_);
  const RecordingGraph::Plot& four = graph_.plots.back();
  ASSERT_EQ(four.y.size(), 4u);
  EXPECT_EQ(four.y[1], 79);
  EXPECT_TRUE(std::isnan(four.y[2]));
  EXPECT_EQ(four.y[3], 78);

  // The selection: the same again does nothing, a row or a column past the last clears, 0 clears.
  struct Case {
    int32_t index;
    bool isRow;
    const char* calls;
  };
  // The order matters, as each case starts from the selection the one before left. Column 1 is
  // already selected, so the first makes no call; after row 3 and column 2 have cleared the graph,
  // column 1 draws again. The negative index is kept as given.
  for (const Case c : {Case{1, false, ""}, Case{3, true, "C"}, Case{2, false, "C"}, Case{1, false, "D"},
                       Case{0, false, "C"}, Case{0, false, ""}, Case{-1, false, "C"}}) {
    graph_.calls.clear();
    report_->SetGridSelection(c.index, c.isRow);
    EXPECT_EQ(graph_.calls, c.calls) << c.index << (c.isRow ? " row" : " column");
    EXPECT_EQ(report_->GridSelectionIndex(), c.index);
  }
  // With no selection a recorded run leaves the graph alone; with the graph switched off nothing reaches it.
  graph_.calls.clear();
  report_->ReportUpdate(5, sweep, context_);
  EXPECT_EQ(graph_.calls, "");
  report_->SetGraphResults(false);
  // The column chosen while the graph is off is remembered: after switching on again, DisplayGraph
  // succeeds without a new selection.
  report_->SetGridSelection(1, false);
  report_->ReportUpdate(5, sweep, context_);
  EXPECT_FALSE(report_->DisplayGraph(&graph_));
  EXPECT_EQ(graph_.calls, "");
  report_->SetGraphResults(true);
  EXPECT_FALSE(report_->DisplayGraph(nullptr));
  EXPECT_TRUE(report_->DisplayGraph(&graph_));
  EXPECT_TRUE(problems_.empty());
}

TEST_F(SweepGraphFeed, AFallingRangeIsHandedRisingAndReportValuesBackInInternalUnits) {
  CSweepReport report(channels_.get());
  report.SetGraph(&graph_);
  report.SetGraphResults(true);
  // Without the lap time the channel's maximum is the first quantity, so grid column 1 selects it.
  report.SetReportLaptime(false);
  report.SetReportMetrics(true);
  // Entry 1 is the first channel and entry 0 stays empty.
  std::vector<std::string> names(41);
  std::vector<int32_t> bits(41);
  names[1] = "SP";
  bits[1] = velmoraui::eMetricMax;
  report.SetReportChannelsList(names);
  report.SetReportMetricsList(bits);
  CSweepControl d = Range("Fixed aero Cx", 2, 0, 1);  // 2, 1, 0
  ASSERT_EQ(d.Count(), 3);
  const std::vector<CSweepControl*> sweep{&d};
  ASSERT_TRUE(report.ReportInit(3, 1, sweep, context_));
  report.SetGridSelection(1, false);
  const int32_t sp = channels_->Item("SP")->Index();
  for (const auto& [run, speed] : std::map<int32_t, double>{{1, 50}, {2, 60}}) {
    // The two result columns differ by 10, so a plot that took the wrong one would show 40 and 50
    // instead of 50 and 60.
    results_(sp, 1) = speed - 10;
    results_(sp, 2) = speed;
    report.ReportUpdate(run, sweep, context_);
  }
  ASSERT_FALSE(graph_.plots.empty());
  const RecordingGraph::Plot& p = graph_.plots.back();
  const double fx = program_->Units().CFactor(d.Param()->UnitsType());
  // Run 1 was made at 2 and run 2 at 1, so the points are turned round and the Y values must move
  // with them: 60 first, then 50.
  EXPECT_EQ(p.x, (std::vector<double>{1 / fx, 2 / fx})) << "points in rising X order";
  ASSERT_EQ(p.y.size(), 2u);
  EXPECT_NEAR(p.y[0], 60, 1e-9) << "the speed of run 2 in m/s, though the report holds it in display units";
  EXPECT_NEAR(p.y[1], 50, 1e-9);
  // Run 3, the one at 0, is not recorded yet; the limit comes from the range and not from the
  // points.
  EXPECT_DOUBLE_EQ(p.xInfo[3].ToDouble(), 0) << "the axis from the lowest step";
  EXPECT_DOUBLE_EQ(p.xInfo[4].ToDouble(), 2);
  EXPECT_EQ(p.yInfo[0].ToString(), "SP_max");
  EXPECT_EQ(p.yInfo[2].ToLong(), channels_->Item("SP")->UnitsType());
}

TEST_F(SweepGraphFeed, TwoParametersARowOrAColumnOfTheReportPage) {
  CSweepControl a = Range("Fixed aero Cx", 0, 2, 1);  // 3 values, grid rows 2 to 4
  CSweepControl b = Range("Fixed aero Cz", 0, 3, 1);  // 4 values, grid columns 1 to 4
  // Adds a second report page, which the end of this test switches to.
  report_->SetReportSpecials(velmoraui::eSpecialGearChanges);
  ASSERT_TRUE(report_->ReportInit(12, 2, {&a, &b}, context_));
  // Runs 1 to 6 (row 2 complete, row 3 up to column 2), run 3 skipped.
  for (int32_t run : {1, 2, 4, 5, 6}) Record2(a, b, (run - 1) / 4 + 1, (run - 1) % 4 + 1, 70 + run);
  // The position of the last recorded run, by parameter from 0: run 6 is row 2, column 2 of the 3
  // by 4 sweep.
  ASSERT_EQ(report_->GraphPosition(0), 2);
  ASSERT_EQ(report_->GraphPosition(1), 2);
  const double fx = program_->Units().CFactor(a.Param()->UnitsType());
  struct Case {
    int32_t index;
    bool isRow;
    std::vector<double> y;  ///< empty: the graph is cleared
    std::vector<double> x;
    const char* xName;
  };
  const double gap = NAN;
  // Each lap time is 70 plus the run number, so a value names its run: grid row 2 holds runs 1 to
  // 4, and column 1 holds runs 1 and 5.
  const std::vector<Case> cases = {
      {2, true, {71, 72, gap, 74}, {0, 1, 2, 3}, "Fixed aero Cz"},  // complete: the full step count
      {3, true, {75, 76}, {0, 1}, "Fixed aero Cz"},                // in progress: up to the current column
      {4, true, {}, {}, ""},                                       // not reached
      {1, true, {}, {}, ""},                                       // a heading row
      {1, false, {71, 75}, {0, 1}, "Fixed aero Cx"},               // one per completed row, and the current one
      {2, false, {72, 76}, {0, 1}, "Fixed aero Cx"},
      {3, false, {}, {}, ""},                                      // the current row has not reached it: 1 point
      {5, false, {}, {}, ""},                                      // past the last column
  };
  for (const Case& c : cases) {
    // Going through 0 makes each case a real change of selection, as selecting the same index
    // again would do nothing. The calls this causes are discarded before the case itself.
    report_->SetGridSelection(0, false);
    graph_.calls.clear();
    graph_.plots.clear();
    report_->SetGridSelection(c.index, c.isRow);
    const std::string what = std::to_string(c.index) + (c.isRow ? " row" : " column");
    if (c.y.empty()) {
      EXPECT_EQ(graph_.calls, "C") << what;
      continue;
    }
    ASSERT_EQ(graph_.calls, "D") << what;
    const RecordingGraph::Plot& p = graph_.plots.back();
    ASSERT_EQ(p.y.size(), c.y.size()) << what;
    for (std::size_t k = 0; k < c.y.size(); ++k) {
      // NaN is unequal to itself, so a gap needs its own test.
      if (std::isnan(c.y[k])) EXPECT_TRUE(std::isnan(p.y[k])) << what << " point " << k + 1;
      else EXPECT_EQ(p.y[k], c.y[k]) << what << " point " << k + 1;
      // The factor is taken from the first parameter and used for both, so this holds only while
      // the two share one.
      EXPECT_DOUBLE_EQ(p.x[k], c.x[k] / fx) << what;
    }
    EXPECT_EQ(p.xInfo[0].ToString(), c.xName) << what;
    // Along a row the second parameter varies, 0 to 3, and along a column the first, 0 to 2. Row 3
    // has only two points and still spans 3.
    EXPECT_DOUBLE_EQ(p.xInfo[4].ToDouble(), c.x.size() == 4 || c.isRow ? 3 : 2) << what << ": the whole range";
  }
  // The page chooses the quantity: page 2 (gear changes), and none without a page.
  report_->SetGridSelection(2, true);
  graph_.calls.clear();
  // Changing the page redraws by itself with the selection kept.
  report_->SetReportPage(2);
  ASSERT_EQ(graph_.calls, "D");
  EXPECT_EQ(graph_.plots.back().yInfo[0].ToString(), "Gear chg");
  graph_.calls.clear();
  report_->SetReportPage(0);
  EXPECT_FALSE(report_->DisplayGraph(&graph_));
  EXPECT_EQ(graph_.calls, "");
}

}  // namespace
