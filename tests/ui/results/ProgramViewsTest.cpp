// The display refresh over the program's three view managers: the current view's accessors, what reaches the
// views, the plot's names after a sweep and a failure as a fatal problem.
#include <gtest/gtest.h>

#include <QTabWidget>

#include "ChannelTestSupport.h"
#include "GraphTestSupport.h"
#include "results/COutputChannel.h"
#include "results/model/ResultsModel.h"
#include "results/view/CViewManager.h"
#include "results/view/ProgramViews.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"

namespace {

using velmoraui::CViewManager;
using velmoraui::ProgramViews;
using results_testing::MatrixOf;
using results_testing::TestApplication;

// Drives the display refresh without the main window: three view managers on tab widgets of their
// own share one channel catalogue, one results model and one settings object. A test sets the
// mode, the current view and whether results are available in app_, calls a refresh on views_,
// then reads the outcome from the managers, the catalogue's channel statuses or the remembered
// plot request. Problems come back through a callback that records each one as text and throws on
// a fatal one, so a test sees both the wording and the loss of control.
class ProgramViewsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Qt needs the application object before the first widget is constructed, so this comes before
    // the tab widgets.
    TestApplication();
    plotTabs_ = std::make_unique<QTabWidget>();
    reportTabs_ = std::make_unique<QTabWidget>();
    tableTabs_ = std::make_unique<QTabWidget>();
    // The managers below take *c_, so the catalogue has to be built before them.
    c_ = &h_.Built();
    folder_ = h_.scratch.File("");
    plots_ = std::make_unique<CViewManager>(*plotTabs_, [this] { return new velmoraui::VelmoraGraph(*c_, h_.units); }, "plot", *c_, [this] { return folder_; });
    reports_ = std::make_unique<CViewManager>(*reportTabs_, [this] { return new velmoraui::VelmoraReport(*c_, h_.units); }, "report", *c_, [this] { return folder_; });
    tables_ = std::make_unique<CViewManager>(*tableTabs_, [this] { return new velmoraui::VelmoraTable(*c_, h_.units); }, "table", *c_, [this] { return folder_; });
    for (CViewManager* m : {plots_.get(), reports_.get(), tables_.get()}) m->Init();
    // Five states for every catalogue channel, each value telling its place: channel 2 at state 4
    // holds 2 + 0.5 * 4 = 4.
    const velmoraui::SharedResults results =
        velmoraui::RunResults::Of(MatrixOf(c_->Count(), 5, [](int32_t ch, int32_t s) { return ch + 0.5 * s; }));
    model_.SetResults(results, results);
    app_.AppMode = 4;
    app_.CurrentView = velmoraui::eViewPlots;
    views_ = std::make_unique<ProgramViews>(
        *plots_, *reports_, *tables_, *c_,
        ProgramViews::Program{app_, model_, [] { return 0; }, {},
                              [this](const std::string& source, const std::string& condition, const std::string& extra,
                                     int32_t severity, const platform::Error* error) {
                                // The fields are joined by bars, and a report without an error
                                // object ends in a bare bar.
                                reports_seen_.push_back(source + "|" + condition + "|" + extra + "|" +
                                                        std::to_string(severity) + "|" +
                                                        (error ? error->Description() : std::string()));
                                // A fatal problem must not return to the refresh, so the callback
                                // raises the abandon error after recording; other severities
                                // return and the refresh carries on.
                                if (severity == velmoraui::eSevFatalProblem)
                                  platform::Raise(velmoraui::kAbandonError, "", "");
                              }});
  }

  // Declared first and so destroyed last, because c_ points into it.
  results_testing::CatalogueHarness h_;
  velmoraui::COutputChannels* c_ = nullptr;
  std::string folder_;
  std::unique_ptr<QTabWidget> plotTabs_, reportTabs_, tableTabs_;
  std::unique_ptr<CViewManager> plots_, reports_, tables_;
  velmoraui::ResultsModel model_;
  velmoraui::AppSetting app_;
  std::vector<std::string> reports_seen_;
  std::unique_ptr<ProgramViews> views_;

  // Takes things down in reverse order of use: the refresh object was given the managers, and each
  // manager its tab widget.
  void TearDown() override {
    views_.reset();
    plots_.reset();
    reports_.reset();
    tables_.reset();
    plotTabs_.reset();
    reportTabs_.reset();
    tableTabs_.reset();
  }
};

TEST_F(ProgramViewsTest, CurrentViewAccessors) {
  struct Case { int16_t kind; CViewManager* manager; };
  const Case cases[] = {{5, tables_.get()}, {6, plots_.get()}, {7, reports_.get()}, {0, nullptr}, {8, nullptr}};
  for (const Case& c : cases) {
    app_.CurrentView = c.kind;
    EXPECT_EQ(views_->CurrentViewMgr(), c.manager) << c.kind;
  }
  // CurrentView is still 8 here, which has no manager, so these accessors work whatever the
  // current view is.
  EXPECT_NE(views_->CurrentPlot(), nullptr);
  EXPECT_NE(views_->CurrentReport(), nullptr);
  EXPECT_NE(views_->CurrentTable(), nullptr);
  EXPECT_EQ(static_cast<QWidget*>(views_->CurrentPlot()), plots_->CurrentView().DisplayControl());
}

// Follows lastPlotRequest through a whole session: refused without results, set to 300 with them,
// kept by requests of 0 even from the tables view, and cleared once results are gone.
TEST_F(ProgramViewsTest, NothingBeforeResultsAndTheRequestRepeatedAfter) {
  app_.ResultsAvailable = false;
  views_->RefreshDisplay(300);
  EXPECT_EQ(views_->State().lastPlotRequest, 0);
  EXPECT_FALSE(c_->Item("SP")->Status());
  app_.ResultsAvailable = true;
  views_->RefreshDisplay(300);
  EXPECT_EQ(views_->State().lastPlotRequest, 300);
  // Marked as the views read it (-1), so the plot draws the view's channel.
  EXPECT_EQ(c_->Item("SP")->Status(), -1);
  EXPECT_FALSE(views_->CurrentPlot()->Scene().lines.empty());
  app_.CurrentView = velmoraui::eViewTables;
  views_->RefreshDisplay(0);
  EXPECT_EQ(c_->Item("SP")->Status(), -1);
  EXPECT_EQ(views_->CurrentTable()->Model().columnCount(), 1) << "the table shows the view's channel";
  app_.CurrentView = velmoraui::eViewPlots;
  views_->RefreshDisplay(0);
  EXPECT_EQ(views_->State().lastPlotRequest, 300);
  views_->EventLoadedRefresh(false);
  EXPECT_EQ(views_->State().lastPlotRequest, 300);
  EXPECT_TRUE(reports_seen_.empty());
  app_.ResultsAvailable = false;
  views_->RefreshDisplay(0);
  EXPECT_EQ(views_->State().lastPlotRequest, 0);
}

// Three outcomes: an unknown request and an unknown view are reported with severity 3 and return,
// while a failure during display is reported with severity 2 and throws.
TEST_F(ProgramViewsTest, FaultsAndFatalProblems) {
  app_.ResultsAvailable = true;
  views_->RefreshDisplay(12);
  ASSERT_EQ(reports_seen_.size(), 1u);
  EXPECT_EQ(reports_seen_[0], "StartMain.RefreshDisplay|aiPlotRequest not found||3|");
  // A table naming a channel the catalogue lacks: a fatal problem, the abandon error to the caller.
  app_.CurrentView = velmoraui::eViewTables;
  velmoraui::ViewSlots names;
  names[0] = "SP";
  names[1] = "NOSUCH";
  tables_->CurrentView().SetChannelNames(names);
  try {
    views_->RefreshDisplay(0);
    ADD_FAILURE() << "no abandon";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), velmoraui::kAbandonError);
  }
  ASSERT_EQ(reports_seen_.size(), 2u);
  // Only the start is compared, since the error's own description follows the last bar.
  EXPECT_EQ(reports_seen_[1].rfind("StartMain.RefreshDisplay||An error occurred while trying to display data|2|", 0), 0u)
      << reports_seen_[1];
  app_.CurrentView = 9;
  views_->RefreshDisplay(0);
  EXPECT_EQ(reports_seen_.back(), "StartMain.RefreshDisplay|Unhandled case eAppSetting.CurrentView||3|");
}

// The slots are refilled in engine index order without gaps or unknown names: with SP at 2 and AY
// at 3, AY, NOSUCH, SP becomes SP, AY and an empty slot.
TEST_F(ProgramViewsTest, AManoeuvreRefreshWritesTheShownChannelsBackIntoThePlotSlots) {
  app_.ResultsAvailable = true;
  app_.AppMode = 2;
  velmoraui::ViewSlots names;
  names[0] = "AY";
  names[1] = "NOSUCH";
  names[2] = "SP";
  plots_->CurrentView().SetChannelNames(names);
  views_->RefreshDisplay(300);
  const velmoraui::ViewSlots after = plots_->CurrentView().ChannelNames();
  const bool spFirst = c_->Item("SP")->Index() < c_->Item("AY")->Index();
  EXPECT_EQ(after[0], spFirst ? "SP" : "AY");
  EXPECT_EQ(after[1], spFirst ? "AY" : "SP");
  EXPECT_EQ(after[2], "");
  // In lap simulation the names stay as the user set them.
  app_.AppMode = 4;
  // Set again because the refresh above rewrote the slots. NOSUCH stays in place and, unlike in a
  // table, raises no abandon error.
  plots_->CurrentView().SetChannelNames(names);
  views_->RefreshDisplay(300);
  EXPECT_EQ(plots_->CurrentView().ChannelNames(), names);
}

}  // namespace

namespace {

TEST_F(ProgramViewsTest, AnEventOfTheExternalEngineDropsUnknownChannelsFromEveryManager) {
  velmoraui::ViewSlots names;
  names[0] = "SP";
  names[1] = "NOSUCH";
  for (bool altEngine : {false, true}) {
    // Each pass restores the names, so the second does not depend on what the first left.
    for (CViewManager* m : {plots_.get(), reports_.get(), tables_.get()}) m->CurrentView().SetChannelNames(names);
    views_->EventLoadedRefresh(altEngine);
    for (CViewManager* m : {plots_.get(), reports_.get(), tables_.get()}) {
      EXPECT_EQ(m->CurrentView().ChannelNames()[0], "SP");
      EXPECT_EQ(m->CurrentView().ChannelNames()[1], altEngine ? "" : "NOSUCH") << altEngine;
    }
  }
}

}  // namespace
