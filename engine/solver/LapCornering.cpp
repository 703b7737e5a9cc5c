// The cornering-speed search: the highest steady speed through a segment that the car can hold, brake
// into from the segment before and accelerate away from into the next.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/EngineErrors.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "solver/LapSegment.h"
#include "solver/LapSolver.h"
#include "solver/LapState.h"
#include "solver/MEnergy.h"
#include "solver/StateRequest.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora::Lap {

namespace {

constexpr const char* kSource = "Lap.SegmentCorner";
/// Trial speed without a cap, and the speed above which a good state ends the search [m/s].
constexpr double kTopSpeed = 100.0;
/// Least longitudinal acceleration with which the car holds a speed [m/s²].
constexpr double kHoldAccel = -0.001;
constexpr double kTiny = 0.000001;
/// How far off a cornering limit estimated from the tyres' peak grip may be, as a share of it.
constexpr double kEstimateSpread = 0.02;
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

}  // namespace

std::array<double, LapSolver::SteadyRefusal::kInputs> LapSolver::CornerInputs(int32_t anSegment,
                                                                             int32_t anGear) const {
  const Track& track = TrackModule();
  return {track.SegmentInvRadius(anSegment, eUCDistance_m),
          track.SegmentInvVerticalRadius(anSegment, eUCDistance_m),
          track.SegmentBanking(anSegment),
          track.SegmentGradient(anSegment),
          CalcHeadwind(c_.event, anSegment),
          track.SegmentGripModifierLocal(anSegment),
          track.SegmentOffsetCx(anSegment),
          track.SegmentOffsetCzF(anSegment),
          track.SegmentOffsetCzR(anSegment),
          static_cast<double>(track.SegmentGear(anSegment)),
          static_cast<double>(track.SegmentEngineMap(anSegment)),
          static_cast<double>(track.SegmentEnergyFunction(anSegment)),
          static_cast<double>(anGear)};
}

CornerGuess LapSolver::CornerEstimate(int32_t anSegment, const LapResultsTable& results, int32_t solved) const {
  const Track& track = TrackModule();
  const double k = std::fabs(track.SegmentInvRadius(anSegment, eUCDistance_m));
  const TyreSet& tyres = *c_.vertical.tyres;
  if (!(k > 0.0) || !std::isfinite(k) || tyres.IsAltTyreActive()) return {};
  const Chassis& chassis = c_.event.ChassisModule();
  const double mass[2] = {chassis.TotalMassGrid(ePosF, eUCMass_kg), chassis.TotalMassGrid(ePosR, eUCMass_kg)};
  // The solved row's downforce at its speed, and its front share: a coefficient of the speed's square.
  double lift[2] = {0.0, 0.0};
  if (solved >= 1 && solved <= track.SegmentCount()) {
    const double speed = results(ch::SP, solved);
    const double downforce = results(ch::ZA_T, solved);
    const double front = results(ch::PctF_ZA, solved);
    if (results(ch::QSEN, solved) > 0.0 && speed > 0.0 && std::isfinite(speed) && downforce > 0.0 &&
        std::isfinite(downforce) && front >= 0.0 && front <= 1.0) {
      lift[0] = front * downforce / (speed * speed);
      lift[1] = (1.0 - front) * downforce / (speed * speed);
    }
  }
  const double grip = tyres.GripModifierGlobal() * track.SegmentGripModifierLocal(anSegment);
  const std::array<int32_t, 2> left{ePosFL, ePosRL};
  const std::array<int32_t, 2> right{ePosFR, ePosRR};
  // Whether each axle's tyres, sharing its weight and downforce evenly, take its share of the centripetal force.
  const auto holds = [&](double v) {
    const double v2 = v * v;
    for (std::size_t a = 0; a < 2; ++a) {
      const int32_t axle = a == 0 ? ePosF : ePosR;
      const double load = mass[a] * kGravity + lift[a] * v2;
      const double mu = 0.5 * (std::fabs(tyres.Tyres(left[a]).LateralMuMaxSAE(0.5 * load, 1.0, 0.0)) +
                               std::fabs(tyres.Tyres(right[a]).LateralMuMaxSAE(0.5 * load, 1.0, 0.0))) *
                        grip * tyres.GripModifierAxle(axle);
      if (!(mu * load >= mass[a] * v2 * k)) return false;
    }
    return true;
  };
  double low = 1.0;
  double high = kTopSpeed;
  if (!holds(low)) return {};
  if (holds(high)) return {high, kEstimateSpread * high};
  while (high - low > 0.01 * low) (holds(0.5 * (low + high)) ? low : high) = 0.5 * (low + high);
  const double v = 0.5 * (low + high);
  return {v, kEstimateSpread * v};
}

void LapSolver::SegmentCorner(int32_t anSegment, int32_t anGear, double cap, LapResultsTable& results,
                              double guess, double spread) {
  SimEvent& event = c_.event;
  const Track& track = TrackModule();
  const int32_t previous = track.PreviousSegment(anSegment);
  const int32_t next = track.NextSegment(anSegment);
  // The search's states start their hub searches cold, its tests of the accelerating away too
  // (LapContext::hubStartsSeeded).
  struct ColdHubs {
    bool& on;
    const bool was;
    explicit ColdHubs(bool& flag) : on(flag), was(flag) { on = false; }
    ~ColdHubs() { on = was; }
  } coldHubs(c_.hubStartsSeeded);

  // A. Set-up.
  const double throttleTolerance = event.SSGeneralValues(0);
  const double rideHeightTolerance = event.SSGeneralValues(1);
  const int32_t stateLimit = static_cast<int32_t>(std::nearbyint(event.SSGeneralValues(2) + 0.1));
  const bool rounding = event.SSGeneralValues(3) != 0.0;
  TraceSegment(c_, anSegment, kCornering);
  StateRow& state = trialRow_;
  StateRow& best = bestRow_;
  state.fill(0.0);
  best.fill(0.0);
  CopyTrackChannels(results, anSegment, state);
  StateRequest request = FillCorneringRequest(anSegment, static_cast<double>(anGear));
  if (EnergyInUse()) {
    energy_->PrepareCornerSegment(anSegment, request.EnergyState);
    request.StoredEnergy = energy_->CornerStoredEnergy();
  }

  const double vMin = event.SSMinimumAllowedCornerSpeed(eUCSpeed_m_per_s);
  const double tol = event.SSSCIterationTolerance();
  // The rounding, the growth steps and the stop test all divide the speed range by the tolerance.
  if (!(tol > 0.0) || !std::isfinite(tol))
    platform::Raise(err::kDerivedTablesFailed, kSource,
                    "The cornering speed tolerance (SSSCIterationTolerance) must be above 0 m/s, not " +
                        std::to_string(tol));

  // The braking into a row from the segment before: tried on the table itself, it changes the previous
  // segment's row only, which is put back after it. It leaves out the check of the row's start speed, which
  // the braking back makes (a row it refuses there becomes an apex of its own).
  // Entered from a segment with the same inputs, the row needs no test: a speed the car holds on the row it
  // holds on that segment too, which then reaches it without braking (the braking back checks that
  // segment's own row, and a row it refuses there becomes an apex of its own).
  const std::array<double, SteadyRefusal::kInputs> inputs = CornerInputs(anSegment, anGear);
  const bool enteredLevel = CornerInputs(previous, anGear) == inputs;
  const auto brakesInto = [&](StateRow& row) {
    if (enteredLevel) return true;
    CopyResultsRow(eCopyRowToTable, row, results, anSegment);
    CopyResultsRow(eCopyTableToRow, rollbackBefore_, results, previous);
    const int64_t statesBefore = c_.counters.states;
    const int32_t status = SegmentBrake(previous, anGear, results, false);
    cornerSearches_.brakingTestStates += c_.counters.states - statesBefore;
    CopyResultsRow(eCopyRowToTable, rollbackBefore_, results, previous);
    return status == eSegmentSolved;
  };
  bool haveState = false;
  bool haveBest = false;
  // Whether the trial row holds a state a trial found, held or refused, for the next trial to start from.
  bool seedable = false;
  // Whether the trial under way started its first state from the trial row.
  bool trialSeeded = false;
  // A trial's states depend only on the segment's inputs to them and its length (its time, and with it the
  // energy channels), on whether it is the lap's first segment (whose stored energy the energy channels
  // start from), and on the request and row they start from, but for the place (the segment's number, its
  // distance, heading and elevation, which no state reads): a trial that starts where a kept one started
  // ends where it ended, bit for bit, the place its own. `solve` evaluates the states where none is kept;
  // true where the last found a state.
  const double length = track.SegmentLength(anSegment, eUCDistance_m);
  static_assert(LapContext::CornerTrial::kInputs == SteadyRefusal::kInputs);
  const auto keptStates = [&](const auto& solve) {
    if (!c_.shortcuts.cornerTrialsKept) return solve();
    LapContext::CornerTrial start;
    start.inputs = inputs;
    start.length = length;
    start.firstSegment = anSegment == 1;
    start.seeded = trialSeeded;
    start.request = request;
    start.row = state;
    PlaceFree(start.request, start.row);
    for (const LapContext::CornerTrial& kept : c_.cornerTrials) {
      if (!SameStart(kept, start)) continue;
      const double place[3] = {state[ch::LDIS], state[ch::TR_H], state[ch::TR_Z]};
      request = kept.requestAfter;
      request.Segment = anSegment;
      state = kept.rowAfter;
      state[ch::LDIS] = place[0];
      state[ch::TR_H] = place[1];
      state[ch::TR_Z] = place[2];
      state[ch::QSEG] = anSegment;
      haveState = kept.found;
      ++cornerSearches_.keptTrials;
      return kept.found;
    }
    const bool found = solve();
    start.found = found;
    start.requestAfter = request;
    start.rowAfter = state;
    PlaceFree(start.requestAfter, start.rowAfter);
    if (c_.cornerTrials.size() < LapContext::kKeptCornerTrials) {
      c_.cornerTrials.push_back(start);
    } else {
      c_.cornerTrials[c_.nextCornerTrial] = start;
      c_.nextCornerTrial = (c_.nextCornerTrial + 1) % LapContext::kKeptCornerTrials;
    }
    return found;
  };
  bool restarted = false;
  int32_t trials = 0;
  double step = 0.0;
  double v = 0.0;
  double vTried = 0.0;
  // C and D. One trial at speed v: true when the car holds it and can brake into it from the segment
  // before (its state then the best so far); with `steady`, when the car holds it (the braking test left out).
  // How far the last refused trial's state fell short of holding its speed [m/s²] (negative), 0 where the
  // trial found no state or was refused for the braking into the segment.
  double shortfall = 0.0;
  const auto trial = [&](bool steady = false) {
    ++corneringTrials_;
    shortfall = 0.0;
    // A trial starts from the last state its search found, at a speed near its own, with that state's
    // throttle and ride heights: a settled state at a speed a tolerance or a step away is settled, or nearly,
    // at this one too. The first trial of a search, as one after a trial that found no state, starts from the
    // static ride heights and no throttle.
    trialSeeded = c_.shortcuts.cornerTrialsSeeded ? seedable : haveState;
    const bool seeded = trialSeeded;
    if (!(seeded && c_.shortcuts.cornerTrialsSeeded)) {
      request.RideHeight = {};
      request.HubDisp = {};
      for (const std::size_t channel : kRideHeights) state[channel] = 0.0;
      state[ch::THR] = 0.0;
      request.Throttle = 0.0;
    }
    request.Speed = v;
    request.DrivenWheelSpeed = state[ch::SP] > 0.0 && seeded ? state[ch::SPT] / state[ch::SP] * v : v;
    vTried = v;
    // The trial's states, until the throttle and ride heights settle: true where the last found a state.
    const auto states = [&]() {
      int32_t count = 0;
      double lastAccel = 0.0;
      bool from = seeded;
      for (;;) {
        if (from) SeedStateRequest(state, request);
        const int64_t statesBefore = c_.counters.states;
        const int64_t balancesBefore = c_.counters.planarStates;
        // A state after the trial's first is seeded from the one before at the same speed, and starts its tyre
        // yaw-moment iteration where that one settled.
        TyreYawMomentKeep& keep = c_.planarTables.yawMoment;
        haveState = count > 0
                        ? CalcState(c_, request, state, TyreYawMomentNearStart(c_.planar.geometry, request, &keep))
                        : CalcState(c_, request, state);
        from = haveState;
        cornerSearches_.trialStates += c_.counters.states - statesBefore;
        cornerSearches_.trialBalances += c_.counters.planarStates - balancesBefore;
        if (!haveState) return false;
        ++count;
        if (count >= stateLimit) return true;
        // A state that falls short of holding the speed by more than twice what the last iteration changed
        // refuses it whether or not the throttle and ride heights settle further.
        const double accel = state[ch::AX];
        if (count >= 2 && accel < kHoldAccel && 2.0 * std::fabs(accel - lastAccel) < kHoldAccel - accel) return true;
        lastAccel = accel;
        bool settled = std::fabs(state[ch::THR] - request.Throttle) <= throttleTolerance;
        for (std::size_t k = 0; k < 4 && settled; ++k)
          settled = std::fabs(state[kRideHeights[k]] - request.RideHeight[k]) <= rideHeightTolerance;
        if (settled) return true;
      }
    };
    seedable = keptStates(states);
    if (!seedable) return false;
    if (state[ch::AX] < kHoldAccel) {
      shortfall = state[ch::AX] - kHoldAccel;
      haveState = false;
      return false;
    }
    if (!steady && !brakesInto(state)) {
      haveState = false;
      return false;
    }
    request.AX = 0.0;
    return true;
  };
  // G. Accelerating away from a row into the next segment: tried on the table itself, the two rows it may
  // change put back after it.
  const auto awayHolds = [&](StateRow& row) {
    CopyResultsRow(eCopyRowToTable, row, results, anSegment);
    CopyResultsRow(eCopyTableToRow, rollbackAfter_, results, next);
    const int64_t statesBefore = c_.counters.states;
    const int32_t status = SegmentAccelerate(next, results);
    cornerSearches_.awayTestStates += c_.counters.states - statesBefore;
    const double awayAccel = results(ch::AX, next);
    CopyResultsRow(eCopyRowToTable, rollbackAfter_, results, next);
    CopyResultsRow(eCopyRowToTable, row, results, anSegment);
    return awayAccel >= kHoldAccel && status == eSegmentSolved;
  };
  const auto tooManyTrials = [&]() {
    platform::Raise(err::kDerivedTablesFailed, kSource,
                    "The cornering speed search on " + SegmentReferenceText(c_.engine.Units(), track, anSegment) +
                        " did not settle within " + std::to_string(kMaxCorneringTrials) + " trials");
  };

  // The search from a guess. First the car's steady limit near it, by trials of the state alone (the braking
  // and away tests cost a state or more each and seldom refuse a speed the car holds): a trial at the guess,
  // then steps of the tolerance (or the spread, where that is more) doubling each time away from it (up
  // after a held speed, down after a refused one) until a held speed and a refused one bracket the limit,
  // then closing the bracket to the tolerance, by secant steps where two refused states fell short of
  // holding their speeds, else by halving. Then the braking into the bracket's good end and the
  // accelerating away from it are tried: where both hold, that is the speed found (a speed the car cannot
  // hold no full trial takes either); where one fails, the search goes on down from it with full trials,
  // the step the tolerance doubling until a good trial, then halving the bracket again. A full trial is good
  // only where the car can also accelerate away from it, so that the bracket holds the speed the full
  // search's restarts below its limit come down to. False, with nothing kept, where the steps down reach the
  // minimum corner speed: the full search then decides.
  const auto searchFrom = [&](double from) {
    double top = cap > 0.0 ? cap : kTopSpeed;
    if (rounding) top = RoundDown(top, tol);
    // Without rounding the full search stops within two tolerances of the limit; this one stops closer.
    const double close = rounding ? tol + kTiny : 2.0 * tol;
    v = std::min(from, top);
    if (rounding) v = RoundDown(v, tol);
    double good = 0.0;
    double refused = 0.0;
    bool steady = true;
    // The speed the car could not hold on a segment with the same inputs is refused here too; above the top
    // it bounds nothing (the top does), and halving towards it would try speeds over the cap.
    if (steadyRefusal_.speed > v && steadyRefusal_.speed <= top + kTiny && steadyRefusal_.inputs == inputs)
      refused = steadyRefusal_.speed;
    // The first step: the tolerance, or the spread given where that is more (a whole number of tolerances
    // where speeds are rounded).
    double stride = tol;
    if (spread > tol && std::isfinite(spread)) stride = rounding ? RoundDown(spread, tol) : spread;
    // The two lowest speeds refused on the segment alone with a state that fell short of holding them, and
    // by how much: where both are known the shortfall is taken as linear in the speed between them, and
    // the next trial is the speed where it would vanish (a secant step), kept inside the bracket.
    struct Short {
      double speed = 0.0;
      double accel = 0.0;  ///< the shortfall, 0 where unknown
    };
    Short lowest, above;
    int32_t heldRun = 0;  // held trials in a row: after two (the secant falling short), the bracket is halved
    for (int32_t n = 0;; ++n) {
      if (n >= kMaxCorneringTrials) tooManyTrials();
      if (v <= vMin) {
        haveBest = false;
        haveState = false;
        return false;
      }
      if (steady ? trial(true) : trial() && awayHolds(state)) {
        best = state;
        haveBest = true;
        good = v;
        ++heldRun;
      } else {
        refused = v;
        heldRun = 0;
        if (steady) {
          above = lowest;
          lowest = {v, shortfall};
        }
      }
      const bool bracketed = good > 0.0 && (good >= top - kTiny || good > kTopSpeed ||
                                            (refused > 0.0 && refused - good < close));
      if (bracketed && steady) {
        steady = false;
        steadyRefusal_ = {inputs, refused > good ? refused : 0.0};
        if (brakesInto(best) && awayHolds(best)) return true;
        // Refused at the steady limit: down from it in full trials.
        haveState = false;
        refused = good;
        good = 0.0;
        stride = tol;
      } else if (bracketed) {
        return true;
      }
      if (good > 0.0 && refused > 0.0) {
        const double middle = (good + refused) / 2.0;
        v = middle;
        const bool secant = steady && heldRun < 2 && lowest.speed == refused && lowest.accel < 0.0 &&
                            above.accel < lowest.accel && above.speed > lowest.speed;
        if (secant) {
          const double slope = (lowest.accel - above.accel) / (above.speed - lowest.speed);
          v = lowest.speed + lowest.accel / slope;
          if (rounding) v = RoundDown(v, tol);
          else v -= 0.5 * tol;
          // Below the speed held, the boundary lies just above it; at or above the speed refused, halve.
          if (v <= good + kTiny) v = good + (rounding ? tol : 0.5 * close);
          if (v >= refused - kTiny) v = middle;
        }
        if (rounding) v = std::max(RoundDown(v, tol), good + tol);
      } else if (good > 0.0) {
        v = std::min(good + stride, top);
        stride *= 2.0;
      } else {
        v = refused - stride;
        stride *= 2.0;
      }
    }
  };

  if (guess > 0.0 && searchFrom(guess)) {
    CopyResultsRow(eCopyRowToTable, best, results, anSegment);
    return;
  }
  ++cornerSearches_.searchesFromCap;
  for (;;) {
    // B. Start of the search (and of every restart below the speed found).
    bool upperKnown = cap > 0.0;
    v = upperKnown ? cap : kTopSpeed;
    double vHigh = cap;
    double vLow = vMin;
    if (rounding) v = RoundDown(v, tol);
    int32_t phase = 1;
    double threshold = 1.0;
    step = 0.0;
    int32_t inPhase = 0;
    bool atLimit = false;

    // Every restart lowers the cap by at least the tolerance, so the restarts end; each search between them
    // is bounded on its own.
    for (int32_t searchTrials = 0;; ++searchTrials) {
      if (searchTrials >= kMaxCorneringTrials) tooManyTrials();
      const bool failed = !trial();
      if (!failed) {
        best = state;
        haveBest = true;
      }
      if (failed) {
        if (!upperKnown && phase > 1 && inPhase == 1) {
          vTried = (vLow + v) / 2.0 - step;  // the next speed is halfway, the bracket still open
        } else {
          vHigh = v;
          upperKnown = true;
        }
      } else {
        vLow = v;
      }

      // E. Next speed and phase.
      if (upperKnown)
        v = (vLow + vHigh) / 2.0;
      else if (step == 0.0)
        v = vTried * 1.1;
      else
        v = vTried + step;
      atLimit = (cap > 0.0 && cap - vLow < kTiny) || vLow > kTopSpeed;
      const double gap = vHigh - vLow;
      bool toStopTest = false;
      if (0.5 * tol > gap) {
        if (!upperKnown) {
          toStopTest = true;
        } else if (!(restarted || atLimit)) {
          haveBest = false;
          vLow -= step;
        }
      }
      if (!toStopTest && !(!upperKnown || gap > threshold || (restarted && haveState))) {
        v = vTried != vHigh ? vHigh : (vLow + vHigh) / 2.0;
        ++phase;
        upperKnown = false;
        inPhase = 0;
        if (phase == 2) {
          step = 0.1;
          threshold = 0.1;
        } else if (phase == 3) {
          step = tol;
          threshold = 0.0;
        }
      }

      // F. Rounding and the stop test.
      if (rounding) {
        v = RoundDown(v, tol);
        if (std::fabs(v - vTried) < kTiny && !upperKnown && !atLimit) {
          // The rounded speed would repeat the last trial.
          if (v > vLow) {
            v -= tol;
            if (v < vMin) v = vMin;
          } else {
            v += tol;
            if (cap > 0.0 && v > cap) v = cap;
          }
        }
      }
      ++trials;
      ++inPhase;
      restarted = false;
      if (trials > 1 && ((std::fabs(v - vTried) < 2.0 * tol - kTiny && upperKnown && haveBest) || v <= vMin || atLimit))
        break;
    }
    if (v <= vMin) RaiseCornering(c_.engine.Units(), track, anSegment, "Unreasonably low cornering speed on ");
    if (!haveBest) RaiseCornering(c_.engine.Units(), track, anSegment, "Failed to find a good state in cornering on ");

    if (awayHolds(best)) {
        return;
    }
    if (step == 0.0) step = tol;
    cap = cap <= 0.0 || best[ch::SP] <= cap ? best[ch::SP] - step : cap - step;
    restarted = true;
  }
}

}  // namespace velmora::Lap
