/*
 * Runs a sweep's laps on several threads and hands the outcomes back in run order. The constructor
 * gives each worker an engine, an event copy, a catalogue and dimensions; Start launches one
 * thread per engine, and Work takes run numbers under the mutex, makes the lap unlocked and stores
 * the outcome in made_. Await then picks out one run, and TakeAwaited moves it to the caller. One
 * condition variable serves both sides: workers wait on it for room, Await for its run. Skip and
 * Stop mark runs under the same mutex and cancel the engines that are busy.
 */
#include "sweeps/core/SweepWorkers.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/DataChannels.h"
#include "foundation/EngineErrors.h"
#include "platform/WorkerPool.h"
#include "session/StartMain.h"
#include "sweeps/core/SweepControl.h"
#include "sweeps/core/SweepParams.h"
#include "vehicle/Aero.h"
#include "powertrain/Engine.h"
#include "vehicle/TyreSet.h"
#include "external/ExtGeneric.h"

namespace velmoraui {

namespace {

// Picks the dimensions that Make sets in its first pass.
bool IsFileSweep(const CSweepControl& d) {
  return d.SweepType() == eSweepTypeModuleFiles || d.SweepType() == eSweepTypeComponentFiles;
}

/// A private folder for one worker's run logs, made now.
std::string MakeLogFolder() {
  // mkdtemp replaces the six X characters in this buffer, so the string returned is the name of
  // the folder it made.
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-sweep-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    platform::Raise(75, "SweepLapWorkers", "No folder could be made for a sweep worker's run logs in " +
                                                std::filesystem::temp_directory_path().string());
  return pattern;
}

// Keeps the run number, notMade, results and log of the outcome passed in; the event copy goes, so
// a cancelled run has none to offer the history.
SweepLapOutcome Cancelled(SweepLapOutcome o) {
  o.dataGood = false;
  o.event.reset();
  o.error = platform::Error(velmora::err::kRunCancelled, "SweepRunner", "Cancel requested");
  return o;
}

}  // namespace

/// One worker's engine: services and a session of its own with a copy of the program's event as its current
/// event, and the catalogue, dimensions and module keeps of that copy.
struct SweepLapWorkers::LapEngine {
  velmora::SimControl engine;  ///< never initialised: its services are made here, without the start-up's files
  std::shared_ptr<velmora::SimEvent> event;
  ModuleRefs refs;
  std::unique_ptr<CSweepParams> catalogue;
  std::vector<std::unique_ptr<CSweepControl>> dims;
  std::vector<std::unique_ptr<SweepModuleKeep>> keeps;
  std::string logFolder;
  int32_t running = 0;  ///< the run being made (0: none), under the workers' mutex

  // The folder goes before the members are destroyed; a failed removal is ignored, since a
  // destructor must not throw.
  ~LapEngine() {
    std::error_code ignored;
    if (!logFolder.empty()) std::filesystem::remove_all(logFolder, ignored);
  }
};

int32_t SweepLapWorkers::DefaultCount() { return platform::UsableProcessors(); }

// A null dimension or one without a parameter also answers false, which matters because the
// constructor calls Count() on each without a check.
bool SweepLapWorkers::Possible(const velmora::SimEvent& event, const std::vector<CSweepControl*>& dims) {
  if (event.AeroModule().AltAeroUse() || event.EngineModule().AltEngineUse() || event.TyreSetModule().AltTyreUse() ||
      event.ExtGenericModule().InUse())
    return false;
  for (const CSweepControl* d : dims)
    if (d == nullptr || d->Param() == nullptr || MSweep::GroupName(d->Param()->Group()) == "Track") return false;
  return true;
}

SweepLapWorkers::SweepLapWorkers(velmora::SimControl& engine, const ModuleRefs& modules,
                                 const std::vector<CSweepControl*>& dims, int32_t count) {
  const std::shared_ptr<velmora::SimEvent> source = engine.SimEvent();
  if (!source) platform::Raise(91, "SweepLapWorkers", "There is no current event to sweep");
  for (const CSweepControl* d : dims) counts_.push_back(d->Count());
  if (count < 1) count = DefaultCount();
  for (int32_t k = 0; k < count; ++k) {
    auto e = std::make_unique<LapEngine>();
    // The catalogue's lambdas keep this raw pointer. It stays valid when the unique_ptr is moved
    // into engines_, because the engine itself does not move.
    LapEngine* w = e.get();
    velmora::EngineServices& services = w->engine.Services();
    services.CreateSharedObjects();
    w->engine.ForgetRuns();
    services.Units() = engine.Units();
    velmora::MDataChannels::Init(services.Channels());
    services.SetProjectFolder(engine.ProjectFolder());
    services.SetSettingsFolder(engine.SettingsFolder());
    services.SetDiagnosticsFolder(engine.DiagnosticsFolder());
    services.SetLogDiagnostics(engine.LogDiagnostics());
    w->logFolder = MakeLogFolder();
    services.SetRunLogFolder(w->logFolder);
    w->engine.SetRunMode(engine.RunMode());
    w->event = std::shared_ptr<velmora::SimEvent>(source->CloneAll());
    w->engine.SetSimEvent(w->event);
    w->refs.event = w->event.get();
    w->refs.energyTaken = modules.energyTaken;
    w->catalogue = std::make_unique<CSweepParams>(SweepEngineAccess{
        [w]() -> const ModuleRefs& { return w->refs; }, [w]() -> velmora::UnitsConverter& { return w->engine.Units(); }});
    MSweep::ParamCatalogueCreate(*w->catalogue);
    std::set<int32_t> groups;
    for (const CSweepControl* d : dims) {
      auto copy = std::make_unique<CSweepControl>(w->catalogue.get());
      copy->SetState(d->State());
      // Make works out positions from the program's counts, so a copy with another count could be
      // asked for a step it does not have.
      if (copy->Param() == nullptr || copy->Count() != d->Count())
        platform::Raise(5, "SweepLapWorkers", "The sweep's dimension could not be copied for a worker");
      // Two dimensions of one group share a single keep. It is taken before any value is set, so
      // it holds the modules as copied.
      if (groups.insert(copy->Param()->Group()).second)
        w->keeps.push_back(std::make_unique<SweepModuleKeep>(*copy->Param()->Access(), copy->Param()->Group()));
      w->dims.push_back(std::move(copy));
    }
    engines_.push_back(std::move(e));
  }
}

SweepLapWorkers::~SweepLapWorkers() {
  Stop();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

// Meant to be called once: a second call would put two threads on the same engine.
void SweepLapWorkers::Start(int32_t total) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    total_ = total;
  }
  for (const std::unique_ptr<LapEngine>& e : engines_) threads_.emplace_back([this, w = e.get()] { Work(*w); });
}

void SweepLapWorkers::Work(LapEngine& engine) {
  const int32_t ahead = 2 * Count();
  for (;;) {
    int32_t run = 0;
    bool skipped = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // With 4 workers ahead is 8: runs 1 to 8 start at once, and run 9 waits until taken_ reaches
      // 1.
      changed_.wait(lock, [&] { return stop_ || next_ > total_ || next_ <= taken_ + ahead; });
      if (stop_ || next_ > total_) return;
      run = next_++;
      // Set in the same locked block that reads skipped_, so a Skip either is seen here or finds
      // the run in running and cancels it.
      engine.running = run;
      skipped = skipped_.count(run) > 0;
    }
    SweepLapOutcome o;
    o.run = run;
    if (skipped) o = Cancelled(std::move(o));
    else o = Make(engine, run);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      engine.running = 0;
      made_.emplace(run, std::move(o));
    }
    changed_.notify_all();
  }
}

SweepLapOutcome SweepLapWorkers::Make(LapEngine& engine, int32_t run) {
  SweepLapOutcome o;
  o.run = run;
  try {
    // The odometer's positions of the run, the last dimension fastest.
    std::vector<int32_t> positions(counts_.size());
    // With counts 3 and 4, run 6 starts from rest 5: the last dimension gets 5 % 4 + 1 = 2, rest
    // becomes 1, and the first gets 1 % 3 + 1 = 2.
    int64_t rest = run - 1;
    for (std::size_t k = counts_.size(); k-- > 0;) {
      positions[k] = static_cast<int32_t>(rest % counts_[k]) + 1;
      rest /= counts_[k];
    }
    // The modules as copied, then the whole combination, files first: a module file read undoes the other
    // dimension's value of its module.
    for (const std::unique_ptr<SweepModuleKeep>& keep : engine.keeps) keep->GiveBack(*engine.dims.front()->Param()->Access());
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t k = 0; k < engine.dims.size(); ++k) {
        CSweepControl& d = *engine.dims[k];
        // Pass 0 sets the file dimensions and pass 1 the others.
        if (IsFileSweep(d) == (pass == 0)) d.Param()->SetValue(d.StepValue(positions[k]));
      }
  } catch (...) {
    o.notMade = platform::CurrentError().Description();
    return o;
  }
  // Against no earlier run: the time difference is the taker's.
  engine.engine.ForgetRuns();
  try {
    engine.event->Refresh();
    engine.engine.RunStart();
  } catch (...) {
    o.error = platform::CurrentError();
  }
  // Log, data state and results are collected after a failed run too; the event is cloned only
  // when there was no error.
  o.runLog = engine.engine.RunLogText();
  o.dataGood = engine.engine.IsDataGood();
  o.results = engine.engine.ResultsStates(0);
  if (!o.error) {
    try {
      o.event = std::shared_ptr<velmora::SimEvent>(engine.event->CloneAll());
    } catch (...) {
      o.error = platform::CurrentError();
    }
  }
  return o;
}

void SweepLapWorkers::Await(int32_t run) {
  std::unique_lock<std::mutex> lock(mutex_);
  taken_ = run - 1;
  changed_.notify_all();
  // After a stop, a run below next_ is still waited for, because the worker that took it will
  // deliver it; one at or above next_ will never be made.
  changed_.wait(lock, [&] { return made_.count(run) > 0 || (stop_ && run >= next_); });
  auto it = made_.find(run);
  if (it == made_.end()) {
    // Stopped before any worker took it.
    SweepLapOutcome o;
    o.run = run;
    awaited_ = Cancelled(std::move(o));
  } else {
    // A run skipped after it was finished is turned into a cancelled one here.
    awaited_ = skipped_.count(run) > 0 ? Cancelled(std::move(it->second)) : std::move(it->second);
    made_.erase(it);
  }
  // Copied out because TakeAwaited empties awaited_, while NotMade may still be asked afterwards.
  notMade_ = {run, awaited_->notMade};
  taken_ = run;
  changed_.notify_all();
}

std::string SweepLapWorkers::NotMade(int32_t run) const {
  return notMade_.first == run ? notMade_.second : std::string();
}

// A second call, or one before any Await, gives an empty outcome with run 0.
SweepLapOutcome SweepLapWorkers::TakeAwaited() {
  const std::lock_guard<std::mutex> lock(mutex_);
  SweepLapOutcome o = awaited_ ? std::move(*awaited_) : SweepLapOutcome{};
  awaited_.reset();
  return o;
}

void SweepLapWorkers::Skip(int32_t run) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    skipped_.insert(run);
    for (const std::unique_ptr<LapEngine>& e : engines_)
      if (e->running == run) e->engine.RunCancel();
  }
  changed_.notify_all();
}

// Does not wait for the threads; the destructor joins them.
void SweepLapWorkers::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    for (const std::unique_ptr<LapEngine>& e : engines_)
      if (e->running != 0) e->engine.RunCancel();
  }
  changed_.notify_all();
}

}  // namespace velmoraui
