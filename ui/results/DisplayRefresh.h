// The display refresh without windows: which channels the current view shows (their marks in the catalogue),
// the plot's X channel and request, and the plot view's slots afterwards. The windows draw what it decides
// (results/view/ProgramViews.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/COutputChannels.h"
#include "results/ViewDefinitions.h"

namespace velmoraui {

/// Plot requests of the refresh.
inline constexpr int16_t kPlotRepeat = 0;     ///< repeat the last request
inline constexpr int16_t kPlotChannels = 300;  ///< plot the view's channels

/// The view to draw and how.
struct RefreshPlan {
  enum Target { kNone, kReport, kTable, kPlot };
  Target target = kNone;
  int32_t xChannel = 0;        ///< the plot's X channel index (0: none)
  bool xMonotonic = false;
  std::vector<std::string> internalFaults;  ///< conditions to report as internal faults, in order
};

/// The refresh's state kept between calls.
struct RefreshState {
  int16_t lastPlotRequest = 0;
};

/// Decides a refresh of view kind `currentView` (0 becomes 6) with the current view's slots and X channel:
/// marks the shown channels (a report or table view naming a channel the catalogue lacks raises 5; a plot
/// skips it), picks the X channel (lap simulation, mode 4: the view's, "LDIS" when empty; otherwise by the
/// event's sweep variable 0 "SP", 1 "AY", 2 "AX", 3 "QTI", none for any other) and the plot request.
RefreshPlan PlanRefresh(RefreshState& state, int16_t& currentView, int16_t request, int32_t appMode, int32_t rpVariable,
                        const ViewSlots& names, const std::string& ordinate, COutputChannels& catalogue);

/// The plot view's slots after a refresh outside lap simulation: the short names of the channels marked as
/// shown, by engine index from 1, then empty slots (those beyond the slots are left out).
ViewSlots ShownChannelSlots(const COutputChannels& catalogue);

}  // namespace velmoraui
