// The main window's commands, menus and toolbar: the menus as actions and the toolbar, what the command
// state shows of them, the dispatch of the commands by their control names, and the commands on event
// files and the recent files.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "main/MainCommands.h"
#include "mainwindow/ResultsCommands.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMainSizes.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/MousePointer.h"
#include "shell/CMRUFileList.h"
#include "shell/FileKinds.h"
#include "shell/MException.h"
#include "shell/StartMain.h"
#include "shell/widgets/QtMruMenu.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui {

using namespace main_window;

// --- the menus and the toolbar ------------------------------------------------------------------------------

void frmMain::MenuEntry(QMenu* menu, const char* name, const char* caption, const char* shortcut) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(name);
  if (shortcut != nullptr) action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  const std::string command = name;
  connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
  actions_[name] = action;
}

void frmMain::BuildMenus() {
  QMenuBar* bar = menuBar();
  const auto menu = [&](QMenu* parent, const char* name, const char* caption) {
    QMenu* m = parent != nullptr ? parent->addMenu(QString::fromUtf8(caption)) : bar->addMenu(QString::fromUtf8(caption));
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    menus_[name] = m;
    actions_[name] = m->menuAction();
    return m;
  };
  const auto separator = [&](QMenu* m, const char* name) {
    QAction* s = m->addSeparator();
    s->setObjectName(name);
    actions_[name] = s;
  };

  QMenu* file = menu(nullptr, "mnuFile", "&File");
  fileMenu_ = file;
  MenuEntry(file, "mnuFOpenCar", "&Open Event...", "Ctrl+O");
  MenuEntry(file, "mnuFSaveCar", "&Save Event", "Ctrl+S");
  MenuEntry(file, "mnuFSaveCarAs", "Save Event &As...", "Ctrl+Shift+S");
  separator(file, "mnuFSep1");
  MenuEntry(file, "mnuFImport", "&Import...", "Ctrl+I");
  MenuEntry(file, "mnuFExport", "&Export", "Ctrl+E");
  separator(file, "mnuFSep2");
  MenuEntry(file, "mnuFPrint", "&Print...", "Ctrl+P");
  MenuEntry(file, "mnuFSaveViewAs", "Save &View As...");
  // The recent files (separator, eight files, separator), kept by the list, then Exit.
  // The list itself is read when the window initialises; its items keep ahead of Exit.
  mruMenu_ = new QtMruMenu(*file, this);
  mru_ = std::make_unique<CMRUFileList>();
  connect(mruMenu_, &QtMruMenu::Chosen, this, [this](int index) { OpenRecentFile(index); });
  MenuEntry(file, "mnuExit", "E&xit", "Ctrl+Q");

  QMenu* edit = menu(nullptr, "mnuEdit", "&Edit");
  MenuEntry(edit, "mnuEditCopy", "&Copy", "Ctrl+C");

  QMenu* data = menu(nullptr, "mnuData", "&Data");
  MenuEntry(data, "mnuEEvent", "&Event...");
  // The modules' and the components' entries, in the order of the file kinds.
  QMenu* modules = menu(data, "mnuModules", "&Modules");
  QMenu* components = menu(data, "mnuComponents", "&Components");
  for (const FileKind& kind : FileKinds()) {
    if (kind.menu.place == DataMenu::kNone) continue;
    QMenu* place = kind.menu.place == DataMenu::kModules ? modules : components;
    if (kind.menu.separatorBefore != nullptr) separator(place, kind.menu.separatorBefore);
    MenuEntry(place, kind.menu.entry, kind.menu.caption);
  }
  separator(data, "mnuDataSep");
  QMenu* history = menu(data, "mnuDataHistory", "&History");
  MenuEntry(history, "mnuDataHistoryRemoveRun", "Remove &Run");
  MenuEntry(history, "mnuDataHistoryRemoveAllRuns", "Remove &All Runs");
  // The energy entry shows once start-up has taken the energy module.
  actions_["mnuEEnergy"]->setVisible(false);

  QMenu* run = menu(nullptr, "mnuRun", "&Run");
  MenuEntry(run, "mnuAeroType1", "&Manoeuvre Simulation");
  MenuEntry(run, "mnuAeroType2", "&Lap Simulation");
  actions_["mnuAeroType1"]->setCheckable(true);
  actions_["mnuAeroType2"]->setCheckable(true);
  actions_["mnuAeroType2"]->setChecked(true);
  separator(run, "mnuSepMode");
  MenuEntry(run, "mnuParamSweep", "&Parameter Sweep...");
  separator(run, "mnuSepSweep");
  MenuEntry(run, "mnuGo", "&Go", "Ctrl+G");

  QMenu* view = menu(nullptr, "mnuView", "&View");
  MenuEntry(view, "mnuGraph", "&Graphs", "Ctrl+H");
  MenuEntry(view, "mnuTable", "&Tables", "Ctrl+T");
  MenuEntry(view, "mnuReport", "&Reports", "Ctrl+R");
  for (const char* name : {"mnuGraph", "mnuTable", "mnuReport"}) actions_[name]->setCheckable(true);
  separator(view, "mnuSep7");
  MenuEntry(view, "mnuVChannels", "Select &Channels", "Ctrl+L");
  separator(view, "mnuViewSep2");
  MenuEntry(view, "mnuViewShowMarkers", "Show Markers");
  actions_["mnuViewShowMarkers"]->setCheckable(true);
  MenuEntry(view, "mnuZoomIn", "Zoom &In");
  MenuEntry(view, "mnuZoomOutOne", "Zoom &Out One Level");
  MenuEntry(view, "mnuUnzoom", "&Unzoom");
  separator(view, "mnuViewSep");
  MenuEntry(view, "mnuViewTabAdd", "Add Tab");
  MenuEntry(view, "mnuViewTabRemove", "Remove Tab");
  MenuEntry(view, "mnuViewTabRename", "Rename Tab");

  QMenu* tools = menu(nullptr, "mnuOptionsDialog", "&Tools");
  MenuEntry(tools, "mnuChannelProperties", "&Channel Properties...");
  MenuEntry(tools, "mnuShowLog", "&Log");
  MenuEntry(tools, "mnuUnits", "&Units...");
  MenuEntry(tools, "mnuSettings", "&Options...");

  QMenu* help = menu(nullptr, "mnuHelp", "&Help");
  MenuEntry(help, "mnuHTopics", "Help &Topics", "F1");
  separator(help, "mnuSep11");
  MenuEntry(help, "mnuHelpAbout", "&About...");
}

void frmMain::BuildToolbar() {
  toolbar_ = addToolBar("tbToolBar");
  toolbar_->setObjectName("tbToolBar");
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setMinimumHeight(Px(615));
}

void frmMain::ResetMenus() {
  const CommandState state = CommandStateOf(CommandInputsNow());
  for (const auto& [name, entry] : state.entries) {
    if (name == "mnuFMRU") continue;
    const auto it = actions_.find(name);
    if (it == actions_.end()) continue;
    QAction* action = it->second;
    // A menu is disabled on its own widget as well: enabling the window again (after the splash or an
    // event opening) would otherwise enable every menu with it.
    if (const auto menu = menus_.find(name); menu != menus_.end()) menu->second->setEnabled(entry.enabled);
    action->setEnabled(entry.enabled);
    action->setVisible(entry.visible);
    if (action->isCheckable()) action->setChecked(entry.checked);
  }
  // The energy entry is shown only once start-up took the energy module.
  if (program_.Modules().Energy() == nullptr) actions_["mnuEEnergy"]->setVisible(false);
  // The recent files follow the File menu's rule.
  const bool recent = state.Entry("mnuFMRU").enabled;
  for (int32_t i = 1; i <= 8; ++i)
    if (QAction* item = mruMenu_->Item(i)) item->setEnabled(recent);
}

void frmMain::ResetToolbar() {
  const CommandState state = CommandStateOf(CommandInputsNow());
  const int size = state.smallImages ? 16 : 24;
  toolbar_->setIconSize(QSize(size, size));
  toolbar_->setToolButtonStyle(program_.App().ButtonCaptions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
  for (const ButtonState& b : state.buttons) {
    const auto it = toolbarActions_.find(b.key);
    if (it == toolbarActions_.end()) continue;
    QAction* action = it->second;
    action->setEnabled(b.enabled);
    if (action->isCheckable()) action->setChecked(b.pressed);
    action->setIconText(QString::fromStdString(b.caption));
    action->setIcon(Picture(b.key, size));
  }
  // The toolbar repaints with the next paint; no pending messages are run from here.
  toolbar_->update();
}

void frmMain::EnableEnergyMenu() {
  QAction* energy = actions_.at("mnuEEnergy");
  energy->setVisible(true);
  energy->setEnabled(true);
}

QAction* frmMain::Action(const std::string& controlName) const {
  const auto it = actions_.find(controlName);
  return it == actions_.end() ? nullptr : it->second;
}

QAction* frmMain::ToolbarAction(const std::string& key) const {
  const auto it = toolbarActions_.find(key);
  return it == toolbarActions_.end() ? nullptr : it->second;
}

QMenu* frmMain::Menu(const std::string& controlName) const {
  const auto it = menus_.find(controlName);
  return it == menus_.end() ? nullptr : it->second;
}

// --- the commands -------------------------------------------------------------------------------------------

void frmMain::RunCommand(const std::string& name) {
  if (hook_ && hook_(name)) return;
  AppSetting& app = program_.App();
  try {
    if (name == "mnuExit") {
      close();
    } else if (name == "mnuParamSweep") {
      ParamSweepCommand();
    } else if (results_->Run(name)) {
      // a command on the results or the run mode: it reports its own failures
    } else if (name == "mnuFOpenCar") {
      OpenEventCommand();
    } else if (name == "mnuFSaveCar") {
      const std::shared_ptr<velmora::SimEvent> event = program_.Event();
      if (event && !event->Filepath().empty()) {
        if (commands_) commands_->EventSave(event->Filepath());
      } else {
        SaveEventAsCommand();
      }
    } else if (name == "mnuFSaveCarAs") {
      SaveEventAsCommand();
    } else if (name == "mnuEEvent") {
      if (commands_) commands_->RaiseInputEvent();
    } else if (const FileKind* kind = ComponentFileOf(name)) {
      if (commands_) commands_->RaiseInputComponentFile(*kind);
    } else if (name == "mnuShowLog") {
      program_.Engine().LogShow();
    } else if (name == "mnuGraph" || name == "mnuTable" || name == "mnuReport") {
      app.CurrentView = name == "mnuGraph" ? eViewPlots : name == "mnuTable" ? eViewTables : eViewReports;
      ResetUI(false);
    } else if (name == "mnuGo") {
      program_.DoRun();
    } else {
      RunViewCommand(name);
    }
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // The display refresh has reported its failure before it abandoned the command.
    if (e.Number() == kAbandonError) return;
    try {
      program_.Messages().MessageShow(ProcedureErrorText(e.Number(), e.Description(), 0, name + "_Click", "Form", "frmMain"),
                                      platform::mb::kExclamation, std::string());
    } catch (...) {
    }
  }
}

const FileKind* frmMain::ComponentFileOf(const std::string& name) {
  for (const FileKind& kind : FileKinds())
    if (kind.menu.entry != nullptr && name == kind.menu.entry) return &kind;
  return nullptr;
}

void frmMain::OpenEventCommand() {
  if (!commands_) return;
  std::string path, fileName, extension;
  int32_t filterIndex = 0;
  if (!Services::FileNameDialog(windows_, program_.Messages(), this, eFileDialogOpen, kOpenEventFilter,
                                program_.Engine().ProjectFolder(), path, filterIndex, fileName, extension))
    return;
  commands_->FileOpen(path);
}

void frmMain::SaveEventAsCommand() {
  if (!commands_) return;
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  std::string path, fileName, extension;
  int32_t filterIndex = 0;
  if (!Services::FileNameDialog(windows_, program_.Messages(), this, eFileDialogSaveAs, kSaveEventFilter,
                                program_.Engine().ProjectFolder(), path, filterIndex, fileName, extension))
    return;
  commands_->EventSaveAs(path, filterIndex);
}

void frmMain::RecentFileAdd(const std::string& path) {
  if (!mru_ || mruMenu_ == nullptr) return;
  mru_->AddFile(path);
  mru_->ListFiles(*mruMenu_);
}

void frmMain::OpenRecentFile(int32_t index) {
  if (!mru_) return;
  const std::string path = mru_->File(index);
  if (path.empty() || !commands_) return;
  commands_->FileOpen(path);
}

}  // namespace velmoraui
