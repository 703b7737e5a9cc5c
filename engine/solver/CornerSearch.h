// The cornering-speed search of one segment: the highest steady speed through it that the car can hold (or, on an
// arc's last row, bleed down to through the arc behind), brake into from the segment before and accelerate away
// from into the next. LapSolver::SegmentCorner runs one.
#pragma once

#include <array>
#include <cstdint>

#include "solver/LapResults.h"
#include "solver/LapSolver.h"
#include "solver/LapState.h"
#include "solver/StateRequest.h"
#include "solver/StateRow.h"

namespace velmora {

class MEnergy;
class Track;

namespace Lap {

/// One cornering search, made for one segment and run once. Its trials solve the segment's steady state at a
/// speed until the throttle and ride heights settle (taken from a kept trial that started where they start), and
/// test the braking into the trial row from the segment before and the accelerating away into the next on the
/// results table itself, the rows they change put back. Its stages: the set-up of the trial row and request, the
/// search from a guess (the steady limit bracketed from the guess by doubling steps and closed by secant steps or
/// halving, then the braking and away tests at its good end and, where either fails, full trials down from it),
/// the search above the speed held on an arc's last row for the speeds the car slows at and bleeds down to through
/// the arc behind, and the phased search from the cap (steps of 10 %, 0.1 m/s and the tolerance, each phase
/// bisecting its bracket), restarted below the speed found until the car can accelerate away from it. The counts,
/// the trial count and the steady refusal it keeps are the solver's; the rows and the request it works on are its
/// own.
class LapSolver::CornerSearch {
public:
  /// Trial speed without a cap, and the speed above which a good state ends the search [m/s].
  static constexpr double kTopSpeed = 100.0;

  /// A search on the solver's segment in the gear, at most `cap` [m/s] when above 0, on the results table.
  CornerSearch(LapSolver& solver, int32_t segment, int32_t gear, double cap, LapResultsTable& results);
  CornerSearch(const CornerSearch&) = delete;
  CornerSearch& operator=(const CornerSearch&) = delete;

  /// Runs the search (once) and writes the state found as the segment's row, from the guess [m/s] with the first
  /// step `spread` [m/s] where the guess is above 0, else (and where the search from it reaches the minimum
  /// corner speed) from the cap; raises as LapSolver::SegmentCorner says.
  void Run(double guess, double spread);

private:
  /// A speed the search from a guess refused on the segment alone, and by how much its state fell short of
  /// holding it.
  struct Shortfall {
    double speed = 0.0;
    double accel = 0.0;  ///< the shortfall [m/s²], 0 where unknown
  };
  /// Where the search from a guess stands between its trials [m/s].
  struct GuessBracket {
    double top = 0.0;      ///< the highest speed it tries
    double close = 0.0;    ///< how near the held and refused speeds end it
    double good = 0.0;     ///< the highest speed held, 0 for none
    double refused = 0.0;  ///< the lowest speed refused, 0 for none
    bool steady = true;    ///< trials of the state alone (the braking and away tests left out)
    double stride = 0.0;   ///< the next step out of the bracket
    /// The two lowest speeds refused on the segment alone with a state that fell short of holding them.
    Shortfall lowest, above;
    int32_t heldRun = 0;   ///< held trials in a row: after two (the secant falling short), the bracket is halved
  };
  /// Where the phased search from the cap stands between its trials, from its start or restart [m/s].
  struct PhasedBracket {
    bool upperKnown = false;  ///< a refused speed bounds the phase's bracket
    double vHigh = 0.0;       ///< the phase's lowest refused speed
    double vLow = 0.0;        ///< the phase's highest good speed
    int32_t phase = 1;
    double threshold = 1.0;   ///< the bracket's width at which the phase ends
    int32_t inPhase = 0;      ///< trials made in the phase
    bool atLimit = false;     ///< the good speed is at the cap or above the top speed
  };

  // --- set-up ---
  /// Reads the search's tolerances and limits, starts the trial row and the cornering request on the segment
  /// (with its energy record) and finds the segment's inputs to its states. Raises for a tolerance not above 0.
  void SetUp();

  // --- one trial ---
  /// One trial at the speed `v_`: true when the car holds it and can brake into it from the segment before;
  /// with `steady`, when the car holds it (the braking test left out); with `away`, only where the car can also
  /// accelerate away from it (`AwayHolds`, tried before the braking into the row, which it costs far fewer
  /// states than: the braking test is left out where it refuses). The trial row then holds its state.
  bool Trial(bool steady = false, bool away = false);
  /// Sets the trial request's speed (its ride heights and throttle static where the trial is not seeded) and
  /// makes the trial's states (`TrialStates`): true where the last found a state.
  bool StartTrialStates();
  /// What a trial of a speed the car may slow at, started from the best slowing state, found.
  enum : int32_t {
    kSlowingSettled,  ///< a state that slows, settled at its own deceleration: the trial row holds it
    kSlowingRefused,  ///< no state on the way: the speed is refused
    kSlowingFromNone  ///< a state that holds its speed: the trial is made again from no deceleration
  };
  /// A trial of a speed the car may slow at, from the best slowing state's deceleration
  /// (`LapShortcuts::slowingTrialsFromBest`).
  int32_t SlowingFromBest();
  /// The trial's states from a kept trial that started where this one starts, else solved (and kept); true
  /// where the last found a state.
  bool TrialStates();
  /// The trial's states, until the throttle and ride heights settle: true where the last found a state.
  bool SettleStates();
  /// Takes the states of a kept trial, in the segment's place.
  void TakeKeptTrial(const LapContext::CornerTrial& kept);
  /// Keeps a trial's start and what its states left (the oldest kept trial's room taken once all are taken).
  void KeepTrial(LapContext::CornerTrial& start, bool found);
  /// A trial state that slows (full throttle within the grip falls short of holding its speed), evaluated again at
  /// the deceleration its last evaluation gave until that settles (after the first, where the misses shrink the
  /// same way, at the secant's root of how far the state's own deceleration misses the one asked, through the last
  /// two, where `LapShortcuts::slowingSecantSteps`: on in plain steps from the last state where it finds none
  /// there): true where it settles, the trial row holding it.
  bool SettleSlowing();
  /// Whether the car brakes into the row from the segment before.
  bool BrakesInto(StateRow& row);
  /// Whether the car, slowing through the row (its state `row`), can have come to it slowing within its grip
  /// through the arc behind: the braking back from it, tried on the table itself down the rows of the row's curve
  /// and into the row before them, every row it changes put back.
  bool BledThroughArc(StateRow& row);
  /// Whether the car accelerates away from the row into the next segment.
  bool AwayHolds(StateRow& row);
  [[noreturn]] void RaiseTooManyTrials() const;

  // --- the search from a guess ---
  /// The search from a guess [m/s]; false, with nothing kept, where its steps down reach the minimum corner speed.
  bool SearchFromGuess(double from, double spread);
  /// The bracket at the start of the search from a guess, its first speed set.
  GuessBracket StartFromGuess(double from, double spread);
  /// The next speed of the search from a guess: a step out until a held and a refused speed bracket the limit,
  /// then a secant step or the bracket's middle.
  void StepFromGuess(GuessBracket& b);

  // --- the speeds the car slows at ---
  /// Where the car leaves the arc and holds `held` [m/s] (the best state), the highest speed from `from` up that
  /// it can bleed down to through the arc behind: the best state then.
  void BleedAbove(double held, double from);

  // --- the phased search from the cap ---
  /// The phased search from the cap, restarted below the speed found until the car accelerates away from it.
  void SearchFromCap();
  /// The start of the phased search (and of every restart below the speed found).
  void StartFromCap();
  /// One trial of the phased search and what it bounds.
  void TakePhasedTrial();
  /// The phased search's next speed, and its next phase where the bracket is closed.
  void NextPhasedSpeed();
  /// The next phase: its step and the bracket's width at which it ends.
  void NextPhase();
  /// The next speed rounded down to a whole number of tolerances, and moved a tolerance where it would repeat
  /// the last trial.
  void RoundPhasedSpeed();

  // The search's inputs.
  LapSolver& solver_;
  LapContext& c_;
  MEnergy* energy_;
  const Track& track_;
  LapResultsTable& results_;
  const int32_t segment_;
  const int32_t gear_;
  const int32_t previous_;
  const int32_t next_;
  double cap_;  ///< [m/s] lowered by every restart below the speed found

  // What the search keeps and counts on the solver.
  SteadyRefusal& steadyRefusal_;
  CornerSearchCounts& cornerSearches_;
  int64_t& corneringTrials_;

  // The search's tolerances and limits, and the segment's inputs to its states.
  double throttleTolerance_ = 0.0;
  double rideHeightTolerance_ = 0.0;
  int32_t stateLimit_ = 0;
  bool rounding_ = false;
  double vMin_ = 0.0;  ///< [m/s] the minimum corner speed
  double tol_ = 0.0;   ///< [m/s] the speed tolerance
  std::array<double, SteadyRefusal::kInputs> inputs_{};
  /// Entered from a segment with the same inputs, the braking into a row needs no test.
  bool enteredLevel_ = false;
  /// The car leaves the row onto a wider curve or a straight: a speed it slows at there may be taken, where it can
  /// have bled down to it through the arc behind (`BledThroughArc`).
  bool leavesArc_ = false;
  /// The trials are of speeds the car may slow at (`BleedAbove`).
  bool bleeding_ = false;
  double length_ = 0.0;  ///< [m]

  // The rows and the request the trials work on.
  StateRow state_{};           ///< the trial row
  StateRow best_{};            ///< the best state so far
  StateRow rollbackBefore_{};  ///< the row before, as it was, while the braking into a trial row is tried
  StateRow rollbackAfter_{};   ///< the row after, as it was, while the accelerating away is tried
  /// A row and the row after it, as they were, while the braking back through the arc behind is tried.
  std::array<StateRow, 2> rollbackArc_{};
  StateRequest request_{};
  /// A slowing trial state and its request, as they were before a secant step (`SettleSlowing`).
  StateRow slowingState_{};
  StateRequest slowingRequest_{};

  // What the trials found.
  bool haveState_ = false;
  bool haveBest_ = false;
  /// Whether the trial row holds a state a trial found, held or refused, for the next trial to start from.
  bool seedable_ = false;
  /// Whether the trial under way started its first state from the trial row.
  bool trialSeeded_ = false;
  /// How far the last refused trial's state fell short of holding its speed [m/s²] (negative), 0 where the
  /// trial found no state or was refused for the braking into the segment.
  double shortfall_ = 0.0;

  // The speeds tried.
  bool restarted_ = false;
  int32_t trials_ = 0;   ///< trials of the phased search, over its restarts
  double step_ = 0.0;    ///< [m/s] the phased search's step up, 0 for 10 %
  double v_ = 0.0;       ///< [m/s] the next trial's speed
  double vTried_ = 0.0;  ///< [m/s] the last trial's speed, the speed the phased search steps on from
  PhasedBracket phased_;
};

}  // namespace Lap

}  // namespace velmora
