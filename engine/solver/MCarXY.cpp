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
#include "solver/AxleLimitSearch.h"
#include "solver/AxleTrial.h"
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

using planar_detail::AxleTrial;
using planar_detail::TyreLimitState;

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
  AxleLimitSearch(c, segment, axle, heldRearSlip, curvature, row, t, kinematicSteer, rackTravel, error, outcome)
      .Run(search);
}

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
