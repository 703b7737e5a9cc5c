// The display refresh's decisions.
#include "results/DisplayRefresh.h"

#include <algorithm>
#include <utility>

#include "results/COutputChannel.h"
#include "shell/AppSetting.h"

namespace velmoraui {

// Runs in a fixed order: default the view, clear the old marks, then let the view kind set new
// marks and fill the plan. Both currentView and state are changed for the caller, so a later
// repeat depends on what this call stored.
RefreshPlan PlanRefresh(RefreshState& state, int16_t& currentView, int16_t request, int32_t appMode, int32_t rpVariable,
                        const ViewSlots& names, const std::string& ordinate, COutputChannels& catalogue) {
  RefreshPlan plan;
  if (currentView == 0) currentView = eViewPlots;
  // Must come before the switch: the branches only set marks, so channels marked for an earlier
  // view would otherwise still count as shown.
  catalogue.ResetChannelStatus();
  switch (currentView) {
    case eViewReports:
    case eViewTables:
      for (const std::string& name : names)
        if (!name.empty()) catalogue.Item(name)->SetStatus(-1);
      plan.target = currentView == eViewReports ? RefreshPlan::kReport : RefreshPlan::kTable;
      return plan;
    case eViewPlots: {
      if (request == kPlotRepeat) request = state.lastPlotRequest;
      // A request that is still a repeat here found a stored value of 0. Modes 2 and 4 then plot
      // the view's channels; in the other modes nothing is marked and no fault is added.
      if (request == kPlotRepeat && (appMode == 2 || appMode == 4)) request = kPlotChannels;
      state.lastPlotRequest = request;
      std::string x;
      if (appMode == 4) {
        x = ordinate.empty() ? std::string("LDIS") : ordinate;
        plan.xMonotonic = x == "QTIS" || x == "LDIS";
      } else {
        static const char* const kSweepX[] = {"SP", "AY", "AX", "QTI"};
        if (rpVariable >= 0 && rpVariable <= 3) {
          x = kSweepX[rpVariable];
          plan.xMonotonic = true;
        }
      }
      // The existence check keeps a missing X channel from raising; xChannel then stays 0.
      if (!x.empty() && catalogue.Exists(x)) plan.xChannel = catalogue.Item(x)->Index();
      if (request == kPlotChannels) {
        for (const std::string& name : names)
          if (!name.empty() && catalogue.Exists(name)) catalogue.Item(name)->SetStatus(-1);
      } else if (request != kPlotRepeat) {
        plan.internalFaults.push_back("aiPlotRequest not found");
      }
      plan.target = RefreshPlan::kPlot;
      return plan;
    }
    default:
      plan.internalFaults.push_back("Unhandled case eAppSetting.CurrentView");
      return plan;
  }
}

ViewSlots ShownChannelSlots(const COutputChannels& catalogue) {
  std::vector<std::pair<int32_t, std::string>> shown;
  for (const auto& channel : catalogue)
    if (channel && channel->Status() != 0) shown.emplace_back(channel->Index(), channel->ShortName());
  std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ViewSlots slots;
  // Marked channels with indices 7, 2 and 5 fill slots 0, 1 and 2 with the names of 2, 5 and 7.
  for (std::size_t i = 0; i < shown.size() && i < slots.size(); ++i) slots[i] = shown[i].second;
  return slots;
}

}  // namespace velmoraui
