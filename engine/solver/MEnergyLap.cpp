// Energy management: the end-of-lap reconciliation. The boost clocks of a re-solved stretch, the
// stored energy along the lap with the check of the decisions that depended on it, the end-of-lap
// boost check with its findings, and the report of where the state of charge fell below its minimum.
#include <cmath>
#include <cstdio>
#include <string>

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "foundation/ChannelIndex.h"
#include "foundation/UnitsConverter.h"
#include "platform/Numbers.h"
#include "powertrain/Energy.h"
#include "solver/MEnergy.h"
#include "track/Track.h"

namespace velmora {

namespace {

constexpr int32_t kBoost = eEnergyFunctionBoost;
/// A status of a running boost, as the results table holds it.
constexpr double kRunning = eBoostStatusBoosting;

int32_t Whole(double v) { return platform::ToLongRounded(v); }

// The findings of the end-of-lap boost check, the flags of its code. The first four let the check go on from
// the row's clocks; each of the others ends it at its segment.
constexpr int32_t kFindingTimeLeftWithin1ms = 0x1;      ///< time left off by less than 1 ms
constexpr int32_t kFindingIntervalWithin1ms = 0x2;      ///< time since the last boost off by less than 1 ms
constexpr int32_t kFindingTimeLeftWithin100ms = 0x4;    ///< time left off by less than 0.1 s
constexpr int32_t kFindingIntervalWithin100ms = 0x8;    ///< time since the last boost off by less than 0.1 s
constexpr int32_t kFindingTimeLeftOff = 0x10;           ///< time left off by 0.1 s to 1 s
constexpr int32_t kFindingIntervalOff = 0x20;           ///< time since the last boost off by 0.1 s to 1 s
constexpr int32_t kFindingTimeLeftLonger = 0x100;       ///< the row's time left longer by 1 s or more
constexpr int32_t kFindingIntervalLonger = 0x200;       ///< the row's time since the last boost longer by 1 s or more
constexpr int32_t kFindingTimeLeftShorter = 0x400;      ///< the row's time left shorter by 1 s or more
constexpr int32_t kFindingIntervalShorter = 0x800;      ///< the row's time since the last boost shorter by 1 s or more
constexpr int32_t kFindingBoostStopped = 0x1000;        ///< a boost running into the row stopped there
constexpr int32_t kFindingBoostRemoved = 0x2000;        ///< a boost starting at the row removed
constexpr int32_t kFindingBoostReinstated = 0x4000;     ///< a boost the row had lost reinstated
constexpr int32_t kFindingIntervalTooShort = 0x10000;   ///< an onset within the interval since the last boost

std::string Hex(int32_t flags) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(flags));
  return buffer;
}

}  // namespace

std::string MEnergy::ReferenceText(int32_t segment, int32_t rangeEnd) const {
  if (link_ != nullptr) return link_->SegmentReferenceText(segment, rangeEnd);
  const Track& track = TrackModule();
  const UnitsConverter& units = engine_.Units();
  auto distance = [&](int32_t s) {
    return units.CExtStr(platform::Variant(track.SegmentDistance(s, eUCDistance_m)), eUCDistance);
  };
  const std::string name = units.UnitsName(eUCDistance);
  if (rangeEnd < 0 || rangeEnd == segment)
    return "segment " + std::to_string(segment) + " (distance " + distance(segment) + " " + name + ")";
  if (rangeEnd == track.SegmentCount())
    return "segment " + std::to_string(segment) + " to end (distance " + distance(segment) + " " + name + " onwards)";
  return "segments " + std::to_string(segment) + " - " + std::to_string(rangeEnd) + " (distance " +
         distance(segment) + " - " + distance(rangeEnd) + " " + name + ")";
}

void MEnergy::RecalcBoostTiming(int32_t first, int32_t last, LapResultsTable& table) {
  const Track& track = TrackModule();
  if (track.SegmentCount() < 1) return;
  auto row = [&](int32_t s) { return LapResultsRow(table, s) - 1; };
  bool coversLapStart = false;
  int32_t s = first;
  for (;;) {
    if (s == lapStartSegment_) coversLapStart = true;
    const int32_t p = track.PreviousSegment(s);
    const double* pr = row(p);
    const BoostClocks c =
        AdvanceBoostClocks(Whole(pr[ch::EFUN]), Whole(pr[ch::EFBS]), pr[ch::EFBD], pr[ch::EFBI], pr[ch::QTI]);
    double* r = row(s);
    r[ch::EFBD] = c.timeLeft;
    r[ch::EFBI] = c.timeSinceBoost;
    const int32_t before = Whole(pr[ch::EFBS]);
    const int32_t status = Whole(r[ch::EFBS]);
    if (c.timeLeft > 0) {
      if (status == 0 && before == 1) r[ch::EFBS] = 1;
      else if (status == 2 && (before == 3 || before == 5)) r[ch::EFBS] = 3;
    } else {
      if (status == 1) r[ch::EFBS] = 0;
      else if (status == 3 || status == 5) r[ch::EFBS] = 2;
    }
    MarkRowChanged(s);
    if (s == last) break;
    s = track.NextSegment(s);
    if (s == first) break;
  }
  // A braking back over the lap start (the lap's closing corner) re-times the rows the lap began with: the
  // wrap-around of the clocks moves to the first row after the stretch that the lap's opening solved from the
  // seeded clocks.
  const int32_t after = track.NextSegment(last);
  if (coversLapStart && after != first && row(after)[ch::QSEN] > 0) clockSeam_ = after;
}

int32_t MEnergy::RecalcLapEnergy(double storedEnergy, int32_t first, int32_t last, LapResultsTable& table) {
  const Track& track = TrackModule();
  const Energy& energy = EnergyModule();
  const int32_t n = track.SegmentCount();
  if (n < 1) return -1;
  const bool wholeLap = first == 1 && last == n;
  const double minimum = energy.MinStoredEnergy();
  auto row = [&](int32_t s) { return LapResultsRow(table, s) - 1; };
  double e = storedEnergy;
  double recalculatedBefore = row(track.PreviousSegment(first))[ch::ESOE];
  double storedBefore = recalculatedBefore;
  int32_t result = -1;
  int32_t s = first;
  for (;;) {
    double* r = row(s);
    if (s == 1) e = recalculatedBefore = energy.InitialStoredEnergy();
    double voltage = 0, current = 0;
    r[ch::EPLS] = energy.FindBatteryPowerLoss(r[ch::EPMG], e, voltage, current);
    r[ch::ESBV] = voltage;
    r[ch::ESBI] = current;
    r[ch::EXFR] = (r[ch::EPMG] + r[ch::EPLS]) * r[ch::QTI];
    e -= r[ch::EXFR];
    if (e > energy.MaxStoredEnergy()) e = energy.MaxStoredEnergy();
    if (wholeLap && result < 0) {
      const bool fellBelow = recalculatedBefore < minimum && storedBefore >= minimum;
      if (energy.IsExtraPowerSource() && r[ch::EMET] > 0 && fellBelow) {
        Log("End-of-lap energy recalculation prevents MGU extra torque at segment " + std::to_string(s));
        result = s;
      } else if (r[ch::EFBS] >= kRunning && fellBelow) {
        Log("End-of-lap energy recalculation stops boost at segment " + std::to_string(s));
        result = s;
      } else if (r[ch::EFBS] < kRunning && SegmentCount() == n &&
                 SegmentState(s).DenialReason == eBoostDenialStoredEnergy && storedBefore < minimum &&
                 recalculatedBefore >= minimum) {
        Log("End-of-lap energy recalculation reinstates prematurely-ended boost at segment " + std::to_string(s));
        result = s;
      }
    }
    storedBefore = r[ch::ESOE];
    recalculatedBefore = e;
    r[ch::ESOE] = e;
    r[ch::ESOC] = e / energy.StoredEnergyMax(eUCEnergy_J);
    if (s == last) break;
    s = track.NextSegment(s);
    if (s == first) break;
  }
  return result;
}

void MEnergy::AnalyseEndOfLapBoost(LapResultsTable& table, int32_t& restartSegment) {
  restartSegment = -1;
  int32_t g = -1;
  const int32_t flags = CheckEndOfLapBoost(g, table);
  const std::string code = " (code " + Hex(flags) + ")";
  const std::string at = std::to_string(g);
  if (flags <= (kFindingTimeLeftWithin1ms | kFindingIntervalWithin1ms)) return;
  if (flags < kFindingTimeLeftOff) {
    Log("End-of-lap boost inconsistencies found" + code);
  } else if (flags < kFindingBoostStopped) {
    Log("Significant end-of-lap boost inconsistency found at segment " + at + code);
  } else if ((flags & kFindingBoostStopped) != 0) {
    Log("End-of-lap analysis stops active boost at segment " + at + code);
    restartSegment = g;
  } else if ((flags & kFindingBoostRemoved) != 0) {
    Log("End-of-lap analysis removes boost starting at segment " + at + code);
    restartSegment = g;
  } else if ((flags & kFindingBoostReinstated) != 0) {
    Log("End-of-lap analysis reinstates boost at segment " + at + code);
    restartSegment = g;
  } else if ((flags & kFindingIntervalTooShort) != 0) {
    Log("End-of-lap analysis: interval too short for boost at segment " + at + code);
    restartSegment = g;
  } else {
    Log("Unexpected end-of-lap boost problem found at segment " + at + code);
  }
}

/// The end-of-lap boost check of one finished lap. From the clocks of the row before the first segment, the boost
/// clocks are advanced segment by segment in lap order over each row's time and compared with the clocks the row
/// holds. Where the clocks wrap (the lap start, the segment after it, and the first row after the braking into the
/// lap's last corner re-timed the lap start's rows) a difference is taken as a shift that the rows after it carry
/// too. Small differences are noted in the flags and the check goes on from the row's clocks; a larger one ends the
/// check at its segment, as does a boost the row's clocks stop, remove or reinstate (the row repaired for the lap to
/// be solved again from there) and an onset that took a whole duration the lap's own clocks do not allow.
/// Allocates nothing.
class MEnergy::EndOfLapBoostCheck {
public:
  /// The check of the lap in `table` on the energy management's lap start, seed and clock seam.
  EndOfLapBoostCheck(MEnergy& energy, LapResultsTable& table);
  EndOfLapBoostCheck(const EndOfLapBoostCheck&) = delete;
  EndOfLapBoostCheck& operator=(const EndOfLapBoostCheck&) = delete;

  /// Runs the check: the flags of its findings, `segment` the segment of the finding that ended it (-1 none).
  int32_t Run(int32_t& segment);

private:
  /// A segment's row, by channel.
  double* Row(int32_t s) const { return LapResultsRow(table_, s) - 1; }
  /// A segment's sense (rounded).
  int32_t Sense(int32_t s) const { return Whole(Row(s)[ch::QSEN]); }
  /// Whether the segment checked is one where the clocks wrap.
  bool AtClockWrap() const { return s_ == lapStart_ || s_ == afterLapStart_ || s_ == energy_.clockSeam_; }
  /// Ends the check at the segment checked with a finding: true.
  bool End(int32_t finding);

  /// The seed of the interval at a lap start inside the lap, put into the lap start's row where the row took
  /// none and no boost ran into it.
  void SeedLapStartInterval();
  /// The segment's checks in turn (the clocks advanced over the segment before, the time left, the interval);
  /// true where a finding ends the check.
  bool CheckSegment();
  /// The time left against the row's; true where a finding ends the check.
  bool CheckTimeLeft();
  /// Where the time left differs and the segment takes no clocks of its own: the shift taken where the clocks
  /// wrap, applied, and what differs beyond it noted; true where a finding ends the check.
  bool ReconcileTimeLeft();
  /// The time shift taken at a segment where the clocks wrap, with the boost it asks to stop or reinstate.
  void TakeTimeShift();
  /// The time shift applied to the row, its status carried from the segment before where the boost runs on, the
  /// boost reinstated, stopped or removed as the shift asks; true where a finding ends the check.
  bool ApplyTimeShift();
  /// The boost of the segment's first record put back into its row (and into the lap start's before it, where
  /// the boost ran into that); true (the check ends) where that record demanded one, else the reinstatement is
  /// dropped.
  bool ReinstateBoost();
  /// Forgets the time shift with the stop and reinstatement it asked for.
  void ClearTimeShift();
  /// The time since the last boost against the row's; true where a finding ends the check.
  bool CheckInterval();

  MEnergy& energy_;
  const Track& track_;
  const Energy& module_;  ///< The event's energy module
  LapResultsTable& table_;
  const double duration_;      ///< [s] The boost duration
  const double interval_;      ///< [s] The least time between boosts
  int32_t lapStart_ = 1;       ///< The lap's start segment
  bool wrapped_ = false;       ///< The lap starts inside the lap (a flying lap, or one from a corner)
  int32_t afterLapStart_ = 1;  ///< The segment after it where the lap starts inside the lap, else the start itself

  int32_t s_ = 1;                        ///< The segment checked
  int32_t p_ = 0;                        ///< The segment before it
  double* row_ = nullptr;                ///< The row of the segment checked, by channel
  const double* previousRow_ = nullptr;  ///< The row of the segment before it, by channel
  int32_t status_ = 0;                   ///< The boost status of the segment checked
  int32_t previousStatus_ = 0;           ///< The boost status the segment before ended with
  bool onsetHere_ = false;               ///< The track's boost starts at the segment checked
  double timeLeft_ = 0.0;                ///< [s] The boost time left, advanced from the segment before
  double sinceBoost_ = 0.0;              ///< [s] The time since the last boost, advanced from the segment before
  double timeShift_ = 0.0;               ///< [s] The shift of the rows' time left taken where the clocks wrap
  double intervalShift_ = 0.0;           ///< [s] The shift of the rows' time since the last boost
  bool timeShiftPending_ = false;        ///< The rows carry the time shift (until one agrees without it)
  bool intervalShiftPending_ = false;    ///< The rows carry the interval shift (until one agrees without it)
  bool stopPending_ = false;             ///< The time shift stops the boost the rows after it carry
  bool reinstatePending_ = false;        ///< The time shift reinstates the boost the rows after it lost
  int32_t flags_ = 0;                    ///< The findings so far
  int32_t found_ = -1;                   ///< The segment of the finding that ended the check (-1 none)
};

MEnergy::EndOfLapBoostCheck::EndOfLapBoostCheck(MEnergy& energy, LapResultsTable& table)
    : energy_(energy),
      track_(energy.TrackModule()),
      module_(energy.EnergyModule()),
      table_(table),
      duration_(module_.BoostDuration()),
      interval_(module_.BoostInterval()) {}

bool MEnergy::EndOfLapBoostCheck::End(int32_t finding) {
  found_ = s_;
  flags_ |= finding;
  return true;
}

int32_t MEnergy::EndOfLapBoostCheck::Run(int32_t& segment) {
  const int32_t n = track_.SegmentCount();
  segment = -1;
  if (n < 1) return 0;
  const int32_t l0 = energy_.lapStartSegment_;
  lapStart_ = l0 >= 1 && l0 <= n ? l0 : 1;
  wrapped_ = Sense(lapStart_) == eSenseCornering || lapStart_ > 1;
  afterLapStart_ = wrapped_ ? track_.NextSegment(lapStart_) : lapStart_;
  SeedLapStartInterval();

  // The clocks from the segment before 1.
  p_ = track_.PreviousSegment(1);
  timeLeft_ = Row(p_)[ch::EFBD];
  sinceBoost_ = Row(p_)[ch::EFBI];
  previousStatus_ = Whole(Row(p_)[ch::EFBS]);
  s_ = 1;
  for (;;) {
    if (CheckSegment()) {
      segment = found_;
      return flags_;
    }
    // On to the next segment.
    p_ = s_;
    previousStatus_ = status_;
    if (s_ == track_.PreviousSegment(1)) break;
    s_ = track_.NextSegment(s_);
  }
  return flags_;
}

void MEnergy::EndOfLapBoostCheck::SeedLapStartInterval() {
  const double seed = energy_.intervalSeed_;
  if (wrapped_ && seed > 0 && seed != Row(lapStart_)[ch::EFBI]) {
    if (Row(lapStart_)[ch::EFBI] == 0 && Row(afterLapStart_)[ch::EFBI] > seed &&
        Row(track_.PreviousSegment(lapStart_))[ch::EFBS] < kRunning)
      Row(lapStart_)[ch::EFBI] = seed;
  }
}

bool MEnergy::EndOfLapBoostCheck::CheckSegment() {
  row_ = Row(s_);
  previousRow_ = Row(p_);
  status_ = Whole(row_[ch::EFBS]);
  // The clocks over the segment before.
  const BoostClocks adv =
      AdvanceBoostClocks(Whole(previousRow_[ch::EFUN]), previousStatus_, timeLeft_, sinceBoost_, previousRow_[ch::QTI]);
  timeLeft_ = adv.timeLeft;
  sinceBoost_ = adv.timeSinceBoost;
  onsetHere_ = energy_.IsTrackBoostOnset(s_);
  if (CheckTimeLeft()) return true;
  return CheckInterval();
}

void MEnergy::EndOfLapBoostCheck::ClearTimeShift() {
  timeShiftPending_ = false;
  timeShift_ = 0;
  stopPending_ = reinstatePending_ = false;
}

bool MEnergy::EndOfLapBoostCheck::CheckTimeLeft() {
  double* r = row_;
  // An onset that took the full duration as a new activation, where the lap's own clocks say it could
  // not: too little time had passed since the last boost for the time left to be filled up again, or
  // for an activation that cannot wait to start. The rows after a flying start are decided from the
  // seeded interval, before the end of the lap that precedes them is known; the lap is solved again
  // from there. The lap start's own row, which a restart does not solve again, is left to the seed's
  // rules below.
  // The onset's row holds the whole duration, boosting or held by the grip.
  const bool wholeDuration = r[ch::EFBD] == duration_ && (status_ == 3 || status_ == 5);
  if (onsetHere_ && s_ != lapStart_ && wholeDuration && std::fabs(timeLeft_ - duration_) >= 1e-9 &&
      sinceBoost_ < interval_ - 1e-3 && energy_.boostSegmentCount_ != 1 &&
      (timeLeft_ > 0 || !module_.BoostActivationCanWait()))
    return End(kFindingIntervalTooShort);
  if (std::fabs(r[ch::EFBD] - timeLeft_) < 1e-9) {
    if (timeShiftPending_) ClearTimeShift();
  } else if (onsetHere_ && (wholeDuration || (r[ch::EFBD] == 0 && status_ == 2))) {
    timeLeft_ = r[ch::EFBD];
    status_ = Whole(r[ch::EFBS]);
    if (timeShiftPending_) ClearTimeShift();
  } else {
    return ReconcileTimeLeft();
  }
  return false;
}

bool MEnergy::EndOfLapBoostCheck::ReconcileTimeLeft() {
  double* r = row_;
  bool consistent = false;
  for (int round = 0; round < 3; ++round) {
    if (timeShiftPending_ && ApplyTimeShift()) return true;
    const double d = std::fabs(r[ch::EFBD] - timeLeft_);
    if (d < 1e-9) {
      consistent = true;
      break;
    }
    if (d < 0.001) {
      flags_ |= kFindingTimeLeftWithin1ms;
      timeLeft_ = r[ch::EFBD];
      consistent = true;
      break;
    }
    if (!timeShiftPending_ && AtClockWrap()) {
      TakeTimeShift();
      continue;
    }
    break;
  }
  if (consistent) return false;
  const double d = std::fabs(r[ch::EFBD] - timeLeft_);
  if (r[ch::EFBD] == 0 && previousStatus_ == 5 && status_ != 5) {
    timeLeft_ = 0;
    if (timeShiftPending_) {
      timeShiftPending_ = false;
      timeShift_ = 0;
    }
  } else if (d >= 0.1) {
    return End(d >= 1 ? (r[ch::EFBD] > timeLeft_ ? kFindingTimeLeftLonger : kFindingTimeLeftShorter)
                      : kFindingTimeLeftOff);
  } else {
    flags_ |= kFindingTimeLeftWithin100ms;
    timeLeft_ = r[ch::EFBD];
  }
  return false;
}

void MEnergy::EndOfLapBoostCheck::TakeTimeShift() {
  const double* r = row_;
  timeShift_ = r[ch::EFBD] - timeLeft_;
  timeShiftPending_ = true;
  if (timeLeft_ == 0 && r[ch::EFBD] == energy_.lapStartBoostTime_ && (Whole(previousRow_[ch::EFUN]) & kBoost) == 0 &&
      (status_ == 1 || status_ == 3))
    stopPending_ = true;
  else if (timeLeft_ > 0 && r[ch::EFBD] == 0 && previousStatus_ == 3 && timeLeft_ < energy_.lapStartBoostTime_)
    reinstatePending_ = true;
}

bool MEnergy::EndOfLapBoostCheck::ApplyTimeShift() {
  double* r = row_;
  r[ch::EFBD] -= timeShift_;
  if (timeLeft_ > 0 && ((previousStatus_ == 1 && status_ == 0) || (previousStatus_ == 3 && status_ == 2))) {
    status_ = previousStatus_;
    r[ch::EFBS] = previousStatus_;
    if (reinstatePending_ && ReinstateBoost()) return true;
  }
  if (timeLeft_ == 0 && stopPending_ && r[ch::EFBD] == 0 && (status_ == 1 || status_ == 3)) {
    energy_.ClearBoostInResults(s_, table_);
    status_ = Whole(r[ch::EFBS]);
  }
  if (r[ch::EFBD] <= 0 && status_ >= 5 && timeLeft_ == 0) {
    energy_.ClearBoostInResults(s_, table_);
    return End(previousStatus_ >= 5 ? kFindingBoostStopped : kFindingBoostRemoved);
  }
  return false;
}

bool MEnergy::EndOfLapBoostCheck::ReinstateBoost() {
  double* r = row_;
  const double demand = energy_.InitialSegmentState(s_).BoostDemand;
  if (demand > 0) {
    r[ch::EFUN] = static_cast<double>(Whole(r[ch::EFUN]) | kBoost);
    energy_.StoreBoostDemand(s_, demand, table_);
    const int32_t pp = track_.PreviousSegment(p_);
    if (s_ != lapStart_ && p_ == lapStart_ && (Whole(Row(pp)[ch::EFUN]) & kBoost) != 0) {
      double* prw = Row(p_);
      prw[ch::EFUN] = static_cast<double>(Whole(prw[ch::EFUN]) | kBoost);
      if (prw[ch::EFBM] == 0 && prw[ch::EFBP] == 0 && prw[ch::EFBT] == 0) energy_.StoreBoostDemand(p_, demand, table_);
    }
    energy_.MarkRowChanged(s_);
    return End(kFindingBoostReinstated);
  }
  reinstatePending_ = false;
  return false;
}

bool MEnergy::EndOfLapBoostCheck::CheckInterval() {
  double* r = row_;
  if (std::fabs(r[ch::EFBI] - sinceBoost_) >= 1e-9) {
    for (int round = 0; round < 3; ++round) {
      if (intervalShiftPending_) {
        r[ch::EFBI] -= intervalShift_;
        if (timeLeft_ == duration_ && status_ == 5 && previousStatus_ != 5 && r[ch::EFBI] < interval_)
          return End(kFindingIntervalTooShort);
      }
      const double d = std::fabs(r[ch::EFBI] - sinceBoost_);
      if (d < 1e-9) break;  // agrees once shifted: the shift stays for the segments after
      if (d < 0.001) {
        flags_ |= kFindingIntervalWithin1ms;
        sinceBoost_ = r[ch::EFBI];
        break;
      }
      if (!intervalShiftPending_ && AtClockWrap()) {
        intervalShift_ = r[ch::EFBI] - sinceBoost_;
        intervalShiftPending_ = true;
        continue;
      }
      if (d < 0.1) {
        flags_ |= kFindingIntervalWithin100ms;
        sinceBoost_ = r[ch::EFBI];
        break;
      }
      return End(d >= 1 ? (r[ch::EFBI] > sinceBoost_ ? kFindingIntervalLonger : kFindingIntervalShorter)
                        : kFindingIntervalOff);
    }
  } else if (intervalShiftPending_) {
    intervalShiftPending_ = false;
    intervalShift_ = 0;
  }
  return false;
}

int32_t MEnergy::CheckEndOfLapBoost(int32_t& segment, LapResultsTable& table) {
  EndOfLapBoostCheck check(*this, table);
  return check.Run(segment);
}

void MEnergy::ReportLowStateOfCharge(const LapResultsTable& table) const {
  const Track& track = TrackModule();
  const Energy& energy = EnergyModule();
  const int32_t n = track.SegmentCount();
  if (n < 1) return;
  const double minimum = energy.MinStoredEnergy();
  auto row = [&](int32_t s) { return LapResultsRow(table, s) - 1; };
  int32_t zones = 0;
  double time = 0;
  std::string list;
  int32_t zoneStart = -1;
  for (int32_t s = 1; s <= n; ++s) {
    const bool low = row(s)[ch::ESOE] < minimum;
    if (low) {
      if (zoneStart < 0) {
        zoneStart = s;
        ++zones;
      }
      time += row(s)[ch::QTI];
    } else if (zoneStart >= 0) {
      if (zones < 3) list += ", " + ReferenceText(zoneStart, s - 1);
      zoneStart = -1;
    }
  }
  if (zoneStart >= 0 && zones < 3) list += ", " + ReferenceText(zoneStart, n);
  if (zones == 0) return;
  if (zones >= 3) list += ", ...";
  const UnitsConverter& units = engine_.Units();
  std::string text = "SOC was below minimum for " + units.CExtStr(platform::Variant(time), eUCTime) + " " +
                     units.UnitsName(eUCTime);
  const double lapTime = row(n)[ch::QTIS];
  if (lapTime > 0) text += " (" + units.CExtStr(platform::Variant(time / lapTime), eUCScalar_percent) + "% of the lap)";
  if (zones > 1) text += " in " + std::to_string(zones) + " zones";
  text += ": " + list.substr(2);
  Log(text);
}

}  // namespace velmora
