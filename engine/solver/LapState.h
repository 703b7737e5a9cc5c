// One quasi-steady vehicle state of the lap solver: the car on one segment at a road speed and a
// longitudinal acceleration, evaluated end to end (vertical state, aligning torques, compliance, planar
// balance with the tyre yaw moment, powertrain thrust, kinematics, gear-change time, driven wheel and
// energy), and the search of the acceleration that the state itself decides.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "solver/LapResults.h"
#include "solver/LapSegment.h"
#include "solver/MCarXY.h"
#include "solver/SegmentEnergyState.h"
#include "solver/StateRequest.h"
#include "solver/StateRow.h"
#include "solver/VerticalContext.h"
#include "solver/VerticalLookups.h"

namespace velmora {

class MPowertrain;
class RunEnvironment;
class SimEvent;

/// What the state evaluation and the iteration ask of energy management for a vehicle state, while the
/// event's energy system is in use.
class LapEnergy {
public:
  virtual ~LapEnergy() = default;
  /// The energy-system state of a state row from the stored energy at the segment's start [J].
  virtual void CalcEnergyState(double storedEnergy, StateRow& row) = 0;
  /// Refreshes the segment's energy functions for a segment time [s]; may request a lap restart.
  virtual void RefreshSegmentEnergyFunction(int32_t segment, double segmentTime, SegmentEnergyState& record) = 0;
  /// A fresh energy record.
  virtual SegmentEnergyState NewSegmentEnergyState() = 0;
};

/// Work counted over the states of a lap (or a benchmark).
struct LapStateCounters {
  int64_t states = 0;          ///< CalcState calls
  int64_t verticalStates = 0;  ///< Vertical states solved
  int64_t planarStates = 0;    ///< Planar balances solved (searched or kept)
  int64_t keptBalances = 0;    ///< Planar balances made from the balance before without searching
  int64_t unsettledStates = 0; ///< States whose tyre yaw-moment iteration ended at its last balance unsettled
  int64_t cycledStates = 0;    ///< States whose tyre yaw-moment iteration ended a two-cycle at its middle
  int64_t tyreCalls = 0;       ///< Tyre evaluations of the state itself (aligning torques, driven wheel slip)
  int64_t axleTrials = 0;      ///< Axle trials of the planar balances
  int64_t entryStates = 0;     ///< States of the braking rows' start-speed checks (`Lap::BrakingEntryLimit`)
  int64_t brakingSettles = 0;  ///< Braking rows' re-evaluations at the deceleration their state braked with
  int64_t heldBrakingSearches = 0;  ///< Braking rows searched with states that hold their deceleration
  int64_t heldBrakingStates = 0;    ///< The states of those searches
  int64_t heldBrakingGuessed = 0;   ///< Those searches started from the limit a row near it found
  int64_t heldSettles = 0;  ///< Held braking states' re-evaluations at the deceleration their forces give
  int64_t seedSettles = 0;  ///< States evaluated again from their own seeds, their neighbour's lying far from them
  int64_t accelStates = 0;     ///< Accelerating states (the forward rows' and their acceleration searches')
  int64_t accelBalances = 0;   ///< Planar balances of the accelerating states
  /// Braking states braked as hard as their grip allows, braking states that hold their deceleration and cornering
  /// states whose balances were made, and the planar balances of each.
  int64_t brakingBalancedStates = 0;
  int64_t brakingBalances = 0;
  int64_t heldBalancedStates = 0;
  int64_t heldBalances = 0;
  int64_t corneringBalancedStates = 0;
  int64_t corneringBalances = 0;
  /// Equilibrium steps of the vertical states (`QNTS`: the coupled search's steps from the seed's attitude, or the
  /// steps of the equilibria in turn), whether or not the vertical model balanced the state.
  int64_t verticalSteps = 0;
};

/// The lap solver's shortcuts: each saves states or trials where it can show it finds what the search it cuts
/// short finds. A run takes them all; a test or a benchmark that compares a shortcut with the full search makes
/// its context with that one off. They are fixed when the context is made, so no run changes one part way.
struct LapShortcuts {
  /// Whether a braking row's start-speed bisection stops as soon as the row's refusal is certain (the
  /// bisection to the tolerance otherwise, which refuses the same rows).
  bool entryRefusalEarly = true;
  /// Whether a braking row's start-speed bisection is first guessed from the limit of a row between speeds
  /// near its own on the same curvature (and then two of its speeds tried); the full bisection otherwise.
  bool entryLimitGuessed = true;
  /// Whether a braking row's start-speed bisection guessed from no kept limit first tries the least speed of its
  /// grid that the row can brake up to, which settles whether the row is refused (the full bisection otherwise).
  /// Only where the bisections are guessed (`entryLimitGuessed`).
  bool entryRefusalTried = true;
  /// Whether a cornering trial that starts from what a kept one started from takes its states from it (each
  /// trial evaluates its own otherwise).
  bool cornerTrialsKept = true;
  /// Whether a cornering trial starts from the last state its search found, held or refused, with its
  /// throttle and ride heights (from the static ride heights and no throttle otherwise, seeded only after a
  /// held trial). Not the same lap bit for bit: each search finds its limit to the cornering speed tolerance
  /// either way, and the lap time agrees within the time that tolerance stands for.
  bool cornerTrialsSeeded = true;
  /// Whether a state's axle searches look first near the slip angles of the state its request was seeded from,
  /// and at its later balances near those of the balance before, moved by the change of each axle's demand over
  /// its search's slope at its end where that is known (each strides out from its first trial otherwise). Where
  /// an axle's outcome changes once along its search, the state is the same bit for bit.
  bool axleSearchesNear = true;
  /// Whether a state's later balance whose axle searches would end on the trials the balance before ended on
  /// (the new yaw moment moving neither axle's demand across a trial about its end) is made from that balance
  /// without searching. The state is the same bit for bit either way.
  bool balancesKept = true;
  /// Whether a braking back writes the rows that repeat those above it rather than solving them again
  /// (`Lap::LapSolver::RepeatOwnApexCycles`).
  bool repeatsWritten = true;
  /// Whether the braking back writes the row before an apex from the state the apex's cornering search solved
  /// there in its braking test, where the inputs are bit for bit the same, rather than solving it again
  /// (`Lap::LapSolver::KeptTrialState`).
  bool trialStatesReused = true;
  /// Whether an apex of its own takes the limit the apex above it (the corner's or one of its own) found on the same
  /// run of rows (the same inputs to the state, length, track channels and energy record on both and on the rows
  /// beside them, the place aside), where that limit lies below both apexes' caps, rather than searching it again
  /// (each searches otherwise). Not the same lap bit for bit: a search finds its limit to the cornering speed
  /// tolerance, where it ends within that depending on where it started, and along a run each apex then starts
  /// where the one above ended; the lap time agrees within the time that tolerance stands for.
  bool ownApexLimitsTaken = true;
  /// Whether a braking row searched for the most deceleration it holds starts from the limit the last such search
  /// found a few rows away on another curvature on the same side of an apex (into an apex row, or below a braking
  /// row), its steps starting at the tolerance (from the neighbour's deceleration, or none, in steps from 1 m/s²
  /// otherwise). Not the same lap bit for bit: either search brackets the limit to half the tolerance, and where
  /// within that it ends depends on where it started; the lap time agrees within the time that tolerance stands for.
  /// Never from a row of the same curvature, so that on a run of one curvature the braking back from apexes alike
  /// repeats itself row for row (`repeatsWritten`).
  bool heldLimitsGuessed = true;
  /// Whether a cornering trial state that slows, evaluated again until the deceleration its forces give settles at
  /// the one it was asked at, is asked after its second evaluation, where its misses shrink the same way, at the root
  /// of the secant through the last two (how far its own deceleration missed the one asked, against that one), rather
  /// than at the one its last evaluation gave; where the secant's deceleration has no state, it goes on from the last
  /// in plain steps. Not the same lap bit for bit: either settles within the acceleration tolerance, the plain
  /// steps, shortening slowly, at the edge of it, the secant nearer the deceleration the state gives itself; the lap
  /// time agrees within the time the cornering speed tolerance stands for.
  bool slowingSecantSteps = true;
  /// Whether a cornering trial of a speed the car may slow at (above the speed it holds where it leaves an arc),
  /// once a state that slows there has been found good below it, starts its deceleration iteration at that state's
  /// deceleration rather than at none (its states seeded from it where the trial before found none): where no state
  /// is found on the way the speed is refused (the car, faster, slows harder than there), and where the state holds
  /// its speed the trial is made again from none. Only where trials are seeded (`cornerTrialsSeeded`) and slowing
  /// states settle by secant steps (`slowingSecantSteps`): plain steps stop at the edge of the acceleration tolerance
  /// nearest where they start, so that a start nearer the answer would move where they stop. Not the same lap bit
  /// for bit; the lap time agrees within the time the cornering speed tolerance stands for.
  bool slowingTrialsFromBest = true;
};

/// The lap solver's view of one run: what the run is handed of the engine (its RunEnvironment), the event,
/// its powertrain model and energy management, the run's restart request, the shortcuts it takes, and the
/// vertical and planar contexts gathered once. Not copyable (the planar context points at the vertical).
class LapContext {
public:
  /// Cancel polls are at least this far apart.
  static constexpr std::chrono::milliseconds kCancelPollInterval{25};

  /// A context on the run's models that takes the shortcuts given (all of them unless told otherwise).
  LapContext(RunEnvironment& engine, SimEvent& event, MPowertrain& powertrain, LapEnergy* energy = nullptr,
             const LapShortcuts& shortcuts = {});
  LapContext(const LapContext&) = delete;
  LapContext& operator=(const LapContext&) = delete;

  /// Gathers the event's components and constants again (after the event changed).
  void Refresh();
  /// Polls for a cancel at most once per kCancelPollInterval; raises 80048437 on a cancel.
  void PollCancel();
  /// Tyre evaluations so far: the states' own and the planar balances' (lateral limits, rolling resistance).
  int64_t TyreCalls() const noexcept { return counters.tyreCalls + planar.tyreCalls; }

  RunEnvironment& engine;
  SimEvent& event;
  MPowertrain& powertrain;
  LapEnergy* energy;
  const LapShortcuts shortcuts;  ///< The shortcuts of this run's states and of its solver (`Lap::LapSolver`)
  VerticalContext vertical;
  PlanarContext planar;
  AxleTrialMemo axleTrials;            ///< The planar balances' kept axle trials (the planar context's memo)
  CornerRackKeep rackLookups;          ///< The vertical states' kept corner lookups at a rack travel
  MChassis::LinkPageKeep linkPages;    ///< The vertical states' kept anti-geometry pages at any rack travel
  LapStateCounters counters;
  Lap::RestartPending restart;         ///< The restart energy management asked for during this lap run
  StateRow bestRow{};                  ///< The acceleration search's best state (kept here, off the stack)
  StateRow seedSettledRow{};           ///< The last state held while a state is evaluated again from its own seeds
  /// The last limits the braking rows' held searches found (`Lap::BrakeHeld`), one for the rows braked into an
  /// apex row and one for those below a braking row: the row and its deepest deceleration held [m/s²]. Cleared
  /// by Refresh and when a pass starts afresh.
  struct HeldLimit {
    int32_t segment = 0;  ///< 0 where none is kept
    double accel = 0.0;
  };
  std::array<HeldLimit, 2> heldLimits{};
  /// The working tables of a state's planar balances (each balance clears them first): kept here, so that a
  /// state does not build them anew.
  PlanarTables planarTables;
  /// The last bisections of a braking row's start speed (`Lap::BrakingEntryLimit`) between two speeds to a
  /// tolerance on a curvature, and where each ended; cleared by Refresh.
  struct EntryBracket {
    double entry = 0.0;
    double start = 0.0;
    double tolerance = 0.0;
    double curvature = 0.0;  ///< [1/m]
    double low = 0.0;
    double high = 0.0;
  };
  std::array<EntryBracket, 8> entryBrackets{};
  std::size_t nextEntryBracket = 0;  ///< The slot the next bisection is kept in
  /// The start speeds [m/s] between which the last braking rows' start-speed bisections ended (the middle
  /// of the two), each with the two speeds it ran between, its tolerance and curvature; cleared by Refresh.
  struct EntryLimit {
    bool known = false;
    double entry = 0.0;
    double start = 0.0;
    double tolerance = 0.0;
    double curvature = 0.0;  ///< [1/m]
    double limit = 0.0;
  };
  std::array<EntryLimit, 8> entryLimits{};
  std::size_t nextEntryLimit = 0;  ///< The slot the next limit is kept in
  /// The last cornering trials' states (`Lap::LapSolver::SegmentCorner`): what each trial's states started
  /// from (the segment's inputs to them and its length, whether it is the lap's first segment, whether the
  /// trial seeded its first state from the row, the request but its segment, the row but the channels of
  /// the place) and what they left (the request and row, and whether the last found a state); cleared by
  /// Refresh.
  struct CornerTrial {
    static constexpr std::size_t kInputs = 13;
    std::array<double, kInputs> inputs{};
    double length = 0.0;  ///< [m]
    bool firstSegment = false;
    bool seeded = false;
    StateRequest request{};
    StateRow row{};
    bool found = false;
    StateRequest requestAfter{};
    StateRow rowAfter{};
  };
  static constexpr std::size_t kKeptCornerTrials = 16;
  std::vector<CornerTrial> cornerTrials;  ///< at most kKeptCornerTrials, its room taken by Refresh
  std::size_t nextCornerTrial = 0;        ///< The slot the next trial is kept in once all are taken
  /// Whether an accelerating state starts its corners' hub searches from the hub displacements its request
  /// carries (its seed's). Off while a cornering search runs: the accelerating away from its trial rows starts
  /// them cold, as cornering and braking states always do (a braking back takes the braking a search tried into
  /// a trial row as its own row), so that where a search finds the limit turns on what it turned on before.
  bool hubStartsSeeded = true;

private:
  std::chrono::steady_clock::time_point lastPoll_{};
};

namespace Lap {

/// Wind component [m/s] against the direction of travel [deg] of a wind from a direction [deg] at a speed
/// [m/s]: a direction of -999 marks the speed as the component already; no wind at all (direction and
/// speed 0) takes the environment's.
double HeadwindFrom(double direction, double speed, double envDirection, double envSpeed, double travelDirection);
/// Wind component [m/s] against the direction of travel on a segment.
double CalcHeadwind(const SimEvent& event, int32_t anSegment);

/// Evaluates one state into the row; true when the row holds a complete state, false when the vertical
/// or planar model finds none (the row may then hold partial values). Kinematic errors pass on.
bool CalcState(LapContext& c, StateRequest& request, StateRow& row);
/// CalcState with its tyre yaw-moment iteration started from a correction [N·mm] given.
bool CalcState(LapContext& c, StateRequest& request, StateRow& row, double yawMomentStart);
/// The tyre yaw-moment correction [N·mm] a state's iteration starts from. The correction the iteration takes is
/// the yaw moment of the longitudinal tyre forces at the balance's wheel angles (the lateral forces' moment is what
/// the balance shares out as a couple), so a state reached from a neighbour starts where the neighbour's own
/// iteration would have gone next: the moment of its longitudinal forces alone. A cornering trial starts from the
/// moment of all its seed's forces: whether the car holds a speed at its limit can turn on where the iteration
/// settles, and the cornering searches' trials keep settling where they did.
/// Its cosines and sines are taken from the keep where one is given (bit for bit the same).
double TyreYawMomentStart(const CarGeometry& g, const StateRequest& request, TyreYawMomentKeep* keep = nullptr);
/// The correction [N·mm] a state seeded from a neighbour at its own speed starts from where the neighbour settled:
/// the moment of the neighbour's longitudinal forces alone, where its iteration would have gone next (the start of
/// any state but a cornering trial's). A cornering trial's states after its first start from it (the iteration
/// ends a two-cycle at its middle, so a state at the car's limit holds its speed or not alike from either phase).
double TyreYawMomentNearStart(const CarGeometry& g, const StateRequest& request, TyreYawMomentKeep* keep = nullptr);

/// Exit speed and time of a segment re-timed at a trial acceleration from a recorded acceleration, speed and
/// time (the speed at the segment's start is recovered from them); any sense but 1 to 3 changes nothing.
void RetimeSegment(LapContext& c, int32_t anSense, int32_t anSegment, double recordedAccel, double recordedSpeed,
                   double recordedTime, double accel, int32_t anEnergyFunctions, double& speed, double& time);
/// First estimate of the acceleration [m/s²] from a neighbour's thrust and resistance: for a braking
/// neighbour the least deceleration it can be completed at within its wheels' grip.
double EstimateAccel(LapContext& c, const StateRow& neighbour);
/// The most drive [N] a braking row can be completed with: its resistances (holding its speed) at most, and
/// what its driven wheels can take within their friction beside the lateral force they carry.
double BrakingRowDriveLimit(LapContext& c, const StateRow& row);
/// A braking state of the request that is to hold its deceleration `request.AX` (`HoldAccel`, set here), made one
/// car: where its forces decelerate it more than asked it is evaluated again at the deceleration they give, until it
/// gives what it is asked within the acceleration tolerance (at most 8 times), `request.AX` left at the last one
/// asked. False where a state is refused or decelerates less than asked.
bool HeldBrakingState(LapContext& c, StateRequest& request, StateRow& row);
/// Finds a state for the request, first at its own acceleration, then by searching between the estimate
/// and the failed value; `status` becomes 4 once the first try fails and 5 on a restart requested meanwhile.
/// A braking request's first try brakes as hard as the grip and the brakes' roll-off allow at the load transfer
/// of the acceleration asked, and is evaluated again at the deceleration it braked with until that moves by less
/// than the acceleration tolerance (at most 8 times): its loads and its forces are those of one deceleration.
/// A braking request refused at its first try or there (braking as hard as the grip and the brakes' roll-off allow) is
/// searched with states that hold their deceleration (`HoldAccel`): into an apex from no deceleration (the
/// apex's speed held) to the most the car holds, QSYN 3 (with `anyHeld`, the first held state ends it),
/// elsewhere between the estimate and the refused deceleration.
bool CalcStateIterator(LapContext& c, StateRequest& request, StateRow& row, const StateRow& neighbour,
                       int32_t& status, bool anyHeld = false);
/// Lowers the road speed in steps of 0.1 m/s until the iterator finds a state; error 80048439 when the
/// speed would reach 0.
void CalcStateReducer(LapContext& c, StateRequest& request, StateRow& row, const StateRow& neighbour,
                      int32_t& status);
/// The acceleration [m/s², negative] `accel` of a solved braking row (its request as solved) at which the
/// row is entered no faster than its grip allows: its own on a straight, where the state was tried at
/// half the row's braking or more (it then stands for the row to the segment's length) or where the car
/// holds the row's start speed on its curve (a state asked to hold it, as the cornering search's limit is); or
/// else the braking that starts from the highest
/// speed between the row's two ends at which it does (to the cornering speed tolerance). False where that braking is
/// less than the row slows by without its brakes: no braking through the row starts within its grip (`accel`
/// then holds no braking the row takes). Uses the context's best row.
bool BrakingEntryLimit(LapContext& c, const StateRequest& request, const StateRow& row, double& accel);
/// Makes a solved row agree with a trial acceleration that differs from its own.
void CompleteSegmentState(LapContext& c, double accel, StateRow& row, const LapResultsTable& results);
/// Copies one state row into another.
void CopyStateRow(const StateRow& source, StateRow& target) noexcept;
/// The diagnostic trace line of a segment ("Seg=" + segment + label, with the turn radius on a curve).
std::string TraceSegmentText(const SimEvent& event, int32_t anSegment, const std::string& label);
/// Writes the trace line to the run log when diagnostics are on (builds no text otherwise).
void TraceSegment(LapContext& c, int32_t anSegment, const std::string& label);

}  // namespace Lap

}  // namespace velmora
