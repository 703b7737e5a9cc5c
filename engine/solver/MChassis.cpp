// The chassis mechanics of a trial attitude.
#include "solver/MChassis.h"

#include "solver/VerticalLookups.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "external/ExtGeneric.h"
#include "external/MGenericDll.h"
#include "foundation/ChannelIndex.h"
#include "foundation/Positions.h"
#include "suspension/Suspension.h"
#include "track/Track.h"
#include "utilities/CTrigonometry.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"

namespace velmora::MChassis {

namespace {

/// The library's arc sine: the arc tangent of value / √(1 − value²) inside ±1, taken here (a trial attitude's pitch and
/// roll each ask for one), and the library's call at and beyond ±1 and for a value that is not a number, for its
/// clamping and its error.
double ArcSin(double value) {
  if (std::fabs(value) < 1.0) return std::atan(value / std::sqrt(1.0 - value * value));
  static const bku::CTrigonometry trig;
  return trig.ArcSin(value);
}

double TanDeg(double degrees) { return std::tan(degrees * kDegToRad); }

/// The tangents of a pair of angles [deg] (an axle's two corners): the second is the first's where the two
/// angles are the same in every bit, as they are where the corners stand alike.
void TanDegPair(double first, double second, double& tanFirst, double& tanSecond) {
  tanFirst = TanDeg(first);
  tanSecond = std::bit_cast<uint64_t>(second) == std::bit_cast<uint64_t>(first) ? tanFirst : TanDeg(second);
}

}  // namespace

void DisplaceCorners(const VerticalContext& c, double heave, double roll, double pitch, CornerStateSet& set) {
  CornerState& fl = set[ePosFL];
  CornerState& fr = set[ePosFR];
  CornerState& rl = set[ePosRL];
  CornerState& rr = set[ePosRR];
  double front = (fl.RideHeight + fr.RideHeight) / 2.0;
  double rear = (rl.RideHeight + rr.RideHeight) / 2.0;
  set[ePosT].RideHeight = front + (rear - front) * (1.0 - c.massPropFront);

  const double pitch0 = ArcSin((front - rear) / c.wheelbase);
  const double roll0 = ArcSin((fl.RideHeight - fr.RideHeight) / c.trackF);

  const double centre = (front + rear) / 2.0;
  const double d = c.wheelbase * std::sin(pitch0 + pitch);
  fl.RideHeight = fr.RideHeight = centre + d / 2.0;
  rl.RideHeight = rr.RideHeight = centre - d / 2.0;

  const double s = std::sin(roll0 + roll);
  const double e = s * c.trackF / 2.0;
  const double q = s * c.trackR / 2.0;
  fl.RideHeight += e - heave;
  fr.RideHeight += -e - heave;
  rl.RideHeight += q - heave;
  rr.RideHeight += -q - heave;

  set[ePosF].RideHeight = (fl.RideHeight + fr.RideHeight) / 2.0;
  set[ePosR].RideHeight = (rl.RideHeight + rr.RideHeight) / 2.0;
}

double SprungCGHeight(const VerticalContext& c, double front, double rear) {
  // The front share of the sprung mass weights the rear ride height.
  return front + (rear - front) * c.sprungPropFront + c.sprungCGHeightRef;
}

double RollCentreHeight(const VerticalContext& c, double front, double rear, int32_t axle) {
  return (axle == ePosF ? front : rear) + c.suspension->RollCentreHeightRef(axle);
}

namespace {

/// The sines and cosines of the bank and grade of the road [deg] the mass loads take, found once for the sprung
/// and unsprung masses alike.
struct RoadTrig {
  double sinBank = 0.0;
  double cosBank = 0.0;
  double sinGrade = 0.0;
  double cosGrade = 0.0;
  RoadTrig(double bank, double gradient) {
    const double theta = bank * kDegToRad;
    const double gamma = gradient * kDegToRad;
    sinBank = std::sin(theta);
    cosBank = std::cos(theta);
    sinGrade = std::sin(gamma);
    cosGrade = std::cos(gamma);
  }
};

/// The road's sines and cosines at a bank and gradient [deg], the last road's kept by the thread: the states of a
/// segment, and of the segments of one stretch of road, ask for the same bank and gradient one after another. Kept
/// by their bits, so that a bank or gradient of −0 has its own (signed) sine; a copy is returned, so that no caller
/// holds the keep while another road is asked for.
RoadTrig RoadAt(double bank, double gradient) {
  struct Kept {
    uint64_t bank = std::bit_cast<uint64_t>(0.0);
    uint64_t gradient = std::bit_cast<uint64_t>(0.0);
    RoadTrig road{0.0, 0.0};
  };
  thread_local Kept kept;
  const uint64_t b = std::bit_cast<uint64_t>(bank);
  const uint64_t g = std::bit_cast<uint64_t>(gradient);
  if (b != kept.bank || g != kept.gradient) {
    kept.road = RoadTrig(bank, gradient);
    kept.bank = b;
    kept.gradient = g;
  }
  return kept.road;
}

/// The forces of CalcSprungMassLoads, which do not depend on the attitude.
void SprungMassForces(const VerticalContext& c, const RoadTrig& road, double ax, double ay, double normalAccel,
                      LoadSet& loads) {
  const double ms = c.sprungMass;
  const double w = ms * kGravity;
  const double x = -ms * ax;
  const double y = ms * ay;
  const double n = ms * normalAccel;
  loads.Fx = x - w * road.sinGrade;
  loads.Fy = y * road.cosBank - w * road.sinBank - n * road.sinBank;
  loads.Fz = w * road.cosBank * road.cosGrade + y * road.sinBank + n * road.cosBank;
}

/// The moments of CalcSprungMassLoads about the sprung mass's centre of gravity at the set's attitude.
void SprungMassMoments(const VerticalContext& c, const CornerStateSet& set, LoadSet& loads) {
  const double h = SprungCGHeight(c, set[ePosF].RideHeight, set[ePosR].RideHeight);
  const double d = (c.sprungPropFront - c.massPropFront) * c.wheelbase;
  loads.Mx = h * loads.Fy;
  loads.My = -h * loads.Fx - d * loads.Fz;
  loads.Mz = d * loads.Fy;
}

/// CalcUnsprungMassLoads at the road's sines and cosines.
void UnsprungMassLoads(const VerticalContext& c, const RoadTrig& road, double ax, double ay, double normalAccel,
                       CornerStateSet& set, LoadSet& loads) {
  PositionValues fx{};
  PositionValues fy{};
  PositionValues fz{};
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    const double mu = c.unsprungMass[i];
    const double w = mu * kGravity;
    const double x = -mu * ax;
    const double y = mu * ay;
    const double n = mu * normalAccel;
    fx[i] = x - w * road.sinGrade;
    fy[i] = y * road.cosBank - w * road.sinBank - n * road.sinBank;
    fz[i] = w * road.cosBank * road.cosGrade + y * road.sinBank + n * road.cosBank;
    set[i].ForceUnspr = fz[i];
  }
  const double a = (1.0 - c.massPropFront) * c.wheelbase;
  const double b = c.wheelbase - a;
  const double hF = c.unsprungCGHeightF;
  const double hR = c.unsprungCGHeightR;
  loads.Fx = fx[4] + fx[5] + fx[6] + fx[7];
  loads.Fy = fy[4] + fy[5] + fy[6] + fy[7];
  loads.Fz = fz[4] + fz[5] + fz[6] + fz[7];
  loads.Mx = (fy[4] + fy[5]) * hF + (fy[6] + fy[7]) * hR;
  loads.My = -(fx[4] + fx[5]) * hF - (fx[6] + fx[7]) * hR - (fz[4] + fz[5]) * a + (fz[6] + fz[7]) * b;
  loads.Mz = (fy[4] + fy[5]) * a - (fy[6] + fy[7]) * b;
}

bool SameBits(const double* a, const double* b, std::size_t n) noexcept {
  return std::memcmp(a, b, n * sizeof(double)) == 0;
}

}  // namespace

void CalcSprungMassLoads(const VerticalContext& c, double bank, double gradient, double ax, double ay,
                         double normalAccel, const CornerStateSet& set, LoadSet& loads) {
  SprungMassForces(c, RoadAt(bank, gradient), ax, ay, normalAccel, loads);
  SprungMassMoments(c, set, loads);
}

void CalcUnsprungMassLoads(const VerticalContext& c, double bank, double gradient, double ax, double ay,
                           double normalAccel, CornerStateSet& set, LoadSet& loads) {
  UnsprungMassLoads(c, RoadAt(bank, gradient), ax, ay, normalAccel, set, loads);
}

namespace {

/// Whether the row's state lies on a segment of the track, whose aero offsets then apply.
bool OnSegment(const VerticalContext& c, const StateRow& row) { return row[ch::QSEN] > 0.0 && c.track != nullptr; }

/// The aero offsets CzF, CzR and Cx of the row's segment.
std::array<double, 3> SegmentOffsets(const VerticalContext& c, const StateRow& row) {
  const auto segment = static_cast<int32_t>(std::lround(row[ch::QSEG]));
  return {c.track->SegmentOffsetCzF(segment), c.track->SegmentOffsetCzR(segment), c.track->SegmentOffsetCx(segment)};
}

/// CalcAeroLoads at the segment's aero offsets (CzF, CzR, Cx).
void AeroLoads(const VerticalContext& c, double airSpeed, double roll, const CornerStateSet& set,
               const std::array<double, 3>& offsets, LoadSet& loads, StateRow& row) {
  const double front = (set[ePosFL].RideHeight + set[ePosFR].RideHeight) / 2.0;
  const double rear = (set[ePosRL].RideHeight + set[ePosRR].RideHeight) / 2.0;
  row[ch::RH_F] = front;
  row[ch::RH_R] = rear;
  row[ch::SPA] = airSpeed;
  const double h = SprungCGHeight(c, front, rear);

  AeroCoeffs coeffs;
  c.aero->FindAeroCoeffs(front, rear, airSpeed, offsets[0], offsets[1], offsets[2], c.Vector(row), coeffs);
  AeroForces forces;
  c.aero->FindAeroForces(coeffs, airSpeed, forces);
  const double downforce = forces.Fz;

  loads.Fx = -forces.Fx;
  loads.Fy = -downforce * std::sin(roll);
  loads.Fz = downforce * std::cos(roll);
  loads.Mx = h * loads.Fy;
  loads.My = (c.massPropFront - coeffs.Balance / 100.0) * c.wheelbase * downforce;
  loads.Mz = 0.0;

  row[ch::Cd] = coeffs.Cx;
  row[ch::Cl] = coeffs.Cz;
  row[ch::Clf] = coeffs.CzF;
  row[ch::Clr] = coeffs.CzR;
  row[ch::PctF_ZA] = coeffs.Balance / 100.0;
  row[ch::L_D] = coeffs.LiftDrag;
  row[ch::XA] = loads.Fx;
  row[ch::ZA_T] = loads.Fz;
}

}  // namespace

void CalcAeroLoads(const VerticalContext& c, double airSpeed, double roll, const CornerStateSet& set, LoadSet& loads,
                   StateRow& row) {
  AeroLoads(c, airSpeed, roll, set, OnSegment(c, row) ? SegmentOffsets(c, row) : std::array<double, 3>{}, loads, row);
}

void CalcGenericLoads(const VerticalContext& c, LoadSet& loads, StateRow& row) {
  loads = LoadSet{};
  if (!c.chassisHook || c.generic == nullptr || c.generic->Library() == nullptr) return;
  std::array<double, 6> values{};
  if (!c.generic->Library()->CallChassisHook(c.Vector(row), values)) return;
  loads = LoadSet{values[0], values[1], values[2], values[3], values[4], values[5]};
}

namespace {

/// The anti-geometry lookups of the suspension, in the order TrialKeep keeps them.
enum AntiKind : std::size_t { kAntiRoll = 0, kAntiLift, kAntiDive, kAntiSquat, kAntiRise };

/// A corner's prepared page of one anti-geometry kind; null where it has none.
const MMaths::RowLookup* PreparedPage(const VerticalLookups::Corner& k, AntiKind kind) {
  const std::optional<CornerRackPart::AntiLookups>& anti = k.Rack().anti;
  if (!anti) return nullptr;
  if (kind == kAntiRoll) return &anti->roll;
  return kind == kAntiLift || kind == kAntiSquat ? &anti->liftOrSquat : &anti->diveOrRise;
}

/// The suspension's anti-geometry angles [deg] of one kind at each corner's strut length and the rack travel
/// (the front corners for lift and dive, the rear for squat and rise, all four for roll), from the state's keep
/// where it holds them at these inputs. `out` holds them when there is no keep.
const PositionValues& Links(const VerticalContext& c, double rackTravel, const TrialTables& t, AntiKind kind,
                            PositionValues& out) {
  const PositionValues& sl = *t.strutLength;
  TrialKeep* keep = t.keep;
  if (keep != nullptr) {
    const std::array<double, 5> inputs{sl[ePosFL], sl[ePosFR], sl[ePosRL], sl[ePosRR], rackTravel};
    if (!SameBits(inputs.data(), keep->linkInputs.data(), inputs.size())) {
      keep->linkInputs = inputs;
      keep->linkKnown = {};
    }
    if (keep->linkKnown[kind]) return keep->links[kind];
  }
  PositionValues& v = keep != nullptr ? keep->links[kind] : out;
  const Suspension& s = *c.suspension;
  // A corner whose geometry does not change with the rack travel has the pages prepared in the state's lookups.
  const VerticalLookups* const lookups =
      c.lookups != nullptr && c.lookups->ready && c.lookups->rackTravel == rackTravel ? c.lookups : nullptr;
  // Any other corner's pages are kept across states where the context keeps them.
  LinkPageKeep* const pages = c.linkPages != nullptr && !s.IsFixedCharacteristics() ? c.linkPages : nullptr;
  const auto angle = [&](int32_t i, double (Suspension::*own)(int32_t, double, double) const) {
    const MMaths::RowLookup* const page = lookups != nullptr ? PreparedPage(*lookups->corners[i], kind) : nullptr;
    if (page != nullptr) {
      v[i] = (*page)(sl[i]);
    } else if (pages != nullptr) {
      v[i] = pages->Angle(s, i, kind, sl[i], rackTravel);
    } else {
      v[i] = (s.*own)(i, sl[i], rackTravel);
    }
  };
  switch (kind) {
    case kAntiRoll:
      for (int32_t i = ePosFL; i <= ePosRR; ++i) angle(i, &Suspension::AntiRoll);
      break;
    case kAntiLift:
      for (int32_t i : {ePosFL, ePosFR}) angle(i, &Suspension::AntiLift);
      break;
    case kAntiDive:
      for (int32_t i : {ePosFL, ePosFR}) angle(i, &Suspension::AntiDive);
      break;
    case kAntiSquat:
      for (int32_t i : {ePosRL, ePosRR}) angle(i, &Suspension::AntiSquat);
      break;
    case kAntiRise:
      for (int32_t i : {ePosRL, ePosRR}) angle(i, &Suspension::AntiRise);
      break;
  }
  if (keep != nullptr) keep->linkKnown[kind] = true;
  return v;
}

/// Anti-roll angles [deg] and roll jacking forces [N] of the four corners.
void CalcAntiRollJacking(const VerticalContext& c, double front, double rear, double rhFL, double rhFR,
                         double rackTravel, const TrialTables& t, PositionValues& angle, PositionValues& jacking) {
  const PositionValues& fy = *t.forceY;
  if (c.fixedCharacteristics) {
    angle[ePosFL] = angle[ePosFR] = std::atan(RollCentreHeight(c, front, rear, ePosF) / (c.trackF / 2.0)) / kDegToRad;
    angle[ePosRL] = angle[ePosRR] = std::atan(RollCentreHeight(c, front, rear, ePosR) / (c.trackR / 2.0)) / kDegToRad;
  } else {
    const double rho = c.chassis->RollAngle(rhFL, rhFR);
    PositionValues own{};
    const PositionValues& anti = Links(c, rackTravel, t, kAntiRoll, own);
    angle[ePosFL] = anti[ePosFL] - rho;
    angle[ePosFR] = rho + anti[ePosFR];
    angle[ePosRL] = anti[ePosRL] - rho;
    angle[ePosRR] = rho + anti[ePosRR];
  }
  PositionValues tangent{};
  TanDegPair(angle[ePosFL], angle[ePosFR], tangent[ePosFL], tangent[ePosFR]);
  TanDegPair(angle[ePosRL], angle[ePosRR], tangent[ePosRL], tangent[ePosRR]);
  jacking[ePosFL] = -fy[ePosFL] * tangent[ePosFL];
  jacking[ePosFR] = fy[ePosFR] * tangent[ePosFR];
  jacking[ePosRL] = -fy[ePosRL] * tangent[ePosRL];
  jacking[ePosRR] = fy[ePosRR] * tangent[ePosRR];
}

/// Anti-pitch angles [deg] (anti-lift, anti-dive of the front corners, anti-squat, anti-rise of the rear)
/// and pitch jacking forces [N] of the four corners.
void CalcAntiPitchJacking(const VerticalContext& c, double front, double rear, double rackTravel,
                          const TrialTables& t, CornerStateSet& set, PositionValues& jacking) {
  const PositionValues& fx = *t.forceX;
  const PositionValues& br = *t.braking;
  jacking = PositionValues{};
  const double psi = c.chassis->PitchAngle(front, rear);
  PositionValues drive{};
  for (int32_t i = ePosFL; i <= ePosRR; ++i) drive[i] = fx[i] - br[i];

  PositionValues own{};
  for (int32_t i : {ePosFL, ePosFR}) set[i].AngleAntiLift = 0.0;
  if (drive[ePosFL] != 0.0 || drive[ePosFR] != 0.0) {
    const PositionValues& anti = Links(c, rackTravel, t, kAntiLift, own);
    for (int32_t i : {ePosFL, ePosFR}) set[i].AngleAntiLift = anti[i] + psi;
    PositionValues tangent{};
    TanDegPair(set[ePosFL].AngleAntiLift, set[ePosFR].AngleAntiLift, tangent[ePosFL], tangent[ePosFR]);
    for (int32_t i : {ePosFL, ePosFR}) jacking[i] -= drive[i] * tangent[i];
  }
  for (int32_t i : {ePosFL, ePosFR}) set[i].AngleAntiDive = 0.0;
  if (br[ePosFL] != 0.0 || br[ePosFR] != 0.0) {
    const PositionValues& anti = Links(c, rackTravel, t, kAntiDive, own);
    for (int32_t i : {ePosFL, ePosFR}) set[i].AngleAntiDive = anti[i] + psi;
    PositionValues tangent{};
    TanDegPair(set[ePosFL].AngleAntiDive, set[ePosFR].AngleAntiDive, tangent[ePosFL], tangent[ePosFR]);
    for (int32_t i : {ePosFL, ePosFR}) jacking[i] -= br[i] * tangent[i];
  }
  for (int32_t i : {ePosRL, ePosRR}) set[i].AngleAntiSquat = 0.0;
  if (drive[ePosRL] != 0.0 || drive[ePosRR] != 0.0) {
    const PositionValues& anti = Links(c, rackTravel, t, kAntiSquat, own);
    for (int32_t i : {ePosRL, ePosRR}) set[i].AngleAntiSquat = anti[i] - psi;
    PositionValues tangent{};
    TanDegPair(set[ePosRL].AngleAntiSquat, set[ePosRR].AngleAntiSquat, tangent[ePosRL], tangent[ePosRR]);
    for (int32_t i : {ePosRL, ePosRR}) jacking[i] += drive[i] * tangent[i];
  }
  for (int32_t i : {ePosRL, ePosRR}) set[i].AngleAntiRise = 0.0;
  if (br[ePosRL] != 0.0 || br[ePosRR] != 0.0) {
    const PositionValues& anti = Links(c, rackTravel, t, kAntiRise, own);
    for (int32_t i : {ePosRL, ePosRR}) set[i].AngleAntiRise = anti[i] - psi;
    PositionValues tangent{};
    TanDegPair(set[ePosRL].AngleAntiRise, set[ePosRR].AngleAntiRise, tangent[ePosRL], tangent[ePosRR]);
    for (int32_t i : {ePosRL, ePosRR}) jacking[i] += br[i] * tangent[i];
  }
}

}  // namespace

double LinkPageKeep::Angle(const Suspension& suspension, int32_t corner, std::size_t kind, double strutLength,
                           double rackTravel) {
  // The suspension's page of each kind, in TrialKeep's order.
  static constexpr std::array<int32_t, 5> kPages{eSVPageAntiRoll, eSVPageAntiLift, eSVPageAntiDive, eSVPageAntiSquat,
                                                 eSVPageAntiRise};
  const auto i = static_cast<std::size_t>(corner - ePosFL);
  if (!made_[i][kind]) {
    pages_[i][kind] = suspension.SuspVariable(corner).PageCellLookup(kPages[kind]);
    made_[i][kind] = true;
  }
  return pages_[i][kind](strutLength, rackTravel);
}

void CalcLinkLoads(const VerticalContext& c, double rackTravel, const TrialTables& t, CornerStateSet& set) {
  const double front = set[ePosF].RideHeight;
  const double rear = set[ePosR].RideHeight;
  PositionValues angle{};
  PositionValues roll{};
  CalcAntiRollJacking(c, front, rear, set[ePosFL].RideHeight, set[ePosFR].RideHeight, rackTravel, t, angle, roll);
  PositionValues pitch{};
  CalcAntiPitchJacking(c, front, rear, rackTravel, t, set, pitch);
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    set[i].AngleAntiRoll = angle[i];
    set[i].ForceLink = pitch[i] + roll[i];
  }
}

void CalcChassisLoads(const VerticalContext& c, const TrialInputs& in, const TrialTables& t, CornerStateSet& set,
                      LoadSet& loads, StateRow& row) {
  const double roll = (set[ePosFL].RideHeight - set[ePosFR].RideHeight) / c.trackF;
  LoadSet sprung;
  LoadSet unsprung;
  TrialKeep* keep = t.keep;
  const std::array<double, 5> mass{in.bank, in.gradient, in.ax, in.ay, in.normalAccel};
  if (keep != nullptr && keep->massKnown && SameBits(mass.data(), keep->massInputs.data(), mass.size())) {
    sprung.Fx = keep->sprungFx;
    sprung.Fy = keep->sprungFy;
    sprung.Fz = keep->sprungFz;
    SprungMassMoments(c, set, sprung);
    unsprung = keep->unsprung;
    for (int32_t i = ePosFL; i <= ePosRR; ++i) set[i].ForceUnspr = keep->unsprungFz[i];
  } else {
    const RoadTrig road = RoadAt(in.bank, in.gradient);
    SprungMassForces(c, road, in.ax, in.ay, in.normalAccel, sprung);
    SprungMassMoments(c, set, sprung);
    UnsprungMassLoads(c, road, in.ax, in.ay, in.normalAccel, set, unsprung);
    if (keep != nullptr) {
      keep->massKnown = true;
      keep->massInputs = mass;
      keep->sprungFx = sprung.Fx;
      keep->sprungFy = sprung.Fy;
      keep->sprungFz = sprung.Fz;
      keep->unsprung = unsprung;
      for (int32_t i = ePosFL; i <= ePosRR; ++i) keep->unsprungFz[i] = set[i].ForceUnspr;
    }
  }
  // The segment's aero offsets, from the state's keep where it holds them for the row's segment.
  std::array<double, 3> offsets{};
  if (OnSegment(c, row)) {
    const uint64_t segment = std::bit_cast<uint64_t>(row[ch::QSEG]);
    if (keep != nullptr && keep->offsetsKnown && keep->offsetsSegment == segment) {
      offsets = keep->offsets;
    } else {
      offsets = SegmentOffsets(c, row);
      if (keep != nullptr) {
        keep->offsetsKnown = true;
        keep->offsetsSegment = segment;
        keep->offsets = offsets;
      }
    }
  }
  LoadSet aero;
  AeroLoads(c, in.speed + in.headWind, roll, set, offsets, aero, row);
  LoadSet generic;
  CalcGenericLoads(c, generic, row);
  loads = sprung;
  loads += unsprung;
  loads += aero;
  loads += generic;
  CalcLinkLoads(c, in.rackTravel, t, set);
  row[ch::YG] = loads.Fy;
  row[ch::XG] = loads.Fx;
  row[ch::MXG] = loads.Mx / 1000.0;
  row[ch::MYG] = loads.My / 1000.0;
  row[ch::MZG] = loads.Mz / 1000.0;
}

}  // namespace velmora::MChassis
