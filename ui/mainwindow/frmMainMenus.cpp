// The main window's commands, menus and toolbar: every command an object in the window's registry (its
// control name, caption, shortcut and run), the menus and the toolbar built from it, what the command state
// shows of them, and the commands on event files and the recent files.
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
#include "platform/MousePointer.h"
#include "shell/CMRUFileList.h"
#include "shell/FileKinds.h"
#include "shell/StartMain.h"
#include "shell/widgets/QtMruMenu.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui {

using namespace main_window;

std::string SaveEventFilter() {
  return std::string(FileKindOf<velmora::SimEvent>().editor.fileFilter) + "| DUMP files (*.DMP)|*.dmp";
}

// --- the commands -------------------------------------------------------------------------------------------

void frmMain::RegisterCommands() {
  CommandRegistry& r = registry_;
  r.Add({"mnuFOpenCar", "&Open Event...", "Ctrl+O", false, [this] { OpenEventCommand(); }});
  r.Add({"mnuFSaveCar", "&Save Event", "Ctrl+S", false, [this] { SaveEventCommand(); }});
  r.Add({"mnuFSaveCarAs", "Save Event &As...", "Ctrl+Shift+S", false, [this] { SaveEventAsCommand(); }});
  r.Add({"mnuExit", "E&xit", "Ctrl+Q", false, [this] { close(); }});
  r.Add({"mnuEEvent", "&Event...", "", false, [this] {
           if (commands_) commands_->RaiseInputEvent();
         }});
  // Each file kind's Data menu entry: a new file of the kind in the host dialog by itself.
  for (const FileKind& kind : FileKinds()) {
    if (kind.menu.entry == nullptr) continue;
    const FileKind* edited = &kind;
    r.Add({kind.menu.entry, kind.menu.caption, "", false, [this, edited] {
             if (commands_) commands_->RaiseInputComponentFile(*edited);
           }});
  }
  r.Add({"mnuParamSweep", "&Parameter Sweep...", "", false, [this] { ParamSweepCommand(); }});
  r.Add({"mnuGo", "&Go", "Ctrl+G", false, [this] { GoCommand(); }});
  r.Add({"mnuGraph", "&Graphs", "Ctrl+H", true, [this] { ShowViewKind(eViewPlots); }});
  r.Add({"mnuTable", "&Tables", "Ctrl+T", true, [this] { ShowViewKind(eViewTables); }});
  r.Add({"mnuReport", "&Reports", "Ctrl+R", true, [this] { ShowViewKind(eViewReports); }});
  r.Add({"mnuShowLog", "&Log", "", false, [this] { program_.Engine().LogShow(); }});
  results_->Register(r);
  RegisterViewCommands();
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

void frmMain::SaveEventCommand() {
  const std::shared_ptr<velmora::SimEvent> event = program_.Event();
  if (event && !event->Filepath().empty()) {
    if (commands_) commands_->EventSave(event->Filepath());
  } else {
    SaveEventAsCommand();
  }
}

void frmMain::SaveEventAsCommand() {
  if (!commands_) return;
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  std::string path, fileName, extension;
  int32_t filterIndex = 0;
  if (!Services::FileNameDialog(windows_, program_.Messages(), this, eFileDialogSaveAs, SaveEventFilter(),
                                program_.Engine().ProjectFolder(), path, filterIndex, fileName, extension))
    return;
  commands_->EventSaveAs(path, filterIndex);
}

void frmMain::ShowViewKind(int16_t kind) {
  program_.App().CurrentView = kind;
  ResetUI(false);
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

// --- the menus and the toolbar ------------------------------------------------------------------------------

void frmMain::MenuEntry(QMenu* menu, const std::string& name) {
  const Command* command = registry_.Find(name);
  if (command == nullptr) platform::Raise(5, "frmMain.BuildMenus", "There is no command " + name);
  QAction* action = menu->addAction(QString::fromStdString(command->caption));
  action->setObjectName(QString::fromStdString(name));
  if (!command->shortcut.empty()) action->setShortcut(QKeySequence(QString::fromStdString(command->shortcut)));
  action->setCheckable(command->checkable);
  connect(action, &QAction::triggered, this, [this, name] { registry_.Run(name); });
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
  const auto entries = [&](QMenu* m, std::initializer_list<const char*> names) {
    for (const char* name : names) MenuEntry(m, name);
  };

  QMenu* file = menu(nullptr, "mnuFile", "&File");
  fileMenu_ = file;
  entries(file, {"mnuFOpenCar", "mnuFSaveCar", "mnuFSaveCarAs"});
  separator(file, "mnuFSep1");
  entries(file, {"mnuFImport", "mnuFExport"});
  separator(file, "mnuFSep2");
  entries(file, {"mnuFPrint", "mnuFSaveViewAs"});
  // The recent files (separator, eight files, separator), kept by the list, then Exit.
  // The list itself is read when the window initialises; its items keep ahead of Exit.
  mruMenu_ = new QtMruMenu(*file, this);
  mru_ = std::make_unique<CMRUFileList>();
  connect(mruMenu_, &QtMruMenu::Chosen, this, [this](int index) { OpenRecentFile(index); });
  MenuEntry(file, "mnuExit");

  QMenu* edit = menu(nullptr, "mnuEdit", "&Edit");
  MenuEntry(edit, "mnuEditCopy");

  QMenu* data = menu(nullptr, "mnuData", "&Data");
  MenuEntry(data, "mnuEEvent");
  // The modules' and the components' entries, in the order of the file kinds.
  QMenu* modules = menu(data, "mnuModules", "&Modules");
  QMenu* components = menu(data, "mnuComponents", "&Components");
  for (const FileKind& kind : FileKinds()) {
    if (kind.menu.place == DataMenu::kNone) continue;
    QMenu* place = kind.menu.place == DataMenu::kModules ? modules : components;
    if (kind.menu.separatorBefore != nullptr) separator(place, kind.menu.separatorBefore);
    MenuEntry(place, kind.menu.entry);
  }
  separator(data, "mnuDataSep");
  QMenu* history = menu(data, "mnuDataHistory", "&History");
  entries(history, {"mnuDataHistoryRemoveRun", "mnuDataHistoryRemoveAllRuns"});
  // The energy entry shows once start-up has taken the energy module.
  actions_["mnuEEnergy"]->setVisible(false);

  QMenu* run = menu(nullptr, "mnuRun", "&Run");
  entries(run, {"mnuAeroType1", "mnuAeroType2"});
  actions_["mnuAeroType2"]->setChecked(true);
  separator(run, "mnuSepMode");
  MenuEntry(run, "mnuParamSweep");
  separator(run, "mnuSepSweep");
  MenuEntry(run, "mnuGo");

  QMenu* view = menu(nullptr, "mnuView", "&View");
  entries(view, {"mnuGraph", "mnuTable", "mnuReport"});
  separator(view, "mnuSep7");
  MenuEntry(view, "mnuVChannels");
  separator(view, "mnuViewSep2");
  entries(view, {"mnuViewShowMarkers", "mnuZoomIn", "mnuZoomOutOne", "mnuUnzoom"});
  separator(view, "mnuViewSep");
  entries(view, {"mnuViewTabAdd", "mnuViewTabRemove", "mnuViewTabRename"});

  QMenu* tools = menu(nullptr, "mnuOptionsDialog", "&Tools");
  entries(tools, {"mnuChannelProperties", "mnuShowLog", "mnuUnits", "mnuSettings"});

  QMenu* help = menu(nullptr, "mnuHelp", "&Help");
  MenuEntry(help, "mnuHTopics");
  separator(help, "mnuSep11");
  MenuEntry(help, "mnuHelpAbout");
}

void frmMain::BuildToolbar() {
  toolbar_ = addToolBar("tbToolBar");
  toolbar_->setObjectName("tbToolBar");
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setMinimumHeight(Px(615));
}

void frmMain::FillToolbar() {
  // The toolbar's buttons with their keys, separators and tool tips.
  toolbar_->clear();
  toolbarActions_.clear();
  for (const std::string& key : ToolbarLayout()) {
    if (key == "|") {
      toolbar_->addSeparator();
      continue;
    }
    const CommandState state = CommandStateOf(CommandInputsNow());
    const std::string command = state.Button(key).command;
    QAction* action = nullptr;
    if (key == "config") {
      // Options is always available in the menu, but its button follows the Run menu: an action of its own.
      action = new QAction(this);
      connect(action, &QAction::triggered, this, [this] { registry_.Run("mnuSettings"); });
    } else {
      action = actions_.at(command);
    }
    action->setToolTip(QString::fromStdString(ToolbarToolTip(key)));
    toolbar_->addAction(action);
    toolbarActions_[key] = action;
  }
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

}  // namespace velmoraui
