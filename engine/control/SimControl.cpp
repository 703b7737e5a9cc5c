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
#include "platform/NumberText.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "selftest/EngineSelfTests.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

// Raised when a run is asked for without a current event and when a null event is set.
constexpr int32_t kObjectNotSet = 91;

constexpr const char* kProgramSettings = "Velmora2";
constexpr const char* kSettingsSection = "Settings";

// The aero, engine and tyre getters read their library's state through this; the generic library
// answers through its own object.
const ModelLibraryState& Model(EngineServices& services, EModelLibrary library) {
  return services.External().State(library);
}

}  // namespace

// Link needs both objects, so it waits for the constructor's body. The event comes later, from
// Initialise or SetSimEvent.
SimControl::SimControl() : services_(std::make_unique<EngineServices>()), session_(std::make_unique<EngineSession>()) {
  session_->Link(*services_);
}

// Takes back the pointer that Initialise gave the session, so that nothing can raise an event on
// this object while its members are being destroyed.
SimControl::~SimControl() { session_->ClearEntryObject(this); }

// --- external libraries ---------------------------------------------------------------------------------

bool SimControl::AltAeroAvailable() const { return Model(Services(), eModelLibraryAero).available; }
std::string SimControl::AltAeroIdent() const { return Model(Services(), eModelLibraryAero).ident; }
int32_t SimControl::AltAeroInterfaceVersion() const { return Model(Services(), eModelLibraryAero).interfaceVersion; }
bool SimControl::AltEngineAvailable() const { return Model(Services(), eModelLibraryEngine).available; }
std::string SimControl::AltEngineIdent() const { return Model(Services(), eModelLibraryEngine).ident; }
int32_t SimControl::AltEngineInterfaceVersion() const { return Model(Services(), eModelLibraryEngine).interfaceVersion; }
bool SimControl::AltTyreAvailable() const { return Model(Services(), eModelLibraryTyre).available; }
std::string SimControl::AltTyreIdent() const { return Model(Services(), eModelLibraryTyre).ident; }
int32_t SimControl::AltTyreInterfaceVersion() const { return Model(Services(), eModelLibraryTyre).interfaceVersion; }
bool SimControl::ExtGenericAvailable() const { return Services().External().Generic().Available(); }
std::string SimControl::ExtGenericIdent() const { return Services().External().Generic().Ident(); }
int32_t SimControl::ExtGenericInterfaceVersion() const { return Services().External().Generic().InterfaceVersion(); }
ExternalLibraries& SimControl::External() const { return Services().External(); }

// --- the engine -------------------------------------------------------------------------------------------

std::string SimControl::ApplicationReleaseDate() const { return Services().ReleaseDate(); }

// The same text that DoRun hands to the run log and the log history as their title.
std::string SimControl::ApplicationTitle() const { return Services().ApplicationName() + " " + EngineVersionText(); }

DataChannels& SimControl::Channels() const { return Services().Channels(); }

std::string SimControl::DiagnosticsFolder() const { return Services().DiagnosticsFolder(); }

std::string SimControl::SettingsFolder() const { return Services().SettingsFolder(); }

// DoRun puts "log.txt" and "log history.txt" straight after this text, so it has to end with a
// path separator for the logs to land inside the folder.
std::string SimControl::ProjectFolder() const { return Services().ProjectFolder(); }

void SimControl::SetProjectFolder(const std::string& asFolder) { Services().SetProjectFolder(asFolder); }

void SimControl::Initialise(const platform::VariantArray& avParamarray) {
  // The parameter list: the array, or its one element when that is an array itself.
  const platform::VariantArray* list = &avParamarray;
  // Arguments passed on as one array arrive as an array holding an array: {{2}} is read as {2}.
  // One level is unwrapped, and only for a single element at index 0.
  if (avParamarray.Rank() == 1 && avParamarray.Count() == 1 && avParamarray.LBound() == 0 &&
      avParamarray(0).IsArray())
    list = &avParamarray(0).Array();
  // The first element is taken at the list's own lower bound. An empty list, or one of another
  // rank, leaves the kind at 0.
  int32_t kind = 0;
  if (list->Rank() == 1 && list->Count() > 0) kind = (*list)(list->LBound()).ToLong();

  // Self tests return before the set-up below, so this call creates no event and sets neither the
  // entry object nor the hooks.
  if (kind == eCallerSelfTests) {
    selfTestsPassed_ = MTestRunner::RunSelfTests(Services(), Session().CurrentEvent(), false);
    return;
  }
  EngineServices& services = Services();
  EngineSession& session = Session();
  // The reset goes in as a callback, so InitMain can have the session cleared without being handed
  // the session itself.
  services.InitMain([&session] { session.Reset(); });
  session.SetEntryObject(this);
  session.RelayRunLog(services.RunLog());
  ExternalLibraries& external = services.External();
  // Both hooks look the object up when they are called, so they follow a later change of event or
  // results. They hold the session by reference, so it has to outlive their use.
  external.SetResultsStateHook([&session]() -> const platform::DoubleArray* { return &session.ResultsState0(); });
  external.SetCurrentEventHook([&session]() -> void* { return session.CurrentEvent(); });
  // The new event takes the same path as one set by a caller, and so gets this engine's converter
  // and services before it becomes current. Calling Initialise again replaces the current event.
  SetSimEvent(std::make_shared<velmora::SimEvent>(services));
}

bool SimControl::IsDataGood() const { return Session().IsDataGood(); }

bool SimControl::LogContainsExceptions() const { return Services().RunLog().LogContainsExceptions(); }

bool SimControl::LogDiagnostics() const { return Services().LogDiagnostics(); }

// DoRun reads this switch when it opens the run log, so set it before the run starts.
void SimControl::SetLogDiagnostics(bool abOn) { Services().SetLogDiagnostics(abOn); }

void SimControl::LogShow() {
  try {
    bku::CLog& log = Services().RunLog();
    // With no log path, or no regular file there, the call ends quietly and no viewer is opened.
    if (log.Filepath().empty() || !platform::IsRegularFile(log.Filepath())) return;
    std::string failure;
    log.View(failure);
  } catch (...) {
    // Showing the log is a convenience: nothing to report.
  }
}

velmora::ResultsInfo& SimControl::ResultsInfo() const { return Services().Results(); }

platform::DoubleArray SimControl::ResultsStates(int32_t anIndex) const {
  const EngineSession& session = Session();
  // State 0 holds the latest run and state 1 the reference run. Any index other than 0 gives state
  // 1, so 7 is answered like 1.
  return anIndex == 0 ? session.ResultsState0() : session.ResultsState1();
}

int32_t SimControl::RunMode() const { return Session().RunMode(); }

// DoRun refuses modes other than 2, 4 and 8 with error 380 when the run starts.
void SimControl::SetRunMode(int32_t anMode) { Session().SetRunMode(anMode); }

void SimControl::RunStart() {
  EngineServices& services = Services();
  try {
    velmora::SimEvent* event = Session().CurrentEvent();
    // Raised inside the try, so this error also passes through the log cut below before it reaches
    // the caller.
    if (event == nullptr) platform::Raise(kObjectNotSet, "StartMain.DoRun", "There is no current event to run");
    RunDriver::DoRun(services, Session(), *event);
  } catch (...) {
    // A failed or cancelled run leaves its log within the limit too; the error goes on unchanged.
    RunDriver::KeepRunLogToLimit(services);
    throw;
  }
}

// Only leaves a request, which the solvers reach through the RunEnvironment. DoRun clears it as a
// run begins, so a cancel made before RunStart does not stop that run.
void SimControl::RunCancel() { Session().Cancel().Request(); }

void SimControl::SetMessagePump(std::function<void()> pump) { Session().SetMessagePump(std::move(pump)); }

std::shared_ptr<velmora::SimEvent> SimControl::SimEvent() const { return Session().SharedCurrentEvent(); }

void SimControl::SetSimEvent(std::shared_ptr<velmora::SimEvent> aoEvent) {
  // Refused before anything changes, so the event that was current stays current.
  if (!aoEvent) platform::Raise(kObjectNotSet, "SimControl.SimEvent", "No event was given");
  // The event and its modules convert user units with this engine's converter.
  aoEvent->SetUnits(&Services().Units());
  aoEvent->SetServices(Services());
  // The event becomes current only once it has its converter and services. aoEvent is empty after
  // the move, which is why SetModuleGlobals fetches the event from the session again.
  Session().SetCurrentEvent(std::move(aoEvent));
  SetModuleGlobals();
}

void SimControl::SetModuleGlobals() {
  // The models reach the current event's modules through the session's current event and its links.
  if (velmora::SimEvent* event = Session().CurrentEvent()) event->BecameCurrent();
}

UnitsConverter& SimControl::Units() const { return Services().Units(); }

// --- results export ---------------------------------------------------------------------------------------

void SimControl::ExportLastRun(const std::string& path, const platform::LongArray& channels, bool toolHeader,
                               int32_t base, double step, int32_t format) {
  // The view points into results state 0 without copying it, so that table must not be resized or
  // replaced until the export returns.
  Export::ExportResults(Services(), Session(), ResultsView::Of(Session().ResultsState0()), path, channels, toolHeader,
                        base, step, format);
}

void SimControl::ResultsExport(const std::string& asFilePath, const platform::LongArray& anExportChans,
                               bool abACALHeader) {
  // A step of 0.0 is accepted here because the segment base writes one line per state and does not
  // use the step; the time and distance bases would refuse it with 380.
  ExportLastRun(asFilePath, anExportChans, abACALHeader, eExportBaseSegment, 0.0, eExportFormatCsv);
}

void SimControl::ResultsExportAll(const std::string& asFilePath, bool abACALHeader) {
  // The channel list is built anew for each export, so it follows the catalogue and run mode of
  // the moment.
  ExportLastRun(asFilePath, Export::AllExportChannels(Services()), abACALHeader, eExportBaseSegment, 0.0,
                eExportFormatCsv);
}

void SimControl::ResultsExportSubsampled(const std::string& asFilePath, const platform::LongArray& anExportChans,
                                         int32_t aeExportBase, double arExportStep) {
  // With base 0 the step is ignored and the file has one line per state, as from ResultsExport but
  // without the tool header.
  ExportLastRun(asFilePath, anExportChans, false, aeExportBase, arExportStep, eExportFormatCsv);
}

void SimControl::ResultsExportAllSubsampled(const std::string& asFilePath, int32_t aeExportBase, double arExportStep) {
  ExportLastRun(asFilePath, Export::AllExportChannels(Services()), false, aeExportBase, arExportStep, eExportFormatCsv);
}

void SimControl::ResultsExportFormatted(const std::string& asFilePath, const platform::LongArray& anExportChans,
                                        int32_t aeExportFormat, int32_t aeExportBase, double arExportStep) {
  // The format comes first in this member but last in ExportLastRun. Format and base are both
  // int32_t, so the compiler would not notice a swap: format 2, base 1, step 0.5 is passed on as
  // 1, 0.5, 2.
  ExportLastRun(asFilePath, anExportChans, false, aeExportBase, arExportStep, aeExportFormat);
}

void SimControl::ResultsExportAllFormatted(const std::string& asFilePath, int32_t aeExportFormat, int32_t aeExportBase,
                                           double arExportStep) {
  ExportLastRun(asFilePath, Export::AllExportChannels(Services()), false, aeExportBase, arExportStep, aeExportFormat);
}

// --- auto run -----------------------------------------------------------------------------------------------

bool SimControl::AutoRun(const std::string& asEventFilePath, const std::string& asOutputFilePath) {
  // Errors about the arguments and the missing program carry this source; those about the request
  // folder, the request file and a program that is not enabled carry the next.
  constexpr const char* kAppControlSource = "VelmoraCalc.AppControl.AutoRun";
  constexpr const char* kSource = "VelmoraCalc.SimControl.AutoRun";
  if (!platform::IsRegularFile(asEventFilePath))
    platform::Raise(err::kArgumentOutOfRange, kAppControlSource, "Event file path not found.");
  // The program runs in a working folder of its own: it is handed whole paths.
  const std::string input = AutoRunRequests::AbsolutePath(asEventFilePath);
  const std::string output = AutoRunRequests::AbsolutePath(asOutputFilePath);
  // The checks from here to the request's path all come before any setting is saved or program
  // started, so a refused call leaves those untouched.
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
    // A program that is already running must have auto run switched on in its settings; a missing
    // setting counts as off.
    const std::string enabled = platform::GetSetting(kProgramSettings, kSettingsSection, "AutoRun", "False");
    double number = 0;
    // "True" in any case and any number but 0 switch it on: "true" and "1" do, while "0", "False"
    // and other words do not.
    const bool on = platform::EqualsIgnoreCase(enabled, "True") ||
                    (platform::TryParseNumber(enabled, number, '.') && number != 0.0);
    if (!on)
      platform::Raise(err::kAutoRunNotEnabled, kSource, "AutoRun is not enabled in current instance of Velmora");
  } else {
    const std::string program = AutoRunAppPath();
    if (!platform::IsRegularFile(program))
      platform::Raise(platform::err::kFileNotFound, kAppControlSource, "Velmora executable not found");
    // Saved before the program starts, so that it finds auto run enabled when it first reads its
    // settings. A program file that is not found has already raised, leaving the settings alone.
    platform::SaveSetting(kProgramSettings, kSettingsSection, "AutoRun", "True");
    platform::SaveSetting(kProgramSettings, kSettingsSection, "AutoRunPeriod", "1");
    autoRunProgram_.Start(program, kSource);
  }

  autoRunRequestPath_ = path;
  request.FileWrite(path, false);
  // The timer starts only once the request is written: AutoRunPoll takes a missing file as the end
  // of the run and would otherwise announce it at once. The call returns without waiting for the
  // program; AutoRunComplete tells the caller.
  autoRunTimer_.Start([this] { AutoRunPoll(); });
  return true;
}

std::string SimControl::AutoRunAppPath() {
  // The registry is asked only while no path is held, so a path given to SetAutoRunAppPath takes
  // precedence. A lookup that finds nothing is repeated at the next call.
  if (autoRunAppPath_.empty()) autoRunAppPath_ = CRegistry().GetApplicationPath(autoRunProgramName_);
  return autoRunAppPath_;
}

void SimControl::SetAutoRunAppPath(const std::string& asPath) {
  // A refused path leaves the earlier one in place.
  if (!platform::IsRegularFile(asPath))
    platform::Raise(err::kArgumentOutOfRange, "SimControl.AutoRunAppPath",
                    "The application path provided (" + asPath + ") does not exist.");
  autoRunAppPath_ = asPath;
}

platform::Variant SimControl::AutoRunEnd() {
  autoRunProgram_.End();
  // With the setting off, AutoRun refuses a program that is already running; when AutoRun starts
  // the program itself it switches the setting on again.
  platform::SaveSetting(kProgramSettings, kSettingsSection, "AutoRun", "False");
  return platform::Variant();
}

void SimControl::AutoRunPoll() {
  struct stat st {};
  // The request file disappearing is the sign that the run is over. lstat looks at the entry
  // itself, so a link whose target is gone still counts as present.
  if (::lstat(autoRunRequestPath_.c_str(), &st) == 0) return;
  // Stopped before the event is raised, so that each request is announced once and a handler may
  // call AutoRun again without its new timer being stopped here.
  autoRunTimer_.Stop();
  AutoRunComplete.Raise();
}

std::string SimControl::AutoRunRequestFolder() const { return AutoRunRequests::Folder(SettingsFolder()); }

// --- events -------------------------------------------------------------------------------------------------

void SimControl::RaiseLogMessage(const std::string& asLogMessage, bku::ELogAction aeLogAction) {
  LogMessage.Raise(asLogMessage, aeLogAction);
}
// DoRun raises this with an empty text before the "Finished run" status. Both share one try there,
// so a handler that throws here keeps that status from being sent but does not fail the run.
void SimControl::RaiseRunOver(const std::string& asStatusMessage) { RunOver.Raise(asStatusMessage); }
void SimControl::RaiseStatusMessage(const std::string& asStatusMessage) { StatusMessage.Raise(asStatusMessage); }
void SimControl::RaiseTrackPosition(int32_t anSegmentIndex) { TrackPosition.Raise(anSegmentIndex); }
void SimControl::RaiseRunProgress(double arPercent) { RunProgress.Raise(arPercent); }

}  // namespace velmora
