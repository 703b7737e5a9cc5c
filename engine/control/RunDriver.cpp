// The run driver.
#include "control/RunDriver.h"

#include <string>

#include "control/RunLogs.h"
#include "control/SteadyStateSweep.h"
#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "control/EngineSession.h"
#include "external/EngineServices.h"
#include "external/RunEnvironment.h"
#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "solver/LapSolver.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "utilities/CFile.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

namespace velmora::RunDriver {

namespace {

constexpr const char* kCrLf = "\r\n";

std::string Title(const EngineServices& services) { return services.ApplicationName() + " " + EngineVersionText(); }

/// The run log's list of the files that take part, paths relative to the project folder.
std::string ModuleSummary(const EngineServices& services, const SimEvent& event) {
  const std::string& project = services.ProjectFolder();
  const auto path = [&project](const DataComponent& c) { return MServices::RelativeFilepath(c, project); };
  std::string s = kCrLf;
  s += "Project folder: " + project + kCrLf;
  s += "Event: " + path(event) + kCrLf;
  s += "Aero module: " + path(event.AeroModule()) + kCrLf;
  s += "Chassis module: " + path(event.ChassisModule()) + kCrLf;
  if (!event.EnergyModule().IsEnginePowerSource()) s += "Engine module: " + path(event.EngineModule()) + kCrLf;
  s += "Gearbox module: " + path(event.GearboxModule()) + kCrLf;
  s += "Suspension module: " + path(event.SuspensionModule()) + kCrLf;
  s += "Track module: " + path(event.TrackModule()) + kCrLf;
  s += "Environment module: " + path(event.EnvironmentModule()) + kCrLf;
  if (event.EnergyModule().IsInUse()) s += "Energy module: " + path(event.EnergyModule()) + kCrLf;
  const ExtGeneric& generic = event.ExtGenericModule();
  if (generic.InUse()) {
    std::string file = generic.Filepath().ToString();
    if (!project.empty())
      for (std::size_t p = file.find(project); p != std::string::npos; p = file.find(project, p + 2))
        file.replace(p, project.size(), "./");
    s += "ExtGeneric module: " + file + kCrLf;
  }
  return s;
}

/// Keeps "log.txt" near its limit while a run writes it: each time another limit's worth of characters has
/// been logged, the log is cut back to its latest lines, so that a long run with diagnostics on cannot grow
/// it without bound. The end of the run cuts it to the limit itself.
class RunLogWatch {
public:
  RunLogWatch(EngineServices& services, bku::CLog& log)
      : log_(log), token_(log.EntryLogged.Subscribe([this, &services](const std::string& line, bku::ELogAction) {
          written_ += line.size() + 2;
          if (written_ < RunLogs::kRunLogLimit) return;
          written_ = 0;
          KeepRunLogToLimit(services);
        })) {}
  ~RunLogWatch() { log_.EntryLogged.Unsubscribe(token_); }
  RunLogWatch(const RunLogWatch&) = delete;
  RunLogWatch& operator=(const RunLogWatch&) = delete;

private:
  bku::CLog& log_;
  platform::Event<const std::string&, bku::ELogAction>::Token token_;
  std::size_t written_ = 0;  ///< characters logged since the last cut
};

}  // namespace

void KeepRunLogToLimit(EngineServices& services) noexcept {
  const std::string& path = services.RunLog().Filepath();
  if (!path.empty()) RunLogs::CutToLimit(path, RunLogs::kRunLogLimit);
}

void DoRun(EngineServices& services, EngineSession& session, SimEvent& run) {
  SimEvent* const event = &run;
  // A run mode the engine does not know is refused before the log, the results or the data-good flag are
  // touched, so that it can never end as a finished run. Mode 8 is known: the program asks for it for a
  // sweep of a variable the engine does not sweep, and it runs no solver (the data stay not good).
  const int32_t mode = session.RunMode();
  if (mode != 2 && mode != 4 && mode != 8)
    platform::Raise(380, "StartMain.DoRun",
                    "Run mode " + std::to_string(mode) + " is not a simulation: use 2 (steady-state sweep) or 4 (lap simulation)");
  bku::CLog& log = services.RunLog();
  log.Initialise(services.ProjectFolder() + "log.txt", static_cast<int32_t>(RunLogs::kRunLogLimit),
                 services.LogDiagnostics(), false, platform::Variant(Title(services)));
  const RunLogWatch watch(services, log);
  log.StartLogging();
  if (session.IsDataGood()) session.ResultsState1() = session.ResultsState0();
  session.SetDataGood(false);
  session.Cancel().Clear();
  log.AddEntry(ModuleSummary(services, *event), bku::logExact);
  std::string status;
  if (!event->IsValidAll(status))
    log.AddEntry(std::string("Data was invalid. Problems are listed below:") + kCrLf + kCrLf + status, bku::logExact);
  ExtGeneric& generic = event->ExtGenericModule();
  ExternalLibraries& external = services.External();
  if (generic.InUse()) external.Generic().RunStart();
  {
    // The solvers reach the session only through what it lends the run.
    RunEnvironment environment(services, session.Links());
    switch (mode) {
      case 2:
        SteadyStateSweep::RunStateRange(environment, *event, session.ResultsState0());
        break;
      case 4:
        Lap::RunLap(environment, *event, session.ResultsState0(), session.ResultsState1());
        break;
      default:
        break;  // mode 8: no solver
    }
  }
  platform::DoubleArray& results = session.ResultsState0();
  if (event->AeroModule().AltAeroUse()) external.RunComplete(eModelLibraryAero, results);
  if (event->EngineModule().AltEngineUse()) external.RunComplete(eModelLibraryEngine, results);
  if (event->TyreSetModule().AltTyreUse()) external.RunComplete(eModelLibraryTyre, results);
  if (generic.InUse()) external.Generic().RunComplete(results);
  log.StopLogging();
  // From here on nothing stops the run's end.
  KeepRunLogToLimit(services);
  try {
    bku::CFile file;
    std::string text;
    if (file.FileReadAsString(log.Filepath(), text, true)) {
      const std::string historyPath = services.ProjectFolder() + "log history.txt";
      RunLogs::RotateHistory(historyPath, text.size() + 2, RunLogs::kHistoryLimit);
      bku::CLog& history = services.HistoryLog();
      history.Initialise(historyPath, static_cast<int32_t>(RunLogs::kHistoryLimit), false, true,
                         platform::Variant(Title(services)));
      history.AddEntry(text, bku::logExact);
    }
  } catch (...) {
  }
  try {
    session.RaiseRunOver(std::string());
    session.RaiseStatusMessage("Finished run");
  } catch (...) {
  }
}

}  // namespace velmora::RunDriver
