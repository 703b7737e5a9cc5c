// The engine's entry object: start-up, the engine-wide objects and folders it shows, the current
// event, the run requests and the events it raises.
#include "control/SimControl.h"

#include <utility>

#include "control/EngineSelfTests.h"
#include "control/RunDriver.h"
#include "event/SimEvent.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "foundation/EngineLibrary.h"
#include "platform/Error.h"
#include "platform/Files.h"

namespace velmora {

namespace {

constexpr int32_t kObjectNotSet = 91;

StartMain& EngineState() { return StartMain::Get(); }
const ModelLibraryState& Model(EModelLibrary library) { return EngineState().External().State(library); }

}  // namespace

SimControl::SimControl() = default;

SimControl::~SimControl() { StartMain::Get().ClearEntryObject(this); }

// --- external libraries ---------------------------------------------------------------------------------

bool SimControl::AltAeroAvailable() const { return Model(eModelLibraryAero).available; }
std::string SimControl::AltAeroIdent() const { return Model(eModelLibraryAero).ident; }
int32_t SimControl::AltAeroInterfaceVersion() const { return Model(eModelLibraryAero).interfaceVersion; }
bool SimControl::AltEngineAvailable() const { return Model(eModelLibraryEngine).available; }
std::string SimControl::AltEngineIdent() const { return Model(eModelLibraryEngine).ident; }
int32_t SimControl::AltEngineInterfaceVersion() const { return Model(eModelLibraryEngine).interfaceVersion; }
bool SimControl::AltTyreAvailable() const { return Model(eModelLibraryTyre).available; }
std::string SimControl::AltTyreIdent() const { return Model(eModelLibraryTyre).ident; }
int32_t SimControl::AltTyreInterfaceVersion() const { return Model(eModelLibraryTyre).interfaceVersion; }
bool SimControl::ExtGenericAvailable() const { return EngineState().External().Generic().Available(); }
std::string SimControl::ExtGenericIdent() const { return EngineState().External().Generic().Ident(); }
int32_t SimControl::ExtGenericInterfaceVersion() const { return EngineState().External().Generic().InterfaceVersion(); }

// --- the engine -------------------------------------------------------------------------------------------

std::string SimControl::ApplicationReleaseDate() const { return EngineState().ReleaseDate(); }

std::string SimControl::ApplicationTitle() const { return EngineState().ApplicationName() + " " + EngineVersionText(); }

DataChannels& SimControl::Channels() const { return EngineState().Channels(); }

std::string SimControl::DiagnosticsFolder() const { return EngineState().DiagnosticsFolder(); }

std::string SimControl::SettingsFolder() const { return EngineState().SettingsFolder(); }

std::string SimControl::ProjectFolder() const { return EngineState().ProjectFolder(); }

void SimControl::SetProjectFolder(const std::string& asFolder) { EngineState().SetProjectFolder(asFolder); }

void SimControl::Initialise(const platform::VariantArray& avParamarray) {
  // The parameter list: the array, or its one element when that is an array itself.
  const platform::VariantArray* list = &avParamarray;
  if (avParamarray.Rank() == 1 && avParamarray.Count() == 1 && avParamarray.LBound() == 0 &&
      avParamarray(0).IsArray())
    list = &avParamarray(0).Array();
  int32_t kind = 0;
  if (list->Rank() == 1 && list->Count() > 0) kind = (*list)(list->LBound()).ToLong();

  if (kind == eCallerSelfTests) {
    selfTestsPassed_ = MTestRunner::RunSelfTests(false);
    return;
  }
  StartMain& engine = EngineState();
  engine.InitMain();
  engine.SetEntryObject(this);
  engine.RelayRunLogToEntryObject();
  ExternalLibraries& external = engine.External();
  external.SetResultsStateHook([&engine]() -> const platform::DoubleArray* { return &engine.ResultsState0(); });
  external.SetCurrentEventHook([&engine]() -> void* { return engine.CurrentEvent(); });
  SetSimEvent(std::make_shared<velmora::SimEvent>());
}

bool SimControl::IsDataGood() const { return EngineState().IsDataGood(); }

bool SimControl::LogContainsExceptions() const { return EngineState().RunLog().LogContainsExceptions(); }

bool SimControl::LogDiagnostics() const { return EngineState().LogDiagnostics(); }

void SimControl::SetLogDiagnostics(bool abOn) { EngineState().SetLogDiagnostics(abOn); }

void SimControl::LogShow() {
  try {
    bku::CLog& log = EngineState().RunLog();
    if (log.Filepath().empty() || !platform::IsRegularFile(log.Filepath())) return;
    std::string failure;
    log.View(failure);
  } catch (...) {
    // Showing the log is a convenience: nothing to report.
  }
}

velmora::ResultsInfo& SimControl::ResultsInfo() const { return EngineState().Results(); }

platform::DoubleArray SimControl::ResultsStates(int32_t anIndex) const {
  StartMain& engine = EngineState();
  return anIndex == 0 ? engine.ResultsState0() : engine.ResultsState1();
}

int32_t SimControl::RunMode() const { return EngineState().RunMode(); }

void SimControl::SetRunMode(int32_t anMode) { EngineState().SetRunMode(anMode); }

void SimControl::RunStart() { RunDriver::DoRun(); }

void SimControl::RunCancel() { EngineState().RequestCancel(); }

std::shared_ptr<velmora::SimEvent> SimControl::SimEvent() const { return EngineState().SharedCurrentEvent(); }

void SimControl::SetSimEvent(std::shared_ptr<velmora::SimEvent> aoEvent) {
  if (!aoEvent) platform::Raise(kObjectNotSet, "SimControl.SimEvent", "No event was given");
  EngineState().SetCurrentEvent(std::move(aoEvent));
  SetModuleGlobals();
}

void SimControl::SetModuleGlobals() {
  // The models reach the current event's modules through the engine's current event and its links.
  if (velmora::SimEvent* event = EngineState().CurrentEvent()) event->BecameCurrent();
}

UnitsConverter& SimControl::Units() const { return EngineState().Units(); }

// --- events -------------------------------------------------------------------------------------------------

void SimControl::RaiseLogMessage(const std::string& asLogMessage, bku::ELogAction aeLogAction) {
  LogMessage.Raise(asLogMessage, aeLogAction);
}
void SimControl::RaiseRunOver(const std::string& asStatusMessage) { RunOver.Raise(asStatusMessage); }
void SimControl::RaiseStatusMessage(const std::string& asStatusMessage) { StatusMessage.Raise(asStatusMessage); }
void SimControl::RaiseTrackPosition(int32_t anSegmentIndex) { TrackPosition.Raise(anSegmentIndex); }
void SimControl::RaiseRunProgress(double arPercent) { RunProgress.Raise(arPercent); }

}  // namespace velmora
