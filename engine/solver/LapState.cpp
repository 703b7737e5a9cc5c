// The evaluation of one vehicle state and the acceleration search around it.
#include "solver/LapState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "powertrain/Gearbox.h"
#include "solver/LapSegment.h"
#include "solver/MCarZ.h"
#include "solver/MPowertrain.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

LapContext::LapContext(RunEnvironment& engine, SimEvent& e, MPowertrain& p, LapEnergy* en,
                       const LapShortcuts& shortcuts)
    : engine(engine), event(e), powertrain(p), energy(en), shortcuts(shortcuts) {
  Refresh();
}

void LapContext::Refresh() {
  vertical = VerticalContext::FromEvent(engine, event);
  rackLookups.Clear();
  vertical.rackKeep = &rackLookups;
  linkPages.Clear();
  vertical.linkPages = &linkPages;
  planar = PlanarContext::FromEvent(event, vertical);
  axleTrials.Clear();
  planar.memo = &axleTrials;
  entryBrackets = {};
  nextEntryBracket = 0;
  entryLimits = {};
  nextEntryLimit = 0;
  heldLimits = {};
  cornerTrials.clear();
  cornerTrials.reserve(kKeptCornerTrials);
  nextCornerTrial = 0;
}

void LapContext::PollCancel() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPoll_ < kCancelPollInterval) return;
  lastPoll_ = now;
  engine.CheckCancel();
}

namespace Lap {

namespace {

/// The balances of the tyre yaw-moment iteration made at the correction the balance before gave back (a state
/// that settles within them settles as the plain iteration does): a cornering trial's first four, any other
/// state's first two. Whether a cornering trial holds its speed at the car's limit can turn on where its iteration
/// settles within the tolerance, and a search finds the same limit from a guess, or capped at the limit it found,
/// as from the full search only where its trials make four plain balances first.
constexpr int32_t kPlainBalances = 4;
constexpr int32_t kPlainBalancesOfARow = 2;
/// The residual [N·mm] (answer less correction) below which the tyre yaw-moment iteration has settled.
constexpr double kSettledResidual = 1000.0;
/// The least fall of the yaw-moment residual per unit of correction at which the iteration takes a secant step.
constexpr double kSecantSlope = 0.25;
/// The balances at most of the tyre yaw-moment iteration, past which it ends where it is (unsettled).
constexpr int32_t kMaxBalances = 11;
/// No correction (CorrectionWithinTheFront).
constexpr double kNoCorrection = std::numeric_limits<double>::quiet_NaN();

/// The correction [N·mm] at which a balance refused with one axle short of its demand asks that axle for no more
/// than its search reached, a lateral force tolerance within it, or NaN where no axle fell short (the rear is searched
/// first: the front is read only where the rear's demand was met). The correction moves lateral demand between the
/// axles (CalcAxleLateralDemand: the front's falls by the correction over the wheelbase, the rear's rises by it), and
/// the loads do not move with it, so what the axle reached stands for what it gives at the correction found.
double CorrectionWithinTheAxles(const PlanarTables& t, double correction, double wheelbase) {
  int32_t axle = ePosR;
  double toward = -1.0;
  if (t.outcome[ePosR] == EAxleOutcome::Ok) {
    axle = ePosF;
    toward = 1.0;
  }
  if (t.outcome[axle] == EAxleOutcome::Ok || t.outcome[axle] == EAxleOutcome::None) return kNoCorrection;
  const double demand = t.demand[axle];
  const double shortfall = std::fabs(demand) - t.reached[axle];
  if (!(shortfall > 0.0) || !std::isfinite(shortfall) || !(wheelbase > 0.0)) return kNoCorrection;
  return correction + toward * (demand > 0.0 ? 1.0 : -1.0) * (shortfall + MCarXY::kLateralForceTolerance) * wheelbase;
}

/// The correction [N·mm] at which a first balance refused with the front short of its demand, the rear's demand met,
/// asks the front for no more than its search reached (CorrectionWithinTheAxles), or NaN where the refusal is not of
/// that kind. The start correction is a guess (none from a cold start): at the car's limit the front falls short of
/// its demand at the guess, its tyres saturated or its rack at the lock, though the state's own yaw moment, which
/// takes a few hundred newtons of that demand to the rear, leaves it grip, or the rack millimetres, to spare. The
/// iteration then starts where the front's share is one it can give and goes on from that balance's own yaw moment:
/// a state the front cannot hold is refused at a later balance, whatever limits it.
double CorrectionWithinTheFront(const PlanarTables& t, double correction, double wheelbase) {
  if (t.outcome[ePosR] != EAxleOutcome::Ok) return kNoCorrection;
  return CorrectionWithinTheAxles(t, correction, wheelbase);
}

/// The least share of the residual before it that a residual of the opposite sign keeps for the iteration to count
/// as a two-cycle (one that swings back by about as much as it moved, rather than closing in).
constexpr double kTwoCycleShare = 0.5;

/// Whether a balance's residual (answer less correction) after one of `previous` marks a two-cycle.
bool IsTwoCycle(double residual, double previous) noexcept {
  return previous != 0.0 && (residual > 0.0) != (previous > 0.0) &&
         std::fabs(residual) >= kTwoCycleShare * std::fabs(previous);
}

constexpr std::size_t Corner(std::size_t k) noexcept { return static_cast<std::size_t>(ePosFL) + k; }

bool EnergyInUse(const LapContext& c) { return c.event.EnergyModule().IsInUse(); }

LapEnergy& EnergyOf(LapContext& c) {
  if (c.energy == nullptr)
    platform::Raise(err::kRunModeNotAvailable, "Lap.CalcState",
                    "The event's energy system is in use but no energy management was set up for the lap");
  return *c.energy;
}

void SpeedAndTime(LapContext& c, int32_t segment, double accel, double entry, int32_t code, double& v, double& t) {
  CalcSegmentSpeedAndTime(c.engine.Units(), c.event.TrackModule(), EnergyInUse(c), segment, accel, entry, code, v, t);
}

}  // namespace

double HeadwindFrom(double direction, double speed, double envDirection, double envSpeed, double travelDirection) {
  if (direction == -999.0) return speed;
  if (direction == 0.0 && speed == 0.0) {
    direction = envDirection;
    speed = envSpeed;
  }
  if (speed == 0.0) return 0.0;
  return speed * std::cos((travelDirection - direction + 180.0) * kDegToRad);
}

double CalcHeadwind(const SimEvent& event, int32_t anSegment) {
  const Track& track = event.TrackModule();
  const double d = track.SegmentWindDirection(anSegment, eUCAngle_deg);
  const double s = track.SegmentWindSpeed(anSegment, eUCSpeed_m_per_s);
  if (d == -999.0) return s;
  const Environment& env = event.EnvironmentModule();
  return HeadwindFrom(d, s, env.WindDirection(), env.WindSpeed(eUCSpeed_m_per_s), track.SegmentDirection(anSegment));
}

double TyreYawMomentStart(const CarGeometry& g, const StateRequest& request, TyreYawMomentKeep* keep) {
  if (request.Sense != eSenseCornering) return TyreYawMomentNearStart(g, request, keep);
  return MCarXY::CalcTyreYawMomentCorrection(g, request.TyreGripUsedX, request.TyreForceY, request.WheelYaw,
                                             request.SlipAngleR, keep);
}

double TyreYawMomentNearStart(const CarGeometry& g, const StateRequest& request, TyreYawMomentKeep* keep) {
  return MCarXY::CalcTyreYawMomentCorrection(g, request.TyreGripUsedX, CornerValues{}, request.WheelYaw,
                                             request.SlipAngleR, keep);
}

namespace {

/// What a state's balances take from its vertical stage: the lateral acceleration at the speed the state is
/// evaluated at and the segment's bank, gradient and curvature.
struct StatePath {
  double ay = 0.0;
  double bank = 0.0;
  double grade = 0.0;
  double curvature = 0.0;
};

/// The speed [m/s] at which the request's state is evaluated: halfway along its segment at the acceleration
/// asked for, from the speed it is entered at (its start forwards, its end backwards), so that the forces (power,
/// drag, downforce, lateral grip) stand for the whole segment rather than for one of its ends.
double MidSegmentSpeed(const Track& track, const StateRequest& request) {
  const double entry = request.Speed;
  double v = entry;
  if (request.Sense == eSenseAccelerating || request.Sense == eSenseBraking) {
    const double along = request.Sense == eSenseBraking ? -request.AX : request.AX;
    const double half = entry * entry + along * track.SegmentLength(request.Segment, eUCDistance_m);
    if (entry > 0.0 && half > 0.0) v = std::sqrt(half);
  }
  return v;
}

/// The vertical model's inputs of each corner: the request's camber, ride height, hub and strut, steer and tyre
/// forces, and the brake force its powertrain gives.
void CornerInputs(LapContext& c, const StateRequest& request, MCarZ::VerticalStateInputs& in) {
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t p = Corner(k);
    in.camber[p] = request.Camber[k];
    in.rideHeight[p] = request.RideHeight[k];
    in.hubDisp[p] = c.hubStartsSeeded && request.Sense == eSenseAccelerating ? request.HubDisp[k] : 0.0;
    in.strutLength[p] = request.StrutLength[k];
    in.wheelSteer[p] = request.WheelSteer[k];
    in.forceX[p] = request.TyreGripUsedX[k];
    in.forceY[p] = request.TyreForceY[k];
  }
  CornerValues brakes{};
  c.powertrain.CalcCornerBrakeForces(request, brakes);
  for (std::size_t k = 0; k < 4; ++k) in.braking[Corner(k)] = brakes[k];
}

/// The vertical state at speed `v` on the request's segment: the wind and the path's accelerations written to the
/// row and the inputs, the path the balances take into `path`. False where the vertical model refuses the state.
bool SolveVerticalState(LapContext& c, const StateRequest& request, double v, MCarZ::VerticalStateInputs& in,
                        StatePath& path, StateRow& row) {
  const Track& track = c.event.TrackModule();
  const int32_t seg = request.Segment;
  const double wind = CalcHeadwind(c.event, seg);
  const double curvature = track.SegmentInvRadius(seg, eUCDistance_m);
  const double ay = v * v * curvature;
  const double bank = track.SegmentBanking(seg);
  const double grade = track.SegmentGradient(seg);
  const double ac = v * v * track.SegmentInvVerticalRadius(seg, eUCDistance_m);
  row[ch::SPW] = wind;
  row[ch::AY] = ay;
  row[ch::QSEN] = request.Sense;
  row[ch::QSEG] = seg;
  row[ch::AC] = ac;
  row[ch::EM] = track.SegmentEngineMap(seg);

  in.headWind = wind;
  in.speed = v;
  in.ax = request.AX;
  in.ay = ay;
  in.gradient = grade;
  in.bank = bank;
  in.normalAccel = ac;
  in.refPlaneRollF = request.RefPlaneRollF;
  in.slipAngleR = request.SlipAngleR;
  in.steerAngle = request.SteerAngle;
  in.rackTravel = request.RackTravel;
  path.ay = ay;
  path.bank = bank;
  path.grade = grade;
  path.curvature = curvature;
  ++c.counters.verticalStates;
  // The vertical model reports the aerodynamic drag (XA, XAN) as the load it puts on the car along the
  // direction of travel, negative for drag; the state keeps that sign and the planar balance counts -XA
  // as a resistance.
  const bool balanced = MCarZ::CalcVerticalState(c.vertical, in, row);
  c.counters.verticalSteps += static_cast<int64_t>(row[ch::QNTS]);
  return balanced;
}

/// The tyres' aligning torques at the vertical state's loads and the compliance they and the tyre forces give the
/// wheels: each corner's aligning torque, camber and compliant camber and toe written to the row, the total toe
/// of each position into `toe`.
void CalcCompliantToe(LapContext& c, const StateRequest& request, const MCarZ::VerticalStateInputs& in,
                      StateRow& row, PositionValues& toe) {
  const TyreSet& tyres = c.event.TyreSetModule();
  platform::DoubleArray& sv = c.vertical.Vector(row);
  CornerValues aligning{};
  CornerValues load{};
  CornerValues strut{};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t p = Corner(k);
    load[k] = row[ch::ZT_FL + k];
    strut[k] = row[ch::SL_FL + k];
    aligning[k] = tyres.Tyres(static_cast<int32_t>(p)).FindAligningTorque(request.SlipAngle[k], load[k], in.camber[p], sv);
    row[ch::SAT_FL + k] = aligning[k];
  }
  c.counters.tyreCalls += 4;

  CornerValues camber{};
  CornerValues compliantCamber{};
  CornerValues compliantToe{};
  MCarXY::CalcCompliance(c.planar, in.forceX, in.forceY, aligning, load, strut, request.RackTravel, in.wheelSteer,
                         row[ch::AR_F], row[ch::AR_R], camber, compliantCamber, toe, compliantToe);
  for (std::size_t k = 0; k < 4; ++k) {
    row[ch::CA_FL + k] = camber[k];
    row[ch::CAC_FL + k] = compliantCamber[k];
    row[ch::TAC_FL + k] = compliantToe[k];
  }
}

/// The planar balances of one state and the tyre yaw-moment iteration over them: each balance made at the
/// correction [N·mm] the one before gave back, or at a secant step where the answer swings, until the
/// correction or the slip angles settle; a first balance refused with the front short is made again once within
/// the front, a later one refused is made again at the limit of the axle that refused (a braking state's, once, at
/// the answer before it where it was a secant step beyond that answer), and a cornering state settled in a two-cycle
/// ends with a balance at the cycle's middle.
class YawMomentIteration {
 public:
  YawMomentIteration(LapContext& c, StateRequest& request, StateRow& row, const StatePath& path,
                     const PositionValues& forceX, const PositionValues& toe, double start)
      : c_(c),
        request_(request),
        row_(row),
        path_(path),
        forceX_(forceX),
        toe_(toe),
        g_(c.planar.geometry),
        tables_(c.planarTables),
        iterate_(c.event.SSIterateUTYM()),
        accelerating_(request.Sense == eSenseAccelerating),
        correction_(start) {}

  /// Whether the state balances: false where a balance is refused. The row then holds the last balance's
  /// channels and its powertrain's thrust.
  bool Solve() {
    // The axle searches look first near the slip angles of the state the request was seeded from, then near those
    // of the balance before, moved with the demand.
    constexpr double kNowhere = std::numeric_limits<double>::quiet_NaN();
    tables_.searchNear = c_.shortcuts.axleSearchesNear
                             ? std::array<double, 2>{request_.SlipAngleF, request_.SlipAngleR}
                             : std::array<double, 2>{kNowhere, kNowhere};
    ++KindCounts().states;
    for (int32_t k = 1;; ++k) {
      if (!Balance(k)) {
        if (k == 1 || !iterate_) return false;
        if (request_.Sense == eSenseBraking ? !StepBackToTheAnswer(k) : !StepBack(k)) return false;
        continue;
      }
      held_ = correction_;
      if (!iterate_ || atMiddle_) return true;
      if (EndsAfter(k)) return holds_;
    }
  }

 private:
  /// The k-th balance (from 1) at the correction, with the powertrain's thrust; false where it is refused.
  bool Balance(int32_t k) {
    ++c_.counters.planarStates;
    ++KindCounts().balances;
    // A later balance changes only the axles' lateral demand: where neither axle's demand crosses a trial about
    // its search's end, the searches would end where they ended, and the balance is made from the one before.
    if (k > 1 && c_.shortcuts.balancesKept &&
        MCarXY::RebalancePlanarState(c_.planar, row_, path_.ay, path_.bank, correction_, tables_)) {
      ++c_.counters.keptBalances;
    } else {
      // Near the slip angles the balance before's move to with the new demand, over each search's slope at its end.
      if (k > 1 && c_.shortcuts.axleSearchesNear)
        MCarXY::ForecastSearchNear(c_.planar, path_.ay, path_.bank, correction_, tables_);
      bool solved = SearchBalance();
      if (!solved && k == 1 && iterate_) solved = RetryWithinTheFront();
      if (!solved) return false;
    }
    c_.powertrain.CalcPowertrainThrust(request_, capacity_, available_, row_);
    if (c_.shortcuts.axleSearchesNear) tables_.searchNear = {row_[ch::SA_F], row_[ch::SA_R]};
    return true;
  }

  /// The counters of the state's kind: its states and their balances.
  struct Counts {
    int64_t& states;
    int64_t& balances;
  };
  Counts KindCounts() {
    LapStateCounters& n = c_.counters;
    if (accelerating_) return {n.accelStates, n.accelBalances};
    if (request_.Sense == eSenseCornering) return {n.corneringBalancedStates, n.corneringBalances};
    if (request_.HoldAccel) return {n.heldBalancedStates, n.heldBalances};
    return {n.brakingBalancedStates, n.brakingBalances};
  }

  /// The balance at the correction with both axles searched.
  bool SearchBalance() {
    const bool solved =
        MCarXY::CalcPlanarState(c_.planar, request_, row_, path_.ay, path_.bank, path_.grade, path_.curvature,
                                correction_, toe_, forceX_, capacity_, available_, &tables_);
    c_.counters.axleTrials += tables_.trials;
    return solved;
  }

  /// The first balance made again at the correction within the front (CorrectionWithinTheFront) where it was
  /// refused with the front short of its demand; false where the refusal is not of that kind or the balance again
  /// refused.
  bool RetryWithinTheFront() {
    const double within = CorrectionWithinTheFront(tables_, correction_, g_.wheelbase);
    if (!std::isfinite(within)) return false;
    correction_ = within;
    ++c_.counters.planarStates;
    ++KindCounts().balances;
    return SearchBalance();
  }

  /// Whether the iteration goes on after its k-th balance (a later one) was refused with an axle short of its
  /// demand. A balance's answer can overshoot where the state settles, and at the car's limit by more than the axle
  /// it moves demand to has to give, though the state at its own correction holds. The refused correction then
  /// bounds those tried after it on its side of the last balance that held, and the next balance is made where the
  /// refusing axle is asked for what it reached (CorrectionWithinTheAxles), the last correction on that side the car
  /// holds: where that balance too gives back a correction beyond it, the state settles only where the axle falls
  /// short, and is refused (EndsAfter).
  ///
  /// A braking state steps back otherwise (StepBackToTheAnswer): stepped back to the axle's limit, more braking rows
  /// hold at once braked as hard as their grip allows, but a row held at its rear's peak holds or is refused by
  /// where its iteration happens to swing, and the held searches of the braking back meet more rows whose held
  /// decelerations are not one interval.
  bool StepBack(int32_t k) {
    const double refused = correction_;
    const double side = refused > held_ ? 1.0 : -1.0;
    (side > 0.0 ? above_ : below_) = refused;
    if (k >= kMaxBalances) return false;
    const double limit = CorrectionWithinTheAxles(tables_, refused, g_.wheelbase);
    if (!std::isfinite(limit)) return false;
    ++steppedBack_;
    if ((limit - held_) * side > 0.0 && (refused - limit) * side > 0.0) {
      (side > 0.0 ? limitAbove_ : limitBelow_) = limit;
      limitSide_ = side;
      correction_ = limit;
      return true;
    }
    // The limit at or behind the last held balance: refused where that balance's answer lay toward the refused one,
    // and otherwise (a secant step overshot) the next balance is made halfway to it.
    if (previousResidual_ * side > 0.0) return false;
    limitSide_ = 0.0;
    correction_ = 0.5 * (held_ + refused);
    return true;
  }

  /// Whether a braking state's iteration goes on after its k-th balance (a later one) was refused. Near the rear's
  /// peak a braking row's answer flattens, and the line through two balances' residuals reaches past where the
  /// state settles: a balance at such a secant step can ask the rear for more than it has, though the state at its
  /// own correction holds. Where the refused balance was made at a step beyond the correction the balance before
  /// gave back, the next is made at that answer, the refused correction bounding those after it on its side; once.
  /// Where it was made at that answer itself while the answers ran away (each step longer than the one before it,
  /// the same way), the iteration has swung past where the state settles: the next balance is made halfway back to
  /// the last that held, the refused correction bounding those after it; once (a row braked into the sample's
  /// 120 m arc at 2,000 segments, entered a little slower than the lap enters it, held 5.25 and 5.75 m/s² and was
  /// refused 5.5 so, its answers running away at 5.5 only). A balance refused at an answer otherwise (the
  /// iteration swinging past where it settles) refuses the state, as does a second refusal: a braking row refused
  /// braking as hard as its grip allows is searched with states that hold their deceleration (BrakeHeld), which
  /// finds where it holds.
  bool StepBackToTheAnswer(int32_t k) {
    if (k >= kMaxBalances || steppedBack_ > 0 || !std::isfinite(answer_)) return false;
    const double refused = correction_;
    const double side = refused > held_ ? 1.0 : -1.0;
    if ((answer_ - held_) * side <= 0.0 || (refused - answer_) * side < 0.0) return false;
    // Refused at the answer itself: only where the answers ran away, halfway back to the last balance that held.
    const bool runaway = refused == answer_ && std::fabs(previousResidual_) > std::fabs(earlierResidual_) &&
                         earlierResidual_ * side > 0.0;
    if (refused == answer_ && !runaway) return false;
    (side > 0.0 ? above_ : below_) = refused;
    ++steppedBack_;
    limitSide_ = 0.0;
    correction_ = runaway ? 0.5 * (held_ + refused) : answer_;
    answer_ = kNoCorrection;
    return true;
  }

  /// Whether the iteration ends after the k-th balance: settled, or out of balances. Otherwise the correction is
  /// set for the next balance (at the middle of a two-cycle, the last).
  bool EndsAfter(int32_t k) {
    const CornerValues fx{row_[ch::TX_FL], row_[ch::TX_FR], row_[ch::TX_RL], row_[ch::TX_RR]};
    const CornerValues yaw{row_[ch::WFL_RZ], row_[ch::WFR_RZ], row_[ch::WRL_RZ], row_[ch::WRR_RZ]};
    const double next =
        MCarXY::CalcTyreYawMomentCorrection(g_, fx, CornerValues{}, yaw, row_[ch::SA_R], &tables_.yawMoment);
    const double tol = c_.event.SSSlipAngleTolerance() * 1.000001;
    const double residual = next - correction_;
    // Made at a limit a refused balance set, the balance gives back a correction beyond it: the state settles only
    // where the axle falls short (its slip angles moved little from the balance before, at about the same
    // correction, say nothing of where it settles).
    if (std::fabs(residual) >= kSettledResidual && limitSide_ * residual > 0.0) {
      holds_ = false;
      return true;
    }
    const bool settled = std::fabs(residual) < kSettledResidual ||
                         (k > 1 && std::fabs(previousF_ - row_[ch::SA_F]) <= tol &&
                          std::fabs(previousR_ - row_[ch::SA_R]) <= tol);
    if (settled) {
      // Settled on the slip angles while the correction still swings back by about as much as it moved (at the
      // car's limit the iteration can fall into a two-cycle, both phases within the tolerance): the state would
      // stand for whichever phase the iteration stopped at, and so for where it started. It ends instead with
      // a balance where the line through the last two balances' residuals reaches zero, for a two-cycle its
      // middle, the same from either phase.
      if (request_.Sense == eSenseCornering && k > 1 && std::fabs(residual) >= kSettledResidual &&
          IsTwoCycle(residual, previousResidual_)) {
        correction_ = correction_ - residual * (correction_ - previousCorrection_) / (residual - previousResidual_);
        atMiddle_ = true;
        ++c_.counters.cycledStates;
        return false;
      }
      return true;
    }
    if (k >= kMaxBalances) {
      ++c_.counters.unsettledStates;
      // An iteration that stepped back from a refused balance holds only settled.
      holds_ = steppedBack_ == 0;
      return true;
    }
    StepFrom(k, next, residual);
    return false;
  }

  /// The correction of the balance after the k-th, which gave back `next` at `residual` (answer less correction).
  void StepFrom(int32_t k, double next, double residual) {
    // The correction a balance gives back often swings about the one it was given, and where it swings widely
    // the iteration settles slowly, or not within its balances. The first balances are each made at the
    // correction the one before gave back; after them the next correction is where the line through the last
    // two balances' residuals (answer less correction) reaches zero, wherever that line says the answer moves by
    // no more than 0.75 of a change in the correction, and elsewhere the answer as before.
    double following = next;
    if (k >= (request_.Sense == eSenseCornering ? kPlainBalances : kPlainBalancesOfARow)) {
      const double slope = (residual - previousResidual_) / (correction_ - previousCorrection_);
      if (slope <= -kSecantSlope) following = correction_ - residual / slope;
    }
    // Not beyond a correction refused before: at the limit it set instead, or halfway to it where there is none
    // ahead of this balance.
    limitSide_ = 0.0;
    if (following >= above_) {
      const bool toLimit = limitAbove_ > correction_ && limitAbove_ < above_;
      following = toLimit ? limitAbove_ : 0.5 * (correction_ + above_);
      if (toLimit) limitSide_ = 1.0;
    } else if (following <= below_) {
      const bool toLimit = limitBelow_ < correction_ && limitBelow_ > below_;
      following = toLimit ? limitBelow_ : 0.5 * (correction_ + below_);
      if (toLimit) limitSide_ = -1.0;
    }
    previousCorrection_ = correction_;
    earlierResidual_ = previousResidual_;
    previousResidual_ = residual;
    answer_ = next;
    correction_ = following;
    previousF_ = row_[ch::SA_F];
    previousR_ = row_[ch::SA_R];
  }

  LapContext& c_;
  StateRequest& request_;
  StateRow& row_;
  const StatePath& path_;
  const PositionValues& forceX_;
  const PositionValues& toe_;
  const CarGeometry& g_;
  PlanarTables& tables_;  // cleared by each balance
  const bool iterate_;
  const bool accelerating_;
  double correction_;
  AxleGripTable capacity_;
  CornerGripTable available_;
  double previousF_ = 0.0;
  double previousR_ = 0.0;
  double previousCorrection_ = 0.0;
  double previousResidual_ = 0.0;
  double earlierResidual_ = 0.0;  // the residual of the balance before the last
  // The correction the last balance that held gave back (none: NaN).
  double answer_ = kNoCorrection;
  // The correction of the last balance that held, the nearest refused corrections above and below it (none:
  // infinite) and the limits they set (CorrectionWithinTheAxles), the side (+1 above, -1 below, 0 none) of the limit
  // the balance under way is made at, and the balances made after a refused one.
  double held_ = 0.0;
  double above_ = std::numeric_limits<double>::infinity();
  double below_ = -std::numeric_limits<double>::infinity();
  double limitAbove_ = std::numeric_limits<double>::infinity();
  double limitBelow_ = -std::numeric_limits<double>::infinity();
  double limitSide_ = 0.0;
  int32_t steppedBack_ = 0;
  // Whether the state holds once the iteration has ended.
  bool holds_ = true;
  // Whether the balance under way is made at the middle of a two-cycle, and ends the iteration.
  bool atMiddle_ = false;
};

/// What a balanced state gives: the wheels' friction use, the acceleration its forces give, the speed and time
/// across the segment from the speed it is entered at, the gear change, the driven wheels' slip and the energy
/// state.
void FinishState(LapContext& c, const StateRequest& request, double entry, StateRow& row) {
  SimEvent& event = c.event;
  const int32_t seg = request.Segment;
  MCarXY::CalcWheelFrictionUse(row);

  row[ch::AX] = MCarXY::AccelFromForce(c.powertrain, row[ch::GE], row[ch::XN]);

  const int32_t code = static_cast<int32_t>(std::nearbyint(row[ch::EFUN]));
  if (request.Sense == eSenseAccelerating || request.Sense == eSenseCornering)
    SpeedAndTime(c, seg, row[ch::AX], entry, code, row[ch::SP], row[ch::QTI]);
  else if (request.Sense == eSenseBraking)
    SpeedAndTime(c, seg, -row[ch::AX], entry, code, row[ch::SP], row[ch::QTI]);

  const Gearbox& gearbox = event.GearboxModule();
  const int32_t gear = static_cast<int32_t>(std::nearbyint(row[ch::GE]));
  if (request.Sense == eSenseCornering) {
    if (!gearbox.IsCVT()) row[ch::GCT] = gearbox.ChangeTimes(gear);
  } else if (row[ch::GE] == request.Gear) {
    row[ch::GCT] = request.GearChangeTime + row[ch::QTI];
  } else if (request.Gear > 0.0) {
    row[ch::GCT] = row[ch::QTI];  // the change starts with the segment
  } else {
    row[ch::GCT] = std::min(gearbox.ChangeTimes(gear), gearbox.ChangeDelay());
  }

  const Tyre& driven = event.TyreSetModule().Tyres(ePosRL);
  const double halfLoad = row[ch::ZT_R] / 2.0;
  row[ch::SR_R] = driven.SlipRatio(row[ch::SP], halfLoad);
  row[ch::SPT] = driven.WheelSpeedWithSlip(row[ch::SP], halfLoad);
  c.counters.tyreCalls += 2;

  if (EnergyInUse(c)) {
    EnergyOf(c).CalcEnergyState(request.StoredEnergy, row);
  } else {
    for (const std::size_t channel :
         {ch::ETMG, ch::EPLM, ch::EPMG, ch::EPLS, ch::ESBV, ch::ESBI, ch::EXFR, ch::ESOE, ch::ESOC})
      row[channel] = 0.0;
  }
}

}  // namespace

bool CalcState(LapContext& c, StateRequest& request, StateRow& row) {
  return CalcState(c, request, row, TyreYawMomentStart(c.planar.geometry, request, &c.planarTables.yawMoment));
}

namespace {

bool EvaluateState(LapContext& c, StateRequest& request, StateRow& row, double yawMomentStart);

/// The longitudinal forces a request carries from the state it was seeded from: each wheel's tyre force, and the
/// brake, engine and recovery forces its corners' brake forces are taken from (CalcCornerBrakeForces).
struct SeedForces {
  CornerValues tyres{};
  double brakes = 0.0;
  double thrust = 0.0;
  double thrustFront = 0.0;
  double recovery = 0.0;

  static SeedForces Of(const StateRequest& r) {
    return {r.TyreGripUsedX, r.BrakeForce, r.EngineThrust, r.EngineTorqueFrontShare, r.MguBrakeTorque};
  }
  static SeedForces Of(const StateRow& n) {
    return {{n[ch::TX_FL], n[ch::TX_FR], n[ch::TX_RL], n[ch::TX_RR]}, n[ch::XB_T], n[ch::XE_T], n[ch::PctF_ET],
            n[ch::ETBR]};
  }
  void Into(StateRequest& r) const {
    r.TyreGripUsedX = tyres;
    r.BrakeForce = brakes;
    r.EngineThrust = thrust;
    r.EngineTorqueFrontShare = thrustFront;
    r.MguBrakeTorque = recovery;
  }
  /// The sum of the wheels' tyre forces [N].
  double Net() const { return tyres[0] + tyres[1] + tyres[2] + tyres[3]; }
};

/// How much nearer [m/s², over the car's mass] no longitudinal force at all lies to the mass times a request's
/// acceleration than its seed's net tyre force does, beyond which the seed's forces may be what refused an
/// accelerating state. A state's vertical balance and its tyres' friction ellipses take the seed's longitudinal
/// forces, and the forward solve seeds a state with its neighbour's: out of a braking zone, a neighbour braking at
/// 17 m/s² leaves the apex's state at no acceleration little lateral grip, though at its own forces it holds. (A
/// request beyond what the car does, with forces nearer its seed's than none, is refused as it was.)
constexpr double kFarSeedAccel = 2.0;

}  // namespace

bool CalcState(LapContext& c, StateRequest& request, StateRow& row, double yawMomentStart) {
  if (EvaluateState(c, request, row, yawMomentStart)) return true;
  // An accelerating state refused with large longitudinal forces of its seed is made again from none, and where
  // that holds, once more from its own: it is refused where its own forces refuse it.
  const SeedForces seed = SeedForces::Of(request);
  const double mass = c.planar.totalMass;
  const double need = mass * request.AX;
  if (request.Sense != eSenseAccelerating || !(std::fabs(seed.Net() - need) - std::fabs(need) > mass * kFarSeedAccel))
    return false;
  struct Restore {
    StateRequest& r;
    const SeedForces& f;
    ~Restore() { f.Into(r); }
  } restore{request, seed};
  SeedForces{}.Into(request);
  if (!EvaluateState(c, request, row, TyreYawMomentNearStart(c.planar.geometry, request, &c.planarTables.yawMoment)))
    return false;
  SeedForces::Of(row).Into(request);
  return EvaluateState(c, request, row, TyreYawMomentNearStart(c.planar.geometry, request, &c.planarTables.yawMoment));
}

namespace {

/// The state of the request from its seed's longitudinal forces.
bool EvaluateState(LapContext& c, StateRequest& request, StateRow& row, double yawMomentStart) {
  ++c.counters.states;
  c.PollCancel();
  // The request's speed is where the segment is entered; the car is evaluated at the speed halfway along it
  // (MidSegmentSpeed), and the request holds that speed and the driven wheels' with it while the state is made.
  const double entry = request.Speed;
  const double entryWheelSpeed = request.DrivenWheelSpeed;
  const double v = MidSegmentSpeed(c.event.TrackModule(), request);
  struct SpeedRestore {
    StateRequest& r;
    double speed, wheelSpeed;
    ~SpeedRestore() {
      r.Speed = speed;
      r.DrivenWheelSpeed = wheelSpeed;
    }
  } restore{request, entry, entryWheelSpeed};
  request.Speed = v;
  if (entry > 0.0) request.DrivenWheelSpeed = entryWheelSpeed * v / entry;

  MCarZ::VerticalStateInputs in;
  CornerInputs(c, request, in);
  StatePath path;
  if (!SolveVerticalState(c, request, v, in, path, row)) return false;
  PositionValues toe{};
  CalcCompliantToe(c, request, in, row, toe);
  YawMomentIteration balances(c, request, row, path, in.forceX, toe, yawMomentStart);
  if (!balances.Solve()) return false;
  FinishState(c, request, entry, row);
  return true;
}

}  // namespace

}  // namespace Lap

}  // namespace velmora

namespace velmora::Lap {

namespace {

constexpr double kEstimateGuard = 0.0001;
/// How far [m/s²] a braking state that is to hold its acceleration may fall short of decelerating as asked.
constexpr double kHeldAccel = 0.001;
/// Steps at most of a braking row's search beyond the deceleration it holds, doubling from the first.
constexpr int32_t kMaxBrakingSteps = 12;
/// Rows at most between a braking row and the one whose held limit its held search may start from.
constexpr int32_t kHeldLimitReach = 8;

/// How far [mm] a state's ride heights may lie from those of the state its request was seeded from, beyond which
/// the seed is far and the state is evaluated again from its own seeds. A state takes its downforce at its seed's
/// ride heights and its compliance, aligning torques and tyre yaw-moment start at its seed's roll, cambers, slip
/// angles and tyre forces: seeded from a neighbour rolled the other way (between two apexes of opposite curvature,
/// some 20 mm at a corner) or pitched at a deceleration far from its own, one evaluation is not the row's state
/// (the sample's 35 m hairpin row between two such apexes: 362 N of a wheel's load and 0.8 degrees of rear slip
/// from the state the cornering search settles). Evaluated again from its own seeds, its ride heights move by a few
/// millimetres and then by tenths. Nearer seeds are taken as they are: settling every state to the cornering
/// search's 0.1 mm costs a third more states. The accelerating states and the braking states that hold their
/// deceleration are settled so; a braking row braked as hard as its grip allows is not (`CalcStateIterator`).
constexpr double kFarSeedRideHeight = 5.0;
/// Re-evaluations at most of a state from its own seeds.
constexpr int32_t kMaxSeedSettles = 4;

/// The seeds a request takes from the state it was seeded from (those `SeedStateRequest` copies), the throttle
/// aside: a row's throttle is rolled on or off from its neighbour's over the row's time, so it stays the
/// neighbour's (as the gear, its change time and the brake force the brakes roll on from do), where a state
/// re-seeded from its own throttle would roll it on or off again at every re-evaluation.
struct StateSeeds {
  double roll, steer, rack, slipR, slipF;
  CornerValues slip, camber, rideHeight, hub, strut, wheelSteer, forceX, forceY, load, wheelYaw;
  double ratio, radiusF, radiusR, radiusT, recovery, thrust, thrustFront;

  static StateSeeds Of(const StateRequest& r) {
    return {r.RefPlaneRollF, r.SteerAngle,    r.RackTravel,     r.SlipAngleR,     r.SlipAngleF,  r.SlipAngle,
            r.Camber,        r.RideHeight,    r.HubDisp,        r.StrutLength,    r.WheelSteer,  r.TyreGripUsedX,
            r.TyreForceY,    r.TotalLoad,     r.WheelYaw,       r.GearRatio,      r.RollingRadiusF,
            r.RollingRadiusR, r.RollingRadiusT, r.MguBrakeTorque, r.EngineThrust, r.EngineTorqueFrontShare};
  }
  void Into(StateRequest& r) const {
    r.RefPlaneRollF = roll;
    r.SteerAngle = steer;
    r.RackTravel = rack;
    r.SlipAngleR = slipR;
    r.SlipAngleF = slipF;
    r.SlipAngle = slip;
    r.Camber = camber;
    r.RideHeight = rideHeight;
    r.HubDisp = hub;
    r.StrutLength = strut;
    r.WheelSteer = wheelSteer;
    r.TyreGripUsedX = forceX;
    r.TyreForceY = forceY;
    r.TotalLoad = load;
    r.WheelYaw = wheelYaw;
    r.GearRatio = ratio;
    r.RollingRadiusF = radiusF;
    r.RollingRadiusR = radiusR;
    r.RollingRadiusT = radiusT;
    r.MguBrakeTorque = recovery;
    r.EngineThrust = thrust;
    r.EngineTorqueFrontShare = thrustFront;
  }
};

/// Whether a state's ride heights lie farther than `kFarSeedRideHeight` from its request's seed.
bool FarFromSeed(const StateRequest& r, const StateRow& s) {
  for (std::size_t k = 0; k < 4; ++k)
    if (std::fabs(s[ch::RH_FL + k] - r.RideHeight[k]) > kFarSeedRideHeight) return true;
  return false;
}

/// The state of the request, evaluated again from its own seeds (the throttle kept, `StateSeeds`) while its ride
/// heights lie farther than `kFarSeedRideHeight` from its seed's, at most `kMaxSeedSettles` times: the state of the
/// row whichever neighbour seeded it. Whether the request holds is its first evaluation's (from its neighbour's
/// seeds): where an evaluation from its own seeds is refused, the last state held stands. A threshold on how far
/// the seed lies would otherwise make whether a row holds come and go with the acceleration it is asked at (a row
/// holding a deceleration beyond one it is refused at, since only the one was re-seeded), and the searches of a
/// row's acceleration would find rows whose held accelerations are not one interval. The request is given back its
/// seeds, so that each state a search tries is made from the same neighbour.
bool SeedSettledState(LapContext& c, StateRequest& r, StateRow& s) {
  if (!CalcState(c, r, s)) return false;
  if (!FarFromSeed(r, s)) return true;
  const StateSeeds given = StateSeeds::Of(r);
  const double throttle = r.Throttle;
  StateRow& held = c.seedSettledRow;
  for (int32_t k = 0; k < kMaxSeedSettles && FarFromSeed(r, s); ++k) {
    CopyStateRow(s, held);
    SeedStateRequest(s, r);
    r.Throttle = throttle;
    ++c.counters.seedSettles;
    if (!CalcState(c, r, s)) {
      CopyStateRow(held, s);
      break;
    }
  }
  given.Into(r);
  return true;
}

/// A state of the request: for a braking state that is to hold its acceleration, one whose forces give at
/// least the deceleration asked (its brakes within their grip).
bool HeldState(LapContext& c, StateRequest& r, StateRow& s) {
  if (!SeedSettledState(c, r, s)) return false;
  return !r.HoldAccel || s[ch::AX] <= r.AX + kHeldAccel;
}

/// Re-evaluations at most of a held braking state at the deceleration its forces give beyond the one asked.
constexpr int32_t kMaxHeldSettles = 8;

/// A held state of the request (`HeldState`) that is one car: a state whose forces give more deceleration than
/// asked (a drive its tyres hold short of what the deceleration asked needs) is evaluated again at the
/// deceleration it gives, with that deceleration's load transfer and speed halfway along the row, until it gives
/// what it is asked within the held tolerance, and holds where each of those states does. A state weighed at
/// less deceleration than its forces give has more load on the rear than the car has there, and may hold a curve
/// the car at its own deceleration does not. The request's acceleration is left at the last one evaluated: asked
/// again there, the row gives its state again. False where a re-evaluation is refused, or the state has not
/// settled within them (the car that slows more the more it slows, its rear unloading as its drive falls).
///
/// A settled state that still slows more than asked (within the tolerance) is one car only where asked at the
/// deceleration it gives it holds too: near the row's limit a car whose forces give a little more than every
/// deceleration it is weighed at has no state at its own deceleration there, and the row holds no such
/// deceleration (the held search brackets the deepest one whose own holds).
bool HeldCarState(LapContext& c, StateRequest& r, StateRow& s, double tol) {
  if (!HeldState(c, r, s)) return false;
  for (int32_t k = 0; k < kMaxHeldSettles && s[ch::AX] < r.AX - tol; ++k) {
    r.AX = s[ch::AX];
    ++c.counters.heldSettles;
    if (!HeldState(c, r, s)) return false;
  }
  if (s[ch::AX] < r.AX - tol) return false;
  if (!(s[ch::AX] < r.AX - kHeldAccel)) return true;
  StateRequest own = r;
  own.AX = s[ch::AX];
  StateRow ownRow = s;
  ++c.counters.heldSettles;
  return HeldState(c, own, ownRow);
}

/// The most deceleration [m/s², at most 0] a braking row holds, with its state in `s`, searched with states that
/// hold their deceleration from the one its neighbour has (`from`, none into an apex). Braking less asks less of
/// the tyres beside the curve, so the decelerations the car holds run from none up to a limit: where it holds
/// `from`, steps doubling from the tolerance (or 1 m/s², where that is more) go beyond it until one is refused;
/// where it does not but holds none, the bracket runs from none to `from`. The bracket is then halved to half the
/// tolerance. With `anyHeld` the first deceleration held ends it. False where the car holds none at all. Where the
/// last search on the same side of an apex (`intoApex`: the row is braked into an apex row) ended a few rows away on
/// another curvature, the search starts from its limit (`LapShortcuts::heldLimitsGuessed`): along a tightening run
/// the rows between its apexes of their own hold limits that move little from one to the next alike.
bool BrakeHeld(LapContext& c, StateRequest& r, StateRow& s, double from, double tol, bool anyHeld, bool intoApex) {
  struct Counted {
    LapStateCounters& counters;
    const int64_t before;
    ~Counted() { counters.heldBrakingStates += counters.states - before; }
  } counted{c.counters, c.counters.states};
  ++c.counters.heldBrakingSearches;
  StateRow& best = c.bestRow;
  r.HoldAccel = true;
  // Whether the car holds `a`, where it does with `heldAt` the deceleration its state was evaluated at (as deep as
  // `a` or deeper, and held too).
  double heldAt = 0.0;
  const auto held = [&](double a) {
    r.AX = a;
    if (!HeldCarState(c, r, s, tol)) return false;
    heldAt = r.AX;
    CopyStateRow(s, best);
    return true;
  };
  LapContext::HeldLimit& kept = c.heldLimits[intoApex ? 0 : 1];
  // Not from a row of the same curvature: on a run of one curvature the braking back from apexes alike repeats
  // itself row for row, each row searched from its neighbour.
  const Track& track = c.event.TrackModule();
  const bool guessed = !anyHeld && c.shortcuts.heldLimitsGuessed && kept.segment != 0 &&
                       std::abs(kept.segment - r.Segment) <= kHeldLimitReach && kept.accel <= 0.0 &&
                       track.SegmentInvRadius(r.Segment, eUCDistance_m) !=
                           track.SegmentInvRadius(kept.segment, eUCDistance_m);
  double good = from;
  double bad = from;
  bool bracketed = false;
  bool fromNeighbour = !guessed;
  // Steps doubling from `step` beyond the deepest deceleration held until one is refused, the bracket's other end.
  const auto stepDeeper = [&](double step) {
    for (int32_t k = 0; k < kMaxBrakingSteps && !bracketed; ++k) {
      const double a = good - step;
      if (held(a)) {
        good = heldAt;
        step *= 2.0;
      } else {
        bad = a;
        bracketed = true;
      }
    }
  };
  if (guessed) {
    // From the limit found a few rows away: where the car holds it, steps doubling from the tolerance go deeper
    // until one is refused; where it does not but holds the neighbour's deceleration (shallower) or none, steps
    // doubling from the tolerance come up from it until one holds. Either way the bracket is then halved as below.
    // Refused at a limit shallower than the neighbour's deceleration, the search goes on from that as below.
    ++c.counters.heldBrakingGuessed;
    const double guess = kept.accel;
    bool deeper = true;
    if (held(guess)) {
      good = heldAt;
    } else if (!(from > guess)) {
      fromNeighbour = true;
    } else if (held(from) || (from < 0.0 && held(0.0))) {
      good = heldAt;
      bad = guess;
      // A state that settles as deep as the limit refused: on from it, deeper.
      deeper = !(good > bad);
      bracketed = !deeper;
    } else {
      return false;
    }
    if (!fromNeighbour && deeper) stepDeeper(tol);
    double step = tol;
    for (int32_t k = 0; k < kMaxBrakingSteps && !fromNeighbour && !deeper; ++k) {
      const double a = bad + step;
      if (!(a < good - 0.5 * tol)) break;
      if (held(a)) {
        // Held deeper than the limit refused (its own deceleration no deeper than that): the bracket's good end.
        bracketed = heldAt > bad;
        good = heldAt;
        break;
      }
      bad = a;
      step *= 2.0;
    }
  }
  if (!fromNeighbour) {
    // Bracketed from the kept limit, above.
  } else if (held(from)) {
    if (anyHeld) return true;
    good = heldAt;
    bad = from;
    stepDeeper(std::max(tol, 1.0));
  } else if (from < 0.0 && held(0.0)) {
    if (anyHeld) return true;
    good = heldAt;
    bad = from;
    bracketed = true;
  } else {
    return false;
  }
  // Closed to half the tolerance: a braking back chains its rows, each row's start speed that of the deceleration
  // the row above it took, so that a row's limit found only to the tolerance moved the speeds below it in steps
  // that made whether the arc's entry holds come and go with the speed it was braked back from.
  while (bracketed && bad < good - 0.5 * tol) {
    const double a = 0.5 * (good + bad);
    if (held(a)) good = heldAt;
    else bad = a;
  }
  CopyStateRow(best, s);
  r.AX = good;
  if (!anyHeld) kept = {r.Segment, good};
  return true;
}

/// Re-evaluations at most of a braking row at the deceleration its last state braked with.
constexpr int32_t kMaxBrakingSettles = 8;

/// A braking row braked as hard as its grip and the brakes' roll-off allow, evaluated at the deceleration `r.AX`
/// (its load transfer, and the speed halfway along it), made one car: re-evaluated at the deceleration its state
/// brakes with until that moves by less than the tolerance, so that its loads and its forces are those of one
/// deceleration. False where a re-evaluation finds no state or it does not settle (the held search then decides).
bool SettleBraking(LapContext& c, StateRequest& r, StateRow& s, double tol) {
  if (r.HoldAccel) return true;
  for (int32_t k = 0; k < kMaxBrakingSettles; ++k) {
    if (std::fabs(s[ch::AX] - r.AX) <= tol) return true;
    r.AX = s[ch::AX];
    ++c.counters.brakingSettles;
    if (!CalcState(c, r, s)) return false;
  }
  return std::fabs(s[ch::AX] - r.AX) <= tol;
}

/// Keeps `value` in the ring's slot `next`, which then moves on to the one kept longest.
template <class T, std::size_t N>
void KeepInRing(std::array<T, N>& ring, std::size_t& next, const T& value) {
  ring[next] = value;
  next = (next + 1) % N;
}

/// The drive [N] an axle's two wheels can take together with the longitudinal grip each has left [N]: both
/// wheels loaded take equal shares (the differential), so no more than twice the weaker wheel's; a wheel off
/// the ground leaves it all to the other.
double AxleDriveGrip(double gripLeft, double gripRight, double loadLeft, double loadRight) {
  const double left = gripLeft > 0.0 ? gripLeft : 0.0;
  const double right = gripRight > 0.0 ? gripRight : 0.0;
  if (loadLeft > 0.0 && loadRight > 0.0) return 2.0 * std::min(left, right);
  if (loadLeft > 0.0) return left;
  if (loadRight > 0.0) return right;
  return 0.0;
}

}  // namespace

double BrakingRowDriveLimit(LapContext& c, const StateRow& n) {
  const double front = AxleDriveGrip(n[ch::TXA_FL], n[ch::TXA_FR], n[ch::ZT_FL], n[ch::ZT_FR]);
  const double rear = AxleDriveGrip(n[ch::TXA_RL], n[ch::TXA_RR], n[ch::ZT_RL], n[ch::ZT_RR]);
  const double resistance = n[ch::XR] > 0.0 ? n[ch::XR] : 0.0;
  double toFront = 0.0;
  double toRear = 0.0;
  double total = 0.0;
  c.powertrain.CalcThrustAuthority(front, rear, resistance, 0.0, 0.0, c.event.ChassisModule().DriveType(),
                                   eSenseAccelerating, 0.0, toFront, toRear, total);
  return total;
}

void CopyStateRow(const StateRow& source, StateRow& target) noexcept { target = source; }

bool HeldBrakingState(LapContext& c, StateRequest& r, StateRow& s) {
  r.HoldAccel = true;
  return HeldCarState(c, r, s, std::max(c.event.SSAXIterationTolerance(), 0.0));
}

void RetimeSegment(LapContext& c, int32_t anSense, int32_t anSegment, double recordedAccel, double recordedSpeed,
                   double recordedTime, double accel, int32_t anEnergyFunctions, double& speed, double& time) {
  const double s = anSense == eSenseBraking ? -1.0 : 1.0;
  const double start = recordedSpeed - recordedTime * recordedAccel * s;
  if (anSense == eSenseAccelerating || anSense == eSenseCornering)
    SpeedAndTime(c, anSegment, accel, start, anEnergyFunctions, speed, time);
  else if (anSense == eSenseBraking)
    SpeedAndTime(c, anSegment, -accel, start, anEnergyFunctions, speed, time);
}

double EstimateAccel(LapContext& c, const StateRow& n) {
  const int32_t sense = static_cast<int32_t>(std::nearbyint(n[ch::QSEN]));
  double thrust = 0.0;
  if (sense == eSenseBraking) {
    // The least deceleration a braking row can be given: brakes off, and as much drive as its driven
    // wheels can take beside the lateral force they carry, up to holding its speed. On a straight that is
    // holding the speed; at a cornering limit no grip is left for drive and the row coasts.
    thrust = BrakingRowDriveLimit(c, n);
  } else if ((sense == eSenseAccelerating || sense == eSenseCornering) && n[ch::THR] > 0.0) {
    const CornerValues load{n[ch::ZT_FL], n[ch::ZT_FR], n[ch::ZT_RL], n[ch::ZT_RR]};
    const CornerValues camber{n[ch::CA_FL], n[ch::CA_FR], n[ch::CA_RL], n[ch::CA_RR]};
    const RollingRadii radii = c.powertrain.CalcRollingRadii(n[ch::SP], camber, load, n);
    SegmentEnergyState record = c.energy != nullptr ? c.energy->NewSegmentEnergyState() : SegmentEnergyState{};
    double throttle = c.event.ChassisModule().BrakingMinThrottle();
    PowertrainStateResult result;
    c.powertrain.CalcPowertrainState(n[ch::SP], n[ch::AX], sense, n[ch::GE], n[ch::GE], n[ch::GCT], false, throttle,
                                     static_cast<int32_t>(std::nearbyint(n[ch::EM])), n[ch::ESOE], record, radii, n,
                                     result);
    thrust = result.wheelThrust;
  }
  const double force = thrust - n[ch::XR];
  return MCarXY::AccelFromForce(c.powertrain, std::nearbyint(n[ch::GE] + 0.001), force);
}

bool CalcStateIterator(LapContext& c, StateRequest& r, StateRow& s, const StateRow& n, int32_t& status, bool anyHeld) {
  const double tol = c.event.SSAXIterationTolerance();
  const bool intoCorner = static_cast<int32_t>(std::nearbyint(n[ch::QSEN])) == eSenseCornering;
  const double asked = r.AX;
  // A braking row braked as hard as its grip allows is taken from its neighbour's seeds: its deceleration, settled
  // at what each of its states brakes with (`SettleBraking`), need not settle where a row brakes harder the harder
  // it is weighed braking, and where the seeds move as well it ends where they moved it.
  const bool first = r.Sense == eSenseBraking ? CalcState(c, r, s) : SeedSettledState(c, r, s);
  if (first && (r.Sense != eSenseBraking || tol <= 0.0 || SettleBraking(c, r, s, tol))) {
    s[ch::QSYN] = 0;
    return true;
  }
  r.AX = asked;
  status = eSegmentIterating;
  // A tolerance of 0 or below asks for a single try at zero acceleration.
  if (tol <= 0.0) {
    s[ch::QSYN] = 1;
    r.AX = 0.0;
    return CalcState(c, r, s);
  }
  // A braking row refused braking as hard as its grip and the brakes' roll-off allow is searched with states that
  // hold their deceleration: braking that hard may ask more of its tyres than they give beside the curve, where
  // braking less does not. Its neighbour keeps its own state (QSYN 3).
  if (r.Sense == eSenseBraking) {
    if (!BrakeHeld(c, r, s, intoCorner ? 0.0 : std::min(r.AX, 0.0), tol, anyHeld, intoCorner)) return false;
    s[ch::QSYN] = 3;
    return true;
  }
  if (intoCorner) return false;
  s[ch::QSYN] = 2;
  const double e = EstimateAccel(c, n);
  double bad = r.AX;
  double good = e;
  bool found = false;
  if (std::fabs(e - bad) <= kEstimateGuard) return false;
  r.AX = e + 0.75 * (bad - e);
  if (std::fabs(r.AX - e) - tol < kEstimateGuard) r.AX = e;

  const Track& track = c.event.TrackModule();
  const int32_t neighbourSegment = track.PreviousSegment(r.Segment);
  const int32_t code = static_cast<int32_t>(std::nearbyint(n[ch::EFUN]));
  double goodSpeed = r.Speed;
  double goodTime = r.SegmentTime;
  StateRow& best = c.bestRow;
  // Every trial after the first two halves the bracket; the bound only guards against a tolerance below
  // what doubles resolve.
  static constexpr int32_t kMaxTrials = 200;
  for (int32_t k = 1; k <= kMaxTrials; ++k) {
    RetimeSegment(c, r.Sense, neighbourSegment, n[ch::AX], n[ch::SP], n[ch::QTI], r.AX, code, r.Speed,
                  r.SegmentTime);
    if (EnergyInUse(c)) {
      EnergyOf(c).RefreshSegmentEnergyFunction(r.Segment, r.SegmentTime, r.EnergyState);
      if (c.restart.pending) {
        status = eSegmentRestartRequested;
        return false;
      }
    }
    const bool held = SeedSettledState(c, r, s);
    const double next = held ? (bad + r.AX) / 2.0 : (k == 1 ? e : (good + r.AX) / 2.0);
    if (held) {
      good = r.AX;
      goodSpeed = r.Speed;
      goodTime = r.SegmentTime;
      found = true;
      CopyStateRow(s, best);
    } else {
      bad = r.AX;
    }
    r.AX = next;
    if (!(std::fabs(bad - good) >= tol && (std::fabs(bad - e) >= kEstimateGuard || k <= 1))) break;
  }
  if (!found) return false;
  CopyStateRow(best, s);
  r.AX = good;
  r.Speed = goodSpeed;
  r.SegmentTime = goodTime;
  return true;
}

void CalcStateReducer(LapContext& c, StateRequest& r, StateRow& s, const StateRow& n, int32_t& status) {
  for (;;) {
    r.Speed -= 0.1;
    if (!(r.Speed > 0.0))
      platform::Raise(err::kDerivedTablesFailed, "Lap.CalcStateReducer",
                      "Road speed reduced to below 0 at " +
                      SegmentReferenceText(c.engine.Units(), c.event.TrackModule(), r.Segment));
    r.DrivenWheelSpeed -= 0.1;
    if (CalcStateIterator(c, r, s, n, status)) return;
  }
}

bool BrakingEntryLimit(LapContext& c, const StateRequest& request, const StateRow& s, double& accel) {
  accel = s[ch::AX];
  const Track& track = c.event.TrackModule();
  const int32_t seg = request.Segment;
  const double curvature = track.SegmentInvRadius(seg, eUCDistance_m);
  const double entry = request.Speed;
  const double start = s[ch::SP];
  // On a straight the speed at the start asks no lateral grip: a faster start only adds downforce.
  if (request.Sense != eSenseBraking || curvature == 0.0 || !(entry > 0.0) || !(start > entry)) return true;
  // A state tried at about the braking the row does was evaluated halfway along the row and stands for it
  // to the segment's length; one tried at much less braking (after an apex's steady state, or a row that
  // brakes little) was evaluated near the row's end and does not stand for its start.
  if (std::fabs(request.AX) >= 0.5 * std::fabs(accel)) return true;
  // The least deceleration the row can have (brakes off, what drive its wheels can take), from the state
  // halfway along it, before the trials below take the context's best row.
  StateRow& trialRow = c.bestRow;
  StateRequest trial = request;
  SeedStateRequest(s, trial);
  const double least = EstimateAccel(c, s);
  const double wheelRatio = s[ch::SP] > 0.0 ? s[ch::SPT] / s[ch::SP] : 1.0;
  // The highest speed known to be held without a state of its own (every speed up to a held one is held).
  double heldTo = -1.0;
  // The braking [m/s², negative] from the row's end up to a start speed along the row. It falls with the
  // start speed (the rounded square and difference cannot rise as the speed does), so that once braking up to
  // a speed the car does not hold is less than the row slows by without its brakes, braking up to any speed
  // below it is too: the row is refused wherever the bisection would end.
  const double length = track.SegmentLength(seg, eUCDistance_m);
  const auto brakingTo = [&](double v) { return -(v * v - entry * entry) / (2.0 * length); };
  // A state that holds a start speed on the row's curve (its drive taking the resistances, no brakes): the car
  // the cornering search finds at its limit there.
  trial.HoldAccel = true;
  trial.AX = 0.0;
  const auto holds = [&](double v) {
    if (v <= heldTo) return true;
    trial.Speed = v;
    trial.DrivenWheelSpeed = wheelRatio * v;
    ++c.counters.entryStates;
    return HeldState(c, trial, trialRow);
  };
  if (holds(start)) return true;
  const auto refusedBelow = [&](double v) { return c.shortcuts.entryRefusalEarly && !(brakingTo(v) <= least); };
  if (refusedBelow(start)) return false;
  // The row's end (where the braking after it starts) is within the grip, its start is not: the highest
  // start speed between them that is, to the cornering speed tolerance.
  const double tol = std::max(c.event.SSSCIterationTolerance(), 1e-6);
  double low = entry;
  double high = start;
  // A bisection between the same two speeds to the same tolerance on the same curvature as one before (the
  // rows of an arc braked into apexes at the same limit) tries the same speeds, and ends where that one ended
  // wherever the car holds the speed it ended on and not the one above: those two are tried, not the ones
  // before them. A bisection kept where it stopped short of the tolerance (its row refused) goes on from there.
  const auto kept =
      std::find_if(c.entryBrackets.begin(), c.entryBrackets.end(), [&](const LapContext::EntryBracket& b) {
        return b.entry == entry && b.start == start && b.tolerance == tol && b.curvature == curvature &&
               b.high > b.low;
      });
  LapContext::EntryBracket* slot = nullptr;
  if (kept != c.entryBrackets.end() && holds(kept->low) && !holds(kept->high)) {
    low = kept->low;
    high = kept->high;
    if (high - low > tol) slot = &*kept;
  } else {
    slot = &c.entryBrackets[c.nextEntryBracket];
    c.nextEntryBracket = (c.nextEntryBracket + 1) % c.entryBrackets.size();
    // The start speeds the car holds on a curve are those up to a limit, which the rows braked into apexes
    // at about the same speeds share to within a trial or two. The bisection guessed with that limit taken as
    // the one kept from a row on the same curvature bisected between two speeds each within the tolerance of
    // this row's ends (the nearest) ends where the full bisection ends wherever the car holds the speed it ends
    // on and not the one above: every speed tried before lay on the side of those two it was guessed on. Those
    // two are tried, not the ones before (the row's end counts as held, and its start was refused).
    const LapContext::EntryLimit* near = nullptr;
    const auto apart = [&](const LapContext::EntryLimit& l) {
      return std::max(std::fabs(l.entry - entry), std::fabs(l.start - start));
    };
    for (const LapContext::EntryLimit& l : c.entryLimits)
      if (c.shortcuts.entryLimitGuessed && l.known && l.curvature == curvature && l.tolerance == tol &&
          apart(l) <= tol && (near == nullptr || apart(l) < apart(*near)))
        near = &l;
    if (near != nullptr) {
      double guessedLow = entry;
      double guessedHigh = start;
      while (guessedHigh - guessedLow > tol) {
        const double v = 0.5 * (guessedLow + guessedHigh);
        (v < near->limit ? guessedLow : guessedHigh) = v;
      }
      if ((guessedLow == entry || holds(guessedLow)) && (guessedHigh == start || !holds(guessedHigh))) {
        low = guessedLow;
        high = guessedHigh;
      }
    } else if (c.shortcuts.entryRefusalTried && c.shortcuts.entryLimitGuessed && refusedBelow(entry)) {
      // Unguessed, the row is refused exactly where the bisection ends on a speed it cannot brake up to:
      // where the car does not hold the least speed of the bisection's grid that it can brake up to (the speeds
      // it holds being those up to a limit, the bisection then ends below that speed; where it holds it, at or
      // above it). That speed is tried first; held, it stands for every speed below it.
      double below = entry;
      double above = start;
      while (above - below > tol) {
        const double v = 0.5 * (below + above);
        (refusedBelow(v) ? below : above) = v;
      }
      if (!(above < start) || !holds(above)) return false;
      heldTo = above;
    }
  }
  bool refused = refusedBelow(high);
  while (!refused && high - low > tol) {
    const double v = 0.5 * (low + high);
    if (holds(v)) {
      low = v;
    } else {
      high = v;
      refused = refusedBelow(high);
    }
  }
  if (slot != nullptr) *slot = {entry, start, tol, curvature, low, high};
  if (!(high - low > tol)) {
    KeepInRing(c.entryLimits, c.nextEntryLimit, {true, entry, start, tol, curvature, 0.5 * (low + high)});
  }
  if (refused) return false;
  accel = brakingTo(low);
  // Braking that little the row cannot do: it slows more than that without its brakes.
  return accel <= least;
}

void CompleteSegmentState(LapContext& c, double a, StateRow& s, const LapResultsTable& results) {
  if (std::fabs(s[ch::AX] - a) < 0.001) return;
  const int32_t sense = static_cast<int32_t>(std::nearbyint(s[ch::QSEN]));
  const int32_t segment = static_cast<int32_t>(s[ch::QSEG] + 0.1);
  double vx = 0.0;
  double tx = 0.0;
  RetimeSegment(c, sense, segment, s[ch::AX], s[ch::SP], s[ch::QTI], a, static_cast<int32_t>(std::nearbyint(s[ch::EFUN])),
                vx, tx);
  const Track& track = c.event.TrackModule();
  double accel = 0.0;
  double wheelSpeed = 0.0;
  double stored = 0.0;
  if (sense == eSenseAccelerating) {
    const double* row = LapResultsRow(results, track.PreviousSegment(segment));
    const auto n = [row](std::size_t channel) { return row[channel - 1]; };
    accel = n(ch::AX);
    wheelSpeed = n(ch::SPT);
    stored = n(ch::ESOE);
  } else {
    const double* row = LapResultsRow(results, track.NextSegment(segment));
    const auto n = [row](std::size_t channel) { return row[channel - 1]; };
    accel = n(ch::AX);
    if (static_cast<int32_t>(std::nearbyint(n(ch::QSEN))) == eSenseCornering) {
      wheelSpeed = n(ch::SPT) - n(ch::QTI) * n(ch::AX);
      stored = n(ch::ESOE) + n(ch::EXFR);
    } else {
      wheelSpeed = n(ch::SPT);
      stored = n(ch::ESOE);
    }
  }
  c.powertrain.RecalcSegmentThrust(a, tx, accel, wheelSpeed, s);
  MCarXY::CalcWheelFrictionUse(s);
  s[ch::AX] = a;
  s[ch::SP] = vx;
  s[ch::QTI] = tx;
  if (EnergyInUse(c)) EnergyOf(c).CalcEnergyState(stored, s);
}

std::string TraceSegmentText(const SimEvent& event, int32_t anSegment, const std::string& label) {
  std::string text = "Seg=" + std::to_string(anSegment) + label;
  const double curvature = event.TrackModule().SegmentInvRadius(anSegment, eUCDistance_m);
  if (curvature != 0.0) {
    char radius[64];
    std::snprintf(radius, sizeof radius, "%.3f", 1.0 / curvature);
    text += "   TR = ";
    text += radius;
  }
  return text;
}

void TraceSegment(LapContext& c, int32_t anSegment, const std::string& label) {
  if (!c.vertical.Diagnostics()) return;
  c.vertical.Log(TraceSegmentText(c.event, anSegment, label), bku::logDiagnostic);
}

}  // namespace velmora::Lap
