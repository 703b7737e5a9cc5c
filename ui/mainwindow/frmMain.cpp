// The main window.
#include "mainwindow/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "control/SimControl.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/VelmoraEventTree.h"
#include "editors/framework/frmInput.h"
#include "event/SimEvent.h"
#include "vehicle/Chassis.h"
#include "main/MainCommands.h"
#include "sweeps/window/frmSweep.h"
#include "mainwindow/ResultsCommands.h"
#include "platform/MessageSink.h"
#include "platform/MousePointer.h"
#include "platform/Settings.h"
#include "platform/Variant.h"
#include "results/ReportBuilder.h"
#include "results/view/CViewManager.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "results/dialogs/frmImportTrack.h"
#include "results/view/ProgramViews.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraHistory.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "results/view/VelmoraTrackMap.h"
#include "shell/CMRUFileList.h"
#include "shell/MException.h"
#include "shell/ProgramVersion.h"
#include "shell/StartMain.h"
#include "shell/widgets/QtMruMenu.h"
#include "shell/widgets/WindowServices.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "utilities/CLog.h"

namespace velmoraui {

namespace {

constexpr const char* kWindowSettings = "WindowSettings";
constexpr const char* kGridLayoutMain = "GridLayoutMain";
constexpr const char* kGridLayoutOutput = "GridLayoutOutput";
// Designed and default sizes [twips].
constexpr int kDefaultWidth = 11800;
constexpr int kDefaultHeight = 8300;
constexpr int kEventRowHeight = 2550;
constexpr int kLapInfoHeight = 840;
constexpr int kTrackMapRowHeight = 2550;
constexpr int kRunLogHeight = 2000;
constexpr int kLeftColumnWidth = 2490;
constexpr int kOutputWidth = 9465;
constexpr int kViewRowHeight = 6750;
constexpr int kWarningPanelWidth = 400;
constexpr int kStatusPanelMin = 2540;
constexpr int kTimePanelMin = 1235;

int Px(int twips) { return twips / kMainTwipsPerPixel; }

/// The pictures by key: a small coloured plate with the key's first letter (the artwork is ours to choose).
QIcon DrawKeyPicture(const std::string& key, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (key == "lighton" || key == "lightoff") {
    painter.setBrush(key == "lighton" ? QColor(220, 30, 30) : QColor(150, 150, 150));
    painter.setPen(QColor(60, 60, 60));
    painter.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return QIcon(pixmap);
  }
  const std::size_t hash = std::hash<std::string>{}(key);
  const QColor colour = QColor::fromHsv(static_cast<int>(hash % 360), 120, 200);
  painter.setBrush(colour);
  painter.setPen(colour.darker(150));
  painter.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 3, 3);
  painter.setPen(Qt::black);
  QFont font = painter.font();
  font.setPixelSize(std::max(6, size * 2 / 3));
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar::fromLatin1(key.empty() ? '?' : key[0])).toUpper());
  return QIcon(pixmap);
}

/// A stored placement value [twips] as a 32-bit whole number; `fallback` when missing or unreadable.
int32_t StoredPlacement(const char* key, int32_t fallback) {
  try {
    if (!platform::HasSetting(kSettingsApplication, kWindowSettings, key)) return fallback;
    const std::string text = platform::GetSetting(kSettingsApplication, kWindowSettings, key, "");
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    if (used == 0 || !std::isfinite(value)) return fallback;
    const double clamped = std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(std::lround(clamped));
  } catch (...) {
    return fallback;
  }
}

/// The two states of a splitter pair as one text: each state in base 64, joined by ";".
std::string JoinStates(const QSplitter& first, const QSplitter* second) {
  std::string text = first.saveState().toBase64().toStdString();
  if (second != nullptr) text += ";" + second->saveState().toBase64().toStdString();
  return text;
}

/// Gives the splitters the states of a text made by JoinStates; when any part is refused, every splitter
/// gets back the state it had, so a damaged text leaves the layout whole.
bool RestoreStates(const std::string& text, QSplitter& first, QSplitter* second) {
  if (text.empty()) return false;
  const std::size_t cut = text.find(';');
  if ((second != nullptr) != (cut != std::string::npos)) return false;
  const QByteArray a = QByteArray::fromBase64(QByteArray::fromStdString(text.substr(0, cut)),
                                              QByteArray::AbortOnBase64DecodingErrors);
  const QByteArray b = second != nullptr ? QByteArray::fromBase64(QByteArray::fromStdString(text.substr(cut + 1)),
                                                                  QByteArray::AbortOnBase64DecodingErrors)
                                         : QByteArray();
  if (a.isEmpty() || (second != nullptr && b.isEmpty())) return false;
  const QByteArray keepFirst = first.saveState();
  const QByteArray keepSecond = second != nullptr ? second->saveState() : QByteArray();
  bool ok = first.restoreState(a);
  if (ok && second != nullptr) ok = second->restoreState(b);
  // A state for another number of panes restores but lays the grid out wrongly: refused too.
  if (ok && (first.count() != 2 || (second != nullptr && second->count() != 3))) ok = false;
  if (!ok) {
    first.restoreState(keepFirst);
    if (second != nullptr) second->restoreState(keepSecond);
  }
  return ok;
}

/// The host dialog frmInput as the commands' editor host.
class DialogEditors final : public EditorHost {
public:
  DialogEditors(editors::EditorEnvironment& env, QWidget* owner) : env_(env), owner_(owner) {}
  EditOutcome Raise(velmora::DataComponent& object, int32_t position, int32_t inputMode) override {
    editors::frmInput dialog(env_, owner_);
    dialog.Raise(object, position, inputMode);
    EditOutcome outcome;
    outcome.edited = dialog.WasEdited();
    // In module mode the user may have opened another file: the caller holds that object from now on.
    outcome.replacement = dialog.TakeOpenedObject();
    return outcome;
  }

private:
  editors::EditorEnvironment& env_;
  QPointer<QWidget> owner_;
};

}  // namespace

frmMain::frmMain(StartMain& program, WindowServices& windows, QWidget* parent)
    : QMainWindow(parent), program_(program), windows_(windows) {
  setObjectName("frmMain");
  setWindowTitle("Sim");
  resize(Px(12195), Px(9885));
  BuildMenus();
  BuildToolbar();
  BuildStatusBar();
  BuildPanes();
  results_ = std::make_unique<ResultsCommands>(*this, program_, windows_);
  tmrTimer_.setInterval(3000);
  connect(&tmrTimer_, &QTimer::timeout, this, &frmMain::AutoRunTick);
  otherShown_ = [this] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != this && w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w)) return true;
    return false;
  };
}

frmMain::~frmMain() {
  // The view managers hold pages of the tab widgets: they go first.
  views_.reset();
  plots_.reset();
  reports_.reset();
  tables_.reset();
}

// --- building -------------------------------------------------------------------------------------------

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
  QMenu* modules = menu(data, "mnuModules", "&Modules");
  MenuEntry(modules, "mnuEAero", "&Aerodynamic...");
  MenuEntry(modules, "mnuEChassis", "&Chassis...");
  MenuEntry(modules, "mnuEEngine", "&Engine...");
  MenuEntry(modules, "mnuEEnergy", "Ene&rgy...");
  MenuEntry(modules, "mnuEGears", "&Gearbox...");
  MenuEntry(modules, "mnuESuspension", "&Suspension...");
  MenuEntry(modules, "mnuETyreset", "T&yre Set...");
  separator(modules, "mnuSep4");
  MenuEntry(modules, "mnuEEnvironment", "E&nvironment...");
  MenuEntry(modules, "mnuETrack", "&Track...");
  QMenu* components = menu(data, "mnuComponents", "&Components");
  MenuEntry(components, "mnuETrim", "&Aero Trim...");
  MenuEntry(components, "mnuEAeroVar", "Aero &Variable...");
  MenuEntry(components, "mnueBump", "&Bump Rubber...");
  MenuEntry(components, "mnuESuspensionCharacteristics", "&Suspension Variable...");
  MenuEntry(components, "mnuESuspensionInventory", "Suspension &Inventory...");
  MenuEntry(components, "mnuETrackProfile", "Track &Profile...");
  MenuEntry(components, "mnueTyres", "&Tyre...");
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

void frmMain::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("staStatusBar");
  bar->setSizeGripEnabled(false);
  bar->setMinimumHeight(Px(330));
  struct Row {
    const char* key;
    const char* toolTip;
    int minimum;
  };
  const Row rows[] = {{"status", "General status messages", kStatusPanelMin},
                      {"time", "Last lap time", kTimePanelMin},
                      {"speed", "Last average speed", kTimePanelMin},
                      {"projectfolder", "Project Folder", 0},
                      {"warning", "", kWarningPanelWidth}};
  for (const Row& row : rows) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QString("panel-") + row.key);
    panel->setTextFormat(Qt::PlainText);
    panel->setToolTip(QString::fromUtf8(row.toolTip));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (row.minimum > 0) panel->setMinimumWidth(Px(row.minimum));
    if (std::string(row.key) == "status") bar->addWidget(panel, 1);
    else bar->addPermanentWidget(panel);
    panel->installEventFilter(this);
    panels_[row.key] = panel;
  }
  QLabel* warning = panels_["warning"];
  warning->setFixedWidth(Px(kWarningPanelWidth));
  warning->setAlignment(Qt::AlignCenter);
}

void frmMain::BuildPanes() {
  elaMain_ = new QSplitter(Qt::Horizontal, this);
  elaMain_->setObjectName("elaMain");
  elaMain_->setChildrenCollapsible(false);
  setCentralWidget(elaMain_);

  elaLeft_ = new QSplitter(Qt::Vertical, elaMain_);
  elaLeft_->setObjectName("elaMainLeft");
  elaLeft_->setChildrenCollapsible(false);

  tabEvent_ = new QTabWidget(elaLeft_);
  tabEvent_->setObjectName("tabEvent");
  eventTree_ = new editors::VelmoraEventTree(program_.App());
  eventTree_->setObjectName("VelmoraEventTree1");
  history_ = new VelmoraHistory(program_.History());
  history_->setObjectName("VelmoraHistory1");
  tabEvent_->addTab(eventTree_, "Current");
  tabEvent_->addTab(history_, "History");

  // The lap information, with the description label in the same place behind it.
  lapInfoPlace_ = new QStackedWidget(elaLeft_);
  picLapInfo_ = new QWidget;
  picLapInfo_->setObjectName("picLapInfo");
  picLapInfo_->setAutoFillBackground(true);
  auto* lapRow = new QHBoxLayout(picLapInfo_);
  lapRow->setContentsMargins(4, 2, 4, 2);
  const auto label = [](const char* name, const char* text, double points, bool bold) {
    auto* l = new QLabel(QString::fromUtf8(text));
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    QFont font(bold ? QString() : QString("Arial"));
    if (bold) font = QApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    l->setFont(font);
    return l;
  };
  const auto box = [&](QLabel*& caption, const char* captionName, const char* captionText, QLabel*& value,
                       const char* valueName, QLabel*& delta, const char* deltaName) {
    auto* b = new QWidget;
    auto* column = new QVBoxLayout(b);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    caption = label(captionName, captionText, 8.25, true);
    value = label(valueName, "", 9.75, false);
    delta = label(deltaName, "", 8.25, false);
    caption->hide();
    auto* values = new QHBoxLayout;
    values->addWidget(value);
    values->addWidget(delta);
    values->addStretch(1);
    column->addWidget(caption);
    column->addLayout(values);
    return b;
  };
  QWidget* picLapTime = box(labLapTimeCaption_, "labLapTimeCaption", "Lap time:", labLapTime_, "labLapTime",
                            labLaptimeDelta_, "labLaptimeDelta");
  picLapTime->setObjectName("picLapTime");
  QWidget* picLapSpeed = box(labAverageSpeedCaption_, "labAverageSpeedCaption", "Mean speed:", labAverageSpeed_,
                             "labAverageSpeed", labAverageSpeedDelta_, "labAverageSpeedDelta");
  picLapSpeed->setObjectName("picLapSpeed");
  lapRow->addWidget(picLapTime, 1);
  lapRow->addWidget(picLapSpeed, 1);
  labDescription_ = new QLabel;
  labDescription_->setObjectName("labDescription");
  labDescription_->setTextFormat(Qt::PlainText);
  labDescription_->setFrameStyle(QFrame::Box);
  labDescription_->setWordWrap(true);
  lapInfoPlace_->addWidget(picLapInfo_);
  lapInfoPlace_->addWidget(labDescription_);
  lapInfoPlace_->setCurrentWidget(picLapInfo_);

  trackMap_ = new VelmoraTrackMap(elaLeft_);
  trackMap_->setObjectName("VelmoraTrackMap1");

  elaOutput_ = new QSplitter(Qt::Vertical, elaMain_);
  elaOutput_->setObjectName("elaOutput");
  elaOutput_->setChildrenCollapsible(false);
  viewArea_ = new QWidget(elaOutput_);
  auto* stack = new QVBoxLayout(viewArea_);
  stack->setContentsMargins(0, 0, 0, 0);
  for (auto [tabs, name] : {std::pair{&tabPlot_, "tabPlot"}, std::pair{&tabTable_, "tabTable"},
                            std::pair{&tabReport_, "tabReport"}}) {
    *tabs = new QTabWidget(viewArea_);
    (*tabs)->setObjectName(name);
    (*tabs)->hide();
    stack->addWidget(*tabs);
  }
  txtLog_ = new QPlainTextEdit(elaOutput_);
  txtLog_->setObjectName("txtLog");
  txtLog_->setReadOnly(true);
  txtLog_->setUndoRedoEnabled(false);
  txtLog_->setLineWrapMode(QPlainTextEdit::NoWrap);

  elaMain_->setSizes({Px(kLeftColumnWidth), Px(kOutputWidth)});
  elaLeft_->setSizes({Px(kEventRowHeight), Px(kLapInfoHeight), Px(kTrackMapRowHeight)});
  elaOutput_->setSizes({Px(kViewRowHeight), Px(kRunLogHeight)});
  elaMain_->setStretchFactor(1, 1);
  elaLeft_->setStretchFactor(0, 1);
  elaLeft_->setStretchFactor(2, 1);
  elaOutput_->setStretchFactor(0, 1);

  // The pane layout events: the lap information keeps its height, and the panes are reset (once).
  connect(elaLeft_, &QSplitter::splitterMoved, this, [this] {
    LapInfoRowBack();
    ScheduleLayoutReset();
  });
  connect(elaMain_, &QSplitter::splitterMoved, this, [this] { ScheduleLayoutReset(); });
  connect(elaOutput_, &QSplitter::splitterMoved, this, [this] { ScheduleLayoutReset(); });
}

const QIcon& frmMain::Picture(const std::string& key, int size) {
  const auto at = std::make_pair(key, size);
  auto it = pictures_.find(at);
  if (it == pictures_.end()) it = pictures_.emplace(at, DrawKeyPicture(key, size)).first;
  return it->second;
}

void frmMain::LapInfoRowBack() {
  QList<int> sizes = elaLeft_->sizes();
  if (sizes.size() != 3) return;
  const int want = Px(kLapInfoHeight);
  const int change = sizes[1] - want;
  if (change == 0) return;
  sizes[1] = want;
  sizes[2] += change;
  if (sizes[2] < 1) {
    sizes[0] += sizes[2] - 1;
    sizes[2] = 1;
  }
  elaLeft_->setSizes(sizes);
}

void frmMain::ScheduleLayoutReset() {
  if (layoutResetPending_) return;
  layoutResetPending_ = true;
  QTimer::singleShot(0, this, [this] {
    layoutResetPending_ = false;
    try {
      ResetUI(true);
      // The reset's redraw joins this one.
      if (redrawPending_) Redraw();
    } catch (...) {
    }
  });
}

// --- initialisation ---------------------------------------------------------------------------------------

void frmMain::Initialise() {
  const auto step = [](const auto& work) {
    try {
      work();
    } catch (...) {
      // Each step stands alone: what failed keeps its designed state.
    }
  };
  step([this] {
    // The recent files: eight entries between separators, from the stored list.
    mru_->Initialise(*mruMenu_, 8, true, std::string());
    mru_->ListFiles(*mruMenu_);
  });
  step([this] {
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
        connect(action, &QAction::triggered, this, [this] { RunCommand("mnuSettings"); });
      } else {
        action = actions_.at(command);
      }
      action->setToolTip(QString::fromStdString(ToolbarToolTip(key)));
      toolbar_->addAction(action);
      toolbarActions_[key] = action;
    }
  });
  step([this] {
    setWindowTitle(QString::fromStdString(program_.App().ProductName + version::kComments + " " + ProgramVersionText()));
  });
  step([this] { ApplyPlacement(); });
  step([this] { ApplyStoredLayouts(); });
  step([this] { tabEvent_->setCurrentIndex(0); });
  step([this] { BindEngineEvents(); });
  step([this] { CreateViewManagers(); });
  step([this] { BindControlEvents(); });
  step([this] {
    editorEnv_ = std::make_unique<editors::EditorEnvironment>(editors::EditorEnvironment{
        program_.Messages(), program_.App(), windows_, program_.Engine().Services(),
        [this] { return program_.Engine().ProjectFolder(); },
        [this](bool track) { ResetUI(track); },
        [this] { return program_.Event() && program_.Event()->AltTyreUse(); },
        [this] { return program_.Engine().AltTyreInterfaceVersion(); }, {},
        // No event, no drive type: the editor shows none.
        [this] { return program_.Event() ? program_.Event()->ChassisModule().DriveType() : int32_t{-1}; }});
    // The event editor's external model rows: library 0 aero, 1 engine, 2 tyre, 3 generic.
    editorEnv_->externalAvailable = [this](int32_t library) {
      const velmora::SimControl& engine = program_.Engine();
      switch (library) {
        case 0: return engine.AltAeroAvailable();
        case 1: return engine.AltEngineAvailable();
        case 2: return engine.AltTyreAvailable();
        case 3: return engine.ExtGenericAvailable();
        default: return false;
      }
    };
    editorEnv_->externalIdent = [this](int32_t library) {
      const velmora::SimControl& engine = program_.Engine();
      switch (library) {
        case 0: return engine.AltAeroIdent();
        case 1: return engine.AltEngineIdent();
        case 2: return engine.AltTyreIdent();
        case 3: return engine.ExtGenericIdent();
        default: return std::string();
      }
    };
    // A swept variable's channel gets its own display scale again.
    editorEnv_->clearScaleLink = [this](const std::string& channel) {
      COutputChannels& channels = program_.Channels();
      if (channels.Exists(channel)) channels.Item(channel)->SetSameAs("");
    };
    // The track editor's import: the dialog shown modally over this window for the track being edited.
    editorEnv_->importTrack = [this](velmora::Track& track) {
      ResultsDialogServices services(windows_, &program_.Messages());
      frmImportTrack dialog(program_.Engine().Units(), services, this);
      dialog.Raise(track);
    };
    editorEnv_->eventLoadedRefresh = [this] {
      if (views_ != nullptr && program_.Event()) views_->EventLoadedRefresh(program_.Event()->AltEngineUse());
    };
    ownEditors_ = std::make_unique<DialogEditors>(*editorEnv_, this);
    if (editors_ == nullptr) editors_ = ownEditors_.get();
    commands_ = std::make_unique<MainCommands>(program_, *editors_, *mru_, *mruMenu_);
  });
  initialised_ = true;
  step([this] { ResetUI(false); });
}

void frmMain::SetAboutShower(std::function<void()> shower) { results_->SetAboutShower(std::move(shower)); }

void frmMain::SetEditorHost(EditorHost* editors) {
  editors_ = editors != nullptr ? editors : ownEditors_.get();
  if (editors_ != nullptr && mru_ && mruMenu_ != nullptr)
    commands_ = std::make_unique<MainCommands>(program_, *editors_, *mru_, *mruMenu_);
}

void frmMain::ApplyPlacement() {
  const int32_t left = StoredPlacement("MainLeft", 0);
  const int32_t top = StoredPlacement("MainTop", 0);
  const int32_t width = StoredPlacement("MainWidth", kDefaultWidth);
  const int32_t height = StoredPlacement("MainHeight", kDefaultHeight);
  QRect frame(left / kMainTwipsPerPixel, top / kMainTwipsPerPixel, std::max(1, width / kMainTwipsPerPixel),
              std::max(1, height / kMainTwipsPerPixel));
  // A placement from another arrangement of screens: on the screen nearest to it, and no larger.
  QRect area(0, 0, 1024, 768);
  bool onScreen = false;
  long long best = -1;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect a = screen->availableGeometry();
    if (a.intersects(frame)) {
      area = a;
      onScreen = true;
      break;
    }
    const long long dx = std::max({0LL, static_cast<long long>(a.left()) - frame.right(), static_cast<long long>(frame.left()) - a.right()});
    const long long dy = std::max({0LL, static_cast<long long>(a.top()) - frame.bottom(), static_cast<long long>(frame.top()) - a.bottom()});
    if (best < 0 || dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      area = a;
    }
  }
  frame.setWidth(std::min(frame.width(), area.width()));
  frame.setHeight(std::min(frame.height(), area.height()));
  if (!onScreen || !area.contains(frame.topLeft())) {
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
  }
  resize(frame.size());
  move(frame.topLeft());
}

void frmMain::ApplyStoredLayouts() {
  SetMainLayoutText(platform::GetSetting(kSettingsApplication, kWindowSettings, kGridLayoutMain, ""));
  SetOutputLayoutText(platform::GetSetting(kSettingsApplication, kWindowSettings, kGridLayoutOutput, ""));
}

std::string frmMain::MainLayoutText() const { return JoinStates(*elaMain_, elaLeft_); }
std::string frmMain::OutputLayoutText() const { return JoinStates(*elaOutput_, nullptr); }

bool frmMain::SetMainLayoutText(const std::string& text) {
  if (!RestoreStates(text, *elaMain_, elaLeft_)) return false;
  LapInfoRowBack();
  return true;
}

bool frmMain::SetOutputLayoutText(const std::string& text) {
  if (text.empty() || text.find(';') != std::string::npos) return false;
  const QByteArray state =
      QByteArray::fromBase64(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
  if (state.isEmpty()) return false;
  const QByteArray keep = elaOutput_->saveState();
  if (!elaOutput_->restoreState(state) || elaOutput_->count() != 2) {
    elaOutput_->restoreState(keep);
    return false;
  }
  return true;
}

void frmMain::BindEngineEvents() {
  velmora::SimControl& engine = program_.Engine();
  QPointer<frmMain> self(this);
  engine.StatusMessage.Subscribe([self](const std::string& text) {
    if (!self) return;
    self->StatusMessage(text);
    if (self->sweep_ && self->program_.App().Sweeping) self->sweep_->DisplayRunStatus(text);
  });
  // While a sweep runs, the run's progress goes to the sweep window (the progress window is not shown).
  engine.RunProgress.Subscribe([self](double percent) {
    if (self && self->sweep_ && self->program_.App().Sweeping) self->sweep_->DisplayRunProgress(percent);
  });
  engine.TrackPosition.Subscribe([self](int32_t segment) {
    if (!self) return;
    try {
      self->trackMap_->DrawCursor(trackmap::kNoDistance, segment);
    } catch (...) {
      // The cursor's drawing ignores its own failures.
    }
  });
  // The track module's status texts: bound to the event's track module at every reset, as the event may
  // have been replaced.
}

void frmMain::CreateViewManagers() {
  COutputChannels& channels = program_.Channels();
  velmora::UnitsConverter& units = program_.Units();
  const auto folder = [this] { return program_.Engine().SettingsFolder(); };
  // Every tab's display control reports its clicks and mouse moves to the window as it is made.
  const auto bound = [this](QWidget* control) {
    BindDisplayControl(control);
    return control;
  };
  plots_ = std::make_unique<CViewManager>(
      *tabPlot_, [&channels, &units, bound] { return bound(new VelmoraGraph(channels, units)); }, std::string(),
      channels, folder);
  reports_ = std::make_unique<CViewManager>(
      *tabReport_, [&channels, &units, bound] { return bound(new VelmoraReport(channels, units)); }, "report",
      channels, folder);
  tables_ = std::make_unique<CViewManager>(
      *tabTable_, [&channels, &units, bound] { return bound(new VelmoraTable(channels, units)); }, "table", channels,
      folder);
  for (CViewManager* m : {plots_.get(), reports_.get(), tables_.get()}) {
    m->Init();
    m->SetReporter([this](const std::string& procedure, const platform::Error& error) {
      program_.Messages().Report(procedure, "There was an error with the view definitions", std::string(), eSevWarning,
                                 &error);
    });
    connect(m, &CViewManager::RefreshRequested, this, [this] { ScheduleRedraw(); });
  }
  views_ = std::make_unique<ProgramViews>(
      *plots_, *reports_, *tables_, channels,
      ProgramViews::Program{
          program_.App(), [this]() -> const platform::DoubleArray& { return program_.Results(); },
          [this]() -> const platform::DoubleArray& { return program_.Reference(); },
          [this] { return program_.Event() ? program_.Event()->RPVariable() : 0; },
          [this] {
            ReportContext context;
            context.runMode = program_.App().AppMode;
            context.statisticsOnly = program_.App().ReportStatisticsOnly;
            context.projectFolder = program_.Engine().ProjectFolder();
            if (program_.Event()) context.modules = ReportModulesOf(*program_.Event());
            return context;
          },
          [this](const std::string& source, const std::string& condition, const std::string& extra, int32_t severity,
                 const platform::Error* error) { program_.Messages().Report(source, condition, extra, severity, error); }});
}

// --- command state ----------------------------------------------------------------------------------------

CommandInputs frmMain::CommandInputsNow() const {
  CommandInputs in = CommandInputs::Of(program_.App());
  in.historyHasSelection = history_->SelectedRun() != nullptr;
  in.historyRunCount = history_->RunCount();
  if (views_) {
    if (const VelmoraGraph* plot = views_->CurrentPlot()) in.plotShowsMarkers = plot->ShowMarkers();
    if (const CViewManager* manager = views_->CurrentViewMgr()) {
      in.currentTabIndex = manager->CurrentViewIndex();
      in.plotSupportsZoom = manager->CurrentView().SupportsZoom();
    }
  }
  return in;
}

void frmMain::ResetUI(bool abResetTrackMap) {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  ResetMenus();
  ResetToolbar();
  if (program_.Event()) {
    editors::VelmoraEventTree::ImageList images;
    for (const char* key : {"aero n", "aero y", "aerotrim y", "aerotrim n", "chassis n", "chassis y", "engine y",
                            "engine n", "flag n", "flag y", "gear y", "gear n", "env y", "env n", "susp n", "susp y",
                            "suspvar n", "suspvar y", "track y", "track n", "tyres y", "tyres n", "contour n",
                            "contour y", "bump n", "bump y", "bump x", "import", "export", "energy n", "energy y", "lt"})
      images[key] = Picture(key, 16);
    eventTree_->Reset(images, *program_.Event());
  }
  {
    bool save = program_.App().SaveHistoryToDisk;
    history_->ResetHistory(save);
    program_.App().SaveHistoryToDisk = save;
  }
  ResetStatusBar();
  ResetPanes();
  // The track module's status texts reach the status panel; the event's module may be another by now.
  if (velmora::Track* track = program_.Modules().Track()) {
    if (trackBound_ != track) {
      trackBound_ = track;
      QPointer<frmMain> self(this);
      track->StatusMessageChange.Subscribe([self, track](const std::string& text) {
        if (self && self->program_.Modules().Track() == track) self->StatusMessage(text);
      });
    }
  }
  // A track without segments (no event yet) has no map to draw.
  if (abResetTrackMap && program_.Modules().Track() != nullptr && program_.Modules().Track()->SegmentCount() > 0) {
    velmora::Track& track = *program_.Modules().Track();
    trackMap_->Init(track.SegmentDataTable(), track.StartSegment(track.StartElement()));
    trackMap_->DrawTrackMap(true);
    if (const velmora::Environment* env = program_.Modules().Environment(); env != nullptr && std::fabs(env->WindSpeed()) > 0)
      trackMap_->DrawWindDirection(env->WindDirection());
  }
  ScheduleRedraw();
  const AppSetting& app = program_.App();
  timerInterval_ = AutoRunTimerInterval(app.AutoRun, app.AutoRunPeriod, app.AutoRunning, timerInterval_);
  ApplyTimer();
  // A close asked for during the run goes ahead now that the run has returned.
  if (closePending_ && !app.Running && !app.AutoRunning && !app.Sweeping)
    QTimer::singleShot(0, this, [this] {
      if (closePending_) close();
    });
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

void frmMain::ResetPanes() {
  const CommandState state = CommandStateOf(CommandInputsNow());
  const PaneState& p = state.panes;
  for (auto [tabs, kind] : {std::pair{tabPlot_, eViewPlots}, std::pair{tabTable_, eViewTables},
                            std::pair{tabReport_, eViewReports}}) {
    tabs->setVisible(p.visibleTabSet == kind);
    if (p.visibleTabSet == kind) tabs->setEnabled(p.tabSetEnabled);
  }
  eventTree_->setVisible(p.eventTreeVisible);
  trackMap_->setVisible(p.trackMapVisible);
  history_->setEnabled(p.historyEnabled);
}

void frmMain::EnableAutoRunTimer() {
  timerEnabled_ = true;
  ApplyTimer();
}

void frmMain::ApplyTimer() {
  // A timer ticks while it is enabled and its interval is above 0.
  if (!timerEnabled_ || timerInterval_ <= 0) {
    tmrTimer_.stop();
    return;
  }
  if (tmrTimer_.interval() != timerInterval_) tmrTimer_.setInterval(timerInterval_);
  if (!tmrTimer_.isActive()) tmrTimer_.start();
}

void frmMain::EnableEnergyMenu() {
  QAction* energy = actions_.at("mnuEEnergy");
  energy->setVisible(true);
  energy->setEnabled(true);
}

// --- layout, status bar -------------------------------------------------------------------------------

void frmMain::ResetGrids() {
  try {
    platform::DeleteSetting(kSettingsApplication, kWindowSettings, kGridLayoutMain);
  } catch (...) {
  }
  try {
    platform::DeleteSetting(kSettingsApplication, kWindowSettings, kGridLayoutOutput);
  } catch (...) {
  }
  // The rows get their default heights; what is left over goes to the rows around them.
  const auto total = [](const QSplitter& grid) {
    int sum = 0;
    for (int size : grid.sizes()) sum += size;
    return sum;
  };
  const int leftTotal = std::max(1, total(*elaLeft_));
  const int fixed = Px(kEventRowHeight) + Px(kLapInfoHeight) + Px(kTrackMapRowHeight);
  const int spare = std::max(0, leftTotal - fixed);
  elaLeft_->setSizes({Px(kEventRowHeight) + spare / 2, Px(kLapInfoHeight), Px(kTrackMapRowHeight) + spare - spare / 2});
  const int outputTotal = std::max(1, total(*elaOutput_));
  elaOutput_->setSizes({std::max(1, outputTotal - Px(kRunLogHeight)), Px(kRunLogHeight)});
  ResetUI(true);
}

void frmMain::ResetStatusBar() {
  const bku::CLog* log = program_.StartupLog();
  const bool exceptions = log != nullptr && log->LogContainsExceptions();
  QLabel* warning = panels_.at("warning");
  warning->setPixmap(Picture(exceptions ? "lighton" : "lightoff", 16).pixmap(16, 16));
  warning->setProperty("picture", exceptions ? "lighton" : "lightoff");
  warning->setFixedWidth(Px(kWarningPanelWidth));
  warning->setVisible(true);
  const std::string folder = program_.HasEngine() ? program_.Engine().ProjectFolder() : std::string();
  panels_.at("projectfolder")->setText(QString::fromStdString(folder + "   "));
}

void frmMain::StatusMessage(const std::string& asMessage) {
  panels_.at("status")->setText(QString::fromStdString(asMessage));
}

void frmMain::ZoomReset() {
  if (!plots_ || plots_->Count() == 0) return;
  if (auto* plot = qobject_cast<VelmoraGraph*>(plots_->View(0).DisplayControl())) plot->ZoomOut(true);
}

std::optional<WindowPlacement> frmMain::Placement() const {
  if (isMaximized() || isMinimized()) return std::nullopt;
  const QRect g = geometry();
  WindowPlacement p;
  p.left = static_cast<float>(static_cast<int64_t>(g.x()) * kMainTwipsPerPixel);
  p.top = static_cast<float>(static_cast<int64_t>(g.y()) * kMainTwipsPerPixel);
  p.width = static_cast<float>(static_cast<int64_t>(g.width()) * kMainTwipsPerPixel);
  p.height = static_cast<float>(static_cast<int64_t>(g.height()) * kMainTwipsPerPixel);
  return p;
}

void frmMain::ShowLapTime(const LapTimeReadout& r) {
  const auto colour = [](QLabel* label, const Rgb& c) {
    label->setStyleSheet(QString("color: rgb(%1,%2,%3)").arg(c.red).arg(c.green).arg(c.blue));
  };
  labLapTimeCaption_->show();
  labAverageSpeedCaption_->show();
  labLapTime_->setText(QString::fromStdString(r.lapTime));
  labLaptimeDelta_->setText(r.hasLapTimeDelta ? QString::fromStdString(r.lapTimeDelta) : QString());
  colour(labLaptimeDelta_, r.lapTimeDeltaColour);
  labAverageSpeed_->setText(QString::fromStdString(r.meanSpeed));
  labAverageSpeedDelta_->setText(r.hasMeanSpeedDelta ? QString::fromStdString(r.meanSpeedDelta) : QString());
  colour(labAverageSpeedDelta_, r.meanSpeedDeltaColour);
  panels_.at("time")->setText(QString::fromStdString(r.lapTime));
  panels_.at("speed")->setText(QString::fromStdString(r.meanSpeedStatus));
}

// --- the engine's events --------------------------------------------------------------------------------

void frmMain::LogMessage(const std::string& asLogMessage, int32_t aeLogAction) {
  if (aeLogAction == bku::logDiagnostic) return;
  try {
    // One block per line at the end: constant time per line, the text never rebuilt.
    QTextCursor end(txtLog_->document());
    end.movePosition(QTextCursor::End);
    if (!txtLog_->document()->isEmpty()) end.insertBlock();
    end.insertText(QString::fromStdString(asLogMessage));
    // The caret after the last character, so that the box shows the newest line.
    txtLog_->setTextCursor(end);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    try {
      program_.Messages().MessageShow(
          ProcedureErrorText(e.Number(), e.Description(), 0, "moSimController_LogMessage", "Form", "frmMain"),
          platform::mb::kExclamation, std::string());
    } catch (...) {
    }
  }
}

void frmMain::ClearRunLog() { txtLog_->clear(); }

void frmMain::AutoRunTick() {
  if (!AutoRunPollDue(program_.App(), otherShown_ && otherShown_())) return;
  program_.AutoRunPoll();
  try {
    ResetUI(false);
  } catch (...) {
  }
}

// --- commands ---------------------------------------------------------------------------------------------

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

QLabel* frmMain::Panel(const std::string& key) const {
  const auto it = panels_.find(key);
  return it == panels_.end() ? nullptr : it->second;
}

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
    } else if (const std::optional<EComponentFile> kind = ComponentFileOf(name)) {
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

std::optional<EComponentFile> frmMain::ComponentFileOf(const std::string& name) {
  static const std::map<std::string, EComponentFile> kEntries = {
      {"mnuEAero", eComponentAero},
      {"mnuEChassis", eComponentChassis},
      {"mnuEEngine", eComponentEngine},
      {"mnuEEnergy", eComponentEnergy},
      {"mnuEGears", eComponentGearbox},
      {"mnuESuspension", eComponentSuspension},
      {"mnuETyreset", eComponentTyreSet},
      {"mnuEEnvironment", eComponentEnvironment},
      {"mnuETrack", eComponentTrack},
      {"mnuETrim", eComponentAeroTrim},
      {"mnuEAeroVar", eComponentAeroVariable},
      {"mnueBump", eComponentBumpRubber},
      {"mnuESuspensionCharacteristics", eComponentSuspVariable},
      {"mnuESuspensionInventory", eComponentSuspInventory},
      {"mnuETrackProfile", eComponentTrackProfile},
      {"mnueTyres", eComponentTyre}};
  const auto it = kEntries.find(name);
  if (it == kEntries.end()) return std::nullopt;
  return it->second;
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

// --- window events ----------------------------------------------------------------------------------------

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && watched == panels_["warning"]) {
    RunCommand("mnuShowLog");
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The panes lay themselves out again: the track map is drawn at its new size and the view redrawn, once
  // for a burst of resizes.
  if (isMinimized()) return;
  ScheduleLayoutReset();
}

void frmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && !isMinimized()) ScheduleLayoutReset();
}

void frmMain::ScheduleRedraw() {
  if (redrawPending_) return;
  redrawPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (redrawPending_) Redraw();
  });
}

void frmMain::Redraw() {
  redrawPending_ = false;
  if (isMinimized() || !views_) return;
  ++redraws_;
  try {
    views_->RefreshDisplay(0);
  } catch (...) {
    // The refresh has reported its problem.
  }
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (!FormUnload()) {
    event->ignore();
    return;
  }
  unloaded_ = true;
  event->accept();
  emit Closed();
}

bool frmMain::FormUnload() {
  AppSetting& app = program_.App();
  // Nothing the engine uses is torn down while it runs: the run is asked to end and the window closes once
  // it has returned.
  if (app.Running || app.AutoRunning || app.Sweeping) {
    closePending_ = true;
    try {
      program_.Engine().RunCancel();
    } catch (...) {
    }
    return false;
  }
  closePending_ = false;
  try {
    std::string dirty;
    if (program_.Event() && program_.Event()->IsDirtyAll(dirty)) {
      const int answer = program_.Messages().MessageShow(MainCommands::UnsavedChangesQuestion(dirty),
                                                         platform::mb::kYesNo | platform::mb::kExclamation, std::string());
      if (answer == static_cast<int>(platform::MsgBoxResult::No)) return false;
    }
  } catch (...) {
  }
  if (!app.StartingUp) {
    try {
      if (!program_.AppSettingsSet())
        program_.Messages().MessageShow("Registry settings were not correctly saved", platform::mb::kCritical,
                                        std::string());
    } catch (...) {
    }
    for (CViewManager* m : {plots_.get(), reports_.get(), tables_.get()}) {
      try {
        if (m != nullptr) m->DataWrite();
      } catch (...) {
      }
    }
    try {
      platform::SaveSetting(kSettingsApplication, kWindowSettings, kGridLayoutMain, MainLayoutText());
      platform::SaveSetting(kSettingsApplication, kWindowSettings, kGridLayoutOutput, OutputLayoutText());
    } catch (...) {
    }
  }
  try {
    if (mru_ && initialised_) mru_->ListWrite();
  } catch (...) {
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    try {
      if (w != this && w->isVisible() && !qobject_cast<QMenu*>(w)) w->close();
    } catch (...) {
    }
  }
  return true;
}

}  // namespace velmoraui
