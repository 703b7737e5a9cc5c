// The program-wide view managers (plots, reports, tables) and the display refresh over them: the current view
// of the main window's current view kind shows the results and reference results of the window's results
// model, the objects themselves (the plot keeps a copy of the rows it draws, the table of nothing).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/SafeArray.h"
#include "results/COutputChannels.h"
#include "results/DisplayRefresh.h"
#include "results/ReportBuilder.h"

namespace velmoraui {

struct AppSetting;
class CViewManager;
class ResultsModel;
class VelmoraGraph;
class VelmoraReport;
class VelmoraTable;

class ProgramViews {
public:
  /// What the refresh reads of the program.
  struct Program {
    AppSetting& app;  ///< CurrentView, AppMode, ResultsAvailable
    const ResultsModel& results;  ///< the results and reference results shown
    std::function<int32_t()> rpVariable;        ///< the event's sweep variable
    std::function<ReportContext()> reportContext;
    ChannelReportHook report;                   ///< MMessage::Report: a fatal problem raises the abandon error
  };

  ProgramViews(CViewManager& plots, CViewManager& reports, CViewManager& tables, COutputChannels& catalogue,
               Program program);

  CViewManager& Plots() const noexcept { return plots_; }
  CViewManager& Reports() const noexcept { return reports_; }
  CViewManager& Tables() const noexcept { return tables_; }
  /// The manager of CurrentView (6 plots, 7 reports, 5 tables), none for any other value.
  CViewManager* CurrentViewMgr() const;
  /// The display control of the current view of each manager (none when it is not of that kind).
  VelmoraGraph* CurrentPlot() const;
  VelmoraReport* CurrentReport() const;
  VelmoraTable* CurrentTable() const;

  /// Shows the results in the current view (request 0 repeats the last plot request, 300 plots the view's
  /// channels); nothing before results are available. A failure is reported as a fatal problem, which
  /// raises the abandon error; the view keeps what it showed.
  void RefreshDisplay(int16_t request);
  /// After an event change: with the external engine model the managers drop the channels the event does not
  /// produce (plots, reports, tables); then the refresh repeating the last request.
  void EventLoadedRefresh(bool altEngineUse);

  const RefreshState& State() const noexcept { return state_; }

private:
  CViewManager& plots_;
  CViewManager& reports_;
  CViewManager& tables_;
  COutputChannels& catalogue_;
  Program program_;
  RefreshState state_;
};

}  // namespace velmoraui
