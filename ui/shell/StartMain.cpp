// The program's start-up, its shared state and the opening of an event.
#include "shell/StartMain.h"

#include <cstdio>
#include <utility>

#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "foundation/UnitsConverter.h"
#include "platform/Files.h"
#include "platform/MessageSink.h"
#include "platform/Text.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "platform/MousePointer.h"
#include "shell/ProgramVersion.h"
#include "suspension/Suspension.h"
#include "sweeps/core/SweepParams.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "utilities/CFile.h"
#include "utilities/CImportColumnData.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

namespace velmoraui {

namespace {

using platform::Variant;
using platform::VariantArray;

constexpr const char* kCrLf = "\r\n";

}  // namespace

StartMain::StartMain(ShellHost& host)
    : host_(host),
      messages_(app_, host),
      results_(RunResults::Empty()),
      reference_(RunResults::Empty()),
      history_(RunEngine{[this] { return Engine().ProjectFolder(); },
                         [this](const std::string& folder) { Engine().SetProjectFolder(folder); },
                         [this](const std::string& path) {
                           if (!exporter_) platform::Raise(91, "StartMain.DoRun", "There is no results export");
                           exporter_->ExportAll(path, false);
                         },
                         [this]() -> velmora::EngineServices& { return Engine().Services(); }},
               [this](const std::string& text) {
                 messages_.MessageShow(text, platform::mb::kExclamation | platform::mb::kOkOnly, std::string());
               },
               [this] { return clock_(); }) {
  clock_ = [] { return std::time(nullptr); };
  // The libraries' message boxes take the program's road: logged without windows, shown otherwise. One raised
  // by a run on its worker thread is shown on the program's thread when it gets to it, and the run goes on
  // with the box's default button (the engine's boxes during a run only inform: OK only).
  previousSink_ = platform::SetMessageSink([this](const platform::MessageRequest& request) {
    if (!events_.OnHandlersThread()) {
      events_.Deliver([this, request] { messages_.MessageShow(request.prompt, request.style, request.title); });
      return platform::DefaultButton(request.style);
    }
    const int answer = messages_.MessageShow(request.prompt, request.style, request.title);
    return answer == 0 ? platform::DefaultButton(request.style) : static_cast<platform::MsgBoxResult>(answer);
  });
}

StartMain::~StartMain() {
  platform::SetMessageSink(std::move(previousSink_));
  if (engine_) engine_->SetMessagePump({});
}

velmora::SimControl& StartMain::Engine() const {
  if (!engine_) platform::Raise(91, "StartMain.Engine", "The engine has not been started");
  return *engine_;
}

velmora::UnitsConverter& StartMain::Units() const { return Engine().Units(); }

CSweepParams& StartMain::SweepParams() const {
  if (sweepParams_ == nullptr) platform::Raise(91, "StartMain.SweepParams", "The program is not started");
  return *sweepParams_;
}

COutputChannels& StartMain::Channels() const {
  if (channels_ == nullptr) platform::Raise(91, "StartMain.Channels", "The program is not started");
  return *channels_;
}

bku::CImportColumnData& StartMain::OverlayImport() const {
  if (!overlay_) platform::Raise(91, "StartMain.OverlayImport", "The program has not been started");
  return *overlay_;
}

void StartMain::TakeEventReferences() {
  event_ = Engine().SimEvent();
  // Without an event the program drops the energy module too; a later event has it once Main takes it.
  modules_.energyTaken = modules_.energyTaken && event_ != nullptr;
  modules_.event = event_.get();
}

std::string ProgramVersionText() {
  return std::to_string(version::kMajor) + "." + std::to_string(version::kMinor) + "." +
         std::to_string(version::kRevision);
}

void StartMain::LogLine(const std::string& text) { messages_.LogLine(text); }

void StartMain::Init() {
  try {
    app_.CurrentView = eViewPlots;
    overlay_ = std::make_unique<bku::CImportColumnData>();
    results_ = RunResults::Empty();
    reference_ = RunResults::Empty();
    engine_ = std::make_unique<velmora::SimControl>();
    engine_->Initialise(VariantArray::FromList({Variant(static_cast<int>(velmora::eCallerProgram))}));
    if (!exporter_) exporter_ = std::make_unique<EngineResultsExporter>(*engine_);
    log_.Initialise(engine_->DiagnosticsFolder() + kStartupLogName, 20000, true, false,
                    Variant(std::string(kProgramTitle) + " " + ProgramVersionText()));
    log_.StartLogging();
    logReady_ = true;
    messages_.SetLog(&log_);
    // The engine's events reach the program's handlers on the program's thread, wherever the run is.
    events_.Bind(*engine_);
    // The engine's progress and status reach the progress window unless a sweep is running.
    events_.RunProgress.Subscribe([this](double percent) {
      if (!app_.Sweeping) host_.ProgressDisplayProgress(percent);
    });
    events_.StatusMessage.Subscribe([this](const std::string& text) {
      if (!app_.Sweeping) host_.ProgressDisplayStatus(text);
    });
    // Every line of the run log as it is written: the run-log box, or the console's warnings.
    events_.LogMessage.Subscribe([this](const std::string& line, bku::ELogAction level) {
      try {
        host_.RunLogLine(line, static_cast<int32_t>(level));
      } catch (...) {
        // The run log has the line.
      }
    });
    // The solvers' cancel poll runs on the run's thread: it lets no messages run there, it only sees a cancel
    // asked for before the engine cleared its own request at the start of the run.
    engine_->SetMessagePump([this] {
      if (cancelRequested_.load(std::memory_order_relaxed)) engine_->RunCancel();
    });
    channels_ = std::make_unique<COutputChannels>(Units(), [this] { return engine_->ProjectFolder(); });
    channels_->Init(engine_->Channels());
    history_.SetChannels(channels_.get());
    TakeEventReferences();
    sweepParams_ = std::make_unique<CSweepParams>(
        SweepEngineAccess{[this]() -> const ModuleRefs& { return modules_; }, [this]() -> velmora::UnitsConverter& { return Units(); }});
    MSweep::ParamCatalogueCreate(*sweepParams_);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    platform::Raise(e.Number(), "StartMain.Init",
                    "Error was: " + e.Description() + "(" + std::to_string(e.Number()) + ")" + kCrLf + kCrLf +
                        "Found in procedure Init of Module StartMain");
  }
}

void StartMain::ReportStartupFailure(const platform::Error& error) {
  try {
    host_.CloseSplash();
  } catch (...) {
  }
  if (app_.NoGui) {
    const std::string first =
        "Error number = " + std::to_string(error.Number()) + ", Description = " + error.Description();
    const std::string second = "Ending application because of error.";
    LogLine(first);
    LogLine(second);
    // A description of several lines keeps them on the console, the further ones indented.
    const std::vector<std::string> lines = TextLines(first);
    for (std::size_t i = 0; i < lines.size(); ++i) std::fprintf(stderr, "%s%s\n", i == 0 ? "" : "  ", lines[i].c_str());
    std::fprintf(stderr, "%s\n", second.c_str());
    std::fflush(stderr);
    return;
  }
  messages_.ReportInternalFault(
      "StartMain.Main", "Velmora cannot start. An error was trapped in StartMain.Main while loading the application.\r\r"
                        "Description = " + error.Description() + "\rError number = " + std::to_string(error.Number()));
}

std::optional<int> StartMain::Main(const Variant& commandArgs) {
  try {
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
    app_.StartingUp = true;
    // Whether windows are wanted is known before anything asks for a display.
    app_.NoGui = false;
    if (commandArgs.IsArray())
      for (int32_t i = commandArgs.Array().LBound() + 1; i <= commandArgs.Array().UBound(); ++i)
        if (const Variant& a = commandArgs.Array()(i); a.IsString() && platform::EqualsIgnoreCase(a.StringRef(), "/no_gui"))
          app_.NoGui = true;
    if (!app_.NoGui && host_.ScreenColourDepth() <= 16) {
      messages_.MessageShow("Screen colour depth must be greater than 16-bit to run the Velmora user interface. "
                            "Increase color depth and restart.",
                            platform::mb::kInformation, std::string());
      return 1;
    }
    Init();
    LogLine("...Finished Init");
    LogLine("AppSettingsGet...");
    AppSettingsGet();
    LogLine("...Finished AppSettingsGet");
    LogLine("Reading units...");
    {
      const std::string units = engine_->ProjectFolder() + "units.dat";
      if (!engine_->ProjectFolder().empty() && platform::IsRegularFile(units)) Units().UnitsRead(units);
    }
    LogLine("...Finished reading units");
    LogLine("Reading command line...");
    CommandLineParse(commandArgs);
    LogLine("...Finished reading command line");
    if (!app_.NoGui) {
      LogLine("Showing splash...");
      host_.ShowSplash(3000);
      LogLine("...Finished showing splash");
    }
    modules_.energyTaken = true;
    host_.EnableEnergyMenu();
    if (!app_.NoGui) {
      LogLine("Loading frmMain...");
      host_.LoadMainWindow();
      LogLine("...Finished loading frmMain");
      host_.EnableAutoRunTimer();
    }
    host_.EventLoadedRefresh();
    if (!app_.DontLoadLastEvent && !app_.AutoRun) {
      LogLine("Loading last event...");
      host_.OpenRecentFile(1);
      LogLine("...Finished loading last event");
    }
    if (app_.NoGui) {
      CommandLineProcess();
      LogLine("Command line run completed OK");
      return 0;
    }
    LogLine("Setting help files...");
    host_.SetHelpFile();
    LogLine("Finished setting help files");
    app_.StartingUp = false;
    host_.WaitForSplash();
    host_.ShowMainWindow();
    return std::nullopt;
  } catch (...) {
    ReportStartupFailure(platform::CurrentError());
    return 1;
  }
}

bool StartMain::EventRead(const std::string& path, bool& taken) {
  taken = false;
  bool whole = false;
  try {
    velmora::SimControl& engine = Engine();
    std::string status;
    // The event and its modules are read first: a file that cannot be used leaves the project folder, units,
    // channel display properties and history of the event already open.
    whole = engine.SimEvent()->DataReadAll(path, status);
    taken = whole || status.rfind(kSwitchedOffNotice, 0) == 0;
    if (!whole) messages_.Report("frmMain.EventOpen", "There was an error while opening the Event", status, eSevWarning);
    TakeEventReferences();
    if (taken) {
      bku::CFile files;
      std::string folder = files.ParseFileDir(path);
      while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
      engine.SetProjectFolder(folder);
      if (channels_) {
        channels_->DataRead(false);
        channels_->DataRead(true);
      }
      const std::string units = engine.ProjectFolder() + "units.dat";
      if (platform::IsRegularFile(units)) Units().UnitsRead(units);
      if (channels_) channels_->ResetChannelUnitsInfo();
    }
    event_->Refresh();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    whole = false;
    try {
      messages_.Report("frmMain.EventOpen", "There was an error while opening the Event", std::string(), eSevWarning, &e);
    } catch (...) {
    }
  }
  return whole;
}

bool StartMain::EventOpen(const std::string& path) {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  app_.EventOpening = true;
  bool opened = false;
  try {
    host_.StatusMessage("Opening Event...");
    host_.EventOpening(true);
    bool taken = false;
    opened = EventRead(path, taken);
    if (taken) host_.EventFolderOpened(path);
  } catch (...) {
    opened = false;
  }
  app_.EventOpening = false;
  try {
    host_.EventOpening(false);
    host_.ResetUI(true);
  } catch (...) {
  }
  return opened;
}

void StartMain::SetExporter(std::unique_ptr<ResultsExporter> exporter) { exporter_ = std::move(exporter); }

ResultsExporter& StartMain::Exporter() const {
  if (!exporter_) platform::Raise(91, "StartMain.Exporter", "There is no results export");
  return *exporter_;
}

void StartMain::SetRunStarter(std::function<void()> runStart) { runStart_ = std::move(runStart); }

void StartMain::SetClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

}  // namespace velmoraui
