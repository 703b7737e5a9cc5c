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
  if (flags <= 3) return;
  if (flags < 16) {
    Log("End-of-lap boost inconsistencies found" + code);
  } else if (flags < 4096) {
    Log("Significant end-of-lap boost inconsistency found at segment " + at + code);
  } else if ((flags & 0x1000) != 0) {
    Log("End-of-lap analysis stops active boost at segment " + at + code);
    restartSegment = g;
  } else if ((flags & 0x2000) != 0) {
    Log("End-of-lap analysis removes boost starting at segment " + at + code);
    restartSegment = g;
  } else if ((flags & 0x4000) != 0) {
    Log("End-of-lap analysis reinstates boost at segment " + at + code);
    restartSegment = g;
  } else if ((flags & 0x10000) != 0) {
    Log("End-of-lap analysis: interval too short for boost at segment " + at + code);
    restartSegment = g;
  } else {
    Log("Unexpected end-of-lap boost problem found at segment " + at + code);
  }
}

int32_t MEnergy::CheckEndOfLapBoost(int32_t& segment, LapResultsTable& table) {
  const Track& track = TrackModule();
  const Energy& energy = EnergyModule();
  const int32_t n = track.SegmentCount();
  segment = -1;
  if (n < 1) return 0;
  auto row = [&](int32_t s) { return LapResultsRow(table, s) - 1; };
  auto sense = [&](int32_t s) { return Whole(row(s)[ch::QSEN]); };
  const double duration = energy.BoostDuration();
  const double interval = energy.BoostInterval();
  const int32_t l0 = lapStartSegment_ >= 1 && lapStartSegment_ <= n ? lapStartSegment_ : 1;
  const bool wrapped = sense(l0) == eSenseCornering || l0 > 1;
  const int32_t l1 = wrapped ? track.NextSegment(l0) : l0;

  // 1. The seed of the interval at a lap start inside the lap.
  if (wrapped && intervalSeed_ > 0 && intervalSeed_ != row(l0)[ch::EFBI]) {
    if (row(l0)[ch::EFBI] == 0 && row(l1)[ch::EFBI] > intervalSeed_ &&
        row(track.PreviousSegment(l0))[ch::EFBS] < kRunning)
      row(l0)[ch::EFBI] = intervalSeed_;
  }

  // 2. The clocks from the segment before 1.
  int32_t p = track.PreviousSegment(1);
  double rem = row(p)[ch::EFBD];
  double inter = row(p)[ch::EFBI];
  int32_t pStatus = Whole(row(p)[ch::EFBS]);
  double timeShift = 0, intervalShift = 0;
  bool timeShiftPending = false, intervalShiftPending = false;
  bool stopPending = false, reinstatePending = false;
  int32_t flags = 0;

  int32_t s = 1;
  for (;;) {
    double* r = row(s);
    const double* pr = row(p);
    int32_t c = Whole(r[ch::EFBS]);
    // a. The clocks over the segment before.
    const BoostClocks adv = AdvanceBoostClocks(Whole(pr[ch::EFUN]), pStatus, rem, inter, pr[ch::QTI]);
    rem = adv.timeLeft;
    inter = adv.timeSinceBoost;
    const bool onsetHere = IsTrackBoostOnset(s);

    // b. Time left.
    auto clearTimeShift = [&] {
      timeShiftPending = false;
      timeShift = 0;
      stopPending = reinstatePending = false;
    };
    // An onset that took the full duration as a new activation, where the lap's own clocks say it could
    // not: too little time had passed since the last boost for the time left to be filled up again, or
    // for an activation that cannot wait to start. The rows after a flying start are decided from the
    // seeded interval, before the end of the lap that precedes them is known; the lap is solved again
    // from there. The lap start's own row, which a restart does not solve again, is left to the seed's
    // rules below.
    // The onset's row holds the whole duration, boosting or held by the grip.
    const bool wholeDuration = r[ch::EFBD] == duration && (c == 3 || c == 5);
    if (onsetHere && s != l0 && wholeDuration && std::fabs(rem - duration) >= 1e-9 && inter < interval - 1e-3 && boostSegmentCount_ != 1 &&
        (rem > 0 || !energy.BoostActivationCanWait())) {
      segment = s;
      return flags | 0x10000;
    }
    if (std::fabs(r[ch::EFBD] - rem) < 1e-9) {
      if (timeShiftPending) clearTimeShift();
    } else if (onsetHere && (wholeDuration || (r[ch::EFBD] == 0 && c == 2))) {
      rem = r[ch::EFBD];
      c = Whole(r[ch::EFBS]);
      if (timeShiftPending) clearTimeShift();
    } else {
      bool consistent = false;
      for (int round = 0; round < 3; ++round) {
        if (timeShiftPending) {
          r[ch::EFBD] -= timeShift;
          if (rem > 0 && ((pStatus == 1 && c == 0) || (pStatus == 3 && c == 2))) {
            c = pStatus;
            r[ch::EFBS] = pStatus;
            if (reinstatePending) {
              const double demand = InitialSegmentState(s).BoostDemand;
              if (demand > 0) {
                r[ch::EFUN] = static_cast<double>(Whole(r[ch::EFUN]) | kBoost);
                StoreBoostDemand(s, demand, table);
                const int32_t pp = track.PreviousSegment(p);
                if (s != l0 && p == l0 && (Whole(row(pp)[ch::EFUN]) & kBoost) != 0) {
                  double* prw = row(p);
                  prw[ch::EFUN] = static_cast<double>(Whole(prw[ch::EFUN]) | kBoost);
                  if (prw[ch::EFBM] == 0 && prw[ch::EFBP] == 0 && prw[ch::EFBT] == 0) StoreBoostDemand(p, demand, table);
                }
                MarkRowChanged(s);
                segment = s;
                return flags | 0x4000;
              }
              reinstatePending = false;
            }
          }
          if (rem == 0 && stopPending && r[ch::EFBD] == 0 && (c == 1 || c == 3)) {
            ClearBoostInResults(s, table);
            c = Whole(r[ch::EFBS]);
          }
          if (r[ch::EFBD] <= 0 && c >= 5 && rem == 0) {
            ClearBoostInResults(s, table);
            segment = s;
            return flags | (pStatus >= 5 ? 0x1000 : 0x2000);
          }
        }
        const double d = std::fabs(r[ch::EFBD] - rem);
        if (d < 1e-9) {
          consistent = true;
          break;
        }
        if (d < 0.001) {
          flags |= 1;
          rem = r[ch::EFBD];
          consistent = true;
          break;
        }
        if (!timeShiftPending && (s == l0 || s == l1 || s == clockSeam_)) {
          timeShift = r[ch::EFBD] - rem;
          timeShiftPending = true;
          if (rem == 0 && r[ch::EFBD] == lapStartBoostTime_ && (Whole(pr[ch::EFUN]) & kBoost) == 0 &&
              (c == 1 || c == 3))
            stopPending = true;
          else if (rem > 0 && r[ch::EFBD] == 0 && pStatus == 3 && rem < lapStartBoostTime_)
            reinstatePending = true;
          continue;
        }
        break;
      }
      if (!consistent) {
        const double d = std::fabs(r[ch::EFBD] - rem);
        if (r[ch::EFBD] == 0 && pStatus == 5 && c != 5) {
          rem = 0;
          if (timeShiftPending) {
            timeShiftPending = false;
            timeShift = 0;
          }
        } else if (d >= 0.1) {
          segment = s;
          return flags | (d >= 1 ? (r[ch::EFBD] > rem ? 0x100 : 0x400) : 0x10);
        } else {
          flags |= 4;
          rem = r[ch::EFBD];
        }
      }
    }

    // c. Interval.
    if (std::fabs(r[ch::EFBI] - inter) >= 1e-9) {
      for (int round = 0; round < 3; ++round) {
        if (intervalShiftPending) {
          r[ch::EFBI] -= intervalShift;
          if (rem == duration && c == 5 && pStatus != 5 && r[ch::EFBI] < interval) {
            segment = s;
            return flags | 0x10000;
          }
        }
        const double d = std::fabs(r[ch::EFBI] - inter);
        if (d < 1e-9) break;  // agrees once shifted: the shift stays for the segments after
        if (d < 0.001) {
          flags |= 2;
          inter = r[ch::EFBI];
          break;
        }
        if (!intervalShiftPending && (s == l0 || s == l1 || s == clockSeam_)) {
          intervalShift = r[ch::EFBI] - inter;
          intervalShiftPending = true;
          continue;
        }
        if (d < 0.1) {
          flags |= 8;
          inter = r[ch::EFBI];
          break;
        }
        segment = s;
        return flags | (d >= 1 ? (r[ch::EFBI] > inter ? 0x200 : 0x800) : 0x20);
      }
    } else if (intervalShiftPending) {
      intervalShiftPending = false;
      intervalShift = 0;
    }

    // d. On to the next segment.
    p = s;
    pStatus = c;
    if (s == track.PreviousSegment(1)) break;
    s = track.NextSegment(s);
  }
  return flags;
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
