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
  /// The bracketing search: out along the coarse grid to its first step that ends the walk, then on the fine grid.
  void Bracket();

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
};

}  // namespace velmora
