#include "sweeps/core/SweepRunner.h"

#include <limits>
#include <map>

#include "platform/Error.h"

namespace velmoraui {

SweepRunner::SweepRunner(std::array<CSweepControl*, 2> slots, int32_t dimensions, CSweepReport& report, SweepRunHooks hooks)
    : slots_(slots), dimensions_(dimensions), report_(report), hooks_(std::move(hooks)) {}

std::vector<CSweepControl*> SweepRunner::Taking() const {
  std::vector<CSweepControl*> out;
  for (int32_t i = 0; i < dimensions_ && i < 2; ++i) out.push_back(slots_[static_cast<std::size_t>(i)]);
  return out;
}

void SweepRunner::Problem(const std::string& text) {
  problems_.push_back(text);
  if (hooks_.message) hooks_.message(text);
}

std::string SweepRunner::FrameCaption() const {
  return "Sweep (" + std::to_string(current_) + "/" + std::to_string(total_) + ")";
}

std::string SweepRunner::RunLine() const {
  std::string line = "Run " + std::to_string(current_) + "/" + std::to_string(total_);
  if (dimensions_ == 2)
    line += " (" + std::to_string(slots_[0]->Position()) + "/" + std::to_string(slots_[0]->Count()) + " + " +
            std::to_string(slots_[1]->Position()) + "/" + std::to_string(slots_[1]->Count()) + ")";
  return line;
}

void SweepRunner::SkipRun() {
  if (!running_) return;
  if (workers_) workers_->Skip(current_);
  else if (hooks_.cancelEngine) hooks_.cancelEngine();
}

void SweepRunner::EndSweep() {
  if (running_) end_ = true;
}

bool SweepRunner::CancelSweep() {
  if (!running_) return false;
  // Yes and No, the question icon, No the default.
  if (!hooks_.ask || hooks_.ask("Cancel sweep and discard all results?", 4 + 32 + 256, "Parameter Sweep") != 6) return false;
  if (workers_) {
    workers_->Skip(current_);
    workers_->Stop();
  } else if (hooks_.cancelEngine) {
    hooks_.cancelEngine();
  }
  cancel_ = true;
  end_ = true;
  return true;
}

bool SweepRunner::Start() {
  if (running_ || (hooks_.busy && hooks_.busy())) return false;
  const std::vector<CSweepControl*> taking = Taking();
  if (taking.empty()) return false;
  start_ = hooks_.clock ? hooks_.clock() : std::time(nullptr);
  running_ = starting_ = true;
  cancel_ = end_ = false;
  recorded_ = 0;
  current_ = 0;
  total_ = 1;
  notMade_.clear();
  problems_.clear();
  if (hooks_.sweepRunning) hooks_.sweepRunning(true);
  bool ok = true;
  try {
    int64_t total = 1;
    for (CSweepControl* d : taking) {
      if (!d->IsValid()) {
        Ending(false);
        return false;
      }
      total *= d->Count();
      if (total > std::numeric_limits<int32_t>::max())
        platform::Raise(platform::err::kOverflow, "ParameterSweep.Start", "The sweep has more runs than it can count");
    }
    total_ = static_cast<int32_t>(total);
    // Each module a dimension touches is kept once, before the first value is set.
    std::map<int32_t, std::shared_ptr<const SweepModuleKeep>> keeps;
    for (CSweepControl* d : taking) {
      const int32_t group = d->Param()->Group();
      if (!keeps.count(group)) keeps[group] = std::make_shared<const SweepModuleKeep>(*d->Param()->Access(), group);
      d->SetModuleKeep(keeps[group]);
    }
    // The workers copy the event as it is, before the first value is set.
    if (hooks_.workers) workers_ = hooks_.workers(taking);
    for (CSweepControl* d : taking) {
      if (d->SweepStart() != 1) {
        Ending(false);
        return false;
      }
    }
    if (!report_.ReportInit(total_, dimensions_, taking, hooks_.report)) {
      Ending(false);
      return false;
    }
    starting_ = false;
    if (workers_) {
      RunOnWorkers(taking);
      workers_->Stop();
      workers_.reset();
      Ending(cancel_);
      return ok;
    }
    // Why the next combination cannot be run: a value its step could not set (setting it again would not
    // tell, as a module reads only names that change).
    std::string stepFailure;
    for (int32_t j = 1; j <= total_; ++j) {
      current_ = j;
      // The whole combination, files first: a module file read undoes the other dimension's value.
      std::string why = std::move(stepFailure);
      stepFailure.clear();
      if (why.empty()) try {
        for (int pass = 0; pass < 2; ++pass)
          for (CSweepControl* d : taking) {
            const bool file = d->SweepType() == eSweepTypeModuleFiles || d->SweepType() == eSweepTypeComponentFiles;
            if (file == (pass == 0)) d->ApplyCurrent();
          }
      } catch (...) {
        why = platform::CurrentError().Description();
      }
      if (!why.empty()) {
        notMade_.emplace_back(j, why);
        report_.NoteRun(j, taking, "Not run: " + why);
        if (hooks_.gridChanged) hooks_.gridChanged(j);
      } else {
        const bool ran = hooks_.run ? hooks_.run() : false;
        if (cancel_) break;
        // Recorded only when this run ended without error with good data and a lap time above 0.
        if (ran && hooks_.dataGood && hooks_.dataGood() && hooks_.lapTime && hooks_.lapTime() > 0) {
          ++recorded_;
          report_.ReportUpdate(j, taking, hooks_.report);
          if (hooks_.gridChanged) hooks_.gridChanged(j);
        }
      }
      if (end_ || j == total_) break;
      for (auto it = taking.rbegin(); it != taking.rend(); ++it) {
        int32_t position = 0;
        try {
          position = (*it)->SweepStep();
        } catch (...) {
          // The value of the new position could not be set: its run is not made and says why.
          if (stepFailure.empty()) stepFailure = platform::CurrentError().Description();
          position = (*it)->Position();
          if (!(*it)->IsActive()) {
            Problem("A swept module could not be given back: " + platform::CurrentError().Description());
            position = 0;
          }
        }
        if (position > 0) break;
        try {
          (*it)->SweepStart();
        } catch (...) {
          if (stepFailure.empty()) stepFailure = platform::CurrentError().Description();
        }
      }
    }
  } catch (...) {
    ok = false;
    Problem("The sweep ended: " + platform::CurrentError().Description());
  }
  if (workers_) {
    workers_->Stop();
    workers_.reset();
  }
  Ending(cancel_);
  return ok;
}

void SweepRunner::RunOnWorkers(const std::vector<CSweepControl*>& taking) {
  workers_->Start(total_);
  for (int32_t j = 1; j <= total_; ++j) {
    current_ = j;
    int64_t rest = j - 1;
    for (auto it = taking.rbegin(); it != taking.rend(); ++it) {
      (*it)->ShowPosition(static_cast<int32_t>(rest % (*it)->Count()) + 1);
      rest /= (*it)->Count();
    }
    const bool ran = hooks_.run ? hooks_.run() : false;
    if (cancel_) break;
    // The run routine took run j: its results, or why its combination could not be set.
    const std::string why = workers_->NotMade(j);
    if (!why.empty()) {
      notMade_.emplace_back(j, why);
      report_.NoteRun(j, taking, "Not run: " + why);
      if (hooks_.gridChanged) hooks_.gridChanged(j);
    } else if (ran && hooks_.dataGood && hooks_.dataGood() && hooks_.lapTime && hooks_.lapTime() > 0) {
      ++recorded_;
      report_.ReportUpdate(j, taking, hooks_.report);
      if (hooks_.gridChanged) hooks_.gridChanged(j);
    }
    if (end_) break;
  }
}

void SweepRunner::Ending(bool cancelled) {
  // Every give-back is tried; one that fails is reported and never stops the others.
  for (CSweepControl* d : Taking()) {
    try {
      d->SweepStop();
    } catch (...) {
      Problem("A swept module could not be given back: " + platform::CurrentError().Description());
    }
    d->SetModuleKeep(nullptr);
  }
  if (cancelled) {
    report_.Discard();
    recorded_ = 0;
  } else if (report_.SaveReportFile() && recorded_ > 0) {
    try {
      report_.WriteReport(start_, Taking(), hooks_.report);
    } catch (...) {
      Problem("The sweep report was not written: " + platform::CurrentError().Description());
    }
  }
  if (hooks_.sweepRunning) hooks_.sweepRunning(false);
  running_ = starting_ = cancel_ = end_ = false;
}

}  // namespace velmoraui
