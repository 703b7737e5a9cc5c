// The main window: its construction, its initialisation once the engine is started, the interface reset
// and the pictures by key. Its other parts: frmMainMenus.cpp (the commands, menus and toolbar),
// frmMainPanes.cpp (the panes and status bar), frmMainLayout.cpp (placement and pane layouts), frmMainRun.cpp
// (the engine's events, the run log and the auto-run timer), frmMainClose.cpp (close and unload),
// frmMainViews.cpp (the View, Tools and Help commands and the controls' events), frmMainSweep.cpp.
#include "mainwindow/frmMain.h"

#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "control/SimControl.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/VelmoraEventTree.h"
#include "editors/framework/frmInput.h"
#include "event/SimEvent.h"
#include "session/StartMain.h"
#include "shell/Caught.h"
#include "vehicle/Chassis.h"
#include "main/MainCommands.h"
#include "sweeps/window/frmSweep.h"
#include "mainwindow/ResultsCommands.h"
#include "mainwindow/frmMainSizes.h"
#include "platform/Clock.h"
#include "platform/MousePointer.h"
#include "powertrain/Gearbox.h"
#include "results/ReportBuilder.h"
#include "results/view/CViewManager.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "results/dialogs/frmImportTrack.h"
#include "results/view/ProgramViews.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraHistory.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "results/model/ResultsModel.h"
#include "results/view/VelmoraTrackMap.h"
#include "shell/CMRUFileList.h"
#include "shell/FileKinds.h"
#include "shell/ProgramVersion.h"
#include "shell/task/PostedCalls.h"
#include "shell/task/RunTask.h"
#include "shell/widgets/QtMruMenu.h"
#include "shell/widgets/WindowServices.h"
#include "track/Environment.h"
#include "track/Track.h"

namespace velmoraui {

using namespace main_window;

namespace {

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
    : QMainWindow(parent),
      program_(program),
      windows_(windows),
      registry_([this]() -> MMessage& { return program_.Messages(); }) {
  setObjectName("frmMain");
  setWindowTitle("Sim");
  resize(Px(12195), Px(9885));
  results_ = std::make_unique<ResultsCommands>(*this, program_, windows_);
  RegisterCommands();
  BuildMenus();
  BuildToolbar();
  BuildStatusBar();
  BuildPanes();
  resultsModel_ = new ResultsModel(this);
  resultsModel_->setObjectName("ResultsModel");
  posted_ = new PostedCalls(this);
  tmrTimer_.setInterval(3000);
  connect(&tmrTimer_, &QTimer::timeout, this, &frmMain::AutoRunTick);
  otherShown_ = [this] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != this && w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w)) return true;
    return false;
  };
}

frmMain::~frmMain() {
  // A run's engine part that still goes on is stopped first: nothing it reports may reach a window half gone.
  StopRun();
  // The view managers hold pages of the tab widgets: they go first.
  views_.reset();
  plots_.reset();
  reports_.reset();
  tables_.reset();
}

// --- initialisation ---------------------------------------------------------------------------------------

void frmMain::Initialise() {
  const auto step = [](const auto& work) {
    try {
      work();
    } catch (const std::exception& e) {
      // Each step stands alone: what failed keeps its designed state.
      LogCaught("frmMain.Initialise", e);
    }
  };
  step([this] {
    // The recent files: eight entries between separators, from the stored list.
    mru_->Initialise(*mruMenu_, 8, true, std::string());
    mru_->ListFiles(*mruMenu_);
  });
  step([this] { FillToolbar(); });
  step([this] {
    setWindowTitle(QString::fromStdString(program_.App().ProductName + version::kComments + " " + ProgramVersionText()));
  });
  step([this] { ApplyPlacement(); });
  step([this] { tabEvent_->setCurrentIndex(0); });
  step([this] { BindEngineEvents(); });
  step([this] { BindResultsModel(); });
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
          program_.App(), *resultsModel_,
          [this] { return program_.Event() ? program_.Event()->RPVariable() : 0; },
          [this] {
            ReportContext context;
            context.runMode = program_.App().AppMode;
            context.statisticsOnly = program_.App().ReportStatisticsOnly;
            context.date = platform::LocalDateText();
            context.time = platform::LocalTimeText();
            context.projectFolder = program_.Engine().ProjectFolder();
            if (program_.Event()) {
              context.modules = ReportModulesOf(*program_.Event());
              // The engine's gear and rev-limit figures are those of its last run: shown with that run only.
              if (!showsRestoredRun_)
                context.gears = GearFiguresOf(program_.Engine().ResultsInfo(),
                                              program_.Event()->GearboxModule().ChangeGearCount());
            }
            return context;
          },
          [this](const std::string& source, const std::string& condition, const std::string& extra, int32_t severity,
                 const platform::Error* error) { program_.Messages().Report(source, condition, extra, severity, error); }});
}

// --- the interface reset ------------------------------------------------------------------------------------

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
  // A run's results replace a run restored from the history.
  if (program_.App().Running) showsRestoredRun_ = false;
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  ResetMenus();
  ResetToolbar();
  // The tree shows the event as it was when the run started: the run has it now.
  if (program_.Event() && !engineRunning_) {
    // Each file kind's picture, valid (" y") and not (" n"), and the tree's other pictures.
    editors::VelmoraEventTree::ImageList images;
    for (const FileKind& kind : FileKinds())
      if (kind.tree.icon != nullptr)
        for (const char* valid : {" y", " n"}) {
          const std::string key = std::string(kind.tree.icon) + valid;
          images[key] = Picture(key, 16);
        }
    for (const char* key : {"bump x", "import", "export", "lt"}) images[key] = Picture(key, 16);
    eventTree_->Reset(images, *program_.Event());
  }
  {
    bool save = program_.App().SaveHistoryToDisk;
    history_->ResetHistory(save);
    program_.App().SaveHistoryToDisk = save;
  }
  ResetStatusBar();
  ResetPanes();
  // The track module's status texts reach the status panel; the event's module may be another by now. A
  // track module raises them on the thread that refreshes it: they are handed to this window's thread.
  if (velmora::Track* track = program_.Modules().Track(); track != nullptr && !engineRunning_) {
    if (trackBound_ != track) {
      trackBound_ = track;
      QPointer<frmMain> self(this);
      EngineEvents* relay = &program_.EngineEvents();
      track->StatusMessageChange.Subscribe([self, track, relay](const std::string& text) {
        relay->Deliver([self, track, text] {
          if (self && self->program_.Modules().Track() == track) self->StatusMessage(text);
        });
      });
    }
  }
  if (abResetTrackMap && engineRunning_) {
    // The run reads the track and the environment on its own thread: the map is drawn again at its new size
    // from what it took of them before the run.
    if (trackMap_->PictureShown()) {
      trackMap_->DrawTrackMap(true);
      if (windDirection_) trackMap_->DrawWindDirection(*windDirection_);
    }
  } else if (velmora::Track* track = abResetTrackMap ? program_.Modules().Track() : nullptr;
             track != nullptr && track->SegmentCount() > 0) {
    // A track without segments (no event yet) has no map to draw.
    trackMap_->Init(track->SegmentDataTable(), track->StartSegment(track->StartElement()));
    trackMap_->DrawTrackMap(true);
    windDirection_.reset();
    if (const velmora::Environment* env = program_.Modules().Environment(); env != nullptr && std::fabs(env->WindSpeed()) > 0)
      windDirection_ = env->WindDirection();
    if (windDirection_) trackMap_->DrawWindDirection(*windDirection_);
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

const QIcon& frmMain::Picture(const std::string& key, int size) {
  const auto at = std::make_pair(key, size);
  auto it = pictures_.find(at);
  if (it == pictures_.end()) it = pictures_.emplace(at, DrawKeyPicture(key, size)).first;
  return it->second;
}

}  // namespace velmoraui
