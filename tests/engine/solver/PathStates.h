// The vehicle state at one segment, speed and longitudinal acceleration as each of the lap solver's paths returns
// it: the braking back (`LapSolver::SegmentBrake` into a row after it), the forward solve (`LapSolver::SegmentAccelerate`
// from a row before it) and the cornering search's steady state (no acceleration, the drive taking the
// resistances; see SteadyCircle.h), with the measures by which two such states are the same car: the front axle's
// share of the lateral force, the axles' slip angles and the four wheel loads.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "SteadyCircle.h"
#include "foundation/ChannelIndex.h"
#include "solver/LapResults.h"
#include "solver/LapSolver.h"
#include "solver/LapState.h"
#include "solver/StateRequest.h"
#include "track/Track.h"

namespace solver_testing {

/// The solver's paths to a state.
enum class Path : int32_t { kBraking, kForward, kCornering };
inline const char* PathName(Path p) {
  return p == Path::kBraking ? "braking" : (p == Path::kForward ? "forward" : "cornering");
}

/// One path's state at a segment, speed and acceleration.
struct PathState {
  bool held = false;  ///< the path found a state at the speed and acceleration asked (its first try)
  velmora::StateRow row{};
};

/// The front axle's share of the lateral tyre force of a state.
inline double FrontShare(const velmora::StateRow& r) {
  const double front = r[ch::TY_FL] + r[ch::TY_FR];
  const double all = front + r[ch::TY_RL] + r[ch::TY_RR];
  return all != 0.0 ? front / all : 0.0;
}

/// How far two states lie apart.
struct StateGap {
  double share = 0;  ///< front share of the lateral force [share of 1], where both carry kShareForce or more
  double slipF = 0;  ///< [deg]
  double slipR = 0;  ///< [deg]
  double load = 0;   ///< the most of the four wheels [N]
  int32_t loadCorner = 0;  ///< 0 FL to 3 RR
};
/// The least lateral force [N] of a state whose front share is compared (about 0.15 g on the sample): on a straight
/// the share of next to nothing says nothing.
inline constexpr double kShareForce = 1000.0;
inline double LateralForce(const velmora::StateRow& r) {
  return std::fabs(r[ch::TY_FL] + r[ch::TY_FR] + r[ch::TY_RL] + r[ch::TY_RR]);
}
inline StateGap Gap(const velmora::StateRow& a, const velmora::StateRow& b) {
  StateGap g;
  if (LateralForce(a) >= kShareForce && LateralForce(b) >= kShareForce) g.share = std::fabs(FrontShare(a) - FrontShare(b));
  g.slipF = std::fabs(a[ch::SA_F] - b[ch::SA_F]);
  g.slipR = std::fabs(a[ch::SA_R] - b[ch::SA_R]);
  for (int32_t k = 0; k < 4; ++k) {
    const double d = std::fabs(a[ch::ZT_FL + static_cast<std::size_t>(k)] - b[ch::ZT_FL + static_cast<std::size_t>(k)]);
    if (d > g.load) g.load = d, g.loadCorner = k;
  }
  return g;
}

/// What a state is, for the messages: its speed, acceleration, axle forces, slips and loads.
inline std::string Describe(const velmora::StateRow& r) {
  char text[400];
  std::snprintf(text, sizeof text,
                "AX %.3f, Fx front %.0f rear %.0f N, drive %.0f brakes %.0f N, front share %.2f %%, slip F %.3f R "
                "%.3f deg, loads %.0f %.0f %.0f %.0f N, mu F %.3f R %.3f",
                r[ch::AX], r[ch::TX_FL] + r[ch::TX_FR], r[ch::TX_RL] + r[ch::TX_RR], r[ch::XE_T], r[ch::XB_T],
                100 * FrontShare(r), r[ch::SA_F], r[ch::SA_R], r[ch::ZT_FL], r[ch::ZT_FR], r[ch::ZT_RL], r[ch::ZT_RR],
                r[ch::MU_F], r[ch::MU_R]);
  return text;
}

/// `path` with the seeds a request takes from the state it is seeded from (the steering, slip angles, cambers,
/// ride heights and hub displacements, struts, wheel steer, tyre forces, loads and wheel yaw, the ratio, rolling
/// radii, motor-generator braking and engine thrust) taken from `seeds`: its throttle, gear, brake force, energy and
/// timing, which roll on or off over a row and are its path's, left as they are.
inline velmora::StateRow WithSeedsOf(velmora::StateRow path, const velmora::StateRow& seeds) {
  for (const std::size_t c : {ch::AR_F, ch::ST, ch::RT, ch::SA_R, ch::SA_F, ch::GR, ch::TRR_F, ch::TRR_R, ch::TRR_T,
                              ch::ETBR, ch::XE_T, ch::PctF_ET, ch::WFL_RZ, ch::WFR_RZ, ch::WRL_RZ, ch::WRR_RZ})
    path[c] = seeds[c];
  for (const std::size_t first : {ch::SA_FL, ch::CA_FL, ch::RH_FL, ch::DH_FL, ch::SL_FL, ch::SW_FL, ch::TX_FL,
                                  ch::TY_FL, ch::ZT_FL})
    for (std::size_t k = 0; k < 4; ++k) path[first + k] = seeds[first + k];
  return path;
}

/// How far [m/s²] a state asked to hold a deceleration may fall short of it (the solver's own).
inline constexpr double kHeldAccel = 0.001;

/// The paths of one lap's solver, called on the lap's own table: each call writes its neighbour row and its own,
/// as the passes do, and puts the three rows about the segment back after it.
class PathProbe {
public:
  PathProbe(velmora::Lap::LapSolver& solver, velmora::LapContext& context, velmora::LapResultsTable& table)
      : solver_(solver), c_(context), table_(table), track_(context.event.TrackModule()) {}

  /// The speed [m/s] at which the row of a segment was evaluated: the middle of its segment (the speed whose square
  /// is the mean of its ends' squares), an apex row's start.
  double EvaluatedSpeed(int32_t s) const { return EvaluatedSpeedOf(Row(s)); }
  static double EvaluatedSpeedOf(const velmora::StateRow& r) {
    const double sp = r[ch::SP], ax = r[ch::AX], t = r[ch::QTI];
    const int32_t sense = static_cast<int32_t>(std::lround(r[ch::QSEN]));
    if (sense == velmora::eSenseCornering) return sp - ax * t;
    const double other = sense == velmora::eSenseBraking ? sp + ax * t : sp - ax * t;
    return std::sqrt(0.5 * (sp * sp + other * other));
  }

  /// The table's row of a segment.
  velmora::StateRow Row(int32_t s) const {
    velmora::StateRow row{};
    const double* from = velmora::LapResultsRow(table_, s);
    std::copy(from, from + ch::kCount, row.begin() + 1);
    return row;
  }

  /// The braking back into the segment from a row after it made from `seed` (its seeds, sense and energy), its speed
  /// and acceleration those at which the braking's first try evaluates the segment at `speed` and `accel`.
  PathState Braking(int32_t s, double speed, double accel, velmora::StateRow seed, int32_t gear) {
    const int32_t next = track_.NextSegment(s);
    const double length = track_.SegmentLength(s);
    // The braking is evaluated at the root of entry² - accel × length, its entry the row's end: the row after's
    // speed, or where that is an apex (which holds its exit), its speed less its own gain over its time.
    const double entry = std::sqrt(std::max(speed * speed + accel * length, 1e-6));
    seed[ch::AX] = accel;
    seed[ch::SP] = std::lround(seed[ch::QSEN]) == velmora::eSenseCornering ? entry + seed[ch::QTI] * accel : entry;
    return Solve(s, next, seed, [&] { return solver_.SegmentBrake(s, gear, table_, false); });
  }

  /// The forward solve of the segment from a row before it made from `seed`, its speed and acceleration those at
  /// which the forward first try evaluates the segment at `speed` and `accel`.
  PathState Forward(int32_t s, double speed, double accel, velmora::StateRow seed) {
    const int32_t previous = track_.PreviousSegment(s);
    const double length = track_.SegmentLength(s);
    seed[ch::AX] = accel;
    seed[ch::SP] = std::sqrt(std::max(speed * speed - accel * length, 1e-6));
    return Solve(s, previous, seed, [&] { return solver_.SegmentAccelerate(s, table_); });
  }

  /// The braking back into the segment asked again at the deceleration a braking state `braked` (from
  /// `Braking` with the same `seed` and `gear`) brakes with, at the speed it was evaluated at: a braking row
  /// is one car, its loads those of the deceleration its forces give, so asked there it returns itself.
  PathState BrakingAgain(int32_t s, const PathState& braked, const velmora::StateRow& seed, int32_t gear) {
    return Braking(s, EvaluatedSpeedOf(braked.row), braked.row[ch::AX], seed, gear);
  }

  /// The state the braking into the segment holds at `accel` (its drive or brakes as that needs, within the
  /// grip), asked directly of the state with the request the braking back makes from `seed`, evaluated at
  /// `speed`: the state the braking test of a cornering search accepts an apex with.
  PathState BrakingHeld(int32_t s, double speed, double accel, const velmora::StateRow& seed, int32_t gear) {
    velmora::StateRequest r = velmora::Lap::FillStateRequest(seed, s, velmora::eSenseBraking, gear);
    r.StoredEnergy = table_(ch::ESOE, s);
    r.AX = accel;
    r.HoldAccel = true;
    r.Speed = std::sqrt(std::max(speed * speed + accel * track_.SegmentLength(s), 1e-6));
    r.DrivenWheelSpeed = seed[ch::SP] > 0 ? seed[ch::SPT] / seed[ch::SP] * r.Speed : r.Speed;
    PathState out;
    velmora::Lap::CopyTrackChannels(table_, s, out.row);
    // Seeded again from itself until its ride heights and throttle settle (as the steady state is): a row seeded
    // from its neighbour's ride heights takes its downforce at them.
    for (int32_t k = 0; k < 40; ++k) {
      if (!velmora::Lap::CalcState(c_, r, out.row)) return PathState{};
      bool settled = std::fabs(out.row[ch::THR] - r.Throttle) < 1e-4;
      for (std::size_t w = 0; w < 4 && settled; ++w) settled = std::fabs(out.row[ch::RH_FL + w] - r.RideHeight[w]) < 0.01;
      if (settled) break;
      velmora::Lap::SeedStateRequest(out.row, r);
    }
    out.held = out.row[ch::AX] <= accel + kHeldAccel;
    return out;
  }

  /// The cornering search's steady state at the speed (its acceleration 0), from the energy the row holds.
  PathState Cornering(int32_t s, double speed) {
    const SteadyState st = FindSteadyState(c_, s, speed, table_(ch::ESOE, s));
    return {st.found && st.holds, st.row};
  }

private:
  template <class Call>
  PathState Solve(int32_t s, int32_t neighbour, velmora::StateRow seed, const Call& call) {
    const int32_t rows[3] = {track_.PreviousSegment(s), s, track_.NextSegment(s)};
    velmora::StateRow kept[3];
    for (int k = 0; k < 3; ++k) kept[k] = Row(rows[k]);
    velmora::Lap::CopyTrackChannels(table_, neighbour, seed);
    velmora::Lap::CopyResultsRow(velmora::Lap::eCopyRowToTable, seed, table_, neighbour);
    PathState out;
    const int32_t status = call();
    out.row = Row(s);
    // A state found, at the acceleration asked or at one of its own (a search of the acceleration leaves 2, the
    // braking's search of the most deceleration it holds 3).
    out.held = status == velmora::eSegmentSolved;
    for (int k = 0; k < 3; ++k) velmora::Lap::CopyResultsRow(velmora::Lap::eCopyRowToTable, kept[k], table_, rows[k]);
    return out;
  }

  velmora::Lap::LapSolver& solver_;
  velmora::LapContext& c_;
  velmora::LapResultsTable& table_;
  const velmora::Track& track_;
};

}  // namespace solver_testing
