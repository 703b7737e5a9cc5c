// The run record: writing and reading its run folder and reading its results back.
#include "results/CRun.h"

#include "event/SimEvent.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "results/RunFiles.h"
#include "results/RunFolders.h"
#include "utilities/CFile.h"

namespace velmoraui {

namespace {

/// Puts the engine's project folder back when it goes, however the scope ends.
class ProjectFolderKeeper {
public:
  // Reads the folder on construction, so it must be created before the call that may change it,
  // and the engine must outlive it.
  explicit ProjectFolderKeeper(const RunEngine& engine) : engine_(engine), folder_(engine.projectFolder()) {}
  ~ProjectFolderKeeper() {
    try {
      engine_.setProjectFolder(folder_);
    } catch (...) {
      // Setting a folder it gave back does not fail; nothing here may raise during unwinding.
    }
  }
  // A copy would put the folder back a second time, perhaps after a later change.
  ProjectFolderKeeper(const ProjectFolderKeeper&) = delete;
  ProjectFolderKeeper& operator=(const ProjectFolderKeeper&) = delete;

private:
  const RunEngine& engine_;
  std::string folder_;
};

// Adds the slash only when it is lacking: "runs/3" and "runs/3/" both lead to "runs/3/name".
std::string Joined(const std::string& folder, const std::string& name) {
  return (!folder.empty() && folder.back() == '/' ? folder : folder + "/") + name;
}

}  // namespace

CRun::CRun(velmora::EngineServices& engine) : CRun(std::make_shared<velmora::SimEvent>(engine)) {}

// Clearing gives results_ its first value, which ResultsExist dereferences without a test.
CRun::CRun(std::shared_ptr<velmora::SimEvent> event) : event_(std::move(event)) { ResultsClear(); }

void CRun::SetSimEvent(std::shared_ptr<velmora::SimEvent> event) {
  if (!event) platform::Raise(91, "CRun.SimEvent", "A run needs an event");
  event_ = std::move(event);
}

// A null pointer clears the results instead of being stored, so results_ stays usable.
void CRun::SetResults(SharedResults results) {
  if (results) results_ = std::move(results);
  else ResultsClear();
}

void CRun::ResultsClear() {
  results_ = RunResults::Of(platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 0}));
}

bool CRun::ResultsExist() const noexcept { return results_->Exist(); }

// The folder and event name are taken over only after the event, results and metadata are written.
// A failure leaves the record on its previous folder, though files written by then remain.
void CRun::DataWrite(const std::string& runFolder, const RunEngine& engine) {
  static constexpr const char* kSource = "CRun.DataWrite";
  bku::CFile files;
  const std::string eventName = files.ParseFileName(event_->Filepath());
  if (!runfolders::IsBareName(eventName))
    platform::Raise(platform::err::kBadFileNameOrNumber, kSource,
                    "The event has no file name to save it under in the run folder " + runFolder);
  {
    // The block closes before the export, so the keeper has already tried to restore the project
    // folder when exportResults runs.
    const ProjectFolderKeeper keep(engine);
    std::string status;
    bool failOptional = false;
    if (!event_->DataWriteAll(Joined(runFolder, eventName), true, status, failOptional))
      platform::Raise(platform::err::kPathFileAccessError, kSource,
                      "The event could not be saved into the run folder " + runFolder + ":\r\n" + status);
  }
  engine.exportResults(Joined(runFolder, runfiles::kResultsFile));
  runfiles::WriteMetadata(Joined(runFolder, runfiles::kMetadataFile), lapTime_);
  folder_ = runFolder;
  eventFileName_ = eventName;
}

// Works on local values and assigns them at the end, so a false return leaves the record
// unchanged. The results are not touched; ResultsRead loads them separately.
bool CRun::DataRead(const std::string& runFolder, const std::string& eventFileName, const RunEngine& engine) {
  double lapTime = 0;
  if (!runfiles::ReadMetadata(Joined(runFolder, runfiles::kMetadataFile), lapTime)) return false;
  auto event = std::make_shared<velmora::SimEvent>(event_->Services());
  const std::string eventPath = Joined(runFolder, eventFileName);
  // A missing event file, or a name that is not bare, is no failure: the run gets the new event
  // and the method still returns true.
  if (runfolders::IsBareName(eventFileName) && platform::IsRegularFile(eventPath)) {
    try {
      const ProjectFolderKeeper keep(engine);
      std::string status;
      // An event that could not be read stays new; one read (also with switches left off) is refreshed.
      if (event->DataReadAll(eventPath, status) || !event->Filepath().empty()) event->Refresh();
    } catch (...) {
      return false;
    }
  }
  folder_ = runFolder;
  eventFileName_ = eventFileName;
  lapTime_ = lapTime;
  event_ = std::move(event);
  return true;
}

void CRun::ResultsRead(const COutputChannels& channels) {
  if (folder_.empty())
    platform::Raise(platform::err::kFileNotFound, "CRun.ResultsRead", "The run was never saved: it has no results file");
  // Needs the folder set by DataWrite or DataRead. If reading raises, the earlier results stay,
  // because the assignment comes last.
  results_ = RunResults::Of(runfiles::ReadResults(Joined(folder_, runfiles::kResultsFile), channels), lapTime_);
}

}  // namespace velmoraui
