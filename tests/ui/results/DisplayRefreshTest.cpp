// The display refresh's decisions: marks, X channel, the plot request kept between calls, and its faults.
#include <gtest/gtest.h>

#include "ChannelTestSupport.h"
#include "platform/Error.h"
#include "results/COutputChannel.h"
#include "results/DisplayRefresh.h"
#include "shell/AppSetting.h"

namespace {

using velmoraui::PlanRefresh;
using velmoraui::RefreshPlan;

// Each test gets its own catalogue, refresh state and view kind. PlanRefresh leaves its marks as
// channel statuses in the catalogue, so successive calls within a test see the marks of the one
// before.
class DisplayRefreshTest : public ::testing::Test {
protected:
  results_testing::CatalogueHarness h_;
  // Declared after h_ because the initialiser calls h_.Built(), which needs the harness already
  // constructed.
  velmoraui::COutputChannels& c_ = h_.Built();
  velmoraui::RefreshState state_;
  // A variable rather than a constant, since PlanRefresh may write the view kind back through this
  // argument.
  int16_t view_ = velmoraui::eViewPlots;

  std::vector<std::string> Marked() const {
    std::vector<std::string> names;
    for (const auto& ch : c_)
      if (ch->Status() != 0) names.push_back(ch->ShortName());
    return names;
  }
  // Fills slots from the first and leaves the rest empty; the list must not be longer than
  // ViewSlots.
  static velmoraui::ViewSlots Slots(std::initializer_list<const char*> names) {
    velmoraui::ViewSlots s;
    std::size_t i = 0;
    for (const char* n : names) s[i++] = n;
    return s;
  }
  // The name must be in the catalogue, as the item is dereferenced unchecked.
  int32_t IndexOf(const char* name) const { return c_.Item(name)->Index(); }
};

TEST_F(DisplayRefreshTest, PlotRequestsAreRememberedAndRepeated) {
  const auto slots = Slots({"SP", "", "NOSUCH", "AY"});
  RefreshPlan p = PlanRefresh(state_, view_, velmoraui::kPlotChannels, 4, 0, slots, "", c_);
  EXPECT_EQ(p.target, RefreshPlan::kPlot);
  EXPECT_EQ(state_.lastPlotRequest, 300);
  EXPECT_EQ(Marked().size(), 2u);  // SP and AY; the unknown name is skipped
  // Clears the marks so that the two counted next can only come from the repeated request.
  c_.ResetChannelStatus();
  p = PlanRefresh(state_, view_, velmoraui::kPlotRepeat, 4, 0, slots, "", c_);  // repeats 300
  EXPECT_EQ(state_.lastPlotRequest, 300);
  EXPECT_EQ(Marked().size(), 2u);
  EXPECT_TRUE(p.internalFaults.empty());
  // The first repeat outside lap simulation and manoeuvres marks nothing.
  velmoraui::RefreshState fresh;
  // Two marks remain from the call before, so the empty result also shows that planning clears old
  // marks.
  p = PlanRefresh(fresh, view_, velmoraui::kPlotRepeat, 1, 0, slots, "", c_);
  EXPECT_EQ(fresh.lastPlotRequest, 0);
  EXPECT_TRUE(Marked().empty());
  EXPECT_EQ(p.target, RefreshPlan::kPlot);
  // The manoeuvre sweep plots the view's channels on the first repeat.
  p = PlanRefresh(fresh, view_, velmoraui::kPlotRepeat, 2, 0, slots, "", c_);
  // The 0 stored by the mode 1 call does not count as a request to repeat, so mode 2 still chooses
  // 300.
  EXPECT_EQ(fresh.lastPlotRequest, 300);
  // An unknown request is an internal fault, and the plot is still drawn.
  p = PlanRefresh(state_, view_, 7, 4, 0, slots, "", c_);
  EXPECT_EQ(p.internalFaults, std::vector<std::string>{"aiPlotRequest not found"});
  EXPECT_EQ(p.target, RefreshPlan::kPlot);
  EXPECT_TRUE(Marked().empty());
}

TEST_F(DisplayRefreshTest, XChannelByModeAndSweepVariable) {
  struct Case { int32_t mode; int32_t variable; std::string ordinate; const char* x; bool monotonic; };
  // Mode 4 takes the ordinate and ignores the variable: variable 9 with no ordinate gives LDIS.
  // Mode 2 does the reverse: variable 0 gives SP although LDIS is the ordinate. Variables outside
  // 0 to 3 give no channel. SP counts as monotonic in mode 2 but not in mode 4.
  const Case cases[] = {
      {4, 9, "", "LDIS", true},     {4, 0, "QTIS", "QTIS", true}, {4, 0, "SP", "SP", false},
      {2, 0, "LDIS", "SP", true},   {2, 1, "", "AY", true},       {2, 2, "", "AX", true},
      {2, 3, "", "QTI", true},      {2, 4, "", nullptr, false},   {2, -1, "", nullptr, false},
      {4, 0, "NOSUCH", nullptr, false},
  };
  for (const Case& c : cases) {
    const RefreshPlan p = PlanRefresh(state_, view_, velmoraui::kPlotChannels, c.mode, c.variable, Slots({"SP"}), c.ordinate, c_);
    // An xChannel of 0 means no X channel was found.
    EXPECT_EQ(p.xChannel, c.x ? IndexOf(c.x) : 0) << c.mode << " " << c.variable << " " << c.ordinate;
    if (c.x) {
      EXPECT_EQ(p.xMonotonic, c.monotonic) << c.x;
    }
  }
}

TEST_F(DisplayRefreshTest, ReportsAndTablesMarkTheirChannelsAndRefuseUnknownOnes) {
  for (int16_t kind : {velmoraui::eViewReports, velmoraui::eViewTables}) {
    int16_t view = kind;
    const RefreshPlan p = PlanRefresh(state_, view, 0, 4, 0, Slots({"AY", "SP"}), "", c_);
    EXPECT_EQ(p.target, kind == velmoraui::eViewReports ? RefreshPlan::kReport : RefreshPlan::kTable);
    EXPECT_EQ(Marked().size(), 2u);
    // Plots skip an unknown name, but reports and tables throw error 5 for it.
    try {
      PlanRefresh(state_, view, 0, 4, 0, Slots({"AY", "NOSUCH"}), "", c_);
      ADD_FAILURE() << "an unknown channel of a " << kind << " view was drawn";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), 5);
    }
  }
}

TEST_F(DisplayRefreshTest, ViewKindsAndTheShownSlots) {
  int16_t view = 0;
  EXPECT_EQ(PlanRefresh(state_, view, 300, 4, 0, Slots({"SP"}), "", c_).target, RefreshPlan::kPlot);
  // A view kind of 0 is treated as plots and written back to the caller.
  EXPECT_EQ(view, velmoraui::eViewPlots);
  view = 3;
  const RefreshPlan p = PlanRefresh(state_, view, 300, 4, 0, Slots({"SP"}), "", c_);
  EXPECT_EQ(p.target, RefreshPlan::kNone);
  EXPECT_EQ(p.internalFaults, std::vector<std::string>{"Unhandled case eAppSetting.CurrentView"});
  // The shown channels go back into the slots by engine index.
  view = velmoraui::eViewPlots;
  PlanRefresh(state_, view, 300, 2, 0, Slots({"AY", "SP", "AX"}), "", c_);
  const velmoraui::ViewSlots slots = velmoraui::ShownChannelSlots(c_);
  std::vector<std::pair<int32_t, std::string>> expected{{IndexOf("AY"), "AY"}, {IndexOf("SP"), "SP"}, {IndexOf("AX"), "AX"}};
  // Pairs sort by index first, so the expected order follows the engine list, not the order the
  // names were passed in.
  std::sort(expected.begin(), expected.end());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(slots[i], expected[i].second);
  EXPECT_EQ(slots[3], "");
}

}  // namespace
