// Energy management along the lap: the segment energy records built from the track's energy
// functions, their set-up and rebuilding at the start of a pass, the boost decision with its clocks
// and rules, the energy channels of every vehicle state, and the end-of-lap reconciliation of clocks
// and stored energy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "solver/LapResults.h"
#include "solver/MPowertrain.h"
#include "solver/SegmentEnergyState.h"
#include "solver/StateRow.h"

namespace velmora {

class Energy;
class SimEvent;
class RunEnvironment;
class Track;

/// Why a boost was refused on a segment.
enum BoostDenialReason : int32_t {
  eBoostDenialLogicError = 0,        ///< a decision ended without any check naming a reason
  eBoostDenialNotAvailable = 1,      ///< the energy system offers no boost
  eBoostDenialStoredEnergy = 2,      ///< the store is at or below its minimum
  eBoostDenialTimedOut = 3,          ///< no boost time left and no new activation here
  eBoostDenialActivations = 4,       ///< the lap's boost activations are used up
  eBoostDenialTotalTime = 5,         ///< the lap's total boost time is used up
  eBoostDenialInterval = 6,          ///< too little time since the last boost
  eBoostDenialHigherPriority = 7,    ///< the segment lies in a stretch kept for a higher-priority boost
  eBoostDenialInvalid = 8,           ///< the demand is not positive or names no motor map
  eBoostDenialNoReprocessing = 9     ///< a changed segment time cannot be re-decided here
};

/// Causes with which the powertrain interrupts a boost (each ends it alike).
enum EBoostInterruption : int32_t {
  eBoostInterruptMapTorque = 1,  ///< the map torque is insufficient
  eBoostInterruptGrip = 2,       ///< the grip limits the thrust
  eBoostInterruptClutch = 3      ///< the clutch is disengaged
};

/// Kinds of segment preparation that may seed the boost clocks at the lap start.
enum EEnergyPreparation : int32_t {
  eEnergyPrepareForward = 1,
  eEnergyPrepareBraking = 2,
  eEnergyPrepareCornering = 3
};

/// What the lap solver offers energy management: the restart request and the segment reference
/// text of its messages. Without a link, restarts are refused and places are named by segment and
/// lap distance.
class EnergyLapLink {
public:
  virtual ~EnergyLapLink() = default;
  /// Asks for the lap to be solved again from `restartSegment`, made while `segment` is solved.
  virtual bool RequestRestart(int32_t segment, int32_t restartSegment, const std::string& reason) = 0;
  /// The text that names a segment (range end < 0 or equal to it) or a range of segments.
  virtual std::string SegmentReferenceText(int32_t segment, int32_t rangeEnd) = 0;
};

/// The boost decision of the segment being prepared forward.
struct BoostDecisionContext {
  int32_t segment = -1;                ///< -1 when no segment is being decided
  int32_t previousSegment = -1;
  int32_t previousActiveFunctions = 0;
  double previousBoostTimeLeft = 0.0;   ///< [s]
  double previousTimeSinceBoost = 0.0;  ///< [s]
  int32_t previousStatus = 0;
  double decisionTime = -1.0;           ///< previous segment's time the boost was decided with [s]; -1 none
  double newBoostTimeLeft = -1.0;       ///< clocks advanced over the previous segment [s]
  double newTimeSinceBoost = -1.0;      ///< [s]
  bool onset = false;                   ///< the boost is switched on at this segment
  double totalBoostTimeLeft = -1.0;     ///< lap boost time left before the previous segment [s]
  int32_t activationsLeft = -1;
  int32_t stopSegment = -1;             ///< where the last check stopped the boost (0: on stored energy)
  int32_t failureSegment = -1;          ///< where a lap total ran out
  double totalAtFailure = -1.0;         ///< lap boost time left there [s]
};

/// A stretch of the lap kept free for a repaired priority boost.
struct ProtectedStretch {
  int32_t first = 0;
  int32_t last = 0;
  double level = 0.0;
};

/// The two boost clocks after a segment.
struct BoostClocks {
  double timeLeft = 0.0;        ///< [s]
  double timeSinceBoost = 0.0;  ///< [s]
};

/// Energy management of one run, on the modules of one event (which must outlive it). Its state
/// describes the lap of the last InitEnergyManagement; two objects share nothing. It raises no errors
/// of its own (the store's loss lookup may raise); refusals are codes in the records, and repairs,
/// inconsistencies and a low state of charge go to the run log. The per-state routines allocate nothing.
class MEnergy {
public:
  /// Up to this many protected stretches are kept per lap.
  static constexpr int32_t kMaxProtectedStretches = 16;
  /// Curvature magnitude [1/m] from which a segment lies in a corner.
  static constexpr double kCornerCurvature = 0.002;
  /// Length [m] around a segment within which a curvature peak must be the largest.
  static constexpr double kPeakWindow = 10.0;

  MEnergy(RunEnvironment& engine, SimEvent& event);
  MEnergy(const MEnergy&) = delete;
  MEnergy& operator=(const MEnergy&) = delete;

  /// The lap solver's restart request and reference text (not owned; nullptr for none).
  void SetLapLink(EnergyLapLink* link) noexcept { link_ = link; }
  /// The powertrain that reads the records: it takes the demand types and record queries from here.
  void AttachPowertrain(MPowertrain& powertrain);

  // --- the segment records ---
  /// Sets every field to its empty value.
  static SegmentEnergyState& NewSegmentEnergyState(SegmentEnergyState& record) noexcept;
  /// Builds segment `segment`'s record from the previous segment's record and the track's code.
  void ApplySegmentEnergyFunction(int32_t segment, const SegmentEnergyState& previous,
                                  SegmentEnergyState& result) const;
  /// The text of a boost denial reason.
  static std::string_view BoostDenialText(int32_t code) noexcept;
  /// The demand types, fixed at set-up (until then the track's).
  const EnergyDemandTypes& DemandTypes() const noexcept { return demandTypes_; }
  int32_t BoostDemandType() const noexcept { return demandTypes_.boost; }
  int32_t RegenDemandType() const noexcept { return demandTypes_.regen; }
  static bool IsLiftOffActive(const SegmentEnergyState& record) noexcept;
  bool IsRegenActive(const SegmentEnergyState& record) const noexcept;
  /// Regeneration in force with a demand of the kind `regenDemandType` names.
  static bool IsRegenActive(const SegmentEnergyState& record, int32_t regenDemandType) noexcept;
  static bool IsBoosting(const SegmentEnergyState& record) noexcept;
  bool IsBoostAtOnset(const SegmentEnergyState& record) const;
  static bool IsBoostAtOnset(const SegmentEnergyState& record, double boostDuration) noexcept;
  static SegmentEnergyState& ClearLiftOff(SegmentEnergyState& record) noexcept;
  static SegmentEnergyState& ClearRegen(SegmentEnergyState& record) noexcept;
  /// Holds the boost for later (its time may wait or be split) or cancels it; the boost torque is 0.
  void EndBoost(SegmentEnergyState& record, bool clearDemand) const;
  static void EndBoost(SegmentEnergyState& record, bool clearDemand, const Energy& energy);
  /// EndBoost without clearing the demand, whatever the cause.
  void InterruptBoost(SegmentEnergyState& record, int32_t cause) const;
  /// Writes a boost demand into the segment's row in the channel of the boost demand type.
  void StoreBoostDemand(int32_t segment, double value, LapResultsTable& table) const;
  /// Removes the boost from the segment's row (time, status, function bit, demand).
  void ClearBoostInResults(int32_t segment, LapResultsTable& table);

  // --- set-up and lap start ---
  /// Builds the segment records of the lap, their untouched copy, and resets the bookkeeping.
  void InitEnergyManagement();
  /// Rebuilds the records from the last forward-solved segment (or a restart segment) up to `start`.
  void PrepareLapStart(int32_t knownSegment, int32_t startSegment, const LapResultsTable& table);
  /// Puts the untouched records back from `first` up to the segment before `end` in lap order (the
  /// whole lap when they are equal).
  void RestoreSegmentStates(int32_t first, int32_t end);
  /// Stored energy [J] the cornering-speed search assumes.
  double CornerStoredEnergy() const noexcept { return cornerStoredEnergy_; }
  /// Reads a record back from the segment's row; without outputs the powertrain's fields are empty.
  void ReadSegmentEnergyState(int32_t segment, const LapResultsTable& table, SegmentEnergyState& record,
                              bool withOutputs) const;
  /// The segment from which records are rebuilt for a pass starting at `startSegment`.
  int32_t FindEnergyRestartSegment(int32_t startSegment) const;
  /// Whether the segment's curvature is the largest within 10 m either side.
  bool IsCurvaturePeak(int32_t segment) const;

  // --- the module state ---
  int32_t SegmentCount() const noexcept { return static_cast<int32_t>(table_.size()) - 1; }
  /// The live record of a segment (1 to SegmentCount).
  const SegmentEnergyState& SegmentState(int32_t segment) const;
  SegmentEnergyState& SegmentState(int32_t segment);
  /// The record as first built.
  const SegmentEnergyState& InitialSegmentState(int32_t segment) const;
  int32_t BoostSegmentCount() const noexcept { return boostSegmentCount_; }
  int32_t LapStartSegment() const noexcept { return lapStartSegment_; }
  double LapStartBoostTime() const noexcept { return lapStartBoostTime_; }
  double IntervalSeed() const noexcept { return intervalSeed_; }
  const BoostDecisionContext& DecisionContext() const noexcept { return context_; }
  BoostDecisionContext& DecisionContext() noexcept { return context_; }
  int32_t ProtectedStretchCount() const noexcept { return stretchCount_; }
  const ProtectedStretch& Stretch(int32_t index) const;

  // --- boost logic ---
  /// Clocks after a segment with the given active functions, status, clocks and time [s].
  static BoostClocks AdvanceBoostClocks(int32_t activeFunctions, int32_t status, double timeLeft,
                                        double timeSinceBoost, double segmentTime) noexcept;
  /// Seeds the clocks at the lap start segment, once per set-up.
  void StartBoostClocks(int32_t segment, int32_t kind, SegmentEnergyState& record);
  /// The boost decision for the context's segment.
  void DecideBoost(double previousSegmentTime, LapResultsTable& table, BoostDecisionContext& context,
                   SegmentEnergyState& record);
  /// Full check of a boost (stored energy, lap totals, timing, demand).
  bool CheckBoostStart(LapResultsTable& table, BoostDecisionContext& context, SegmentEnergyState& record,
                       int32_t& denial);
  /// Duration, interval and demand checks.
  bool CheckBoostTiming(BoostDecisionContext& context, SegmentEnergyState& record, int32_t& denial) const;
  /// The check for a changed segment time, on the lap totals of the last full check.
  bool RecheckBoost(double segmentTime, BoostDecisionContext& context, SegmentEnergyState& record,
                    int32_t& denial) const;
  /// Tries to make room for a denied priority boost by a restart from an earlier segment.
  bool BoostPriorityRepair(LapResultsTable& table, BoostDecisionContext& context, SegmentEnergyState& record,
                           int32_t denial);
  bool FindPreviousBoost(const LapResultsTable& table, int32_t& segment) const;
  bool FindPreviousLowerBoost(double level, const LapResultsTable& table, int32_t& segment) const;
  bool FindNextLowerBoost(double level, const LapResultsTable& table, int32_t& segment) const;
  bool IsSegmentProtected(int32_t segment, double level) const noexcept;
  /// Records a protected stretch from `first` to the segment before `denied` and asks for a restart.
  bool RequestBoostRestart(int32_t first, int32_t denied, double level, LapResultsTable& table, bool request,
                           const std::string& reason);

  // --- energy state and pass preparations ---
  /// The energy channels of one state's row from the stored energy before it [J].
  void CalcEnergyState(double storedEnergy, StateRow& row) const;
  /// Prepares a forward state: the record built from the previous segment and the boost decided.
  void PrepareAccelerateSegment(int32_t segment, LapResultsTable& table, SegmentEnergyState& record);
  /// Prepares a braking state: the boost held or cancelled, lift-off (and maybe regeneration) removed.
  void PrepareBrakeSegment(int32_t segment, SegmentEnergyState& record);
  /// Prepares a state of the cornering-speed search; the segment records are left untouched.
  void PrepareCornerSegment(int32_t segment, SegmentEnergyState& record);
  /// Decides the forward boost again for a changed segment time [s].
  void RefreshSegmentEnergyFunction(int32_t segment, double segmentTime, SegmentEnergyState& record);

  // --- end-of-lap reconciliation ---
  /// Recomputes the boost clocks and status along a re-solved stretch.
  void RecalcBoostTiming(int32_t first, int32_t last, LapResultsTable& table);
  /// Recomputes the stored energy along the segments; over the whole lap, also checks the MGU and
  /// boost decisions and gives the segment to restart from (-1 none).
  int32_t RecalcLapEnergy(double storedEnergy, int32_t first, int32_t last, LapResultsTable& table);
  /// Checks the finished lap's boost clocks and gives the segment to restart from (-1 none).
  void AnalyseEndOfLapBoost(LapResultsTable& table, int32_t& restartSegment);
  /// Recomputes the clocks in lap order against the stored ones; flags of the findings, `segment` the last.
  int32_t CheckEndOfLapBoost(int32_t& segment, LapResultsTable& table);
  /// Logs where the state of energy fell below the minimum.
  void ReportLowStateOfCharge(const LapResultsTable& table) const;

private:
  /// The end-of-lap boost check of one lap as `CheckEndOfLapBoost` runs it, with its clocks and shifts
  /// (MEnergyLap.cpp).
  class EndOfLapBoostCheck;

  const Energy& EnergyModule() const;
  const Track& TrackModule() const;
  bool IsTrackBoostOnset(int32_t segment) const;
  /// Position of `segment` in lap order counted from `origin` (0 at the origin).
  int32_t LapOrder(int32_t segment, int32_t origin) const noexcept;
  std::string ReferenceText(int32_t segment, int32_t rangeEnd) const;
  void Log(const std::string& text) const;
  /// The lap totals' running sums over the solved boosting segments, kept from the rows that changed.
  void MarkRowChanged(int32_t segment) noexcept;
  void RefreshBoostTotals(const LapResultsTable& table, int32_t current);
  void ResetBoostTotals();

  RunEnvironment& engine_;
  SimEvent& event_;
  EnergyLapLink* link_ = nullptr;
  MPowertrain* powertrain_ = nullptr;
  EnergyDemandTypes demandTypes_;
  std::vector<SegmentEnergyState> table_;         ///< index 0 unused
  std::vector<SegmentEnergyState> initialTable_;  ///< index 0 unused
  int32_t boostSegmentCount_ = 0;
  ProtectedStretch stretches_[kMaxProtectedStretches]{};
  int32_t stretchCount_ = 0;
  int32_t lapStartSegment_ = -1;
  double lapStartBoostTime_ = 0.0;
  double intervalSeed_ = -1.0;
  /// The first segment after a re-timed stretch that covered the lap start and whose row the lap's opening
  /// solved from the seeded clocks (-1 for none): where the clocks wrap once the closing braking re-timed
  /// the lap start's own rows.
  int32_t clockSeam_ = -1;
  BoostDecisionContext context_;
  double cornerStoredEnergy_ = 0.0;
  LapResultsTable noRows_;  ///< the table a recheck is given: it reads no row

  // Running lap totals of the boost-start check: each segment's part as last read from its row, in
  // two Fenwick trees (boost time and boosting onsets by segment) so that the check finds where a
  // lap total runs out without walking the lap.
  struct BoostPart {
    double time = 0.0;   ///< segment time when it boosted in this lap [s], else 0
    bool onset = false;  ///< it boosted at a boost onset of the track
  };
  /// The first segment of lo..hi at which the parts summed from lo reach `target` (-1 none); `sum`
  /// receives the range's sum.
  int32_t FirstTimeReaching(int32_t lo, int32_t hi, double target, double& sum) const;
  int32_t FirstOnsetReaching(int32_t lo, int32_t hi, int32_t target, int32_t& sum) const;
  double TimePrefix(int32_t segment) const;
  int32_t OnsetPrefix(int32_t segment) const;
  void AddPart(int32_t segment, double time, int32_t onsets);
  const LapResultsTable* totalsTable_ = nullptr;
  std::vector<BoostPart> parts_;
  std::vector<double> timeTree_;
  std::vector<int32_t> onsetTree_;
  std::vector<int32_t> changed_;      ///< segments whose rows may have changed since the last refresh
  std::vector<char> changedMark_;
};

}  // namespace velmora
