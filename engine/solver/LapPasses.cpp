// The lap's passes: the road course (forward, cornering at each apex, braking back to the forward curve)
// and the speedway (forward with reduced speeds, then braking back from them), with the restarts that
// energy management asks for during a segment and at the end of the lap.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "powertrain/Energy.h"
#include "solver/LapSegment.h"
#include "solver/LapSolver.h"
#include "solver/MEnergy.h"
#include "solver/StateRequest.h"
#include "track/Track.h"
#include "utilities/CLog.h"

namespace velmora::Lap {

namespace {

int32_t Whole(double value) noexcept { return static_cast<int32_t>(std::nearbyint(value)); }
int32_t SenseOf(const LapResultsTable& results, int32_t segment) { return Whole(results(ch::QSEN, segment)); }

/// The speed [m/s] at which a solved row's segment is entered: a braking row holds it, an accelerating or cornering
/// row its exit speed, reached over the segment's time at its acceleration.
double EntrySpeed(const LapResultsTable& results, int32_t segment) {
  if (SenseOf(results, segment) == eSenseBraking) return results(ch::SP, segment);
  return results(ch::SP, segment) - results(ch::QTI, segment) * results(ch::AX, segment);
}

/// Writes the row of `source` over the row of `target`, all but the place's channels (distance, heading,
/// elevation, segment number), which stay the target's.
void CopyRowKeepingPlace(LapResultsTable& results, int32_t source, int32_t target) {
  double* to = LapResultsRow(results, target);
  const double place[3] = {to[ch::LDIS - 1], to[ch::TR_H - 1], to[ch::TR_Z - 1]};
  const double* from = LapResultsRow(results, source);
  std::copy(from, from + ch::kCount, to);
  to[ch::LDIS - 1] = place[0];
  to[ch::TR_H - 1] = place[1];
  to[ch::TR_Z - 1] = place[2];
  to[ch::QSEG - 1] = static_cast<double>(target);
}

/// End-of-lap restarts allowed per lap; the next request is refused.
constexpr int32_t kMaxEndOfLapRestarts = 2;

}  // namespace

LapSolver::RowInputs::RowInputs(const LapSolver& solver, const LapResultsTable& results, int32_t anSegment,
                                int32_t anGear)
    : solver_(solver),
      results_(results),
      gear_(anGear),
      inputs_(solver.CornerInputs(anSegment, anGear)),
      length_(solver.TrackModule().SegmentLength(anSegment, eUCDistance_m)),
      row_(LapResultsRow(results, anSegment)) {}

bool LapSolver::RowInputs::SameAt(int32_t anSegment) const {
  if (solver_.CornerInputs(anSegment, gear_) != inputs_ ||
      solver_.TrackModule().SegmentLength(anSegment, eUCDistance_m) != length_)
    return false;
  const double* row = LapResultsRow(results_, anSegment);
  for (const std::size_t channel : {ch::TR_R, ch::TR_G, ch::TR_B, ch::TR_V, ch::TR_EF, ch::TR_ED})
    if (std::memcmp(row + channel - 1, row_ + channel - 1, sizeof(double)) != 0) return false;
  return true;
}

void TimeMeetingSegment(const Track& track, int32_t anSegment, LapResultsTable& results) {
  const int32_t previous = track.PreviousSegment(anSegment);
  const int32_t next = track.NextSegment(anSegment);
  const int32_t nextSense = SenseOf(results, next);
  const int32_t previousSense = SenseOf(results, previous);
  if (SenseOf(results, anSegment) != eSenseAccelerating) return;
  if (previousSense != eSenseAccelerating && previousSense != eSenseCornering) return;
  if (nextSense != eSenseBraking && nextSense != eSenseCornering) return;
  const double length = track.SegmentLength(anSegment, eUCDistance_m);
  const double entry = results(ch::SP, previous);
  // The speed at the segment's end: where the braking row after it starts (an apex row holds its exit).
  const double exit = nextSense == eSenseCornering
                          ? results(ch::SP, next) - results(ch::QTI, next) * results(ch::AX, next)
                          : results(ch::SP, next);
  const double accel = results(ch::AX, anSegment);
  const double decel = nextSense == eSenseBraking ? -results(ch::AX, next) : 0.0;
  if (!(length > 0.0) || !(entry > 0.0) || !(exit > 0.0)) return;
  double time = 2.0 * length / (entry + exit);
  if (accel > 0.0 && decel > 0.0) {
    // Accelerating from the entry, then braking to the exit, at the two rows' rates: the curves cross at
    // the peak speed, which lies between the segment's ends. Where the two rates cannot join the ends within the
    // segment (the peak would lie below one of them), the segment is timed at the mean of its end speeds.
    const double peak2 = (decel * entry * entry + accel * exit * exit + 2.0 * accel * decel * length) / (accel + decel);
    const double higher = std::max(entry, exit);
    if (peak2 >= higher * higher) {
      const double peak = std::sqrt(peak2);
      time = (peak - entry) / accel + (peak - exit) / decel;
    }
  }
  results(ch::QTI, anSegment) = time;
}

void FindPreviousAcceleratingSegment(const Track& track, int32_t anSegment, const LapResultsTable& results,
                                     int32_t& segment, int32_t& gear) {
  int32_t s = anSegment;
  do {
    if (results(ch::QSEN, s) == 1.0) {
      segment = s;
      gear = Whole(results(ch::GE, s));
      return;
    }
    s = track.PreviousSegment(s);
  } while (s != anSegment);
  segment = anSegment;
  gear = 0;
}

void ClearSenseMarks(const Track& track, int32_t first, int32_t end, LapResultsTable& results) {
  int32_t s = first;
  do {
    if (results(ch::QSEN, s) > 0.0) results(ch::QSEN, s) = -1.0;
    s = track.NextSegment(s);
  } while (s != end);
}

double ProgressPercent(int32_t anSegment, int32_t first, int32_t n, int32_t passIndex, int32_t passCount) {
  if (n <= 0 || passCount <= 0) return 0.0;
  const double base = static_cast<double>(passIndex - 1) * 100.0 / passCount;
  const int32_t along = ((anSegment - first) % n + n) % n;
  const double position = std::nearbyint(static_cast<double>(along) / n * 100.0);
  const double percent = std::nearbyint(position / passCount + base);
  return percent < 0.0 ? 0.0 : (percent > 100.0 ? 100.0 : percent);
}

void LapSolver::ReportProgress(int32_t anSegment, int32_t first) const {
  RunEnvironment& engine = c_.engine;
  engine.RaiseRunProgress(ProgressPercent(anSegment, first, TrackModule().SegmentCount(), 1, 1));
  engine.RaiseTrackPosition(anSegment);
}

void LapSolver::Log(const std::string& text, int32_t level) const {
  bku::CLog& log = c_.engine.RunLog();
  if (log.Filepath().empty()) return;  // outside a run the log takes no entries
  log.AddEntry(text, static_cast<bku::ELogAction>(level));
}

void LapSolver::CountSolve(const char* source) {
  if (++solves_ <= solveLimit_) return;
  platform::Raise(err::kDerivedTablesFailed, source,
                  "The lap did not close after " + std::to_string(solveLimit_) +
                      " segment solutions: the passes were stopped");
}

void LapSolver::ChargeRow(int32_t anSegment, RowSource source, int64_t states) {
  const auto k = static_cast<std::size_t>(anSegment);
  if (k >= rowStates_.size()) return;
  const int64_t held = rowStates_[k];
  if (rowSources_[k] == RowSource::kForward) passStates_.forwardOverwritten += held;
  else if (rowSources_[k] == RowSource::kBraking) passStates_.brakingOverwritten += held;
  else if (rowSources_[k] == RowSource::kApex) passStates_.apexOverwritten += held;
  rowStates_[k] = states;
  rowSources_[k] = source;
}

bool LapSolver::HonourRestart(int32_t current, LapResultsTable& results, int32_t& restartSegment) {
  const Lap::RestartPending& request = c_.restart;
  if (!request.pending || request.segment != current) return false;
  const int32_t r = request.restartSegment;
  if (r < 1 || r > TrackModule().SegmentCount() || !(results(ch::QSEN, r) > 0.0)) return false;
  Log("Restarting lap at segment " + std::to_string(r) + ": " + request.reason, bku::logException);
  ClearSenseMarks(TrackModule(), r, current, results);
  if (EnergyInUse()) energy_->RestoreSegmentStates(r, current);
  restartSegment = r;
  return true;
}

bool LapSolver::EndOfLap(LapResultsTable& results, int32_t start, int32_t& restarts, int32_t& restartSegment) {
  if (EnergyInUse()) {
    const Track& track = TrackModule();
    int32_t r = energy_->RecalcLapEnergy(c_.event.EnergyModule().InitialStoredEnergy(), 1, track.SegmentCount(), results);
    if (r < 0) energy_->AnalyseEndOfLapBoost(results, r);
    if (r >= 1 && r <= track.SegmentCount()) {
      ++restarts;
      if (restarts > kMaxEndOfLapRestarts) {
        Log("Too many restarts: leaving lap as it stands", bku::logException);
      } else {
        if (SenseOf(results, r) == eSenseCornering || r == start) r = track.NextSegment(r);
        Log("Restarting lap at segment " + std::to_string(r), bku::logException);
        ClearSenseMarks(track, r, start, results);
        energy_->RestoreSegmentStates(r, start);
        restartSegment = r;
        return false;
      }
    }
  }
  c_.engine.SetDataGood(true);
  return true;
}

void LapSolver::DoLapRoadCourse(LapResultsTable& results, int32_t start) {
  static constexpr const char* kSource = "Lap.DoLapRoadCourse";
  const Track& track = TrackModule();
  const int32_t n = track.SegmentCount();
  backup_.Start(n);
  brakingTrial_.kept = false;
  rowStates_.assign(static_cast<std::size_t>(n) + 1, 0);
  rowSources_.assign(static_cast<std::size_t>(n) + 1, RowSource::kNone);
  solves_ = 0;
  solveLimit_ = static_cast<int64_t>(kMaxSolvesPerSegment) * n + 100;
  int32_t restarts = 0;
  bool startCornered = false;
  bool pastEnd = false;
  StartPassAfresh();
  // While the lap's last corner is being closed, the lap ends where the forward pass reaches its apex: at it
  // or past it (within half a lap), rather than at the line.
  const auto closed = [this, n](int32_t segment) { return ((segment - closingApex_) % n + n) % n <= n / 2; };
  int32_t current = track.NextSegment(start);
  for (;;) {
    CountSolve(kSource);
    ReportProgress(current, start);
    const int64_t statesBefore = c_.counters.states;
    const int32_t status = SegmentAccelerate(current, results);
    const int64_t forwardStates = c_.counters.states - statesBefore;
    passStates_.forwardStates += forwardStates;
    if (status == eSegmentSolved) ChargeRow(current, RowSource::kForward, forwardStates);
    else passStates_.forwardRefused += forwardStates;
    int32_t restart = 0;
    if (status == eSegmentRestartRequested && HonourRestart(current, results, restart)) {
      // A pass started again solves as a fresh one: the limits found under the energy state before
      // would start its searches elsewhere.
      StartPassAfresh();
      current = restart;
      continue;
    }
    bool lapEnds = false;
    if (status == eSegmentNoAccelState) {
      lapEnds = CornerAndBrakeBack(results, start, current, startCornered, pastEnd);
    } else if (status == eSegmentSolved) {
      backup_.Keep(current, results);
    } else {
      platform::Raise(err::kChannelCountMismatch, kSource, "Unhandled case status");
    }
    if (closingApex_ != 0) {
      lapEnds = closed(current);
      // The rows solved again over the line carry the boost clocks from the end of the lap: the clocks
      // wrap after them.
      if (lapEnds && EnergyInUse()) energy_->RecalcBoostTiming(track.NextSegment(closingFrom_), current, results);
    } else if (!lapEnds) {
      lapEnds = current == track.PreviousSegment(start) || pastEnd;
      // A flying lap closes on the start segment's cornering state: where the last row leaves faster than that
      // state holds, the car brakes into it as into any apex it cannot accelerate into.
      if (lapEnds && !pastEnd && status == eSegmentSolved && SenseOf(results, start) == eSenseCornering &&
          results(ch::SP, current) > EntrySpeed(results, start) + 2.0 * c_.event.SSSCIterationTolerance()) {
        current = start;
        lapEnds = CornerAndBrakeBack(results, start, current, startCornered, pastEnd, start) || pastEnd ||
                  current == start;
      }
    }
    if (!lapEnds) {
      current = track.NextSegment(current);
      continue;
    }
    if (EndOfLap(results, start, restarts, restart)) {
      for (const int64_t states : rowStates_) passStates_.keptStates += states;
      return;
    }
    startCornered = false;
    pastEnd = false;
    StartPassAfresh();
    current = restart;
  }
}

void LapSolver::StartPassAfresh() {
  heldApexes_.clear();
  closingApex_ = 0;
  cornerLimits_.Clear();
  steadyRefusal_ = {};
  c_.heldLimits = {};
}

/// One corner of the road-course pass, from the segment the forward pass could not accelerate through: its apex
/// solved at the cornering limit, the braking back from it until the braking curve meets the forward one (a
/// segment that runs out of grip on the way becomes an apex of its own, solved and braked back from in turn), and
/// the segment the forward pass resumes at. Its working state lives for the one corner; what the pass keeps over
/// the lap (the held apexes, the closing apex, the cornering limits, the kept rows and counts) is the solver's.
class LapSolver::CornerBrakeBack {
public:
  /// The corner ahead of `current` (from the apex `apexGiven` where that is not 0) on the lap from `start`; the
  /// pass's marks of the start segment's first cornering state and of an apex beyond the lap's end.
  CornerBrakeBack(LapSolver& solver, LapResultsTable& results, int32_t start, int32_t current, bool& startCornered,
                  bool& pastEnd, int32_t apexGiven);
  CornerBrakeBack(const CornerBrakeBack&) = delete;
  CornerBrakeBack& operator=(const CornerBrakeBack&) = delete;

  /// Solves the corner and brakes back from it; the segment the forward pass resumes at.
  int32_t Run();

private:
  static constexpr const char* kSource = "Lap.DoLapRoadCourse";

  /// Whether the apex is to be solved: not where it carries a cornering state within the cap already, nor the
  /// start segment's cornering state the first time the pass comes to it.
  bool ApexToSolve();
  /// The apex's cornering search, started from the limit found nearest, the solver's estimate or the speed the
  /// braking failed at, its states counted by caller and its limit kept.
  void SearchApex();
  /// An apex of its own on the run of rows with the inputs of the last apex this braking back solved (the corner's or
  /// one of its own; the rows beside both too) takes that apex's row, the place its own, where its limit lies below
  /// both apexes' caps and the energy records agree: a search here would look for the same limit, from where that
  /// one ended. False, nothing written, otherwise.
  bool TakeLimitAbove();
  /// An apex of its own reached: where it fell short of its cap the row above brakes less from it, or where that
  /// row refuses the apex is marked; and where it was solved and is like the one before it writes the rows that
  /// repeat, going on from the lowest repeated apex.
  void RepeatApexesOfItsOwn(bool solved);
  /// The lowest apex of its own on a run of rows with its inputs, short of its cap and held at the speed of the apex
  /// of its own above it: where the braking back from it would leave the run (at the run's first row, onto a wider
  /// curve or a straight) before it had braked back over as many rows as the braking from the apex above did before
  /// it ran out of grip, less one, the car can brake into the run faster than that braking starts. The apex then
  /// moves later along the run, to the row from which braking back over that many rows reaches the run's first row:
  /// true, that row the apex to solve (the rows from it down to the run's start are braked back from it anew, those
  /// above it solved forward again from it). Once a corner.
  bool MoveLowestApexLater();
  /// Starts the braking at the apex, or below the braking rows written as repeats; true where the segment there
  /// refuses the braking as the segment a period above did.
  bool StartBraking();
  /// Whether the corner is held at the speed the car arrives with, so that there is nothing to brake.
  bool HeldAtArrivalSpeed() const;
  /// Braking back segment by segment until the braking curve meets the forward one; true where a segment has no
  /// braking state (the braking ran out of grip there).
  bool BrakeToForwardCurve();
  /// The apex of its own just reached falls short of its cap, the start of the braking row above it: that row
  /// brakes less, from the apex's speed, so that the braking runs on through the join. True (the row written)
  /// where it holds that; false, the row as it was, where the row above is no braking row or braking that little
  /// leaves its drive short of its resistances and it refuses.
  bool BrakeLessAbove();
  /// The braking has left the accelerating segment it was to meet: finds the accelerating segment below it (with
  /// its gear), putting back on the way the forward states that later braking overwrote.
  void FindSegmentToMeet();
  /// The segment that ran out of grip becomes an apex of its own, capped at the speed at which the segment after
  /// it starts.
  void BecomeApexOfItsOwn();
  /// Times the meeting segment, gives the energy records the braking and finds where the forward pass resumes
  /// (noting the corner as held, or as the lap's closing corner, where an apex of its own fell short).
  int32_t ResumeSegment();

  LapSolver& solver_;
  LapContext& c_;
  const Track& track_;
  LapResultsTable& results_;
  const int32_t start_;     ///< The lap's start segment
  bool& startCornered_;     ///< The pass has come to the start segment's cornering state (kept, not solved again)
  bool& pastEnd_;           ///< The corner's apex lies beyond the lap's end, in the next lap
  const double tolerance_;  ///< [m/s] Twice the cornering speed tolerance

  int32_t current_ = 0;  ///< The segment being solved
  /// The segment before the one the forward pass could not accelerate through: the speed it reached caps the
  /// apex, and its row's downforce scales the estimate of the corner's limit.
  int32_t p_ = 0;
  /// Whether the corner's braking back could not be entered from a segment before its apex: the forward pass
  /// solved on from that segment, and where it cannot accelerate the car holds what it can through the segment
  /// itself, rather than braking back from the apex once more into the same segment.
  bool hold_ = false;
  /// The corner's own apex: where the forward pass resumes once the braking has met the forward curve. The
  /// segments that became apexes of their own on the way back are part of the braking into it.
  int32_t cornerApex_ = 0;
  int32_t apex_ = 0;        ///< The apex being solved and braked back from
  int32_t apexMark_ = 0;    ///< That apex, or the lowest repeated apex it gave
  int32_t cornerGear_ = 0;  ///< The gear of the apex's search
  double cap_ = 0.0;        ///< [m/s] The speed the apex's search may not exceed
  /// [m/s] The cap of the last apex of its own (0 before the first).
  double apexCap_ = 0.0;
  int32_t check_ = 0;             ///< The accelerating segment the braking is to meet
  int32_t lastAccelerating_ = 0;  ///< The accelerating segment below the braking
  int32_t brakingGear_ = 0;       ///< The gear of that segment, which the braking takes
  int32_t refusedGear_ = 0;       ///< The gear the braking took at the segment that last refused it
  bool reached_ = false;          ///< The braking has reached `check_`
  bool met_ = false;              ///< The braking curve has met the forward one
  bool wasApex_ = false;          ///< The segment last braked held a cornering state (or the corner is held)
  bool pastStart_ = false;        ///< The braking went back past the start segment
  /// The earliest segment of the braking back that became an apex of its own below the speed the braking into
  /// the segment after it needs (0 when none): the forward pass resumes there and solves what follows anew.
  int32_t shortfall_ = 0;
  /// The last segment of this braking back that became an apex of its own and was solved (0 when none): where
  /// the next is alike, the braking from it repeats the braking between them.
  int32_t ownApex_ = 0;
  /// The segment below a repeated apex of its own down to which the braking rows were written too, and whether
  /// it refuses the braking (0 and false when none).
  int32_t braked_ = 0;
  bool refused_ = false;
  /// The last apex this braking back solved (the corner's or one of its own), or the lowest of the rows its repeats
  /// wrote (0 when none, or where the last apex of its own kept the state it had), with the gear of the search that
  /// found its limit, the energy record that search gave its states and whether that limit lay below its cap.
  int32_t limitApex_ = 0;
  int32_t limitGear_ = 0;
  bool limitFree_ = false;
  LapSolver::CornerRecord limitRecord_{};
  /// The lowest apex of its own was moved later along its run (once a corner: the braking back from where it was
  /// moved to is then the corner's).
  bool moved_ = false;
};

LapSolver::CornerBrakeBack::CornerBrakeBack(LapSolver& solver, LapResultsTable& results, int32_t start,
                                            int32_t current, bool& startCornered, bool& pastEnd, int32_t apexGiven)
    : solver_(solver),
      c_(solver.c_),
      track_(solver.TrackModule()),
      results_(results),
      start_(start),
      startCornered_(startCornered),
      pastEnd_(pastEnd),
      tolerance_(2.0 * solver.c_.event.SSSCIterationTolerance()),
      current_(current) {
  p_ = track_.PreviousSegment(current_);
  cornerGear_ = Whole(results_(ch::GE, p_));
  apex_ = apexGiven != 0 ? apexGiven : track_.FindApexSegment(current_);
  const std::vector<int32_t>& held = solver_.heldApexes_;
  hold_ = apex_ != current_ && std::find(held.begin(), held.end(), apex_) != held.end();
  if (hold_) apex_ = current_;
  // The apex lies in the next lap when the walk from p to it crosses the start segment: compared in lap
  // order from the start, so that a corner whose numbering wraps (a rolling start's last corner, whose apex
  // lies beyond the line) ends the lap too instead of sending the pass round a second circuit.
  const int32_t n = track_.SegmentCount();
  const auto along = [start, n](int32_t s) { return ((s - start) % n + n) % n; };
  if (apex_ != start_ && along(apex_) < along(p_)) pastEnd_ = true;
  if (solver_.EnergyInUse()) solver_.energy_->PrepareLapStart(p_, apex_, results_);
  check_ = p_;
  lastAccelerating_ = p_;
  cap_ = results_(ch::SP, p_);
  cornerApex_ = apex_;
  apexMark_ = apex_;
  brakingGear_ = cornerGear_;
}

int32_t LapSolver::CornerBrakeBack::Run() {
  for (;;) {
    // The apex: solved at its cornering limit, at most the cap. An apex that already carries a cornering
    // state within the cap keeps it (solving it again would give the same state): an apex met again is
    // never lowered for being met again.
    apexMark_ = apex_;
    const bool solve = ApexToSolve();
    if (solve) SearchApex();
    RepeatApexesOfItsOwn(solve);
    if (MoveLowestApexLater()) continue;
    // Repeated braking rows below the apex: the braking goes on below them, or the segment below them refuses
    // it as the segment a period above did.
    bool noGrip = StartBraking();
    if (HeldAtArrivalSpeed()) {
      // Held at the speed the car arrives with: nothing to brake.
      current_ = p_;
      wasApex_ = true;
      break;
    }
    if (!noGrip) noGrip = BrakeToForwardCurve();
    if (!noGrip) break;
    BecomeApexOfItsOwn();
  }
  return ResumeSegment();
}

bool LapSolver::CornerBrakeBack::ApexToSolve() {
  if (SenseOf(results_, apex_) != eSenseCornering) return true;
  if (apex_ == start_ && !startCornered_) {
    startCornered_ = true;
    return false;
  }
  const double apexSpeed = results_(ch::SP, apex_);
  return !(apexSpeed > 0.0 && apexSpeed <= cap_);
}

void LapSolver::CornerBrakeBack::SearchApex() {
  const int64_t statesBefore = c_.counters.states;
  // The search starts from the speed found on the same radius or, failing that, a guess from the
  // radii met nearest to it; a segment of the braking back that became an apex of its own otherwise
  // starts from the speed it failed to brake at.
  const double invRadius = track_.SegmentInvRadius(apex_);
  const double distance = track_.SegmentDistance(apex_);
  CornerGuess known = solver_.cornerLimits_.Guess(invRadius, distance);
  // The search's braking trials keep their states meanwhile: the braking back asks for the last again.
  struct Searching {
    bool& on;
    explicit Searching(bool& flag) : on(flag) { on = true; }
    ~Searching() { on = false; }
  } searching(solver_.inCornerSearch_);
  CornerSearchCounts& counts = solver_.cornerSearches_;
  // The limit a search found here, for the apexes of their own below it on its run.
  const auto keepLimit = [this] {
    limitApex_ = apex_;
    limitGear_ = cornerGear_;
    limitRecord_ = solver_.lastCornerRecord_;
    limitFree_ = results_(ch::SP, apex_) < cap_ - tolerance_;
  };
  if (apex_ == cornerApex_) {
    // Nothing to go by: the estimate, with the downforce of the last row the forward pass solved.
    if (!(known.speed > 0.0)) known = solver_.CornerEstimate(apex_, results_, p_);
    solver_.SegmentCorner(apex_, cornerGear_, cap_, results_, known.speed, known.spread);
    counts.apexStates += c_.counters.states - statesBefore;
    keepLimit();
  } else if (TakeLimitAbove()) {
    ++counts.ownApexLimitsTaken;
    limitApex_ = apex_;
  } else {
    if (known.speed > 0.0)
      solver_.SegmentCorner(apex_, cornerGear_, cap_, results_, known.speed, known.spread);
    else
      solver_.SegmentCorner(apex_, cornerGear_, cap_, results_, cap_);
    ++counts.ownApexSearches;
    counts.ownApexStates += c_.counters.states - statesBefore;
    keepLimit();
  }
  solver_.ChargeRow(apex_, RowSource::kApex, c_.counters.states - statesBefore);
  const double found = results_(ch::SP, apex_);
  solver_.cornerLimits_.Keep(invRadius, distance, found,
                             cap_ > 0.0 && found >= cap_ - c_.event.SSSCIterationTolerance());
}

void LapSolver::CornerBrakeBack::RepeatApexesOfItsOwn(bool solved) {
  if (apex_ == cornerApex_) return;
  bool brakedLess = false;
  if (results_(ch::SP, apex_) < apexCap_ - tolerance_) {
    brakedLess = BrakeLessAbove();
    if (!brakedLess) shortfall_ = apex_;
  }
  if (!solved) {
    ownApex_ = 0;
    limitApex_ = 0;
    return;
  }
  // An apex of its own like the one before it: on the same inputs below it the braking back repeats
  // the rows between them until the inputs change.
  const int32_t repeated =
      solver_.c_.shortcuts.repeatsWritten
          ? solver_.RepeatOwnApexCycles(results_, apex_, cornerGear_, cap_, start_, brakedLess, ownApex_, braked_,
                                        refused_)
          : apex_;
  if (repeated != apex_) {
    if (shortfall_ == apex_) shortfall_ = repeated;
    apex_ = repeated;
    apexMark_ = apex_;
    limitApex_ = apex_;
  }
}

bool LapSolver::CornerBrakeBack::TakeLimitAbove() {
  const int32_t source = limitApex_;
  if (!c_.shortcuts.ownApexLimitsTaken || source == 0 || source == apex_ || !limitFree_ ||
      limitGear_ != cornerGear_ || SenseOf(results_, source) != eSenseCornering)
    return false;
  const double limit = results_(ch::SP, source);
  if (!(cap_ > 0.0) || !(limit < cap_ - tolerance_)) return false;
  // The lap's first segment starts the energy channels from the initial stored energy.
  if (solver_.EnergyInUse() && (apex_ == 1 || source == 1)) return false;
  // Both apexes on the run, entered from it and left onto it: neither search tries the braking into its row nor
  // bleeds down to it from a faster entry.
  const RowInputs inputs(solver_, results_, source, cornerGear_);
  for (const int32_t s : {track_.PreviousSegment(apex_), apex_, track_.NextSegment(apex_),
                          track_.PreviousSegment(source), track_.NextSegment(source)})
    if (!inputs.SameAt(s)) return false;
  if (solver_.EnergyInUse()) {
    // The record the search would give its states, as the one above gave its own.
    CornerRecord record;
    solver_.energy_->PrepareCornerSegment(apex_, record.energy);
    record.storedEnergy = solver_.energy_->CornerStoredEnergy();
    if (!SameRecord(record.energy, limitRecord_.energy) ||
        std::memcmp(&record.storedEnergy, &limitRecord_.storedEnergy, sizeof(double)) != 0)
      return false;
  }
  CopyRowKeepingPlace(results_, source, apex_);
  return true;
}

// Along an arc of one radius the braking back from an apex at its limit climbs until a row's start is refused
// beyond the grip, where that row becomes an apex of its own at the same limit, and so on every so many rows (a
// period); where the lowest of those apexes falls is a matter of the arc's length in rows. Braked back from the
// lowest, the car would enter the arc slower the nearer that apex lies to the arc's first row (at its limit where
// it is that row), though it can enter as fast as the braking over a whole period allows and brake down to the
// limit before reaching it: the rows between are held at the limit either way (the forward pass solves them again
// from the lowest apex, which falls short of the braking above it). The braking is taken a row short of the period:
// the row at its top starts at the edge of the grip, where the decelerations a braking row holds need not run from
// none up to a limit.
bool LapSolver::CornerBrakeBack::MoveLowestApexLater() {
  if (moved_ || apex_ == cornerApex_ || shortfall_ != apex_ || braked_ != 0 ||
      SenseOf(results_, apex_) != eSenseCornering)
    return false;
  const int32_t n = track_.SegmentCount();
  const RowInputs inputs(solver_, results_, apex_, cornerGear_);
  // The apex of its own above: braking rows with the apex's inputs up to it, the braking from it refused here.
  int32_t up = track_.NextSegment(apex_);
  int32_t period = 1;
  for (; period < n && SenseOf(results_, up) == eSenseBraking && inputs.SameAt(up) && up != start_; ++period)
    up = track_.NextSegment(up);
  if (up == cornerApex_ || up == start_ || SenseOf(results_, up) != eSenseCornering || !inputs.SameAt(up)) return false;
  // Held at the same speed (their energy clocks may differ): the braking from the apex climbs as that from the one
  // above did.
  if (std::fabs(results_(ch::SP, up) - results_(ch::SP, apex_)) > 0.5 * tolerance_) return false;
  // The rows below with the apex's inputs down to the run's first row (not past the start segment, where the braking
  // back ends otherwise), none of them solved forward slower than the braking from the apex above starts (the
  // braking back would meet the forward curve there).
  const double top = results_(ch::SP, track_.NextSegment(apex_));
  int32_t below = 0;
  int32_t s = track_.PreviousSegment(apex_);
  for (; below < period && s != start_ && inputs.SameAt(s); s = track_.PreviousSegment(s), ++below)
    if (SenseOf(results_, s) == eSenseAccelerating && !(results_(ch::SP, s) >= top)) return false;
  // A period less one or more below: the braking back runs as far as the moved apex's would. The run is
  // entered from a wider curve or a straight (where it goes on at the radius, or turns the other way as tight, the
  // faster entry would only ask more of the rows below).
  const double runCurvature = std::fabs(track_.SegmentInvRadius(apex_, eUCDistance_m));
  if (below + 2 >= period || s == start_ || inputs.SameAt(s) ||
      !(std::fabs(track_.SegmentInvRadius(s, eUCDistance_m)) < runCurvature))
    return false;
  int32_t later = apex_;
  for (int32_t k = below + 2; k < period; ++k) later = track_.NextSegment(later);
  moved_ = true;
  current_ = later;
  const int32_t after = track_.NextSegment(current_);
  cap_ = results_(ch::SP, after) -
         (SenseOf(results_, after) == eSenseCornering ? results_(ch::QTI, after) * results_(ch::AX, after) : 0.0);
  apexCap_ = cap_;
  reached_ = false;
  met_ = false;
  apex_ = current_;
  // The rows above it are solved again from it, whether or not it falls short of the braking above it.
  shortfall_ = apex_;
  return true;
}

bool LapSolver::CornerBrakeBack::StartBraking() {
  brakingGear_ = cornerGear_;
  lastAccelerating_ = check_;
  current_ = apex_;
  bool noGrip = false;
  if (braked_ != 0) {
    current_ = braked_;
    noGrip = refused_;
    braked_ = 0;
    refused_ = false;
  }
  return noGrip;
}

bool LapSolver::CornerBrakeBack::HeldAtArrivalSpeed() const {
  return hold_ && apex_ == cornerApex_ && results_(ch::SP, apex_) >= results_(ch::SP, p_) - tolerance_;
}

bool LapSolver::CornerBrakeBack::BrakeToForwardCurve() {
  PassStateCounts& counts = solver_.passStates_;
  for (;;) {
    solver_.CountSolve(kSource);
    const int32_t left = current_;
    current_ = track_.PreviousSegment(current_);
    solver_.ReportProgress(current_, start_);
    CopyResultsRow(eCopyTableToRow, solver_.savedRow_, results_, current_);
    wasApex_ = SenseOf(results_, current_) == eSenseCornering;
    if (lastAccelerating_ == left) FindSegmentToMeet();
    const int64_t statesBefore = c_.counters.states;
    const int32_t status = solver_.SegmentBrake(current_, brakingGear_, results_);
    const int64_t brakingStates = c_.counters.states - statesBefore;
    counts.brakingStates += brakingStates;
    if (status == eSegmentNoAccelState) {
      counts.brakingRefused += brakingStates;
      refusedGear_ = brakingGear_;
      return true;
    }
    if (current_ == start_) {
      solver_.Log("Car has braked back past starting position", bku::logException);
      pastStart_ = true;
    }
    if (current_ == check_) reached_ = true;
    if (reached_ && results_(ch::SP, current_) > results_(ch::SP, track_.PreviousSegment(current_))) met_ = true;
    // Where the braking meets the forward curve the row keeps its forward state (an apex row the braking).
    if (met_ && !wasApex_) counts.meetingStates += brakingStates;
    else solver_.ChargeRow(current_, RowSource::kBraking, brakingStates);
    if (met_) return false;
  }
}

bool LapSolver::CornerBrakeBack::BrakeLessAbove() {
  // The row above, braked as hard as it holds from the row above it, starts faster than the car leaves this
  // apex. Braking less it starts slower and still reaches the row above it.
  const int32_t above = track_.NextSegment(apex_);
  if (SenseOf(results_, above) != eSenseBraking || above == cornerApex_) return false;
  const double exit = results_(ch::SP, apex_);
  const double tol = 0.5 * tolerance_;
  const std::vector<double> kept(LapResultsRow(results_, above), LapResultsRow(results_, above) + ch::kCount);
  const int64_t statesBefore = c_.counters.states;
  // A state whose forces slow it more than asked starts faster than asked (a braking row holds its start speed):
  // asked again that much slower, to the cornering tolerance of the apex's exit.
  bool held = false;
  double asked = exit;
  for (int32_t k = 0; k < 3 && !held; ++k) {
    if (!solver_.SegmentBrakeFrom(above, refusedGear_, asked, results_)) break;
    const double step = results_(ch::SP, above) - exit;
    held = std::abs(step) <= tol;
    asked -= step;
  }
  const int64_t states = c_.counters.states - statesBefore;
  solver_.passStates_.brakingStates += states;
  if (held) {
    solver_.ChargeRow(above, RowSource::kBraking, states);
  } else {
    std::copy(kept.begin(), kept.end(), LapResultsRow(results_, above));
    solver_.passStates_.brakingRefused += states;
  }
  return held;
}

void LapSolver::CornerBrakeBack::FindSegmentToMeet() {
  FindPreviousAcceleratingSegment(track_, current_, results_, lastAccelerating_, brakingGear_);
  if (lastAccelerating_ == current_) return;
  // The braking passes forward states that later braking overwrote: put back what the forward pass
  // solved after the accelerating segment, and clear what it never reached.
  const KeptLapRows& backup = solver_.backup_;
  int32_t c = track_.NextSegment(lastAccelerating_);
  for (; c <= current_ && backup.Kept(c) && backup.Value(ch::QSEN, c) == 1.0; ++c) {
    backup.Restore(c, results_);
    solver_.ChargeRow(c, RowSource::kForward, 0);
  }
  for (; c <= current_; ++c)
    if (results_(ch::QSEN, c) != 0.0) {
      results_(ch::QSEN, c) = 0.0;
      results_(ch::SP, c) = 0.0;
      solver_.ChargeRow(c, RowSource::kNone, 0);
    }
  FindPreviousAcceleratingSegment(track_, current_, results_, lastAccelerating_, brakingGear_);
  check_ = lastAccelerating_;
  reached_ = false;
  met_ = false;
}

void LapSolver::CornerBrakeBack::BecomeApexOfItsOwn() {
  // No braking state: the segment becomes an apex of its own, at most the speed at which the segment after
  // it starts (an apex row holds its exit speed), so that the speed runs on through the join.
  solver_.Log("Insufficient grip whilst braking into tightening corner", bku::logDiagnostic);
  const int32_t after = track_.NextSegment(current_);
  cap_ = results_(ch::SP, after) -
         (SenseOf(results_, after) == eSenseCornering ? results_(ch::QTI, after) * results_(ch::AX, after) : 0.0);
  apexCap_ = cap_;
  if (current_ == lastAccelerating_)
    FindPreviousAcceleratingSegment(track_, track_.PreviousSegment(current_), results_, lastAccelerating_,
                                    brakingGear_);
  check_ = lastAccelerating_;
  cornerGear_ = brakingGear_;
  reached_ = false;
  met_ = false;
  apex_ = current_;
}

int32_t LapSolver::CornerBrakeBack::ResumeSegment() {
  // The meeting segment keeps its forward state, timed over the acceleration and the braking it holds.
  if (!wasApex_) {
    CopyResultsRow(eCopyRowToTable, solver_.savedRow_, results_, current_);
    TimeMeetingSegment(track_, current_, results_);
  }
  // The forward pass resumes at the corner's apex: the braking into it, the apexes of its own included, is
  // solved; unless one of those apexes fell short of the speed the braking after it needs, where it
  // resumes so as to solve what follows from it. A braking back that passed the start resumes where it
  // ended, as the lap's end test expects, unless it is the braking into the lap's last corner.
  int32_t resume = pastStart_ ? apexMark_ : cornerApex_;
  if ((!pastStart_ || pastEnd_) && shortfall_ != 0) {
    resume = shortfall_;
    std::vector<int32_t>& held = solver_.heldApexes_;
    if (std::find(held.begin(), held.end(), cornerApex_) == held.end()) held.push_back(cornerApex_);
    // The lap's last corner (its apex beyond the line, its braking perhaps back past the start): the lap
    // ends once the rows after that apex up to the corner's own are solved forward again, not where the
    // braking into it ended.
    if (pastEnd_ && solver_.closingApex_ == 0) {
      solver_.closingApex_ = cornerApex_;
      solver_.closingFrom_ = shortfall_;
    }
    pastEnd_ = false;
  }
  if (solver_.EnergyInUse()) {
    MEnergy& energy = *solver_.energy_;
    // A braking back past the start that resumes at its lowest apex of its own, or one that resumes at an apex
    // that fell short, has solved the rows above it up to the corner's apex too (the row above an apex short of
    // its cap brakes less from it): their clocks are timed with the rest, the seam after them, so that the forward
    // pass from the apex meets rows timed from it.
    const int32_t timedTo = (pastStart_ && resume == apexMark_) || (shortfall_ != 0 && resume == shortfall_)
                                ? cornerApex_
                                : resume;
    energy.RecalcBoostTiming(track_.NextSegment(current_), timedTo, results_);
    if (resume != start_)
      energy.RecalcLapEnergy(results_(ch::ESOE, current_), track_.NextSegment(current_), resume, results_);
  }
  return resume;
}

bool LapSolver::CornerAndBrakeBack(LapResultsTable& results, int32_t start, int32_t& current, bool& startCornered,
                                   bool& pastEnd, int32_t apexGiven) {
  CornerBrakeBack corner(*this, results, start, current, startCornered, pastEnd, apexGiven);
  current = corner.Run();
  return current == start;
}

int32_t LapSolver::RepeatOwnApexCycles(LapResultsTable& results, int32_t apex, int32_t gear, double cap,
                                       int32_t start, bool brakedLess, int32_t& ownApex, int32_t& braked,
                                       bool& refused) {
  const Track& track = TrackModule();
  const int32_t n = track.SegmentCount();
  // Segments from `from` forward to `to`.
  const auto steps = [n](int32_t from, int32_t to) { return ((to - from) % n + n) % n; };
  // The apex of its own solved before this one: the segments from this one up to it are a period.
  const int32_t up = ownApex;
  ownApex = apex;
  if (up == 0) return apex;
  const int32_t period = steps(apex, up);
  if (period < 1 || 3 * period >= n) return apex;
  // The two apexes' rows alike in every channel but those of the place: the braking from this one repeats the
  // braking from that one wherever the segments below have the same inputs.
  const double* apexRow = LapResultsRow(results, apex);
  const double* upRow = LapResultsRow(results, up);
  for (std::size_t k = 1; k <= ch::kCount; ++k) {
    if (k == ch::LDIS || k == ch::TR_H || k == ch::TR_Z || k == ch::QSEG) continue;
    if (std::memcmp(apexRow + k - 1, upRow + k - 1, sizeof(double)) != 0) return apex;
  }
  const RowInputs inputs(*this, results, apex, gear);
  // The braking from that apex ran on those inputs, from the segment after it down to the one before this apex
  // (a search at an apex tries the braking into it and the accelerating away from it).
  for (int32_t s = track.NextSegment(up), k = steps(track.PreviousSegment(apex), s); k >= 0;
       s = track.PreviousSegment(s), --k)
    if (!inputs.SameAt(s)) return apex;
  // The segments below with those inputs that no pass has solved (the start and the forward curve end them).
  int32_t below = 0;
  for (int32_t s = track.PreviousSegment(apex); s != start && below < n; s = track.PreviousSegment(s), ++below)
    if (!(results(ch::QSEN, s) <= 0.0) || !inputs.SameAt(s)) break;
  // Each segment a whole number of periods below whose segment before has those inputs too becomes an apex of
  // its own as this one did, and the braking into it is the braking into this one: the rows are written as the
  // braking back would solve them, from the top down, and it goes on from the lowest.
  const int32_t repeats = (below - 1) / period;
  if (repeats < 1) return apex;
  const double found = results(ch::SP, apex);
  const double invRadius = track.SegmentInvRadius(apex);
  const bool capped = cap > 0.0 && found >= cap - c_.event.SSSCIterationTolerance();
  SegmentEnergyState scratch;
  const auto repeatRow = [&](int32_t source, int32_t target) {
    CopyRowKeepingPlace(results, source, target);
    ++passStates_.repeatedRows;
    ChargeRow(target, RowSource::kBraking, 0);
    // The energy records see the row written, as they see a row braked or cornered.
    if (EnergyInUse()) energy_->PrepareBrakeSegment(target, scratch);
  };
  // The first `rows` braking rows of a period below an apex of its own, from the top down; the segment below the
  // last of them.
  const auto brakingBelow = [&](int32_t top, int32_t rows) {
    int32_t target = track.PreviousSegment(top);
    int32_t source = track.PreviousSegment(up);
    for (int32_t k = 0; k < rows; ++k) {
      repeatRow(source, target);
      target = track.PreviousSegment(target);
      source = track.PreviousSegment(source);
    }
    return target;
  };
  int32_t to = apex;
  for (int32_t r = 0; r < repeats; ++r) {
    to = brakingBelow(to, period - 1);
    Log("Insufficient grip whilst braking into tightening corner", bku::logDiagnostic);
    repeatRow(apex, to);
    cornerLimits_.Keep(invRadius, track.SegmentDistance(to), found, capped);
  }
  // A whole period below the lowest apex with those inputs: the braking rows down to its lowest segment are the
  // period's too, and that segment refuses the braking as the apexes did (the lowest braking row, above the
  // refusal, is written as the braking solved it; a braking row solved below it would complete it anew).
  // Where the row above each apex was braked less from the apex's exit once the apex was found short of it, the
  // period's lowest row is such a row, which the braking back solves as hard as it holds before the segment below
  // refuses: the rows are written down to the one above it, and the braking back goes on from there.
  braked = 0;
  refused = steps(to, apex) + period <= below;
  if (refused && brakedLess) {
    braked = track.NextSegment(brakingBelow(to, period - 2));
    refused = false;
  } else if (refused) {
    braked = brakingBelow(to, period - 1);
    if (EnergyInUse()) energy_->PrepareBrakeSegment(braked, scratch);
  }
  ownApex = to;
  return to;
}

void LapSolver::DoLapSpeedway(LapResultsTable& results, int32_t start, int32_t pass) {
  static constexpr const char* kSource = "Lap.DoLapSpeedway";
  RunEnvironment& engine = c_.engine;
  const Track& track = TrackModule();
  const int32_t n = track.SegmentCount();
  solves_ = 0;
  solveLimit_ = static_cast<int64_t>(kMaxSolvesPerSegment) * n + 100;
  marks_.clear();
  marks_.reserve(static_cast<std::size_t>(n));
  int32_t restarts = 0;
  int32_t current = start;
  const auto dropMarksFrom = [this](int32_t r) {
    for (std::size_t i = 0; i < marks_.size(); ++i)
      if (marks_[i] >= r) {
        marks_.resize(i);
        break;
      }
  };
  for (;;) {
    // Forward round the lap.
    for (;;) {
      CountSolve(kSource);
      ReportProgress(current, start);
      const int32_t status = SegmentAccelerate(current, results);
      int32_t restart = 0;
      if (status == eSegmentRestartRequested && HonourRestart(current, results, restart)) {
        dropMarksFrom(restart);
        current = restart;
        continue;
      }
      if (status == eSegmentSpeedReduced) marks_.push_back(current);
      current = track.NextSegment(current);
      if (current == start) break;
    }
    engine.RaiseStatusMessage("Running simulation: Speedway - Final pass...");
    current = track.PreviousSegment(start);
    if (!(c_.event.RPLapType() == eLapSpeedwayFlying && pass == 1)) {
      // Braking back from each reduced segment, the last first, until the braking meets the forward curve.
      for (std::size_t i = marks_.size(); i-- > 0;) {
        const int32_t mark = marks_[i];
        if (!(mark < current)) continue;
        current = mark;
        if (EnergyInUse()) energy_->PrepareLapStart(-1, mark, results);
        int32_t lastAccelerating = 0;
        int32_t gear = 0;
        FindPreviousAcceleratingSegment(track, track.PreviousSegment(mark), results, lastAccelerating, gear);
        for (;;) {
          CountSolve(kSource);
          const int32_t left = current;
          current = track.PreviousSegment(current);
          CopyResultsRow(eCopyTableToRow, savedRow_, results, current);
          ReportProgress(n - current, start);
          if (lastAccelerating == left)
            FindPreviousAcceleratingSegment(track, current, results, lastAccelerating, gear);
          if (SegmentBrake(current, gear, results) == eSegmentNoAccelState)
            Log("Insufficient grip whilst braking into tightening corner", bku::logDiagnostic);
          if (results(ch::SP, current) > results(ch::SP, track.PreviousSegment(current))) break;
        }
        CopyResultsRow(eCopyRowToTable, savedRow_, results, current);
        TimeMeetingSegment(track, current, results);
        if (EnergyInUse()) energy_->RecalcBoostTiming(track.NextSegment(current), mark, results);
        if (current == start) break;
      }
    }
    int32_t restart = 0;
    if (EndOfLap(results, start, restarts, restart)) return;
    dropMarksFrom(restart);
    current = restart;
  }
}

}  // namespace velmora::Lap
