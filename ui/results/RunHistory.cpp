// The run history's list and rules: numbering, current and reference runs, best lap, sorting, and the
// saving, loading, selecting and removing of runs with their reports.
#include "results/RunHistory.h"

#include <sys/stat.h>

#include <algorithm>
#include <numeric>

#include "event/SimEvent.h"
#include "platform/Error.h"
#include "results/RunFolders.h"
#include "shell/MException.h"
#include "shell/Services.h"
#include "utilities/CFile.h"

namespace velmoraui {

namespace {

// Keeps the list of runs in memory, numbered from 1 in list order, together with the numbers of
// the current and the reference run, where 0 means none. Adding, loading and removing runs change
// this list and also work on the run folders through runfolders and CRun. Disk trouble in these
// operations does not undo the change to the list: listeners are told through Changed() and the
// error goes to the report callback through Show(). Sorting affects only the order of rows, so a
// run's number stays its position in runs_.
constexpr const char* kObjectKind = "User Control";
constexpr const char* kObjectName = "VelmoraHistory";

// lstat also finds a link whose target is missing. An empty path, as for a run without a folder,
// counts as nothing there.
bool SomethingAt(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

RunHistory::RunHistory(RunEngine engine, Report report, std::function<std::time_t()> clock)
    : engine_(std::move(engine)), report_(std::move(report)), clock_(std::move(clock)) {}

const std::shared_ptr<CRun>& RunHistory::Run(int32_t number) const {
  // Numbers start at 1 and the vector at 0, so 0 has to be refused before the subtraction.
  if (number < 1 || number > RunCount()) platform::RaiseSubscriptOutOfRange();
  return runs_[static_cast<std::size_t>(number - 1)];
}

int32_t RunHistory::BestRun() const noexcept {
  // Only a strictly smaller lap replaces the best, so the earlier of two equal runs wins. For laps
  // below kNoBestLap, 0, 81.2, 80.5 and 80.5 give run 3. The answer is 0 when no run has a lap.
  double best = kNoBestLap;
  int32_t bestRun = 0;
  for (int32_t r = 1; r <= RunCount(); ++r) {
    // A lap time of 0 is a run without a lap (the steady-state sweep), never the fastest.
    const double lap = runs_[static_cast<std::size_t>(r - 1)]->LapTime();
    if (lap > 0 && lap < best) {
      best = lap;
      bestRun = r;
    }
  }
  return bestRun;
}

void RunHistory::Changed() {
  if (changed_) changed_();
}

void RunHistory::Show(int32_t number, const std::string& procedure, const std::string& description) const {
  // Without a report callback the message is dropped.
  if (report_) report_(ProcedureErrorText(number, description, 0, procedure, kObjectKind, kObjectName));
}

std::string RunHistory::SaveRun(CRun& run) {
  const std::string project = engine_.projectFolder();
  const std::string folder = runfolders::MakeRunFolder(project, clock_ ? clock_() : std::time(nullptr));
  try {
    run.DataWrite(folder, engine_);
  } catch (...) {
    // The error is copied before the cleanup, then thrown again with its number and source and a
    // longer description, so callers see the cause of the failed write and not the cleanup.
    const platform::Error e = platform::CurrentError();
    // The true tells the deletion that "metadata.txt" may still be missing.
    const std::string left = runfolders::DeleteRunFolder(project, folder, true);
    std::string description = e.Description() + "\r\nThe run was not saved to disk.";
    if (!left.empty()) description += "\r\nThe run folder " + folder + " was left in place: " + left;
    throw platform::Error(e.Number(), e.Source(), description);
  }
  return folder;
}

void RunHistory::AddRun(std::shared_ptr<CRun> run, bool writeToDisk) {
  if (!run) return;
  runs_.push_back(run);
  // Must come before current_ is overwritten, as the run that was current becomes the reference.
  // The second run is compared with run 1 whatever was current. With run 1 selected out of two, a
  // third run gives reference 1 and current 3.
  reference_ = RunCount() == 2 ? 1 : current_;
  current_ = RunCount();
  Changed();
  // The run is already listed and announced here, so a failed save costs only the copy on disk.
  if (!writeToDisk) return;
  try {
    SaveRun(*run);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    Show(e.Number(), "AddRun", e.Description());
  }
}

void RunHistory::LoadRunsFromFile(const std::string& projectFolder, const std::string& eventFilepath,
                                  const Progress& progress) {
  // The old list goes first, so a failed or cancelled load leaves only runs of the new project.
  runs_.clear();
  current_ = reference_ = 0;
  try {
    const std::vector<std::string> names = runfolders::ListRunFolders(projectFolder);
    bku::CFile files;
    const std::string eventName = files.ParseFileName(eventFilepath);
    const std::string history = runfolders::HistoryFolderOf(projectFolder);
    const int32_t total = static_cast<int32_t>(names.size());
    bool cancelled = false;
    for (int32_t i = 0; i < total && !cancelled; ++i) {
      // A false answer from the callback cancels the load; the runs read so far stay listed. The
      // closing call with total, total is made only for a load that ran to its end.
      if (progress && !progress(i, total)) {
        cancelled = true;
        break;
      }
      auto run = std::make_shared<CRun>(engine_.engineState());
      // A folder that DataRead turns down is skipped without a message.
      if (!run->DataRead(history + "/" + names[static_cast<std::size_t>(i)], eventName, engine_)) continue;
      runs_.push_back(std::move(run));
      // The same rule as in AddRun. Changed() is left to the end, so listeners refresh once and
      // not for every run.
      reference_ = RunCount() == 2 ? 1 : current_;
      current_ = RunCount();
    }
    if (progress && !cancelled) progress(total, total);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    Changed();
    Show(e.Number(), "LoadRuns", e.Description());
    return;
  }
  Changed();
}

void RunHistory::RemoveAllRuns(bool deleteFiles) {
  std::string left;
  if (deleteFiles) {
    const std::string project = engine_.projectFolder();
    if (!runfolders::IsUsableProjectFolder(project)) {
      // With no project folder and no runs there was nothing to delete, so no message is due.
      if (!runs_.empty() || !project.empty())
        left = "\r\nNothing was deleted: the project folder \"" + project +
               "\" is not an absolute path of an existing folder.";
    } else {
      for (const std::shared_ptr<CRun>& run : runs_) {
        // A run that was never saved, or whose folder is already gone, is no failure to report.
        if (!SomethingAt(run->Folder())) continue;
        const std::string why = runfolders::DeleteRunFolder(project, run->Folder());
        if (!why.empty()) left += "\r\n" + run->Folder() + " was left in place: " + why;
      }
      // Comes after the run folders, because History can go only once it is empty. Folders of runs
      // that are not in the list keep it in place.
      const std::string history = runfolders::RemoveHistoryIfEmpty(project);
      if (!history.empty()) left += "\r\n" + history;
    }
  }
  // The list is emptied even when files were left behind; the message below names them.
  runs_.clear();
  current_ = reference_ = 0;
  Changed();
  if (!left.empty()) Show(platform::err::kPathFileAccessError, "RemoveAllRuns", "Not everything was deleted:" + left);
}

std::shared_ptr<CRun> RunHistory::RemoveRun(int32_t number) {
  if (current_ <= 0 || number < 1 || number > RunCount()) return nullptr;
  // A copy of the pointer, not a reference: the run leaves the list below, but its folder is still
  // needed for the closing message.
  const std::shared_ptr<CRun> removed = runs_[static_cast<std::size_t>(number - 1)];
  std::string why;
  if (SomethingAt(removed->Folder())) why = runfolders::DeleteRunFolder(engine_.projectFolder(), removed->Folder());
  // The run that was current keeps being current should the last run's results not be readable.
  const int32_t previous = current_ == number ? 0 : current_ > number ? current_ - 1 : current_;
  runs_.erase(runs_.begin() + (number - 1));
  current_ = previous;
  // The reference is cleared rather than renumbered.
  reference_ = 0;
  std::shared_ptr<CRun> made;
  if (!runs_.empty()) {
    const int32_t last = RunCount();
    const std::shared_ptr<CRun>& run = runs_.back();
    bool ready = run->ResultsExist();
    if (!ready) {
      try {
        // Raised inside the try, so a missing catalogue is reported in the same way as results
        // that cannot be read.
        if (channels_ == nullptr)
          platform::Raise(91, "CRun.ResultsRead", "The results cannot be read back without the channel catalogue");
        run->ResultsRead(*channels_);
        ready = true;
      } catch (...) {
        const platform::Error e = platform::CurrentError();
        Show(e.Number(), "SelectRun", e.Description());
      }
    }
    // The last run becomes current only with its results in memory. Otherwise the number from
    // above stays and the caller gets a null pointer.
    if (ready) {
      current_ = last;
      made = run;
    }
  }
  Changed();
  if (!why.empty())
    Show(platform::err::kPathFileAccessError, "RemoveSelectedRun",
         "The run was removed from the list, but its run folder " + removed->Folder() + " was left in place: " + why);
  return made;
}

std::shared_ptr<CRun> RunHistory::SelectRun(int32_t number) {
  const int32_t count = RunCount();
  // Numbers outside the list mean the last run: with five runs, 0 and 9 both give 5. An empty list
  // gives 0, which the next line turns away.
  const int32_t a = number <= 0 || number >= count ? count : number;
  if (a == 0 || a == current_) return nullptr;
  const std::shared_ptr<CRun>& run = runs_[static_cast<std::size_t>(a - 1)];
  // Results are read back only when a run is selected. If that fails, current_ and reference_ keep
  // their values.
  if (!run->ResultsExist()) {
    try {
      if (channels_ == nullptr)
        platform::Raise(91, "CRun.ResultsRead", "The results cannot be read back without the channel catalogue");
      run->ResultsRead(*channels_);
    } catch (...) {
      const platform::Error e = platform::CurrentError();
      Changed();
      Show(e.Number(), "SelectRun", e.Description());
      return nullptr;
    }
  }
  // The order matters: with run 5 current, selecting 2 gives reference 5 and current 2.
  reference_ = current_;
  current_ = a;
  Changed();
  return run;
}

std::string RunHistory::CellText(int32_t number, int column) const {
  const CRun& run = *Run(number);
  switch (column) {
    case kNumberColumn: return std::to_string(number);
    case kLapTimeColumn: return Services::LapTimeText(run.LapTime(), false);
    case kEventColumn: {
      // A run without an event shows an empty cell, which also sorts before any title.
      if (!run.SimEvent()) return {};
      bku::CFile files;
      return files.ParseFileTitle(run.SimEvent()->Filepath());
    }
    default: platform::RaiseSubscriptOutOfRange();
  }
}

void RunHistory::SortBy(int column) {
  if (column < 0 || column >= kColumnCount) return;
  sortColumn_ = column;
  // Each accepted call turns the direction round, also when the column changes. An unknown column
  // changes nothing.
  sortAscending_ = !sortAscending_;
  Changed();
}

std::vector<int32_t> RunHistory::RowOrder() const {
  // Holds run numbers, not rows: laps of 82, 80 and 81 sorted upwards give 2, 3, 1.
  std::vector<int32_t> order(static_cast<std::size_t>(RunCount()));
  std::iota(order.begin(), order.end(), 1);
  const auto less = [this](int32_t a, int32_t b) {
    switch (sortColumn_) {
      case kLapTimeColumn: return Run(a)->LapTime() < Run(b)->LapTime();
      case kEventColumn: return CellText(a, kEventColumn) < CellText(b, kEventColumn);
      default: return a < b;
    }
  };
  // Sorting downwards swaps the arguments instead of reversing the result, so runs with equal
  // values stay in number order in both directions.
  if (sortAscending_)
    std::stable_sort(order.begin(), order.end(), less);
  else
    std::stable_sort(order.begin(), order.end(), [&less](int32_t a, int32_t b) { return less(b, a); });
  return order;
}

}  // namespace velmoraui
