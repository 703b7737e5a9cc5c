// The planar balance of one vehicle state and the smaller planar routines around it.
#include "solver/MCarXY.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "event/SimEvent.h"
#include "foundation/MServices.h"
#include "foundation/Positions.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "solver/MPowertrain.h"
#include "suspension/SuspSteering.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

constexpr double kRadToDeg = 180.0 / 3.141592654;

double Rad(double degrees) noexcept { return degrees * kDegToRad; }

std::size_t CornerIndex(int32_t corner) noexcept { return static_cast<std::size_t>(corner - ePosFL); }

/// Rounds to the nearest whole number, a half to the even neighbour.
double RoundHalfEven(double v) noexcept { return std::nearbyint(v); }

/// MCarXY::FindTyreLimitState within a search, inline in the axle trials that make two of them on every step.
[[gnu::always_inline]] inline ETyreStatus TyreLimitState(const Tyre& tyre, double gripFactor, double load,
                                                         double slipAngle, double camber, Tyre::Ellipse& ellipse,
                                                         platform::DoubleArray& sv, double& availableX,
                                                         double& lateral) {
  double fy = 0.0;
  double fx = 0.0;
  const ETyreStatus status = tyre.FindLatLongMaxForces(slipAngle, load, camber, ellipse, sv, fy, fx);
  lateral = -fy * gripFactor;
  availableX = fx * gripFactor;
  return status;
}

/// MCarXY::CalcAxleTrialState, inline in the axle searches that make a trial of it on every step.
[[gnu::always_inline]] inline bool AxleTrial(const PlanarContext& c, double gripFactor, double curvature, int32_t axle,
                                             double rearSlip, double trial, double kinematicSteer, const StateRow& row,
                                             PlanarTables& t, double& rackTravel, double& axleForce, double& capacity,
                                             const std::array<double, 10>* knownPath,
                                             const std::array<double, 2>* knownRearSteer,
                                             const SuspSteering::FrontLookup* frontSteering,
                                             const std::array<const Tyre*, 2>* knownTyres, AxleTrialMemo* memo,
                                             const std::array<Tyre::Ellipse*, 2>& ellipses);

}  // namespace

// --- kept cosines and sines ----------------------------------------------------------------------------

KeptCosSinTable::KeptCosSinTable()
    : entries_(kSlots, Entry{std::bit_cast<uint64_t>(0.0), std::cos(0.0 * kDegToRad), std::sin(0.0 * kDegToRad)}) {}

KeptCosTable::KeptCosTable()
    : entries_(KeptCosSinTable::kSlots, Entry{std::bit_cast<uint64_t>(0.0), std::cos(0.0 * kDegToRad)}) {}

// --- kept axle trials --------------------------------------------------------------------------------

AxleTrialMemo::AxleTrialMemo() : paths_(kPathSlots) {
  for (Axle& axle : axles_) {
    axle.entries.resize(kRoom);
    axle.slots.assign(kSlots, Slot{});
  }
}

void AxleTrialMemo::RearPathAngles(const CarGeometry& g, double rearSlip, double curvature,
                                   std::array<double, 10>& angles) noexcept {
  const std::array<double, 4> geometry{g.wheelbase, g.trackF, g.trackR, g.massPropFront};
  if (std::memcmp(geometry.data(), pathGeometry_.data(), sizeof geometry) != 0) {
    for (Path& p : paths_) p.kept = false;
    pathGeometry_ = geometry;
  }
  RearPathAnglesOfGeometry(g, rearSlip, curvature, angles);
}

// Inline in the rear search's trials, which come here once the search's first asking has taken the geometry.
[[gnu::always_inline]] inline void AxleTrialMemo::RearPathAnglesOfGeometry(const CarGeometry& g, double rearSlip,
                                                                          double curvature,
                                                                          std::array<double, 10>& angles) noexcept {
  const uint64_t r = std::bit_cast<uint64_t>(rearSlip);
  const uint64_t k = std::bit_cast<uint64_t>(curvature);
  Path& p = paths_[Hash(r, k) & (kPathSlots - 1)];
  if (!p.kept || p.rearSlip != r || p.curvature != k) {
    MCarXY::CalcWheelPathAngles(g, rearSlip, ePosR, curvature, angles);
    p.kept = true;
    p.rearSlip = r;
    p.curvature = k;
    p.left = angles[ePosLH];
    p.right = angles[ePosRH];
    return;
  }
  angles[ePosLH] = p.left;
  angles[ePosRH] = p.right;
}

std::size_t AxleTrialMemo::Hash(uint64_t rearSlip, uint64_t trial) noexcept {
  uint64_t h = trial * 0x9E3779B97F4A7C15ull;
  h ^= (rearSlip + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

void AxleTrialMemo::Forget(Axle& axle) noexcept {
  axle.count = 0;
  axle.ellipsesKept = false;
  if (++axle.generation == 0) {  // after 2^32 generations the slots start again
    axle.slots.assign(kSlots, Slot{});
    axle.generation = 1;
  }
}

void AxleTrialMemo::Arm(int32_t axle, const Inputs& inputs) noexcept {
  Axle& a = axles_[axle == ePosF ? 0 : 1];
  const bool same = a.armed && std::memcmp(a.inputs.values.data(), inputs.values.data(), sizeof inputs.values) == 0;
  if (same) return;
  Forget(a);
  a.inputs = inputs;
  a.armed = true;
}

// Inline in the one search that asks it, on every trial.
[[gnu::always_inline]] inline const AxleTrialMemo::Result* AxleTrialMemo::Find(int32_t axle, double rearSlip,
                                                                              double trial,
                                                                              std::size_t& emptySlot) const noexcept {
  const Axle& a = axles_[axle == ePosF ? 0 : 1];
  const uint64_t r = std::bit_cast<uint64_t>(rearSlip);
  const uint64_t x = std::bit_cast<uint64_t>(trial);
  for (std::size_t slot = Hash(r, x) & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
    const Slot& s = a.slots[slot];
    if (s.generation != a.generation) {
      emptySlot = slot;
      return nullptr;
    }
    const Entry& e = a.entries[s.index];
    if (e.trial == x && e.rearSlip == r) return &e.result;
  }
}

bool AxleTrialMemo::Kept(int32_t axle, double rearSlip, double trial) const noexcept {
  std::size_t slot = 0;
  return Find(axle, rearSlip, trial, slot) != nullptr;
}

AxleTrialMemo::Result* AxleTrialMemo::Keep(int32_t axle, double rearSlip, double trial, std::size_t emptySlot) noexcept {
  Axle& a = axles_[axle == ePosF ? 0 : 1];
  if (a.count >= kRoom) return nullptr;
  const uint64_t r = std::bit_cast<uint64_t>(rearSlip);
  const uint64_t x = std::bit_cast<uint64_t>(trial);
  const std::size_t slot = emptySlot;
  a.slots[slot] = Slot{a.generation, static_cast<uint32_t>(a.count)};
  Entry& e = a.entries[a.count];
  ++a.count;
  e.rearSlip = r;
  e.trial = x;
  return &e.result;
}

const SuspSteering::FrontLookup& AxleTrialMemo::FrontSteering(const SuspSteering& steering, double strutFL,
                                                               double strutFR) {
  const uint64_t fl = std::bit_cast<uint64_t>(strutFL);
  const uint64_t fr = std::bit_cast<uint64_t>(strutFR);
  if (front_ && frontOf_ == &steering) {
    // The same steering (no build since the last Clear): its tables' checks stand, and only the rows move.
    if (frontFL_ != fl || frontFR_ != fr) {
      front_->AtStruts((strutFL + strutFR) / 2.0, strutFL, strutFR);
      frontFL_ = fl;
      frontFR_ = fr;
    }
    return *front_;
  }
  front_.emplace(steering, (strutFL + strutFR) / 2.0, strutFL, strutFR);
  frontOf_ = &steering;
  frontFL_ = fl;
  frontFR_ = fr;
  return *front_;
}

void AxleTrialMemo::Clear() noexcept {
  for (Axle& a : axles_) {
    Forget(a);
    a.armed = false;
  }
  for (Path& p : paths_) p.kept = false;
  front_.reset();
  frontOf_ = nullptr;
}

const char* AxleOutcomeText(EAxleOutcome outcome) noexcept {
  switch (outcome) {
    case EAxleOutcome::Ok: return "ok";
    case EAxleOutcome::Saturated: return "saturated";
    case EAxleOutcome::SlipAngleLimited: return "slip_angle_limited";
    case EAxleOutcome::None: break;
  }
  return "";
}

CarGeometry CarGeometry::FromChassis(const Chassis& chassis) {
  CarGeometry g;
  g.wheelbase = chassis.Wheelbase();
  g.trackF = chassis.Track(ePosF);
  g.trackR = chassis.Track(ePosR);
  g.massPropFront = chassis.MassPropFrontGrid();
  return g;
}

std::size_t WheelPositionTable::Index(int32_t axle, int32_t side, int32_t coordinate) {
  if ((axle != ePosF && axle != ePosR) || (side != ePosLH && side != ePosRH) || (coordinate != 1 && coordinate != 2))
    platform::Raise(platform::err::kSubscriptOutOfRange, "WheelPositionTable");
  return static_cast<std::size_t>((axle - 1) * 4 + (side - ePosLH) * 2 + (coordinate - 1));
}

PlanarContext PlanarContext::FromEvent(SimEvent& event, const VerticalContext& vertical) {
  PlanarContext c;
  c.vertical = &vertical;
  c.event = &event;
  c.geometry = CarGeometry::FromChassis(event.ChassisModule());
  c.totalMass = event.ChassisModule().TotalMassGrid(ePosT, eUCMass_kg);
  return c;
}

// --- planar balance ---------------------------------------------------------------------------------

namespace {

/// The channels of a balance that its lateral demand decides beyond its searches' ends: the yaw moment it was
/// made at, the searches' summed error, each axle's grip used, and the resistances with the cornering drag.
void WriteDemandChannels(const PlanarContext& c, StateRow& row, const PlanarTables& t, double yawMoment,
                         double totalError) {
  row[ch::MZD] = yawMoment / 1000.0;
  row[ch::QCDE] = totalError;
  // An axle without load uses no grip (rather than dividing by zero).
  const double loadF = row[ch::ZT_FL] + row[ch::ZT_FR];
  const double loadR = row[ch::ZT_RL] + row[ch::ZT_RR];
  row[ch::MU_F] = loadF != 0.0 ? std::hypot(t.demand[ePosF], t.capacity[ePosF]) / loadF : 0.0;
  row[ch::MU_R] = loadR != 0.0 ? std::hypot(t.demand[ePosR], t.capacity[ePosR]) / loadR : 0.0;
  const double corneringDrag =
      std::fabs(t.demand[ePosF] + t.demand[ePosR]) * c.vertical->tyres->CorneringDragFactor();
  // The row reports aerodynamic drag as a force along the direction of travel (negative for drag), so
  // as a resistance it enters with its sign reversed.
  const double aeroResistance = -row[ch::XA];
  row[ch::XR] = row[ch::XTS_T] + aeroResistance + corneringDrag + t.gradeForce + t.rolling;
  row[ch::XTD] = row[ch::XTS_T] + corneringDrag + t.rolling;
}

}  // namespace

bool MCarXY::CalcPlanarState(const PlanarContext& c, const StateRequest& request, StateRow& row, double ay,
                             double bank, double grade, double curvature, double yawMoment,
                             const PositionValues& toe, const PositionValues& forceX, AxleGripTable& capacity,
                             CornerGripTable& availableX, PlanarTables* tablesOut) {
  // The tables start cleared: the caller's, else a set of its own (made only then: they are large, and a
  // room for them in this frame would be written whole on every balance).
  if (tablesOut == nullptr) {
    PlanarTables local;
    return CalcPlanarState(c, request, row, ay, bank, grade, curvature, yawMoment, toe, forceX, capacity, availableX,
                           &local);
  }
  PlanarTables& t = *tablesOut;
  t.Clear();
  t.toe = toe;
  t.forceX = forceX;
  t.loadL[ePosF] = row[ch::ZT_FL];
  t.loadL[ePosR] = row[ch::ZT_RL];
  t.loadR[ePosF] = row[ch::ZT_FR];
  t.loadR[ePosR] = row[ch::ZT_RR];
  t.camberL[ePosF] = row[ch::CA_FL];
  t.camberL[ePosR] = row[ch::CA_RL];
  t.camberR[ePosF] = row[ch::CA_FR];
  t.camberR[ePosR] = row[ch::CA_RR];
  for (int32_t i = ePosFL; i <= ePosRR; ++i) t.strut[i] = row[ch::SL_FL + CornerIndex(i)];

  double kinematicSteer = 0.0;
  double rackTravel = 0.0;
  double totalError = 0.0;
  const bool solved =
      SolveAxleLimitStates(c, yawMoment, request, curvature, ay, bank, row, t, kinematicSteer, rackTravel, totalError);
  capacity[ePosF] = t.capacity[ePosF];
  capacity[ePosR] = t.capacity[ePosR];
  for (int32_t i = ePosFL; i <= ePosRR; ++i) availableX[i] = t.availableX[i];
  if (!solved) return false;

  const Suspension& suspension = *c.vertical->suspension;
  row[ch::SA_F] = t.slip[ePosF];
  row[ch::SA_R] = t.slip[ePosR];
  row[ch::STK] = kinematicSteer;
  row[ch::RT] = rackTravel;
  row[ch::ST] = suspension.Steering().HandWheelAngle(rackTravel);
  static constexpr std::array<std::size_t, 4> kWheelYaw{ch::WFL_RZ, ch::WFR_RZ, ch::WRL_RZ, ch::WRR_RZ};
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    const std::size_t k = CornerIndex(i);
    row[ch::SA_FL + k] = t.slip[i];
    row[ch::SW_FL + k] = t.wheelSteer[i];
    row[kWheelYaw[k]] = t.heading[i];
    row[ch::TXA_FL + k] = t.availableX[i];
    row[ch::TY_FL + k] = t.lateral[i];
  }
  for (int32_t i = ePosFL; i <= ePosRR; ++i) row[ch::XTS_FL + CornerIndex(i)] = t.scrub[i];
  row[ch::XTS_F] = t.scrub[ePosFL] + t.scrub[ePosFR];
  row[ch::XTS_R] = t.scrub[ePosRL] + t.scrub[ePosRR];
  row[ch::XTS_T] = row[ch::XTS_F] + row[ch::XTS_R];

  PositionValues load{};
  PositionValues camber{};
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    load[i] = row[ch::ZT_FL + CornerIndex(i)];
    camber[i] = row[ch::CA_FL + CornerIndex(i)];
  }
  t.gradeForce = c.totalMass * kGravity * c.road.GradeSine(grade);  // GradeForce's
  t.rolling = RollingResistanceTotal(c, row[ch::SP], load, camber, row);
  WriteDemandChannels(c, row, t, yawMoment, totalError);
  return true;
}

bool MCarXY::EndsAlike(const AxleSearchEnd& end, double demand) noexcept {
  if (!end.known) return false;
  // Each trial classed as the search classes it: the demand met where the error is within the tolerance or
  // on the far side of the balance.
  const auto meets = [&end, demand](double force) {
    const double error = demand - force;
    return std::fabs(error) <= kLateralForceTolerance || end.direction * error <= 0.0;
  };
  const int32_t direction = demand - end.origin < 0.0 ? -1 : 1;
  if (direction != end.direction || meets(end.origin) || meets(end.belowCoarse) || !meets(end.coarse)) return false;
  const bool atCoarse = std::fabs(demand - end.coarse) <= kLateralForceTolerance || end.fineOnly;
  if (atCoarse == end.atFine) return false;
  return !end.atFine || (!meets(end.belowFine) && meets(end.fine));
}

void MCarXY::ForecastSearchNear(const PlanarContext& c, double ay, double bank, double yawMoment, PlanarTables& t) {
  std::array<double, 3> demand{};
  CalcAxleLateralDemand(c, yawMoment, ay, bank, demand);
  for (const int32_t axle : {ePosF, ePosR}) {
    const AxleSearchEnd& end = t.ends[axle];
    if (!end.known) continue;
    const double move = (demand[axle] - end.Force()) / end.slope;
    if (std::isfinite(move)) t.searchNear[axle == ePosF ? 0 : 1] = t.slip[axle] + move;
  }
}

bool MCarXY::RebalancePlanarState(const PlanarContext& c, StateRow& row, double ay, double bank, double yawMoment,
                                  PlanarTables& t) {
  std::array<double, 3> demand{};
  CalcAxleLateralDemand(c, yawMoment, ay, bank, demand);
  if (!EndsAlike(t.ends[ePosR], demand[ePosR]) || !EndsAlike(t.ends[ePosF], demand[ePosF])) return false;
  t.demand = demand;
  for (const int32_t axle : {ePosR, ePosF}) t.error[axle] = demand[axle] - t.ends[axle].Force();
  WriteDemandChannels(c, row, t, yawMoment, t.error[ePosF] + t.error[ePosR]);
  return true;
}

void MCarXY::CalcWheelFrictionUse(StateRow& row) {
  for (std::size_t k = 0; k < 4; ++k) {
    const double load = row[ch::ZT_FL + k];
    const double fx = row[ch::TX_FL + k];
    const double fy = row[ch::TY_FL + k];
    row[ch::MU_FL + k] = load > 0.0 ? std::sqrt(fx * fx + fy * fy) / load : 0.0;
  }
}

bool MCarXY::SolveAxleLimitStates(const PlanarContext& c, double yawMoment, const StateRequest& request,
                                  double curvature, double ay, double bank, const StateRow& row, PlanarTables& t,
                                  double& kinematicSteer, double& rackTravel, double& totalError) {
  CalcAxleLateralDemand(c, yawMoment, ay, bank, t.demand);
  // A refused balance is read only for the axle that refused and the most force its search reached, so its
  // searches end as soon as a refusal is certain.
  FindAxleLimitState(c, request.Segment, ePosR, 0.0, curvature, row, t, kinematicSteer, rackTravel, t.error[ePosR],
                     t.outcome[ePosR], EAxleSearch::BracketingToRefusal);
  if (t.outcome[ePosR] != EAxleOutcome::Ok) return false;
  FindAxleLimitState(c, request.Segment, ePosF, t.slip[ePosR], curvature, row, t, kinematicSteer, rackTravel,
                     t.error[ePosF], t.outcome[ePosF], EAxleSearch::BracketingToRefusal);
  if (t.outcome[ePosF] != EAxleOutcome::Ok) return false;
  totalError = t.error[ePosF] + t.error[ePosR];
  return true;
}

void MCarXY::CalcAxleLateralDemand(const PlanarContext& c, double yawMoment, double ay, double bank,
                                   std::array<double, 3>& demand) {
  const Chassis& chassis = *c.vertical->chassis;
  double cosBank = 0.0;
  double sinBank = 0.0;
  c.road.Bank(bank, cosBank, sinBank);
  const double across = cosBank * ay - sinBank * kGravity;
  const double couple = yawMoment / c.geometry.wheelbase;
  demand[ePosF] = across * chassis.TotalMassGrid(ePosF, eUCMass_kg) - couple;
  demand[ePosR] = across * chassis.TotalMassGrid(ePosR, eUCMass_kg) + couple;
}

void MCarXY::FindAxleLimitState(const PlanarContext& c, int32_t segment, int32_t axle, double heldRearSlip,
                                double curvature, const StateRow& row, PlanarTables& t, double& kinematicSteer,
                                double& rackTravel, double& error, EAxleOutcome& outcome, EAxleSearch search) {
  const TyreSet& tyres = *c.vertical->tyres;
  const SimEvent& event = *c.event;
  int32_t left = 0;
  int32_t right = 0;
  MServices::CornersOfAxle(axle, left, right);
  const double grip =
      tyres.GripModifierAxle(axle) * tyres.GripModifierGlobal() * c.vertical->track->SegmentGripModifierLocal(segment);
  // The axle's tyres, looked up once for the search's trials.
  const std::array<const Tyre*, 2> axleTyres{&tyres.Tyres(left), &tyres.Tyres(right)};
  const double peak = std::min(std::fabs(axleTyres[0]->SlipAngleMax()), std::fabs(axleTyres[1]->SlipAngleMax()));
  // A tolerance of 0 or below would refine at a step of 0, so the fine step has a floor.
  const auto fineStep = [&event] { return std::max(event.SSSlipAngleTolerance(), kMinFineStep); };
  const double tol = event.SSSlipAngleTolerance();
  double step = tol > kMinCoarseStep ? tol : kMinCoarseStep;
  t.ends[axle] = AxleSearchEnd{};
  // The axle's search end before this search, which this one replaces (with none where it records none).
  const PlanarTables::KeptEnd endBefore = t.keptEnds[axle == ePosF ? 0 : 1];
  t.keptEnds[axle == ePosF ? 0 : 1].known = false;
  double& limitBefore = t.keptLimits[axle == ePosF ? 0 : 1];

  // Trials made before at these inputs are answered from what they found; not while an external model
  // reads the row, as its answers may depend on more than the inputs.
  AxleTrialMemo* memo = c.vertical->mirrorRow ? nullptr : c.memo;
  std::array<double, 10> path{};
  if (memo != nullptr && axle == ePosR)
    memo->RearPathAngles(c.geometry, heldRearSlip, curvature, path);
  else
    CalcWheelPathAngles(c.geometry, heldRearSlip, axle, curvature, path);
  kinematicSteer = axle == ePosF ? c.geometry.wheelbase * curvature / kDegToRad / 1000.0 : 0.0;
  if (memo != nullptr) {
    const AxleTrialMemo::Inputs inputs{{grip, curvature, kinematicSteer, t.loadL[axle], t.loadR[axle], t.camberL[axle],
                                        t.camberR[axle], t.strut[left], t.strut[right], t.toe[left], t.toe[right],
                                        t.forceX[left], t.forceX[right]}};
    memo->Arm(axle, inputs);
  }
  // What the computed trials share, found at the search's first computed trial (none where the kept trials
  // answer them all): each tyre's ellipse (the loads and cambers stay as they are through the search, so it is
  // found once, or kept), the rear wheels' steer angles (rack at 0) and, with a memo, the front steering lookups
  // at the struts' lengths, which stay as they are through the search.
  bool prepared = false;
  std::array<double, 2> rearSteer{};
  const SuspSteering::FrontLookup* knownSteering = nullptr;  // none without a memo: the general lookups answer
  // The ellipses the trials read and find: the memo's where there is one (found in place, so that the searches
  // after at the same inputs take them without a copy), else the tables'.
  std::array<Tyre::Ellipse*, 2> ellipses{&t.ellipse[left], &t.ellipse[right]};
  const auto prepare = [&] {
    prepared = true;
    if (memo != nullptr) {
      std::array<Tyre::Ellipse, 2>& kept = memo->Ellipses(axle);
      ellipses = {&kept[0], &kept[1]};
    }
    if (memo == nullptr || !memo->EllipsesKept(axle)) {
      // Marked unknown, as the tables' clearing marks them: the first trial finds every part of each.
      ellipses[0]->known = false;
      ellipses[1]->known = false;
    }
    const SuspSteering& steering = c.vertical->suspension->Steering();
    if (axle == ePosR) {
      bool unused = false;
      rearSteer[0] = steering.WheelSteerAngle(left, t.strut[left], 0.0, unused);
      rearSteer[1] = steering.WheelSteerAngle(right, t.strut[right], 0.0, unused);
    } else if (memo != nullptr) {
      knownSteering = &memo->FrontSteering(steering, t.strut[left], t.strut[right]);
    }
  };
  const std::array<double, 10>* knownPath = axle == ePosF ? &path : nullptr;
  const std::array<double, 2>* knownRearSteer = axle == ePosR ? &rearSteer : nullptr;
  // The search's constants are taken into it by value (each read is then one load, not two); what the trials
  // and their preparation write stays a reference.
  const auto trialOf = [&, memo, axle, left, right, grip, curvature, kinematicSteer, knownPath,
                        knownRearSteer](double rearSlip, double trial, double& force, double& capacity) {
    if (memo == nullptr) {
      if (!prepared) prepare();
      return AxleTrial(c, grip, curvature, axle, rearSlip, trial, kinematicSteer, row, t, rackTravel, force, capacity,
                       knownPath, knownRearSteer, knownSteering, &axleTyres, nullptr, ellipses);
    }
    const std::array<int32_t, 2> wheels{left, right};
    std::size_t emptySlot = 0;
    if (const AxleTrialMemo::Result* kept = memo->Find(axle, rearSlip, trial, emptySlot)) {
      for (std::size_t k = 0; k < 2; ++k) {
        const int32_t w = wheels[k];
        t.wheelSteer[w] = kept->wheelSteer[k];
        t.heading[w] = kept->heading[k];
        t.slip[w] = kept->slip[k];
        t.availableX[w] = kept->availableX[k];
        t.lateral[w] = kept->lateral[k];
        t.scrub[w] = kept->scrub[k];
      }
      t.slip[axle] = trial;
      rackTravel = kept->rackTravel;
      force = kept->force;
      capacity = kept->capacity;
      if (axle == ePosF) t.frontAtLock = kept->atLock;
      return kept->ok;
    }
    if (!prepared) prepare();
    const bool ellipsesKnown = memo->EllipsesKept(axle);
    std::array<double, 10> rearPath;  // the trial reads the two wheels' entries only, which the asking writes
    if (axle == ePosR) memo->RearPathAnglesOfGeometry(c.geometry, rearSlip, curvature, rearPath);
    const std::array<double, 10>* paths = axle == ePosR ? &rearPath : knownPath;
    const bool ok = AxleTrial(c, grip, curvature, axle, rearSlip, trial, kinematicSteer, row, t, rackTravel, force,
                              capacity, paths, knownRearSteer, knownSteering, &axleTyres, memo, ellipses);
    if (!ellipsesKnown) memo->KeepEllipses(axle);
    if (AxleTrialMemo::Result* found = memo->Keep(axle, rearSlip, trial, emptySlot)) {
      found->ok = ok;
      found->atLock = axle == ePosF && t.frontAtLock;
      found->rackTravel = rackTravel;
      found->force = force;
      found->capacity = capacity;
      for (std::size_t k = 0; k < 2; ++k) {
        const int32_t w = wheels[k];
        found->wheelSteer[k] = t.wheelSteer[w];
        found->heading[k] = t.heading[w];
        found->slip[k] = t.slip[w];
        found->availableX[k] = t.availableX[w];
        found->lateral[k] = t.lateral[w];
        found->scrub[k] = t.scrub[w];
      }
    }
    return ok;
  };
  // Each trial, and the most force toward the demand the walk's trials reach (kept in the tables as the search ends).
  struct Reached {
    double& kept;
    double most = -std::numeric_limits<double>::infinity();
    ~Reached() { kept = most; }
  } reached{t.reached[axle]};
  const double toward = t.demand[axle] >= 0.0 ? 1.0 : -1.0;
  const auto reach = [&reached, toward](double force) { reached.most = std::max(reached.most, toward * force); };
  const auto trialState = [&trialOf, &reach](double rearSlip, double trial, double& force, double& capacity) {
    const bool ok = trialOf(rearSlip, trial, force, capacity);
    reach(force);
    return ok;
  };
  const double start = -(path[ePosLH] + path[ePosRH]) / 2.0 - kinematicSteer - step;
  const auto limit = [&t, left, right, peak] {
    return std::fabs(t.slip[left]) > peak && std::fabs(t.slip[right]) > peak;
  };

  // The walk: from the kinematic position at the coarse step until the error changes sign, then back one step
  // and on at the fine step. A saturated trial after the force turned is tried again at the fine step from two
  // coarse steps back.
  const auto walk = [&] {
    double trial = RoundHalfEven(start / step) * step;
    int32_t direction = 0;
    double previousForce = 0.0;
    int32_t previousTrend = 1;
    bool reversed = false;
    outcome = EAxleOutcome::None;
    for (int32_t trials = 0;; ++trials) {
      if (trials >= kMaxAxleTrials) {
        outcome = EAxleOutcome::Saturated;  // the demand was not met within any sensible slip angle
        return;
      }
      trial += step;
      const double rearSlip = axle == ePosF ? heldRearSlip : trial;
      double force = 0.0;
      double capacity = 0.0;
      ++t.trials;
      // The front search holds the rear slip angle, so its wheel paths are those found above.
      if (!trialState(rearSlip, trial, force, capacity)) outcome = EAxleOutcome::Saturated;
      t.capacity[axle] = capacity;
      error = t.demand[axle] - force;
      if (direction == 0) {
        direction = error < 0.0 ? -1 : 1;
        step = std::fabs(step) * direction;
      }
      if (std::fabs(error) <= kLateralForceTolerance || direction * error <= 0.0) outcome = EAxleOutcome::Ok;
      if (limit()) outcome = EAxleOutcome::SlipAngleLimited;
      const int32_t trend = force >= previousForce ? 1 : -1;
      reversed = trend != previousTrend;
      previousForce = force;
      previousTrend = trend;
      if (outcome == EAxleOutcome::None) continue;

      const double fine = fineStep();
      const bool isFine = fine >= std::fabs(step);
      previousForce = 0.0;
      if (outcome == EAxleOutcome::Ok) {
        if (std::fabs(error) > kLateralForceTolerance && !isFine) {
          trial -= step;
          step = direction * fine;
          outcome = EAxleOutcome::None;
          continue;
        }
        return;
      }
      if (outcome == EAxleOutcome::SlipAngleLimited) return;
      if (reversed && !isFine) {
        trial -= 2.0 * step;
        if (direction * trial < 0.0) trial = 0.0;
        step = direction * fine;
        outcome = EAxleOutcome::None;
        continue;
      }
      return;
    }
  };
  if (search == EAxleSearch::Walk) {
    walk();
    return;
  }

  // The bracketing search makes trials only where the walk makes them, at the very values its sums give, and
  // skips those it can pass over: out along the coarse grid in growing strides until a trial ends the walk, then
  // the first grid step that ends it by interpolation and bisection, then the same on the fine grid. Where the
  // outcome of the walk's trials changes once between two trials made (the force rising to the demand, the tyres
  // running out of slip angle), it ends where the walk ends, bit for bit. Where the force turns without meeting
  // the demand, every grid step about its peak is tried, as the walk tries them.
  struct Probe {
    double trial = 0.0;
    double force = 0.0;
    double error = 0.0;
    double capacity = 0.0;
    EAxleOutcome outcome = EAxleOutcome::None;
  };
  const double coarse = step;  // positive: the first trial is a step up
  const double fine = fineStep();
  const bool isFine = fine >= coarse;
  const double first = RoundHalfEven(start / coarse) * coarse + coarse;
  int32_t direction = 0;  // the demand's side, found on the first trial
  Probe last;             // the last trial made, whose values the tables hold
  // A trial classed as the walk classes it.
  const auto probe = [&](double trial) {
    Probe p;
    p.trial = trial;
    const double rearSlip = axle == ePosF ? heldRearSlip : trial;
    ++t.trials;
    const bool ok = trialOf(rearSlip, trial, p.force, p.capacity);
    p.error = t.demand[axle] - p.force;
    if (direction == 0) direction = p.error < 0.0 ? -1 : 1;
    if (!ok) p.outcome = EAxleOutcome::Saturated;
    if (std::fabs(p.error) <= kLateralForceTolerance || direction * p.error <= 0.0) p.outcome = EAxleOutcome::Ok;
    // A trial with both wheels beyond the axle's peak slip angle lies where the walk has ended or ends: the walk
    // makes it only as its end, where the search counts its force as it ends on it (`finish`), and never beyond.
    if (limit())
      p.outcome = EAxleOutcome::SlipAngleLimited;
    else
      reach(p.force);
    last = p;
    return p;
  };
  const auto endsWalk = [](const Probe& p) { return p.outcome != EAxleOutcome::None; };
  // The walk's trials along a grid, summed as the walk sums them: the tables keep each axle's last coarse and
  // fine grids, whose values a search on the same grid (the next balance's, as a rule) takes again.
  AxleSearchGrid& coarseGrid = t.coarseGrids[axle == ePosF ? 0 : 1];
  AxleSearchGrid& fineGrid = t.fineGrids[axle == ePosF ? 0 : 1];
  const auto at = [&](int64_t k) { return coarseGrid(k); };
  // Ends the search at a trial made before: the tables take its values again (from the kept trials where kept).
  const auto finish = [&](const Probe& p) {
    if (std::bit_cast<uint64_t>(last.trial) != std::bit_cast<uint64_t>(p.trial)) probe(p.trial);
    reach(p.force);
    t.capacity[axle] = p.capacity;
    error = p.error;
    outcome = p.outcome;
  };
  // The first step in (lo, hi] of a grid that ends the walk, `below` at lo not ending it and `ending` at hi
  // ending it: by the error's interpolation where both are on the balance's two sides, with the step beside a
  // close guess tried at once, else by bisection.
  const auto firstEnding = [&](const auto& value, int64_t lo, Probe& below, int64_t hi, Probe& ending) {
    const auto g = [direction](const Probe& p) { return direction * p.error - kLateralForceTolerance; };
    bool bisect = false;
    while (hi - lo > 1) {
      int64_t k = lo + (hi - lo) / 2;
      const double gl = g(below);
      const double gh = g(ending);
      if (!bisect && ending.outcome == EAxleOutcome::Ok && gl > 0.0 && gh < gl) {
        const double u = gl / (gl - gh);
        k = lo + std::clamp(static_cast<int64_t>(std::ceil(u * static_cast<double>(hi - lo))), int64_t{1}, hi - lo - 1);
      }
      bisect = !bisect;  // interpolation and bisection take turns
      const Probe p = probe(value(k));
      if (endsWalk(p)) {
        hi = k;
        ending = p;
        if (k - 1 > lo) {  // the step below a close guess
          const Probe q = probe(value(k - 1));
          if (!endsWalk(q)) {
            below = q;
            return hi;
          }
          hi = k - 1;
          ending = q;
        }
      } else {
        lo = k;
        below = p;
        if (k + 1 < hi) {  // the step above
          const Probe q = probe(value(k + 1));
          if (endsWalk(q)) {
            ending = q;
            return k + 1;
          }
          lo = k + 1;
          below = q;
        }
      }
    }
    return hi;
  };

  // The share of a grid step by which a slip angle expected at a step may lie past it.
  constexpr double kNearSlack = 1e-6;
  // Out along the grid, the stride growing with the secant's forecast of the balance (never more than
  // doubled, never beyond kMaxStride; beyond the force's peak, kMaxStridePastPeak).
  constexpr int64_t kMaxStride = 8;
  constexpr int64_t kMaxStridePastPeak = 32;
  double near = t.searchNear[axle == ePosF ? 0 : 1];
  // Told to look near the slip angle the axle's search before ended on (bit for bit) at other loads, as the first
  // balance of a state seeded from the state before is as a rule: where that end moves to with the demand, taken
  // at the loads before (the force at a slip angle nearly in proportion to the load), over its slope there. Not
  // by less than half a coarse step: the step looked at first is then as a rule the one the search before ended
  // on or the one beside it, and its trials there cost less again, their angles kept, than a step nearer saves.
  // Within a state the loads stay, and the balances after the first are told where to look so already.
  constexpr double kLeastMove = 0.5;  // [coarse steps]
  const double load = t.loadL[axle] + t.loadR[axle];
  if (endBefore.known && std::bit_cast<uint64_t>(near) == std::bit_cast<uint64_t>(endBefore.slip) &&
      std::bit_cast<uint64_t>(load) != std::bit_cast<uint64_t>(endBefore.load) && load > 0.0 &&
      endBefore.load > 0.0) {
    const double move = (t.demand[axle] * (endBefore.load / load) - endBefore.force) / endBefore.slope;
    if (std::isfinite(move) && std::fabs(move) >= kLeastMove * coarse) near = endBefore.slip + move;
  }
  // Near where the search is expected to end: where the grid step at or past that slip angle ends the walk with
  // the demand met and the step below it does not, the two bracket the walk's end at once; where both end it so,
  // its end lies below them. Where the step does not end the walk, the search goes on from it and keeps the end
  // it finds beyond where that meets the demand, or where the force rose beyond the step before it turned: the
  // step then lies short of the force's peak, every grid step about which is tried, and the walk's trials below
  // it, between two that do not end the walk (the first and the step), end nothing and, on a force with one peak
  // there, reach less force than it. Anywhere else (the tyres out of slip angle there or beyond, a trial refused, the
  // force falling from the step on) the search strides out from the first trial, meeting any peak of the force on
  // the way, as it does without a slip angle to look near.
  // A slip angle two grid steps or more from the first trial is looked near before the first trial is tried, the
  // trials classed as toward the side it lies on. Where the steps there bracket the walk's end without the first
  // trial (where that step falls short of the demand, with the step above it, which the strides from it try first),
  // it is never tried: the force takes the walk toward the demand from the first trial to the step below the end,
  // so the first trial lies short of the demand on the side its steps go, as the bracketing search takes the
  // outcome to change once between the trials it makes (the end's record takes the step below for the first trial:
  // a search at another demand classes the two alike). Anywhere else the first trial is tried next, and where it
  // finds the demand on the other side, or ends the walk itself, the search goes on from it as without a slip angle
  // to look near.
  int32_t nearSide = 0;  // the side of the step looked near (0: none)
  int64_t kNear = 0;
  if (std::isfinite(near)) {
    const int32_t side = near - first < 0.0 ? -1 : 1;
    const double steps = std::ceil(side * (near - first) / coarse - kNearSlack);
    if (steps >= 2.0 && steps < static_cast<double>(kMaxAxleTrials - 1)) {
      nearSide = side;
      kNear = static_cast<int64_t>(steps);
      direction = side;
      coarseGrid.Start(first, direction * coarse);
    }
  }
  Probe origin;
  bool originTried = false;
  // The first trial, which finds the demand's side and the grid: true where that is the side looked near and the
  // trial does not end the walk.
  const auto tryOrigin = [&] {
    direction = 0;
    origin = probe(first);
    originTried = true;
    coarseGrid.Start(first, direction * coarse);
    return direction == nearSide && !endsWalk(origin);
  };
  Probe before;  // the last trial that did not end the walk, at grid step kBefore
  int64_t kBefore = -1;
  Probe ending;  // the first trial known to end it, at grid step kEnding
  int64_t kEnding = 0;
  bool bracketed = false;
  bool goneOn = false;
  Probe above;  // the step above a step looked near that is gone on from, at grid step kAbove (none: -1)
  int64_t kAbove = -1;
  if (kNear > 0) {
    const int64_t k = kNear;
    const Probe p = probe(at(k));
    if (p.outcome == EAxleOutcome::Ok) {
      const Probe q = probe(at(k - 1));
      if (!endsWalk(q)) {
        before = q;
        kBefore = k - 1;
        ending = p;
        kEnding = k;
        bracketed = true;
      } else if (q.outcome == EAxleOutcome::Ok) {
        // Both meet the demand: the end lies below k - 1, most often a step or a few. Down from k - 1 to a step
        // that does not end the walk, the first time to the grid step at or above where the line through the
        // pair's errors leaves the demand unmet (a tyre's force flattens as it rises, so that line forecasts the
        // end low), at least one step and at most kMaxStride (the line is flat about the force's peak), then in
        // doubling steps, the first trial the lowest; then the first ending step between the two.
        ending = q;
        int64_t kHigh = k - 1;
        const double gq = direction * q.error - kLateralForceTolerance;  // <= 0: the demand met
        const double fall = (direction * p.error - kLateralForceTolerance) - gq;  // the error's change a step up
        int64_t down = 1;
        if (fall < 0.0)
          down = static_cast<int64_t>(std::clamp(std::floor(gq / fall), 1.0, static_cast<double>(kMaxStride)));
        bool found = false;
        for (;;) {
          const int64_t m = kHigh - down;
          if (m <= 0) break;  // `before` is the first trial, at step 0
          const Probe r = probe(at(m));
          if (!endsWalk(r)) {
            before = r;
            kBefore = m;
            found = true;
            break;
          }
          kHigh = m;
          ending = r;
          down *= 2;
        }
        if (found || tryOrigin()) {
          if (!found) {
            before = origin;
            kBefore = 0;
          }
          kEnding = firstEnding(at, kBefore, before, kHigh, ending);
          kBefore = kEnding - 1;
          bracketed = true;
        }
      }
    } else if (!endsWalk(p)) {
      before = p;
      kBefore = k;
      goneOn = true;
      // The step above, which the strides from the step try first: where it meets the demand the two bracket the
      // end as above, without the first trial; else the strides take it as their first.
      above = probe(at(k + 1));
      kAbove = k + 1;
      if (above.outcome == EAxleOutcome::Ok) {
        ending = above;
        kEnding = k + 1;
        bracketed = true;
        goneOn = false;
      }
    }
  }
  if (!bracketed) {
    if (!originTried) tryOrigin();
    if (direction != nearSide) {  // the step looked near lies on the other side: none
      goneOn = false;
      kAbove = -1;
    }
    if (!goneOn) {
      before = origin;
      kBefore = 0;
    }
    ending = origin;
    kEnding = 0;
    if (endsWalk(origin)) {
      before = origin;
      kBefore = -1;
      ending = origin;
      kEnding = 0;
      goneOn = false;
    }
  }
  if (bracketed || !endsWalk(origin)) {
    Probe older = origin;  // the one before `before`, at grid step kOlder
    int64_t kOlder = 0;
    int64_t stride = 1;
    bool pastPeak = false;
    // The grid step at or past the slip angle where the axle's search before ran out of slip angle (none: -1).
    // Beyond the force's peak the strides go no further than it, and where it ends the walk so the step below is
    // tried next: the tyres' slip angles at a step move little from one search to the next.
    int64_t kLimit = -1;
    if (std::isfinite(limitBefore)) {
      const double steps = std::ceil(direction * (limitBefore - first) / coarse - kNearSlack);
      if (steps >= 2.0 && steps < static_cast<double>(kMaxAxleTrials - 1)) kLimit = static_cast<int64_t>(steps);
    }
    // Out from `before` to the first grid step that ends the walk (none before the last: the tables hold that).
    bool ended = true;
    // The force's gain a grid step over the first stride out [N]. As the gain falls toward the force's peak the
    // strides are held shorter (at most kNearingPeakStride below kNearingPeakGain of it, kNearPeakStride below
    // kNearPeakGain), so that where the force turns, the grid steps about its peak, every one of which is tried,
    // are fewer; only the trials made change.
    constexpr double kNearingPeakGain = 0.25;
    constexpr int64_t kNearingPeakStride = 4;
    constexpr double kNearPeakGain = 0.05;
    constexpr int64_t kNearPeakStride = 2;
    double firstGain = 0.0;
    // Where the axle's last search ended once refused found the force's peak. Told to end once a refusal is
    // certain, and expecting one (the demand, taken at the loads of that search, beyond the force found there), the
    // search tries the grid step below that slip angle and then the step at it, as a rule its peak again: where the
    // force rose from where the search stands to the step below and falls from there to the step, the peak lies at or
    // below the step below, and the steps down from it are tried until the force falls; where it rose on, the search
    // strides on from the step. Each trial that meets the demand brackets the walk's end with the last that did not;
    // anywhere else (the force falling to the step below, a trial refused or out of slip angle) the search strides out
    // as it would have, the trials made so far spent. Under one peak of the force between the trials it makes, its
    // grid step with the most force is the step above which the force falls and below which it is less, so the
    // refusal and the most force reached are those the bracketing search finds.
    PlanarTables::KeptPeak& keptPeak = t.keptPeaks[(axle == ePosF ? 0 : 2) + (direction > 0 ? 1 : 0)];
    const PlanarTables::KeptPeak peakBefore = keptPeak;
    bool refusedAtPeak = false;  // refused with every grid step about the force's peak tried
    Probe peak;                  // then the grid step with the most force
    if (search == EAxleSearch::BracketingToRefusal && !bracketed && peakBefore.known && peakBefore.load > 0.0 &&
        load > 0.0 &&
        direction * (t.demand[axle] * (peakBefore.load / load) - peakBefore.force) > kLateralForceTolerance) {
      const double steps = std::ceil(direction * (peakBefore.slip - first) / coarse - kNearSlack);
      if (steps >= 2.0 && steps < static_cast<double>(kMaxAxleTrials - 1) &&
          static_cast<int64_t>(steps) - 1 > kBefore) {
        const auto kPeak = static_cast<int64_t>(steps);
        const auto bracketTo = [&](const Probe& p, int64_t k) {
          ending = p;
          kEnding = firstEnding(at, kBefore, before, k, ending);
          kBefore = kEnding - 1;
          bracketed = true;
        };
        const Probe below = probe(at(kPeak - 1));
        if (below.outcome == EAxleOutcome::Ok) {
          bracketTo(below, kPeak - 1);
        } else if (!endsWalk(below) && direction * below.force > direction * before.force) {
          const Probe p = probe(at(kPeak));
          if (p.outcome == EAxleOutcome::Ok) {
            before = below;
            kBefore = kPeak - 1;
            ending = p;
            kEnding = kPeak;
            bracketed = true;
          } else if (!endsWalk(p) && direction * p.force >= direction * below.force) {
            older = below;  // rising on: strides from the step
            kOlder = kPeak - 1;
            before = p;
            kBefore = kPeak;
          } else if (!endsWalk(p)) {
            // Down from the step below to where the force falls: the step above that is the peak.
            Probe upper = below;
            for (int64_t m = kPeak - 2; m >= kBefore; --m) {
              const Probe q = m == kBefore ? before : probe(at(m));
              if (q.outcome == EAxleOutcome::Ok) {
                bracketTo(q, m);
                break;
              }
              if (endsWalk(q)) break;
              if (direction * q.force < direction * upper.force) {
                peak = upper;
                refusedAtPeak = true;
                ended = false;
                break;
              }
              upper = q;
            }
          }
        }
      }
    }
    while (!bracketed && ended) {
      for (;;) {
        int64_t next = stride;
        if (kBefore > kOlder && !pastPeak) {
          const double gain = direction * (before.force - older.force) / static_cast<double>(kBefore - kOlder);
          if (gain > 0.0) {
            const double forecast = std::ceil(1.25 * direction * before.error / gain);
            next = forecast < static_cast<double>(next) ? static_cast<int64_t>(std::max(1.0, forecast)) : next;
          }
          if (!(firstGain > 0.0))
            firstGain = gain;
          else if (gain < kNearPeakGain * firstGain)
            next = std::min(next, kNearPeakStride);
          else if (gain < kNearingPeakGain * firstGain)
            next = std::min(next, kNearingPeakStride);
        }
        if (!pastPeak) next = std::min(next, kMaxStride);
        if (pastPeak && kLimit > kBefore) next = std::min(next, kLimit - kBefore);
        const int64_t k = std::min<int64_t>(kBefore + next, kMaxAxleTrials - 1);
        const Probe p = k == kAbove ? above : probe(at(k));
        kAbove = -1;
        if (endsWalk(p)) {
          ending = p;
          kEnding = k;
          if (k == kLimit && p.outcome == EAxleOutcome::SlipAngleLimited && k - 1 > kBefore) {
            const Probe q = probe(at(k - 1));
            if (endsWalk(q)) {
              ending = q;
              kEnding = k - 1;
            } else {
              before = q;
              kBefore = k - 1;
            }
          }
          break;
        }
        if (k == kMaxAxleTrials - 1) {
          ended = false;
          break;
        }
        if (pastPeak && direction * p.force > direction * before.force) {
          // Rising again (the wheels' peaks apart): strides are held short again until the next turn.
          pastPeak = false;
          next = 1;
        } else if (!pastPeak && direction * p.force < direction * before.force) {
          // The force turned: every grid step between kOlder and k, as the walk makes them. Gone on from near where
          // the search was expected to end and falling from there at once (kOlder the first trial, as the step
          // might lie past the peak), again from the first trial; risen beyond it first, the search goes on as
          // from the first trial.
          if (goneOn && kOlder == 0) {
            ended = false;
            break;
          }
          goneOn = false;
          bool found = false;
          Probe previous = older;
          int64_t kPrevious = kOlder;
          peak = before;
          for (int64_t m = kOlder + 1; m < k; ++m) {
            const Probe pm = m == kBefore ? before : probe(at(m));
            if (endsWalk(pm)) {
              ending = pm;
              kEnding = m;
              found = true;
              break;
            }
            if (direction * pm.force > direction * peak.force) peak = pm;
            previous = pm;
            kPrevious = m;
          }
          before = previous;  // every grid step up to it did not end the walk
          kBefore = kPrevious;
          if (found) break;
          // Short of the demand at and about its peak, and beyond it the force falls short of the demand on to where
          // the tyres run out of slip angle (as the strides beyond take it): the walk is refused. Told to end once
          // a refusal is certain, the search ends here with the most force it reached.
          if (search == EAxleSearch::BracketingToRefusal) {
            refusedAtPeak = true;
            ended = false;
            break;
          }
          pastPeak = true;  // beyond its peak the force falls: on to where the tyres run out of slip angle
        }
        older = before;
        kOlder = kBefore;
        before = p;
        kBefore = k;
        stride = std::min(2 * next, pastPeak ? kMaxStridePastPeak : kMaxStride);
      }
      if (ended) kEnding = firstEnding(at, kBefore, before, kEnding, ending);
      if (!goneOn || (ended && ending.outcome == EAxleOutcome::Ok)) break;
      goneOn = false;  // again from the first trial
      before = origin;
      kBefore = 0;
      older = origin;
      kOlder = 0;
      stride = 1;
      pastPeak = false;
      ended = true;
      firstGain = 0.0;
    }
    if (!ended) {
      if (refusedAtPeak) keptPeak = {true, peak.trial, peak.force, load};
      outcome = EAxleOutcome::Saturated;  // the demand was not met within any sensible slip angle
      t.capacity[axle] = last.capacity;
      error = last.error;
      return;
    }
  }

  // Where the walk goes on at the fine step: from one coarse step back past the balance, from two back after a
  // saturated trial where the force turned (the trend of the two grid steps before it).
  // What the end turned on, where the search ended "ok" past its first trial (`before` at the coarse step below
  // `ending`) and no external model answers the trials.
  const auto keepEnd = [&](const Probe* belowFine, const Probe* endFine) {
    if (kEnding < 1 || c.vertical->mirrorRow || (endFine != nullptr && endFine->outcome != EAxleOutcome::Ok)) return;
    AxleSearchEnd& e = t.ends[axle];
    e.known = true;
    e.atFine = endFine != nullptr;
    e.fineOnly = isFine;
    e.direction = direction;
    e.origin = originTried ? origin.force : before.force;
    e.belowCoarse = before.force;
    e.coarse = ending.force;
    const Probe& end = endFine != nullptr ? *endFine : ending;
    const Probe& below = endFine != nullptr ? *belowFine : before;
    if (endFine != nullptr) {
      e.belowFine = below.force;
      e.fine = end.force;
    }
    e.slope = (end.force - below.force) / (end.trial - below.trial);
    t.keptEnds[axle == ePosF ? 0 : 1] = {true, end.trial, end.force, e.slope, t.loadL[axle] + t.loadR[axle]};
  };
  double base = 0.0;
  if (ending.outcome == EAxleOutcome::Ok) {
    if (std::fabs(ending.error) <= kLateralForceTolerance || isFine) {
      finish(ending);
      keepEnd(nullptr, nullptr);
      return;
    }
    base = ending.trial - direction * coarse;
  } else if (ending.outcome == EAxleOutcome::Saturated) {
    const auto forceAt = [&](int64_t k) { return k < 0 ? 0.0 : probe(at(k)).force; };
    const double f1 = forceAt(kEnding - 1);
    const bool trendBefore = kEnding >= 1 ? f1 >= forceAt(kEnding - 2) : true;
    const bool reversed = (ending.force >= f1) != trendBefore;
    if (!reversed || isFine) {
      finish(ending);
      return;
    }
    base = ending.trial - 2.0 * direction * coarse;
    if (direction * base < 0.0) base = 0.0;
  } else {
    finish(ending);
    if (outcome == EAxleOutcome::SlipAngleLimited) limitBefore = ending.trial;
    return;
  }
  fineGrid.Start(base, direction * fine);
  const auto atFine = [&](int64_t j) { return fineGrid(j); };
  // Past the balance, the coarse trial that ended the walk stands for the fine step at the same slip angle
  // (tried only if the search ends on it); past a saturated trial the walk is followed in doubling strides.
  int64_t jBelow = 0;
  Probe below = before;  // stands for the walk's base, which it never tries
  int64_t jEnding = 0;
  Probe fineEnding = ending;
  if (ending.outcome == EAxleOutcome::Ok) {
    jEnding = static_cast<int64_t>(std::ceil(coarse / fine));
    const int64_t j = firstEnding(atFine, jBelow, below, jEnding, fineEnding);
    if (j < jEnding || std::bit_cast<uint64_t>(atFine(j)) == std::bit_cast<uint64_t>(fineEnding.trial)) {
      finish(fineEnding);
      keepEnd(&below, &fineEnding);
      return;
    }
    // The stand-in: the fine step itself, and on while the walk would go on.
    for (jEnding = j;; ++jEnding) {
      fineEnding = probe(atFine(jEnding));
      if (endsWalk(fineEnding) || jEnding >= kMaxAxleTrials) break;
    }
    if (endsWalk(fineEnding)) {
      finish(fineEnding);
      if (jEnding == j) keepEnd(&below, &fineEnding);
      return;
    }
  } else {
    for (int64_t strideFine = 1;; strideFine *= 2) {
      jEnding = std::min<int64_t>(jBelow + strideFine, kMaxAxleTrials);
      fineEnding = probe(atFine(jEnding));
      if (endsWalk(fineEnding) || jEnding >= kMaxAxleTrials) break;
      jBelow = jEnding;
      below = fineEnding;
    }
    if (endsWalk(fineEnding)) {
      firstEnding(atFine, jBelow, below, jEnding, fineEnding);
      finish(fineEnding);
      return;
    }
  }
  outcome = EAxleOutcome::Saturated;  // the demand was not met within any sensible slip angle
  t.capacity[axle] = fineEnding.capacity;
  error = fineEnding.error;
}

namespace {

bool AxleTrial(const PlanarContext& c, double gripFactor, double curvature, int32_t axle, double rearSlip, double trial,
               double kinematicSteer, const StateRow& row, PlanarTables& t, double& rackTravel, double& axleForce,
               double& capacity, const std::array<double, 10>* knownPath, const std::array<double, 2>* knownRearSteer,
               const SuspSteering::FrontLookup* frontSteering, const std::array<const Tyre*, 2>* knownTyres,
               AxleTrialMemo* memo, const std::array<Tyre::Ellipse*, 2>& ellipses) {
  const VerticalContext& v = *c.vertical;
  const SuspSteering& steering = v.suspension->Steering();
  int32_t left = 0;
  int32_t right = 0;
  MServices::CornersOfAxle(axle, left, right);
  bool clipRack = false;
  bool clipL = false;
  bool clipR = false;
  double steerL = 0.0;
  double steerR = 0.0;
  if (axle == ePosF && frontSteering != nullptr) {
    const double target = trial + kinematicSteer - rearSlip;
    rackTravel = frontSteering->RackTravelForSteer(target, clipRack);
    steerL = frontSteering->WheelSteerAngle(left, rackTravel, clipL);
    steerR = frontSteering->WheelSteerAngle(right, rackTravel, clipR);
  } else if (axle == ePosF) {
    const double target = trial + kinematicSteer - rearSlip;
    rackTravel = steering.RackTravelForSteer((t.strut[left] + t.strut[right]) / 2.0, target, clipRack);
    steerL = steering.WheelSteerAngle(left, t.strut[left], rackTravel, clipL);
    steerR = steering.WheelSteerAngle(right, t.strut[right], rackTravel, clipR);
  } else if (knownRearSteer != nullptr) {
    rackTravel = 0.0;
    steerL = (*knownRearSteer)[0];
    steerR = (*knownRearSteer)[1];
  } else {
    rackTravel = 0.0;
    bool unused = false;
    steerL = steering.WheelSteerAngle(left, t.strut[left], 0.0, unused);
    steerR = steering.WheelSteerAngle(right, t.strut[right], 0.0, unused);
  }
  t.wheelSteer[left] = steerL - t.toe[left];
  t.wheelSteer[right] = steerR + t.toe[right];

  std::array<double, 10> found;  // filled only where no path is known
  if (knownPath == nullptr) {
    found.fill(0.0);
    MCarXY::CalcWheelPathAngles(c.geometry, rearSlip, axle, curvature, found);
  }
  const std::array<double, 10>& path = knownPath != nullptr ? *knownPath : found;
  t.heading[left] = rearSlip + t.wheelSteer[left];
  t.heading[right] = rearSlip + t.wheelSteer[right];
  t.slip[left] = path[ePosLH] + t.heading[left];
  t.slip[right] = path[ePosRH] + t.heading[right];
  t.slip[axle] = trial;

  platform::DoubleArray& sv = v.Vector(row);
  const double loadL = t.loadL[axle];
  const double loadR = t.loadR[axle];
  c.tyreCalls += 2;
  const Tyre& tyreL = knownTyres != nullptr ? *(*knownTyres)[0] : v.tyres->Tyres(left);
  const Tyre& tyreR = knownTyres != nullptr ? *(*knownTyres)[1] : v.tyres->Tyres(right);
  const ETyreStatus statusL = TyreLimitState(tyreL, gripFactor, loadL, t.slip[left], t.camberL[axle], *ellipses[0],
                                              sv, t.availableX[left], t.lateral[left]);
  const ETyreStatus statusR = TyreLimitState(tyreR, gripFactor, loadR, t.slip[right], t.camberR[axle], *ellipses[1],
                                              sv, t.availableX[right], t.lateral[right]);
  double cosHL = 0.0;
  double sinHL = 0.0;
  double cosHR = 0.0;
  double sinHR = 0.0;
  double cosSL = 0.0;
  double cosSR = 0.0;
  if (memo != nullptr && axle == ePosR) {
    // The rear trials' angles come back from search to search: their cosines and sines are kept.
    memo->RearHeadingTrig().Of(t.heading[left], cosHL, sinHL);
    memo->RearHeadingTrig().Of(t.heading[right], cosHR, sinHR);
    cosSL = memo->RearSlipCos().Of(t.slip[left]);
    cosSR = memo->RearSlipCos().Of(t.slip[right]);
  } else if (memo != nullptr) {
    // The front wheels' headings come back where the held rear slip angle does, their slip angles seldom enough
    // that keeping their cosines costs more than it saves: the headings' cosines and sines alone are kept.
    memo->FrontHeadingTrig().Of(t.heading[left], cosHL, sinHL);
    memo->FrontHeadingTrig().Of(t.heading[right], cosHR, sinHR);
    cosSL = std::cos(Rad(t.slip[left]));
    cosSR = std::cos(Rad(t.slip[right]));
  } else {
    const double hL = Rad(t.heading[left]);
    const double hR = Rad(t.heading[right]);
    cosHL = std::cos(hL);
    sinHL = std::sin(hL);
    cosHR = std::cos(hR);
    sinHR = std::sin(hR);
    cosSL = std::cos(Rad(t.slip[left]));
    cosSR = std::cos(Rad(t.slip[right]));
  }
  capacity = cosHL * t.availableX[left] + cosHR * t.availableX[right];
  axleForce = cosSL * t.lateral[left] + cosSR * t.lateral[right] + sinHL * t.forceX[left] + sinHR * t.forceX[right];
  t.scrub[left] = std::fabs(sinHL * t.lateral[left]);
  t.scrub[right] = std::fabs(sinHR * t.lateral[right]);

  if (axle == ePosF) t.frontAtLock = clipRack || (clipL && clipR);
  if (statusL != eTyreStatusOk && statusR != eTyreStatusOk) return false;
  if (axle == ePosF && clipL && clipR) return false;
  if (axle == ePosF && clipRack) return false;
  return true;
}

}  // namespace

bool MCarXY::CalcAxleTrialState(const PlanarContext& c, double gripFactor, double curvature, int32_t axle,
                                double rearSlip, double trial, double kinematicSteer, const StateRow& row,
                                PlanarTables& t, double& rackTravel, double& axleForce, double& capacity,
                                const std::array<double, 10>* knownPath,
                                const std::array<double, 2>* knownRearSteer,
                                const SuspSteering::FrontLookup* frontSteering,
                                const std::array<const Tyre*, 2>* knownTyres) {
  int32_t left = 0;
  int32_t right = 0;
  MServices::CornersOfAxle(axle, left, right);
  return AxleTrial(c, gripFactor, curvature, axle, rearSlip, trial, kinematicSteer, row, t, rackTravel, axleForce,
                   capacity, knownPath, knownRearSteer, frontSteering, knownTyres, nullptr,
                   {&t.ellipse[left], &t.ellipse[right]});
}

void MCarXY::CalcWheelPathAngles(const CarGeometry& g, double rearSlip, int32_t axle, double curvature,
                                 std::array<double, 10>& angles) {
  angles[ePosLH] = 0.0;
  angles[ePosRH] = 0.0;
  if (curvature == 0.0) return;
  const double r = std::fabs(1000.0 / curvature);
  const double s = curvature > 0.0 ? 1.0 : -1.0;
  const int32_t first = s > 0.0 ? ePosRH : ePosLH;
  const int32_t second = s > 0.0 ? ePosLH : ePosRH;
  const double f = Rad(std::fabs(rearSlip));
  const double cf = std::cos(f);
  const double sf = std::sin(f);
  double a1 = 0.0;
  double a2 = 0.0;
  if (axle == ePosF) {
    const double a = g.ToFront();
    const double half = g.trackF / 2.0;
    a1 = -s * std::atan((half * sf + a * cf) / (r - a * sf + half * cf));
    a2 = -s * std::atan((a * cf - half * sf) / (r - a * sf - half * cf));
  } else {
    const double b = g.ToRear();
    const double half = g.trackR / 2.0;
    a1 = s * std::atan((b * cf - half * sf) / (r + b * sf + half * cf));
    a2 = s * std::atan((b * cf + half * sf) / (r + b * sf - half * cf));
  }
  angles[first] = a1 / kDegToRad;
  angles[second] = a2 / kDegToRad;
}

ETyreStatus MCarXY::FindTyreLimitState(const Tyre& tyre, double gripFactor, double load, double slipAngle,
                                       double camber, platform::DoubleArray& sv, double& availableX,
                                       double& lateral) {
  Tyre::Ellipse ellipse;
  return FindTyreLimitState(tyre, gripFactor, load, slipAngle, camber, ellipse, sv, availableX, lateral);
}

ETyreStatus MCarXY::FindTyreLimitState(const Tyre& tyre, double gripFactor, double load, double slipAngle,
                                       double camber, Tyre::Ellipse& ellipse, platform::DoubleArray& sv,
                                       double& availableX, double& lateral) {
  return TyreLimitState(tyre, gripFactor, load, slipAngle, camber, ellipse, sv, availableX, lateral);
}

double MCarXY::GradeForce(double totalMass, double grade) { return totalMass * kGravity * std::sin(Rad(grade)); }

double MCarXY::RollingResistanceTotal(const PlanarContext& c, double speed, const PositionValues& load,
                                      const PositionValues& camber, const StateRow& row) {
  const TyreSet& tyres = *c.vertical->tyres;
  platform::DoubleArray& sv = c.vertical->Vector(row);
  double total = 0.0;
  c.tyreCalls += 4;
  for (const int32_t i : {ePosFR, ePosRL, ePosRR, ePosFL})
    total += tyres.Tyres(i).FindRollingResistance(speed, load[i], camber[i], sv);
  return total;
}

// --- compliance, yaw moment, wheel positions, hand-wheel torque ------------------------------------

void MCarXY::CalcCompliance(const PlanarContext& c, const PositionValues& forceX, const PositionValues& forceY,
                            const CornerValues& aligningTorque, const CornerValues& load,
                            const CornerValues& strutLength, double rackTravel, const PositionValues& forceAngle,
                            double rollF, double rollR, CornerValues& totalCamber, CornerValues& compliantCamber,
                            PositionValues& totalToe, CornerValues& compliantToe) {
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    const std::size_t k = CornerIndex(i);
    const bool front = i <= ePosFR;
    CalcCornerCompliance(c, i, forceX[i], forceY[i], load[k], aligningTorque[k], strutLength[k], rackTravel,
                         forceAngle[i], front ? rollF : rollR, front ? c.geometry.trackF : c.geometry.trackR,
                         totalCamber[k], compliantCamber[k], totalToe[i], compliantToe[k]);
  }
}

void MCarXY::CalcCornerCompliance(const PlanarContext& c, int32_t corner, double forceX, double forceY, double load,
                                  double aligningTorque, double strutLength, double rackTravel, double forceAngle,
                                  double roll, double track, double& totalCamber, double& compliantCamber,
                                  double& totalToe, double& compliantToe) {
  const Suspension& suspension = *c.vertical->suspension;
  const double side = (corner == ePosFL || corner == ePosRL) ? -1.0 : 1.0;
  const double rollCamber = roll / track * kRadToDeg * side;
  // The forces turned by the force angle as RotateVector turns them, its cosine and sine kept for the corner: a
  // state's balances, and a segment's states, ask the same angle again.
  double cs = 0.0;
  double sn = 0.0;
  c.forceAngles[CornerIndex(corner)].Of(forceAngle, cs, sn);
  const double x = cs * forceX - sn * forceY;
  const double y = sn * forceX + cs * forceY;
  compliantCamber = suspension.CamberCompliance(x, y, load, aligningTorque, corner);
  // The kinematic camber as the suspension gives it, through the corner's lookup kept at its rack travel.
  double kinematic = 0.0;
  PlanarContext::KeptCamberLookup& kept = c.camberLookups[CornerIndex(corner)];
  const MMaths::RowLookup* lookup =
      suspension.IsFixedCharacteristics()
          ? nullptr
          : kept.lookup.At(
                rackTravel, [&] { return suspension.SuspVariable(corner).PageRowsRise(eSVPageCamber); },
                [&](bool rowsRise) {
                  kept.offset = suspension.CamberSetupOffset(corner);
                  return suspension.SuspVariable(corner).PageLookup(eSVPageCamber, rackTravel, rowsRise);
                });
  if (lookup != nullptr) {
    kinematic = (*lookup)(strutLength) + kept.offset;
  } else if (!suspension.IsFixedCharacteristics()) {
    // A rack travel met for the first time: the page at any rack travel, as CamberKinematic reads it.
    if (!kept.cellsMade) {
      kept.cellsOffset = suspension.CamberSetupOffset(corner);
      kept.cells = suspension.SuspVariable(corner).PageCellLookup(eSVPageCamber);
      kept.cellsMade = true;
    }
    kinematic = kept.cells(strutLength, rackTravel) + kept.cellsOffset;
  } else {
    kinematic = suspension.CamberKinematic(strutLength, rackTravel, corner);
  }
  totalCamber = kinematic + compliantCamber + rollCamber;
  compliantToe = suspension.ToeCompliance(x, y, load, aligningTorque, corner);
  totalToe = c.vertical->tyres->ToeIn(corner) + compliantToe;
}

void MCarXY::RotateVector(double x, double y, double angle, double& xOut, double& yOut) noexcept {
  const double cs = std::cos(Rad(angle));
  const double sn = std::sin(Rad(angle));
  xOut = cs * x - sn * y;
  yOut = sn * x + cs * y;
}

namespace {

/// The wheel positions at an angle of the given cosine and sine.
[[gnu::always_inline]] inline void WheelPositionsAt(const CarGeometry& g, double cs, double sn, WheelPositionTable& p) {
  const double a = g.ToFront();
  const double b = g.ToRear();
  const double tf = g.trackF / 2.0;
  const double tr = g.trackR / 2.0;
  p.At(ePosF, ePosLH, 1) = tf * sn + a * cs;
  p.At(ePosF, ePosLH, 2) = tf * cs - a * sn;
  p.At(ePosF, ePosRH, 1) = a * cs - tf * sn;
  p.At(ePosF, ePosRH, 2) = tf * cs + a * sn;
  p.At(ePosR, ePosLH, 1) = b * cs - tr * sn;
  p.At(ePosR, ePosLH, 2) = tr * cs + b * sn;
  p.At(ePosR, ePosRH, 1) = b * cs + tr * sn;
  p.At(ePosR, ePosRH, 2) = tr * cs - b * sn;
}

}  // namespace

void MCarXY::CalcWheelPositions(const CarGeometry& g, double angle, WheelPositionTable& p) {
  const double cs = std::cos(Rad(angle));
  const double sn = std::sin(Rad(angle));
  WheelPositionsAt(g, cs, sn, p);
}

namespace {

/// The tyre yaw moment, its cosines and sines from the keep where one is given.
[[gnu::always_inline]] inline double TyreYawMoment(const CarGeometry& g, const CornerValues& fx,
                                                   const CornerValues& fy, const CornerValues& wheelAngle,
                                                   double positionAngle, TyreYawMomentKeep* keep) {
  WheelPositionTable p;
  if (keep != nullptr) {
    double cs = 0.0;
    double sn = 0.0;
    keep->CosSin(4, positionAngle, cs, sn);
    WheelPositionsAt(g, cs, sn, p);
  } else {
    MCarXY::CalcWheelPositions(g, positionAngle, p);
  }
  std::array<double, 4> cs{};
  std::array<double, 4> sn{};
  for (std::size_t k = 0; k < 4; ++k) {
    // A wheel that carries no force (either zero) at a finite angle adds a zero to the moment below (at finite
    // wheel positions), which leaves the sum as it is (one that starts at +0 is never -0): its angle's cosine
    // and sine are not needed, and the zeros stand in for them. Any other wheel, or an angle that is not
    // finite, takes them.
    if (fx[k] == 0.0 && fy[k] == 0.0 && std::isfinite(wheelAngle[k])) continue;
    if (keep != nullptr) {
      keep->CosSin(k, wheelAngle[k], cs[k], sn[k]);
      continue;
    }
    cs[k] = std::cos(Rad(wheelAngle[k]));
    sn[k] = std::sin(Rad(wheelAngle[k]));
  }
  const auto P = [&p](int32_t axle, int32_t side, int32_t coord) { return p.At(axle, side, coord); };
  double m = 0.0;
  m += fx[0] * (-cs[0] * P(1, 8, 2) - sn[0] * P(1, 8, 1));
  m += fx[1] * (cs[1] * P(1, 9, 2) - sn[1] * P(1, 9, 1));
  m += fx[2] * (-cs[2] * P(2, 8, 2) + sn[2] * P(2, 8, 1));
  m += fx[3] * (sn[3] * P(2, 9, 1) + cs[3] * P(2, 9, 2));
  m += fy[0] * (cs[0] * P(1, 8, 1) - sn[0] * P(1, 8, 2));
  m += fy[1] * (cs[1] * P(1, 9, 1) + sn[1] * P(1, 9, 2));
  m += fy[2] * (-cs[2] * P(2, 8, 1) - sn[2] * P(2, 8, 2));
  m += fy[3] * (-cs[3] * P(2, 9, 1) + sn[3] * P(2, 9, 2));
  return m;
}

}  // namespace

double MCarXY::CalcTyreYawMomentCorrection(const CarGeometry& g, const CornerValues& fx, const CornerValues& fy,
                                           const CornerValues& wheelAngle, double positionAngle,
                                           TyreYawMomentKeep* keep) {
  return TyreYawMoment(g, fx, fy, wheelAngle, positionAngle, keep);
}

namespace {

/// The torque one front wheel puts on the hand wheel, at the suspension's rack ratio; the suspension's lookups read
/// through `keep` where one is given.
double SideSteeringTorque(const Suspension& suspension, int32_t side, double strutLength, double rackTravel,
                          double wheelSteer, double forceX, double forceY, double aligningTorque, double rackRatio,
                          HandWheelTorqueKeep* keep) {
  double x = 0.0;
  double y = 0.0;
  MCarXY::RotateVector(forceX, forceY, wheelSteer, x, y);
  const int32_t corner = side == ePosLH ? ePosFL : ePosFR;
  const double sign = side == ePosLH ? 1.0 : -1.0;
  double kingpin = 0.0;
  double trail = 0.0;
  double steeringRatio = 0.0;
  if (keep == nullptr || suspension.IsFixedCharacteristics()) {
    kingpin = suspension.KingpinOffset(strutLength, rackTravel, corner) * sign;
    trail = suspension.CasterTrail(strutLength, rackTravel, corner);
    steeringRatio = suspension.SteeringRatio(side, strutLength, rackTravel);
  } else {
    // In the suspension's order: a table that raises raises as there.
    kingpin = keep->Value(suspension, side, HandWheelTorqueKeep::kKingpinOffset, strutLength, rackTravel) * sign;
    trail = keep->Value(suspension, side, HandWheelTorqueKeep::kCasterTrail, strutLength, rackTravel);
    steeringRatio = suspension.Steering().ColumnCount() < 2
                        ? suspension.SteeringRatio(side, strutLength, rackTravel)
                        : keep->Value(suspension, side, HandWheelTorqueKeep::kSteeringRatio, strutLength, rackTravel);
  }
  return ((trail * y + x * kingpin) / 1000.0 + aligningTorque) / (rackRatio / steeringRatio);
}

}  // namespace

double HandWheelTorqueKeep::Value(const Suspension& suspension, int32_t side, Kind kind, double strutLength,
                                  double rackTravel) {
  RackTravelLookupKeep& k = kept_[side == ePosLH ? 0 : 1][static_cast<std::size_t>(kind)];
  const int32_t corner = side == ePosLH ? ePosFL : ePosFR;
  const int32_t page = kind == kKingpinOffset ? eSVPageKingpinOffset : eSVPageCasterOffset;
  const MMaths::RowLookup* lookup = k.At(
      rackTravel,
      [&] {
        return kind == kSteeringRatio ? suspension.Steering().SteeringRatioRowsRise(side)
                                      : suspension.SuspVariable(corner).PageRowsRise(page);
      },
      [&](bool rowsRise) {
        ++made_;
        return kind == kSteeringRatio ? suspension.Steering().SteeringRatioLookup(side, rackTravel, rowsRise)
                                      : suspension.SuspVariable(corner).PageLookup(page, rackTravel, rowsRise);
      });
  if (lookup != nullptr) return (*lookup)(strutLength);
  // A rack travel met for the first time: the side's lookup at any rack travel, bit for bit the suspension's.
  const std::size_t s = side == ePosLH ? 0 : 1;
  const auto n = static_cast<std::size_t>(kind);
  if (!cellsMade_[s][n]) {
    if (kind == kSteeringRatio) {
      ratioCells_[s] = suspension.Steering().SteeringRatioCells(side);
    } else {
      pageCells_[s][n] = suspension.SuspVariable(corner).PageCellLookup(page);
    }
    cellsMade_[s][n] = true;
  }
  if (kind != kSteeringRatio) return pageCells_[s][n](strutLength, rackTravel);
  const MMaths::CellLookup& ratio = ratioCells_[s];
  return ratio.Serves() ? ratio(strutLength, rackTravel) : suspension.SteeringRatio(side, strutLength, rackTravel);
}

double MCarXY::CalcHandWheelTorque(const Suspension& suspension, double rackTravel, double strutFL, double strutFR,
                                   double steerFL, double steerFR, double forceXFL, double forceXFR,
                                   double forceYFL, double forceYFR, double aligningFL, double aligningFR,
                                   HandWheelTorqueKeep* keep) {
  // One rack ratio for both sides: the suspension's, as each side's own torque reads it.
  const double rackRatio = suspension.RackRatio(eUCDisplacement_mm);
  return SideSteeringTorque(suspension, ePosLH, strutFL, rackTravel, steerFL, forceXFL, forceYFL, aligningFL,
                            rackRatio, keep) +
         SideSteeringTorque(suspension, ePosRH, strutFR, rackTravel, steerFR, forceXFR, forceYFR, aligningFR,
                            rackRatio, keep);
}

double MCarXY::CalcSideSteeringTorque(const Suspension& suspension, int32_t side, double strutLength,
                                      double rackTravel, double wheelSteer, double forceX, double forceY,
                                      double aligningTorque) {
  return SideSteeringTorque(suspension, side, strutLength, rackTravel, wheelSteer, forceX, forceY, aligningTorque,
                            suspension.RackRatio(eUCDisplacement_mm), nullptr);
}

// --- force and acceleration ---------------------------------------------------------------------------

double MCarXY::AccelFromForce(const MPowertrain& powertrain, double gear, double force) {
  const double mass = powertrain.Event().ChassisModule().TotalMassGrid(ePosT, eUCMass_kg) +
                      powertrain.UndrivenEquivalentMass(platform::ToLongRounded(gear));
  if (mass == 0.0) platform::Raise(11, "MCarXY.AccelFromForce", "Division by zero: the car has no mass");
  return force / mass;
}

double MCarXY::ForceFromAccel(const MPowertrain& powertrain, double gear, double accel) {
  const double mass = powertrain.Event().ChassisModule().TotalMassGrid(ePosT, eUCMass_kg);
  const double equivalent = powertrain.UndrivenEquivalentMass(platform::ToLongRounded(gear));
  return (mass + equivalent) * accel;
}

}  // namespace velmora
