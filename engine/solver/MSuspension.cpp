// The suspension corners of the vertical model.
#include "solver/MSuspension.h"

#include "solver/VerticalLookups.h"

#include <algorithm>
#include <cmath>

#include "foundation/EngineErrors.h"
#include "foundation/MServices.h"
#include "foundation/Positions.h"
#include "foundation/SecantSearch.h"
#include "platform/Error.h"
#include "suspension/CDSusStrut.h"
#include "suspension/Suspension.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora::MSuspension {

namespace {

constexpr const char* kAxleSource = "MSuspension.CalcAxleStates";
/// Settling tolerance of the corner measure and of the centre damper displacement [mm].
constexpr double kSettle = 0.02;
constexpr double kHubFirstStep = 2.0;      // [mm]
constexpr double kHubForceTolerance = 5.0;  // [N]
constexpr double kHubBracketTolerance = 0.01;  // [mm]
/// Ride-height change [mm] beyond which two solutions of a corner measure how far its hub follows the body.
constexpr double kFollowMeasured = 0.05;
constexpr double kOnDroopStop = 0.1;       // [mm]
constexpr double kOnBumpStop = 0.0001;     // [mm]

bool IsLeft(int32_t corner) { return corner == ePosFL || corner == ePosRL; }

/// The axle number in the text form that puts a space before a positive number.
const char* AxleText(int32_t axle) { return axle == ePosF ? " 1" : " 2"; }

}  // namespace

bool CheckAndFixWheelLift(const VerticalContext& c, double speed, double rackTravel, CornerStateSet& set,
                          StateRow& row) {
  try {
    std::array<bool, 8> lifted;  // corners 4 to 7
    if (c.lookups != nullptr && c.lookups->ServeLift(speed, rackTravel)) {
      // Every corner in turn, as on the components (a lift height looked up is kept for the state).
      const VerticalLookups& l = *c.lookups;
      lifted[ePosFL] = l.Lifted(ePosFL, set[ePosFL].RideHeight);
      lifted[ePosFR] = l.Lifted(ePosFR, set[ePosFR].RideHeight);
      lifted[ePosRL] = l.Lifted(ePosRL, set[ePosRL].RideHeight);
      lifted[ePosRR] = l.Lifted(ePosRR, set[ePosRR].RideHeight);
    } else {
      for (int32_t i = ePosFL; i <= ePosRR; ++i) {
        const CDSusStrut& strut = c.suspension->Strut(i);
        const double free = c.tyres->Tyres(i).LoadedRadius(speed, 0.0, c.suspension->CamberSetup(i), c.Vector(row));
        lifted[i] = set[i].RideHeight > free - strut.HubPositionFullDroop(rackTravel) - strut.RideHeightOffset();
      }
    }
    // As a rule no wheel hangs free: nothing to refuse or to hand over.
    if (!(lifted[ePosFL] || lifted[ePosFR] || lifted[ePosRL] || lifted[ePosRR])) return true;
    if ((lifted[ePosFL] && lifted[ePosFR]) || (lifted[ePosRL] && lifted[ePosRR])) return false;  // pitched over
    if ((lifted[ePosFL] && lifted[ePosRL]) || (lifted[ePosFR] && lifted[ePosRR])) return false;  // rolled over
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      if (!lifted[i]) continue;
      CornerState& other = set[MServices::OtherCornerOfAxle(i)];
      other.ForceLink += set[i].ForceLink;
      other.ForceUnspr += set[i].ForceUnspr;
      set[i].ForceLink = 0.0;
      set[i].ForceUnspr = 0.0;
      break;  // one corner per call
    }
    return true;
  } catch (const platform::Error& e) {
    if (e.Number() == err::kRunCancelled) throw;
    c.Log("An error occurred while checking for wheel lift", bku::logExceptionError);
    return false;
  }
}

namespace {

/// Whether a corner's last evaluation was made at this hub height with all else it depends on as it is now.
bool Holds(const VerticalLookups::Corner::Evaluation& m, double x, double rideHeight, double otherLength,
           const CornerState& me) {
  return m.valid && m.hubHeight == x && m.rideHeight == rideHeight && m.otherLength == otherLength &&
         m.forceLink == me.ForceLink && m.forceUnspr == me.ForceUnspr;
}

/// Gives a corner the results of its last evaluation again.
void Repeat(const VerticalLookups::Corner::Evaluation& m, CornerState& me, CornerState& axleEntry) {
  me.HubDisp = m.hubDisp;
  me.FVstrut = m.fVstrut;
  me.ForceARB = m.forceARB;
  axleEntry.ARBAngle = m.arbAngle;
  me.VStrutDisp = m.vStrutDisp;
  me.F3Spr = 0.0;
  me.InstallDisp = m.installDisp;
  me.TyreDisp = m.tyreDisp;
  me.LoadedRadius = m.loadedRadius;
  me.ForceTotal = m.forceTotal;
}

/// The rate [N/mm] of a corner's hub-search residual in hub height at a hub position [mm] and tyre deflection
/// [mm], from the hub's spring and the tyre as its lookups give them (the bar, which depends on the partner, left
/// out); 0 where the tyre carries nothing there.
double SeededRate(const VerticalLookups::Corner& k, double hub, double tyreDisp) {
  constexpr double kStep = 0.25;  // [mm] either side
  const double kt = (k.tyreForce.Aside(tyreDisp + kStep) - k.tyreForce.Aside(tyreDisp - kStep)) / (2.0 * kStep);
  if (!(kt > 0.0)) return 0.0;
  // Asides: the lookups' spans stay where the search's evaluations leave them.
  const double kh = std::fabs(k.wheelForce.Aside(k.strutLength.Aside(hub + kStep)) -
                              k.wheelForce.Aside(k.strutLength.Aside(hub - kStep))) /
                    (2.0 * kStep);
  const double ki = k.installationRate;
  return ki > 0.0 ? kh + kt * (1.0 + kh / ki) : kh + kt;
}

/// The hub height [mm] a corner's search starts from: the one it is given (`startHubHeight`, not 0), else, after an
/// earlier solution of the corner in the state, that solution's hub height moved as far as the hub followed the
/// ride height last time, else the hub's place under the body at its record's hub displacement. A corner that
/// carries no hub displacement yet starts from the hub's place at the strut's set-up length; one the state was given
/// (its seed's, at the seed's ride heights) starts there.
[[gnu::always_inline]] inline double HubSearchStart(const VerticalLookups::Corner& k, bool prepared,
                                                    double startHubHeight, double rideHeight, const CornerState& me) {
  double x = startHubHeight;
  if (x == 0.0) {
    if (prepared && k.solved)
      x = k.NextHubHeight(rideHeight);
    else
      x = rideHeight + k.offset + k.hubDroop + (prepared && me.HubDisp == 0.0 ? k.setupHubDisp : me.HubDisp);
  }
  return x;
}

/// Answers a corner asked again at `start` where nothing moved since its last evaluation (`memo`), which met the
/// tolerance: the search would stop at its first evaluation, answered from the last one (the bar binding it would
/// make first is the one that evaluation was made with). False where the search must run.
[[gnu::always_inline]] inline bool AnswerFromMemo(const VerticalLookups::Corner::Evaluation* memo, double start,
                                                  double rideHeight, double otherLength, CornerState& me,
                                                  CornerState& axleEntry) {
  if (!(memo != nullptr && Holds(*memo, start, rideHeight, otherLength, me) &&
        std::fabs(memo->residual) <= kHubForceTolerance))
    return false;
  Repeat(*memo, me, axleEntry);
  return true;
}

/// Records a corner's solution on the state's lookups, its hub height `x` [mm] found at `rideHeight` [mm]: the rate
/// [N/mm] its search ended with, its loads, how far the hub followed the ride height since its last solution, and
/// this solution.
[[gnu::always_inline]] inline void RecordSolution(const VerticalLookups::Corner& k, double x, double rideHeight,
                                                  double rate, const CornerState& me) {
  k.rate = rate;
  k.lastLoads = me.ForceLink + me.ForceUnspr;
  const double moved = rideHeight - k.lastRideHeight;
  if (k.solved && std::fabs(moved) > kFollowMeasured) k.follow = std::clamp((x - k.lastHubHeight) / moved, 0.0, 1.0);
  k.solved = true;
  k.lastHubHeight = x;
  k.lastRideHeight = rideHeight;
}

/// One corner's hub search on its lookups `k`: the state's prepared ones (`prepared`) or its own. `kPlain`: on the
/// prepared lookups with the memo in use, neither the centre spring nor the fixed characteristics taking part (the
/// search then tests none of them).
template <bool kPlain>
bool SolveCorner(const VerticalContext& c, int32_t corner, double startHubHeight, double rackTravel,
                 const VerticalLookups::Corner& k, bool prepared, CornerStateSet& set, StateRow& row,
                 std::string& status, AxleCounters* counters) {
  if constexpr (kPlain) prepared = true;
  const bool fixedCharacteristics = !kPlain && c.fixedCharacteristics;
  const Suspension& susp = *c.suspension;
  const int32_t otherCorner = MServices::OtherCornerOfAxle(corner);
  platform::DoubleArray& vector = c.Vector(row);
  double otherLength = 0.0;
  const double otherHubDisp = set[otherCorner].HubDisp;
  if (!fixedCharacteristics) {
    if (prepared) {
      const VerticalLookups::Corner& o = *c.lookups->corners[otherCorner];
      // A partner's hub where its last evaluation put it (the same hub position bit for bit) has that evaluation's
      // strut length.
      const VerticalLookups::Corner::Evaluation& p = o.last;
      const double at = o.hubDroop + otherHubDisp;
      otherLength = p.valid && p.hubHeight - p.rideHeight - o.offset == at ? p.length : o.strutLength(at);
    } else {
      const CDSusStrut& o = susp.Strut(otherCorner);
      otherLength = o.StrutLengthAtHubPosition(o.HubPositionFullDroop(rackTravel) + otherHubDisp, rackTravel);
    }
  }
  const double hubDroop = k.hubDroop;
  const double hubBump = k.hubBump;
  const double travel = hubBump - hubDroop;
  const double lengthMax = k.lengthMax;
  const double offset = k.offset;
  CornerState& me = set[corner];
  const double rideHeight = me.RideHeight;
  const double lower = hubDroop + rideHeight + offset;
  const double upper = hubBump + rideHeight + offset;
  const double rideHeightMin = -hubBump - offset;
  const double freeRadius = k.freeRadius;
  if (rideHeight <= rideHeightMin) {
    status = "CCS: FAILED because aaAxleState(anCorner).RideHeight < rh_min";
    return false;
  }
  const int32_t axle = corner <= ePosFR ? ePosF : ePosR;
  const int32_t otherAxle = axle == ePosF ? ePosR : ePosF;
  const int32_t first = axle == ePosF ? ePosFL : ePosRL;
  const int32_t second = first + 1;
  CornerState& axleEntry = set[axle];
  const CDSusStrut::StrutLengthLookup& strutLength = k.strutLength;
  const MMaths::RowLookup& wheelForce = k.wheelForce;
  const Suspension::AntiRollBarLookup& antiRollBar = k.antiRollBar;
  const Tyre::ForceLookup& tyreForce = k.tyreForce;
  // Not const: the evaluation takes it by value in both versions (a constant would need no capture in the plain one).
  bool centreEngages = !kPlain && (!prepared || c.lookups->centreEngages[axle]);
  // An evaluation depends on nothing but its hub height, the ride height, the partner's strut length and the
  // link and unsprung loads, unless the centre spring (the other corners' and the other axle's state) or the
  // fixed characteristics (the axle's hub displacements) take part.
  VerticalLookups::Corner::Evaluation* const memo =
      kPlain || (prepared && !centreEngages && !fixedCharacteristics) ? &k.last : nullptr;

  // The hub search: Newton steps on the corner's rate as the last solution of this state measured it (the
  // hub force rises and the tyre force falls with the hub height), kept inside a bracket once it has one.
  double x = HubSearchStart(k, prepared, startHubHeight, rideHeight, me);
  if (counters != nullptr) ++counters->cornerSolutions;
  MMaths::SecantSearch search;
  search.slope = prepared ? k.rate : 0.0;
  // A corner's first search from the hub the state was given has no rate measured yet: where its start misses, it
  // takes one from the corner's spring and tyre there (the first evaluation's tyre deflection).
  bool rateWanted = prepared && !k.solved && k.hubSeeded;
  bool found = false;
  const double start = std::clamp(x, lower, upper);
  if (AnswerFromMemo(memo, start, rideHeight, otherLength, me, axleEntry)) {
    x = start;
    found = true;
  } else {
    const Suspension::AntiRollBarLookup::Binding bar = antiRollBar.Bind(otherLength);

    // The numbers and flags it reads are taken into it by value (each read is then one load, not two); the
    // corner states it writes and the lookups it asks stay references.
    const auto evaluate = [&, lower, upper, memo, rideHeight, otherLength, otherHubDisp, counters, offset, hubDroop,
                           corner, first, second, lengthMax, centreEngages, axle, otherAxle, rackTravel, freeRadius,
                           travel, bar](double& x) {
      x = std::clamp(x, lower, upper);
      if ((kPlain || memo != nullptr) && Holds(*memo, x, rideHeight, otherLength, me)) {
        Repeat(*memo, me, axleEntry);
        return memo->residual;
      }
      if (counters != nullptr) ++counters->cornerEvaluations;
      // The strut length and its wheel force depend on the hub alone: where only the partner or the loads moved
      // since the corner's last evaluation (the same hub height and ride height), they are that evaluation's.
      double length;
      if ((kPlain || memo != nullptr) && memo->valid && memo->hubHeight == x && memo->rideHeight == rideHeight) {
        length = memo->length;
        me.HubDisp = memo->hubDisp;
        me.FVstrut = memo->fVstrut;
      } else {
        const double hub = x - rideHeight - offset;
        length = strutLength(hub);
        me.HubDisp = std::max(hub - hubDroop, 0.0);
        me.FVstrut = wheelForce(length);
      }
      const double left = IsLeft(corner) ? length : otherLength;
      const double right = IsLeft(corner) ? otherLength : length;
      const double dispFirst = !kPlain && fixedCharacteristics ? set[first].HubDisp : 0.0;
      const double dispSecond = !kPlain && fixedCharacteristics ? set[second].HubDisp : 0.0;
      me.ForceARB = antiRollBar(bar, dispFirst, dispSecond, axleEntry.ARBAngle, vector, left, right);
      me.VStrutDisp = lengthMax - length;
      const double centre =
          kPlain || !centreEngages ? 0.0
                         : susp.ForceCentreSpring(axle, set[first].VStrutDisp, set[second].VStrutDisp,
                                                  set[otherAxle].CentreDisp, false, axleEntry.CentreDisp);
      // Without a centre force there is nothing to carry to the wheel (and no velocity ratio to look up).
      me.F3Spr = centre != 0.0 ? centre / susp.VelRatio(length, rackTravel, corner) : 0.0;
      const double hubForce = me.ForceARB + me.FVstrut + me.F3Spr + me.ForceLink + me.ForceUnspr;
      me.InstallDisp = k.installationRate == 0 ? 0.0 : hubForce / k.installationRate;  // InstallationDeflection
      const double contact = x + me.InstallDisp;
      me.TyreDisp = freeRadius - contact;
      me.LoadedRadius = freeRadius < contact ? freeRadius : contact;
      me.ForceTotal = tyreForce(me.TyreDisp);
      double r = hubForce - me.ForceTotal;
      if (std::fabs(me.HubDisp) < kOnDroopStop && r > 0.0) r = 0.0;         // resting on the droop stop
      if (std::fabs(me.HubDisp - travel) < kOnBumpStop && r < 0.0) r = 0.0;  // resting on the bump stop
      if (rateWanted) {
        rateWanted = false;
        if (std::fabs(r) > kHubForceTolerance) search.slope = SeededRate(k, x - rideHeight - offset, me.TyreDisp);
      }
      if (kPlain || memo != nullptr)
        *memo = {true,          x,          rideHeight, otherLength, otherHubDisp,       me.ForceLink,
                 me.ForceUnspr, me.HubDisp, length,     me.FVstrut,  me.ForceARB,        axleEntry.ARBAngle,
                 me.VStrutDisp, me.InstallDisp, me.TyreDisp, me.LoadedRadius, me.ForceTotal, r};
      return r;
    };

    search.xTolerance = kHubBracketTolerance;
    search.fTolerance = kHubForceTolerance;
    search.firstStep = kHubFirstStep;
    search.slopeSign = 1.0;
    search.maxSteps = kHubSearchSteps;
    found = MMaths::SecantRoot(search, x, [&](double& at, double& r) {
      r = evaluate(at);
      return true;
    });
  }
  if (prepared) k.predicted = false;
  if (prepared && found) RecordSolution(k, x, rideHeight, search.slope, me);
  return found;
}

/// The state's prepared lookups of a corner where they serve its solutions at this speed, rack travel and camber
/// with this tyre; null otherwise.
const VerticalLookups::Corner* ServedCorner(const VerticalContext& c, int32_t corner, double speed, double rackTravel,
                                            double camber, const Tyre& tyre) {
  if (c.lookups == nullptr || !c.lookups->Serve(corner, speed, rackTravel, camber, tyre)) return nullptr;
  return &*c.lookups->corners[corner];
}

/// A corner's solution on lookups of its own, prepared for it (out of line: the served solutions of the axle
/// searches stay free of the lookups' room on their stack).
[[gnu::noinline]] bool SolveCornerOnOwn(const VerticalContext& c, int32_t corner, double speed, double startHubHeight,
                                        double camber, double rackTravel, const Tyre& tyre, CornerStateSet& set,
                                        StateRow& row, std::string& status, AxleCounters* counters) {
  const VerticalLookups::Corner own(c, corner, tyre, speed, camber, rackTravel, c.Vector(row));
  return SolveCorner<false>(c, corner, startHubHeight, rackTravel, own, false, set, row, status, counters);
}

/// Whether a corner's searches on the state's lookups keep their memo: neither the centre spring of its axle nor
/// the fixed characteristics take part.
bool MemoInUse(const VerticalContext& c, int32_t axle) {
  return c.lookups != nullptr && !c.fixedCharacteristics && !c.lookups->centreEngages[axle];
}

/// A corner's solution from a hub start. The rack travel, speed, camber and the partner's strut length hold
/// through the search: the travel limits, the free radius and the table lookups of the evaluations are the
/// state's prepared ones where they serve the corner (`served`, found beforehand by ServedCorner), or are
/// prepared here for this solution (null). `memo`: MemoInUse for the corner's axle.
bool SolveCornerOn(const VerticalContext& c, int32_t corner, double speed, double startHubHeight, double camber,
                   double rackTravel, const Tyre& tyre, const VerticalLookups::Corner* served, bool memo,
                   CornerStateSet& set, StateRow& row, std::string& status, AxleCounters* counters) {
  if (served != nullptr) {
    if (memo)
      return SolveCorner<true>(c, corner, startHubHeight, rackTravel, *served, true, set, row, status, counters);
    return SolveCorner<false>(c, corner, startHubHeight, rackTravel, *served, true, set, row, status, counters);
  }
  return SolveCornerOnOwn(c, corner, speed, startHubHeight, camber, rackTravel, tyre, set, row, status, counters);
}

}  // namespace

bool CalcCornerState3(const VerticalContext& c, int32_t corner, double speed, double startHubHeight, double camber,
                      double rackTravel, const Tyre& tyre, CornerStateSet& set, StateRow& row, std::string& status,
                      AxleCounters* counters) {
  return SolveCornerOn(c, corner, speed, startHubHeight, camber, rackTravel, tyre,
                       ServedCorner(c, corner, speed, rackTravel, camber, tyre),
                       MemoInUse(c, corner <= ePosFR ? ePosF : ePosR), set, row, status, counters);
}

namespace {

/// Puts a corner's hub (`HubDisp`) where its next hub search in the state starts: the hub height of its last
/// solution moved as far as the hub followed the ride height then; before any solution, a hub that carries
/// no displacement at its place at the strut's set-up length. Only on the state's lookups of the corner (`served`).
void PlaceHubForSearch(const VerticalLookups::Corner* served, int32_t corner, CornerStateSet& set) {
  if (served == nullptr) return;
  const VerticalLookups::Corner& k = *served;
  CornerState& s = set[corner];
  if (!k.solved) {
    if (s.HubDisp == 0.0) s.HubDisp = k.setupHubDisp;
    return;
  }
  const double hub = k.NextHubHeight(s.RideHeight) - s.RideHeight - k.offset;
  s.HubDisp = std::clamp(hub - k.hubDroop, 0.0, k.hubBump - k.hubDroop);
}

/// Predicts where both hubs of an axle settle at their new ride heights and loads, from their last solutions
/// and their stiffnesses: each hub search's residual moves with its own hub, with both ride heights (the
/// spring and the bar) and with the partner's hub (the bar) as the stiffnesses say, and the two residuals
/// vanish together. Nothing is predicted before both corners have been solved and measured.
void PredictAxle(const VerticalContext& c, int32_t first, int32_t second, const CornerStateSet& set) {
  if (c.lookups == nullptr || !c.lookups->ready) return;
  const VerticalLookups::Corner& p = *c.lookups->corners[first];
  const VerticalLookups::Corner& q = *c.lookups->corners[second];
  p.predicted = q.predicted = false;
  if (!p.solved || !q.solved || !p.stiffnessKnown || !q.stiffnessKnown) return;
  if (!(p.rate > 0.0) || !(q.rate > 0.0)) return;
  const double rp = set[first].RideHeight - p.lastRideHeight;
  const double rq = set[second].RideHeight - q.lastRideHeight;
  const double fp = set[first].ForceLink + set[first].ForceUnspr - p.lastLoads;
  const double fq = set[second].ForceLink + set[second].ForceUnspr - q.lastLoads;
  // rate·Δx − m·bar·Δx' = m (hub·Δrh − bar·Δrh' − Δload), for each corner against its partner (').
  const double a11 = p.rate;
  const double a12 = -p.installationFactor * p.barRate;
  const double a21 = -q.installationFactor * q.barRate;
  const double a22 = q.rate;
  const double b1 = p.installationFactor * (p.hubRate * rp - p.barRate * rq - fp);
  const double b2 = q.installationFactor * (q.hubRate * rq - q.barRate * rp - fq);
  const double det = a11 * a22 - a12 * a21;
  if (!(det > 0.0) || !std::isfinite(det)) return;
  const double xp = (b1 * a22 - a12 * b2) / det;
  const double xq = (a11 * b2 - a21 * b1) / det;
  if (!std::isfinite(xp) || !std::isfinite(xq)) return;
  p.predictedHubHeight = p.lastHubHeight + xp;
  q.predictedHubHeight = q.lastHubHeight + xq;
  p.predicted = q.predicted = true;
}

/// Answers a corner solved before in an axle's passes from its last evaluation where its next hub search would
/// stop there at once, as that search would answer (true); false where the search must run. Through the passes
/// the ride heights and loads hold and a search starts where the corner's last solution ended, so the search
/// stops at once where that solution's evaluation met the tolerance against the partner's hub where it is now:
/// the same hub displacement gives the same strut length bit for bit, which is not looked up again. Only on the
/// state's lookups of the corner (`k`) with their memo in use (`memo`), for a corner solved in an earlier pass of
/// the same passes.
///
/// What that earlier pass left holds without a test: it solved the corner on these lookups with the memo (a
/// search that fails ends the passes), and a solution on the memo gives it an evaluation (`valid`), made at the
/// corner's ride height, link and unsprung loads as they were then, and marks the corner solved, not predicted,
/// at that ride height (`lastRideHeight`). Nothing in the passes moves a ride height or a load, nor predicts a
/// hub (PredictAxle runs before them), so the evaluation's ride height and loads are the corner's now and its
/// last solution's. The solution's hub height (`lastHubHeight`) is the evaluation's too: a search that finds its
/// root ends where it evaluated last (SecantRoot), and one answered from the memo at once ends where the memo
/// was made. Left to test: the partner's hub and the evaluation's residual (a search may end on its bracket).
[[gnu::always_inline]] inline bool RepeatInPasses(const VerticalLookups::Corner* k, bool memo, int32_t corner,
                                                  CornerStateSet& set, AxleCounters* counters) {
  if (k == nullptr || !memo) return false;
  const VerticalLookups::Corner::Evaluation& m = k->last;
  // The partner's hub first: where the search must run, it has moved as a rule.
  if (m.otherHubDisp != set[MServices::OtherCornerOfAxle(corner)].HubDisp ||
      !(std::fabs(m.residual) <= kHubForceTolerance))
    return false;
  Repeat(m, set[corner], set[corner <= ePosFR ? ePosF : ePosR]);
  if (counters != nullptr) ++counters->cornerSolutions;
  return true;
}

}  // namespace

bool CalcAxleStates(const VerticalContext& c, double speed, const PositionValues& camber, double rackTravel,
                    CornerStateSet& set, StateRow& row, std::string& status, AxleCounters* counters) {
  try {
    if (!CheckAndFixWheelLift(c, speed, rackTravel, set, row)) return false;
    for (int32_t round = 1;; ++round) {
      if (round > kCentreRoundLimit)
        platform::Raise(err::kDerivedTablesFailed, kAxleSource,
                        "Excessive iteration while trying to settle the centre springs");
      const double centreF = set[ePosF].CentreDisp;
      const double centreR = set[ePosR].CentreDisp;
      for (int32_t axle : {ePosF, ePosR}) {
        const int32_t left = axle == ePosF ? ePosFL : ePosRL;
        const int32_t right = left + 1;
        const bool leftFirst = set[ePosT].LateralAccel >= 0.0;
        const int32_t first = leftFirst ? left : right;
        const int32_t second = leftFirst ? right : left;
        const Tyre& tyreFirst = c.tyres->Tyres(first);
        const Tyre& tyreSecond = c.tyres->Tyres(second);
        // Every pass asks both corners at the same speed, rack travel and cambers: whether the state's lookups
        // serve them is found once.
        const VerticalLookups::Corner* const lookupsFirst =
            ServedCorner(c, first, speed, rackTravel, camber[first], tyreFirst);
        const VerticalLookups::Corner* const lookupsSecond =
            ServedCorner(c, second, speed, rackTravel, camber[second], tyreSecond);
        // The first corner is solved against the second's hub where the second's own search will start.
        PredictAxle(c, first, second, set);
        PlaceHubForSearch(lookupsSecond, second, set);
        // From the second pass on, a corner whose search would stop at once is answered without one.
        const bool memo = MemoInUse(c, axle);
        double previousFirst = 0.0;
        double previousSecond = 0.0;
        for (int32_t pass = 1;; ++pass) {
          if (pass > kAxlePassLimit)
            platform::Raise(err::kDerivedTablesFailed, kAxleSource,
                            std::string("Excessive iteration while trying to find the suspension state for ") +
                                AxleText(axle));
          if (!(pass > 1 && RepeatInPasses(lookupsFirst, memo, first, set, counters)) &&
              !SolveCornerOn(c, first, speed, 0.0, camber[first], rackTravel, tyreFirst, lookupsFirst, memo, set,
                             row, status, counters))
            return false;
          const double measureFirst = set[first].LoadedRadius - set[first].InstallDisp;
          const double changeFirst = previousFirst - measureFirst;
          previousFirst = measureFirst;
          if (std::fabs(changeFirst) < kSettle && changeFirst != 0.0) break;
          if (!(pass > 1 && RepeatInPasses(lookupsSecond, memo, second, set, counters)) &&
              !SolveCornerOn(c, second, speed, 0.0, camber[second], rackTravel, tyreSecond, lookupsSecond, memo,
                             set, row, status, counters))
            return false;
          const double measureSecond = set[second].LoadedRadius - set[second].InstallDisp;
          const double changeSecond = previousSecond - measureSecond;
          previousSecond = measureSecond;
          if (std::fabs(changeFirst) <= kSettle && std::fabs(changeSecond) <= kSettle) break;
        }
        CornerState& sum = set[axle];
        sum.ForceARB = set[left].ForceARB + set[right].ForceARB;
        sum.F3Spr = set[left].F3Spr + set[right].F3Spr;
        sum.FVstrut = set[left].FVstrut + set[right].FVstrut;
        sum.ForceTotal = set[left].ForceTotal + set[right].ForceTotal;
      }
      if (!c.centreSpringHook) return true;
      if (std::fabs(set[ePosF].CentreDisp - centreF) <= kSettle && std::fabs(set[ePosR].CentreDisp - centreR) <= kSettle)
        return true;
    }
  } catch (const platform::Error& e) {
    if (e.Number() != err::kRunCancelled) c.Log("There was an error while finding the axle state", bku::logException);
    throw;
  }
}

}  // namespace velmora::MSuspension
