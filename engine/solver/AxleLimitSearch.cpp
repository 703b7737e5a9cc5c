// The axle-limit search: the walk over the coarse and fine grids of an axle's search variable, and the bracketing
// search that ends on the walk's last trial while making only some of its trials.
#include "solver/AxleLimitSearch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "event/SimEvent.h"
#include "foundation/MServices.h"
#include "foundation/Positions.h"
#include "solver/AxleTrial.h"
#include "suspension/SuspSteering.h"
#include "suspension/Suspension.h"
#include "track/Track.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

using planar_detail::AxleTrial;

constexpr double kLateralForceTolerance = MCarXY::kLateralForceTolerance;
constexpr double kMinCoarseStep = MCarXY::kMinCoarseStep;
constexpr double kMinFineStep = MCarXY::kMinFineStep;
constexpr int32_t kMaxAxleTrials = MCarXY::kMaxAxleTrials;

// The share of a grid step by which a slip angle expected at a step may lie past it.
constexpr double kNearSlack = 1e-6;
// Out along the grid, the stride growing with the secant's forecast of the balance (never more than
// doubled, never beyond kMaxStride; beyond the force's peak, kMaxStridePastPeak).
constexpr int64_t kMaxStride = 8;
constexpr int64_t kMaxStridePastPeak = 32;
// A slip angle to look near moved from the end before by less than this is looked near unmoved [coarse steps].
constexpr double kLeastMove = 0.5;
// The force's gain a grid step over the first stride out [N]. As the gain falls toward the force's peak the
// strides are held shorter (at most kNearingPeakStride below kNearingPeakGain of it, kNearPeakStride below
// kNearPeakGain), so that where the force turns, the grid steps about its peak, every one of which is tried,
// are fewer; only the trials made change.
constexpr double kNearingPeakGain = 0.25;
constexpr int64_t kNearingPeakStride = 4;
constexpr double kNearPeakGain = 0.05;
constexpr int64_t kNearPeakStride = 2;

/// Rounds to the nearest whole number, a half to the even neighbour.
double RoundHalfEven(double v) noexcept { return std::nearbyint(v); }

}  // namespace

AxleLimitSearch::AxleLimitSearch(const PlanarContext& c, int32_t segment, int32_t axle, double heldRearSlip,
                                 double curvature, const StateRow& row, PlanarTables& t, double& kinematicSteer,
                                 double& rackTravel, double& error, EAxleOutcome& outcome)
    : c_(c),
      event_(*c.event),
      axle_(axle),
      heldRearSlip_(heldRearSlip),
      curvature_(curvature),
      row_(row),
      t_(t),
      kinematicSteerOut_(kinematicSteer),
      rackTravel_(rackTravel),
      error_(error),
      outcome_(outcome),
      limitBefore_(t.keptLimits[axle == ePosF ? 0 : 1]),
      coarseGrid_(t.coarseGrids[axle == ePosF ? 0 : 1]),
      fineGrid_(t.fineGrids[axle == ePosF ? 0 : 1]) {
  const TyreSet& tyres = *c.vertical->tyres;
  MServices::CornersOfAxle(axle, left_, right_);
  grip_ =
      tyres.GripModifierAxle(axle) * tyres.GripModifierGlobal() * c.vertical->track->SegmentGripModifierLocal(segment);
  axleTyres_ = {&tyres.Tyres(left_), &tyres.Tyres(right_)};
  peakSlip_ = std::min(std::fabs(axleTyres_[0]->SlipAngleMax()), std::fabs(axleTyres_[1]->SlipAngleMax()));
  const double tol = event_.SSSlipAngleTolerance();
  step_ = tol > kMinCoarseStep ? tol : kMinCoarseStep;
  // Trials made before at these inputs are answered from what they found; not while an external model
  // reads the row, as its answers may depend on more than the inputs.
  memo_ = c.vertical->mirrorRow ? nullptr : c.memo;
  // The memo's ellipses where there is one (found in place, so that the searches after at the same inputs take
  // them without a copy; taken as the trials are prepared), else the tables'.
  ellipses_ = {&t.ellipse[left_], &t.ellipse[right_]};
  // The front search holds the rear slip angle, so its wheel paths are those found at the start.
  knownPath_ = axle == ePosF ? &path_ : nullptr;
  knownRearSteer_ = axle == ePosR ? &rearSteer_ : nullptr;
}

void AxleLimitSearch::Run(EAxleSearch search) {
  search_ = search;
  StartSearch();
  // The most force toward the demand the walk's trials reach goes to the tables as the search ends.
  struct KeepReached {
    AxleLimitSearch& s;
    ~KeepReached() { s.t_.reached[s.axle_] = s.reachedMost_; }
  } keepReached{*this};
  if (search == EAxleSearch::Walk) {
    Walk();
    return;
  }
  Bracket();
}

// --- the trials --------------------------------------------------------------------------------------

void AxleLimitSearch::StartSearch() {
  t_.ends[axle_] = AxleSearchEnd{};
  // The axle's search end before this search, which this one replaces (with none where it records none).
  endBefore_ = t_.keptEnds[axle_ == ePosF ? 0 : 1];
  t_.keptEnds[axle_ == ePosF ? 0 : 1].known = false;
  if (memo_ != nullptr && axle_ == ePosR)
    memo_->RearPathAngles(c_.geometry, heldRearSlip_, curvature_, path_);
  else
    MCarXY::CalcWheelPathAngles(c_.geometry, heldRearSlip_, axle_, curvature_, path_);
  kinematicSteer_ = axle_ == ePosF ? c_.geometry.wheelbase * curvature_ / kDegToRad / 1000.0 : 0.0;
  kinematicSteerOut_ = kinematicSteer_;
  if (memo_ != nullptr) {
    const AxleTrialMemo::Inputs inputs{{grip_, curvature_, kinematicSteer_, t_.loadL[axle_], t_.loadR[axle_],
                                        t_.camberL[axle_], t_.camberR[axle_], t_.strut[left_], t_.strut[right_],
                                        t_.toe[left_], t_.toe[right_], t_.forceX[left_], t_.forceX[right_]}};
    memo_->Arm(axle_, inputs);
  }
  toward_ = t_.demand[axle_] >= 0.0 ? 1.0 : -1.0;
  start_ = -(path_[ePosLH] + path_[ePosRH]) / 2.0 - kinematicSteer_ - step_;
}

// What the computed trials share, found at the search's first computed trial (none where the kept trials answer
// them all): each tyre's ellipse (the loads and cambers stay as they are through the search, so it is found once,
// or kept), the rear wheels' steer angles (rack at 0) and, with a memo, the front steering lookups at the struts'
// lengths, which stay as they are through the search.
void AxleLimitSearch::PrepareComputedTrials() {
  prepared_ = true;
  if (memo_ != nullptr) {
    std::array<Tyre::Ellipse, 2>& kept = memo_->Ellipses(axle_);
    ellipses_ = {&kept[0], &kept[1]};
  }
  if (memo_ == nullptr || !memo_->EllipsesKept(axle_)) {
    // Marked unknown, as the tables' clearing marks them: the first trial finds every part of each.
    ellipses_[0]->known = false;
    ellipses_[1]->known = false;
  }
  const SuspSteering& steering = c_.vertical->suspension->Steering();
  if (axle_ == ePosR) {
    bool unused = false;
    rearSteer_[0] = steering.WheelSteerAngle(left_, t_.strut[left_], 0.0, unused);
    rearSteer_[1] = steering.WheelSteerAngle(right_, t_.strut[right_], 0.0, unused);
  } else if (memo_ != nullptr) {
    knownSteering_ = &memo_->FrontSteering(steering, t_.strut[left_], t_.strut[right_]);
  }
}

bool AxleLimitSearch::Trial(double rearSlip, double trial, double& force, double& capacity) {
  if (memo_ == nullptr) {
    if (!prepared_) PrepareComputedTrials();
    return AxleTrial(c_, grip_, curvature_, axle_, rearSlip, trial, kinematicSteer_, row_, t_, rackTravel_, force,
                     capacity, knownPath_, knownRearSteer_, knownSteering_, &axleTyres_, nullptr, ellipses_);
  }
  std::size_t emptySlot = 0;
  if (const AxleTrialMemo::Result* kept = memo_->Find(axle_, rearSlip, trial, emptySlot)) {
    TakeKeptTrial(*kept, trial, force, capacity);
    return kept->ok;
  }
  if (!prepared_) PrepareComputedTrials();
  const bool ellipsesKnown = memo_->EllipsesKept(axle_);
  std::array<double, 10> rearPath;  // the trial reads the two wheels' entries only, which the asking writes
  if (axle_ == ePosR) memo_->RearPathAnglesOfGeometry(c_.geometry, rearSlip, curvature_, rearPath);
  const std::array<double, 10>* paths = axle_ == ePosR ? &rearPath : knownPath_;
  const bool ok = AxleTrial(c_, grip_, curvature_, axle_, rearSlip, trial, kinematicSteer_, row_, t_, rackTravel_,
                            force, capacity, paths, knownRearSteer_, knownSteering_, &axleTyres_, memo_, ellipses_);
  if (!ellipsesKnown) memo_->KeepEllipses(axle_);
  if (AxleTrialMemo::Result* found = memo_->Keep(axle_, rearSlip, trial, emptySlot))
    KeepTrial(*found, ok, force, capacity);
  return ok;
}

void AxleLimitSearch::TakeKeptTrial(const AxleTrialMemo::Result& kept, double trial, double& force, double& capacity) {
  const std::array<int32_t, 2> wheels{left_, right_};
  for (std::size_t k = 0; k < 2; ++k) {
    const int32_t w = wheels[k];
    t_.wheelSteer[w] = kept.wheelSteer[k];
    t_.heading[w] = kept.heading[k];
    t_.slip[w] = kept.slip[k];
    t_.availableX[w] = kept.availableX[k];
    t_.lateral[w] = kept.lateral[k];
    t_.scrub[w] = kept.scrub[k];
  }
  t_.slip[axle_] = trial;
  rackTravel_ = kept.rackTravel;
  force = kept.force;
  capacity = kept.capacity;
}

void AxleLimitSearch::KeepTrial(AxleTrialMemo::Result& found, bool ok, double force, double capacity) const {
  const std::array<int32_t, 2> wheels{left_, right_};
  found.ok = ok;
  found.rackTravel = rackTravel_;
  found.force = force;
  found.capacity = capacity;
  for (std::size_t k = 0; k < 2; ++k) {
    const int32_t w = wheels[k];
    found.wheelSteer[k] = t_.wheelSteer[w];
    found.heading[k] = t_.heading[w];
    found.slip[k] = t_.slip[w];
    found.availableX[k] = t_.availableX[w];
    found.lateral[k] = t_.lateral[w];
    found.scrub[k] = t_.scrub[w];
  }
}

void AxleLimitSearch::Reach(double force) noexcept { reachedMost_ = std::max(reachedMost_, toward_ * force); }

bool AxleLimitSearch::BeyondPeakSlip() const noexcept {
  return std::fabs(t_.slip[left_]) > peakSlip_ && std::fabs(t_.slip[right_]) > peakSlip_;
}

// A tolerance of 0 or below would refine at a step of 0, so the fine step has a floor.
double AxleLimitSearch::FineStep() const { return std::max(event_.SSSlipAngleTolerance(), kMinFineStep); }

// --- the walk ----------------------------------------------------------------------------------------

// From the kinematic position at the coarse step until the error changes sign, then back one step and on at the
// fine step. A saturated trial after the force turned is tried again at the fine step from two coarse steps back.
void AxleLimitSearch::Walk() {
  double trial = RoundHalfEven(start_ / step_) * step_;
  int32_t direction = 0;
  double previousForce = 0.0;
  int32_t previousTrend = 1;
  bool reversed = false;
  outcome_ = EAxleOutcome::None;
  for (int32_t trials = 0;; ++trials) {
    if (trials >= kMaxAxleTrials) {
      outcome_ = EAxleOutcome::Saturated;  // the demand was not met within any sensible slip angle
      return;
    }
    trial += step_;
    const double rearSlip = axle_ == ePosF ? heldRearSlip_ : trial;
    double force = 0.0;
    double capacity = 0.0;
    ++t_.trials;
    const bool ok = Trial(rearSlip, trial, force, capacity);
    Reach(force);
    if (!ok) outcome_ = EAxleOutcome::Saturated;
    t_.capacity[axle_] = capacity;
    error_ = t_.demand[axle_] - force;
    if (direction == 0) {
      direction = error_ < 0.0 ? -1 : 1;
      step_ = std::fabs(step_) * direction;
    }
    if (std::fabs(error_) <= kLateralForceTolerance || direction * error_ <= 0.0) outcome_ = EAxleOutcome::Ok;
    if (BeyondPeakSlip()) outcome_ = EAxleOutcome::SlipAngleLimited;
    const int32_t trend = force >= previousForce ? 1 : -1;
    reversed = trend != previousTrend;
    previousForce = force;
    previousTrend = trend;
    if (outcome_ == EAxleOutcome::None) continue;

    const double fine = FineStep();
    const bool isFine = fine >= std::fabs(step_);
    previousForce = 0.0;
    if (outcome_ == EAxleOutcome::Ok) {
      if (std::fabs(error_) > kLateralForceTolerance && !isFine) {
        trial -= step_;
        step_ = direction * fine;
        outcome_ = EAxleOutcome::None;
        continue;
      }
      return;
    }
    if (outcome_ == EAxleOutcome::SlipAngleLimited) return;
    if (reversed && !isFine) {
      trial -= 2.0 * step_;
      if (direction * trial < 0.0) trial = 0.0;
      step_ = direction * fine;
      outcome_ = EAxleOutcome::None;
      continue;
    }
    return;
  }
}

// --- the bracketing search ---------------------------------------------------------------------------

// The bracketing search makes trials only where the walk makes them, at the very values its sums give, and skips
// those it can pass over: out along the coarse grid in growing strides until a trial ends the walk, then the first
// grid step that ends it by interpolation and bisection, then the same on the fine grid. Where the outcome of the
// walk's trials changes once between two trials made (the force rising to the demand, the tyres running out of slip
// angle), it ends where the walk ends, bit for bit. Where the force turns without meeting the demand, every grid
// step about its peak is tried, as the walk tries them.
void AxleLimitSearch::Bracket() {
  coarse_ = step_;  // positive: the first trial is a step up
  fine_ = FineStep();
  isFine_ = fine_ >= coarse_;
  first_ = RoundHalfEven(start_ / coarse_) * coarse_ + coarse_;
  TakeStepNear(SlipAngleToLookNear());
  if (kNear_ > 0) BracketNearStep();
  if (!bracketed_) TakeOriginToStrideFrom();
  if (bracketed_ || !EndsWalk(origin_)) {
    if (!FindCoarseEnd()) return;
  }
  double base = 0.0;
  if (EndOnCoarseStep(base)) return;
  RefineOnFineGrid(base);
}

AxleLimitSearch::Probe AxleLimitSearch::ProbeAt(double trial) {
  Probe p;
  p.trial = trial;
  const double rearSlip = axle_ == ePosF ? heldRearSlip_ : trial;
  ++t_.trials;
  const bool ok = Trial(rearSlip, trial, p.force, p.capacity);
  p.error = t_.demand[axle_] - p.force;
  if (direction_ == 0) direction_ = p.error < 0.0 ? -1 : 1;
  if (!ok) p.outcome = EAxleOutcome::Saturated;
  if (std::fabs(p.error) <= kLateralForceTolerance || direction_ * p.error <= 0.0) p.outcome = EAxleOutcome::Ok;
  // A trial with both wheels beyond the axle's peak slip angle lies where the walk has ended or ends: the walk
  // makes it only as its end, where the search counts its force as it ends on it (`Finish`), and never beyond.
  if (BeyondPeakSlip())
    p.outcome = EAxleOutcome::SlipAngleLimited;
  else
    Reach(p.force);
  last_ = p;
  return p;
}

// The walk's trials along a grid, summed as the walk sums them: the tables keep each axle's last coarse and fine
// grids, whose values a search on the same grid (the next balance's, as a rule) takes again.
double AxleLimitSearch::AtCoarse(int64_t k) { return coarseGrid_(k); }

// The tables take the trial's values again (from the kept trials where kept).
void AxleLimitSearch::Finish(const Probe& p) {
  if (std::bit_cast<uint64_t>(last_.trial) != std::bit_cast<uint64_t>(p.trial)) ProbeAt(p.trial);
  Reach(p.force);
  t_.capacity[axle_] = p.capacity;
  error_ = p.error;
  outcome_ = p.outcome;
}

// By the error's interpolation where both are on the balance's two sides, with the step beside a close guess tried
// at once, else by bisection.
int64_t AxleLimitSearch::FirstEnding(AxleSearchGrid& grid, int64_t lo, Probe& below, int64_t hi, Probe& ending) {
  const auto g = [direction = direction_](const Probe& p) { return direction * p.error - kLateralForceTolerance; };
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
    const Probe p = ProbeAt(grid(k));
    if (EndsWalk(p)) {
      hi = k;
      ending = p;
      if (k - 1 > lo) {  // the step below a close guess
        const Probe q = ProbeAt(grid(k - 1));
        if (!EndsWalk(q)) {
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
        const Probe q = ProbeAt(grid(k + 1));
        if (EndsWalk(q)) {
          ending = q;
          return k + 1;
        }
        lo = k + 1;
        below = q;
      }
    }
  }
  return hi;
}

// Told to look near the slip angle the axle's search before ended on (bit for bit) at other loads, as the first
// balance of a state seeded from the state before is as a rule: where that end moves to with the demand, taken at
// the loads before (the force at a slip angle nearly in proportion to the load), over its slope there. Not by less
// than half a coarse step: the step looked at first is then as a rule the one the search before ended on or the one
// beside it, and its trials there cost less again, their angles kept, than a step nearer saves. Within a state the
// loads stay, and the balances after the first are told where to look so already.
double AxleLimitSearch::SlipAngleToLookNear() {
  double near = t_.searchNear[axle_ == ePosF ? 0 : 1];
  load_ = t_.loadL[axle_] + t_.loadR[axle_];
  if (endBefore_.known && std::bit_cast<uint64_t>(near) == std::bit_cast<uint64_t>(endBefore_.slip) &&
      std::bit_cast<uint64_t>(load_) != std::bit_cast<uint64_t>(endBefore_.load) && load_ > 0.0 &&
      endBefore_.load > 0.0) {
    const double move = (t_.demand[axle_] * (endBefore_.load / load_) - endBefore_.force) / endBefore_.slope;
    if (std::isfinite(move) && std::fabs(move) >= kLeastMove * coarse_) near = endBefore_.slip + move;
  }
  return near;
}

// Near where the search is expected to end: where the grid step at or past that slip angle ends the walk with the
// demand met and the step below it does not, the two bracket the walk's end at once; where both end it so, its end
// lies below them. Where the step does not end the walk, the search goes on from it and keeps the end it finds
// beyond where that meets the demand, or where the force rose beyond the step before it turned: the step then lies
// short of the force's peak, every grid step about which is tried, and the walk's trials below it, between two that
// do not end the walk (the first and the step), end nothing and, on a force with one peak there, reach less force
// than it. Anywhere else (the tyres out of slip angle there or beyond, a trial refused, the force falling from the
// step on) the search strides out from the first trial, meeting any peak of the force on the way, as it does
// without a slip angle to look near.
// A slip angle two grid steps or more from the first trial is looked near before the first trial is tried, the
// trials classed as toward the side it lies on. Where the steps there bracket the walk's end without the first trial
// (where that step falls short of the demand, with the step above it, which the strides from it try first), it is
// never tried: the force takes the walk toward the demand from the first trial to the step below the end, so the
// first trial lies short of the demand on the side its steps go, as the bracketing search takes the outcome to
// change once between the trials it makes (the end's record takes the step below for the first trial: a search at
// another demand classes the two alike). Anywhere else the first trial is tried next, and where it finds the demand
// on the other side, or ends the walk itself, the search goes on from it as without a slip angle to look near.
void AxleLimitSearch::TakeStepNear(double near) {
  if (std::isfinite(near)) {
    const int32_t side = near - first_ < 0.0 ? -1 : 1;
    const double steps = std::ceil(side * (near - first_) / coarse_ - kNearSlack);
    if (steps >= 2.0 && steps < static_cast<double>(kMaxAxleTrials - 1)) {
      nearSide_ = side;
      kNear_ = static_cast<int64_t>(steps);
      direction_ = side;
      coarseGrid_.Start(first_, direction_ * coarse_);
    }
  }
}

bool AxleLimitSearch::TryOrigin() {
  direction_ = 0;
  origin_ = ProbeAt(first_);
  originTried_ = true;
  coarseGrid_.Start(first_, direction_ * coarse_);
  return direction_ == nearSide_ && !EndsWalk(origin_);
}

void AxleLimitSearch::BracketNearStep() {
  const int64_t k = kNear_;
  const Probe p = ProbeAt(AtCoarse(k));
  if (p.outcome == EAxleOutcome::Ok) {
    const Probe q = ProbeAt(AtCoarse(k - 1));
    if (!EndsWalk(q)) {
      before_ = q;
      kBefore_ = k - 1;
      ending_ = p;
      kEnding_ = k;
      bracketed_ = true;
    } else if (q.outcome == EAxleOutcome::Ok) {
      BracketBelowNearStep(p, q);
    }
  } else if (!EndsWalk(p)) {
    before_ = p;
    kBefore_ = k;
    goneOn_ = true;
    // The step above, which the strides from the step try first: where it meets the demand the two bracket the
    // end as above, without the first trial; else the strides take it as their first.
    above_ = ProbeAt(AtCoarse(k + 1));
    kAbove_ = k + 1;
    if (above_.outcome == EAxleOutcome::Ok) {
      ending_ = above_;
      kEnding_ = k + 1;
      bracketed_ = true;
      goneOn_ = false;
    }
  }
}

// The end lies below k - 1, most often a step or a few. Down from k - 1 to a step that does not end the walk, the
// first time to the grid step at or above where the line through the pair's errors leaves the demand unmet (a
// tyre's force flattens as it rises, so that line forecasts the end low), at least one step and at most kMaxStride
// (the line is flat about the force's peak), then in doubling steps, the first trial the lowest; then the first
// ending step between the two.
void AxleLimitSearch::BracketBelowNearStep(const Probe& p, const Probe& q) {
  const int64_t k = kNear_;
  ending_ = q;
  int64_t kHigh = k - 1;
  const double gq = direction_ * q.error - kLateralForceTolerance;  // <= 0: the demand met
  const double fall = (direction_ * p.error - kLateralForceTolerance) - gq;  // the error's change a step up
  int64_t down = 1;
  if (fall < 0.0)
    down = static_cast<int64_t>(std::clamp(std::floor(gq / fall), 1.0, static_cast<double>(kMaxStride)));
  bool found = false;
  for (;;) {
    const int64_t m = kHigh - down;
    if (m <= 0) break;  // `before_` is the first trial, at step 0
    const Probe r = ProbeAt(AtCoarse(m));
    if (!EndsWalk(r)) {
      before_ = r;
      kBefore_ = m;
      found = true;
      break;
    }
    kHigh = m;
    ending_ = r;
    down *= 2;
  }
  if (found || TryOrigin()) {
    if (!found) {
      before_ = origin_;
      kBefore_ = 0;
    }
    kEnding_ = FirstEnding(coarseGrid_, kBefore_, before_, kHigh, ending_);
    kBefore_ = kEnding_ - 1;
    bracketed_ = true;
  }
}

void AxleLimitSearch::TakeOriginToStrideFrom() {
  if (!originTried_) TryOrigin();
  if (direction_ != nearSide_) {  // the step looked near lies on the other side: none
    goneOn_ = false;
    kAbove_ = -1;
  }
  if (!goneOn_) {
    before_ = origin_;
    kBefore_ = 0;
  }
  ending_ = origin_;
  kEnding_ = 0;
  if (EndsWalk(origin_)) {
    before_ = origin_;
    kBefore_ = -1;
    ending_ = origin_;
    kEnding_ = 0;
    goneOn_ = false;
  }
}

bool AxleLimitSearch::FindCoarseEnd() {
  older_ = origin_;
  kOlder_ = 0;
  stride_ = 1;
  pastPeak_ = false;
  TakeSlipLimitBefore();
  // Out from `before_` to the first grid step that ends the walk (none before the last: the tables hold that).
  ended_ = true;
  firstGain_ = 0.0;
  keptPeak_ = &t_.keptPeaks[(axle_ == ePosF ? 0 : 2) + (direction_ > 0 ? 1 : 0)];
  const PlanarTables::KeptPeak peakBefore = *keptPeak_;
  refusedAtPeak_ = false;
  forcePeak_ = Probe{};
  TryPeakBefore(peakBefore);
  while (!bracketed_ && ended_) {
    StrideOut();
    if (ended_) kEnding_ = FirstEnding(coarseGrid_, kBefore_, before_, kEnding_, ending_);
    if (!goneOn_ || (ended_ && ending_.outcome == EAxleOutcome::Ok)) break;
    goneOn_ = false;  // again from the first trial
    before_ = origin_;
    kBefore_ = 0;
    older_ = origin_;
    kOlder_ = 0;
    stride_ = 1;
    pastPeak_ = false;
    ended_ = true;
    firstGain_ = 0.0;
  }
  if (!ended_) {
    if (refusedAtPeak_) *keptPeak_ = {true, forcePeak_.trial, forcePeak_.force, load_};
    outcome_ = EAxleOutcome::Saturated;  // the demand was not met within any sensible slip angle
    t_.capacity[axle_] = last_.capacity;
    error_ = last_.error;
    return false;
  }
  return true;
}

// Beyond the force's peak the strides go no further than it, and where it ends the walk so the step below is tried
// next: the tyres' slip angles at a step move little from one search to the next.
void AxleLimitSearch::TakeSlipLimitBefore() {
  kLimit_ = -1;
  if (std::isfinite(limitBefore_)) {
    const double steps = std::ceil(direction_ * (limitBefore_ - first_) / coarse_ - kNearSlack);
    if (steps >= 2.0 && steps < static_cast<double>(kMaxAxleTrials - 1)) kLimit_ = static_cast<int64_t>(steps);
  }
}

// Where the axle's last search ended once refused found the force's peak. Told to end once a refusal is certain,
// and expecting one (the demand, taken at the loads of that search, beyond the force found there), the search tries
// the grid step below that slip angle and then the step at it, as a rule its peak again: where the force rose from
// where the search stands to the step below and falls from there to the step, the peak lies at or below the step
// below, and the steps down from it are tried until the force falls; where it rose on, the search strides on from
// the step. Each trial that meets the demand brackets the walk's end with the last that did not; anywhere else (the
// force falling to the step below, a trial refused or out of slip angle) the search strides out as it would have,
// the trials made so far spent. Under one peak of the force between the trials it makes, its grid step with the most
// force is the step above which the force falls and below which it is less, so the refusal and the most force
// reached are those the bracketing search finds.
void AxleLimitSearch::TryPeakBefore(const PlanarTables::KeptPeak& peakBefore) {
  if (search_ == EAxleSearch::BracketingToRefusal && !bracketed_ && peakBefore.known && peakBefore.load > 0.0 &&
      load_ > 0.0 &&
      direction_ * (t_.demand[axle_] * (peakBefore.load / load_) - peakBefore.force) > kLateralForceTolerance) {
    const double steps = std::ceil(direction_ * (peakBefore.slip - first_) / coarse_ - kNearSlack);
    if (steps >= 2.0 && steps < static_cast<double>(kMaxAxleTrials - 1) &&
        static_cast<int64_t>(steps) - 1 > kBefore_) {
      const auto kPeak = static_cast<int64_t>(steps);
      const Probe below = ProbeAt(AtCoarse(kPeak - 1));
      if (below.outcome == EAxleOutcome::Ok) {
        BracketTo(below, kPeak - 1);
      } else if (!EndsWalk(below) && direction_ * below.force > direction_ * before_.force) {
        const Probe p = ProbeAt(AtCoarse(kPeak));
        if (p.outcome == EAxleOutcome::Ok) {
          before_ = below;
          kBefore_ = kPeak - 1;
          ending_ = p;
          kEnding_ = kPeak;
          bracketed_ = true;
        } else if (!EndsWalk(p) && direction_ * p.force >= direction_ * below.force) {
          older_ = below;  // rising on: strides from the step
          kOlder_ = kPeak - 1;
          before_ = p;
          kBefore_ = kPeak;
        } else if (!EndsWalk(p)) {
          // Down from the step below to where the force falls: the step above that is the peak.
          Probe upper = below;
          for (int64_t m = kPeak - 2; m >= kBefore_; --m) {
            const Probe q = m == kBefore_ ? before_ : ProbeAt(AtCoarse(m));
            if (q.outcome == EAxleOutcome::Ok) {
              BracketTo(q, m);
              break;
            }
            if (EndsWalk(q)) break;
            if (direction_ * q.force < direction_ * upper.force) {
              forcePeak_ = upper;
              refusedAtPeak_ = true;
              ended_ = false;
              break;
            }
            upper = q;
          }
        }
      }
    }
  }
}

void AxleLimitSearch::BracketTo(const Probe& p, int64_t k) {
  ending_ = p;
  kEnding_ = FirstEnding(coarseGrid_, kBefore_, before_, k, ending_);
  kBefore_ = kEnding_ - 1;
  bracketed_ = true;
}

void AxleLimitSearch::StrideOut() {
  for (;;) {
    int64_t next = NextStride(stride_);
    const int64_t k = std::min<int64_t>(kBefore_ + next, kMaxAxleTrials - 1);
    const Probe p = k == kAbove_ ? above_ : ProbeAt(AtCoarse(k));
    kAbove_ = -1;
    if (EndsWalk(p)) {
      ending_ = p;
      kEnding_ = k;
      if (k == kLimit_ && p.outcome == EAxleOutcome::SlipAngleLimited && k - 1 > kBefore_) {
        const Probe q = ProbeAt(AtCoarse(k - 1));
        if (EndsWalk(q)) {
          ending_ = q;
          kEnding_ = k - 1;
        } else {
          before_ = q;
          kBefore_ = k - 1;
        }
      }
      return;
    }
    if (k == kMaxAxleTrials - 1) {
      ended_ = false;
      return;
    }
    if (pastPeak_ && direction_ * p.force > direction_ * before_.force) {
      // Rising again (the wheels' peaks apart): strides are held short again until the next turn.
      pastPeak_ = false;
      next = 1;
    } else if (!pastPeak_ && direction_ * p.force < direction_ * before_.force) {
      if (!TryStepsAboutPeak(k)) return;
    }
    older_ = before_;
    kOlder_ = kBefore_;
    before_ = p;
    kBefore_ = k;
    stride_ = std::min(2 * next, pastPeak_ ? kMaxStridePastPeak : kMaxStride);
  }
}

int64_t AxleLimitSearch::NextStride(int64_t stride) {
  int64_t next = stride;
  if (kBefore_ > kOlder_ && !pastPeak_) {
    const double gain = direction_ * (before_.force - older_.force) / static_cast<double>(kBefore_ - kOlder_);
    if (gain > 0.0) {
      const double forecast = std::ceil(1.25 * direction_ * before_.error / gain);
      next = forecast < static_cast<double>(next) ? static_cast<int64_t>(std::max(1.0, forecast)) : next;
    }
    if (!(firstGain_ > 0.0))
      firstGain_ = gain;
    else if (gain < kNearPeakGain * firstGain_)
      next = std::min(next, kNearPeakStride);
    else if (gain < kNearingPeakGain * firstGain_)
      next = std::min(next, kNearingPeakStride);
  }
  if (!pastPeak_) next = std::min(next, kMaxStride);
  if (pastPeak_ && kLimit_ > kBefore_) next = std::min(next, kLimit_ - kBefore_);
  return next;
}

// The force turned: every grid step between kOlder_ and k, as the walk makes them. Gone on from near where the
// search was expected to end and falling from there at once (kOlder_ the first trial, as the step might lie past
// the peak), again from the first trial; risen beyond it first, the search goes on as from the first trial.
bool AxleLimitSearch::TryStepsAboutPeak(int64_t k) {
  if (goneOn_ && kOlder_ == 0) {
    ended_ = false;
    return false;
  }
  goneOn_ = false;
  bool found = false;
  Probe previous = older_;
  int64_t kPrevious = kOlder_;
  forcePeak_ = before_;
  for (int64_t m = kOlder_ + 1; m < k; ++m) {
    const Probe pm = m == kBefore_ ? before_ : ProbeAt(AtCoarse(m));
    if (EndsWalk(pm)) {
      ending_ = pm;
      kEnding_ = m;
      found = true;
      break;
    }
    if (direction_ * pm.force > direction_ * forcePeak_.force) forcePeak_ = pm;
    previous = pm;
    kPrevious = m;
  }
  before_ = previous;  // every grid step up to it did not end the walk
  kBefore_ = kPrevious;
  if (found) return false;
  // Short of the demand at and about its peak, and beyond it the force falls short of the demand on to where the
  // tyres run out of slip angle (as the strides beyond take it): the walk is refused. Told to end once a refusal is
  // certain, the search ends here with the most force it reached.
  if (search_ == EAxleSearch::BracketingToRefusal) {
    refusedAtPeak_ = true;
    ended_ = false;
    return false;
  }
  pastPeak_ = true;  // beyond its peak the force falls: on to where the tyres run out of slip angle
  return true;
}

// What the end turned on, where the search ended "ok" past its first trial (`before_` at the coarse step below
// `ending_`) and no external model answers the trials.
void AxleLimitSearch::KeepEnd(const Probe* belowFine, const Probe* endFine) {
  if (kEnding_ < 1 || c_.vertical->mirrorRow || (endFine != nullptr && endFine->outcome != EAxleOutcome::Ok)) return;
  AxleSearchEnd& e = t_.ends[axle_];
  e.known = true;
  e.atFine = endFine != nullptr;
  e.fineOnly = isFine_;
  e.direction = direction_;
  e.origin = originTried_ ? origin_.force : before_.force;
  e.belowCoarse = before_.force;
  e.coarse = ending_.force;
  const Probe& end = endFine != nullptr ? *endFine : ending_;
  const Probe& below = endFine != nullptr ? *belowFine : before_;
  if (endFine != nullptr) {
    e.belowFine = below.force;
    e.fine = end.force;
  }
  e.slope = (end.force - below.force) / (end.trial - below.trial);
  t_.keptEnds[axle_ == ePosF ? 0 : 1] = {true, end.trial, end.force, e.slope, t_.loadL[axle_] + t_.loadR[axle_]};
}

// Where the walk goes on at the fine step: from one coarse step back past the balance, from two back after a
// saturated trial where the force turned (the trend of the two grid steps before it).
bool AxleLimitSearch::EndOnCoarseStep(double& base) {
  if (ending_.outcome == EAxleOutcome::Ok) {
    if (std::fabs(ending_.error) <= kLateralForceTolerance || isFine_) {
      Finish(ending_);
      KeepEnd(nullptr, nullptr);
      return true;
    }
    base = ending_.trial - direction_ * coarse_;
  } else if (ending_.outcome == EAxleOutcome::Saturated) {
    const auto forceAt = [&](int64_t k) { return k < 0 ? 0.0 : ProbeAt(AtCoarse(k)).force; };
    const double f1 = forceAt(kEnding_ - 1);
    const bool trendBefore = kEnding_ >= 1 ? f1 >= forceAt(kEnding_ - 2) : true;
    const bool reversed = (ending_.force >= f1) != trendBefore;
    if (!reversed || isFine_) {
      Finish(ending_);
      return true;
    }
    base = ending_.trial - 2.0 * direction_ * coarse_;
    if (direction_ * base < 0.0) base = 0.0;
  } else {
    Finish(ending_);
    if (outcome_ == EAxleOutcome::SlipAngleLimited) limitBefore_ = ending_.trial;
    return true;
  }
  return false;
}

// Past the balance, the coarse trial that ended the walk stands for the fine step at the same slip angle (tried
// only if the search ends on it); past a saturated trial the walk is followed in doubling strides.
void AxleLimitSearch::RefineOnFineGrid(double base) {
  fineGrid_.Start(base, direction_ * fine_);
  Probe fineEnding = ending_;
  if (ending_.outcome == EAxleOutcome::Ok) {
    if (RefinePastBalance(fineEnding)) return;
  } else {
    if (RefineAfterSaturation(fineEnding)) return;
  }
  outcome_ = EAxleOutcome::Saturated;  // the demand was not met within any sensible slip angle
  t_.capacity[axle_] = fineEnding.capacity;
  error_ = fineEnding.error;
}

bool AxleLimitSearch::RefinePastBalance(Probe& fineEnding) {
  const int64_t jBelow = 0;
  Probe below = before_;  // stands for the walk's base, which it never tries
  int64_t jEnding = static_cast<int64_t>(std::ceil(coarse_ / fine_));
  const int64_t j = FirstEnding(fineGrid_, jBelow, below, jEnding, fineEnding);
  if (j < jEnding || std::bit_cast<uint64_t>(fineGrid_(j)) == std::bit_cast<uint64_t>(fineEnding.trial)) {
    Finish(fineEnding);
    KeepEnd(&below, &fineEnding);
    return true;
  }
  // The stand-in: the fine step itself, and on while the walk would go on.
  for (jEnding = j;; ++jEnding) {
    fineEnding = ProbeAt(fineGrid_(jEnding));
    if (EndsWalk(fineEnding) || jEnding >= kMaxAxleTrials) break;
  }
  if (EndsWalk(fineEnding)) {
    Finish(fineEnding);
    if (jEnding == j) KeepEnd(&below, &fineEnding);
    return true;
  }
  return false;
}

bool AxleLimitSearch::RefineAfterSaturation(Probe& fineEnding) {
  int64_t jBelow = 0;
  Probe below = before_;  // stands for the walk's base, which it never tries
  int64_t jEnding = 0;
  for (int64_t strideFine = 1;; strideFine *= 2) {
    jEnding = std::min<int64_t>(jBelow + strideFine, kMaxAxleTrials);
    fineEnding = ProbeAt(fineGrid_(jEnding));
    if (EndsWalk(fineEnding) || jEnding >= kMaxAxleTrials) break;
    jBelow = jEnding;
    below = fineEnding;
  }
  if (EndsWalk(fineEnding)) {
    FirstEnding(fineGrid_, jBelow, below, jEnding, fineEnding);
    Finish(fineEnding);
    return true;
  }
  return false;
}

}  // namespace velmora
