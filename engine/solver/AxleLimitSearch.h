// The search for one axle's steady state at its grip limit: the value of the axle's search variable (the rear slip
// angle on the rear axle, the front slip angle on the front) at which its lateral force meets its demand, or the
// refusal where its tyres cannot give it. MCarXY::FindAxleLimitState runs one.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "solver/MCarXY.h"

namespace velmora {

/// One axle search, run once over the wheel values the tables hold. The walk (EAxleSearch::Walk) steps out from the
/// kinematic position along the coarse grid until a trial ends it, then on at the fine step, and defines the answer;
/// the bracketing search makes only some of the walk's trials, at the very values its sums give, and ends on the
/// walk's last trial wherever the outcome of the walk's trials changes once between two trials it makes. Its stages:
/// the coarse step near where the search is expected to end, the strides out along the coarse grid to the first step
/// that ends the walk (every grid step about a peak of the force tried), that step found by interpolation and
/// bisection, the same on the fine grid, and the outcome with what the end turned on. Allocates nothing.
class AxleLimitSearch {
public:
  /// The search of an axle (ePosF or ePosR) on a segment at a path curvature [1/m], the front axle's at the rear
  /// slip angle [deg] held. It writes the kinematic steer [deg], the rack travel [mm] of the last trial, the error
  /// [N] and the outcome it ends on to the references given, and the trials' values to the tables.
  AxleLimitSearch(const PlanarContext& c, int32_t segment, int32_t axle, double heldRearSlip, double curvature,
                  const StateRow& row, PlanarTables& t, double& kinematicSteer, double& rackTravel, double& error,
                  EAxleOutcome& outcome);
  AxleLimitSearch(const AxleLimitSearch&) = delete;
  AxleLimitSearch& operator=(const AxleLimitSearch&) = delete;

  /// Runs the search (once) as asked: the walk, the bracketing search, or the bracketing search ended as soon as a
  /// refusal is certain.
  void Run(EAxleSearch search);

private:
  /// A trial of the bracketing search, classed as the walk classes it.
  struct Probe {
    double trial = 0.0;     ///< the search variable [deg]
    double force = 0.0;     ///< the axle's lateral force [N]
    double error = 0.0;     ///< the demand less the force [N]
    double capacity = 0.0;  ///< the available longitudinal force along the path [N]
    EAxleOutcome outcome = EAxleOutcome::None;
  };

  // --- the trials ---
  /// Forgets the axle's end before this search (keeping it for the search to look near), takes the held wheel paths
  /// and the kinematic steer, arms the memo at the search's inputs and finds where the walk starts.
  void StartSearch();
  /// Finds what the computed trials share, at the search's first computed trial: the tyres' ellipses, the rear
  /// wheels' steer angles, the front steering lookups.
  void PrepareComputedTrials();
  /// One trial at a rear slip angle and search variable [deg]: its force and capacity [N]; false where neither
  /// tyre answers "ok" or the steering clips. Answered from the memo where it holds the trial, else computed (and
  /// kept).
  bool Trial(double rearSlip, double trial, double& force, double& capacity);
  /// A trial as the memo kept it, written to the tables as the trial writes them.
  void TakeKeptTrial(const AxleTrialMemo::Result& kept, double trial, double& force, double& capacity);
  /// A computed trial's values, kept in the memo's room for it.
  void KeepTrial(AxleTrialMemo::Result& found, bool ok, double force, double capacity) const;
  /// Counts a force [N] toward the most force toward the demand reached.
  void Reach(double force) noexcept;
  /// Whether both wheels run beyond the axle's peak slip angle.
  bool BeyondPeakSlip() const noexcept;
  /// The fine step [deg]: the slip-angle tolerance, at least kMinFineStep.
  double FineStep() const;

  // --- the walk ---
  /// The walk over every coarse step, then every fine step after the error changed sign.
  void Walk();

  // --- the bracketing search ---
  /// The bracketing search's stages in turn.
  void Bracket();
  /// A trial of the walk's at a search variable [deg], classed as the walk classes it; the tables hold its values.
  Probe ProbeAt(double trial);
  /// Whether the trial ends the walk.
  static bool EndsWalk(const Probe& p) noexcept { return p.outcome != EAxleOutcome::None; }
  /// The coarse grid's value k steps on.
  double AtCoarse(int64_t k);
  /// Ends the search at a trial made before.
  void Finish(const Probe& p);
  /// The first step in (lo, hi] of a grid that ends the walk, `below` at lo not ending it and `ending` at hi.
  int64_t FirstEnding(AxleSearchGrid& grid, int64_t lo, Probe& below, int64_t hi, Probe& ending);
  /// The slip angle [deg] to look near (not a number: none): the tables' `searchNear`, or where the axle's end
  /// before moves to with the demand at other loads.
  double SlipAngleToLookNear();
  /// The coarse grid step at or past the slip angle to look near, where it lies two steps or more from the first
  /// trial (`kNear_`; the grid then started toward its side).
  void TakeStepNear(double near);
  /// The first trial, which finds the demand's side and the grid: true where that is the side looked near and the
  /// trial does not end the walk.
  bool TryOrigin();
  /// The walk's end bracketed about the step looked near, where the steps there bracket it; else the step gone on
  /// from.
  void BracketNearStep();
  /// Where both the step looked near and the one below it meet the demand (the one below `q`): down to a step that
  /// does not, then the first ending step between.
  void BracketBelowNearStep(const Probe& p, const Probe& q);
  /// Where nothing is bracketed yet: the first trial, and the step to stride out from.
  void TakeOriginToStrideFrom();
  /// Out along the coarse grid to its first step that ends the walk, that step found. False where the search ended
  /// refused (its outcome written).
  bool FindCoarseEnd();
  /// The grid step at or past where the axle's last search ran out of slip angle (`kLimit_`; none: -1).
  void TakeSlipLimitBefore();
  /// Told to end once refused and expecting a refusal: the steps about the peak the axle's last refused search found.
  void TryPeakBefore(const PlanarTables::KeptPeak& peakBefore);
  /// Brackets the walk's end between `before_` and a trial that meets the demand at grid step k.
  void BracketTo(const Probe& p, int64_t k);
  /// The strides out from `before_` to a step that ends the walk (`ended_` false where none does, or where the search
  /// is refused at the force's peak or is to go again from the first trial).
  void StrideOut();
  /// The next stride [grid steps] from `before_`, by the secant's forecast and the limits on it.
  int64_t NextStride(int64_t stride);
  /// Where the force turned at grid step k: every grid step between `kOlder_` and k. False where the strides end
  /// (an ending step found, the search refused at the peak, or to go again from the first trial).
  bool TryStepsAboutPeak(int64_t k);
  /// Records what the end turned on, where the search ended "ok" past its first trial.
  void KeepEnd(const Probe* belowFine, const Probe* endFine);
  /// The search ended on the coarse step that ends the walk where the fine grid adds nothing; else false, and the
  /// fine grid's base [deg].
  bool EndOnCoarseStep(double& base);
  /// On along the fine grid from its base [deg] to its first step that ends the walk.
  void RefineOnFineGrid(double base);
  /// The fine steps up to the coarse step past the balance; false where none ends the walk.
  bool RefinePastBalance(Probe& fineEnding);
  /// The fine steps from two coarse steps before a saturated trial where the force turned; false where none ends
  /// the walk.
  bool RefineAfterSaturation(Probe& fineEnding);

  // The search's inputs and outputs.
  const PlanarContext& c_;
  const SimEvent& event_;
  const int32_t axle_;
  const double heldRearSlip_;
  const double curvature_;
  const StateRow& row_;
  PlanarTables& t_;
  double& kinematicSteerOut_;
  double& rackTravel_;
  double& error_;
  EAxleOutcome& outcome_;
  EAxleSearch search_ = EAxleSearch::Bracketing;

  // The search's constants and what its trials share.
  int32_t left_ = 0;
  int32_t right_ = 0;
  double grip_ = 0.0;                           ///< the axle's grip factor on the segment
  std::array<const Tyre*, 2> axleTyres_{};      ///< the axle's tyres, looked up once for the trials
  double peakSlip_ = 0.0;                       ///< [deg] the smaller of the tyres' peak slip angles
  double step_ = 0.0;                           ///< [deg] the coarse step (the walk's current step)
  double kinematicSteer_ = 0.0;                 ///< [deg]
  AxleTrialMemo* memo_ = nullptr;               ///< the kept trials (none while an external model reads the row)
  std::array<double, 10> path_{};               ///< the wheels' path angles at the held rear slip angle [deg]
  const std::array<double, 10>* knownPath_ = nullptr;
  std::array<double, 2> rearSteer_{};           ///< the rear wheels' steer angles, rack at 0 [deg]
  const std::array<double, 2>* knownRearSteer_ = nullptr;
  const SuspSteering::FrontLookup* knownSteering_ = nullptr;  ///< none without a memo: the general lookups answer
  std::array<Tyre::Ellipse*, 2> ellipses_{};    ///< the ellipses the trials read and find
  bool prepared_ = false;                       ///< what the computed trials share is found
  double toward_ = 1.0;                         ///< the demand's sign
  double reachedMost_ = -std::numeric_limits<double>::infinity();  ///< [N] the most force toward the demand
  double start_ = 0.0;                          ///< [deg] a step below the walk's kinematic position

  // What the axle's searches before left in the tables.
  PlanarTables::KeptEnd endBefore_;
  double& limitBefore_;
  AxleSearchGrid& coarseGrid_;
  AxleSearchGrid& fineGrid_;

  // The bracketing search's grids and what its trials found.
  double coarse_ = 0.0;   ///< [deg] the coarse step
  double fine_ = 0.0;     ///< [deg] the fine step
  bool isFine_ = false;   ///< the fine step is no finer than the coarse one
  double first_ = 0.0;    ///< [deg] the first trial
  int32_t direction_ = 0; ///< the demand's side, found on the first trial
  Probe last_;            ///< the last trial made, whose values the tables hold
  double load_ = 0.0;     ///< [N] the axle's load (both wheels')
  int32_t nearSide_ = 0;  ///< the side of the step looked near (0: none)
  int64_t kNear_ = 0;
  Probe origin_;
  bool originTried_ = false;
  Probe before_;          ///< the last trial that did not end the walk, at grid step kBefore_
  int64_t kBefore_ = -1;
  Probe ending_;          ///< the first trial known to end it, at grid step kEnding_
  int64_t kEnding_ = 0;
  bool bracketed_ = false;
  bool goneOn_ = false;   ///< gone on from the step looked near
  Probe above_;           ///< the step above a step looked near that is gone on from, at kAbove_ (none: -1)
  int64_t kAbove_ = -1;

  // The strides out along the coarse grid.
  Probe older_;           ///< the one before `before_`, at grid step kOlder_
  int64_t kOlder_ = 0;
  int64_t stride_ = 1;
  bool pastPeak_ = false;
  int64_t kLimit_ = -1;
  bool ended_ = true;     ///< a step that ends the walk is found
  double firstGain_ = 0.0;
  PlanarTables::KeptPeak* keptPeak_ = nullptr;
  bool refusedAtPeak_ = false;  ///< refused with every grid step about the force's peak tried
  Probe forcePeak_;             ///< then the grid step with the most force
};

}  // namespace velmora
