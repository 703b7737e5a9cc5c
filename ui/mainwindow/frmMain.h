// frmMain: the main window of the windowed program. A QMainWindow whose commands are objects in one
// registry (CommandRegistry), the menus built from it as actions (one per command, shared by the toolbar
// where a button runs the same command with the same state), the toolbar, the status bar's panels by key,
// the pane grids as splitters (the event and history tabs, the lap information, the track map, the three
// rows of view tabs and the run log), the auto-run timer, and the handlers of the engine's events. What is
// enabled or shown is worked out by CommandStateOf; the window only applies it.
//
// Run, Go runs the engine's part of the run as a task on a worker thread (RunTask): the command returns at
// once, the engine's events reach the window on its thread, and the run routine's end runs here when the task
// has finished. While it runs the window stays usable for what a run allows (Exit, Options, Help, Cancel on
// the progress window); what the window does meanwhile reads and writes nothing the run writes: the event
// tree and the track map keep what they took of the event before the run, and the run log stays shut. A
// run the program makes by itself (a sweep's, an auto run's) runs its engine part on a worker thread too,
// the window's messages going on until it has returned.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "main/CommandRegistry.h"
#include "main/CommandState.h"
#include "main/MainCommands.h"
#include "shell/ShellHost.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolBar;

namespace velmoraui {

class CMRUFileList;
class CRun;
class CViewManager;
class EditorHost;
class MainCommands;
class PostedCalls;
class ProgramViews;
class QtMruMenu;
class ResultsCommands;
class ResultsModel;
class RunTask;
class StartMain;
class VelmoraHistory;
class VelmoraGraph;
class VelmoraTrackMap;
class WindowServices;
class frmSweep;
namespace editors {
class VelmoraEventTree;
struct EditorEnvironment;
}  // namespace editors

/// The file dialog filters of Open Event and Save Event As; the second pair of each is a dump file's.
inline constexpr const char* kOpenEventFilter = "EVT files (*.EVT)|*.evt| DUMP files (*.DMP)|*.dmp";
/// Save Event As: the event's own filter (its file kind's), then the dump file's.
std::string SaveEventFilter();

/// Twips per pixel of the window's designed sizes (96 dots per inch).
inline constexpr int kMainTwipsPerPixel = 15;

class frmMain : public QMainWindow {
  Q_OBJECT

public:
  /// The window over the program (its record, engine and history); `windows` are the choosers its
  /// commands use. The panes exist at once; Initialise binds them to the engine.
  frmMain(StartMain& program, WindowServices& windows, QWidget* parent = nullptr);
  ~frmMain() override;

  /// The window's initialisation, once the engine is started: recent files, toolbar, caption, placement,
  /// pane layouts, the engine's events, the view managers and an interface reset. A step that fails is
  /// passed over and the next one runs.
  void Initialise();
  bool Initialised() const noexcept { return initialised_; }

  // --- command state ---
  /// The interface reset: menus, toolbar, event tree, history, status bar, panes (and the track map when
  /// asked), a redraw scheduled, the auto-run timer's interval.
  void ResetUI(bool abResetTrackMap);
  void ResetMenus();
  void ResetToolbar();
  void ResetPanes();
  /// The inputs of the command state now.
  CommandInputs CommandInputsNow() const;

  // --- layout and status bar ---
  /// Forgets the stored pane layouts, sets the default row heights and resets with the track map.
  void ResetGrids();
  void ResetStatusBar();
  void StatusMessage(const std::string& asMessage);
  /// Unzooms the plot of the first plot tab.
  void ZoomReset();
  /// The placement to store [twips]: while maximised the one the window goes back to; none while minimised.
  std::optional<WindowPlacement> Placement() const;
  /// The layout texts of the main grid and of the output grid.
  std::string MainLayoutText() const;
  std::string OutputLayoutText() const;
  /// Gives the grids a layout text; a text they cannot take leaves the layout as it was (false).
  bool SetMainLayoutText(const std::string& text);
  bool SetOutputLayoutText(const std::string& text);

  // --- run read-outs and the engine's events ---
  void ShowLapTime(const LapTimeReadout& readout);
  /// A line of the run log: shown unless diagnostic.
  void LogMessage(const std::string& asLogMessage, int32_t aeLogAction);
  void ClearRunLog();
  /// One tick of the auto-run timer.
  void AutoRunTick();

  // --- commands ---
  /// The window's commands by their control names: every menu entry, toolbar button and context menu entry
  /// runs its command through it (its hook is where tests record the commands).
  CommandRegistry& Registry() noexcept { return registry_; }
  const CommandRegistry& Registry() const noexcept { return registry_; }
  /// Whether any window other than this one is shown (the auto-run poll waits meanwhile).
  using OtherWindowsShown = std::function<bool()>;
  void SetOtherWindowsShown(OtherWindowsShown shown) { otherShown_ = std::move(shown); }
  /// Opens entry `index` of the recent files (1 the newest); an empty entry opens nothing.
  void OpenRecentFile(int32_t index);
  /// Puts a path at the top of the recent files and shows them in the File menu.
  void RecentFileAdd(const std::string& path);
  /// Makes the energy module's menu entry visible and enabled.
  void EnableEnergyMenu();
  /// Enables the auto-run timer: it ticks whenever its interval is above 0.
  void EnableAutoRunTimer();
  bool AutoRunTimerEnabled() const noexcept { return timerEnabled_; }
  /// Where the window's editing goes (the host dialog by default).
  void SetEditorHost(EditorHost* editors);
  /// What shows the about box of Help, About (the host's small windows).
  void SetAboutShower(std::function<void()> shower);

  // --- the controls' events (frmMainViews.cpp) ---
  /// The toolbar's button click: a key (compared exactly, with case) runs its button's command, which
  /// reports its own errors; any other key runs nothing.
  void ToolbarButtonClick(const std::string& key);
  /// The event tree's events: the selected node's component (none: the lap information shows again), and
  /// a clicked node's key (its editor, unless a run is going on).
  void EventTreeNodeChanged(velmora::DataComponent* selected);
  void EventTreeNodeClicked(const std::string& key);
  /// The display controls' events: a double click opens the channel selection, a right click the View menu
  /// as a context menu (while the View menu is enabled); `source` names the control array for a report.
  void ViewDblClick(const std::string& source);
  void ViewRightClick(const std::string& source);
  /// The mouse over a plot at X value `x` [internal units]: the track map's cursor follows on lap distance.
  void PlotMouseMoveData(const VelmoraGraph& plot, double x);
  /// The run history's events: a run restored, its context menu, the save-to-disk box.
  void HistoryRunClicked(const std::shared_ptr<CRun>& run);
  void HistoryRightClick();
  void HistorySaveClicked(bool saveHistory);
  /// The description label behind the lap information, and whether the lap information is in front.
  QLabel& DescriptionLabel() const noexcept { return *labDescription_; }
  bool LapInfoShown() const;

  // --- the parts, for the host and tests ---
  QAction* Action(const std::string& controlName) const;
  QAction* ToolbarAction(const std::string& key) const;
  QMenu* Menu(const std::string& controlName) const;
  QLabel* Panel(const std::string& key) const;
  QToolBar& Toolbar() const noexcept { return *toolbar_; }
  QSplitter& MainGrid() const noexcept { return *elaMain_; }
  QSplitter& LeftColumn() const noexcept { return *elaLeft_; }
  QSplitter& OutputGrid() const noexcept { return *elaOutput_; }
  QTabWidget& EventTabs() const noexcept { return *tabEvent_; }
  QTabWidget& PlotTabs() const noexcept { return *tabPlot_; }
  QTabWidget& TableTabs() const noexcept { return *tabTable_; }
  QTabWidget& ReportTabs() const noexcept { return *tabReport_; }
  /// The log pane, with every line logged so far.
  QPlainTextEdit& RunLog() const {
    FlushRunLog();
    return *txtLog_;
  }
  QWidget& LapInfo() const noexcept { return *picLapInfo_; }
  QLabel& LapTimeLabel() const noexcept { return *labLapTime_; }
  QLabel& AverageSpeedLabel() const noexcept { return *labAverageSpeed_; }
  VelmoraTrackMap& TrackMap() const noexcept { return *trackMap_; }
  VelmoraHistory& History() const noexcept { return *history_; }
  editors::VelmoraEventTree& EventTree() const noexcept { return *eventTree_; }
  QTimer& Timer() noexcept { return tmrTimer_; }
  ProgramViews* Views() const noexcept { return views_.get(); }
  CMRUFileList& RecentFiles() const noexcept { return *mru_; }
  MainCommands* Commands() const noexcept { return commands_.get(); }
  /// What the editors and the validity check use of the program (after Initialise).
  editors::EditorEnvironment* EditorEnv() const noexcept { return editorEnv_.get(); }
  /// The redraws the resize handling has run (one per burst of resizes).
  int RedrawCount() const noexcept { return redraws_; }
  /// Whether a close waits for the run to return.
  bool ClosePending() const noexcept { return closePending_; }
  /// Whether the last close was allowed (the unload handler did not cancel it).
  bool Unloaded() const noexcept { return unloaded_; }
  /// The sweep window, made by the first "&Parameter Sweep..." and kept to the end (none before).
  frmSweep* SweepWindow() const noexcept { return sweep_.get(); }
  /// The window's one results model: the program's current and reference results, as the views show them.
  ResultsModel& ResultsShown() const noexcept { return *resultsModel_; }
  /// The calls other threads hand to the window's thread (the engine's events of a run on a worker), in
  /// order, the end of the run's task last.
  PostedCalls& Posted() const noexcept { return *posted_; }

  // --- the run as a task ---
  /// Whether the engine's part of a run is going on on a worker thread now.
  bool EngineRunning() const noexcept { return engineRunning_ > 0; }
  /// The task of the run Go started, while it goes on (none otherwise).
  RunTask* RunInProgress() const noexcept { return runTask_.get(); }
  /// Runs the engine's part of a run the program makes by itself on a worker thread, letting the window's
  /// messages run until it has returned, and raises again what it raised (the program's engine runner).
  void RunEngineAndWait(const std::function<void()>& engine);
  /// Asks the run going on to stop and waits for its engine part (the window is going); its end is not run.
  void StopRun();

signals:
  /// The window closed: the unload handler let it go.
  void Closed();

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  /// Adds every command of the window to the registry (frmMainMenus.cpp), the View, Tools and Help ones
  /// among them (frmMainViews.cpp).
  void RegisterCommands();
  void RegisterViewCommands();
  /// The menu bar's menus with their entries, each entry its command's action.
  void BuildMenus();
  void BuildToolbar();
  /// The toolbar's buttons in their order: each the action of its menu entry, "config" one of its own.
  void FillToolbar();
  void BuildStatusBar();
  void BuildPanes();
  /// The stored placement, on the nearest screen, maximised when it closed so.
  void ApplyPlacement();
  /// The stored pane layouts (at the first showing, when the panes have their sizes).
  void ApplyStoredLayouts();
  void BindEngineEvents();
  void CreateViewManagers();
  /// The unload handler: false when the window stays.
  bool FormUnload();
  /// Schedules one redraw of the current view; further requests before it runs join it.
  void ScheduleRedraw();
  void Redraw();
  void LapInfoRowBack();
  void ScheduleLayoutReset();
  void ApplyTimer();
  /// The picture of a key at a size (the image lists), drawn once.
  const QIcon& Picture(const std::string& key, int size);
  /// Open Event: the open dialog in the project folder, then the open routine on the chosen file.
  void OpenEventCommand();
  /// Save Event: the event saved to its file; one that has none is saved as Save Event As does.
  void SaveEventCommand();
  /// Save Event As: the save dialog in the project folder, then the save by the chosen name's ending.
  void SaveEventAsCommand();
  /// Graphs, Tables, Reports: the view kind shown (an EViewKind), then the interface reset.
  void ShowViewKind(int16_t kind);
  /// Appends the action of the command `name` to a menu; error 5 when the registry has no such command.
  void MenuEntry(QMenu* menu, const std::string& name);
  /// Show Markers: the current plot's markers on or off (nothing without a plot).
  void ShowMarkersCommand();
  /// Add Tab, Remove Tab, Rename Tab on the current view kind's manager (nothing without one); the menus
  /// are reset after a command that answers true.
  void TabCommand(bool (frmMain::*act)(CViewManager&));
  bool TabAdd(CViewManager& manager);
  bool TabRemove(CViewManager& manager);
  bool TabRename(CViewManager& manager);
  /// Channel Properties, Units, Options: their dialogs, modal over the window.
  void ChannelPropertiesCommand();
  void UnitsCommand();
  void SettingsCommand();
  /// "&Parameter Sweep...": the sweep window, shown modally (frmMainSweep.cpp).
  void ParamSweepCommand();
  /// Connects a display control's events to the window's handlers (every tab's control, as it is made).
  void BindDisplayControl(QWidget* control);
  /// Connects the event tree's, the run history's and the View menu's events.
  void BindControlEvents();
  /// Shows the current error with the handler convention for a procedure of this window.
  void ReportHandlerError(const std::string& procedure);
  /// The channel selection dialog over the current tab of the current view kind.
  void SelectChannels();
  /// Takes a project folder chosen in the options dialog: its units and channel display files.
  void ChangeProjectFolder(const std::string& folder);
  /// Run, Go: the run routine's first step here, its engine part as a task, its end when the task finished.
  void GoCommand();
  /// Follows the program's results and run ends with the results model.
  void BindResultsModel();

  StartMain& program_;
  WindowServices& windows_;
  CommandRegistry registry_;
  bool initialised_ = false;

  std::map<std::string, QAction*> actions_;
  std::map<std::string, QMenu*> menus_;
  std::map<std::string, QAction*> toolbarActions_;
  std::map<std::string, QLabel*> panels_;
  std::unique_ptr<CMRUFileList> mru_;
  QtMruMenu* mruMenu_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QAction* exitAction_ = nullptr;

  QToolBar* toolbar_ = nullptr;
  QSplitter* elaMain_ = nullptr;
  QSplitter* elaLeft_ = nullptr;
  QSplitter* elaOutput_ = nullptr;
  QTabWidget* tabEvent_ = nullptr;
  QStackedWidget* lapInfoPlace_ = nullptr;
  QWidget* picLapInfo_ = nullptr;
  QLabel* labDescription_ = nullptr;
  QLabel* labLapTimeCaption_ = nullptr;
  QLabel* labLapTime_ = nullptr;
  QLabel* labLaptimeDelta_ = nullptr;
  QLabel* labAverageSpeedCaption_ = nullptr;
  QLabel* labAverageSpeed_ = nullptr;
  QLabel* labAverageSpeedDelta_ = nullptr;
  VelmoraTrackMap* trackMap_ = nullptr;
  VelmoraHistory* history_ = nullptr;
  editors::VelmoraEventTree* eventTree_ = nullptr;
  QWidget* viewArea_ = nullptr;
  QTabWidget* tabPlot_ = nullptr;
  QTabWidget* tabTable_ = nullptr;
  QTabWidget* tabReport_ = nullptr;
  QPlainTextEdit* txtLog_ = nullptr;
  QTimer tmrTimer_;

  std::unique_ptr<CViewManager> plots_, reports_, tables_;
  std::unique_ptr<ProgramViews> views_;
  std::unique_ptr<editors::EditorEnvironment> editorEnv_;
  std::unique_ptr<EditorHost> ownEditors_;
  EditorHost* editors_ = nullptr;
  std::unique_ptr<MainCommands> commands_;
  std::unique_ptr<frmSweep> sweep_;
  std::unique_ptr<ResultsCommands> results_;
  ResultsModel* resultsModel_ = nullptr;
  PostedCalls* posted_ = nullptr;
  std::unique_ptr<RunTask> runTask_;
  int engineRunning_ = 0;                 ///< engine parts of runs going on on worker threads
  std::optional<double> windDirection_;   ///< the wind arrow the track map drew last [deg], none without wind

  std::map<std::pair<std::string, int>, QIcon> pictures_;
  OtherWindowsShown otherShown_;
  const void* trackBound_ = nullptr;  ///< the track module whose status texts are bound
  bool timerEnabled_ = false;
  int32_t timerInterval_ = 3000;  ///< [ms] as designed; 0 stops the timer
  bool redrawPending_ = false;
  bool layoutResetPending_ = false;
  bool layoutsApplied_ = false;
  bool showsRestoredRun_ = false;
  std::optional<LapTimeReadout> lapReadout_;
  /// Log lines not yet in the pane, joined by line ends, and how many.
  mutable QString logPending_;
  mutable int logPendingLines_ = 0;
  mutable bool logFlushScheduled_ = false;
  /// Puts the pending log lines into the pane.
  void FlushRunLog() const;  ///< the lap read-out shown, written again after a change of units  ///< the results shown are a run restored from the history, not the engine's last  ///< the stored pane layouts were given at the first showing
  bool closePending_ = false;
  bool unloaded_ = false;
  int redraws_ = 0;
};

}  // namespace velmoraui
