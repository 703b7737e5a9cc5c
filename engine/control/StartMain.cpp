// The engine-wide state object.
#include "control/StartMain.h"

#include <mutex>

namespace velmora {

namespace {

// Keeps one StartMain instance, made on first use and replaced by Reset, both under this lock. Its
// constructor builds the converter first, because the channels and results information refer to
// it, and the folder setters store paths with forward slashes and a final one.
std::mutex gMutex;
std::unique_ptr<StartMain> gInstance;

std::string AsFolder(std::string folder) {
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

StartMain& StartMain::Get() {
  std::lock_guard lock(gMutex);
  if (!gInstance) gInstance = std::make_unique<StartMain>();
  return *gInstance;
}

// The old instance is destroyed here, so a reference from an earlier Get must not be used
// afterwards.
void StartMain::Reset() {
  std::lock_guard lock(gMutex);
  gInstance = std::make_unique<StartMain>();
}

StartMain::StartMain()
    : units_(std::make_unique<UnitsConverter>()),
      utilities_(std::make_unique<bku::Main>()) {
  ChannelEnvironment environment;
  environment.units = units_.get();
  // Read at call time, so a later change of run mode reaches the channels.
  environment.runMode = [this] { return runMode_; };
  environment.diagnosticsFolder = [this] { return diagnosticsFolder_; };
  channels_ = std::make_unique<DataChannels>(std::move(environment));
  resultsInfo_ = std::make_unique<ResultsInfo>(*units_, applicationName_);
  external_ = std::make_unique<ExternalLibraries>();
}

StartMain::~StartMain() = default;

void StartMain::SetProjectFolder(std::string folder) { projectFolder_ = AsFolder(std::move(folder)); }
void StartMain::SetSettingsFolder(std::string folder) { settingsFolder_ = AsFolder(std::move(folder)); }
void StartMain::SetDiagnosticsFolder(std::string folder) { diagnosticsFolder_ = AsFolder(std::move(folder)); }

}  // namespace velmora
