// The report of a sweep from results made by hand: the special values and statistics, the grid of one
// and of two parameters, the per-run export names, and the report file in both forms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "../UiTestSupport.h"
#include "SweepTestSupport.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "foundation/UnitsConverter.h"
#include "results/COutputChannel.h"
#include "results/COutputChannels.h"
#include "sweeps/core/SweepControl.h"
#include "sweeps/core/SweepReport.h"

namespace {

namespace fs = std::filesystem;
using velmoraui::CSweepControl;
using velmoraui::CSweepReport;

// Feeds a sweep report results made by hand and checks the values, grid, exports and files it
// makes, with no lap run. The context's callbacks read the fixture's own members, so a test steers
// the report by changing the lap time or the results between updates. Each test calls ReportInit
// with the run count, the dimension count and the dimensions, then ReportUpdate for the runs it
// wants recorded, and WriteReport last. Warnings and exports are kept in vectors for the test to
// look at.
class SweepReportRun : public sweep_testing::ChannelsTest {
protected:
  // The base has to run first, as it starts the program and builds the channels. The callbacks
  // capture the fixture and read its members when called, so values a test sets later are the ones
  // the report sees.
  void SetUp() override {
    ChannelsTest::SetUp();
    fs::create_directories(home_.File("out"));
    // The report takes "Oval" from this path for its file names, as in "Oval Sweep Run 001.csv".
    context_.eventPath = [this] { return home_.File("Oval.evt"); };
    context_.warn = [this](const std::string& text, const std::string&) { warnings_.push_back(text); };
    context_.ask = [](const std::string&, int, const std::string&) { return 1; };
    context_.lapTime = [this] { return lap_; };
    context_.topGear = [] { return 3; };
    context_.results = [this] { return results_; };
    // Text and value both go through the program's own converter, which the tests also use for
    // their expected numbers, so the checks hold in whatever units are selected.
    context_.unitsText = [this](double v, int32_t c) { return program_->Units().CExtStr(platform::Variant(v), c); };
    context_.unitsValue = [this](double v, int32_t c) { return program_->Units().CExtVal(v, c, program_->Units().Units(c)); };
    // Stands in for the real export: it notes the path and writes a tiny file. A null list of
    // channels is noted as an empty one, so a test cannot tell the two apart.
    context_.exportRun = [this](const std::string& path, const std::vector<int32_t>* indices) {
      exports_.push_back(path);
      exportedChannels_ = indices ? *indices : std::vector<int32_t>{};
      testing_support::WriteBytes(path, "run\n");
    };
    context_.applicationTitle = "velmoracalc 1.2.3";
    context_.clock = [] { return std::time_t(1700000000); };
  }
  int32_t Index(const char* name) { return channels_->Item(name)->Index(); }
  /// Results of states 1 to n for the named channels.
  void Results(const std::map<std::string, std::vector<double>>& columns) {
    // The first column sets the number of states. The map must not be empty, and each other column
    // needs at least as many values.
    const int32_t states = static_cast<int32_t>(columns.begin()->second.size());
    // The first index is the channel, up to 400, and the second the state. States count from 1, so
    // values[0] goes to state 1 and state 0 is not filled.
    results_ = platform::DoubleArray(platform::Bounds{0, 400}, platform::Bounds{0, states});
    for (const auto& [name, values] : columns)
      for (int32_t s = 1; s <= states; ++s) results_(Index(name.c_str()), s) = values[static_cast<std::size_t>(s - 1)];
  }
  // The range includes both ends: 0 to 2 by 1 gives the three values 0, 1 and 2. The caller has to
  // keep the returned object alive, because a sweep is a list of pointers to such objects.
  CSweepControl Range(const char* name, double start, double end, double step) {
    CSweepControl d(&program_->SweepParams());
    d.SetParam(program_->SweepParams().Item(name));
    d.SetRangeStart(start);
    d.SetRangeEnd(end);
    d.SetRangeStep(step);
    return d;
  }

  velmoraui::SweepReportContext context_;
  platform::DoubleArray results_;
  double lap_ = 80.5;
  std::vector<std::string> warnings_;
  std::vector<std::string> exports_;
  // Holds the channels of the latest export only, while exports_ grows with each one.
  std::vector<int32_t> exportedChannels_;
};

TEST_F(SweepReportRun, GearChangesCountOverAClosedLap) {
  // The last state is compared with the first, as the lap closes. 1,2,3,2,1 has four changes and
  // none at the close, 2,3,2 has two, and a single state or no state at all has none.
  const std::vector<std::pair<std::vector<double>, int32_t>> cases = {
      {{3, 3, 3}, 0}, {{1, 2, 3, 2, 1}, 4}, {{2, 3, 2}, 2}, {{4}, 0}, {{}, 0}};
  for (const auto& [gears, changes] : cases) EXPECT_EQ(CSweepReport::GearChanges(gears), changes);
}

TEST_F(SweepReportRun, OneParameterValuesGridExportsAndTabReport) {
  CSweepReport report(channels_.get());
  report.SetOutputFolder(home_.File("out"));
  report.SetExportResults(true);
  report.SetSaveReportFile(true);
  // Three bits, giving limiter time, gear changes and top rpm. The lap time needs no bit and comes
  // first.
  report.SetReportSpecials(7);
  report.SetReportMetrics(true);
  // Names and metric bits are two lists matched by index, so entry 2 of one belongs to entry 2 of
  // the other. The 15 sets four bits: minimum, maximum, mean and standard deviation.
  std::vector<std::string> names(41);
  std::vector<int32_t> bits(41);
  names[2] = "SP";
  bits[2] = 15;
  report.SetReportChannelsList(names);
  report.SetReportMetricsList(bits);
  CSweepControl d = Range("Fixed aero Cx", 0, 2, 1);
  const std::vector<CSweepControl*> sweep{&d};
  ASSERT_TRUE(report.ReportInit(3, 1, sweep, context_));
  EXPECT_EQ(report.OutputPrefix(), home_.File("out/") + "Oval Sweep");
  // The lap time, three specials and four metrics of the one channel make 1 + 3 + 4 = 8.
  ASSERT_EQ(report.ColumnCount(), 8);
  EXPECT_EQ(report.Headers(), (std::vector<std::string>{"Lap time", "Lim time", "Gear chg", "Top RPM", "SP_min", "SP_max",
                                                        "SP_mean", "SP_sd"}));
  // States: segment times, limiter, gears, rpm and speed [m/s].
  Results({{"QTI", {1, 2, 3, 4}}, {"LMT", {0, 1, -1, 1}}, {"GE", {1, 2, 3, 3}}, {"RPM", {9000, 9500, 8000, 11000}},
           {"SP", {10, 20, 30, 40}}});
  report.ReportUpdate(1, sweep, context_);
  EXPECT_DOUBLE_EQ(report.Value(1, 1), 80.5);
  EXPECT_DOUBLE_EQ(report.Value(1, 2), 2 + 4) << "only states with the limiter above 0";
  EXPECT_DOUBLE_EQ(report.Value(1, 3), 3) << "1-2, 2-3 and the closing 3-1";
  // Gear 3 is the top gear here, and states 3 and 4 are in it with 8000 and 11000 rpm.
  EXPECT_DOUBLE_EQ(report.Value(1, 4), 11000);
  velmora::UnitsConverter& units = program_->Units();
  const int32_t cls = channels_->Item("SP")->UnitsType();
  EXPECT_DOUBLE_EQ(report.Value(1, 5), units.CExtVal(10, cls, units.Units(cls)));
  EXPECT_DOUBLE_EQ(report.Value(1, 7), units.CExtVal(25, cls, units.Units(cls)));
  // The deviations from 25 are -15, -5, 5 and 15, whose squares add up to 500. Dividing by 3, one
  // less than the number of states, makes it the sample deviation, about 12.9 before the units are
  // applied.
  EXPECT_NEAR(report.Value(1, 8), units.CExtVal(std::sqrt(500.0 / 3), cls, units.Units(cls)), 1e-9);
  // Run 1 stands in row 2, so run n is in row n + 1. Column 0 holds the parameter's value and the
  // report's columns start at 1.
  EXPECT_EQ(report.Grid().Cell(2, 1), report.Text(1, 1));
  EXPECT_EQ(report.Grid().Cell(2, 0), "0");
  EXPECT_EQ(report.Grid().Cell(4, 0), "2");
  EXPECT_EQ(exports_, (std::vector<std::string>{home_.File("out/") + "Oval Sweep Run 001.csv"}));
  EXPECT_EQ(exportedChannels_, (std::vector<int32_t>{Index("SP")})) << "no export channel: speed alone";
  report.ReportUpdate(3, sweep, context_);  // run 2 never recorded

  report.WriteReport(std::time_t(1699990000), sweep, context_);
  const std::string text = testing_support::ReadBytes(home_.File("out/Oval Sweep Report.txt"));
  EXPECT_EQ(text.rfind("Velmora Parameter Sweep Report\r\nVelmora Version\tvelmoracalc 1.2.3\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("Parameter count\t1\r\nParameter name\tFixed aero Cx\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n\r\nFixed aero Cx\tLap time\tLim time\tGear chg\tTop RPM\tSP_min"), std::string::npos);
  EXPECT_NE(text.find("\r\n1\t\t\t\t\t\t\t\t\r\n"), std::string::npos) << "run 2 has empty fields:\n" << text;
  // The row of run 1 opens with the parameter's value 0, then the lap time, limiter time, gear
  // changes and top rpm checked above.
  EXPECT_NE(text.find("\r\n0\t80.5\t6\t3\t11000\t"), std::string::npos);
}

TEST_F(SweepReportRun, TwoParametersPagesAndCommaReport) {
  CSweepReport report(channels_.get());
  report.SetOutputFolder(home_.File("out"));
  report.SetSaveReportFile(true);
  report.SetSaveReportCSV(true);
  report.SetReportSpecials(2);
  CSweepControl a = Range("Fixed aero Cx", 0, 2, 1);    // 3 values
  CSweepControl b = Range("Fixed aero Cz", 0, 3, 1);    // 4 values
  const std::vector<CSweepControl*> sweep{&a, &b};
  // 3 values by 4 values make the 12 runs passed here.
  ASSERT_TRUE(report.ReportInit(12, 2, sweep, context_));
  // With two parameters the grid is taken up by their values, so each reported column gets a page
  // of its own.
  ASSERT_EQ(report.Pages().items, (std::vector<std::string>{"Lap time", "Gear chg"}));
  Results({{"GE", {1, 2}}});
  // Run 6 is the second value of the first and of the second parameter.
  ASSERT_EQ(a.SweepStart(), 1);
  ASSERT_EQ(b.SweepStart(), 1);
  // Moves each dimension from its first value to its second. The second parameter turns fastest,
  // so the run is (2 - 1) * 4 + 2 = 6, and the report has to find the same cell from that number.
  a.SweepStep();
  b.SweepStep();
  lap_ = 66.25;
  report.ReportUpdate(6, sweep, context_);
  a.SweepStop();
  b.SweepStop();
  EXPECT_EQ(report.Grid().Cell(3, 2), report.Text(6, 1));
  report.SetReportPage(2);
  // Gears 1 and 2 change once within the lap and once more where it closes.
  EXPECT_EQ(report.Grid().Cell(3, 2), "2");
  EXPECT_EQ(report.Grid().Cell(2, 1), "") << "runs not recorded stay empty";
  report.WriteReport(0, sweep, context_);
  const std::string text = testing_support::ReadBytes(home_.File("out/Oval Sweep Report.csv"));
  EXPECT_NE(text.find("\"Parameter count\",2\r\n\"Parameter 1 name\",\"Fixed aero Cx\""), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n\r\n\"Metric table 1\"\r\n\"Metric name\",\"Lap time\""), std::string::npos);
  EXPECT_NE(text.find("\r\n\r\n\"Metric table 2\"\r\n"), std::string::npos);
  // The row of the first parameter's value 1 has four fields, one for each value of the second.
  // Only the second is filled, by run 6.
  EXPECT_NE(text.find("\r\n\"1\",,66.25,,\r\n"), std::string::npos) << text;
}

// The grid labels the values as far as they need, the report file keeps them whole.
TEST_F(SweepReportRun, TheGridRoundsTheParametersValuesAndTheReportFileKeepsThem) {
  CSweepReport report(channels_.get());
  report.SetOutputFolder(home_.File("out"));
  report.SetSaveReportFile(true);
  report.SetSaveReportCSV(true);
  CSweepControl a(&program_->SweepParams());
  a.SetParam(program_->SweepParams().Item("Fixed aero Cx"));
  // With automatic steps the count sets the spacing: four values from 0 to 1 are 1/3 apart, so the
  // second is 0.333333333333333 in the file and 0.333333 in the grid.
  a.SetRangeAutoStep(true);
  a.SetRangeEnd(1);
  a.SetCount(4);
  CSweepControl b = a;
  const struct {
    int32_t dims;
    // Labels of the first parameter run down column 0 and those of the second along row 1, so the
    // second value stands at (3, 0) and (1, 2).
    std::vector<std::pair<int32_t, int32_t>> cells;  // where the second value's label stands
  } cases[] = {{1, {{3, 0}}}, {2, {{3, 0}, {1, 2}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dims);
    std::vector<CSweepControl*> sweep{&a};
    if (c.dims == 2) sweep.push_back(&b);
    // One report serves both passes, so ReportInit has to lay out the grid anew, for 4 runs and
    // then for 4 * 4 = 16.
    ASSERT_TRUE(report.ReportInit(c.dims == 1 ? 4 : 16, c.dims, sweep, context_));
    for (const auto& [row, column] : c.cells) EXPECT_EQ(report.Grid().Cell(row, column), "0.333333");
    Results({{"GE", {1, 2}}});
    report.ReportUpdate(1, sweep, context_);
    report.WriteReport(0, sweep, context_);
    const std::string text = testing_support::ReadBytes(home_.File("out/Oval Sweep Report.csv"));
    EXPECT_NE(text.find("\"0.333333333333333\""), std::string::npos) << text;
  }
}

TEST_F(SweepReportRun, NoFilesAskedNoFolderTouched) {
  CSweepReport report(channels_.get());
  report.SetOutputFolder(home_.File("missing/deeper"));
  CSweepControl d = Range("Fixed aero Cx", 0, 1, 1);
  // Neither exports nor a report file are asked for, so the folder is not checked, the prefix
  // stays empty and the call succeeds.
  ASSERT_TRUE(report.ReportInit(2, 1, {&d}, context_));
  EXPECT_EQ(report.OutputPrefix(), "");
  EXPECT_FALSE(fs::exists(home_.File("missing")));
  report.SetExportResults(true);
  EXPECT_FALSE(report.ReportInit(2, 1, {&d}, context_)) << "a folder whose parent is missing";
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "Unable to write sweep output files since output folder is invalid.");
  report.SetOutputFolder(home_.File("missing"));
  report.SetUniqueOutputSubFolders(true);
  ASSERT_TRUE(report.ReportInit(2, 1, {&d}, context_));
  EXPECT_EQ(report.OutputPrefix(), home_.File("missing/") + "Oval Sweep") << "one missing level is made and used";
}

}  // namespace
