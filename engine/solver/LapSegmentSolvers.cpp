// A segment solved forward by accelerating from the row before it, or backward by braking into the row
// after it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "event/SimEvent.h"
#include "foundation/ChannelIndex.h"
#include "powertrain/Energy.h"
#include "solver/LapSegment.h"
#include "solver/LapSolver.h"
#include "solver/MEnergy.h"
#include "solver/StateRequest.h"
#include "track/Track.h"

namespace velmora::Lap {

namespace {

int32_t Whole(double value) noexcept { return static_cast<int32_t>(std::nearbyint(value)); }

bool SameBits(double a, double b) noexcept { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr std::size_t kTrackChannels[] = {ch::LDIS, ch::TR_R, ch::TR_G, ch::TR_B, ch::TR_Z,
                                          ch::TR_V, ch::TR_H, ch::TR_EF, ch::TR_ED};

// The trace labels, made once (a solve builds no text).
const std::string kAccelerating = "  ++Accelerating++";
const std::string kBraking = "  --Braking--";

}  // namespace

bool SameRecord(const SegmentEnergyState& a, const SegmentEnergyState& b) noexcept {
  return a.FunctionsOn == b.FunctionsOn && a.FunctionsOff == b.FunctionsOff && a.ActiveFunctions == b.ActiveFunctions &&
         SameBits(a.BoostDemand, b.BoostDemand) && SameBits(a.LiftOffDemand, b.LiftOffDemand) &&
         SameBits(a.RegenDemand, b.RegenDemand) && SameBits(a.BoostLevel, b.BoostLevel) &&
         a.MotorControl == b.MotorControl && SameBits(a.BoostTimeLeft, b.BoostTimeLeft) &&
         SameBits(a.TimeSinceBoost, b.TimeSinceBoost) && a.BoostStatus == b.BoostStatus &&
         SameBits(a.BoostTorque, b.BoostTorque) && SameBits(a.LiftOffTorque, b.LiftOffTorque) &&
         SameBits(a.RegenExtraTorque, b.RegenExtraTorque) && a.MotorMap == b.MotorMap &&
         SameBits(a.MotorTorque, b.MotorTorque) && a.DenialReason == b.DenialReason;
}

void CopyTrackChannels(const LapResultsTable& results, int32_t anSegment, StateRow& row) {
  const double* source = LapResultsRow(results, anSegment);  // channel 1 first
  for (const std::size_t channel : kTrackChannels) row[channel] = source[channel - 1];
}

namespace {

/// The rows a segment's state starts from: its own (its track channels, every other channel zero) and the row of
/// the neighbour it is solved from, every channel copied from the table (not zeroed first).
void StartRows(LapResultsTable& results, int32_t anSegment, int32_t aNeighbour, StateRow& state,
               StateRow& neighbour) {
  state.fill(0.0);
  neighbour[0] = 0.0;
  CopyTrackChannels(results, anSegment, state);
  CopyResultsRow(eCopyTableToRow, neighbour, results, aNeighbour);
}

}  // namespace

void CopySegmentRow(int32_t anSegment, const LapResultsTable& source, LapResultsTable& target) {
  const double* from = LapResultsRow(source, anSegment);
  double* to = LapResultsRow(target, anSegment);
  std::copy(from, from + ch::kCount, to);
}

LapSolver::LapSolver(LapContext& context, MEnergy* energy) : c_(context), energy_(energy) {}

bool LapSolver::EnergyInUse() const { return energy_ != nullptr && c_.event.EnergyModule().IsInUse(); }

const Track& LapSolver::TrackModule() const { return c_.event.TrackModule(); }

const LapSolver::TrialState* LapSolver::KeptTrialState(int32_t anSegment, int32_t anGear, const StateRow& neighbour,
                                                       const SegmentEnergyState& energy,
                                                       const LapResultsTable& results) const {
  const TrialState& kept = brakingTrial_;
  if (!kept.kept || kept.segment != anSegment || kept.gear != anGear || inCornerSearch_ ||
      !c_.shortcuts.trialStatesReused)
    return nullptr;
  if (std::memcmp(kept.neighbour.data(), neighbour.data(), sizeof(double) * neighbour.size()) != 0) return nullptr;
  const double* track = LapResultsRow(results, anSegment);
  for (const std::size_t channel : kTrackChannels)
    if (!SameBits(kept.state[channel], track[channel - 1])) return nullptr;
  return SameRecord(kept.energy, energy) ? &kept : nullptr;
}

int32_t LapSolver::SegmentAccelerate(int32_t anSegment, LapResultsTable& results) {
  const Track& track = TrackModule();
  const int32_t previous = track.PreviousSegment(anSegment);
  StateRow state;
  StateRow neighbour;  // the table's row below
  StartRows(results, anSegment, previous, state, neighbour);
  TraceSegment(c_, anSegment, kAccelerating);
  c_.restart.ClearPending();

  StateRequest request = FillStateRequest(neighbour, anSegment, eSenseAccelerating, 0.0);
  request.StoredEnergy = neighbour[ch::ESOE];
  if (EnergyInUse()) {
    energy_->PrepareAccelerateSegment(anSegment, results, request.EnergyState);
    if (c_.restart.pending) return eSegmentRestartRequested;
    // A row never solved (the start of a lap) holds no stored energy: the lap starts from the initial.
    if (neighbour[ch::ESOE] <= 0.0 && neighbour[ch::QSEN] <= 0.0)
      request.StoredEnergy = c_.event.EnergyModule().InitialStoredEnergy();
  }
  request.Speed = neighbour[ch::SP];
  request.DrivenWheelSpeed = neighbour[ch::SPT];

  int32_t status = 0;
  if (CalcStateIterator(c_, request, state, neighbour, status)) {
    const bool completed = Whole(state[ch::QSYN]) == 2;
    if (completed) {
      CompleteSegmentState(c_, request.AX, neighbour, results);
      CopyResultsRow(eCopyRowToTable, neighbour, results, previous);
    }
    CopyResultsRow(eCopyRowToTable, state, results, anSegment);
    // The row before now takes the time of its completion: the boost clocks run on from it.
    if (completed && EnergyInUse()) energy_->RecalcBoostTiming(anSegment, anSegment, results);
    return eSegmentSolved;
  }
  if (c_.restart.pending) return eSegmentRestartRequested;
  const int32_t lapType = c_.event.RPLapType();
  if (lapType == eLapRoadCourseRollingStart || lapType == eLapRoadCourseFlying) return eSegmentNoAccelState;

  request.AX = neighbour[ch::AX];
  request.Speed = neighbour[ch::SP];
  request.SegmentTime = neighbour[ch::QTI];
  request.FreeGearChoice = true;
  CalcStateReducer(c_, request, state, neighbour, status);
  state[ch::QSYN] = 4;
  CopyResultsRow(eCopyRowToTable, state, results, anSegment);
  return eSegmentSpeedReduced;
}

namespace {

/// The request of a row braked into the row above it (`neighbour`): entered at that row's start, or at an apex
/// row's (which holds the state at its exit).
StateRequest BrakingRequest(const StateRow& neighbour, int32_t anSegment, int32_t anGear) {
  StateRequest request = FillStateRequest(neighbour, anSegment, eSenseBraking, static_cast<double>(anGear));
  if (Whole(neighbour[ch::QSEN]) == eSenseCornering) {
    const double lost = neighbour[ch::QTI] * neighbour[ch::AX];
    request.Speed = neighbour[ch::SP] - lost;
    request.DrivenWheelSpeed = neighbour[ch::SPT] - lost;
    request.StoredEnergy = neighbour[ch::ESOE] + neighbour[ch::EXFR];
  } else {
    request.Speed = neighbour[ch::SP];
    request.DrivenWheelSpeed = neighbour[ch::SPT];
    request.StoredEnergy = neighbour[ch::ESOE];
  }
  return request;
}

}  // namespace

int32_t LapSolver::SegmentBrake(int32_t anSegment, int32_t anGear, LapResultsTable& results, bool limitEntry) {
  const Track& track = TrackModule();
  const int32_t next = track.NextSegment(anSegment);
  StateRow state;
  StateRow neighbour;  // the table's row above
  StartRows(results, anSegment, next, state, neighbour);
  TraceSegment(c_, anSegment, kBraking);

  StateRequest request = BrakingRequest(neighbour, anSegment, anGear);
  if (EnergyInUse()) energy_->PrepareBrakeSegment(anSegment, request.EnergyState);

  // The braking into an apex that its cornering search tried into the same row: the same state and request.
  if (const TrialState* kept = KeptTrialState(anSegment, anGear, neighbour, request.EnergyState, results)) {
    ++reusedTrialStates_;
    savedTrialStates_ += kept->states;
    state = kept->state;
    request = kept->request;
  } else {
    const SegmentEnergyState energy = request.EnergyState;
    int32_t status = 0;
    const int64_t statesBefore = c_.counters.states;
    if (!CalcStateIterator(c_, request, state, neighbour, status, !limitEntry)) return eSegmentNoAccelState;
    // A search's trial solved at the first try is kept (a state found by searching the deceleration completes
    // the row after it, and is solved again).
    if (inCornerSearch_ && Whole(state[ch::QSYN]) == 0)
      brakingTrial_ = {true, anSegment, anGear, neighbour, state, energy, request, c_.counters.states - statesBefore};
  }
  // The braking the state allows halfway along the row must not start the row faster than the car can
  // take its curve: where it would, the row brakes less, and where braking less is not braking at all,
  // no braking state reaches the next row.
  double accel = state[ch::AX];
  if (limitEntry && !BrakingEntryLimit(c_, request, state, accel)) return eSegmentNoAccelState;
  if (Whole(state[ch::QSYN]) == 2) {
    CompleteSegmentState(c_, request.AX, neighbour, results);
    CopyResultsRow(eCopyRowToTable, neighbour, results, next);
  }
  CompleteSegmentState(c_, accel, state, results);
  CopyResultsRow(eCopyRowToTable, state, results, anSegment);
  return eSegmentSolved;
}

bool LapSolver::SegmentBrakeFrom(int32_t anSegment, int32_t anGear, double start, LapResultsTable& results) {
  const Track& track = TrackModule();
  const int32_t next = track.NextSegment(anSegment);
  StateRow state;
  StateRow neighbour;  // the table's row above
  StartRows(results, anSegment, next, state, neighbour);
  StateRequest request = BrakingRequest(neighbour, anSegment, anGear);
  if (EnergyInUse()) energy_->PrepareBrakeSegment(anSegment, request.EnergyState);
  const double end = request.Speed;
  const double length = track.SegmentLength(anSegment, eUCDistance_m);
  if (!(start >= end) || !(length > 0.0)) return false;
  request.AX = -(start * start - end * end) / (2.0 * length);
  if (!HeldBrakingState(c_, request, state)) return false;
  state[ch::QSYN] = 3;
  CompleteSegmentState(c_, state[ch::AX], state, results);
  CopyResultsRow(eCopyRowToTable, state, results, anSegment);
  return true;
}

}  // namespace velmora::Lap
