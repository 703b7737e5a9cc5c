// Energy management: the boost logic. Boost clocks, the full and the timing checks of a boost, the
// recheck for a changed segment time, the priority repair with its protected stretches and restart
// requests, and the running lap totals that keep the full check from walking the lap.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "event/SimEvent.h"
#include "foundation/ChannelIndex.h"
#include "platform/Numbers.h"
#include "powertrain/Energy.h"
#include "solver/MEnergy.h"
#include "track/Track.h"

namespace velmora {

namespace {

// Decides, segment by segment, whether a boost may run. DecideBoost advances the two clocks over
// the previous segment, then asks CheckBoostStart for a full check or RecheckBoost when only the
// segment time changed; both end in CheckBoostTiming. The recheck relies on the totals and stop
// segment that the full check left in the context, so the full check must come first. Lap totals
// come from running sums that are brought up to date from the results rows. A denied priority
// boost goes to BoostPriorityRepair, which records a protected stretch and requests a restart;
// when the lap is solved again, IsSegmentProtected refuses lower boosts there.
constexpr int32_t kBoost = eEnergyFunctionBoost;
/// A status of a running boost, as the results table holds it.
constexpr double kRunning = eBoostStatusBoosting;

// The results table holds doubles, so a channel with function bits or a code has to become an
// integer before it can be masked or compared.
int32_t Whole(double v) { return platform::ToLongRounded(v); }

/// The shortest decimal text that reads back as the same double.
std::string ShortestText(double v) {
  // Tries rising precision until the text parses back to the same value: 0.5 stops at one digit,
  // while 0.1 + 0.2 needs all 17. Seventeen significant digits are enough for any finite double,
  // and the longest such text fits the buffer. A NaN never compares equal, so it leaves with the
  // text of the last pass.
  char buffer[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
    if (std::strtod(buffer, nullptr) == v) break;
  }
  return buffer;
}

}  // namespace

// --- clocks --------------------------------------------------------------------------------------

BoostClocks MEnergy::AdvanceBoostClocks(int32_t activeFunctions, int32_t status, double timeLeft,
                                        double timeSinceBoost, double segmentTime) noexcept {
  // The boost clock runs only when the function bit is set and the status is at least boosting; a
  // held or suspended boost keeps its time while the interval clock grows. With 3.0 s left, 5.0 s
  // since the last boost and a 0.4 s segment, a running boost gives 2.6 and 0, and a suspended one
  // 3.0 and 5.4.
  BoostClocks c;
  if ((activeFunctions & kBoost) != 0 && status >= eBoostStatusBoosting) {
    c.timeLeft = timeLeft - segmentTime;
    // The last boosting segment usually overshoots the remaining time; zero is what the later
    // checks read as used up.
    if (c.timeLeft < 0) c.timeLeft = 0;
    c.timeSinceBoost = 0;
  } else {
    c.timeLeft = timeLeft;
    c.timeSinceBoost = timeSinceBoost + segmentTime;
  }
  return c;
}

void MEnergy::StartBoostClocks(int32_t segment, int32_t kind, SegmentEnergyState& record) {
  (void)kind;
  // A non-negative lap start segment marks the clocks as seeded, so later calls leave both the
  // record and the seeds alone.
  if (lapStartSegment_ >= 0) return;
  const Energy& energy = EnergyModule();
  if (energy.IsBoostAvailable()) {
    // A boost already under way at the lap start has no earlier segment to inherit its time from.
    // It gets a full duration, but only where the rules let a boost wait or be split.
    if (record.BoostTimeLeft == 0 && record.BoostStatus >= 2 &&
        (energy.BoostActivationCanWait() || energy.BoostDurationCanSplit())) {
      lapStartBoostTime_ = energy.BoostDuration();
      record.BoostTimeLeft = lapStartBoostTime_;
    }
    // Ten intervals count as elapsed, so the interval rule cannot refuse the first boost of the
    // lap.
    intervalSeed_ = 10 * energy.BoostInterval();
    record.TimeSinceBoost = intervalSeed_;
  }
  lapStartSegment_ = segment;
}

// --- the decision ----------------------------------------------------------------------------------

void MEnergy::DecideBoost(double previousSegmentTime, LapResultsTable& table, BoostDecisionContext& context,
                          SegmentEnergyState& record) {
  // The clocks are recomputed from the context's previous-segment values on every call, not from
  // the record, so deciding again with another segment time does not count that segment twice.
  int32_t denial = 0;
  const BoostClocks clocks = AdvanceBoostClocks(context.previousActiveFunctions, context.previousStatus,
                                                context.previousBoostTimeLeft, context.previousTimeSinceBoost,
                                                previousSegmentTime);
  context.newBoostTimeLeft = clocks.timeLeft;
  context.newTimeSinceBoost = clocks.timeSinceBoost;
  record.BoostTimeLeft = clocks.timeLeft;
  record.TimeSinceBoost = clocks.timeSinceBoost;

  if ((record.ActiveFunctions & kBoost) != 0) {
    // A decision time is set only once CheckBoostStart has totals that leave out the previous
    // segment, which is what RecheckBoost needs. Otherwise the full check runs again.
    const bool recheck = context.decisionTime >= 0;
    const bool granted = recheck ? RecheckBoost(previousSegmentTime, context, record, denial)
                                 : CheckBoostStart(table, context, record, denial);
    if (granted) {
      record.BoostStatus = eBoostStatusBoosting;
    } else if (!recheck && record.BoostLevel > 0 && context.onset &&
               BoostPriorityRepair(table, context, record, denial)) {
      // The restart was accepted and the lap will be solved again from an earlier segment, so the
      // status is left as it was and only the reason is noted.
      record.DenialReason = denial;
      return;
    } else if (record.BoostTimeLeft > 0) {
      // Remaining time keeps the refused boost alive as suspended, so a later segment can take it
      // up again. With no time left the status stays as the checks left it.
      record.BoostStatus = eBoostStatusSuspended;
    }
  } else if (record.BoostTimeLeft > 0) {
    // No boost is asked for here, but time remains: a boost that was inactive becomes held, and
    // one with another status becomes suspended.
    record.BoostStatus = record.BoostStatus == eBoostStatusInactive ? eBoostStatusHeld : eBoostStatusSuspended;
  }
  record.DenialReason = denial;
}

bool MEnergy::CheckBoostStart(LapResultsTable& table, BoostDecisionContext& context,
                              SegmentEnergyState& record, int32_t& denial) {
  // The checks run in a fixed order and the first refusal names the reason: availability,
  // protection, stored energy, remaining time, lap totals, then timing and demand. The context's
  // fields are reset first so that nothing from an earlier segment reaches a later recheck or
  // repair.
  denial = -1;
  const Energy& energy = EnergyModule();
  const Track& track = TrackModule();
  if (!energy.IsBoostAvailable()) {
    denial = eBoostDenialNotAvailable;
    return false;
  }
  const int32_t g = context.segment;
  context.totalBoostTimeLeft = -1;
  // Set before the first refusal that can follow, because DecideBoost reads it afterwards to
  // choose whether a repair is tried.
  context.onset = (record.FunctionsOn & kBoost) != 0;
  context.activationsLeft = -1;
  context.stopSegment = -1;
  context.failureSegment = -1;
  context.totalAtFailure = -1;

  if (IsSegmentProtected(g, record.BoostLevel)) {
    denial = eBoostDenialHigherPriority;
    return false;
  }
  // Segment 1 has no earlier segment in this lap, so it starts from the initial stored energy; the
  // others take the stored energy in the previous segment's row.
  const double stored = g == 1 ? energy.InitialStoredEnergy() : LapResultsRow(table, track.PreviousSegment(g))[ch::ESOE - 1];
  // Written as a negated comparison so that a NaN is refused as well as a store exactly at its
  // minimum.
  if (!(stored > energy.MinStoredEnergy())) {
    // Only a boost of level 0 loses its demand; a priority boost keeps it. Stop segment 0 tells
    // RecheckBoost that a new segment time cannot change this refusal.
    EndBoost(record, record.BoostLevel == 0);
    context.stopSegment = 0;
    denial = eBoostDenialStoredEnergy;
    return false;
  }
  if (!context.onset && record.BoostTimeLeft <= 0) {
    EndBoost(record, true);
    context.stopSegment = g;
    denial = eBoostDenialTimedOut;
    return false;
  }

  // Lap totals over the other segments solved in this lap, walked from the segment after this one
  // round to the one before it: found in the running sums, not by walking the rows.
  RefreshBoostTotals(table, g);
  const int32_t n = SegmentCount();
  const int32_t p = track.PreviousSegment(g);
  const double max = energy.BoostSecondsMax();
  const int32_t activations = energy.BoostActivations();
  // Where the time runs out (the total at or below 0) and where the activations run out (only an
  // onset counts them), in walk order; the first wins, the time before the activations.
  double afterTime = 0, beforeTime = 0;
  int32_t afterOnsets = 0, beforeOnsets = 0;
  // The lap is searched in two pieces, after this segment and then before it, with the second
  // target reduced by what the first used. With a maximum of 10 s and 4 s boosted after segment
  // 50, segments 1 to 49 run out once they reach 6 s. Both sums are filled in even when the limit
  // is found in the first piece, because the totals below need them.
  int32_t timeOut = g < n ? FirstTimeReaching(g + 1, n, max, afterTime) : -1;
  if (timeOut < 0 && g > 1) timeOut = FirstTimeReaching(1, g - 1, max - afterTime, beforeTime);
  else if (g > 1) beforeTime = TimePrefix(g - 1);
  int32_t onsetOut = -1;
  if (context.onset) {
    onsetOut = g < n ? FirstOnsetReaching(g + 1, n, activations, afterOnsets) : -1;
    if (onsetOut < 0 && g > 1) onsetOut = FirstOnsetReaching(1, g - 1, activations - afterOnsets, beforeOnsets);
    else if (g > 1) beforeOnsets = OnsetPrefix(g - 1);
  }
  // Ranks each finding by its distance from this segment; n lies beyond every real distance and
  // stands for "not found". In a lap of 100 seen from segment 50, segment 60 ranks 10 and segment
  // 20 ranks 70, so 60 comes first.
  const int32_t timeOrder = timeOut < 0 ? n : LapOrder(timeOut, g);
  const int32_t onsetOrder = onsetOut < 0 ? n : LapOrder(onsetOut, g);
  const int32_t failure = timeOrder <= onsetOrder ? timeOut : onsetOut;
  const BoostPart& last = parts_[static_cast<std::size_t>(p)];
  const double othersTime = afterTime + beforeTime;
  const int32_t othersOnsets = afterOnsets + beforeOnsets;
  // The previous segment's time may still change, so its own share is taken out of the totals and
  // RecheckBoost puts the new time back in. This also holds when the limit is reached exactly at
  // that segment, since a shorter time there may lift the refusal. The p != g test covers a lap of
  // one segment, where nothing was added for it.
  if (failure < 0 || failure == p) {
    // The walk reached the segment before this one: what was left before it.
    context.totalBoostTimeLeft = max - (othersTime - (p != g ? last.time : 0.0));
    context.activationsLeft =
        activations - (context.onset ? othersOnsets - (p != g && last.onset ? 1 : 0) : 0);
    context.decisionTime = LapResultsRow(table, p)[ch::QTI - 1];
  }
  if (failure >= 0) {
    // Boost time used from the segment after this one up to the failure; a failure at a lower
    // segment number adds the whole part after this segment to the prefix from 1.
    const double used = g < failure ? TimePrefix(failure) - TimePrefix(g)
                                    : afterTime + TimePrefix(failure);
    EndBoost(record, record.BoostLevel == 0);
    context.failureSegment = failure;
    context.totalAtFailure = max - used;
    context.stopSegment = track.NextSegment(failure);
    denial = timeOrder <= onsetOrder ? eBoostDenialTotalTime : eBoostDenialActivations;
    return false;
  }
  const double total = max - othersTime;
  // A priority boost may start only if its full duration still fits in the lap total. The failure
  // is placed at this segment with the time left, from which the repair works out how much is
  // lacking.
  if (record.BoostLevel > 0 && context.onset && total < energy.BoostDuration()) {
    context.failureSegment = g;
    context.totalAtFailure = total;
    denial = eBoostDenialTotalTime;
    return false;
  }
  return CheckBoostTiming(context, record, denial);
}

// Applies the duration and interval rules, then the demand limits, and may refill the record's
// boost time. It reads only the clocks in the record and the context, no rows, which lets the full
// check and the recheck share it.
bool MEnergy::CheckBoostTiming(BoostDecisionContext& context, SegmentEnergyState& record, int32_t& denial) const {
  const Energy& energy = EnergyModule();
  const double d = energy.BoostDuration();
  const double interval = energy.BoostInterval();
  if (!context.onset) {
    // Time left equal to the full duration marks a boost that has been waiting and has not
    // started, so the interval still applies to it. A boost already partly used goes on.
    if (record.BoostTimeLeft == d && record.TimeSinceBoost < interval) {
      denial = eBoostDenialInterval;
      return false;
    }
  } else if (record.BoostTimeLeft > 0) {
    // A new onset tops up a partly used boost once the interval has passed, or at once if the lap
    // has a single boost segment. Otherwise the boost goes on with the time it has left.
    if (record.BoostTimeLeft < d && (record.TimeSinceBoost >= interval || boostSegmentCount_ == 1))
      record.BoostTimeLeft = d;
  } else {
    if (record.TimeSinceBoost < interval) {
      if (energy.BoostActivationCanWait()) {
        // Giving the full duration now lets the boost wait: the following segments without an
        // onset find it unused and are refused until the interval has passed, for example from 8 s
        // up to 10 s. Without waiting, the activation ends here.
        record.BoostTimeLeft = d;
      } else {
        EndBoost(record, record.BoostLevel == 0);
        context.stopSegment = context.segment;
      }
      denial = eBoostDenialInterval;
      return false;
    }
    record.BoostTimeLeft = d;
  }
  // The unit of the demand depends on its type. Type 2 is compared with the number of motor maps
  // and refused if too large, because a map number cannot be scaled down, while power (1) and
  // torque (0) are cut to their maximum.
  switch (demandTypes_.boost) {
    case 2:
      if (record.BoostDemand >= energy.MotorMapCount()) {
        EndBoost(record, true);
        context.stopSegment = context.segment;
        denial = eBoostDenialInvalid;
        return false;
      }
      break;
    case 1:
      if (record.BoostDemand > energy.BoostPowerMax(eUCPower_W)) record.BoostDemand = energy.BoostPowerMax(eUCPower_W);
      break;
    case 0:
      if (record.BoostDemand > energy.BoostTorqueMax(eUCTorque_N_m))
        record.BoostDemand = energy.BoostTorqueMax(eUCTorque_N_m);
      break;
    default:
      break;
  }
  if (record.BoostDemand > 0) {
    // Zero marks a granted boost; it replaces the -1 that both callers set before their checks.
    denial = 0;
    return true;
  }
  EndBoost(record, true);
  context.stopSegment = context.segment;
  denial = eBoostDenialInvalid;
  return false;
}

bool MEnergy::RecheckBoost(double segmentTime, BoostDecisionContext& context, SegmentEnergyState& record,
                           int32_t& denial) const {
  denial = -1;
  // The refusal came from the stored energy, or from a lap total that ran out at some other
  // segment. A new time for the previous segment changes neither.
  if (context.stopSegment == 0 || (context.stopSegment > 0 && context.stopSegment != context.segment)) {
    denial = eBoostDenialNoReprocessing;
    return false;
  }
  if (!context.onset && record.BoostTimeLeft <= 0) {
    EndBoost(record, true);
    context.stopSegment = context.segment;
    denial = eBoostDenialTimedOut;
    return false;
  }
  context.decisionTime = segmentTime;
  // The previous segment counts against the lap totals only if it boosted. With 4.0 s left before
  // it and a new time of 0.5 s, 3.5 s remain and the check goes on; at zero or less the boost
  // ends.
  if ((context.previousActiveFunctions & kBoost) != 0 && context.previousStatus >= eBoostStatusBoosting) {
    if (context.totalBoostTimeLeft - segmentTime <= 0) {
      EndBoost(record, record.BoostLevel == 0);
      context.stopSegment = context.segment;
      denial = eBoostDenialTotalTime;
      return false;
    }
    // The previous segment was itself an onset and takes one activation, so with one or fewer left
    // before it there is none for this segment.
    if (context.onset && IsTrackBoostOnset(context.previousSegment) && context.activationsLeft <= 1) {
      EndBoost(record, record.BoostLevel == 0);
      context.stopSegment = context.segment;
      denial = eBoostDenialActivations;
      return false;
    }
  }
  return CheckBoostTiming(context, record, denial);
}

// --- running lap totals --------------------------------------------------------------------------

void MEnergy::ResetBoostTotals() {
  // Forgetting the table makes the next RefreshBoostTotals read every row again. The segment count
  // is -1 before any records exist, hence the lower limit on the size of the marks.
  totalsTable_ = nullptr;
  parts_.clear();
  timeTree_.clear();
  onsetTree_.clear();
  changed_.clear();
  changedMark_.assign(static_cast<std::size_t>(SegmentCount() < 0 ? 0 : SegmentCount()) + 1, 0);
}

void MEnergy::MarkRowChanged(int32_t segment) noexcept {
  // Segments outside the marks are ignored. Nothing is lost before the marks are sized, because
  // the next refresh then reads all rows.
  if (segment < 1 || static_cast<std::size_t>(segment) >= changedMark_.size()) return;
  char& mark = changedMark_[static_cast<std::size_t>(segment)];
  // The mark keeps a segment from entering the list twice, however often its row changes between
  // two refreshes.
  if (mark != 0) return;
  mark = 1;
  changed_.push_back(segment);
}

void MEnergy::AddPart(int32_t segment, double time, int32_t onsets) {
  const auto n = static_cast<int32_t>(timeTree_.size()) - 1;
  // Each tree entry sums a block ending at its index, as long as the index's lowest set bit (i &
  // -i). A change at segment 5 of 8 therefore updates entries 5, 6 and 8. The values are
  // differences and may be negative.
  for (int32_t i = segment; i <= n; i += i & -i) {
    timeTree_[static_cast<std::size_t>(i)] += time;
    onsetTree_[static_cast<std::size_t>(i)] += onsets;
  }
}

double MEnergy::TimePrefix(int32_t segment) const {
  double sum = 0;
  // Adds up the blocks that make up 1 to segment: for 6 these are entry 6 (segments 5 and 6) and
  // entry 4 (segments 1 to 4). Segment 0 gives 0.
  for (int32_t i = segment; i > 0; i -= i & -i) sum += timeTree_[static_cast<std::size_t>(i)];
  return sum;
}

int32_t MEnergy::OnsetPrefix(int32_t segment) const {
  int32_t sum = 0;
  for (int32_t i = segment; i > 0; i -= i & -i) sum += onsetTree_[static_cast<std::size_t>(i)];
  return sum;
}

namespace {

/// The smallest index whose prefix of `tree` reaches `target` (n + 1 when none does).
template <class T>
int32_t FirstPrefixReaching(const std::vector<T>& tree, T target) {
  // Descends the tree in halving steps, skipping a block only while the sum stays below the
  // target; this needs parts that are not negative. For parts 0, 2, 0, 3 and target 3 it rejects
  // the block of four (5), takes the block of two (2), then segment 3 (still 2), and returns 4.
  const auto n = static_cast<int32_t>(tree.size()) - 1;
  int32_t step = 1;
  while (step * 2 <= n) step *= 2;
  int32_t position = 0;
  T below = 0;
  for (; step > 0; step /= 2) {
    const int32_t next = position + step;
    if (next <= n && below + tree[static_cast<std::size_t>(next)] < target) {
      position = next;
      below += tree[static_cast<std::size_t>(next)];
    }
  }
  return position + 1;
}

}  // namespace

int32_t MEnergy::FirstTimeReaching(int32_t lo, int32_t hi, double target, double& sum) const {
  const double before = TimePrefix(lo - 1);
  sum = TimePrefix(hi) - before;
  if (sum < target) return -1;
  const int32_t i = FirstPrefixReaching(timeTree_, before + target);
  // The tree is searched from segment 1, and a target of zero or rounding in the sums can land
  // just outside the range, so the result is brought back between lo and hi.
  return i < lo ? lo : (i > hi ? hi : i);
}

int32_t MEnergy::FirstOnsetReaching(int32_t lo, int32_t hi, int32_t target, int32_t& sum) const {
  const int32_t before = OnsetPrefix(lo - 1);
  sum = OnsetPrefix(hi) - before;
  // A target below 1 would be met before any onset is counted; raising it makes the segment found
  // one that really holds an onset.
  if (target < 1) target = 1;
  if (sum < target) return -1;
  const int32_t i = FirstPrefixReaching(onsetTree_, before + target);
  return i < lo ? lo : (i > hi ? hi : i);
}

void MEnergy::RefreshBoostTotals(const LapResultsTable& table, int32_t current) {
  const int32_t n = SegmentCount();
  auto replace = [&](int32_t s) {
    BoostPart now;
    // Channel numbers start at 1, so the row pointer is moved back by one to be indexed with them
    // directly.
    const double* row = LapResultsRow(table, s) - 1;
    // A row counts only if it has been solved, its boost is running and the boost function is
    // active. Any other row counts as zero, which also takes out a boost that has since been
    // removed.
    if (row[ch::QSEN] > 0 && row[ch::EFBS] >= kRunning && (Whole(row[ch::EFUN]) & kBoost) != 0) {
      now.time = row[ch::QTI];
      now.onset = IsTrackBoostOnset(s);
    }
    BoostPart& old = parts_[static_cast<std::size_t>(s)];
    // Only the difference from the last reading goes into the trees, so reading an unchanged row
    // again costs no update.
    if (now.time != old.time || now.onset != old.onset)
      AddPart(s, now.time - old.time, (now.onset ? 1 : 0) - (old.onset ? 1 : 0));
    old = now;
  };
  if (totalsTable_ != &table || parts_.size() != static_cast<std::size_t>(n) + 1 ||
      changedMark_.size() != static_cast<std::size_t>(n) + 1) {
    // Another table, or the first check of the lap: every row is read once.
    ResetBoostTotals();
    totalsTable_ = &table;
    parts_.assign(static_cast<std::size_t>(n) + 1, BoostPart{});
    timeTree_.assign(static_cast<std::size_t>(n) + 1, 0.0);
    onsetTree_.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int32_t s = 1; s <= n; ++s) replace(s);
  } else {
    for (const int32_t s : changed_) {
      changedMark_[static_cast<std::size_t>(s)] = 0;
      replace(s);
    }
    changed_.clear();
    // The rows next to the segment may have been re-timed while it was completed.
    const Track& track = TrackModule();
    replace(track.PreviousSegment(current));
    replace(track.PreviousSegment(track.PreviousSegment(current)));
    replace(track.NextSegment(current));
  }
  // The segment's own row is written after its decision: read it again at the next check.
  replace(current);
  MarkRowChanged(current);
}

// --- priority repair -------------------------------------------------------------------------------

bool MEnergy::IsSegmentProtected(int32_t segment, double level) const noexcept {
  // Only a stretch of a strictly higher level blocks a boost, so the priority boost it was made
  // for passes. A stretch with last before first runs over the lap end: 95 to 5 contains 98 and 3
  // but not 50.
  for (int32_t i = 0; i < stretchCount_; ++i) {
    const ProtectedStretch& p = stretches_[i];
    if (!(p.level > level)) continue;
    const bool inside = p.last < p.first ? (segment >= p.first || segment <= p.last)
                                         : (segment >= p.first && segment <= p.last);
    if (inside) return true;
  }
  return false;
}

bool MEnergy::FindPreviousBoost(const LapResultsTable& table, int32_t& segment) const {
  // Walks back from the given segment, which is also the output and stays unchanged on failure.
  // The search ends at the first unsolved row or after a full round.
  const Track& track = TrackModule();
  for (int32_t c = track.PreviousSegment(segment); c != segment; c = track.PreviousSegment(c)) {
    const double* row = LapResultsRow(table, c) - 1;
    if (row[ch::QSEN] == 0) return false;
    if (row[ch::EFBS] >= kRunning && !IsSegmentProtected(c, row[ch::EFBL])) {
      segment = c;
      return true;
    }
  }
  return false;
}

bool MEnergy::FindPreviousLowerBoost(double level, const LapResultsTable& table, int32_t& segment) const {
  const Track& track = TrackModule();
  for (int32_t c = track.PreviousSegment(segment); c != segment; c = track.PreviousSegment(c)) {
    const double* row = LapResultsRow(table, c) - 1;
    if (row[ch::QSEN] == 0) return false;
    if (row[ch::EFBS] >= kRunning && row[ch::EFBL] < level && !IsSegmentProtected(c, row[ch::EFBL])) {
      segment = c;
      return true;
    }
  }
  return false;
}

bool MEnergy::FindNextLowerBoost(double level, const LapResultsTable& table, int32_t& segment) const {
  const Track& track = TrackModule();
  // Searches forward for a boost of a lower level. The repair uses it after a backward walk has
  // run out, to find the earliest boost in the solved part that can still be given up.
  for (int32_t c = track.NextSegment(segment); c != segment; c = track.NextSegment(c)) {
    const double* row = LapResultsRow(table, c) - 1;
    if (row[ch::QSEN] == 0) return false;
    if (row[ch::EFBS] >= kRunning && row[ch::EFBL] < level) {
      segment = c;
      return true;
    }
  }
  return false;
}

bool MEnergy::BoostPriorityRepair(LapResultsTable& table, BoostDecisionContext& context,
                                  SegmentEnergyState& record, int32_t denial) {
  // Only stored energy, activations, total time and interval can be relieved by giving up an
  // earlier boost; other reasons are left alone.
  if (denial != 2 && denial != 4 && denial != 5 && denial != 6) return false;
  const Track& track = TrackModule();
  const double level = record.BoostLevel;
  const int32_t g = context.segment;
  auto row = [&](int32_t s) { return LapResultsRow(table, s) - 1; };
  auto boosts = [&](int32_t s) { return row(s)[ch::EFBS] >= kRunning; };
  auto free = [&](int32_t s) { return !IsSegmentProtected(s, row(s)[ch::EFBL]); };
  bool accepted = false;

  int32_t v = g;
  if (FindPreviousBoost(table, v)) {
    bool lowerFound = true;
    // The nearest earlier boost is of equal or higher level and cannot be given up. For an
    // interval refusal that settles it, as removing anything before that boost does not lengthen
    // the time since it; for the other reasons an older, lower boost may still help.
    if (row(v)[ch::EFBL] >= level) {
      if (denial == 6) {
        Log("Priority " + ShortestText(level) + " boost onset at " + std::to_string(g) +
            " delayed (interval too short)");
        return false;
      }
      lowerFound = FindPreviousLowerBoost(level, table, v);
    }
    if (lowerFound) {
      if (denial == 2 || denial == 4) {
        // Steps back to the start of the lower boost so that the whole activation is dropped. If
        // it covers segments 20 to 24 and the denied onset is 40, c ends at 19 and the restart is
        // asked for from 20, protecting 20 to 39.
        int32_t c = v;
        while (row(c)[ch::EFBS] >= 3 && row(c)[ch::EFBL] < level && free(c) && row(c)[ch::QSEN] != 0 && c != g)
          c = track.PreviousSegment(c);
        accepted = RequestBoostRestart(track.NextSegment(c), g, level, table, true,
                                       "suppressing a complete boost activation");
      } else if (denial == 5) {
        // Collects time from lower boosts, going back, until the missing part is covered. With a
        // duration of 6 s and 2 s left, 4 s are needed, so three segments of 1.5 s suffice. If the
        // solved part ends first, the earliest lower boost found going forward is used to gain
        // what it can.
        double needed = EnergyModule().BoostDuration() - context.totalAtFailure;
        int32_t c = v;
        for (;;) {
          if (row(c)[ch::QSEN] == 0 || c == g) {
            if (FindNextLowerBoost(level, table, c))
              accepted = RequestBoostRestart(c, g, level, table, true, "gaining some extra per-lap boost time");
            break;
          }
          if (boosts(c) && row(c)[ch::EFBL] < level && free(c)) {
            needed -= row(c)[ch::QTI];
            if (needed <= 0) {
              accepted = RequestBoostRestart(c, g, level, table, true, "gaining required per-lap boost time");
              break;
            }
          }
          c = track.PreviousSegment(c);
        }
      } else {  // 6
        // Every segment's time counts here, not only boosting ones, because dropping the boosts
        // from c onward moves the last boost back to before c. With an interval of 10 s and 7 s
        // elapsed, c goes back until it has covered 3 s. A boost of equal or higher level stops
        // the walk, since it would restart the interval clock.
        double needed = EnergyModule().BoostInterval() - context.newTimeSinceBoost;
        int32_t c = v;
        bool asked = false;
        while (!(row(c)[ch::QSEN] == 0 || c == g || (boosts(c) && row(c)[ch::EFBL] >= level && free(c)))) {
          needed -= row(c)[ch::QTI];
          if (needed <= 0) {
            accepted = RequestBoostRestart(c, g, level, table, true, "gaining required boost interval time");
            asked = true;
            break;
          }
          c = track.PreviousSegment(c);
        }
        if (!asked && FindNextLowerBoost(level, table, c))
          accepted = RequestBoostRestart(c, g, level, table, true, "gaining some extra boost interval time");
      }
    }
  }
  if (accepted) return true;
  Log("Priority " + ShortestText(level) + " boost onset at " + std::to_string(g) + " denied (" +
      std::string(BoostDenialText(denial)) + "), but could not be fixed");
  return false;
}

bool MEnergy::RequestBoostRestart(int32_t first, int32_t denied, double level, LapResultsTable& table,
                                  bool request, const std::string& reason) {
  const Track& track = TrackModule();
  if (stretchCount_ >= kMaxProtectedStretches) return false;
  const int32_t last = track.PreviousSegment(denied);
  for (int32_t i = 0; i < stretchCount_; ++i) {
    ProtectedStretch& p = stretches_[i];
    if (p.first == first && p.last == last) {
      // The same stretch at no higher level has been tried before; refusing it keeps the same
      // repair from being repeated.
      if (!(level > p.level)) return false;
      p.level = level;
      return true;
    }
  }
  // Recorded before the restart is requested, because the full check of the re-solved lap looks
  // the stretch up to refuse lower boosts in it.
  stretches_[stretchCount_++] = ProtectedStretch{first, last, level};
  if (!request) return true;

  int32_t restart = first;
  if (LapResultsRow(table, first)[ch::QSEN - 1] <= 0 && lapStartSegment_ >= 1) {
    // Outside the part of the lap solved in this pass: restart where the pass began, and carry the
    // clocks along the stretch up to there.
    restart = lapStartSegment_;
    if (Whole(LapResultsRow(table, lapStartSegment_)[ch::QSEN - 1]) == eSenseCornering)
      restart = track.NextSegment(lapStartSegment_);
    // The clocks are carried to whichever comes first in lap order, the segment before the restart
    // or the end of the stretch. In a lap of 100 with first 90, restart 10 and denied segment 30,
    // that is segment 9 and not 29.
    const int32_t stop = LapOrder(track.PreviousSegment(restart), first) < LapOrder(last, first)
                             ? track.PreviousSegment(restart)
                             : last;
    double timeLeft = LapResultsRow(table, first)[ch::EFBD - 1];
    double since = LapResultsRow(table, first)[ch::EFBI - 1];
    for (int32_t s = first; s != stop; s = track.NextSegment(s)) {
      const double* r = LapResultsRow(table, s) - 1;
      // Only boosts above the protected level will still run in the stretch, so only they use
      // boost time and reset the interval clock; all other segments add to the time since the last
      // boost.
      if (r[ch::EFBS] >= kRunning && r[ch::EFBL] > level) {
        timeLeft = r[ch::EFBD] - r[ch::QTI];
        since = 0;
      } else {
        since += r[ch::QTI];
      }
    }
    double* w = LapResultsRow(table, stop) - 1;
    // A row holds the clocks as they stand on entering its segment, which is why the loop stops
    // before adding this segment's own time.
    w[ch::EFBD] = timeLeft;
    w[ch::EFBI] = since;
    MarkRowChanged(stop);
  }
  if (link_ == nullptr || !link_->RequestRestart(denied, restart, reason)) return false;
  return true;
}

}  // namespace velmora
