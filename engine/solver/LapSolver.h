// The lap's segment solvers and passes: a segment solved forward by accelerating from the row before it or
// backward by braking into the row after it, the cornering-speed search of an apex, and the road-course and
// speedway passes that walk the lap with them (braking back, restarts, the end-of-lap reconciliation).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/CornerLimits.h"
#include "solver/LapDriver.h"
#include "solver/LapResults.h"
#include "solver/LapState.h"
#include "solver/StateRow.h"

namespace velmora {

class MEnergy;
class SimEvent;
class RunEnvironment;
class Track;

namespace Lap {

/// Copies the track channels (LDIS, TR_R, TR_G, TR_B, TR_Z, TR_V, TR_H, TR_EF, TR_ED) of the segment's
/// table row into the same channels of the row; every other channel of the row stays as it was.
void CopyTrackChannels(const LapResultsTable& results, int32_t anSegment, StateRow& row);
/// Copies every channel of the segment's row from one table into the same row of the other.
void CopySegmentRow(int32_t anSegment, const LapResultsTable& source, LapResultsTable& target);
/// Times the segment where the braking curve met the forward one: it keeps its accelerating state, is
/// entered at the speed of the row before it and left at the speed the braking after it starts from, the
/// car accelerating at its own rate and then braking at the rate of the row after it. Its speed and
/// acceleration stay those of its forward state.
void TimeMeetingSegment(const Track& track, int32_t anSegment, LapResultsTable& results);
/// Starting at the segment itself and stepping back, the first segment whose sense is exactly 1, with its
/// gear (rounded); a lap without one gives the segment itself and gear 0.
void FindPreviousAcceleratingSegment(const Track& track, int32_t anSegment, const LapResultsTable& results,
                                     int32_t& segment, int32_t& gear);
/// From `first` forward up to (not including) `end`, every row with a sense above 0 gets sense -1; the whole
/// lap when the two are equal.
void ClearSenseMarks(const Track& track, int32_t first, int32_t end, LapResultsTable& results);
/// Two energy records alike in every field, bit for bit.
bool SameRecord(const SegmentEnergyState& a, const SegmentEnergyState& b) noexcept;
/// The whole percentage of a pass at a segment, counted from the first segment (pass index and count as
/// the passes give them, 1 and 1), limited to 0 to 100.
double ProgressPercent(int32_t anSegment, int32_t first, int32_t segmentCount, int32_t passIndex, int32_t passCount);

/// The solvers of one lap run on a lap context (and the run's energy management when the event's energy
/// system is in use), with the context's shortcuts (`LapContext::shortcuts`). Keeps the buffers of the passes
/// between calls, so a lap allocates them once.
class LapSolver {
public:
  /// Most trials one cornering search may make before it gives up (a restart below the speed found starts
  /// a new search).
  static constexpr int32_t kMaxCorneringTrials = 500;
  /// Segment solutions a pass may make per segment of the lap before it gives up.
  static constexpr int32_t kMaxSolvesPerSegment = 50;

  LapSolver(LapContext& context, MEnergy* energy);
  LapSolver(const LapSolver&) = delete;
  LapSolver& operator=(const LapSolver&) = delete;

  /// Solves the segment by accelerating from the row of the segment before it. Status 1 the row holds the
  /// state; 2 no accelerating state (road courses, nothing written); 3 the speed was reduced to find one
  /// (other lap types, QSYN 4); 5 a lap restart was requested meanwhile (nothing written).
  int32_t SegmentAccelerate(int32_t anSegment, LapResultsTable& results);
  /// Solves the segment by braking into the row of the segment after it in the gear the pass chose.
  /// Status 1 the row holds the state; 2 no braking state reaches the next one (nothing written). With
  /// `limitEntry` a row on a curve brakes no harder than lets it start within its grip, and is refused
  /// (status 2) where that is less braking than none; a cornering search's braking test leaves it out.
  int32_t SegmentBrake(int32_t anSegment, int32_t anGear, LapResultsTable& results, bool limitEntry = true);
  /// Solves the segment as a braking row into the row of the segment after it that starts at `start` [m/s] (at
  /// least the speed it is entered at): its state holds the deceleration that needs, or more where its forces
  /// give more (QSYN 3). False where the car holds none of it (nothing written).
  bool SegmentBrakeFrom(int32_t anSegment, int32_t anGear, double start, LapResultsTable& results);
  /// Finds the highest steady speed through the segment (at most `cap` when above 0) that the car can
  /// hold, brake into from the segment before and accelerate away from into the next, and writes it as
  /// the segment's cornering state. 80048439 for a speed at or below the event's minimum corner speed, no
  /// good state, a tolerance that is not above 0 or a search that does not settle. A `guess` above 0 is a
  /// speed near the limit (one found near on the same radius or fitted to the limits found on others, the
  /// speed a braking back failed at): the search
  /// then starts there and widens its bracket until it holds the limit, and finds the same speed to the
  /// tolerance as the search from the cap. Its first step away from the guess is the tolerance, or `spread`
  /// [m/s] where that is more (how far off the guess may be). The search from a guess first finds the speed
  /// the car holds on the segment alone, then tries the braking into it and the accelerating away; where
  /// the last such search was on a segment with the same inputs to the state (curvature, banking, gradient,
  /// vertical curvature, headwind, the track's modifiers and maps, gear) it counts the speed the car could
  /// not hold there as refused here too, so that a search at the limit found there takes one trial.
  void SegmentCorner(int32_t anSegment, int32_t anGear, double cap, LapResultsTable& results, double guess = 0.0,
                     double spread = 0.0);
  /// An estimate of the segment's steady cornering limit [m/s] from its curvature, the tyres' peak lateral
  /// grip at each axle's weight and downforce and the axles' shares of the mass, as a guess for
  /// `SegmentCorner`, with how far off it may be (0 where there is none: a straight, an external tyre model,
  /// or tyres without grip; the search's top speed where the axles hold it). The downforce is that of the
  /// table's row `solved` (a segment the lap has solved, 0 for none), scaled with the square of the speed;
  /// without one it is left out.
  CornerGuess CornerEstimate(int32_t anSegment, const LapResultsTable& results, int32_t solved) const;

  /// The road-course pass: every segment after the start segment on to the one before it, braking back
  /// from each apex, with the restarts of energy management.
  void DoLapRoadCourse(LapResultsTable& results, int32_t start);
  /// The speedway pass: forward from the start segment round the lap, then (unless it is the warm-up
  /// lap, pass 1 of lap type 6) braking back from the segments whose speed had to be reduced.
  void DoLapSpeedway(LapResultsTable& results, int32_t start, int32_t pass);

  /// Raises the run progress and the track position of a pass at a segment.
  void ReportProgress(int32_t anSegment, int32_t first) const;

  /// Cornering trials made so far (for benchmarks).
  int64_t CorneringTrials() const noexcept { return corneringTrials_; }
  /// The cornering searches of the road-course pass by caller and the states they evaluated (for
  /// benchmarks): the corners' apexes, and the segments of a braking back that became apexes of their own.
  /// Beside them, what every cornering search (the pass's and any other) spent its states on: the trials'
  /// own states at their speeds with the planar balances those solved, the braking into the trial rows
  /// from the segment before, the accelerating away into the segment after, and how many searches ran
  /// from the cap down (no guess, or a guess whose steps down reached the minimum corner speed).
  struct CornerSearchCounts {
    int64_t apexStates = 0;
    int64_t ownApexSearches = 0;
    int64_t ownApexStates = 0;
    int64_t trialStates = 0;
    int64_t trialBalances = 0;
    int64_t brakingTestStates = 0;
    int64_t awayTestStates = 0;
    /// The braking tests tried into a trial row (not those left out on a row entered from one of the same inputs),
    /// and the away tests tried from one with how many of them refused it.
    int64_t brakingTests = 0;
    int64_t awayTests = 0;
    int64_t awayRefusals = 0;
    int64_t searchesFromCap = 0;
    /// The searches above the speed held for the speeds the car bleeds down to (`CornerSearch::BleedAbove`) that
    /// made a trial, those of them that found no speed it bleeds to, and the states they spent, trials and tests;
    /// among the braking test states, those of the braking back through the arc behind a slowing trial row.
    int64_t bleedSearches = 0;
    int64_t bleedsRefused = 0;
    int64_t bleedStates = 0;
    int64_t arcBrakingStates = 0;
    int64_t keptTrials = 0;  ///< trials that took their states from a kept trial's
    /// Apexes of their own that took the limit found by the apex of their own above them on the same run of rows
    /// rather than searching (`LapShortcuts::ownApexLimitsTaken`).
    int64_t ownApexLimitsTaken = 0;
  };
  const CornerSearchCounts& CornerSearches() const noexcept { return cornerSearches_; }
  /// The states the road-course pass evaluated solving segments forward and braking back (with the checks
  /// of the braking rows' start speeds among the latter), for benchmarks.
  struct PassStateCounts {
    int64_t forwardStates = 0;
    int64_t brakingStates = 0;
    int64_t repeatedRows = 0;  ///< Rows a braking back wrote as repeats of the rows above them
    /// Where those states went. Each row of the lap is charged the states that solved what it holds; a row
    /// written again hands its charge to what it held: a forward row braked over or cornered, a braking row
    /// solved again forward, an apex row (a corner's or one of its own) solved again. The states of the
    /// braking rows where the braking met the forward curve (their forward state kept) and of the solves
    /// refused are counted apart, and what the finished lap's rows hold is kept: the forward, braking and
    /// apex states of the pass are these together.
    int64_t forwardOverwritten = 0;
    int64_t brakingOverwritten = 0;
    int64_t apexOverwritten = 0;
    int64_t meetingStates = 0;   ///< Braking states at the rows where the braking met the forward curve
    int64_t forwardRefused = 0;  ///< States of forward solves that found no accelerating state
    int64_t brakingRefused = 0;  ///< States of braking solves that found no braking state
    int64_t keptStates = 0;      ///< States charged to the rows of the finished lap
  };
  const PassStateCounts& PassStates() const noexcept { return passStates_; }
  /// Braking rows written from a cornering search's trial state (for benchmarks).
  int64_t ReusedTrialStates() const noexcept { return reusedTrialStates_; }
  /// The states those rows' solves would have evaluated (a braking row's state and its re-evaluations).
  int64_t SavedTrialStates() const noexcept { return savedTrialStates_; }

private:
  bool EnergyInUse() const;
  const Track& TrackModule() const;
  void Log(const std::string& text, int32_t level) const;
  /// Whether a status-5 restart of the current segment may be honoured; if so, clears the marks, restores
  /// the energy records and gives the segment to solve again.
  bool HonourRestart(int32_t current, LapResultsTable& results, int32_t& restartSegment);
  /// The end of a lap: true when the lap is finished, else the segment from which it is solved again.
  bool EndOfLap(LapResultsTable& results, int32_t start, int32_t& restarts, int32_t& restartSegment);
  /// Forgets what a pass found to start its searches from (held apexes, the closing apex, the cornering
  /// limits and the last steady refusal): a pass started anew solves as a fresh one.
  void StartPassAfresh();
  /// Corner and brake back from the segment the car could not reach by accelerating (from the apex `apexGiven`
  /// where that is not 0, else from the corner's apex ahead of it); leaves `current` at the apex mark and returns
  /// true when that is the start segment (the lap ends).
  bool CornerAndBrakeBack(LapResultsTable& results, int32_t start, int32_t& current, bool& startCornered,
                          bool& pastEnd, int32_t apexGiven = 0);
  /// One corner of the road-course pass as `CornerAndBrakeBack` drives it: the apex's search, the braking back and
  /// the apexes of its own it meets, with the working state of the one corner (LapPasses.cpp).
  class CornerBrakeBack;
  /// The braking back from a corner's apex at its limit, at an apex of its own just solved (`ownApex` the one
  /// solved before it on this braking back, 0 when none): where the two rows are alike in every channel but
  /// the place's and the segments below have its inputs and are not yet solved, braking on from it would
  /// repeat the rows between the two, period by period, down to where those segments end. Writes those rows
  /// as it would solve them (with the energy records' view of them and the cornering limits it keeps) and
  /// gives the lowest repeated apex; the apex itself where nothing repeats. `ownApex` then holds the apex
  /// given. Below the lowest apex the braking rows of the period that those segments still hold are written
  /// too: `braked` is the lowest of them (0 when none), from which the braking back goes on, or which is the
  /// segment a period below the lowest apex that refuses the braking as the apexes did (`refused`). With
  /// `brakedLess` (the row above the apex braked less from its exit after its search) the period's lowest row
  /// is left to the braking back, which goes on from the row above it.
  int32_t RepeatOwnApexCycles(LapResultsTable& results, int32_t apex, int32_t gear, double cap, int32_t start,
                              bool brakedLess, int32_t& ownApex, int32_t& braked, bool& refused);
  /// Counts one segment solution of a pass; 80048439 once the pass has made too many.
  void CountSolve(const char* source);
  /// The row before an apex as the apex's cornering search solved it in its braking test at the first try (the
  /// state of its request alone, no deceleration searched), with the inputs it was solved from: the apex's row,
  /// the segment's track channels, the gear and the energy record. The braking back asks for it again; where
  /// the inputs are bit for bit the same the solve gives the same state and leaves the same request. (The
  /// accelerating away is asked again too, but the apex row it starts from then holds the stored energy and
  /// boost clocks the braking back gave it.)
  struct TrialState {
    bool kept = false;
    int32_t segment = 0;
    int32_t gear = 0;
    StateRow neighbour{};
    StateRow state{};  ///< the state solved, its track channels those it was solved on
    SegmentEnergyState energy{};
    StateRequest request{};  ///< the request as the solve left it
    int64_t states = 0;      ///< the states the solve evaluated
  };
  /// The braking trial state kept when it was solved from these inputs, else nullptr.
  const TrialState* KeptTrialState(int32_t anSegment, int32_t anGear, const StateRow& neighbour,
                                   const SegmentEnergyState& energy, const LapResultsTable& results) const;
  TrialState brakingTrial_;
  /// Whether a cornering search of the road-course pass is under way (its trials' states are kept).
  bool inCornerSearch_ = false;
  int64_t reusedTrialStates_ = 0;
  int64_t savedTrialStates_ = 0;
  /// What solved a row of the lap, for the accounting of the pass's states.
  enum class RowSource : uint8_t { kNone, kForward, kBraking, kApex };
  /// Charges the row the states that solved what it now holds, its earlier charge handed to what it held.
  void ChargeRow(int32_t anSegment, RowSource source, int64_t states);

  /// The states charged to each row and what solved it (indexed by segment).
  std::vector<int64_t> rowStates_;
  std::vector<RowSource> rowSources_;

  LapContext& c_;
  MEnergy* energy_;
  KeptLapRows backup_;           ///< Last forward state of every segment (road course)
  std::vector<int32_t> marks_;   ///< Segments whose speed the speedway pass reduced
  /// Corner apexes whose braking back ran out of grip at a segment that cannot carry the speed the braking
  /// needs there (the forward pass solves on from that segment); cleared when a lap starts or restarts.
  std::vector<int32_t> heldApexes_;
  /// The apex of the lap's last corner while the forward pass solves again the rows after an apex of its own
  /// that the braking into it made (0 when none): the lap ends once the pass has come to it.
  int32_t closingApex_ = 0;
  int32_t closingFrom_ = 0;  ///< The apex of its own the forward pass solves on from while closing
  /// The cornering speeds the road-course pass has found on this lap, the first guess of each search after.
  CornerLimits cornerLimits_;
  /// The least speed the car could not hold in the last search from a guess, with the inputs the segment
  /// and the search give the state there (0 speed when none); cleared with the cornering limits.
  struct SteadyRefusal {
    static constexpr std::size_t kInputs = 13;
    std::array<double, kInputs> inputs{};
    double speed = 0.0;
  };
  /// The inputs a cornering search on a segment gives each of its states beside the speed and the seeds.
  std::array<double, SteadyRefusal::kInputs> CornerInputs(int32_t anSegment, int32_t anGear) const;
  /// One row's inputs in a gear: those of its cornering states, its length and its track channels but the place;
  /// `SameAt` tells whether another row takes them.
  class RowInputs {
  public:
    RowInputs(const LapSolver& solver, const LapResultsTable& results, int32_t anSegment, int32_t anGear);
    bool SameAt(int32_t anSegment) const;

  private:
    const LapSolver& solver_;
    const LapResultsTable& results_;
    int32_t gear_;
    std::array<double, SteadyRefusal::kInputs> inputs_;
    double length_;
    const double* row_;
  };
  SteadyRefusal steadyRefusal_;
  /// The energy record and stored energy the last cornering search gave its states (with the energy system in use).
  struct CornerRecord {
    SegmentEnergyState energy{};
    double storedEnergy = 0.0;
  };
  CornerRecord lastCornerRecord_;
  StateRow savedRow_{};          ///< Forward state of the segment being braked
  /// The cornering-speed search of one segment (solver/CornerSearch.h): `SegmentCorner` runs one, which keeps
  /// the steady refusal and its counts here.
  class CornerSearch;
  int64_t corneringTrials_ = 0;
  CornerSearchCounts cornerSearches_;
  PassStateCounts passStates_;
  int64_t solves_ = 0;
  int64_t solveLimit_ = 0;
};

/// The driver's steps wired to a solver and the run's models: the powertrain's and energy management's
/// preparations, the virtual struts (the context gathered again after them), the solvers and the passes.
LapSteps MakeLapSteps(LapSolver& solver, LapContext& context, MEnergy* energy);

/// One lap simulation of the event into `results`: the run's powertrain model, energy management (when the
/// energy system is in use), lap context and solver made here, then `DoLapMain` with them. A lap that raises
/// leaves the results marked not good (also after a speedway warm-up lap had finished).
void RunLap(RunEnvironment& engine, SimEvent& event, LapResultsTable& results, const LapResultsTable& reference);

}  // namespace Lap

}  // namespace velmora
