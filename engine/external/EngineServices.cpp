// The engine's services.
#include "external/EngineServices.h"

#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/Settings.h"
#include "platform/Shell.h"

namespace velmora {

namespace {

// Turns backslashes into slashes and ends the path in one: "C:\Data" becomes "C:/Data/". An empty
// path stays empty, so an unset folder does not become the root "/".
std::string AsFolder(std::string folder) {
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

EngineServices::EngineServices()
    : units_(std::make_unique<UnitsConverter>()),
      utilities_(std::make_unique<bku::Main>()) {
  // Runs in the body because it hands out the converter's address, so units_ must already exist.
  MakeChannelObjects();
  external_ = std::make_unique<ExternalLibraries>();
}

// Must run again whenever units_ is replaced: the environment carries the converter's raw address,
// and a catalogue built earlier would go on using the old one.
void EngineServices::MakeChannelObjects() {
  ChannelEnvironment environment;
  environment.units = units_.get();
  // The lambdas read the run mode and folder when they are called, so a session linked or a folder
  // set later is still seen without rebuilding the catalogue.
  environment.runMode = [this] { return RunMode(); };
  environment.diagnosticsFolder = [this] { return diagnosticsFolder_; };
  channels_ = std::make_unique<DataChannels>(std::move(environment));
  resultsInfo_ = std::make_unique<ResultsInfo>(*units_, applicationName_);
}

EngineServices::~EngineServices() = default;

// --- start-up -----------------------------------------------------------------------------------

void EngineServices::InitFolders() {
  std::string base = platform::GetSetting("Velmora2", "Settings", "AppDataPath");
  if (base.empty()) {
    // The user's application-data folder by the XDG rule ($XDG_DATA_HOME, else ~/.local/share), made when
    // missing. Never the engine's own folder: that is a build or installation folder, not the user's data.
    std::string appData;
    if (platform::SpecialFolderPath(26 | 32768, appData) != platform::FolderLookup::Found)
      platform::Raise(platform::err::kPathNotFound, "StartMain.InitFolders",
                      "The user's application-data folder \"" + appData +
                          "\" ($XDG_DATA_HOME, else ~/.local/share) could not be made");
    base = appData + "/Brisken Design/Velmora";
  }
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  // The base has lost its trailing separators by now, so "/data//" gives "/data/Settings/". Both
  // folders must be set before the MakeFolderPath calls, which read them back.
  SetSettingsFolder(base + "/Settings/");
  SetDiagnosticsFolder(base + "/Diagnostics/");
  MServices::MakeFolderPath(settingsFolder_);
  MServices::MakeFolderPath(diagnosticsFolder_);
}

// Replaces the objects in place. The old catalogue still points at the old converter, so both are
// retired together; the shared_ptr<void> entries keep each object's own deleter although the type
// is gone.
void EngineServices::CreateSharedObjects() {
  // The objects a caller may still hold stay alive with these services.
  retired_.push_back(std::shared_ptr<ResultsInfo>(std::move(resultsInfo_)));
  retired_.push_back(std::shared_ptr<DataChannels>(std::move(channels_)));
  retired_.push_back(std::shared_ptr<bku::Main>(std::move(utilities_)));
  retired_.push_back(std::shared_ptr<UnitsConverter>(std::move(units_)));
  utilities_ = std::make_unique<bku::Main>();
  units_ = std::make_unique<UnitsConverter>();
  MakeChannelObjects();
}

void EngineServices::InitMain(const std::function<void()>& sessionReset) {
  // Holds the mark of the step last begun; the handler below puts it into the error text, so it
  // must be set before the work it stands for.
  int32_t step = 0;
  const EngineVersionNumbers version = EngineVersion();
  const auto log = [this](const char* text) { startupLog_.AddEntry(text, bku::logNormal); };
  try {
    step = 20;
    InitFolders();
    step = 40;
    // Cleared while the log is being opened again, so that an error in Initialise is not written
    // to a log that is not ready.
    startupLogReady_ = false;
    step = 50;
    startupLog_.Initialise(diagnosticsFolder_ + "log calc startup.txt", 20000, true, false,
                           platform::Variant(std::string(kProjectTitle) + " " + EngineVersionText()));
    startupLogReady_ = true;
    step = 60;
    startupLog_.StartLogging();
    step = 70;
    // Set before CreateSharedObjects, which passes the name on to the new results information.
    applicationName_ = kApplicationName;
    step = 80;
    releaseDate_ = "2026/12/1";
    step = 100;
    log("InitMain...");
    step = 110;
    CreateSharedObjects();
    // Comes after the new objects exist, so the session starts over with these and not with the
    // retired ones.
    if (sessionReset) sessionReset();
    step = 120;
    log("...Finished InitMain");
    step = 130;
    log("Init...");
    step = 140;
    // Must follow CreateSharedObjects; done earlier, it would work on the catalogue that is then
    // retired.
    MDataChannels::Init(*channels_);
    step = 150;
    log("...Finished Init");
    step = 220;
    log("Initialising external alt models...");
    step = 230;
    channels_->ExportChannelNames();
    // InitAltModels catches the errors of the single libraries, so a missing one does not end
    // start-up here.
    external_->InitAltModels(ExternalLibraries::HostIdentityText(version.major, version.minor, version.revision));
    step = 240;
    log("...Finished initialising external alt models");
    step = 250;
    log("Setting help files...");
    step = 260;
    helpFile_ = EngineLibraryFolder() + "Velmora.chm";
    step = 270;
    log("Finished setting help files");
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // An error without a number passes on unchanged, with no step description added.
    if (e.Number() == 0) throw;
    std::string description = "Error in ";
    if (step != 0) description += "line " + std::to_string(step) + " of ";
    description += std::string("procedure StartMain.InitMain while starting ") + kProjectTitle + "\r" +
                   "Error number = " + std::to_string(e.Number()) + "\r" + "Description = " + e.Description() + "\r" +
                   "Found in: " + e.Source();
    if (startupLogReady_) {
      try {
        startupLog_.AddEntry(description, bku::logNormal);
      } catch (...) {
        // The error itself is what the caller must hear of.
      }
    }
    throw platform::Error(e.Number(), e.Source(), description);
  }
}

// --- the session served ---------------------------------------------------------------------------

int32_t EngineServices::RunMode() const { return session_.runMode ? session_.runMode() : 4; }

// The null test comes first because the session may itself answer null when no event is current,
// and null would then equal null.
bool EngineServices::IsCurrentEvent(const SimEvent* event) const {
  return event != nullptr && session_.currentEvent && session_.currentEvent() == event;
}

void EngineServices::RaiseStatusMessage(const std::string& text) const {
  if (session_.statusMessage) session_.statusMessage(text);
}

void EngineServices::LogRunEntry(const std::string& text, bku::ELogAction level) noexcept {
  try {
    runLog_.AddEntry(text, level);
  } catch (...) {
    // The log is not open (outside a run): the line is dropped.
  }
}

void EngineServices::SetProjectFolder(std::string folder) { projectFolder_ = AsFolder(std::move(folder)); }
void EngineServices::SetSettingsFolder(std::string folder) { settingsFolder_ = AsFolder(std::move(folder)); }
void EngineServices::SetDiagnosticsFolder(std::string folder) { diagnosticsFolder_ = AsFolder(std::move(folder)); }

std::string EngineServices::SelfTestFolder() const {
  return selfTestFolder_.empty() ? MLibDataClass::DefaultSelfTestFolder() : selfTestFolder_;
}

// Unlike the other folder setters, this one leaves backslashes as they are. An empty text is
// stored as it is, which makes SelfTestFolder fall back to the default.
void EngineServices::SetSelfTestFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  selfTestFolder_ = std::move(folder);
}

}  // namespace velmora
