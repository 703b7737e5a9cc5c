// The engine state object.
#include "external/EngineContext.h"

#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/Settings.h"
#include "platform/Shell.h"

namespace velmora {

namespace {

// Normalises a folder name so that callers can append a file name directly: "C:\proj" becomes
// "C:/proj/", and "C:/proj/" comes back unchanged. An empty string stays empty, because "" means
// that no folder is set and a lone "/" would name the root.
std::string AsFolder(std::string folder) {
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

EngineContext::EngineContext()
    : units_(std::make_unique<UnitsConverter>()),
      utilities_(std::make_unique<bku::Main>()) {
  // Needs units_ to be made already, since the catalogue and the results information are both
  // built on it. applicationName_ has its default value by now, as member initialisers run before
  // this body.
  MakeChannelObjects();
  external_ = std::make_unique<ExternalLibraries>();
}

// The catalogue gets the units converter as a plain pointer, so this must run again whenever
// units_ is replaced. Run mode and diagnostics folder go in as functions instead: they read the
// current member at each call, so later changes reach the catalogue without rebuilding it.
void EngineContext::MakeChannelObjects() {
  ChannelEnvironment environment;
  environment.units = units_.get();
  environment.runMode = [this] { return runMode_; };
  environment.diagnosticsFolder = [this] { return diagnosticsFolder_; };
  channels_ = std::make_unique<DataChannels>(std::move(environment));
  resultsInfo_ = std::make_unique<ResultsInfo>(*units_, applicationName_);
}

EngineContext::~EngineContext() = default;

// --- start-up -----------------------------------------------------------------------------------

void EngineContext::InitFolders() {
  // A configured path wins, and the user's application-data folder is looked up only when the
  // setting is empty.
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
  // The base has lost its trailing separators by now, so "/data//" gives "/data/Settings/" and not
  // a doubled slash.
  SetSettingsFolder(base + "/Settings/");
  SetDiagnosticsFolder(base + "/Diagnostics/");
  MServices::MakeFolderPath(settingsFolder_);
  MServices::MakeFolderPath(diagnosticsFolder_);
}

void EngineContext::CreateSharedObjects() {
  // The objects a caller may still hold stay alive with this state.
  retired_.push_back(std::shared_ptr<ResultsInfo>(std::move(resultsInfo_)));
  // The old catalogue still points to the old converter, so both must be kept. The
  // shared_ptr<void> entries remember how to delete their real types.
  retired_.push_back(std::shared_ptr<DataChannels>(std::move(channels_)));
  retired_.push_back(std::shared_ptr<bku::Main>(std::move(utilities_)));
  retired_.push_back(std::shared_ptr<UnitsConverter>(std::move(units_)));
  utilities_ = std::make_unique<bku::Main>();
  units_ = std::make_unique<UnitsConverter>();
  // Must follow the new converter, which the catalogue and results information are built on.
  MakeChannelObjects();
  resultsState1_ = platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 1});
  resultsState0_ = platform::DoubleArray();
  dataGood_ = false;
  cancelRequested_ = false;
}

// The variable step records how far start-up has come, and the handler puts it into the error
// text. A new stage needs its own value, or its failure is reported under the step before it.
void EngineContext::InitMain() {
  int32_t step = 0;
  const EngineVersionNumbers version = EngineVersion();
  const auto log = [this](const char* text) { startupLog_.AddEntry(text, bku::logNormal); };
  try {
    step = 20;
    InitFolders();
    step = 40;
    // Cleared before the log is opened, so that if opening fails, on a repeated start-up too, the
    // handler doesn't write to it.
    startupLogReady_ = false;
    step = 50;
    startupLog_.Initialise(diagnosticsFolder_ + "log calc startup.txt", 20000, true, false,
                           platform::Variant(std::string(kProjectTitle) + " " + EngineVersionText()));
    startupLogReady_ = true;
    step = 60;
    startupLog_.StartLogging();
    step = 70;
    // Set before CreateSharedObjects, which hands the name to the new ResultsInfo.
    applicationName_ = kApplicationName;
    step = 80;
    releaseDate_ = "2026/12/1";
    step = 90;
    runMode_ = 4;
    step = 100;
    log("InitMain...");
    step = 110;
    CreateSharedObjects();
    step = 120;
    log("...Finished InitMain");
    step = 130;
    log("Init...");
    step = 140;
    // Works on the catalogue CreateSharedObjects has just made, and comes before the channel names
    // are exported.
    MDataChannels::Init(*channels_);
    step = 150;
    log("...Finished Init");
    step = 220;
    log("Initialising external alt models...");
    step = 230;
    channels_->ExportChannelNames();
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
    // An error numbered 0 is passed on as it was caught, without the start-up description.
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

void EngineContext::RelayRunLogToEntryObject() {
  if (runLogRelayed_) return;
  runLogRelayed_ = true;
  // The handler looks up entryObject_ for each line, so one subscription serves whichever entry
  // object is set at that moment. A second subscription would raise every line twice.
  runLog_.EntryLogged.Subscribe([this](const std::string& line, bku::ELogAction action) {
    if (entryObject_ != nullptr) entryObject_->RaiseLogMessage(line, action);
  });
}

// --- runs ------------------------------------------------------------------------------------------

void EngineContext::CheckCancel() {
  // The pump runs before the flag is tested, so a cancel that arrives through it takes effect in
  // this same poll.
  if (messagePump_) messagePump_();
  if (cancelRequested_) {
    // Cleared before raising, since the raise leaves the function and a request left set would
    // stop the next run at its first poll.
    cancelRequested_ = false;
    platform::Raise(err::kRunCancelled, "", "Cancel requested");
  }
}

void EngineContext::RaiseStatusMessage(const std::string& text) {
  if (entryObject_ != nullptr) entryObject_->RaiseStatusMessage(text);
}

void EngineContext::RaiseRunProgress(double percent) {
  if (entryObject_ != nullptr) entryObject_->RaiseRunProgress(percent);
}

void EngineContext::RaiseTrackPosition(int32_t segment) {
  if (entryObject_ != nullptr) entryObject_->RaiseTrackPosition(segment);
}

void EngineContext::RaiseRunOver(const std::string& text) {
  if (entryObject_ != nullptr) entryObject_->RaiseRunOver(text);
}

void EngineContext::LogRunEntry(const std::string& text, bku::ELogAction level) noexcept {
  // The function is noexcept, so an exception escaping from the log would end the program.
  try {
    runLog_.AddEntry(text, level);
  } catch (...) {
    // The log is not open (outside a run): the line is dropped.
  }
}

void EngineContext::SetProjectFolder(std::string folder) { projectFolder_ = AsFolder(std::move(folder)); }
void EngineContext::SetSettingsFolder(std::string folder) { settingsFolder_ = AsFolder(std::move(folder)); }
void EngineContext::SetDiagnosticsFolder(std::string folder) { diagnosticsFolder_ = AsFolder(std::move(folder)); }

}  // namespace velmora
