// The sweep runner: starts the dimensions, runs every combination through the program's run routine (the
// last dimension fastest), records the completed runs in the report, and at the end gives every swept
// module back from memory and writes the report file. The run routine, the questions and the clock are
// handed in, so the same runner serves the window and a run without windows.
//
// With lap workers (SweepRunHooks::workers, SweepWorkers.h) the runs are made on worker threads, each on a
// copy of the event, while the runner takes them in the sweep's order on its own thread: the run routine
// then takes run j's results (waiting for them where the engine's part of a run waits), and the report,
// the graph, the run history and the report file are the same for any number of workers. The program's
// modules keep the first combination while the runs are made elsewhere and are given back at the end.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sweeps/core/SweepControl.h"
#include "sweeps/core/SweepReport.h"
#include "sweeps/core/SweepWorkers.h"

namespace velmoraui {

struct SweepRunHooks {
  /// The run routine; true when the engine was started and the run ended without error. With lap workers it
  /// takes the next run the workers made (the runner keeps them meanwhile) instead of running the engine.
  std::function<bool()> run;
  /// The lap workers for a sweep of these dimensions, made before the first value is set; none (or an empty
  /// hook): every run is made by the run routine on the program's engine.
  std::function<std::shared_ptr<SweepLapWorkers>(const std::vector<CSweepControl*>&)> workers;
  /// The engine's good-data flag and the lap time of the program's current results.
  std::function<bool()> dataGood;
  std::function<double()> lapTime;
  /// Asks the engine to cancel the current run.
  std::function<void()> cancelEngine;
  /// The program-wide sweep-running flag.
  std::function<void(bool)> sweepRunning;
  /// True while another sweep or a run is under way.
  std::function<bool()> busy;
  /// The question box (prompt, buttons-and-icon code, title) → the button pressed.
  std::function<int(const std::string&, int, const std::string&)> ask;
  /// A message that ends the sweep, or a failed give-back.
  std::function<void(const std::string&)> message;
  /// The time now.
  std::function<std::time_t()> clock;
  /// The report grid's cells of run j changed (the run was recorded, or noted as not made); none: nobody
  /// is told.
  std::function<void(int32_t)> gridChanged;
  /// What the report takes of the program.
  SweepReportContext report;
};

class SweepRunner {
public:
  SweepRunner(std::array<CSweepControl*, 2> slots, int32_t dimensions, CSweepReport& report, SweepRunHooks hooks);

  /// Runs the whole sweep; false when it could not start or ended by an error.
  bool Start();
  /// Skip Run: the current run is cancelled, the sweep goes on.
  void SkipRun();
  /// End Sweep: the current run finishes and is recorded as usual, then the sweep ends.
  void EndSweep();
  /// Cancel Sweep, after its question: the current run is cancelled, the sweep's results are discarded.
  /// False when the answer was No.
  bool CancelSweep();

  bool IsRunning() const noexcept { return running_; }
  bool IsStarting() const noexcept { return starting_; }
  int32_t TotalRuns() const noexcept { return total_; }
  int32_t RecordedRuns() const noexcept { return recorded_; }
  int32_t CurrentRun() const noexcept { return current_; }
  /// "Sweep (j/total)".
  std::string FrameCaption() const;
  /// "Run j/total", with two dimensions followed by " (p1/c1 + p2/c2)".
  std::string RunLine() const;
  /// The runs not made, each with why.
  const std::vector<std::pair<int32_t, std::string>>& RunsNotMade() const noexcept { return notMade_; }
  /// What went wrong on the way (give-backs, export, the error that ended the sweep).
  const std::vector<std::string>& Problems() const noexcept { return problems_; }

private:
  void Ending(bool cancelled);
  /// Runs 1 to total on the lap workers, taken in order.
  void RunOnWorkers(const std::vector<CSweepControl*>& taking);
  void Problem(const std::string& text);
  std::vector<CSweepControl*> Taking() const;

  std::array<CSweepControl*, 2> slots_;
  int32_t dimensions_;
  CSweepReport& report_;
  SweepRunHooks hooks_;
  bool running_ = false;
  bool starting_ = false;
  bool cancel_ = false;
  bool end_ = false;
  int32_t total_ = 0;
  int32_t recorded_ = 0;
  int32_t current_ = 0;
  std::time_t start_ = 0;
  std::vector<std::pair<int32_t, std::string>> notMade_;
  std::vector<std::string> problems_;
  std::shared_ptr<SweepLapWorkers> workers_;
};

}  // namespace velmoraui
