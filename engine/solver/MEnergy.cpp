// Energy management: the segment records and their queries, the set-up of a lap with the rebuilding
// of records at the start of a pass, and the energy state and preparations of every vehicle state.
#include "solver/MEnergy.h"

#include <cmath>
#include <cstdlib>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "powertrain/Energy.h"
#include "track/Track.h"

namespace velmora {

namespace {

// These five values are used as bits of one mask: ActiveFunctions, FunctionsOn and FunctionsOff
// are tested with & and cleared with & ~, so several functions can be active in one segment.
constexpr int32_t kBoost = eEnergyFunctionBoost;
constexpr int32_t kLift = eEnergyFunctionLift;
constexpr int32_t kRegen = eEnergyFunctionRegen;
constexpr int32_t kMotor = eEnergyFunctionMotor;
constexpr int32_t kPriority = eEnergyFunctionPriority;

// Result rows hold doubles, so masks, statuses and map numbers are rounded back to whole numbers
// here before being used as integers.
int32_t Whole(double v) { return platform::ToLongRounded(v); }

/// Release: a demanded boost stays demanded, anything else becomes inactive.
int32_t Released(int32_t status) { return status > 1 ? eBoostStatusDemanded : eBoostStatusInactive; }

/// The boost demand channel of a boost demand type; 0 for an unknown type.
int32_t BoostDemandChannel(int32_t type) {
  switch (type) {
    case 0: return ch::EFBT;
    case 1: return ch::EFBP;
    case 2: return ch::EFBM;
    default: return 0;
  }
}

}  // namespace

MEnergy::MEnergy(RunEnvironment& engine, SimEvent& event) : engine_(engine), event_(event) {
  const Track& track = event_.TrackModule();
  // Regen demand type 2 means a torque demand, 1 the other kind. The type selects the result
  // channel the demand is read from and the sign that counts as active regen. InitEnergyManagement
  // reads both types again.
  demandTypes_.boost = track.BoostDemandType();
  demandTypes_.regen = track.UseRegenTorqueDemand() ? 2 : 1;
}

// Links the two objects in both directions. InitEnergyManagement passes the demand types on and
// skips a null powertrain, so one attached after a set-up gets them from that call only at the
// next set-up.
void MEnergy::AttachPowertrain(MPowertrain& powertrain) {
  powertrain_ = &powertrain;
  powertrain.AttachEnergyManagement(this);
}

const Energy& MEnergy::EnergyModule() const { return event_.EnergyModule(); }
const Track& MEnergy::TrackModule() const { return event_.TrackModule(); }

void MEnergy::Log(const std::string& text) const {
  // Outside a run the log is not open: the message is then dropped, never raised.
  try {
    engine_.RunLog().AddEntry(text, bku::logException);
  } catch (...) {
  }
}

// --- the segment records -----------------------------------------------------------------------

SegmentEnergyState& MEnergy::NewSegmentEnergyState(SegmentEnergyState& record) noexcept {
  record = SegmentEnergyState{};
  return record;
}

// Derives a segment's record from the one before it: functions carry over until switched off or
// displaced, and each active one takes its demand from this segment's data if switched on here,
// else from the previous record. Remaining boost time is not carried; callers that need it put it
// back afterwards.
void MEnergy::ApplySegmentEnergyFunction(int32_t segment, const SegmentEnergyState& previous,
                                         SegmentEnergyState& result) const {
  // The previous record may be the result itself: read what is needed of it first.
  const SegmentEnergyState p = previous;
  NewSegmentEnergyState(result);
  const Energy& energy = EnergyModule();
  if (!energy.IsInUse()) return;

  const Track& track = TrackModule();
  const int32_t code = track.SegmentEnergyFunction(segment);
  const double data = track.SegmentEnergyData(segment);
  // The track code packs two masks: the last three decimal digits switch functions on, the rest
  // switch them off. For example, 2005 gives on = 5 and off = 2.
  int32_t on = code % 1000;
  int32_t off = code / 1000;
  // Without the engine as a power source, lift-off and regen can be neither switched on nor off by
  // the track.
  if (!energy.IsEnginePowerSource()) {
    on &= ~(kLift | kRegen);
    off &= ~(kLift | kRegen);
  }
  result.FunctionsOn = on;
  result.FunctionsOff = off;
  // Off is applied before on, so a function named in both masks ends up active.
  int32_t active = (p.ActiveFunctions & ~off) | on;

  // Any status above 1 carries over as a plain demand, whatever stage the boost had reached. An
  // active boost is at least demanded, and a boost switched off here falls back to inactive.
  result.BoostStatus = p.BoostStatus > 1 ? eBoostStatusDemanded : eBoostStatusInactive;
  if ((active & kBoost) != 0 && result.BoostStatus == eBoostStatusInactive)
    result.BoostStatus = eBoostStatusDemanded;
  else if ((off & kBoost) != 0 && (active & kBoost) == 0 && result.BoostStatus == eBoostStatusDemanded)
    result.BoostStatus = eBoostStatusInactive;

  // With nothing active the record keeps its fresh values; only the two switch masks and the boost
  // status have been set.
  if (active == 0) return;

  // A function switched on here displaces carried ones: boost ends lift-off and regen, regen ends
  // lift-off, and priority ends boost. A carried function survives if this same segment also
  // switches it on.
  if ((on & kBoost) != 0) {
    if ((active & kLift) != 0 && (on & kLift) == 0) active &= ~kLift;
    if ((active & kRegen) != 0 && (on & kRegen) == 0) active &= ~kRegen;
  }
  if ((on & kRegen) != 0 && (active & kLift) != 0 && (on & kLift) == 0) active &= ~kLift;
  if ((on & kPriority) != 0 && (active & kBoost) != 0 && (on & kBoost) == 0) active &= ~kBoost;

  if ((active & kBoost) != 0) {
    if ((on & kBoost) != 0) {
      result.BoostDemand = data;
      // A waiting priority is stored as a negative level. The boost that starts here takes it with
      // the sign turned and uses up the priority: a stored -3 becomes level 3.
      if ((active & kPriority) != 0) {
        result.BoostLevel = -p.BoostLevel;
        active &= ~kPriority;
      }
    } else {
      result.BoostDemand = p.BoostDemand;
      result.BoostLevel = p.BoostLevel;
    }
  }
  // The segment has a single data value, so all functions switched on together here share it as
  // their demand.
  if ((active & kLift) != 0) result.LiftOffDemand = (on & kLift) != 0 ? data : p.LiftOffDemand;
  if ((active & kRegen) != 0) result.RegenDemand = (on & kRegen) != 0 ? data : p.RegenDemand;
  if ((active & kMotor) != 0) result.MotorControl = (on & kMotor) != 0 ? Whole(data) : p.MotorControl;
  if ((active & kPriority) != 0) {
    // A priority switched on here is stored negated to mark it as waiting for a boost; data 3 is
    // kept as -3.
    if ((on & kPriority) != 0) {
      result.ActiveFunctions = active;
      result.BoostLevel = -data;
      return;
    }
    // A priority that no boost has taken yet travels on unchanged from segment to segment.
    if (result.BoostLevel == 0 && p.BoostLevel < 0) result.BoostLevel = p.BoostLevel;
  }
  result.ActiveFunctions = active;
}

std::string_view MEnergy::BoostDenialText(int32_t code) noexcept {
  switch (code) {
    case 0: return "logic error";
    case 1: return "boost not available";
    case 2: return "insufficient stored energy";
    case 3: return "timed out";
    case 4: return "too many activations";
    case 5: return "total boost time exceeded";
    case 6: return "interval too short";
    case 7: return "higher-priority boost";
    case 8: return "invalid boost";
    case 9: return "reprocessing not possible";
    default: return "reason unknown";
  }
}

bool MEnergy::IsLiftOffActive(const SegmentEnergyState& record) noexcept {
  return (record.ActiveFunctions & kLift) != 0;
}

bool MEnergy::IsRegenActive(const SegmentEnergyState& record) const noexcept {
  return IsRegenActive(record, demandTypes_.regen);
}

// The sign of an active demand depends on its type: type 1 must be positive and type 2 negative.
// Zero is never active, nor is any demand of another type.
bool MEnergy::IsRegenActive(const SegmentEnergyState& record, int32_t regenDemandType) noexcept {
  if ((record.ActiveFunctions & kRegen) == 0) return false;
  if (regenDemandType == 1) return record.RegenDemand > 0;
  if (regenDemandType == 2) return record.RegenDemand < 0;
  return false;
}

bool MEnergy::IsBoosting(const SegmentEnergyState& record) noexcept {
  return (record.ActiveFunctions & kBoost) != 0 && record.BoostStatus == eBoostStatusBoosting &&
         record.BoostDemand > 0;
}

bool MEnergy::IsBoostAtOnset(const SegmentEnergyState& record) const {
  return IsBoostAtOnset(record, EnergyModule().BoostDuration());
}

// The exact comparison is intended for a clock still at its full duration: once any time has been
// taken off it, the boost is no longer at its onset.
bool MEnergy::IsBoostAtOnset(const SegmentEnergyState& record, double boostDuration) noexcept {
  return record.BoostTimeLeft == boostDuration && record.BoostDemand > 0;
}

SegmentEnergyState& MEnergy::ClearLiftOff(SegmentEnergyState& record) noexcept {
  record.ActiveFunctions &= ~kLift;
  record.LiftOffDemand = 0;
  return record;
}

SegmentEnergyState& MEnergy::ClearRegen(SegmentEnergyState& record) noexcept {
  record.ActiveFunctions &= ~kRegen;
  record.RegenDemand = 0;
  return record;
}

void MEnergy::EndBoost(SegmentEnergyState& record, bool clearDemand) const {
  EndBoost(record, clearDemand, EnergyModule());
}

// Ends a boost but may keep its unused time for later. Unless the demand is cleared, time is held
// in two cases: an untouched boost whose activation can wait, or a part-used or not active one
// whose duration can be split. With a duration of 10 and 4 left, a splittable boost keeps the 4;
// otherwise the time becomes 0.
void MEnergy::EndBoost(SegmentEnergyState& record, bool clearDemand, const Energy& energy) {
  const double duration = energy.BoostDuration();
  const bool inForce = (record.ActiveFunctions & kBoost) != 0;
  const bool held = record.BoostTimeLeft > 0 && !clearDemand &&
                    ((inForce && record.BoostTimeLeft == duration && energy.BoostActivationCanWait()) ||
                     ((!inForce || record.BoostTimeLeft < duration) && energy.BoostDurationCanSplit()));
  if (held) {
    // The boost bit in ActiveFunctions is left as it was when time is held. The status records
    // whether there was a demand: above 1 it becomes suspended, else held.
    record.BoostStatus = record.BoostStatus > 1 ? eBoostStatusSuspended : eBoostStatusHeld;
  } else {
    record.ActiveFunctions &= ~kBoost;
    if (clearDemand) {
      record.BoostDemand = 0;
      // Only a positive level belongs to the ended boost. A negative one is a priority still
      // waiting for the next boost and must survive.
      if (record.BoostLevel > 0) record.BoostLevel = 0;
    }
    record.BoostTimeLeft = 0;
    record.BoostStatus = Released(record.BoostStatus);
  }
  record.BoostTorque = 0;
}

void MEnergy::InterruptBoost(SegmentEnergyState& record, int32_t cause) const {
  (void)cause;  // every cause ends the boost alike
  EndBoost(record, false);
}

void MEnergy::StoreBoostDemand(int32_t segment, double value, LapResultsTable& table) const {
  const int32_t channel = BoostDemandChannel(demandTypes_.boost);
  if (channel == 0) return;
  // Channel numbers start at 1 while the row starts at 0, hence the subtraction. Other methods
  // shift the row pointer by one instead and index by channel directly.
  LapResultsRow(table, segment)[channel - 1] = value;
}

// Removes the boost from a stored row: time left, demand and the boost bit go, while the other
// functions in the mask stay. A status of 2 or more is stored as 2, a lower one as 0.
void MEnergy::ClearBoostInResults(int32_t segment, LapResultsTable& table) {
  double* row = LapResultsRow(table, segment) - 1;  // row[channel]
  row[ch::EFBD] = 0;
  row[ch::EFBS] = row[ch::EFBS] >= 2 ? 2 : 0;
  row[ch::EFUN] = static_cast<double>(Whole(row[ch::EFUN]) & ~kBoost);
  const int32_t channel = BoostDemandChannel(demandTypes_.boost);
  if (channel != 0) row[channel] = 0;
  MarkRowChanged(segment);
}

// --- set-up and lap start ----------------------------------------------------------------------

const SegmentEnergyState& MEnergy::SegmentState(int32_t segment) const {
  // Segments are numbered from 1. Entry 0 of the table exists but belongs to no segment, so it is
  // refused like a number past the end.
  if (segment < 1 || segment > SegmentCount()) platform::Raise(platform::err::kSubscriptOutOfRange, "MEnergy");
  return table_[static_cast<std::size_t>(segment)];
}

SegmentEnergyState& MEnergy::SegmentState(int32_t segment) {
  if (segment < 1 || segment > SegmentCount()) platform::Raise(platform::err::kSubscriptOutOfRange, "MEnergy");
  return table_[static_cast<std::size_t>(segment)];
}

const SegmentEnergyState& MEnergy::InitialSegmentState(int32_t segment) const {
  if (segment < 1 || segment > SegmentCount()) platform::Raise(platform::err::kSubscriptOutOfRange, "MEnergy");
  return initialTable_[static_cast<std::size_t>(segment)];
}

const ProtectedStretch& MEnergy::Stretch(int32_t index) const {
  if (index < 0 || index >= stretchCount_) platform::Raise(platform::err::kSubscriptOutOfRange, "MEnergy");
  return stretches_[index];
}

// Number of segments from the origin forward to the segment. With 100 segments, origin 90 and
// segment 5 give -85 + 100 = 15. Only one lap is added, so both numbers must lie within the lap.
// Before the table is set up, the track's own count is used.
int32_t MEnergy::LapOrder(int32_t segment, int32_t origin) const noexcept {
  const int32_t n = SegmentCount() > 0 ? SegmentCount() : TrackModule().SegmentCount();
  int32_t d = segment - origin;
  if (d < 0) d += n;
  return d;
}

// Sets up a lap from the track alone: reads the demand types, builds all segment records, keeps a
// copy of them as the initial state and resets the boost bookkeeping. Records changed by earlier
// passes are lost.
void MEnergy::InitEnergyManagement() {
  stretchCount_ = 0;
  const Track& track = TrackModule();
  const Energy& energy = EnergyModule();
  demandTypes_.boost = track.BoostDemandType();
  demandTypes_.regen = track.UseRegenTorqueDemand() ? 2 : 1;
  if (powertrain_ != nullptr) powertrain_->SetDemandTypes(demandTypes_);

  const int32_t n = track.SegmentCount();
  // One extra entry lets segment numbers index the table directly; a negative count is taken as
  // zero.
  table_.assign(static_cast<std::size_t>(n < 0 ? 0 : n) + 1, SegmentEnergyState{});
  if (n >= 1) {
    // The first sweep starts from an empty record before segment 1. The second starts from the
    // last segment's result, so a function still active at the end of the lap also reaches segment
    // 1 and those after it.
    for (int sweep = 0; sweep < 2; ++sweep) {
      int32_t s = 1;
      int32_t previous = track.PreviousSegment(1);
      do {
        ApplySegmentEnergyFunction(s, table_[static_cast<std::size_t>(previous)], table_[static_cast<std::size_t>(s)]);
        previous = s;
        s = track.NextSegment(s);
      } while (s != 1);
    }
  }
  // RestoreSegmentStates copies from this table, so it must be taken after both sweeps and before
  // any pass changes the records.
  initialTable_ = table_;
  boostSegmentCount_ = 0;
  for (int32_t s = 1; s <= n; ++s)
    if ((table_[static_cast<std::size_t>(s)].ActiveFunctions & kBoost) != 0) ++boostSegmentCount_;

  intervalSeed_ = -1;
  context_ = BoostDecisionContext{};
  lapStartSegment_ = -1;
  lapStartBoostTime_ = 0;
  clockSeam_ = -1;
  // An initial charge below 0.25 is replaced by a quarter of the maximum stored energy; from 0.25
  // upward the initial stored energy is used.
  cornerStoredEnergy_ = energy.StoredChargeInitial() < 0.25 ? 0.25 * energy.StoredEnergyMax(eUCEnergy_J)
                                                            : energy.InitialStoredEnergy();
  ResetBoostTotals();
}

// Brings the records up to the start segment of a pass. It finds a segment to start from, reads
// solved records from the results where it can, then rolls the track's functions forward to the
// start segment. A negative known segment asks for a search.
void MEnergy::PrepareLapStart(int32_t knownSegment, int32_t startSegment, const LapResultsTable& table) {
  const Track& track = TrackModule();
  // A changed segment count makes the table the wrong size, so everything is set up again before
  // any record is indexed.
  if (track.SegmentCount() != SegmentCount()) InitEnergyManagement();
  if (SegmentCount() < 1) return;
  auto sense = [&](int32_t s) { return LapResultsRow(table, s)[ch::QSEN - 1]; };

  int32_t a = knownSegment;
  if (a < 0) {
    a = startSegment;
    // Steps back before testing, so the start segment itself is tested last, after a full lap;
    // that also ends the search when no segment has sense 1.
    do {
      a = track.PreviousSegment(a);
    } while (sense(a) != 1 && a != startSegment);
  }
  if (sense(a) != 1) {
    a = FindEnergyRestartSegment(startSegment);
  } else {
    // Reads the unbroken run of segments with sense 1 going backwards from the known one, without
    // their output torques, and stops at the start segment.
    for (int32_t s = a; sense(s) == 1 && s != startSegment; s = track.PreviousSegment(s)) {
      ReadSegmentEnergyState(s, table, table_[static_cast<std::size_t>(s)], false);
    }
  }
  while (a != startSegment) {
    const int32_t next = track.NextSegment(a);
    const SegmentEnergyState& from = table_[static_cast<std::size_t>(a)];
    SegmentEnergyState& to = table_[static_cast<std::size_t>(next)];
    // Applying the segment function resets the target record and does not carry boost time. The
    // time is therefore saved first and put back afterwards, with a status that marks the boost as
    // waiting.
    const double timeLeft = from.BoostTimeLeft;
    const int32_t status = from.BoostStatus;
    ApplySegmentEnergyFunction(next, from, to);
    if (timeLeft > 0) {
      to.BoostTimeLeft = timeLeft;
      to.BoostStatus = status > 1 ? eBoostStatusSuspended : eBoostStatusHeld;
    }
    a = next;
  }
}

// Puts back the set-up records from the first segment up to, but not including, the end. With 100
// segments, 98 to 3 restores 98, 99, 100, 1 and 2. Equal numbers restore the whole lap, because
// the end is tested after the first step. Numbers outside the lap are ignored without an error.
void MEnergy::RestoreSegmentStates(int32_t first, int32_t end) {
  const int32_t n = SegmentCount();
  if (n < 1 || first < 1 || first > n || end < 1 || end > n) return;
  // Walked in lap order, so a stretch across the start line is restored too.
  int32_t s = first;
  do {
    table_[static_cast<std::size_t>(s)] = initialTable_[static_cast<std::size_t>(s)];
    MarkRowChanged(s);
    s = TrackModule().NextSegment(s);
  } while (s != end);
}

// Overwrites only the fields held in the results. The switch masks and the denial reason keep the
// caller's values, so a record that must be clean has to be reset beforehand.
void MEnergy::ReadSegmentEnergyState(int32_t segment, const LapResultsTable& table, SegmentEnergyState& record,
                                     bool withOutputs) const {
  const double* row = LapResultsRow(table, segment) - 1;  // row[channel]
  record.ActiveFunctions = Whole(row[ch::EFUN]);
  const int32_t boostChannel = BoostDemandChannel(demandTypes_.boost);
  if (boostChannel != 0) record.BoostDemand = row[boostChannel];
  record.LiftOffDemand = row[ch::EFLT];
  if (demandTypes_.regen == 1) record.RegenDemand = row[ch::EFRP];
  else if (demandTypes_.regen == 2) record.RegenDemand = row[ch::EFRT];
  record.BoostLevel = row[ch::EFBL];
  record.MotorControl = Whole(row[ch::EFMC]);
  record.BoostTimeLeft = row[ch::EFBD];
  record.TimeSinceBoost = row[ch::EFBI];
  record.BoostStatus = Whole(row[ch::EFBS]);
  if (withOutputs) {
    record.BoostTorque = row[ch::ETBO];
    // Lift-off torque is taken from the demand itself, not from a channel of its own.
    record.LiftOffTorque = record.LiftOffDemand;
    record.RegenExtraTorque = row[ch::ETRE];
    record.MotorMap = Whole(row[ch::EMEM]);
    record.MotorTorque = row[ch::EMET];
  } else {
    // Without outputs the torques are zero and map -1 marks that none has been chosen.
    record.BoostTorque = record.LiftOffTorque = record.RegenExtraTorque = record.MotorTorque = 0;
    record.MotorMap = -1;
  }
}

bool MEnergy::IsTrackBoostOnset(int32_t segment) const {
  return (TrackModule().SegmentEnergyFunction(segment) & kBoost) != 0;
}

// Walks back from the start segment to a place from which records can be rolled forward: the
// nearest boost onset on the way, or else the apex of the corner before. It first leaves the
// corner the start lies in, then crosses the straight before it, then looks for the apex.
int32_t MEnergy::FindEnergyRestartSegment(int32_t startSegment) const {
  const Track& track = TrackModule();
  auto curvature = [&](int32_t s) { return track.SegmentInvRadius(s, eUCDistance_m); };
  const int32_t b = startSegment;
  double k = curvature(b);
  double last = k;
  int32_t s = track.PreviousSegment(b);

  if (std::fabs(k) >= kCornerCurvature) {
    while (s != b) {
      if (IsTrackBoostOnset(s)) return s;
      last = curvature(s);
      // The corner ends where the curvature changes sign or falls below the limit. After a direct
      // change of direction the segment is already in another corner, so the straight is skipped
      // below.
      if ((last < 0) != (k < 0) || std::fabs(last) < kCornerCurvature) break;
      s = track.PreviousSegment(s);
    }
  }
  if (std::fabs(last) < kCornerCurvature) {
    while (s != b) {
      if (IsTrackBoostOnset(s)) return s;
      if (std::fabs(curvature(s)) >= kCornerCurvature) break;
      s = track.PreviousSegment(s);
    }
  }
  // Back to a corner apex. The first candidate is checked for the start segment and a boost onset
  // before its apex test, every later one after its own.
  auto apex = [&](int32_t c) {
    const double kc = std::fabs(curvature(c));
    // The curvature must be strictly greater than the previous segment's but may equal the next
    // one's. Of several equal segments in a row, the first in lap order is therefore the
    // candidate.
    return kc >= std::fabs(curvature(track.NextSegment(c))) && kc > std::fabs(curvature(track.PreviousSegment(c))) &&
           IsCurvaturePeak(c);
  };
  // The walk came all the way round. The segment after the start is the farthest back possible, so
  // nearly the whole lap is rolled forward.
  if (s == b) return track.NextSegment(b);
  if (IsTrackBoostOnset(s)) return s;
  for (int32_t c = s;;) {
    if (apex(c)) return c;
    if (c != s) {
      if (c == b) return track.NextSegment(b);
      if (IsTrackBoostOnset(c)) return c;
    }
    c = track.PreviousSegment(c);
  }
}

// Checks that no segment within the window on either side curves more in the same direction. Equal
// curvature passes, and so does a sharper bend the other way: for 0.01, a neighbour of 0.02 fails
// but -0.05 does not.
bool MEnergy::IsCurvaturePeak(int32_t segment) const {
  const Track& track = TrackModule();
  const double k = track.SegmentInvRadius(segment, eUCDistance_m);
  auto fails = [&](int32_t n) {
    const double kn = track.SegmentInvRadius(n, eUCDistance_m);
    return k >= 0 ? kn > k : kn < k;
  };
  for (int direction = 0; direction < 2; ++direction) {
    double length = 0;
    int32_t n = segment;
    for (;;) {
      n = direction == 0 ? track.PreviousSegment(n) : track.NextSegment(n);
      if (n == segment) break;
      // Tested before its length is added, so the segment that reaches the end of the window still
      // counts.
      if (fails(n)) return false;
      length += track.SegmentLength(n, eUCDistance_m);
      if (length >= kPeakWindow) break;
    }
  }
  return true;
}

// --- energy state and pass preparations --------------------------------------------------------

void MEnergy::CalcEnergyState(double storedEnergy, StateRow& row) const {
  const Energy& energy = EnergyModule();
  double base = 0;
  if (energy.IsEnginePowerSource()) base = row[ch::ET];
  else if (energy.IsExtraPowerSource()) base = row[ch::EMET];
  row[ch::ETMG] = row[ch::ETBO] + base + row[ch::ETRE] + row[ch::ETBR];
  row[ch::EPLM] = energy.FindMGUPowerLoss(row[ch::RPM], row[ch::ETMG]);
  // Torque times angular speed, plus the loss. At 3000 rpm the shaft turns at about 314.16 rad/s,
  // so a torque of 100 gives about 31416 before the loss.
  row[ch::EPMG] = row[ch::ETMG] * 2 * 3.141592654 * row[ch::RPM] / 60 + row[ch::EPLM];
  double voltage = 0, current = 0;
  row[ch::EPLS] = energy.FindBatteryPowerLoss(row[ch::EPMG], storedEnergy, voltage, current);
  row[ch::ESBV] = voltage;
  row[ch::ESBI] = current;
  row[ch::EXFR] = (row[ch::EPMG] + row[ch::EPLS]) * row[ch::QTI];
  const bool braking = Whole(row[ch::QSEN]) == eSenseBraking;
  // The exchange is subtracted from the stored energy, but added when braking: 1000000 with an
  // exchange of 20000 gives 980000, or 1020000 when braking. Segment 1 ignores the energy passed
  // in and starts from the initial one; braking there leaves it unchanged.
  if (Whole(row[ch::QSEG]) != 1)
    row[ch::ESOE] = braking ? storedEnergy + row[ch::EXFR] : storedEnergy - row[ch::EXFR];
  else
    row[ch::ESOE] = braking ? energy.InitialStoredEnergy() : energy.InitialStoredEnergy() - row[ch::EXFR];
  row[ch::ESOC] = row[ch::ESOE] / energy.StoredEnergyMax(eUCEnergy_J);
}

void MEnergy::PrepareAccelerateSegment(int32_t segment, LapResultsTable& table, SegmentEnergyState& record) {
  const Track& track = TrackModule();
  const int32_t p = track.PreviousSegment(segment);
  const double* prow = LapResultsRow(table, p) - 1;
  SegmentEnergyState previous;
  // A previous row with positive sense supplies the solved state; otherwise the segment record of
  // that segment is used.
  if (prow[ch::QSEN] > 0) {
    previous = SegmentEnergyState{};
    previous.MotorMap = 0;
    previous.DenialReason = 0;
    ReadSegmentEnergyState(p, table, previous, false);
  } else {
    previous = SegmentState(p);
  }
  ApplySegmentEnergyFunction(segment, previous, record);
  StartBoostClocks(segment, eEnergyPrepareForward, previous);

  // Kept so that RefreshSegmentEnergyFunction can repeat the decision for this segment with
  // another time. It is filled after the clock call, which is handed the same previous record.
  context_ = BoostDecisionContext{};
  context_.segment = segment;
  context_.previousSegment = p;
  context_.previousActiveFunctions = previous.ActiveFunctions;
  context_.previousBoostTimeLeft = previous.BoostTimeLeft;
  context_.previousTimeSinceBoost = previous.TimeSinceBoost;
  context_.previousStatus = previous.BoostStatus;
  MarkRowChanged(segment);
  // The previous segment's time serves as the first estimate of this segment's time.
  DecideBoost(prow[ch::QTI], table, context_, record);
  SegmentState(segment).DenialReason = record.DenialReason;
}

void MEnergy::PrepareBrakeSegment(int32_t segment, SegmentEnergyState& record) {
  record = SegmentState(segment);
  StartBoostClocks(segment, eEnergyPrepareBraking, record);
  // No forward decision applies to this segment, so a later refresh must find no match and do
  // nothing.
  context_.segment = -1;
  MarkRowChanged(segment);
  // The demand is kept, and with it any boost time that the rules of EndBoost allow to be held
  // until after the braking.
  EndBoost(record, false);
  ClearLiftOff(record);
  if (EnergyModule().CancelRegenWhenBraking()) ClearRegen(record);
  if (record.BoostTimeLeft > 0) {
    if (record.BoostStatus == eBoostStatusInactive) record.BoostStatus = eBoostStatusHeld;
    else if (record.BoostStatus == eBoostStatusDemanded) record.BoostStatus = eBoostStatusSuspended;
  }
}

void MEnergy::PrepareCornerSegment(int32_t segment, SegmentEnergyState& record) {
  // The search works on a copy: what its trial states change never reaches the segment records.
  record = SegmentState(segment);
  StartBoostClocks(segment, eEnergyPrepareCornering, record);
  context_.segment = -1;
  MarkRowChanged(segment);
  EndBoost(record, false);
  ClearLiftOff(record);
  // Cornering clears regen every time, whereas braking clears it only when the energy settings ask
  // for it.
  ClearRegen(record);
  if (record.BoostTimeLeft > 0) {
    if (record.BoostStatus == eBoostStatusInactive) record.BoostStatus = eBoostStatusHeld;
    else if (record.BoostStatus == eBoostStatusDemanded) record.BoostStatus = eBoostStatusSuspended;
  }
}

// Repeats the boost decision when the segment time differs from the one it was made with. Nothing
// happens for another segment, before a decision has a time, or when the time is exactly the same.
void MEnergy::RefreshSegmentEnergyFunction(int32_t segment, double segmentTime, SegmentEnergyState& record) {
  if (segment < 0 || segment != context_.segment || context_.decisionTime < 0 ||
      segmentTime == context_.decisionTime)
    return;
  // The outputs, status and denial reason of the earlier decision are cleared first, so that they
  // do not leak into the new one.
  record.BoostTorque = record.LiftOffTorque = record.RegenExtraTorque = record.MotorTorque = 0;
  record.MotorMap = -1;
  record.BoostStatus = Released(record.BoostStatus);
  record.DenialReason = -1;
  DecideBoost(segmentTime, noRows_, context_, record);
  SegmentState(segment).DenialReason = record.DenialReason;
}

}  // namespace velmora
