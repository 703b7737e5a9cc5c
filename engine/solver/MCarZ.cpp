// The vertical state of the car and its transfer-state equilibrium.
#include "solver/MCarZ.h"

#include "solver/VerticalLookups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/EngineErrors.h"
#include "foundation/Positions.h"
#include "foundation/SecantSearch.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/Suspension.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

namespace velmora::MCarZ {

namespace {

/// Passes of the equilibrium loop at the first tolerance, and passes added with each doubling.
constexpr int32_t kFirstPassLimit = 50;
constexpr int32_t kPassesPerAdjustment = 10;
/// First ride-height tolerance of the settling test [mm].
constexpr double kFirstTolerance = 0.1;

constexpr double ResidualTolerance(EEquilibrium kind) {
  switch (kind) {
    case EEquilibrium::Heave: return 5.0;     // [N]
    case EEquilibrium::Roll: return 5000.0;   // [N·mm]
    case EEquilibrium::Pitch: return 10000.0; // [N·mm]
  }
  return 0.0;
}

const char* FailureText(EEquilibrium kind) {
  switch (kind) {
    case EEquilibrium::Heave: return "There was an error calculating an equilibrium heave position";
    case EEquilibrium::Roll: return "There was a problem calculating an equilibrium roll position";
    case EEquilibrium::Pitch: return "There was a problem calculating an equilibrium pitch position";
  }
  return "";
}

/// The residual of an equilibrium: the load on the body less what the four corners carry.
double Residual(EEquilibrium kind, const VerticalContext& c, const LoadSet& loads, const CornerStateSet& w) {
  const double zFL = w[ePosFL].ForceTotal;
  const double zFR = w[ePosFR].ForceTotal;
  const double zRL = w[ePosRL].ForceTotal;
  const double zRR = w[ePosRR].ForceTotal;
  switch (kind) {
    case EEquilibrium::Heave: return loads.Fz - (zFL + zFR + zRL + zRR);
    case EEquilibrium::Roll: return loads.Mx - ((zFR - zFL) * c.trackF / 2.0 + (zRR - zRL) * c.trackR / 2.0);
    case EEquilibrium::Pitch:
      return loads.My - ((zRL + zRR) * c.wheelbase * c.massPropFront -
                         (zFL + zFR) * c.wheelbase * (1.0 - c.massPropFront));
  }
  return 0.0;
}

/// The ride heights of positions 1 to 7: the attitude of a trial.
using Attitude = std::array<double, 8>;

// The short loops of fixed length over the positions and the three residuals run at every trial and coupled step:
// they are written out whole (unroll).
void TakeAttitude(const CornerStateSet& set, Attitude& a) {
#pragma GCC unroll 7
  for (int32_t p = ePosF; p <= ePosRR; ++p) a[p] = set[p].RideHeight;
}

void PutAttitude(const Attitude& a, CornerStateSet& set) {
#pragma GCC unroll 7
  for (int32_t p = ePosF; p <= ePosRR; ++p) set[p].RideHeight = a[p];
}

/// The state's tables, with what its trials share kept in its prepared lookups (when it has them).
MChassis::TrialTables TablesOf(const VerticalContext& c, const VerticalStateInputs& t) {
  return MChassis::TrialTables{&t.strutLength, &t.forceX, &t.forceY, &t.braking,
                               c.lookups != nullptr ? &c.lookups->chassis : nullptr};
}

}  // namespace

void CopyStartCornerStates(CornerStateSet& work, const CornerStateSet& start) {
#pragma GCC unroll 8
  for (std::size_t p = 0; p < work.size(); ++p) {
    const CornerState& s = start[p];
    CornerState& w = work[p];
    w.RideHeight = s.RideHeight;
    w.HubDisp = s.HubDisp;
    w.TyreDisp = s.TyreDisp;
    w.InstallDisp = s.InstallDisp;
    w.LoadedRadius = s.LoadedRadius;
    w.ForceARB = s.ForceARB;
    w.F3Spr = s.F3Spr;
    w.FVstrut = s.FVstrut;
    w.ForceTotal = s.ForceTotal;
    w.ForceLink = s.ForceLink;
    w.ForceUnspr = s.ForceUnspr;
    w.LateralAccel = s.LateralAccel;
  }
}

bool RideHeightsSettled(double tolerance, const CornerStateSet& heave, const CornerStateSet& roll,
                        const CornerStateSet& pitch) {
  double toRoll = 0.0;
  double toPitch = 0.0;
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    toRoll += std::fabs(heave[i].RideHeight - roll[i].RideHeight);
    toPitch += std::fabs(heave[i].RideHeight - pitch[i].RideHeight);
  }
  return toRoll <= 4.0 * tolerance && toPitch <= 4.0 * tolerance;
}

bool CalcEquilibrium(EEquilibrium kind, const VerticalContext& c, const MChassis::TrialInputs& in,
                     const VerticalStateInputs& tables, CornerStateSet& work, StateRow& row, int32_t& steps,
                     VerticalCounters* counters, double* rate) {
  steps = 0;
  try {
    const EquilibriumSettings settings;
    MMaths::SecantSearch search;
    search.xTolerance = settings.xTolerance;
    search.fTolerance = ResidualTolerance(kind);
    search.firstStep = settings.firstStep;
    search.slopeSign = -1.0;  // moving the body down, rolling or pitching it loads the corners it moves towards
    search.maxStep = settings.maxStep;
    search.maxSteps = c.equilibriumLoops;
    search.slope = rate != nullptr ? *rate : 0.0;
    const MChassis::TrialTables t = TablesOf(c, tables);
    double xRef = 0.0;
    Attitude good{};  // the attitude of the last trial whose corners were solved
    TakeAttitude(work, good);
    LoadSet loads;
    // A trial at x: its increment measured from the last good trial, whose attitude the corners hold.
    const auto trial = [&](double& x, double& f) {
      const double increment = x - xRef;
      switch (kind) {
        case EEquilibrium::Heave: MChassis::DisplaceCorners(c, increment, 0.0, 0.0, work); break;
        case EEquilibrium::Roll: MChassis::DisplaceCorners(c, 0.0, increment / c.trackF, 0.0, work); break;
        case EEquilibrium::Pitch: MChassis::DisplaceCorners(c, 0.0, 0.0, increment / c.wheelbase, work); break;
      }
      if (counters != nullptr) ++counters->trials;
      MChassis::CalcChassisLoads(c, in, t, work, loads, row);
      std::string status;
      if (!MSuspension::CalcAxleStates(c, in.speed, tables.camber, in.rackTravel, work, row, status,
                                       counters != nullptr ? &counters->axle : nullptr)) {
        PutAttitude(good, work);  // the next increment is measured from the last good trial
        return false;
      }
      f = Residual(kind, c, loads, work);
      xRef = x;
      TakeAttitude(work, good);
      return true;
    };
    double x = 0.0;
    const bool found = MMaths::SecantRoot(search, x, trial);
    steps = search.steps;
    if (rate != nullptr) *rate = search.slope;
    return found;
  } catch (const platform::Error& e) {
    if (e.Number() == err::kRunCancelled) throw;
    c.Log(FailureText(kind), bku::logExceptionError);
    return false;
  }
}

namespace {

/// The three residuals of an attitude (heave [N], roll and pitch [N·mm]) and their tolerances.
using Residuals = std::array<double, 3>;
constexpr Residuals kResidualTolerance = {ResidualTolerance(EEquilibrium::Heave), ResidualTolerance(EEquilibrium::Roll),
                                      ResidualTolerance(EEquilibrium::Pitch)};
/// Increments [mm] of a trial from the attitude of the last good one: heave, roll at the front track,
/// pitch at the wheelbase; the step by which each column of the coupled rates is measured.
constexpr double kRateStep = 1.0;
/// Longest increment [mm] of a step after which the corners' rates are taken again (after a shorter one the
/// rates are corrected from the step itself).
constexpr double kRatesRefreshStep = 2.0;
/// Times a coupled step is halved when its corners cannot be solved.
constexpr int32_t kStepHalvings = 4;
/// How far a roll moment must pass the most the corners' loads can resist at the tracks before no attitude is
/// taken to balance it (the loads move a little with the attitude: the aero loads, the centre of mass's height).
constexpr double kOverturnMargin = 1.5;

/// The margin at a coupled step's trial whose corners were solved, after a first trial whose corners were solved too:
/// the body then sits on its springs under about the loads of any balance, and they move much less from there (the
/// roll moment over the vertical load by under 5 % on to the balance in every state that balances), where from the
/// first trial's attitude, a seed's or the static one, a fast state's downforce may still grow by a tenth.
constexpr double kOverturnMarginSolved = 1.1;

/// Whether the loads roll the body beyond any balance by `margin`: the corners, carrying no more than the vertical
/// load in all and none of them pulling, resist no more roll moment than all of it at the wider track's half.
bool Overturning(const VerticalContext& c, const LoadSet& loads, double margin = kOverturnMargin) {
  const double arm = std::max(c.trackF, c.trackR) / 2.0;
  return std::fabs(loads.Mx) > margin * arm * std::max(loads.Fz, 0.0);
}

bool WithinTolerance(const Residuals& f) {
#pragma GCC unroll 3
  for (std::size_t k = 0; k < 3; ++k)
    if (!(std::fabs(f[k]) <= kResidualTolerance[k])) return false;
  return true;
}

/// The longest a coupled step may grow to [mm], four times the first longest: a state seeded from one cornering the
/// other way rolls the body some 50 mm.
constexpr double kLongestCoupledStep = 48.0;

/// Size of the residuals (ResidualSize) above which a coupled step that leaves them larger is halved: about ten
/// tolerances. Nearer the balance the corners' own tolerances make the residuals move by about as much from trial to
/// trial whatever the step, and the next full step is taken.
constexpr double kSwingSize = 100.0;

/// The size of an attitude's residuals: the sum of their squares, each in its tolerances.
double ResidualSize(const Residuals& f) {
  double size = 0.0;
#pragma GCC unroll 3
  for (std::size_t k = 0; k < 3; ++k) size += (f[k] / kResidualTolerance[k]) * (f[k] / kResidualTolerance[k]);
  return size;
}

}  // namespace

bool NewtonStep(const EquilibriumRates& jacobian, const std::array<double, 3>& f, std::array<double, 3>& d) {
  // Gaussian elimination with partial pivoting on the 3 × 3 system (rows: residuals, columns: increments). The
  // loops are short and of fixed length and run once or more each coupled step: they are written out whole.
  std::array<std::array<double, 4>, 3> a{};
  double scale = 0.0;
#pragma GCC unroll 3
  for (std::size_t r = 0; r < 3; ++r) {
#pragma GCC unroll 3
    for (std::size_t k = 0; k < 3; ++k) {
      a[r][k] = jacobian[r][k] / kResidualTolerance[r];
      scale = std::max(scale, std::fabs(a[r][k]));
    }
    a[r][3] = -f[r] / kResidualTolerance[r];
  }
  if (!(scale > 0.0) || !std::isfinite(scale)) return false;
#pragma GCC unroll 3
  for (std::size_t k = 0; k < 3; ++k) {
    std::size_t pivot = k;
#pragma GCC unroll 3
    for (std::size_t r = k + 1; r < 3; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[pivot][k])) pivot = r;
    if (!(std::fabs(a[pivot][k]) > 1e-9 * scale)) return false;
    std::swap(a[k], a[pivot]);
#pragma GCC unroll 3
    for (std::size_t r = k + 1; r < 3; ++r) {
      const double m = a[r][k] / a[k][k];
      // The column being eliminated is left as it stands: neither the pivots nor the back-substitution read it.
#pragma GCC unroll 4
      for (std::size_t j = k + 1; j < 4; ++j) a[r][j] -= m * a[k][j];
    }
  }
#pragma GCC unroll 3
  for (std::size_t k = 3; k-- > 0;) {
    double v = a[k][3];
#pragma GCC unroll 3
    for (std::size_t j = k + 1; j < 3; ++j) v -= a[k][j] * d[j];
    d[k] = v / a[k][k];
  }
  return std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]);
}

bool CornerRates(const VerticalContext& c, const CornerStateSet& set, EquilibriumRates& jacobian) {
  if (c.lookups == nullptr || !c.lookups->ready) return false;
  constexpr double kStep = 0.25;  // [mm] either side of the tyre's deflection and the hub's position
  // Each corner's rate in ride height as the body heaves or pitches (both wheels of an axle moving
  // together: the anti-roll bar carries nothing) and as it rolls (the wheels moving apart: the bar's own-side
  // rate, the hub search's rate less the spring's, counted again for the partner's opposite move).
  std::array<double, 8> together{};
  std::array<double, 8> apart{};
#pragma GCC unroll 4
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    const VerticalLookups::Corner& k = *c.lookups->corners[i];
    if (!k.solved) return false;
    const double d = set[i].TyreDisp;
    const double kt = (k.tyreForce.Aside(d + kStep) - k.tyreForce.Aside(d - kStep)) / (2.0 * kStep);
    if (!(kt > 0.0)) continue;  // a wheel in the air carries nothing whatever the ride height
    const double ki = k.installationRate;
    double compliance = 1.0 / kt;
    if (ki > 0.0) compliance += 1.0 / ki;
    const double h = k.hubDroop + set[i].HubDisp;
    // Asides: the lookups' spans stay where the corner's solution left them, for the hub searches that follow.
    const double spring = std::fabs(k.wheelForce.Aside(k.strutLength.Aside(h + kStep)) -
                                    k.wheelForce.Aside(k.strutLength.Aside(h - kStep))) /
                          (2.0 * kStep);
    // The hub search's rate = kh + kt (1 + kh / ki), kh the hub's own rate (spring and bar).
    const double kh = ki > 0.0 ? (k.rate - kt) / (1.0 + kt / ki) : k.rate - kt;
    const double bar = std::isfinite(kh) ? std::max(kh - spring, 0.0) : 0.0;
    k.stiffnessKnown = std::isfinite(kh) && kh > 0.0;
    k.hubRate = kh;
    k.barRate = bar;
    k.installationFactor = ki > 0.0 ? 1.0 + kt / ki : 1.0;
    const auto series = [&](double hub) { return hub > 0.0 ? 1.0 / (compliance + 1.0 / hub) : 1.0 / compliance; };
    together[i] = series(spring);
    apart[i] = series(spring + 2.0 * bar);
  }
  const double front = 1.0 - c.massPropFront;
  // Ride-height change of each corner per mm of each increment, and each corner load's arm in each residual.
  const double rollR = c.trackR / c.trackF / 2.0;
  const std::array<std::array<double, 3>, 8> move = {{{}, {}, {}, {},
                                                      {-1.0, 0.5, 0.5}, {-1.0, -0.5, 0.5},
                                                      {-1.0, rollR, -0.5}, {-1.0, -rollR, -0.5}}};
  const std::array<std::array<double, 3>, 8> arm = {{{}, {}, {}, {},
                                                     {-1.0, c.trackF / 2.0, c.wheelbase * front},
                                                     {-1.0, -c.trackF / 2.0, c.wheelbase * front},
                                                     {-1.0, c.trackR / 2.0, -c.wheelbase * c.massPropFront},
                                                     {-1.0, -c.trackR / 2.0, -c.wheelbase * c.massPropFront}}};
#pragma GCC unroll 3
  for (std::size_t r = 0; r < 3; ++r)
#pragma GCC unroll 3
    for (std::size_t k = 0; k < 3; ++k) {
      double v = 0.0;
      // A corner's load falls by its rate as its ride height rises; each residual carries the load by its arm.
#pragma GCC unroll 4
      for (int32_t i = ePosFL; i <= ePosRR; ++i) v += arm[i][r] * -(k == 1 ? apart : together)[i] * move[i][k];
      jacobian[r][k] = v;
    }
  return true;
}

namespace {

/// Broyden's correction of the three residuals' rates by a step `d` taken from residuals `f` to `fn`: each row of
/// the rates moves along the step by what it missed of the change.
[[gnu::always_inline]] inline void CorrectRatesByStep(const Residuals& d, const Residuals& f, const Residuals& fn,
                                                      EquilibriumRates& jacobian) {
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (dd > 0.0) {
#pragma GCC unroll 3
    for (std::size_t r = 0; r < 3; ++r) {
      const double predicted = jacobian[r][0] * d[0] + jacobian[r][1] * d[1] + jacobian[r][2] * d[2];
      const double miss = (fn[r] - f[r] - predicted) / dd;
#pragma GCC unroll 3
      for (std::size_t k = 0; k < 3; ++k) jacobian[r][k] += miss * d[k];
    }
  }
}

/// Balances heave, roll and pitch at once: Newton steps on the rates of the three residuals in the three
/// increments, taken from the corners' own stiffnesses at each trial (or, where the corners were not
/// solved on the state's prepared lookups, measured by a step of each at the first trial and then corrected
/// from every step taken: Broyden). True when a trial brings all three residuals within their tolerances; the working set
/// then holds that trial. False when a corner solution fails where halving the step does not help, the
/// rates cannot be solved, the step limit is reached, or an error other than a cancel is met; the caller
/// then balances the three in turn. `steps`: the trials made after the first. `overturning`: whether the search
/// ended at a trial whose loads roll the body beyond any balance (Overturning: at the first trial, or by the
/// smaller margin at a trial after one whose corners were solved), where no balance in turn is found either.
bool CalcCoupledEquilibrium(const VerticalContext& c, const MChassis::TrialInputs& in,
                            const VerticalStateInputs& tables, CornerStateSet& work, StateRow& row, int64_t& steps,
                            bool& overturning, VerticalCounters* counters) {
  steps = 0;
  overturning = false;
  try {
    const MChassis::TrialTables t = TablesOf(c, tables);
    Attitude base{};
    TakeAttitude(work, base);
    LoadSet loads;
    bool stepped = false;  // whether a trial's corners were solved
    // A trial at the increments d from the base attitude; on failure the corners stand at the base again.
    const auto trial = [&](const Residuals& d, Residuals& f) {
      PutAttitude(base, work);
      MChassis::DisplaceCorners(c, d[0], d[1] / c.trackF, d[2] / c.wheelbase, work);
      if (counters != nullptr) ++counters->trials;
      MChassis::CalcChassisLoads(c, in, t, work, loads, row);
      if (Overturning(c, loads)) {
        overturning = true;  // no attitude balances the state: the search ends at this trial
        PutAttitude(base, work);
        return false;
      }
      std::string status;
      if (!MSuspension::CalcAxleStates(c, in.speed, tables.camber, in.rackTravel, work, row, status,
                                       counters != nullptr ? &counters->axle : nullptr)) {
        PutAttitude(base, work);
        return false;
      }
      if (stepped && Overturning(c, loads, kOverturnMarginSolved)) {
        overturning = true;  // settled on its springs and still rolled beyond any balance
        PutAttitude(base, work);
        return false;
      }
      stepped = true;  // every later trial is a step from an attitude the corners were solved at
      f[0] = Residual(EEquilibrium::Heave, c, loads, work);
      f[1] = Residual(EEquilibrium::Roll, c, loads, work);
      f[2] = Residual(EEquilibrium::Pitch, c, loads, work);
      return std::isfinite(f[0]) && std::isfinite(f[1]) && std::isfinite(f[2]);
    };
    const int64_t limit = std::max(c.equilibriumLoops, 0);
    Residuals f{};
    if (!trial(Residuals{}, f)) return false;
    if (WithinTolerance(f)) return true;
    // The rates, column by column.
    EquilibriumRates jacobian{};
    const bool known = CornerRates(c, work, jacobian);
    for (std::size_t k = 0; !known && k < 3; ++k) {
      if (steps >= limit) return false;
      ++steps;
      Residuals d{};
      d[k] = f[k] < 0.0 ? -kRateStep : kRateStep;  // towards the balance: each residual falls as its increment grows
      Residuals fk{};
      if (!trial(d, fk)) return false;
      for (std::size_t r = 0; r < 3; ++r) jacobian[r][k] = (fk[r] - f[r]) / d[k];
    }
    // The longest step, grown after a step cut to it closes on the balance as the rates say it would.
    double maxStep = EquilibriumSettings{}.maxStep;
    for (;;) {
      Residuals d{};
      if (!NewtonStep(jacobian, f, d)) return false;
      double longest = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
      double cut = 1.0;
      if (longest > maxStep) {
        cut = maxStep / longest;
        for (double& v : d) v *= cut;
      }
      Residuals fn{};
      bool solved = false;
      // A step that leaves the residuals larger than they were, while still far from the balance, is halved once:
      // near a corner's stop or a bump rubber's contact the rates change across the step, and full steps on them
      // can swing about the balance without closing on it.
      bool shortened = false;
      const double before = ResidualSize(f);
      for (int32_t halving = 0; halving <= kStepHalvings; ++halving) {
        if (steps >= limit) return false;
        ++steps;
        if (trial(d, fn)) {
          if (shortened || halving == kStepHalvings || before <= kSwingSize || ResidualSize(fn) < before) {
            solved = true;
            break;
          }
          shortened = true;
        } else if (overturning) {
          return false;
        }
        for (double& v : d) v /= 2.0;
      }
      if (!solved) return false;
      // A step cut to the longest and taken whole, whose residuals fell by at least half of what the rates said it
      // would take off them (the share `cut` of them, were they linear): the rates hold that far, and the next step
      // may be twice as long.
      const double longestStep = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
      if (cut < 1.0 && longestStep >= 0.999 * maxStep && std::sqrt(ResidualSize(fn) / before) <= 1.0 - cut / 2.0)
        maxStep = std::min(2.0 * maxStep, kLongestCoupledStep);
      if (WithinTolerance(fn)) return true;
      // The rates at the new attitude: after a long step the corners' own, where they gave the first ones (the
      // tyres stiffen and the bump rubbers engage as the loads grow, which a correction from the steps taken
      // follows only slowly); otherwise Broyden's correction by the step just taken.
      const double longestTaken = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
      if (!(known && longestTaken > kRatesRefreshStep && CornerRates(c, work, jacobian)))
        CorrectRatesByStep(d, f, fn, jacobian);
      f = fn;
      TakeAttitude(work, base);
    }
  } catch (const platform::Error& e) {
    if (e.Number() == err::kRunCancelled) throw;
    return false;  // the equilibria in turn meet the error again and report it
  }
}

}  // namespace

namespace {

/// CalcTransferState2 with the start's fields put on the working set by `restart(work)`, as CopyStartCornerStates
/// puts those of a start set.
template <class Restart>
bool TransferState(const VerticalContext& c, const MChassis::TrialInputs& in, const VerticalStateInputs& tables,
                   const Restart& restart, CornerStateSet& work, StateRow& row, VerticalCounters* counters) {
  if (c.Diagnostics())
    c.Log("\t\tCalcTransferState2  SP = " + platform::NumberText(in.speed) + ", AX = " + platform::NumberText(in.ax) +
              ", AY = " + platform::NumberText(in.ay),
          bku::logDiagnostic);
  int32_t passLimit = kFirstPassLimit;
  double tolerance = kFirstTolerance;
  int32_t adjustments = 0;
  int32_t passes = 0;
  int64_t stepTotal = 0;
  bool failed = false;
  bool loopFailed = false;
  CornerStateSet afterPitch{};
  CornerStateSet afterHeave{};
  CornerStateSet afterRoll{};
  restart(work);
  int64_t coupledSteps = 0;
  bool overturning = false;
  const bool coupled = CalcCoupledEquilibrium(c, in, tables, work, row, coupledSteps, overturning, counters);
  // Loads that roll the body beyond any balance have none in turn either.
  if (coupled || overturning) {
    row[ch::QNTS] = static_cast<double>(coupledSteps);
    row[ch::QNTA] = 0;
    return coupled;
  }
  // Balanced in turn from the start, as far as the coupled search got counted in the step total.
  stepTotal = coupledSteps;
  restart(work);
  // The rate of each equilibrium's residual as its last search measured it: the next search of the same
  // equilibrium starts its Newton steps on it.
  double pitchRate = 0.0;
  double heaveRate = 0.0;
  double rollRate = 0.0;
  for (;;) {
    int32_t pitchSteps = 0;
    int32_t heaveSteps = 0;
    int32_t rollSteps = 0;
    if (!CalcEquilibrium(EEquilibrium::Pitch, c, in, tables, work, row, pitchSteps, counters, &pitchRate)) {
      failed = true;
      break;
    }
    afterPitch = work;
    ++passes;
    if (passes > passLimit) {
      ++adjustments;
      if (adjustments > c.toleranceAdjustments) {
        loopFailed = true;  // this pass still runs to its end
      } else {
        tolerance *= 2.0;
        passLimit += kPassesPerAdjustment;
      }
    }
    if (!CalcEquilibrium(EEquilibrium::Heave, c, in, tables, work, row, heaveSteps, counters, &heaveRate)) {
      failed = true;
      break;
    }
    afterHeave = work;
    if (!CalcEquilibrium(EEquilibrium::Roll, c, in, tables, work, row, rollSteps, counters, &rollRate)) {
      failed = true;
      break;
    }
    afterRoll = work;
    // Each equilibrium call's steps are counted once, in the pass that made them.
    stepTotal += static_cast<int64_t>(pitchSteps) + heaveSteps + rollSteps;
    if (RideHeightsSettled(tolerance, afterHeave, afterRoll, afterPitch) || loopFailed) break;
  }
  row[ch::QNTS] = static_cast<double>(stepTotal);
  row[ch::QNTA] = adjustments;
  return !failed && !loopFailed;
}

}  // namespace

bool CalcTransferState2(const VerticalContext& c, const MChassis::TrialInputs& in, const VerticalStateInputs& tables,
                        const CornerStateSet& start, CornerStateSet& work, StateRow& row,
                        VerticalCounters* counters) {
  return TransferState(c, in, tables, [&](CornerStateSet& w) { CopyStartCornerStates(w, start); }, work, row,
                       counters);
}

namespace {

/// What a state's equilibria start from: the fields of its start set that are not zero (the T entry's lateral
/// acceleration, the ride heights of positions 1, 2 and 4 to 7 and the corners' hub displacements).
struct StartAttitude {
  PositionValues rideHeight{};
  PositionValues hubDisp{};
  double lateralAccel = 0.0;
  /// The centre dampers' displacements at full droop (with the centre spring hook), which the start copies no
  /// more than CopyStartCornerStates copies a start set's: the equilibria start every centre damper from zero.
  std::array<double, 3> centreDisp{};

  /// Puts the start on the working set as CopyStartCornerStates puts the start set that holds it (and zeros
  /// elsewhere). `clean`: every field of the set is zero, and only those of the start that may not be are written.
  void PutOn(CornerStateSet& work, bool clean) const {
    if (clean) {
#pragma GCC unroll 8
      for (int32_t p = ePosF; p <= ePosRR; ++p) work[p].RideHeight = rideHeight[p];
#pragma GCC unroll 4
      for (int32_t p = ePosFL; p <= ePosRR; ++p) work[p].HubDisp = hubDisp[p];
      work[ePosT].LateralAccel = lateralAccel;
      return;
    }
#pragma GCC unroll 8
    for (std::size_t p = 0; p < work.size(); ++p) {
      CornerState& w = work[p];
      w.RideHeight = rideHeight[p];
      w.HubDisp = hubDisp[p];
      w.TyreDisp = 0.0;
      w.InstallDisp = 0.0;
      w.LoadedRadius = 0.0;
      w.ForceARB = 0.0;
      w.F3Spr = 0.0;
      w.FVstrut = 0.0;
      w.ForceTotal = 0.0;
      w.ForceLink = 0.0;
      w.ForceUnspr = 0.0;
      w.LateralAccel = p == ePosT ? lateralAccel : 0.0;
    }
  }
};

/// The speed, accelerations, the corners' link, spring and tyre loads with their sums, shares and differences, and
/// the aero loads by corner and normalised, of a balanced state.
void WriteLoadChannels(const VerticalContext& c, const VerticalStateInputs& in, const CornerStateSet& w,
                       StateRow& row) {
  row[ch::SP] = in.speed;
  row[ch::AX] = in.ax;
  row[ch::AY] = in.ay;
  for (int32_t k = 0; k < 4; ++k) {
    const CornerState& s = w[ePosFL + k];
    row[ch::ZL_FL + k] = s.ForceLink;
    row[ch::ZR_FL + k] = s.ForceARB + s.F3Spr + s.FVstrut;
    row[ch::ZT_FL + k] = s.ForceTotal;
  }
  row[ch::ZL_F] = row[ch::ZL_FL] + row[ch::ZL_FR];
  row[ch::ZL_R] = row[ch::ZL_RL] + row[ch::ZL_RR];
  row[ch::ZL_T] = row[ch::ZL_F] + row[ch::ZL_R];
  row[ch::ZR_F] = row[ch::ZR_FL] + row[ch::ZR_FR];
  row[ch::ZR_R] = row[ch::ZR_RL] + row[ch::ZR_RR];
  row[ch::ZR_T] = row[ch::ZR_F] + row[ch::ZR_R];
  row[ch::ZT_F] = row[ch::ZT_FL] + row[ch::ZT_FR];
  row[ch::ZT_R] = row[ch::ZT_RL] + row[ch::ZT_RR];
  row[ch::ZT_T] = row[ch::ZT_F] + row[ch::ZT_R];
  row[ch::ZTD_F] = row[ch::ZT_FR] - row[ch::ZT_FL];
  row[ch::ZTD_R] = row[ch::ZT_RR] - row[ch::ZT_RL];
  row[ch::PctF_ZT] = row[ch::ZT_F] / row[ch::ZT_T];
  row[ch::PctL_ZT] = (row[ch::ZT_FL] + row[ch::ZT_RL]) / row[ch::ZT_T];
  const double mf = row[ch::ZTD_F] * c.trackF / 2.0;
  const double mr = row[ch::ZTD_R] * c.trackR / 2.0;
  row[ch::PctF_MXG] = mf + mr == 0.0 ? 0.0 : mf / (mf + mr);

  row[ch::ZA_F] = row[ch::PctF_ZA] * row[ch::ZA_T];
  row[ch::ZA_R] = row[ch::ZA_T] - row[ch::ZA_F];
  row[ch::ZA_FL] = row[ch::ZA_FR] = row[ch::ZA_F] / 2.0;
  row[ch::ZA_RL] = row[ch::ZA_RR] = row[ch::ZA_R] / 2.0;
  const double airSpeed = in.speed + in.headWind;
  // Still air (speed and head wind cancelling) has no normalised aero loads either.
  const double n = in.speed != 0.0 && airSpeed != 0.0 ? (c.vNorm / airSpeed) * (c.vNorm / airSpeed) : 0.0;
  for (int32_t k = 0; k < 7; ++k) row[ch::ZAN_FL + k] = n * row[ch::ZA_FL + k];
  row[ch::XAN] = n * row[ch::XA];
}

/// The anti-roll bars, ride heights, deflections, displacements, clearances, strut lengths, velocity ratios and
/// anti-geometry angles of a balanced state.
void WriteTravelChannels(const VerticalContext& c, const VerticalStateInputs& in, const CornerStateSet& w,
                         StateRow& row) {
  const Suspension& susp = *c.suspension;
  row[ch::ARBI_F] = w[ePosF].ARBAngle;
  row[ch::ARBI_R] = w[ePosR].ARBAngle;
  row[ch::ARBX_F] = w[ePosFR].ForceARB;
  row[ch::ARBX_R] = w[ePosRR].ForceARB;
  for (int32_t k = 0; k < 4; ++k) {
    const CornerState& s = w[ePosFL + k];
    row[ch::RH_FL + k] = s.RideHeight;
    row[ch::DT_FL + k] = s.TyreDisp;
    row[ch::TLR_FL + k] = s.LoadedRadius;
    row[ch::DD_FL + k] = s.VStrutDisp;
  }
  row[ch::RH_F] = w[ePosF].RideHeight;
  row[ch::RH_R] = w[ePosR].RideHeight;
  row[ch::RH_RA] = row[ch::RH_R] - row[ch::RH_F];
  // The suspension's own parts: kept for it where the context keeps its corner lookups.
  const std::optional<SuspensionFixedParts> own =
      c.rackKeep != nullptr ? std::nullopt : std::optional<SuspensionFixedParts>(std::in_place, c);
  const SuspensionFixedParts& fixed = c.rackKeep != nullptr ? c.rackKeep->FixedParts(c) : *own;
  row[ch::DD_F] = fixed.droopGapCentre[ePosF] + w[ePosF].CentreDisp;
  row[ch::DD_R] = fixed.droopGapCentre[ePosR] + w[ePosR].CentreDisp;
  for (int32_t k = 0; k < 4; ++k) {
    const CornerState& s = w[ePosFL + k];
    row[ch::DH_FL + k] = s.HubDisp;
    row[ch::DI_FL + k] = s.InstallDisp;
  }
  for (int32_t k = 0; k < 4; ++k) row[ch::DC_FL + k] = fixed.travelLessRubber[ePosFL + k] - row[ch::DD_FL + k];
  row[ch::DC_F] = fixed.travelLessRubber[ePosF] - row[ch::DD_F];
  row[ch::DC_R] = fixed.travelLessRubber[ePosR] - row[ch::DD_R];
  row[ch::AT_F] = row[ch::DT_FR] - row[ch::DT_FL];
  row[ch::AT_R] = row[ch::DT_RR] - row[ch::DT_RL];
  row[ch::AB_F] = row[ch::DH_FR] - row[ch::DH_FL];
  row[ch::AB_R] = row[ch::DH_RR] - row[ch::DH_RL];
  row[ch::AR_F] = row[ch::AB_F] + row[ch::AT_F];
  row[ch::AR_R] = row[ch::AB_R] + row[ch::AT_R];
  for (int32_t k = 0; k < 4; ++k) row[ch::SL_FL + k] = susp.Strut(ePosFL + k).StrutLengthMax() - row[ch::DD_FL + k];
  row[ch::SL_FC] = susp.Strut(ePosF).StrutLengthMax() - row[ch::DD_F];
  row[ch::SL_RC] = susp.Strut(ePosR).StrutLengthMax() - row[ch::DD_R];
  // A corner whose geometry moves with the rack travel has no ratio in the state's lookups: its page is kept across
  // states where the context keeps pages.
  MChassis::LinkPageKeep* const pages = c.linkPages != nullptr && !susp.IsFixedCharacteristics() ? c.linkPages : nullptr;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t p = ePosFL + k;
    const MMaths::RowLookup* ratio =
        c.lookups != nullptr && c.lookups->ready ? c.lookups->corners[p]->velocityRatio : nullptr;
    const double length = row[ch::SL_FL + k];
    if (ratio != nullptr)
      row[ch::VR_FL + k] = (*ratio)(length);
    else if (pages != nullptr)
      row[ch::VR_FL + k] = pages->VelocityRatio(susp, p, length, in.rackTravel);
    else
      row[ch::VR_FL + k] = susp.VelRatio(length, in.rackTravel, p);
  }
  row[ch::VR_FC] = susp.VelRatio(row[ch::SL_FC], in.rackTravel, ePosF);
  row[ch::VR_RC] = susp.VelRatio(row[ch::SL_RC], in.rackTravel, ePosR);
  row[ch::AD_FL] = w[ePosFL].AngleAntiDive;
  row[ch::AD_FR] = w[ePosFR].AngleAntiDive;
  row[ch::AL_FL] = w[ePosFL].AngleAntiLift;
  row[ch::AL_FR] = w[ePosFR].AngleAntiLift;
  row[ch::AR_RL] = w[ePosRL].AngleAntiRise;
  row[ch::AR_RR] = w[ePosRR].AngleAntiRise;
  row[ch::AS_RL] = w[ePosRL].AngleAntiSquat;
  row[ch::AS_RR] = w[ePosRR].AngleAntiSquat;
  for (int32_t k = 0; k < 4; ++k) row[ch::AO_FL + k] = w[ePosFL + k].AngleAntiRoll;
}

/// The result channels of a balanced state.
void WriteResults(const VerticalContext& c, const VerticalStateInputs& in, const CornerStateSet& w, StateRow& row) {
  WriteLoadChannels(c, in, w, row);
  WriteTravelChannels(c, in, w, row);
}

}  // namespace

bool CalcVerticalState(const VerticalContext& context, VerticalStateInputs& in, StateRow& row,
                       VerticalCounters* counters) {
  // Every corner solution of the state runs at its speed, rack travel and cambers: the corner lookups are
  // prepared for them once.
  const VerticalLookups lookups(context, in.speed, in.rackTravel, in.camber);
  VerticalContext c = context;
  c.lookups = &lookups;
  const Suspension& susp = *c.suspension;
  StartAttitude start;
  // Every field of the working set the start does not set is zero until the equilibria first write it: the centre
  // springs read the strut displacements of corners and the centre displacements of axles not solved yet.
  CornerStateSet work{};
  for (int32_t i = ePosFL; i <= ePosRR; ++i) {
    if (in.rideHeight[i] == 0.0) {
      in.rideHeight[i] = susp.Strut(i).RideHeightStatic();
    } else {
      start.hubDisp[i] = std::isfinite(in.hubDisp[i]) ? in.hubDisp[i] : 0.0;
      if (lookups.ready) lookups.corners[i]->hubSeeded = start.hubDisp[i] != 0.0;
    }
    start.rideHeight[i] = in.rideHeight[i];
  }
  start.rideHeight[ePosF] = (start.rideHeight[ePosFL] + start.rideHeight[ePosFR]) / 2.0;
  start.rideHeight[ePosR] = (start.rideHeight[ePosRL] + start.rideHeight[ePosRR]) / 2.0;
  start.lateralAccel = in.ay;
  if (c.centreSpringHook) {
    start.centreDisp[ePosF] = susp.DroopTravel(ePosF) - susp.DroopGapCentre(ePosF);
    start.centreDisp[ePosR] = susp.DroopTravel(ePosR) - susp.DroopGapCentre(ePosR);
  }
  bool clean = true;  // the working set is still all zero
  const auto restart = [&](CornerStateSet& w) {
    start.PutOn(w, clean);
    clean = false;
  };
  row[ch::AR_F] = in.refPlaneRollF;
  row[ch::SA_R] = in.slipAngleR;
  row[ch::ST] = in.steerAngle;
  row[ch::SW_FL] = in.wheelSteer[ePosFL];
  row[ch::SW_FR] = in.wheelSteer[ePosFR];

  const double beta = in.slipAngleR * kDegToRad;
  MChassis::TrialInputs trial;
  trial.headWind = in.headWind;
  trial.speed = in.speed;
  trial.ax = std::cos(beta) * in.ax - std::sin(beta) * in.ay;
  trial.ay = std::sin(beta) * in.ax + std::cos(beta) * in.ay;
  trial.gradient = in.gradient;
  trial.bank = in.bank;
  trial.normalAccel = in.normalAccel;
  trial.rackTravel = in.rackTravel;

  bool solved = TransferState(c, trial, in, restart, work, row, counters);
  if (!solved && c.retryFromStatic) {
    // The axles' ride heights stay those of the first start.
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      start.rideHeight[i] = susp.Strut(i).RideHeightStatic();
      start.hubDisp[i] = 0.0;
      if (lookups.ready) lookups.corners[i]->hubSeeded = false;
    }
    trial.gradient = 0.0;
    solved = TransferState(c, trial, in, restart, work, row, counters);
  }
  if (!solved) return false;
  WriteResults(c, in, work, row);
  return true;
}

void PrepareVirtualStruts(SimEvent& event) {
  // Errors of the build pass on with their number, source and description.
  event.SuspensionModule().Build(event.ChassisModule(), event.TyreSetModule(), false);
}

}  // namespace velmora::MCarZ
