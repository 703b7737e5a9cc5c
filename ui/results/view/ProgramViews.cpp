// The display refresh over the three view managers.
#include "results/view/ProgramViews.h"

#include "platform/Error.h"
#include "platform/MousePointer.h"
#include "results/model/ResultsModel.h"
#include "results/view/CViewManager.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"

namespace velmoraui {

namespace {

// Decides which view shows the results and hands them over. RefreshDisplay reads the channels of
// the current view, lets PlanRefresh choose a target from them and the remembered state, and
// passes the results to the matching report, table or plot control. After a plot the shown
// channels are written back to the plot view. A failure is reported once and leaves as the abandon
// error.
constexpr const char* kSource = "StartMain.RefreshDisplay";

template <typename T>
T* ControlOf(const CViewManager& manager) {
  // Checked first because CurrentView needs an existing tab; a page of another class gives null
  // through the cast as well.
  if (manager.Count() == 0 || manager.CurrentViewIndex() < 0) return nullptr;
  return qobject_cast<T*>(manager.CurrentView().DisplayControl());
}

}  // namespace

ProgramViews::ProgramViews(CViewManager& plots, CViewManager& reports, CViewManager& tables, COutputChannels& catalogue,
                           Program program)
    : plots_(plots), reports_(reports), tables_(tables), catalogue_(catalogue), program_(std::move(program)) {}

CViewManager* ProgramViews::CurrentViewMgr() const {
  switch (program_.app.CurrentView) {
    case eViewPlots: return &plots_;
    case eViewReports: return &reports_;
    case eViewTables: return &tables_;
    default: return nullptr;
  }
}

VelmoraGraph* ProgramViews::CurrentPlot() const { return ControlOf<VelmoraGraph>(plots_); }
VelmoraReport* ProgramViews::CurrentReport() const { return ControlOf<VelmoraReport>(reports_); }
VelmoraTable* ProgramViews::CurrentTable() const { return ControlOf<VelmoraTable>(tables_); }

void ProgramViews::RefreshDisplay(int16_t request) {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  AppSetting& app = program_.app;
  if (!app.ResultsAvailable) {
    // With nothing to show, the remembered request is dropped, so the next plan does not start
    // from one made for earlier results.
    state_.lastPlotRequest = 0;
    return;
  }
  try {
    // The choice is written back to the settings, so CurrentViewMgr and later callers see plots
    // too.
    if (app.CurrentView == 0) app.CurrentView = eViewPlots;
    CViewManager* manager = CurrentViewMgr();
    ViewSlots names;
    std::string ordinate;
    if (manager != nullptr) {
      const CView& view = manager->CurrentView();
      names = view.ChannelNames();
      ordinate = view.OrdinateChannel();
    }
    // Without an rpVariable hook the plan is made with sweep variable 0.
    const RefreshPlan plan = PlanRefresh(state_, app.CurrentView, request, app.AppMode,
                                         program_.rpVariable ? program_.rpVariable() : 0, names, ordinate, catalogue_);
    // Faults found while planning are reported, but they do not stop the display unless the report
    // hook throws.
    for (const std::string& fault : plan.internalFaults)
      if (program_.report) program_.report(kSource, fault, std::string(), eSevInternalFault, nullptr);
    const SharedResults& results = program_.results.Results();
    switch (plan.target) {
      case RefreshPlan::kReport:
        if (VelmoraReport* report = CurrentReport())
          report->DisplayReport(results->View(), program_.reportContext ? program_.reportContext() : ReportContext{});
        break;
      case RefreshPlan::kTable:
        if (VelmoraTable* table = CurrentTable()) table->DisplayTable(results);
        break;
      case RefreshPlan::kPlot:
        if (VelmoraGraph* plot = CurrentPlot()) {
          // Appearance and scale keeping are set before DisplayPlot, which picks colours and
          // ranges while it prepares the traces.
          plot->SetAppearance(app.AutoSelectColours, app.PlotThickLines);
          plot->SetKeepsScales(app.AppMode != 4);  // a manoeuvre's ranges never replace the lap's
          plot->DisplayPlot(*results, *program_.results.Reference(), plan.xChannel, false, plan.xMonotonic);
        }
        break;
      case RefreshPlan::kNone:
        break;
    }
    // Brings the plot view's slots in step with the catalogue, so the tab remembers the channels
    // really shown. Also done when the plan had no target; the count is checked because
    // CurrentView needs a tab.
    if ((plan.target == RefreshPlan::kPlot || plan.target == RefreshPlan::kNone) && app.AppMode != 4 &&
        plots_.Count() > 0)
      plots_.CurrentView().SetChannelNames(ShownChannelSlots(catalogue_));
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // This error means that the failure has been reported already; passing it on unchanged avoids
    // a second message.
    if (e.Number() == kAbandonError) throw;
    if (program_.report) program_.report(kSource, std::string(), "An error occurred while trying to display data",
                                         eSevFatalProblem, &e);
    // A report hook that did not abandon the operation: the caller still hears of it, silently.
    platform::Raise(kAbandonError, "", "");
  }
}

void ProgramViews::EventLoadedRefresh(bool altEngineUse) {
  if (altEngineUse) {
    // The slots are cleaned before the refresh because its plan is made from them.
    plots_.RemoveInvalidChannels();
    reports_.RemoveInvalidChannels();
    tables_.RemoveInvalidChannels();
  }
  RefreshDisplay(kPlotRepeat);
}

}  // namespace velmoraui
