// One run of the run history: a full copy of the event that ran, its lap time and its results (the results
// object the run ended with, shared with the program, not a copy), and, once saved, the run folder in the
// project's History that holds all three. No GUI toolkit here.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/SafeArray.h"
#include "results/RunResults.h"

namespace velmora {
class SimEvent;
class EngineServices;
}  // namespace velmora

namespace velmoraui {

class COutputChannels;

/// What writing and reading a run folder needs of the engine, handed in by the program.
struct RunEngine {
  /// The engine's project folder.
  std::function<std::string()> projectFolder;
  /// Sets the engine's project folder.
  std::function<void(const std::string&)> setProjectFolder;
  /// Writes every result channel of the engine's last run to the path, comma-separated, without the
  /// extra header lines; raises on failure.
  std::function<void(const std::string&)> exportResults;
  /// The engine's services of the entry object, whose events the runs read from their folders are of.
  std::function<velmora::EngineServices&()> engineState;
};

class CRun {
public:
  /// A run with a new, empty event of its own (of the engine's services given, which must outlive the run's
  /// events), lap time 0 and the empty results (one element).
  explicit CRun(velmora::EngineServices& engine);
  /// A run of the event given (the run keeps it; DoRun hands it a full copy of the event that ran).
  explicit CRun(std::shared_ptr<velmora::SimEvent> event);

  /// Reads a run folder: the lap time of its "metadata.txt", then the event file of that name (a bare file
  /// name) with its modules into a new event of the run, of the engine's services of the run's event. False, with nothing changed, when "metadata.txt"
  /// cannot be read or reading the event raises; a folder without that event file still reads (true), the
  /// run's event then new and empty. The engine's project folder is as it was afterwards. Results are not read.
  bool DataRead(const std::string& runFolder, const std::string& eventFileName, const RunEngine& engine);
  /// Writes the run into an existing, empty run folder: the event under its file name with all its module
  /// files, then the engine's export of its last run as "results.csv", then "metadata.txt", so a folder
  /// whose writing failed never reads as a run. The engine's project folder is as it was afterwards.
  /// Raises on failure (52 an event without a file name, 75 an event that could not be written, the
  /// export's and the file's errors), `Folder` then still empty.
  void DataWrite(const std::string& runFolder, const RunEngine& engine);

  /// The run folder, without a final separator; empty until the run was written or read.
  const std::string& Folder() const noexcept { return folder_; }
  /// The event file's name in the run folder (the name given to DataRead, or written by DataWrite).
  const std::string& EventFileName() const noexcept { return eventFileName_; }
  /// The lap time [s]; 0 until set (and for runs of the steady-state sweep).
  double LapTime() const noexcept { return lapTime_; }
  void SetLapTime(double lapTime) noexcept { lapTime_ = lapTime; }
  /// The run's results object (never none: the empty results until the run has results).
  const SharedResults& Results() const noexcept { return results_; }
  /// Its matrix (channel index, result state), for reading.
  const platform::DoubleArray& ResultsMatrix() const noexcept { return results_->Matrix(); }
  /// Holds the results object given (none: the empty results), shared with whoever else holds it.
  void SetResults(SharedResults results);
  /// Holds a new results object of a copy of the matrix.
  void SetResults(const platform::DoubleArray& results) { SetResults(RunResults::Of(results)); }
  /// Back to the empty results (both dimensions 0 to 0).
  void ResultsClear();
  /// True when results are held: the channel dimension's upper bound is above 0.
  bool ResultsExist() const noexcept;
  /// Reads "results.csv" of the run folder into a new results object of the run's lap time, with the
  /// channels and units of the catalogue. Raises (53 without a run folder or file, the reader's errors naming
  /// file and line) with the results as they were.
  void ResultsRead(const COutputChannels& channels);
  /// The run's event.
  const std::shared_ptr<velmora::SimEvent>& SimEvent() const noexcept { return event_; }
  void SetSimEvent(std::shared_ptr<velmora::SimEvent> event);

private:
  std::string folder_;
  std::string eventFileName_;
  double lapTime_ = 0;
  SharedResults results_;
  std::shared_ptr<velmora::SimEvent> event_;
};

}  // namespace velmoraui
