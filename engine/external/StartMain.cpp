// The engine-wide state object.
#include "external/StartMain.h"

#include <atomic>
#include <mutex>

namespace velmora {

namespace {

// The models ask for the engine state on their hot paths, so a reading is one atomic load; the mutex
// guards only creation and replacement.
std::mutex gMutex;
// Owns the state. gCurrent repeats its address for readers without the lock, so both are changed
// together under gMutex.
std::unique_ptr<StartMain> gInstance;
std::atomic<StartMain*> gCurrent{nullptr};

// For example "C:\Data\Run" becomes "C:/Data/Run/". An empty folder stays empty, since a lone "/"
// would name the root.
std::string AsFolder(std::string folder) {
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

StartMain& StartMain::Get() {
  if (StartMain* current = gCurrent.load(std::memory_order_acquire)) return *current;
  std::lock_guard lock(gMutex);
  // Tested again under the lock: another thread may have created the object since the load above.
  if (!gInstance) {
    gInstance = std::make_unique<StartMain>();
    // The release store pairs with the acquire load, so a thread that sees the pointer also sees
    // the finished object.
    gCurrent.store(gInstance.get(), std::memory_order_release);
  }
  return *gInstance;
}

void StartMain::Reset() {
  std::lock_guard lock(gMutex);
  std::unique_ptr<StartMain> fresh = std::make_unique<StartMain>();
  // Published before the move below destroys the old object, so a later Get never picks up the
  // destroyed one.
  gCurrent.store(fresh.get(), std::memory_order_release);
  gInstance = std::move(fresh);
}

StartMain::StartMain()
    : units_(std::make_unique<UnitsConverter>()),
      utilities_(std::make_unique<bku::Main>()) {
  ChannelEnvironment environment;
  environment.units = units_.get();
  // Captures this, so each call reads the run mode of that moment rather than the one at
  // construction.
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
