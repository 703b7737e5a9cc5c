// The run history's list and its rules, without windows: the runs of the project in the order they were
// added (a run's number is its place), the current and the reference run, the best lap, the sort of the
// list's rows, saving new runs into the project's History and loading, selecting and removing runs. Every
// kind of run feeds it, also without windows; the history control of the main window shows it.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "results/CRun.h"

namespace velmoraui {

class COutputChannels;

class RunHistory {
public:
  /// Shows the message of a failed operation (the program's message box; only logged without windows).
  using Report = std::function<void(const std::string& text)>;
  /// Told how far loading is (runs done, runs listed); answering false cancels the loading.
  using Progress = std::function<bool(int32_t done, int32_t total)>;

  /// The columns of the list.
  enum Column : int { kNumberColumn = 0, kLapTimeColumn = 1, kEventColumn = 2, kColumnCount = 3 };
  /// Above this lap time [s] no run is the best lap.
  static constexpr double kNoBestLap = 9999;

  RunHistory(RunEngine engine, Report report, std::function<std::time_t()> clock);

  /// The catalogue whose channels and units the results of saved runs are read back with (none: they cannot be).
  void SetChannels(const COutputChannels* channels) noexcept { channels_ = channels; }
  /// Called after every change of the list, the run numbers or the sort.
  void SetChangedHook(std::function<void()> changed) { changed_ = std::move(changed); }

  /// The number of runs.
  int32_t RunCount() const noexcept { return static_cast<int32_t>(runs_.size()); }
  /// The run of a number 1 to RunCount; error 9 outside.
  const std::shared_ptr<CRun>& Run(int32_t number) const;
  /// The current run's number (0: none).
  int32_t CurrentRun() const noexcept { return current_; }
  /// The reference run's number, the run current before the current one (0, or a number beyond the list: none).
  int32_t ReferenceRun() const noexcept { return reference_; }
  /// The number of the run with the fastest lap above 0 and below 9999 s, the earliest of equal ones; 0 none.
  int32_t BestRun() const noexcept;

  /// Appends a run, makes it current (the one current before it the reference run) and, when asked, saves it
  /// into a new run folder of the project's History. A failed save is reported ("procedure AddRun of User
  /// Control VelmoraHistory"), its folder removed, and the run stays listed unsaved.
  void AddRun(std::shared_ptr<CRun> run, bool writeToDisk);
  /// Replaces the list by the runs saved in the project folder's History: each folder with a readable
  /// "metadata.txt", its event read by the file name of the event path. The last run read is current and the
  /// one before it the reference run. Errors end the loading with the runs read so far and are reported
  /// ("procedure LoadRuns ..."); a cancel through `progress` ends it the same way, silently.
  void LoadRunsFromFile(const std::string& projectFolder, const std::string& eventFilepath,
                        const Progress& progress = {});
  /// Empties the list. With `deleteFiles` the listed runs' folders that the program made are deleted, then
  /// History when it is empty; anything left in place is reported ("procedure RemoveAllRuns ...").
  void RemoveAllRuns(bool deleteFiles);
  /// Removes the run of a number and deletes its run folder when the program made it (anything left in place
  /// is reported, "procedure RemoveSelectedRun ..."). The last run then becomes current and is answered, for
  /// the caller to restore; none when the list is empty or its results cannot be read.
  std::shared_ptr<CRun> RemoveRun(int32_t number);
  /// Makes a run current: 0 or a number beyond the list means the last run. When that is another run than
  /// the current one its results are read first when it holds none, the current run becomes the reference
  /// run, and the run is answered (the caller restores it). Answers none when nothing changed, or when the
  /// results cannot be read: that is reported ("procedure SelectRun ...") and the current run stays.
  std::shared_ptr<CRun> SelectRun(int32_t number);

  /// A cell of the list: the number, the lap time as the lap-time read-out writes it, the event's file title.
  std::string CellText(int32_t number, int column) const;
  /// A click on a column's header: that column sorts, in the other direction than the last sort.
  void SortBy(int column);
  int SortColumn() const noexcept { return sortColumn_; }
  bool SortAscending() const noexcept { return sortAscending_; }
  /// The run numbers in the order of the list's rows, sorted by the sort column (numbers by their value, lap
  /// times by theirs, events by their text; equal cells by run number).
  std::vector<int32_t> RowOrder() const;

private:
  void Changed();
  void Show(int32_t number, const std::string& procedure, const std::string& description) const;
  std::string SaveRun(CRun& run);

  RunEngine engine_;
  Report report_;
  std::function<std::time_t()> clock_;
  const COutputChannels* channels_ = nullptr;
  std::function<void()> changed_;
  std::vector<std::shared_ptr<CRun>> runs_;
  int32_t current_ = 0;
  int32_t reference_ = 0;
  int sortColumn_ = kNumberColumn;
  bool sortAscending_ = true;
};

}  // namespace velmoraui
