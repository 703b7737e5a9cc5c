// The cornering-speed search of one segment: its set-up, its trials with their braking and away tests (and, for a
// state that slows, the braking back through the arc behind), the search from a guess, the search above the speed
// held for the speeds the car bleeds down to, and the phased search from the cap.
#include "solver/CornerSearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/EngineErrors.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "solver/LapSegment.h"
#include "solver/MEnergy.h"
#include "track/Track.h"

namespace velmora::Lap {

namespace {

constexpr const char* kSource = "Lap.SegmentCorner";
/// Least longitudinal acceleration with which the car holds a speed [m/s²]. Below it the car slows at full throttle
/// within its grip: taken only where it leaves the row onto a wider curve and can have bled down to the speed
/// through the arc behind.
constexpr double kHoldAccel = -0.001;
/// Evaluations at most of a slowing trial state at the deceleration the one before gave.
constexpr int32_t kMaxSlowingSettles = 8;
/// How many times further than a plain step at most a secant step of a slowing state's deceleration goes.
constexpr double kMaxSecantStretch = 10.0;
constexpr double kTiny = 0.000001;
const std::string kCornering = "  **Cornering**";
constexpr std::size_t kRideHeights[4] = {ch::RH_FL, ch::RH_FR, ch::RH_RL, ch::RH_RR};

/// Whether two values hold the same bits.
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A field added to the request or the energy record must be compared below too.
static_assert(sizeof(SegmentEnergyState) == 128 && sizeof(StateRequest) == 656,
              "compare every field of the request and the energy record");

/// Whether two energy records hold the same bits, field by field (not the padding between them).
bool SameBits(const SegmentEnergyState& a, const SegmentEnergyState& b) {
  return SameBits(a.FunctionsOn, b.FunctionsOn) && SameBits(a.FunctionsOff, b.FunctionsOff) &&
         SameBits(a.ActiveFunctions, b.ActiveFunctions) && SameBits(a.BoostDemand, b.BoostDemand) &&
         SameBits(a.LiftOffDemand, b.LiftOffDemand) && SameBits(a.RegenDemand, b.RegenDemand) &&
         SameBits(a.BoostLevel, b.BoostLevel) && SameBits(a.MotorControl, b.MotorControl) &&
         SameBits(a.BoostTimeLeft, b.BoostTimeLeft) && SameBits(a.TimeSinceBoost, b.TimeSinceBoost) &&
         SameBits(a.BoostStatus, b.BoostStatus) && SameBits(a.BoostTorque, b.BoostTorque) &&
         SameBits(a.LiftOffTorque, b.LiftOffTorque) && SameBits(a.RegenExtraTorque, b.RegenExtraTorque) &&
         SameBits(a.MotorMap, b.MotorMap) && SameBits(a.MotorTorque, b.MotorTorque) &&
         SameBits(a.DenialReason, b.DenialReason);
}

/// Whether two requests hold the same bits, field by field (not the padding between them).
bool SameBits(const StateRequest& a, const StateRequest& b) {
  return SameBits(a.Segment, b.Segment) && SameBits(a.Sense, b.Sense) && SameBits(a.AX, b.AX) &&
         SameBits(a.BrakeForce, b.BrakeForce) && SameBits(a.Gear, b.Gear) && SameBits(a.GearHint, b.GearHint) &&
         SameBits(a.GearChangeTime, b.GearChangeTime) && SameBits(a.FreeGearChoice, b.FreeGearChoice) &&
         SameBits(a.RefPlaneRollF, b.RefPlaneRollF) && SameBits(a.SteerAngle, b.SteerAngle) &&
         SameBits(a.RackTravel, b.RackTravel) && SameBits(a.SlipAngleR, b.SlipAngleR) &&
         SameBits(a.SlipAngleF, b.SlipAngleF) &&
         SameBits(a.SlipAngle, b.SlipAngle) && SameBits(a.Camber, b.Camber) && SameBits(a.RideHeight, b.RideHeight) &&
         SameBits(a.HubDisp, b.HubDisp) && SameBits(a.StrutLength, b.StrutLength) &&
         SameBits(a.WheelSteer, b.WheelSteer) &&
         SameBits(a.TyreGripUsedX, b.TyreGripUsedX) && SameBits(a.TyreForceY, b.TyreForceY) &&
         SameBits(a.TotalLoad, b.TotalLoad) && SameBits(a.WheelYaw, b.WheelYaw) &&
         SameBits(a.EnergyState, b.EnergyState) && SameBits(a.StoredEnergy, b.StoredEnergy) &&
         SameBits(a.GearRatio, b.GearRatio) && SameBits(a.RollingRadiusF, b.RollingRadiusF) &&
         SameBits(a.RollingRadiusR, b.RollingRadiusR) && SameBits(a.RollingRadiusT, b.RollingRadiusT) &&
         SameBits(a.MguBrakeTorque, b.MguBrakeTorque) && SameBits(a.EngineThrust, b.EngineThrust) &&
         SameBits(a.EngineTorqueFrontShare, b.EngineTorqueFrontShare) && SameBits(a.SegmentTime, b.SegmentTime) &&
         SameBits(a.Synthesized, b.Synthesized) && SameBits(a.Throttle, b.Throttle) && SameBits(a.Speed, b.Speed) &&
         SameBits(a.DrivenWheelSpeed, b.DrivenWheelSpeed) && SameBits(a.HoldAccel, b.HoldAccel);
}

/// Clears what a request and a row hold of their place: the segment's number, distance, heading and elevation.
void PlaceFree(StateRequest& request, StateRow& row) {
  request.Segment = 0;
  for (const std::size_t channel : {ch::LDIS, ch::TR_H, ch::TR_Z, ch::QSEG}) row[channel] = 0.0;
}

/// Whether a cornering trial starts where a kept one started (both place-free).
bool SameStart(const LapContext::CornerTrial& a, const LapContext::CornerTrial& b) {
  return SameBits(a.request.Speed, b.request.Speed) && SameBits(a.inputs, b.inputs) && SameBits(a.length, b.length) &&
         a.firstSegment == b.firstSegment && a.seeded == b.seeded && SameBits(a.row, b.row) &&
         SameBits(a.request, b.request);
}

/// Rounds a speed down to a whole number of tolerances (a millionth up first, against representation).
double RoundDown(double v, double tol) { return std::trunc((v + kTiny) / tol) * tol; }

[[noreturn]] void RaiseCornering(const UnitsConverter& units, const Track& track, int32_t segment,
                                 const std::string& prefix) {
  platform::Raise(err::kDerivedTablesFailed, kSource,
                  prefix + SegmentReferenceText(units, track, segment) +
                      ". Check that car data is phsyically reasonable");
}

/// The search's states start their hub searches cold, its tests of the accelerating away too
/// (LapContext::hubStartsSeeded), while this lives.
struct ColdHubs {
  bool& on;
  const bool was;
  explicit ColdHubs(bool& flag) : on(flag), was(flag) { on = false; }
  ~ColdHubs() { on = was; }
};

}  // namespace

LapSolver::CornerSearch::CornerSearch(LapSolver& solver, int32_t segment, int32_t gear, double cap,
                                      LapResultsTable& results)
    : solver_(solver),
      c_(solver.c_),
      energy_(solver.energy_),
      track_(solver.TrackModule()),
      results_(results),
      segment_(segment),
      gear_(gear),
      previous_(track_.PreviousSegment(segment)),
      next_(track_.NextSegment(segment)),
      cap_(cap),
      steadyRefusal_(solver.steadyRefusal_),
      cornerSearches_(solver.cornerSearches_),
      corneringTrials_(solver.corneringTrials_) {}

void LapSolver::CornerSearch::Run(double guess, double spread) {
  ColdHubs coldHubs(c_.hubStartsSeeded);
  SetUp();
  if (guess > 0.0 && SearchFromGuess(guess, spread)) {
    CopyResultsRow(eCopyRowToTable, best_, results_, segment_);
    return;
  }
  SearchFromCap();
}

void LapSolver::CornerSearch::SetUp() {
  SimEvent& event = c_.event;
  throttleTolerance_ = event.SSGeneralValues(0);
  rideHeightTolerance_ = event.SSGeneralValues(1);
  stateLimit_ = static_cast<int32_t>(std::nearbyint(event.SSGeneralValues(2) + 0.1));
  rounding_ = event.SSGeneralValues(3) != 0.0;
  TraceSegment(c_, segment_, kCornering);
  state_.fill(0.0);
  best_.fill(0.0);
  CopyTrackChannels(results_, segment_, state_);
  request_ = FillCorneringRequest(segment_, static_cast<double>(gear_));
  if (solver_.EnergyInUse()) {
    energy_->PrepareCornerSegment(segment_, request_.EnergyState);
    request_.StoredEnergy = energy_->CornerStoredEnergy();
    solver_.lastCornerRecord_ = {request_.EnergyState, request_.StoredEnergy};
  }

  vMin_ = event.SSMinimumAllowedCornerSpeed(eUCSpeed_m_per_s);
  tol_ = event.SSSCIterationTolerance();
  // The rounding, the growth steps and the stop test all divide the speed range by the tolerance.
  if (!(tol_ > 0.0) || !std::isfinite(tol_))
    platform::Raise(err::kDerivedTablesFailed, kSource,
                    "The cornering speed tolerance (SSSCIterationTolerance) must be above 0 m/s, not " +
                        std::to_string(tol_));

  // Entered from a segment with the same inputs, the row needs no braking test: a speed the car holds on the row
  // it holds on that segment too, which then reaches it without braking (the braking back checks that segment's
  // own row, and a row it refuses there becomes an apex of its own).
  inputs_ = solver_.CornerInputs(segment_, gear_);
  enteredLevel_ = solver_.CornerInputs(previous_, gear_) == inputs_;
  length_ = track_.SegmentLength(segment_, eUCDistance_m);
  // On a lap of one radius no row leaves its arc: the car settles to the speed it holds.
  leavesArc_ = std::fabs(track_.SegmentInvRadius(next_, eUCDistance_m)) <
               std::fabs(track_.SegmentInvRadius(segment_, eUCDistance_m));
}

// A trial starts from the last state its search found, at a speed near its own, with that state's
// throttle and ride heights: a settled state at a speed a tolerance or a step away is settled, or nearly, at this
// one too. The first trial of a search, as one after a trial that found no state, starts from the static ride
// heights and no throttle.
bool LapSolver::CornerSearch::Trial(bool steady, bool away) {
  ++corneringTrials_;
  shortfall_ = 0.0;
  trialSeeded_ = c_.shortcuts.cornerTrialsSeeded ? seedable_ : haveState_;
  vTried_ = v_;
  const bool fromBest = bleeding_ && haveBest_ && best_[ch::AX] < kHoldAccel && c_.shortcuts.cornerTrialsSeeded &&
                        c_.shortcuts.slowingSecantSteps && c_.shortcuts.slowingTrialsFromBest;
  const int32_t slowing = fromBest ? SlowingFromBest() : kSlowingFromNone;
  if (slowing == kSlowingRefused) {
    request_.AX = 0.0;
    haveState_ = false;
    return false;
  }
  if (slowing == kSlowingFromNone) {
    request_.AX = 0.0;
    seedable_ = StartTrialStates();
    if (!seedable_) return false;
    if (state_[ch::AX] < kHoldAccel && bleeding_ && !SettleSlowing()) {
      request_.AX = 0.0;
      haveState_ = false;
      return false;
    }
  }
  // A state that slows where the car leaves the arc is taken where the car can have bled down to it through the
  // arc behind, entering it within its grip (the braking back from it then holds): slowing from a faster entry, it
  // is judged at its own deceleration (`SettleSlowing`), its load moved forward with it. The braking test is part
  // of that one.
  if (state_[ch::AX] < kHoldAccel && bleeding_) {
    if (BledThroughArc(state_)) return !away || AwayHolds(state_);
    haveState_ = false;
    return false;
  }
  if (state_[ch::AX] < kHoldAccel) {
    shortfall_ = state_[ch::AX] - kHoldAccel;
    haveState_ = false;
    return false;
  }
  // The accelerating away is tried first: a state or so, against the few the braking into the row costs.
  if (!steady && away && !AwayHolds(state_)) {
    request_.AX = 0.0;
    return false;
  }
  if (!steady && !BrakesInto(state_)) {
    haveState_ = false;
    return false;
  }
  request_.AX = 0.0;
  return true;
}

bool LapSolver::CornerSearch::StartTrialStates() {
  const bool seeded = trialSeeded_;
  if (!(seeded && c_.shortcuts.cornerTrialsSeeded)) {
    request_.RideHeight = {};
    request_.HubDisp = {};
    for (const std::size_t channel : kRideHeights) state_[channel] = 0.0;
    state_[ch::THR] = 0.0;
    request_.Throttle = 0.0;
  }
  request_.Speed = v_;
  request_.DrivenWheelSpeed = state_[ch::SP] > 0.0 && seeded ? state_[ch::SPT] / state_[ch::SP] * v_ : v_;
  return TrialStates();
}

// Faster than the best slowing state, the car slows harder: its deceleration iteration starts at that state's and
// deepens from there. Where no state is found on the way, the speed is refused: the car cannot slow there even as
// little as at the slower best speed, nor, its load moving further forward, as hard as its own deceleration. A
// state that holds its speed leaves the trial to be made from none, seeded from the state it found.
int32_t LapSolver::CornerSearch::SlowingFromBest() {
  if (!trialSeeded_) {
    state_ = best_;
    trialSeeded_ = true;
  }
  request_.AX = best_[ch::AX];
  seedable_ = StartTrialStates();
  if (!seedable_) return kSlowingRefused;
  if (state_[ch::AX] >= kHoldAccel) return kSlowingFromNone;
  if (!SettleSlowing()) return kSlowingRefused;
  return state_[ch::AX] < kHoldAccel ? kSlowingSettled : kSlowingFromNone;
}

// A trial's states depend only on the segment's inputs to them and its length (its time, and with it the energy
// channels), on whether it is the lap's first segment (whose stored energy the energy channels start from), and on
// the request and row they start from, but for the place (the segment's number, its distance, heading and
// elevation, which no state reads): a trial that starts where a kept one started ends where it ended, bit for
// bit, the place its own.
bool LapSolver::CornerSearch::TrialStates() {
  static_assert(LapContext::CornerTrial::kInputs == SteadyRefusal::kInputs);
  if (!c_.shortcuts.cornerTrialsKept) return SettleStates();
  LapContext::CornerTrial start;
  start.inputs = inputs_;
  start.length = length_;
  start.firstSegment = segment_ == 1;
  start.seeded = trialSeeded_;
  start.request = request_;
  start.row = state_;
  PlaceFree(start.request, start.row);
  for (const LapContext::CornerTrial& kept : c_.cornerTrials) {
    if (!SameStart(kept, start)) continue;
    TakeKeptTrial(kept);
    return kept.found;
  }
  const bool found = SettleStates();
  KeepTrial(start, found);
  return found;
}

void LapSolver::CornerSearch::TakeKeptTrial(const LapContext::CornerTrial& kept) {
  const double place[3] = {state_[ch::LDIS], state_[ch::TR_H], state_[ch::TR_Z]};
  request_ = kept.requestAfter;
  request_.Segment = segment_;
  state_ = kept.rowAfter;
  state_[ch::LDIS] = place[0];
  state_[ch::TR_H] = place[1];
  state_[ch::TR_Z] = place[2];
  state_[ch::QSEG] = segment_;
  haveState_ = kept.found;
  ++cornerSearches_.keptTrials;
}

void LapSolver::CornerSearch::KeepTrial(LapContext::CornerTrial& start, bool found) {
  start.found = found;
  start.requestAfter = request_;
  start.rowAfter = state_;
  PlaceFree(start.requestAfter, start.rowAfter);
  if (c_.cornerTrials.size() < LapContext::kKeptCornerTrials) {
    c_.cornerTrials.push_back(start);
  } else {
    c_.cornerTrials[c_.nextCornerTrial] = start;
    c_.nextCornerTrial = (c_.nextCornerTrial + 1) % LapContext::kKeptCornerTrials;
  }
}

bool LapSolver::CornerSearch::SettleSlowing() {
  const double tolerance = std::max(c_.event.SSAXIterationTolerance(), 1e-6);
  // The deceleration asked before and by how much the state's own missed it, for the secant through the two last.
  double lastAsked = 0.0;
  double lastMiss = 0.0;
  bool secant = false;
  bool bySecant = c_.shortcuts.slowingSecantSteps;
  for (int32_t k = 0; k < kMaxSlowingSettles; ++k) {
    const double miss = state_[ch::AX] - request_.AX;
    if (state_[ch::AX] >= kHoldAccel || std::fabs(miss) <= tolerance) return true;
    double next = state_[ch::AX];
    // Only where the misses shrink the same way (the plain steps closing on the deceleration the state gives
    // itself): the secant's root then lies on where they go.
    if (secant && miss / lastMiss > 0.0 && miss / lastMiss < 1.0) {
      const double step = -miss * (request_.AX - lastAsked) / (miss - lastMiss);
      if (std::isfinite(step) && std::fabs(step) <= kMaxSecantStretch * std::fabs(miss)) next = request_.AX + step;
    }
    const bool secantStep = next != state_[ch::AX];
    if (secantStep) {
      slowingState_ = state_;
      slowingRequest_ = request_;
    }
    lastAsked = request_.AX;
    lastMiss = miss;
    secant = bySecant;
    request_.AX = next;
    trialSeeded_ = true;
    seedable_ = TrialStates();
    if (!seedable_ && secantStep) {
      // No state where the secant led: on from the last state in plain steps.
      state_ = slowingState_;
      request_ = slowingRequest_;
      bySecant = secant = false;
      request_.AX = state_[ch::AX];
      seedable_ = TrialStates();
    }
    if (!seedable_) return false;
  }
  return state_[ch::AX] >= kHoldAccel || std::fabs(state_[ch::AX] - request_.AX) <= tolerance;
}

bool LapSolver::CornerSearch::SettleStates() {
  const bool seeded = trialSeeded_;
  int32_t count = 0;
  double lastAccel = 0.0;
  bool from = seeded;
  for (;;) {
    if (from) SeedStateRequest(state_, request_);
    const int64_t statesBefore = c_.counters.states;
    const int64_t balancesBefore = c_.counters.planarStates;
    // A state after the trial's first is seeded from the one before at the same speed, and starts its tyre
    // yaw-moment iteration where that one settled.
    TyreYawMomentKeep& keep = c_.planarTables.yawMoment;
    haveState_ = count > 0
                     ? CalcState(c_, request_, state_, TyreYawMomentNearStart(c_.planar.geometry, request_, &keep))
                     : CalcState(c_, request_, state_);
    from = haveState_;
    cornerSearches_.trialStates += c_.counters.states - statesBefore;
    cornerSearches_.trialBalances += c_.counters.planarStates - balancesBefore;
    if (!haveState_) return false;
    ++count;
    if (count >= stateLimit_) return true;
    // A state that falls short of holding the speed by more than twice what the last iteration changed
    // refuses it whether or not the throttle and ride heights settle further.
    const double accel = state_[ch::AX];
    // Not while speeds the car slows at are searched: such a state is taken where it can be bled down to, settled.
    if (!bleeding_ && count >= 2 && accel < kHoldAccel && 2.0 * std::fabs(accel - lastAccel) < kHoldAccel - accel)
      return true;
    lastAccel = accel;
    bool settled = std::fabs(state_[ch::THR] - request_.Throttle) <= throttleTolerance_;
    for (std::size_t k = 0; k < 4 && settled; ++k)
      settled = std::fabs(state_[kRideHeights[k]] - request_.RideHeight[k]) <= rideHeightTolerance_;
    if (settled) return true;
  }
}

// The braking into a row from the segment before: tried on the table itself, it changes the previous segment's
// row only, which is put back after it. It leaves out the check of the row's start speed, which the braking back
// makes (a row it refuses there becomes an apex of its own).
bool LapSolver::CornerSearch::BrakesInto(StateRow& row) {
  if (enteredLevel_) return true;
  ++cornerSearches_.brakingTests;
  CopyResultsRow(eCopyRowToTable, row, results_, segment_);
  CopyResultsRow(eCopyTableToRow, rollbackBefore_, results_, previous_);
  const int64_t statesBefore = c_.counters.states;
  const int32_t status = solver_.SegmentBrake(previous_, gear_, results_, false);
  cornerSearches_.brakingTestStates += c_.counters.states - statesBefore;
  CopyResultsRow(eCopyRowToTable, rollbackBefore_, results_, previous_);
  return status == eSegmentSolved;
}

// The braking back from a row the car slows through, down the rows of its curve behind it (each row's start speed
// checked against the grip, as the braking back checks it) and into the row before them (its start speed left to
// the braking back, as in the braking test): where every row is solved, the car entered the arc within its grip and
// bled down to the row's speed through it, braking or slowing at full throttle. The braking state kept for the
// braking back is the one into the row itself.
bool LapSolver::CornerSearch::BledThroughArc(StateRow& row) {
  const double curvature = track_.SegmentInvRadius(segment_, eUCDistance_m);
  const int32_t n = track_.SegmentCount();
  // Each row's braking reads the row after it only: that row is put back once the row is braked, so that two rows
  // as they were are kept at a time, whatever the arc's length.
  std::size_t above = 0;
  CopyResultsRow(eCopyTableToRow, rollbackArc_[above], results_, segment_);
  CopyResultsRow(eCopyRowToTable, row, results_, segment_);
  const int64_t statesBefore = c_.counters.states;
  TrialState keptInto = solver_.brakingTrial_;
  bool held = true;
  int32_t upper = segment_;
  for (int32_t k = 1; k < n; ++k) {
    const int32_t s = track_.PreviousSegment(upper);
    const bool onArc = track_.SegmentInvRadius(s, eUCDistance_m) == curvature;
    CopyResultsRow(eCopyTableToRow, rollbackArc_[1 - above], results_, s);
    held = solver_.SegmentBrake(s, gear_, results_, onArc) == eSegmentSolved;
    if (k == 1) keptInto = solver_.brakingTrial_;
    CopyResultsRow(eCopyRowToTable, rollbackArc_[above], results_, upper);
    above = 1 - above;
    upper = s;
    if (!held || !onArc) break;
  }
  CopyResultsRow(eCopyRowToTable, rollbackArc_[above], results_, upper);
  cornerSearches_.brakingTestStates += c_.counters.states - statesBefore;
  cornerSearches_.arcBrakingStates += c_.counters.states - statesBefore;
  solver_.brakingTrial_ = keptInto;
  return held;
}

// The accelerating away from a row into the next segment: tried on the table itself, the two rows it may change
// put back after it.
bool LapSolver::CornerSearch::AwayHolds(StateRow& row) {
  CopyResultsRow(eCopyRowToTable, row, results_, segment_);
  CopyResultsRow(eCopyTableToRow, rollbackAfter_, results_, next_);
  const int64_t statesBefore = c_.counters.states;
  const int32_t status = solver_.SegmentAccelerate(next_, results_);
  cornerSearches_.awayTestStates += c_.counters.states - statesBefore;
  const double awayAccel = results_(ch::AX, next_);
  CopyResultsRow(eCopyRowToTable, rollbackAfter_, results_, next_);
  CopyResultsRow(eCopyRowToTable, row, results_, segment_);
  // A car that leaves the row slowing may go on slowing after it, within its grip.
  const bool holds = (awayAccel >= kHoldAccel || row[ch::AX] < kHoldAccel) && status == eSegmentSolved;
  ++cornerSearches_.awayTests;
  cornerSearches_.awayRefusals += !holds;
  return holds;
}

void LapSolver::CornerSearch::RaiseTooManyTrials() const {
  platform::Raise(err::kDerivedTablesFailed, kSource,
                  "The cornering speed search on " + SegmentReferenceText(c_.engine.Units(), track_, segment_) +
                      " did not settle within " + std::to_string(kMaxCorneringTrials) + " trials");
}

// The search from a guess. First the car's steady limit near it, by trials of the state alone (the braking and away
// tests cost a state or more each and seldom refuse a speed the car holds): a trial at the guess, then steps of the
// tolerance (or the spread, where that is more) doubling each time away from it (up after a held speed, down after
// a refused one) until a held speed and a refused one bracket the limit, then closing the bracket to the tolerance,
// by secant steps where two refused states fell short of holding their speeds, else by halving. Then the braking
// into the bracket's good end and the accelerating away from it are tried: where both hold, that is the speed found
// (a speed the car cannot hold no full trial takes either); where one fails, the search goes on down from it with
// full trials, the step the tolerance doubling until a good trial, then halving the bracket again. A full trial is
// good only where the car can also accelerate away from it, so that the bracket holds the speed the full search's
// restarts below its limit come down to. False, with nothing kept, where the steps down reach the minimum corner
// speed: the full search then decides.
bool LapSolver::CornerSearch::SearchFromGuess(double from, double spread) {
  GuessBracket b = StartFromGuess(from, spread);
  for (int32_t n = 0;; ++n) {
    if (n >= kMaxCorneringTrials) RaiseTooManyTrials();
    if (v_ <= vMin_) {
      haveBest_ = false;
      haveState_ = false;
      return false;
    }
    if (b.steady ? Trial(true) : Trial(false, true)) {
      best_ = state_;
      haveBest_ = true;
      b.good = v_;
      ++b.heldRun;
    } else {
      b.refused = v_;
      b.heldRun = 0;
      if (b.steady) {
        b.above = b.lowest;
        b.lowest = {v_, shortfall_};
      }
    }
    const bool bracketed = b.good > 0.0 && (b.good >= b.top - kTiny || b.good > kTopSpeed ||
                                            (b.refused > 0.0 && b.refused - b.good < b.close));
    if (bracketed && b.steady) {
      b.steady = false;
      steadyRefusal_ = {inputs_, b.refused > b.good ? b.refused : 0.0};
      if (AwayHolds(best_) && BrakesInto(best_)) {
        // Where the car, refused above the speed it holds, had a state there that slowed, it may take a faster one.
        if (leavesArc_ && b.lowest.speed == b.refused && b.lowest.accel < 0.0) BleedAbove(b.good, b.refused);
        return true;
      }
      // Refused at the steady limit: down from it in full trials.
      haveState_ = false;
      b.refused = b.good;
      b.good = 0.0;
      b.stride = tol_;
    } else if (bracketed) {
      return true;
    }
    StepFromGuess(b);
  }
}

LapSolver::CornerSearch::GuessBracket LapSolver::CornerSearch::StartFromGuess(double from, double spread) {
  GuessBracket b;
  b.top = cap_ > 0.0 ? cap_ : kTopSpeed;
  if (rounding_) b.top = RoundDown(b.top, tol_);
  // Without rounding the full search stops within two tolerances of the limit; this one stops closer.
  b.close = rounding_ ? tol_ + kTiny : 2.0 * tol_;
  v_ = std::min(from, b.top);
  if (rounding_) v_ = RoundDown(v_, tol_);
  // The speed the car could not hold on a segment with the same inputs is refused here too; above the top it
  // bounds nothing (the top does), and halving towards it would try speeds over the cap.
  if (steadyRefusal_.speed > v_ && steadyRefusal_.speed <= b.top + kTiny && steadyRefusal_.inputs == inputs_)
    b.refused = steadyRefusal_.speed;
  // The first step: the tolerance, or the spread given where that is more (a whole number of tolerances where
  // speeds are rounded).
  b.stride = tol_;
  if (spread > tol_ && std::isfinite(spread)) b.stride = rounding_ ? RoundDown(spread, tol_) : spread;
  return b;
}

// Where the two lowest speeds refused on the segment alone are known with how far their states fell short, the
// shortfall is taken as linear in the speed between them, and the next trial is the speed where it would vanish
// (a secant step), kept inside the bracket.
void LapSolver::CornerSearch::StepFromGuess(GuessBracket& b) {
  if (b.good > 0.0 && b.refused > 0.0) {
    const double middle = (b.good + b.refused) / 2.0;
    v_ = middle;
    const bool secant = b.steady && b.heldRun < 2 && b.lowest.speed == b.refused && b.lowest.accel < 0.0 &&
                        b.above.accel < b.lowest.accel && b.above.speed > b.lowest.speed;
    if (secant) {
      const double slope = (b.lowest.accel - b.above.accel) / (b.above.speed - b.lowest.speed);
      v_ = b.lowest.speed + b.lowest.accel / slope;
      if (rounding_) v_ = RoundDown(v_, tol_);
      else v_ -= 0.5 * tol_;
      // Below the speed held, the boundary lies just above it; at or above the speed refused, halve.
      if (v_ <= b.good + kTiny) v_ = b.good + (rounding_ ? tol_ : 0.5 * b.close);
      if (v_ >= b.refused - kTiny) v_ = middle;
    }
    if (rounding_) v_ = std::max(RoundDown(v_, tol_), b.good + tol_);
  } else if (b.good > 0.0) {
    v_ = std::min(b.good + b.stride, b.top);
    b.stride *= 2.0;
  } else {
    v_ = b.refused - b.stride;
    b.stride *= 2.0;
  }
}

// The speeds above the one the car holds, where it leaves the arc: from the speed refused, steps of the tolerance
// doubling up to the top until one is refused, then halving the bracket to the tolerance. A trial is good where the
// car, slowing there at full throttle within its grip, can have bled down to it through the arc behind (or holds
// it, braking into it) and can accelerate away from it. Where none is, the state held stays the best.
void LapSolver::CornerSearch::BleedAbove(double held, double from) {
  const double top = rounding_ ? RoundDown(cap_ > 0.0 ? cap_ : kTopSpeed, tol_) : (cap_ > 0.0 ? cap_ : kTopSpeed);
  const double close = rounding_ ? tol_ + kTiny : 2.0 * tol_;
  v_ = std::min(rounding_ ? RoundDown(from, tol_) : from, top);
  if (!(v_ > held + kTiny)) return;
  const StateRow holding = best_;
  struct Bleeding {
    bool& on;
    explicit Bleeding(bool& flag) : on(flag) { on = true; }
    ~Bleeding() { on = false; }
  } bleeding(bleeding_);
  double good = held;
  double refused = 0.0;
  double stride = tol_;
  bool bled = false;
  const int64_t statesBefore = c_.counters.states;
  ++cornerSearches_.bleedSearches;
  for (int32_t n = 0; n < kMaxCorneringTrials; ++n) {
    if (Trial(false, true)) {
      best_ = state_;
      good = v_;
      bled = true;
    } else {
      refused = v_;
    }
    if (good >= top - kTiny || good > kTopSpeed || (refused > 0.0 && refused - good < close)) break;
    if (refused > 0.0) {
      v_ = 0.5 * (good + refused);
      if (rounding_) v_ = std::max(RoundDown(v_, tol_), good + tol_);
    } else {
      v_ = std::min(good + stride, top);
      stride *= 2.0;
    }
  }
  cornerSearches_.bleedStates += c_.counters.states - statesBefore;
  cornerSearches_.bleedsRefused += !bled;
  if (!bled) best_ = holding;
}

void LapSolver::CornerSearch::SearchFromCap() {
  ++cornerSearches_.searchesFromCap;
  for (;;) {
    StartFromCap();
    // Every restart lowers the cap by at least the tolerance, so the restarts end; each search between them is
    // bounded on its own.
    for (int32_t searchTrials = 0;; ++searchTrials) {
      if (searchTrials >= kMaxCorneringTrials) RaiseTooManyTrials();
      TakePhasedTrial();
      NextPhasedSpeed();
      RoundPhasedSpeed();
      ++trials_;
      ++phased_.inPhase;
      restarted_ = false;
      if (trials_ > 1 && ((std::fabs(v_ - vTried_) < 2.0 * tol_ - kTiny && phased_.upperKnown && haveBest_) ||
                          v_ <= vMin_ || phased_.atLimit))
        break;
    }
    if (v_ <= vMin_) RaiseCornering(c_.engine.Units(), track_, segment_, "Unreasonably low cornering speed on ");
    if (!haveBest_) RaiseCornering(c_.engine.Units(), track_, segment_, "Failed to find a good state in cornering on ");

    if (AwayHolds(best_)) {
      if (leavesArc_ && !phased_.atLimit) {
        BleedAbove(best_[ch::SP], best_[ch::SP] + (rounding_ ? tol_ : 0.5 * tol_));
        CopyResultsRow(eCopyRowToTable, best_, results_, segment_);
      }
      return;
    }
    if (step_ == 0.0) step_ = tol_;
    cap_ = cap_ <= 0.0 || best_[ch::SP] <= cap_ ? best_[ch::SP] - step_ : cap_ - step_;
    restarted_ = true;
  }
}

// The start of the phased search and of every restart below the speed found.
void LapSolver::CornerSearch::StartFromCap() {
  PhasedBracket& p = phased_;
  p.upperKnown = cap_ > 0.0;
  v_ = p.upperKnown ? cap_ : kTopSpeed;
  p.vHigh = cap_;
  p.vLow = vMin_;
  if (rounding_) v_ = RoundDown(v_, tol_);
  p.phase = 1;
  p.threshold = 1.0;
  step_ = 0.0;
  p.inPhase = 0;
  p.atLimit = false;
}

void LapSolver::CornerSearch::TakePhasedTrial() {
  PhasedBracket& p = phased_;
  const bool failed = !Trial();
  if (!failed) {
    best_ = state_;
    haveBest_ = true;
  }
  if (failed) {
    if (!p.upperKnown && p.phase > 1 && p.inPhase == 1) {
      vTried_ = (p.vLow + v_) / 2.0 - step_;  // the next speed is halfway, the bracket still open
    } else {
      p.vHigh = v_;
      p.upperKnown = true;
    }
  } else {
    p.vLow = v_;
  }
}

// Up by the phase's step (10 % in the first phase) until a speed is refused, then halving the bracket; once it is no
// wider than the phase's threshold, the next phase, with a smaller step, starts again at the bracket's refused end
// (at its middle where that end was the last trial).
void LapSolver::CornerSearch::NextPhasedSpeed() {
  PhasedBracket& p = phased_;
  if (p.upperKnown)
    v_ = (p.vLow + p.vHigh) / 2.0;
  else if (step_ == 0.0)
    v_ = vTried_ * 1.1;
  else
    v_ = vTried_ + step_;
  p.atLimit = (cap_ > 0.0 && cap_ - p.vLow < kTiny) || p.vLow > kTopSpeed;
  const double gap = p.vHigh - p.vLow;
  bool toStopTest = false;
  if (0.5 * tol_ > gap) {
    if (!p.upperKnown) {
      toStopTest = true;
    } else if (!(restarted_ || p.atLimit)) {
      haveBest_ = false;
      p.vLow -= step_;
    }
  }
  if (!toStopTest && !(!p.upperKnown || gap > p.threshold || (restarted_ && haveState_))) {
    v_ = vTried_ != p.vHigh ? p.vHigh : (p.vLow + p.vHigh) / 2.0;
    NextPhase();
  }
}

void LapSolver::CornerSearch::NextPhase() {
  PhasedBracket& p = phased_;
  ++p.phase;
  p.upperKnown = false;
  p.inPhase = 0;
  if (p.phase == 2) {
    step_ = 0.1;
    p.threshold = 0.1;
  } else if (p.phase == 3) {
    step_ = tol_;
    p.threshold = 0.0;
  }
}

void LapSolver::CornerSearch::RoundPhasedSpeed() {
  if (!rounding_) return;
  v_ = RoundDown(v_, tol_);
  if (std::fabs(v_ - vTried_) < kTiny && !phased_.upperKnown && !phased_.atLimit) {
    // The rounded speed would repeat the last trial.
    if (v_ > phased_.vLow) {
      v_ -= tol_;
      if (v_ < vMin_) v_ = vMin_;
    } else {
      v_ += tol_;
      if (cap_ > 0.0 && v_ > cap_) v_ = cap_;
    }
  }
}

}  // namespace velmora::Lap
