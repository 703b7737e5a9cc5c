// The laps of a sweep made on worker threads: each worker has an engine of its own (services and session)
// with a copy of the program's current event, a catalogue and dimensions of its own over that copy, and
// makes runs one after another, taking the next run number of the sweep; the program takes the runs back in
// the sweep's order, on its own thread.
//
// A worker's run j: the swept modules of its copy are put back as they were copied, the whole combination of
// run j is set (files first), the copy is refreshed and the lap run against no earlier run, so that what a
// run gives depends on its combination only, never on which worker made it or what that worker made before
// (the time difference to the run before is the program engine's, SimControl::TakeRunResults). A worker
// shares nothing with the program but what it only reads while the sweep runs: the channel catalogue is its
// own, the units converter a copy, its run logs go to a folder of its own (the taker keeps each run's log as
// the program's engine keeps its own), its engine's events nowhere.
//
// Threads: the constructor, Start, Await, TakeAwaited and the destructor on the program's thread; Skip and
// Stop on it too (the window's buttons, while Await lets its messages run). The workers touch nothing of the
// program: its event was copied before they started.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/SafeArray.h"

namespace velmora {
class SimControl;
class SimEvent;
}  // namespace velmora

namespace velmoraui {

class CSweepControl;
struct ModuleRefs;

/// What one run of the sweep gave.
struct SweepLapOutcome {
  int32_t run = 0;
  /// Why its combination could not be set (the run was not made); empty when it was set.
  std::string notMade;
  /// What the run raised (a skipped run: the engine's cancel error).
  std::optional<platform::Error> error;
  bool dataGood = false;
  /// Results state 0 of the run (channel index by state).
  platform::DoubleArray results;
  /// The run's log ("log.txt" as it left it).
  std::string runLog;
  /// The copy of the event as it ran, for the run history (none after an error).
  std::shared_ptr<velmora::SimEvent> event;
};

class SweepLapWorkers {
public:
  /// The workers an unset count asks for: the processors this process may run on.
  static int32_t DefaultCount();
  /// Whether the sweep of `dims` on `event` can be made on workers: no external model is in use (their
  /// libraries call back into one process-wide target) and no dimension changes the track (the program reads
  /// the lap time at its own track's last segment).
  static bool Possible(const velmora::SimEvent& event, const std::vector<CSweepControl*>& dims);

  /// `count` workers (below 1: DefaultCount) for a sweep of `dims` over `engine`'s current event, copied now
  /// with the modules as `modules` answers them (the energy module as the program takes it).
  SweepLapWorkers(velmora::SimControl& engine, const ModuleRefs& modules, const std::vector<CSweepControl*>& dims,
                  int32_t count);
  /// Stops the workers, waits for them and removes their log folders.
  ~SweepLapWorkers();
  SweepLapWorkers(const SweepLapWorkers&) = delete;
  SweepLapWorkers& operator=(const SweepLapWorkers&) = delete;

  int32_t Count() const noexcept { return static_cast<int32_t>(engines_.size()); }
  /// Starts the workers on runs 1 to `total`; each takes the next run while fewer than twice as many runs as
  /// there are workers wait to be taken (so that the runs held stay few however slow the taker).
  void Start(int32_t total);
  /// The run Await waits for next: the one after the run awaited last.
  int32_t NextToAwait() const noexcept { return taken_ + 1; }
  /// Waits until run `run` has been made (the runs are awaited in order, each once) and keeps its outcome.
  void Await(int32_t run);
  /// The outcome of the run awaited last, given up.
  SweepLapOutcome TakeAwaited();
  /// Why the combination of run `run` could not be set, once it was awaited ("" when it was set, or for a run
  /// not awaited last).
  std::string NotMade(int32_t run) const;
  /// Skip Run: run `run` is cancelled where it is being made and given as cancelled however far it got.
  void Skip(int32_t run);
  /// No run starts from now on; those being made are cancelled.
  void Stop();

private:
  struct LapEngine;
  void Work(LapEngine& engine);
  SweepLapOutcome Make(LapEngine& engine, int32_t run);

  std::vector<int32_t> counts_;
  std::vector<std::unique_ptr<LapEngine>> engines_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int32_t total_ = 0;
  int32_t next_ = 1;    ///< the next run a worker takes
  int32_t taken_ = 0;   ///< the last run awaited
  bool stop_ = false;
  std::map<int32_t, SweepLapOutcome> made_;
  std::set<int32_t> skipped_;
  std::optional<SweepLapOutcome> awaited_;
  std::pair<int32_t, std::string> notMade_;  ///< the run awaited last and why it was not made
};

}  // namespace velmoraui
