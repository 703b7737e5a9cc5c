// The engine's self-test runner: the test entries of nineteen classes and modules in a fixed order, the
// checksum, table interpolation and units tests first, each with the same two collections of names.
#include <stdlib.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "selftest/EngineSelfTests.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/MHandshakeCrc.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MMaths.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "solver/MCarXY.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "solver/MPowertrain.h"
#include "solver/MSuspensionSelfTests.h"
#include "suspension/SuspLegacyCurves.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora::MTestRunner {

namespace {

// A file's bytes, or nothing when it is not a regular file that can be read.
std::optional<std::string> FileBytes(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file as it was before the run: put back when a test changed, removed or created it.
struct KeptFile {
  std::string path;
  std::optional<std::string> bytes;

  void Restore() const {
    std::error_code ec;
    const std::optional<std::string> now = FileBytes(path);
    if (now == bytes) return;
    if (!bytes) {
      std::filesystem::remove(path, ec);
      return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  }
};

// What the suite may change of the engine's services and the current event, taken when the run starts and
// put back when it ends, whichever way it ends: the project folder, the run log object and the file it names
// ("log.txt" of the project), the units converter, the current event's external tyre switch, and the scratch
// folder of the run, which is made here and removed with everything in it.
class EngineStateKeeper {
public:
  EngineStateKeeper(EngineServices& engine, SimEvent* currentEvent)
      : engine_(engine),
        projectFolder_(engine_.ProjectFolder()),
        runLog_(engine_.RunLog()),
        units_(engine_.Units()),
        event_(currentEvent),
        altTyreUse_(event_ != nullptr && event_->AltTyreUse()) {
    for (const std::string& path : {runLog_.Filepath(), projectFolder_.empty() ? std::string() : projectFolder_ + "log.txt"})
      if (!path.empty()) files_.push_back({path, FileBytes(path)});
    MakeScratchFolder();
  }

  ~EngineStateKeeper() {
    // Each step on its own: one that fails leaves the others to be done.
    Step([&] { engine_.SetProjectFolder(projectFolder_); });
    Step([&] { engine_.RunLog() = runLog_; });
    Step([&] { engine_.Units() = units_; });
    Step([&] {
      if (event_ != nullptr && engine_.IsCurrentEvent(event_) && event_->AltTyreUse() != altTyreUse_)
        event_->SetAltTyreUse(altTyreUse_);
    });
    for (const KeptFile& file : files_) Step([&] { file.Restore(); });
    if (!scratch_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(scratch_, ec);
    }
  }

  EngineStateKeeper(const EngineStateKeeper&) = delete;
  EngineStateKeeper& operator=(const EngineStateKeeper&) = delete;

  /// The run's scratch folder; when none could be made, one that does not exist, so that every test writing
  /// a scratch file fails by name with the reason.
  const std::string& ScratchFolder() const noexcept { return scratchFolder_; }

private:
  static void Step(const std::function<void()>& step) noexcept {
    try {
      step();
    } catch (...) {
      // Nothing to report to: the other steps still run.
    }
  }

  // A new folder of the user's temporary area; when none can be made the scratch folder names one that
  // does not exist, so that every test writing a scratch file fails by name with the reason.
  void MakeScratchFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "velmora-selftest-XXXXXX").string();
    if (ec) pattern = "/tmp/velmora-selftest-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr) scratch_ = name.data();
    scratchFolder_ = scratch_.empty() ? pattern.substr(0, pattern.size() - 6) + "unavailable/" : scratch_ + "/";
  }

  EngineServices& engine_;
  std::string projectFolder_;
  bku::CLog runLog_;
  UnitsConverter units_;
  SimEvent* event_;
  bool altTyreUse_;
  std::vector<KeptFile> files_;
  std::string scratch_;
  std::string scratchFolder_;
};

// One entry of the order: its name (for an entry that stops on an error) and how it is called.
struct Entry {
  const char* name;
  std::function<void(bku::TestList&, bku::TestList&)> run;
};

// A class entry is called on a new object of its class; a component is wired to the services, whose project
// folder holds the reference files' sub-components.
template <class T>
Entry ClassEntry(const char* name, EngineServices& engine, const MLibDataClass::SelfTestRun& run) {
  return {name, [&engine, &run](bku::TestList& failed, bku::TestList& passed) {
            T object;
            if constexpr (std::is_base_of_v<DataComponent, T>)
              object.SetEnvironment(&engine);
            else
              static_cast<void>(engine);  // a class that is no component takes no environment
            // A class whose tests read no file takes no run.
            if constexpr (requires { object.TestsRun(run, failed, passed); })
              object.TestsRun(run, failed, passed);
            else
              object.TestsRun(failed, passed);
          }};
}

// An entry of a class's own tests that read the run's files.
Entry RunEntry(const char* name, void (*tests)(const MLibDataClass::SelfTestRun&, bku::TestList&, bku::TestList&),
               const MLibDataClass::SelfTestRun& run) {
  return {name, [tests, &run](bku::TestList& failed, bku::TestList& passed) { tests(run, failed, passed); }};
}

std::vector<Entry> Entries(EngineServices& engine, SimEvent* currentEvent, const MLibDataClass::SelfTestRun& run) {
  std::vector<Entry> entries;
  entries.push_back({"MHandshakeCrc", MHandshakeCrc::TestsRun});
  entries.push_back({"MMaths", MMaths::TestsRun});
  entries.push_back(ClassEntry<UnitsConverter>("UnitsConverter", engine, run));
  entries.push_back(ClassEntry<Aero>("Aero", engine, run));
  entries.push_back(ClassEntry<AeroVariable>("AeroVariable", engine, run));
  entries.push_back(RunEntry("Chassis", Chassis::TestsRun, run));
  entries.push_back(RunEntry("Engine", Engine::TestsRun, run));
  entries.push_back(ClassEntry<Environment>("Environment", engine, run));
  entries.push_back(ClassEntry<Gearbox>("Gearbox", engine, run));
  entries.push_back(ClassEntry<Suspension>("Suspension", engine, run));
  entries.push_back({"MSuspension", [&engine, &run](bku::TestList& failed, bku::TestList& passed) {
                       MSuspension::TestsRun(engine, run, failed, passed);
                     }});
  entries.push_back(RunEntry("MCarXY", MCarXY::TestsRun, run));
  entries.push_back({"MPowertrain", [&engine, currentEvent](bku::TestList& failed, bku::TestList& passed) {
                       MPowertrain::TestsRun(engine, currentEvent, failed, passed);
                     }});
  entries.push_back(ClassEntry<Track>("Track", engine, run));
  entries.push_back(ClassEntry<TyreSet>("TyreSet", engine, run));
  entries.push_back(ClassEntry<SuspVariable>("SuspVariable", engine, run));
  entries.push_back(RunEntry("SuspCamber", SuspCamber::TestsRun, run));
  entries.push_back(RunEntry("SuspRocker", SuspRocker::TestsRun, run));
  entries.push_back(ClassEntry<Tyre>("Tyre", engine, run));
  return entries;
}

}  // namespace

bool RunSelfTests(EngineServices& engine, SimEvent* currentEvent, bool abRequirePassed, SelfTestOutcome& outcome) {
  outcome = SelfTestOutcome{};
  try {
    const EngineStateKeeper keeper(engine, currentEvent);
    const MLibDataClass::SelfTestRun run(engine.SelfTestFolder(), keeper.ScratchFolder(), &outcome.reasons);
    // The reference files' components name their sub-components by title in the project folder.
    engine.SetProjectFolder(run.Folder());
    for (const Entry& entry : Entries(engine, currentEvent, run)) {
      try {
        entry.run(outcome.failed, outcome.passed);
      } catch (...) {
        // The tests the entry had not yet filed are lost; its failure is filed in their place.
        run.FileError(std::string(entry.name) + ".TestsRun", outcome.failed);
      }
    }
  } catch (...) {
    // The state could not be taken or the order not built: nothing ran.
    outcome.failed.push_back("MTestRunner.RunSelfTests");
    outcome.reasons.emplace_back("MTestRunner.RunSelfTests", "the self-test run could not start");
    return false;
  }
  if (abRequirePassed && outcome.passed.empty()) return false;
  return outcome.failed.empty();
}

bool RunSelfTests(EngineServices& engine, SimEvent* currentEvent, bool abRequirePassed) {
  SelfTestOutcome outcome;
  return RunSelfTests(engine, currentEvent, abRequirePassed, outcome);
}

}  // namespace velmora::MTestRunner
