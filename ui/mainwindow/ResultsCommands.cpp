// The main window's commands on the results.
#include "mainwindow/ResultsCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <vector>

#include <malloc.h>

#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "main/CommandRegistry.h"
#include "mainwindow/frmExport.h"
#include "mainwindow/frmMain.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "results/dialogs/frmImport.h"
#include "results/dialogs/frmPrint.h"
#include "results/view/ProgramViews.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraHistory.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "session/StartMain.h"
#include "shell/Caught.h"
#include "shell/MException.h"
#include "shell/Services.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui {

namespace {

// The print dialog's cancel.
constexpr int32_t kPrintCancelled = 32755;

// Shifts only the letters A to Z, whatever the locale, and leaves other bytes alone, so the bytes
// of a UTF-8 name pass through unchanged: "PNG" becomes "png". SaveViewAs lowers only the chosen
// extension with it, so the extensions in the filters must be lower case themselves.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// Keeps references only, so the window, the program and the window services must all outlive this
// object.
ResultsCommands::ResultsCommands(frmMain& window, StartMain& program, WindowServices& windows)
    : window_(window), program_(program), windows_(windows) {}

// Defined here because the header only forward-declares frmImport and ResultsDialogServices, and
// the unique_ptr members need the full types to delete them. Members go in reverse order of
// declaration, so the import dialog is destroyed before the services it was given.
ResultsCommands::~ResultsCommands() = default;

// Out of line because the conversion to QWidget needs the full frmMain, which the header does not
// include.
QWidget* ResultsCommands::Owner() const { return &window_; }

// Each handler captures this object by pointer, so the registry must not run a command after it is
// destroyed.
void ResultsCommands::Register(CommandRegistry& registry) {
  registry.Add({"mnuFImport", "&Import...", "Ctrl+I", false, [this] { Import(); }});
  registry.Add({"mnuFExport", "&Export", "Ctrl+E", false, [this] { Export(); }});
  registry.Add({"mnuFPrint", "&Print...", "Ctrl+P", false, [this] { Print(); }});
  registry.Add({"mnuFSaveViewAs", "Save &View As...", "", false, [this] { SaveViewAs(); }});
  registry.Add({"mnuEditCopy", "&Copy", "Ctrl+C", false, [this] { Copy(); }});
  registry.Add({"mnuDataHistoryRemoveRun", "Remove &Run", "", false, [this] { RemoveRun(); }});
  registry.Add({"mnuDataHistoryRemoveAllRuns", "Remove &All Runs", "", false, [this] { RemoveAllRuns(); }});
  registry.Add({"mnuAeroType1", "&Manoeuvre Simulation", "", true, [this] { RunModeSwitch(1); }});
  registry.Add({"mnuAeroType2", "&Lap Simulation", "", true, [this] { RunModeSwitch(2); }});
  registry.Add({"mnuHelpAbout", "&About...", "", false, [this] { About(); }});
}

void ResultsCommands::Import() {
  MMessage& messages = program_.Messages();
  try {
    // Built on the first use. The services come first, as the dialog is constructed with them; if
    // the dialog's constructor throws, import_ stays null and the next call builds both again.
    if (!import_) {
      importServices_ = std::make_unique<ResultsDialogServices>(windows_, &messages);
      import_ = std::make_unique<frmImport>(
          program_.Units(), [this] { return program_.Engine().ProjectFolder(); },
          [this](const std::string& path, std::string& status) {
            // Why a file was not laid over the results is told by the dialog, once.
            return program_.ImportOverlayData(path, &status);
          }, *importServices_,
          Owner());
    }
    import_->ShowModal();
    // Runs however the dialog was closed, since an overlay may have been loaded before it was
    // dismissed.
    window_.ResetUI(false);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // An error with this number ends the command without a message.
    if (e.Number() == kAbandonError) return;
    // Reporting can itself fail; a standard exception from it is logged here instead of leaving
    // the command's handler.
    try {
      messages.Report("frmMain.mnuFImport_click", "An error occurred while importing data.", std::string(),
                      eSevWarning, &e);
    } catch (const std::exception& failed) {
      LogCaught("ResultsCommands.Import", failed);
    }
  }
}

void ResultsCommands::Export() {
  ProgramViews* views = window_.Views();
  // The dialog lives on the stack and exports before it closes, so the result of ExecDialog is not
  // needed. The current view manager is asked for through a callback, at the time of the export,
  // and is null when the window has no views.
  frmExport dialog(ExportContext{program_.App(), program_.Units(), program_.Channels(), program_.Exporter(),
                                 program_.Messages(), windows_,
                                 [views] { return views != nullptr ? views->CurrentViewMgr() : nullptr; },
                                 [this](const std::string& text) { window_.StatusMessage(text); },
                                 [this](const std::string& path) { return program_.OutputRefusal(path); }},
                   Owner());
  windows_.ExecDialog(dialog);
}

void ResultsCommands::Print() {
  MMessage& messages = program_.Messages();
  try {
    ProgramViews* views = window_.Views();
    PrintSource source;
    // The view kind and the view pointers are read once, before the dialog opens; the event's file
    // is looked up only when the dialog asks. Without views the three pointers keep their initial
    // values.
    source.viewKind = program_.App().CurrentView;
    if (views != nullptr) {
      source.plot = views->CurrentPlot();
      source.table = views->CurrentTable();
      source.report = views->CurrentReport();
    }
    source.eventFile = [this] {
      // The local shared pointer keeps the event alive while its path is read; with no event the
      // path is empty.
      const std::shared_ptr<velmora::SimEvent> event = program_.Engine().SimEvent();
      return event ? event->Filepath() : std::string();
    };
    source.resetUI = [this](bool track) { window_.ResetUI(track); };
    source.mainWindow = Owner();
    // Declared before the dialog so that it is destroyed after it.
    ResultsDialogServices services(windows_, &messages);
    frmPrint dialog(std::move(source), services, Owner());
    windows_.ExecDialog(dialog);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // Cancelling arrives as an error too, and is no failure to report.
    if (e.Number() == kPrintCancelled) return;
    try {
      messages.Report("frmMain.mnuFPrint_Click", std::string(), "An error occurred while printing", eSevWarning, &e);
    } catch (const std::exception& failed) {
      LogCaught("ResultsCommands.Print", failed);
    }
  }
}

void ResultsCommands::Copy() {
  // Each step ignores its own failure.
  try {
    // Cleared first, so that a view with nothing to copy leaves an empty clipboard and not the
    // content of an earlier copy. The separate try lets the copy go ahead even when clearing
    // fails.
    QGuiApplication::clipboard()->clear();
  } catch (const std::exception& e) {
    LogCaught("ResultsCommands.Copy", e);
  }
  try {
    ProgramViews* views = window_.Views();
    if (views == nullptr) return;
    // A kind without a current view, or one not listed here, copies nothing and gives no message.
    switch (program_.App().CurrentView) {
      case eViewPlots:
        if (VelmoraGraph* plot = views->CurrentPlot()) plot->Copy();
        break;
      case eViewReports:
        if (VelmoraReport* report = views->CurrentReport()) report->Copy();
        break;
      case eViewTables:
        if (VelmoraTable* table = views->CurrentTable()) table->Copy();
        break;
      default: break;
    }
  } catch (const std::exception& e) {
    LogCaught("ResultsCommands.Copy", e);
  }
}

bool ResultsCommands::SaveViewAs() {
  MMessage& messages = program_.Messages();
  ProgramViews* views = window_.Views();
  if (views == nullptr) return false;
  const int16_t kind = program_.App().CurrentView;
  // Every kind other than tables and reports counts as a plot. The saving branches below split the
  // kinds the same way, and the two must stay in step or a view would be offered the wrong file
  // types.
  const char* filter = kind == eViewTables ? kSaveTableFilter : kind == eViewReports ? kSaveReportFilter : kSavePlotFilter;
  std::string path, fileName, extension;
  int32_t filterIndex = 0;
  if (!Services::FileNameDialog(windows_, messages, Owner(), eFileDialogExport, filter,
                                program_.Engine().ProjectFolder(), path, filterIndex, fileName, extension))
    return false;
  const std::vector<std::string> extensions = Services::FilterExtensions(filter);
  // A bare name takes the extension of the type it was chosen under.
  if (extension.empty()) {
    // With the PNG type chosen, "lap" becomes "lap.png" and the extension "png". If the path still
    // held no dot, rfind would give npos, npos + 1 wraps to 0 and the whole path would be taken as
    // the extension, which the check below then refuses.
    path = Services::PathWithFilterExtension(path, filter, filterIndex);
    extension = path.substr(path.rfind('.') + 1);
  }
  bool known = false;
  // Any extension of the filter will do, not just the one of the type chosen: "lap.PDF" typed
  // under the PNG type is accepted for a plot.
  for (const std::string& e : extensions) known = known || Lower(extension) == e;
  std::string kinds;
  // Builds the list for the message. For a plot the first pass gives ".png" in quotes and the
  // second appends the word "or" and ".pdf", also in quotes; a table has the single entry ".csv".
  for (const std::string& e : extensions) kinds += (kinds.empty() ? "\"." : " or \".") + e + "\"";
  if (!known) {
    messages.MessageShow("Nothing was saved: this view is saved as " + kinds + ", and the file name " + path +
                             " ends otherwise.",
                         platform::mb::kExclamation, std::string());
    return false;
  }
  // Before anything is written: never over a file the program reads or keeps.
  if (const std::string why = program_.OutputRefusal(path); !why.empty()) {
    messages.MessageShow("Nothing was saved: " + why + ".", platform::mb::kExclamation, std::string());
    return false;
  }
  bool saved = false;
  // A missing view, a false result and an exception all end as saved == false, so one message
  // below serves all three.
  try {
    const QString file = QString::fromStdString(path);
    if (kind == eViewTables) {
      if (VelmoraTable* table = views->CurrentTable()) saved = table->SaveCsv(file);
    } else if (kind == eViewReports) {
      if (VelmoraReport* report = views->CurrentReport()) saved = report->Save(file);
    } else if (VelmoraGraph* plot = views->CurrentPlot()) {
      saved = plot->SavePicture(file);
    }
  } catch (...) {
    saved = false;
  }
  if (!saved)
    messages.MessageShow("The view could not be saved to " + path + ".", platform::mb::kExclamation, std::string());
  return saved;
}

void ResultsCommands::RunModeSwitch(int32_t index) {
  try {
    AppSetting& app = program_.App();
    // Menu index 1 gives mode 2 and any other index gives mode 4; the engine is handed the same
    // value, which keeps the setting and the engine in agreement.
    app.AppMode = index == 1 ? 2 : 4;
    program_.Engine().SetRunMode(app.AppMode);
    // The results of the last run belong to the other mode: no longer shown.
    app.ResultsAvailable = false;
    // Comes after the mode and the availability flag are set, so that the views and the window are
    // redrawn from the new state.
    if (ProgramViews* views = window_.Views()) views->RefreshDisplay(0);
    window_.ResetUI(true);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    try {
      program_.Messages().MessageShow(
          ProcedureErrorText(e.Number(), e.Description(), 0, "mnuAeroType_Click", "Form", "frmMain"),
          platform::mb::kOkOnly, std::string());
    } catch (const std::exception& failed) {
      LogCaught("ResultsCommands.RunModeSwitch", failed);
    }
  }
}

void ResultsCommands::RemoveAllRuns() {
  // The order matters: only memory already freed can be handed back, so the runs are removed
  // before the trim, and the window is reset last, when the history has its final content.
  window_.History().RemoveAllRuns(true);
  GiveBackFreedMemory();
  window_.ResetUI(false);
}

void ResultsCommands::RemoveRun() {
  // The same sequence as RemoveAllRuns, for the selected run alone.
  window_.History().RemoveSelectedRun();
  GiveBackFreedMemory();
  window_.ResetUI(false);
}

void ResultsCommands::GiveBackFreedMemory() {
  // The runs' results and events, many megabytes each, leave free pages inside the heap that the allocator
  // keeps for itself: handed back to the system, a long session's memory falls when runs are removed.
  ::malloc_trim(0);
}

void ResultsCommands::About() {
  // Empty until SetAboutShower is called; calling an empty std::function would throw.
  if (about_) about_();
}

}  // namespace velmoraui
