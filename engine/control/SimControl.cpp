// The engine's entry object: start-up, the engine-wide objects and folders it shows, the current
// event, the run requests and the events it raises.
#include "control/SimControl.h"

#include <sys/stat.h>

#include <utility>
#include <vector>

#include "control/RunDriver.h"
#include "event/SimEvent.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "foundation/CRegistry.h"
#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MLibProcessInfo.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "selftest/EngineSelfTests.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

constexpr int32_t kObjectNotSet = 91;

constexpr const char* kProgramSettings = "Velmora2";
constexpr const char* kSettingsSection = "Settings";

const ModelLibraryState& Model(EngineContext& engine, EModelLibrary library) { return engine.External().State(library); }

}  // namespace

SimControl::SimControl() : engine_(std::make_unique<EngineContext>()) {}

SimControl::~SimControl() { engine_->ClearEntryObject(this); }

// --- external libraries ---------------------------------------------------------------------------------

bool SimControl::AltAeroAvailable() const { return Model(EngineState(), eModelLibraryAero).available; }
std::string SimControl::AltAeroIdent() const { return Model(EngineState(), eModelLibraryAero).ident; }
int32_t SimControl::AltAeroInterfaceVersion() const { return Model(EngineState(), eModelLibraryAero).interfaceVersion; }
bool SimControl::AltEngineAvailable() const { return Model(EngineState(), eModelLibraryEngine).available; }
std::string SimControl::AltEngineIdent() const { return Model(EngineState(), eModelLibraryEngine).ident; }
int32_t SimControl::AltEngineInterfaceVersion() const { return Model(EngineState(), eModelLibraryEngine).interfaceVersion; }
bool SimControl::AltTyreAvailable() const { return Model(EngineState(), eModelLibraryTyre).available; }
std::string SimControl::AltTyreIdent() const { return Model(EngineState(), eModelLibraryTyre).ident; }
int32_t SimControl::AltTyreInterfaceVersion() const { return Model(EngineState(), eModelLibraryTyre).interfaceVersion; }
bool SimControl::ExtGenericAvailable() const { return EngineState().External().Generic().Available(); }
std::string SimControl::ExtGenericIdent() const { return EngineState().External().Generic().Ident(); }
int32_t SimControl::ExtGenericInterfaceVersion() const { return EngineState().External().Generic().InterfaceVersion(); }
ExternalLibraries& SimControl::External() const { return EngineState().External(); }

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
    selfTestsPassed_ = MTestRunner::RunSelfTests(EngineState(), false);
    return;
  }
  EngineContext& engine = EngineState();
  engine.InitMain();
  engine.SetEntryObject(this);
  engine.RelayRunLogToEntryObject();
  ExternalLibraries& external = engine.External();
  external.SetResultsStateHook([&engine]() -> const platform::DoubleArray* { return &engine.ResultsState0(); });
  external.SetCurrentEventHook([&engine]() -> void* { return engine.CurrentEvent(); });
  SetSimEvent(std::make_shared<velmora::SimEvent>(engine));
}

bool SimControl::IsDataGood() const { return EngineState().IsDataGood(); }

bool SimControl::LogContainsExceptions() const { return EngineState().RunLog().LogContainsExceptions(); }

bool SimControl::LogDiagnostics() const { return EngineState().LogDiagnostics(); }

void SimControl::SetLogDiagnostics(bool abOn) { EngineState().SetLogDiagnostics(abOn); }

void SimControl::LogShow() {
  try {
    bku::CLog& log = EngineState().RunLog();
    std::string failure;
    if (log.Filepath().empty())
      failure = "There is no run log to show: no run has written one.";
    else if (!platform::IsRegularFile(log.Filepath()))
      failure = "There is no run log to show: \"" + log.Filepath() + "\" does not exist.";
    else if (log.View(failure))
      return;
    // The user asked for the log: say why it is not shown, where it is, what is missing.
    platform::ShowMessage(failure, platform::mb::kExclamation, std::string());
  } catch (...) {
    // Nothing more to tell than the message shown.
  }
}

velmora::ResultsInfo& SimControl::ResultsInfo() const { return EngineState().Results(); }

platform::DoubleArray SimControl::ResultsStates(int32_t anIndex) const {
  EngineContext& engine = EngineState();
  return anIndex == 0 ? engine.ResultsState0() : engine.ResultsState1();
}

int32_t SimControl::RunMode() const { return EngineState().RunMode(); }

void SimControl::SetRunMode(int32_t anMode) { EngineState().SetRunMode(anMode); }

void SimControl::RunStart() {
  EngineContext& engine = EngineState();
  try {
    velmora::SimEvent* event = engine.CurrentEvent();
    if (event == nullptr) platform::Raise(kObjectNotSet, "StartMain.DoRun", "There is no current event to run");
    RunDriver::DoRun(engine, *event);
  } catch (...) {
    // A failed or cancelled run leaves its log within the limit too; the error goes on unchanged.
    RunDriver::KeepRunLogToLimit(engine);
    throw;
  }
}

void SimControl::RunCancel() { EngineState().RequestCancel(); }

void SimControl::SetMessagePump(std::function<void()> pump) { EngineState().SetMessagePump(std::move(pump)); }

std::shared_ptr<velmora::SimEvent> SimControl::SimEvent() const { return EngineState().SharedCurrentEvent(); }

void SimControl::SetSimEvent(std::shared_ptr<velmora::SimEvent> aoEvent) {
  if (!aoEvent) platform::Raise(kObjectNotSet, "SimControl.SimEvent", "No event was given");
  // The event and its modules convert user units with this engine's converter.
  aoEvent->SetUnits(&EngineState().Units());
  aoEvent->SetEngine(&EngineState());
  EngineState().SetCurrentEvent(std::move(aoEvent));
  SetModuleGlobals();
}

void SimControl::SetModuleGlobals() {
  // The models reach the current event's modules through the engine's current event and its links.
  if (velmora::SimEvent* event = EngineState().CurrentEvent()) event->BecameCurrent();
}

UnitsConverter& SimControl::Units() const { return EngineState().Units(); }

// --- results export ---------------------------------------------------------------------------------------

void SimControl::ExportLastRun(const std::string& path, const platform::LongArray& channels, bool toolHeader,
                               int32_t base, double step, int32_t format) {
  EngineContext& engine = EngineState();
  Export::ExportResults(engine, ResultsView::Of(engine.ResultsState0()), path, channels, toolHeader, base, step, format);
}

void SimControl::ResultsExport(const std::string& asFilePath, const platform::LongArray& anExportChans,
                               bool abACALHeader) {
  ExportLastRun(asFilePath, anExportChans, abACALHeader, eExportBaseSegment, 0.0, eExportFormatCsv);
}

void SimControl::ResultsExportAll(const std::string& asFilePath, bool abACALHeader) {
  ExportLastRun(asFilePath, Export::AllExportChannels(EngineState()), abACALHeader, eExportBaseSegment, 0.0, eExportFormatCsv);
}

void SimControl::ResultsExportSubsampled(const std::string& asFilePath, const platform::LongArray& anExportChans,
                                         int32_t aeExportBase, double arExportStep) {
  ExportLastRun(asFilePath, anExportChans, false, aeExportBase, arExportStep, eExportFormatCsv);
}

void SimControl::ResultsExportAllSubsampled(const std::string& asFilePath, int32_t aeExportBase, double arExportStep) {
  ExportLastRun(asFilePath, Export::AllExportChannels(EngineState()), false, aeExportBase, arExportStep, eExportFormatCsv);
}

void SimControl::ResultsExportFormatted(const std::string& asFilePath, const platform::LongArray& anExportChans,
                                        int32_t aeExportFormat, int32_t aeExportBase, double arExportStep) {
  ExportLastRun(asFilePath, anExportChans, false, aeExportBase, arExportStep, aeExportFormat);
}

void SimControl::ResultsExportAllFormatted(const std::string& asFilePath, int32_t aeExportFormat, int32_t aeExportBase,
                                           double arExportStep) {
  ExportLastRun(asFilePath, Export::AllExportChannels(EngineState()), false, aeExportBase, arExportStep, aeExportFormat);
}

// --- auto run -----------------------------------------------------------------------------------------------

bool SimControl::AutoRun(const std::string& asEventFilePath, const std::string& asOutputFilePath) {
  constexpr const char* kAppControlSource = "VelmoraCalc.AppControl.AutoRun";
  constexpr const char* kSource = "VelmoraCalc.SimControl.AutoRun";
  if (!platform::IsRegularFile(asEventFilePath))
    platform::Raise(err::kArgumentOutOfRange, kAppControlSource, "Event file path not found.");
  // The program runs in a working folder of its own: it is handed whole paths.
  const std::string input = AutoRunRequests::AbsolutePath(asEventFilePath);
  const std::string output = AutoRunRequests::AbsolutePath(asOutputFilePath);
  if (!AutoRunRequests::IsWritableOutputPath(output))
    platform::Raise(err::kArgumentOutOfRange, kAppControlSource,
                    "The output file path is not in a folder the user may write to: " + asOutputFilePath);
  // The request is a Windows-1252 text: a path with a character it cannot hold would be written with "?" in
  // its place and name another file, which the program would run or write.
  for (const std::string* p : {&input, &output})
    if (platform::Cp1252ToUtf8(platform::Utf8ToCp1252(*p)) != *p)
      platform::Raise(err::kArgumentOutOfRange, kAppControlSource,
                      "The path holds a character the auto-run request cannot hold (beyond Windows-1252): " + *p);
  const std::string folder = AutoRunRequestFolder();
  if (!AutoRunRequests::IsPrivateFolder(folder))
    platform::Raise(platform::err::kPermissionDenied, kSource,
                    "The auto-run request folder is not private to the user: " + folder);
  // The request replaces a regular file only: a link or anything else where it goes is refused before a
  // program is started, never written through.
  const std::string path = folder + AutoRunRequests::kRequestFileName;
  struct stat requestStat {};
  if (::lstat(path.c_str(), &requestStat) == 0 && !S_ISREG(requestStat.st_mode))
    platform::Raise(platform::err::kPathFileAccessError, kSource,
                    "The auto-run request path is not a regular file: " + path);
  bku::CFileStream request;
  request.Initialise("", std::vector<std::string>{});
  request.AddField("INPUT_FILEPATH", platform::Variant(input));
  request.AddField("OUTPUT_FILEPATH", platform::Variant(output));

  std::string running;
  if (MLibProcessInfo::FindRunningProcess(autoRunProgramName_, running)) {
    const std::string enabled = platform::GetSetting(kProgramSettings, kSettingsSection, "AutoRun", "False");
    double number = 0;
    const bool on = platform::EqualsIgnoreCase(enabled, "True") ||
                    (platform::TryParseNumber(enabled, number, '.') && number != 0.0);
    if (!on)
      platform::Raise(err::kAutoRunNotEnabled, kSource, "AutoRun is not enabled in current instance of Velmora");
  } else {
    const std::string program = AutoRunAppPath();
    if (!platform::IsRegularFile(program))
      platform::Raise(platform::err::kFileNotFound, kAppControlSource, "Velmora executable not found");
    platform::SaveSetting(kProgramSettings, kSettingsSection, "AutoRun", "True");
    platform::SaveSetting(kProgramSettings, kSettingsSection, "AutoRunPeriod", "1");
    autoRunProgram_.Start(program, kSource);
  }

  autoRunRequestPath_ = path;
  request.FileWrite(path, false);
  autoRunTimer_.Start([this] { AutoRunPoll(); });
  return true;
}

std::string SimControl::AutoRunAppPath() {
  if (autoRunAppPath_.empty()) autoRunAppPath_ = CRegistry().GetApplicationPath(autoRunProgramName_);
  return autoRunAppPath_;
}

void SimControl::SetAutoRunAppPath(const std::string& asPath) {
  if (!platform::IsRegularFile(asPath))
    platform::Raise(err::kArgumentOutOfRange, "SimControl.AutoRunAppPath",
                    "The application path provided (" + asPath + ") does not exist.");
  autoRunAppPath_ = asPath;
}

platform::Variant SimControl::AutoRunEnd() {
  autoRunProgram_.End();
  platform::SaveSetting(kProgramSettings, kSettingsSection, "AutoRun", "False");
  return platform::Variant();
}

void SimControl::AutoRunPoll() {
  struct stat st {};
  if (::lstat(autoRunRequestPath_.c_str(), &st) == 0) return;
  autoRunTimer_.Stop();
  AutoRunComplete.Raise();
}

std::string SimControl::AutoRunRequestFolder() const { return AutoRunRequests::Folder(SettingsFolder()); }

// --- events -------------------------------------------------------------------------------------------------

void SimControl::RaiseLogMessage(const std::string& asLogMessage, bku::ELogAction aeLogAction) {
  LogMessage.Raise(asLogMessage, aeLogAction);
}
void SimControl::RaiseRunOver(const std::string& asStatusMessage) { RunOver.Raise(asStatusMessage); }
void SimControl::RaiseStatusMessage(const std::string& asStatusMessage) { StatusMessage.Raise(asStatusMessage); }
void SimControl::RaiseTrackPosition(int32_t anSegmentIndex) { TrackPosition.Raise(anSegmentIndex); }
void SimControl::RaiseRunProgress(double arPercent) { RunProgress.Raise(arPercent); }

}  // namespace velmora
