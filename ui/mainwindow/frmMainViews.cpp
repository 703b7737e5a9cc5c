// The main window's View, Tools and Help commands in its registry, the toolbar's dispatch, and its handlers
// of the event tree, the display controls and the run history.
#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>

#include <exception>

#include "control/SimControl.h"
#include "editors/framework/VelmoraEventTree.h"
#include "event/SimEvent.h"
#include "main/CommandRegistry.h"
#include "main/ControlEvents.h"
#include "mainwindow/frmMain.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/Files.h"
#include "results/COutputChannels.h"
#include "results/CRun.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "results/dialogs/frmChannelProperties.h"
#include "results/dialogs/frmParamList.h"
#include "results/view/CViewManager.h"
#include "results/view/ProgramViews.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraHistory.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "results/view/VelmoraTrackMap.h"
#include "session/StartMain.h"
#include "shell/Caught.h"
#include "shell/MException.h"
#include "shell/MMessage.h"
#include "shell/SettingsDialog.h"
#include "shell/UnitsDialog.h"
#include "shell/widgets/WindowServices.h"
#include "shell/widgets/frmSettings.h"
#include "shell/widgets/frmUnits.h"

namespace velmoraui {

namespace {

/// The options dialog's refreshes of the main window.
class WindowOptionsHost final : public OptionsHost {
public:
  // Keeps only a reference, so the window has to outlive the host. SettingsCommand makes it on the
  // stack for the length of one dialog.
  explicit WindowOptionsHost(frmMain& window) : window_(window) {}
  void ResetUI(bool resetTrackMap) override { window_.ResetUI(resetTrackMap); }
  void ResetGrids() override { window_.ResetGrids(); }

private:
  frmMain& window_;
};

}  // namespace

// --- commands -----------------------------------------------------------------------------------------------

void frmMain::RegisterViewCommands() {
  CommandRegistry& r = registry_;
  // A command on the current plot does nothing while there is none.
  const auto onPlot = [this](void (*act)(VelmoraGraph&)) {
    // The current plot is looked up when the command runs, not when it is registered, so the
    // command follows the user from tab to tab. The lambdas passed in capture nothing, which lets
    // them convert to the plain function pointer that is copied here.
    return [this, act] {
      if (VelmoraGraph* plot = views_ ? views_->CurrentPlot() : nullptr) act(*plot);
    };
  };
  r.Add({"mnuVChannels", "Select &Channels", "Ctrl+L", false, [this] { SelectChannels(); }});
  // The only command here registered with true as its fourth value; ShowMarkersCommand sets its
  // action's check mark.
  r.Add({"mnuViewShowMarkers", "Show Markers", "", true, [this] { ShowMarkersCommand(); }});
  r.Add({"mnuZoomIn", "Zoom &In", "", false, onPlot([](VelmoraGraph& plot) { plot.ZoomIn(); })});
  r.Add({"mnuZoomOutOne", "Zoom &Out One Level", "", false, onPlot([](VelmoraGraph& plot) { plot.ZoomOut(false); })});
  r.Add({"mnuUnzoom", "&Unzoom", "", false, onPlot([](VelmoraGraph& plot) { plot.ZoomOut(true); })});
  r.Add({"mnuViewTabAdd", "Add Tab", "", false, [this] { TabCommand(&frmMain::TabAdd); }});
  r.Add({"mnuViewTabRemove", "Remove Tab", "", false, [this] { TabCommand(&frmMain::TabRemove); }});
  r.Add({"mnuViewTabRename", "Rename Tab", "", false, [this] { TabCommand(&frmMain::TabRename); }});
  r.Add({"mnuChannelProperties", "&Channel Properties...", "", false, [this] { ChannelPropertiesCommand(); }});
  r.Add({"mnuUnits", "&Units...", "", false, [this] { UnitsCommand(); }});
  r.Add({"mnuSettings", "&Options...", "", false, [this] { SettingsCommand(); }});
  // Failures are caught here and only logged, so the user sees no message when the help cannot be
  // opened.
  r.Add({"mnuHTopics", "Help &Topics", "F1", false, [this] {
           try {
             // Context 0: the help's start page.
             windows_.HelpContextShow(this, 0);
           } catch (const std::exception& e) {
             // Help that cannot be shown stops nothing.
             LogCaught("frmMain.RegisterViewCommands", e);
           }
         }});
}

// Flips the marker setting of the current plot only. The new state is taken from the plot, not
// from the menu entry.
void frmMain::ShowMarkersCommand() {
  VelmoraGraph* plot = views_ ? views_->CurrentPlot() : nullptr;
  if (plot == nullptr) return;
  plot->SetShowMarkers(!plot->ShowMarkers());
  // Read back from the plot, so the check mark agrees with what is drawn whatever the action did
  // to its own mark when it was clicked.
  actions_.at("mnuViewShowMarkers")->setChecked(plot->ShowMarkers());
  views_->RefreshDisplay(0);
}

// Runs one of the tab methods below on the current view manager. Their result says whether the
// menus have to be brought up to date, not whether the change succeeded.
void frmMain::TabCommand(bool (frmMain::*act)(CViewManager&)) {
  CViewManager* manager = views_ ? views_->CurrentViewMgr() : nullptr;
  if (manager == nullptr) return;
  if ((this->*act)(*manager)) ResetMenus();
}

bool frmMain::TabAdd(CViewManager& manager) {
  manager.ViewAdd();
  return true;
}

// Returns true even when the removal is refused: the user is told why, and the menus are refreshed
// all the same.
bool frmMain::TabRemove(CViewManager& manager) {
  std::string why;
  if (!manager.ViewRemove(why))
    program_.Messages().MessageShow("Unable to remove tab. \r" + why,
                                    platform::mb::kOkOnly | platform::mb::kInformation, std::string());
  return true;
}

bool frmMain::TabRename(CViewManager& manager) {
  const std::string answer = windows_.InputBox(this, "Enter new name", kProgramTitle, manager.CurrentView().Name());
  // An empty answer changes nothing and leaves the menus alone, so a tab cannot be given an empty
  // name here.
  if (answer.empty()) return false;
  std::string why;
  // An unchanged name is refused without a reason, and says nothing.
  if (!manager.ViewRename(answer, why) && !why.empty())
    program_.Messages().MessageShow("Could not reaname view. \r" + why,
                                    platform::mb::kOkOnly | platform::mb::kInformation, std::string());
  return true;
}

void frmMain::ChannelPropertiesCommand() {
  // Declared before the dialog that uses it, so it is destroyed after the dialog.
  ResultsDialogServices services(windows_, &program_.Messages());
  // The dialog gets ZoomReset as a callback, which lets it unzoom the first plot without knowing
  // this window.
  frmChannelProperties dialog(program_.Channels(), program_.App().AutoSelectColours, [this] { ZoomReset(); },
                              services, this);
  windows_.ExecDialog(dialog);
}

void frmMain::UnitsCommand() {
  // Two hooks for the units dialog: the first resets the units information of the channels, the
  // second brings the window up to date.
  UnitsApplyHooks hooks{[this] { program_.Channels().ResetChannelUnitsInfo(); },
                        [this] {
                          // The lap read-out in the new units, then the views drawn in them.
                          try {
                            if (lapReadout_) {
                              // Works on a copy, which ShowLapTime stores back into lapReadout_.
                              // If the conversion throws, both the stored read-out and the labels
                              // stay as they were.
                              LapTimeReadout readout = *lapReadout_;
                              FormatMeanSpeed(readout, program_.Units());
                              ShowLapTime(readout);
                            }
                          } catch (const std::exception&) {
                            // a read-out that cannot be converted keeps what it showed; the views follow
                          }
                          try {
                            // Has its own try block, so the views are redrawn even when the
                            // read-out above could not be converted.
                            if (views_) views_->RefreshDisplay(0);
                          } catch (const std::exception& e) {
                            // The refresh has reported its failure.
                            LogCaught("frmMain.UnitsCommand", e);
                          }
                        }};
  // The project folder is passed as a function, so the engine is asked for it only when the dialog
  // calls it.
  frmUnits dialog(program_.Units(), [this] { return program_.Engine().ProjectFolder(); }, hooks, program_.Messages(),
                  windows_, this);
  windows_.ExecDialog(dialog);
}

void frmMain::SettingsCommand() {
  // The dialog is given the host's address, so the host is declared first and outlives it.
  WindowOptionsHost host(*this);
  SettingsEngine engine{[this] { return program_.Engine().ProjectFolder(); },
                        [this] {
                          const AppSetting& app = program_.App();
                          // One of the three flags is enough for the answer to be true. The dialog
                          // gets a function and not a value, so it can ask again while it is open.
                          return app.Running || app.AutoRunning || app.Sweeping;
                        },
                        [this](const std::string& folder) { ChangeProjectFolder(folder); }};
  frmSettings dialog(program_.App(), program_.Units(), engine, &host, program_.Messages(), windows_, this);
  windows_.ExecDialog(dialog);
}

// Reached both from the menu command and from a double-click on a view through ViewDblClick.
// Without views or a current view manager it returns without a dialog.
void frmMain::SelectChannels() {
  if (!views_) return;
  CViewManager* manager = views_->CurrentViewMgr();
  if (manager == nullptr) return;
  const auto kind = static_cast<int16_t>(program_.App().CurrentView);
  // Stays null for tables and reports, so the dialog receives a plot only when the plots are the
  // current view.
  VelmoraGraph* plot = kind == eViewPlots ? views_->CurrentPlot() : nullptr;
  ResultsDialogServices services(windows_, &program_.Messages());
  frmParamList dialog(
      program_.Channels(), manager->CurrentView(), kind, plot,
      [this](int16_t request) {
        // The refresh is called from inside the open dialog, so an exception is stopped here
        // before it can pass through the dialog's own code.
        try {
          views_->RefreshDisplay(request);
        } catch (const std::exception& e) {
          // The refresh has reported its failure; the dialog stays usable.
          LogCaught("frmMain.SelectChannels", e);
        }
      },
      services, this);
  windows_.ExecDialog(dialog);
}

// Moves the program to another project folder. The order matters: the engine gets the folder
// first, then the units are read from it, and only then are the channels' units information and
// data renewed, so that they build on the new units.
void frmMain::ChangeProjectFolder(const std::string& folder) {
  velmora::SimControl& engine = program_.Engine();
  engine.SetProjectFolder(folder);
  // The folder is read back from the engine and joined to the file name without a separator, so it
  // has to end in one: "C:/data/" gives "C:/data/units.dat".
  const std::string units = engine.ProjectFolder() + "units.dat";
  // A folder without this file leaves the units in force as they are.
  if (platform::IsRegularFile(units)) program_.Units().UnitsRead(units);
  COutputChannels& channels = program_.Channels();
  channels.ResetChannelUnitsInfo();
  channels.DataRead(false);
  channels.DataRead(true);
}

void frmMain::ToolbarButtonClick(const std::string& key) {
  // The button is its command's action: the command reports its own failures, once.
  const auto it = toolbarActions_.find(key);
  // A key that has no action is ignored.
  if (it == toolbarActions_.end()) return;
  it->second->trigger();
}

// --- the controls' events -----------------------------------------------------------------------------------

void frmMain::ReportHandlerError(const std::string& procedure) {
  // Takes the details from the exception being handled, so this method has to be called from
  // inside a catch block, as its callers here do. The procedure name goes into the message to show
  // which handler failed.
  const platform::Error e = platform::CurrentError();
  try {
    program_.Messages().MessageShow(ProcedureErrorText(e.Number(), e.Description(), 0, procedure, "Form", "frmMain"),
                                    platform::mb::kOkOnly, std::string());
  } catch (const std::exception& failed) {
    // A standard exception thrown while the message is being shown is logged and goes no further,
    // as the callers are event handlers with nobody above them to report to.
    LogCaught("frmMain.ReportHandlerError", failed);
  }
}

void frmMain::BindDisplayControl(QWidget* control) {
  // The casts find out which kind of control this is and wire its signals to the shared handlers.
  // The text passed along serves only to name the control in error messages. A control of another
  // kind is left unbound.
  if (auto* plot = qobject_cast<VelmoraGraph*>(control)) {
    connect(plot, &VelmoraGraph::DblClick, this, [this] { ViewDblClick("VelmoraGraph1"); });
    connect(plot, &VelmoraGraph::RightClick, this, [this] { ViewRightClick("VelmoraGraph1"); });
    // Only plots report mouse moves, which drive the track map's cursor. The captured pointer
    // stays valid because the plot is the sender, and Qt drops the connection when it is
    // destroyed.
    connect(plot, &VelmoraGraph::MouseMoveData, this, [this, plot](double x, double) { PlotMouseMoveData(*plot, x); });
  } else if (auto* table = qobject_cast<VelmoraTable*>(control)) {
    connect(table, &VelmoraTable::DblClick, this, [this] { ViewDblClick("VelmoraTable1"); });
    connect(table, &VelmoraTable::RightClick, this, [this] { ViewRightClick("VelmoraTable1"); });
  } else if (auto* report = qobject_cast<VelmoraReport*>(control)) {
    connect(report, &VelmoraReport::DblClick, this, [this] { ViewDblClick("VelmoraReport1"); });
    connect(report, &VelmoraReport::RightClick, this, [this] { ViewRightClick("VelmoraReport1"); });
  }
}

void frmMain::BindControlEvents() {
  QPointer<frmMain> self(this);
  // Subscribe is given no owner, unlike connect, which drops its connections when this window
  // goes. The guarded pointer turns a late call into nothing.
  eventTree_->NodeChanged.Subscribe([self](velmora::DataComponent* selected) {
    if (self) self->EventTreeNodeChanged(selected);
  });
  eventTree_->NodeClicked.Subscribe([self](const std::string& key) {
    if (self) self->EventTreeNodeClicked(key);
  });
  connect(history_, &VelmoraHistory::RunClicked, this, [this](std::shared_ptr<CRun> run) { HistoryRunClicked(run); });
  connect(history_, &VelmoraHistory::RightClick, this, [this] { HistoryRightClick(); });
  connect(history_, &VelmoraHistory::SaveHistoryClicked, this, [this](bool save) { HistorySaveClicked(save); });
  // Opening the View menu, from the menu bar or as a context menu, brings its entries up to date.
  QMenu* view = menus_.at("mnuView");
  connect(view, &QMenu::aboutToShow, this, [this] {
    // No exception may leave a slot and run through Qt's signal code, so a failure is reported
    // here.
    try {
      ResetMenus();
    } catch (...) {
      ReportHandlerError("mnuView_Click");
    }
  });
  // The bold default entry belongs to the context menu only.
  connect(view, &QMenu::aboutToHide, this, [view] { view->setDefaultAction(nullptr); });
}

bool frmMain::LapInfoShown() const { return lapInfoPlace_->currentWidget() == picLapInfo_; }

// A selected component puts its description in place of the lap information, and no selection
// brings the lap information back.
void frmMain::EventTreeNodeChanged(velmora::DataComponent* selected) {
  try {
    if (selected == nullptr) {
      lapInfoPlace_->setCurrentWidget(picLapInfo_);
      return;
    }
    // The text is set before the page is switched, so the previous description never shows, and a
    // failure here leaves the current page in place.
    labDescription_->setText(QString::fromStdString(DescriptionCaption(selected->Description())));
    lapInfoPlace_->setCurrentWidget(labDescription_);
  } catch (...) {
    ReportHandlerError("VelmoraEventTree1_NodeChanged");
  }
}

void frmMain::EventTreeNodeClicked(const std::string& key) {
  try {
    // Clicks that arrive while there is no command object are ignored.
    if (commands_) commands_->NodeClick(key);
  } catch (...) {
    ReportHandlerError("tvwEvent_NodeClick");
  }
}

void frmMain::ViewDblClick(const std::string& source) {
  try {
    SelectChannels();
  } catch (...) {
    // kAbandonError ends the action without a message; other errors are reported under the name of
    // the control that was clicked.
    if (platform::CurrentError().Number() != kAbandonError) ReportHandlerError(source + "_DblClick");
  }
}

void frmMain::ViewRightClick(const std::string& source) {
  try {
    // Uses the same command state that ResetPanes reads, so the context menu does not open when
    // the View menu is disabled.
    if (!CommandStateOf(CommandInputsNow()).Entry("mnuView").enabled) return;
    ResetMenus();
    QMenu* view = menus_.at("mnuView");
    // popup returns at once while the menu is still open, so the default entry cannot be cleared
    // after it. The aboutToHide handler in BindControlEvents does that instead.
    view->setDefaultAction(actions_.at("mnuVChannels"));
    view->popup(QCursor::pos());
  } catch (...) {
    ReportHandlerError(source + "_RightClick");
  }
}

void frmMain::PlotMouseMoveData(const VelmoraGraph& plot, double x) {
  try {
    // Passes a distance worked out from the plot's x channel and the x value under the mouse,
    // whereas the engine's TrackPosition event passes a segment with kNoDistance.
    trackMap_->DrawCursor(TrackCursorDistance(plot.XChannelShortName(), x));
  } catch (...) {
    ReportHandlerError("VelmoraGraph1_MouseMoveData");
  }
}

void frmMain::HistoryRunClicked(const std::shared_ptr<CRun>& run) {
  try {
    if (run) {
      // Set before the restore, so whatever runs during RunRestore already sees that the results
      // come from the history.
      showsRestoredRun_ = true;
      program_.RunRestore(*run);
    }
  } catch (...) {
    ReportHandlerError("VelmoraHistory1_RunClicked");
  }
}

void frmMain::HistoryRightClick() {
  try {
    // Called explicitly because BindControlEvents refreshes the menus on opening only for the View
    // menu.
    ResetMenus();
    menus_.at("mnuDataHistory")->popup(QCursor::pos());
  } catch (...) {
    ReportHandlerError("VelmoraHistory1_RightClick");
  }
}

// Only records the choice in the program's settings; nothing is written to disk at this point.
void frmMain::HistorySaveClicked(bool saveHistory) { program_.App().SaveHistoryToDisk = saveHistory; }

}  // namespace velmoraui
