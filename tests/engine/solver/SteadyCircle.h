// A level circle of one radius, and the car's own steady state on it found here, apart from the lap's cornering
// search: the vehicle state at a speed with no longitudinal acceleration asked and the drive taking what the
// resistances (the tyres' slip drag among them) ask, settled from the static ride heights by seeding each state
// from the one before, and the highest speed at which that state holds (a bisection of the test's own).
#pragma once

#include <cmath>
#include <cstdint>

#include "EventFiles.h"
#include "foundation/ChannelIndex.h"
#include "platform/SafeArray.h"
#include "solver/LapState.h"
#include "solver/StateRequest.h"
#include "solver/StateRow.h"

namespace solver_testing {

namespace ch = velmora::ch;

/// A level, unbanked circle of a radius [m] anticlockwise, in four quarter arcs.
inline platform::DoubleArray CircleTable(double radius) {
  constexpr double kQuarter = 3.14159265358979323846 / 2;
  using Piece = testing_support::event_files::CoursePiece;
  return testing_support::event_files::CourseElementTable(
      {Piece{kQuarter * radius, radius}, Piece{kQuarter * radius, radius}, Piece{kQuarter * radius, radius},
       Piece{kQuarter * radius, radius}});
}

/// The circle's resolution for segments of about 2.5 m (at least 40).
inline int32_t CircleSegments(double radius) {
  return std::max(40, static_cast<int32_t>(std::lround(2 * 3.14159265358979323846 * radius / 2.5)));
}

/// The least longitudinal acceleration [m/s²] with which a state holds its speed (the lap's own).
inline constexpr double kHoldAccel = -0.001;

/// The steady state on a segment at a speed.
struct SteadyState {
  bool found = false;  ///< a state was found at every step of the settling
  bool holds = false;  ///< it holds its speed: no more deceleration than kHoldAccel
  bool settled = false;
  int32_t states = 0;
  velmora::StateRow row{};
};

/// The cornering state (no acceleration asked, the drive capped at the resistances) at `speed` on the segment,
/// from the static ride heights and no throttle, each state after the first seeded from the one before, until the
/// throttle moves by less than 1e-4 and every ride height by less than 0.01 mm (at most 40 states). `storedEnergy`
/// [J] is the energy store's at the segment.
inline SteadyState FindSteadyState(velmora::LapContext& c, int32_t segment, double speed, double storedEnergy = 0.0) {
  SteadyState out;
  velmora::StateRequest request = velmora::Lap::FillCorneringRequest(segment, 0.0);
  request.StoredEnergy = storedEnergy;
  velmora::StateRow& row = out.row;
  for (out.states = 0; out.states < 40;) {
    if (out.states > 0) velmora::Lap::SeedStateRequest(row, request);
    request.Speed = speed;
    request.DrivenWheelSpeed = out.states > 0 && row[ch::SP] > 0 ? row[ch::SPT] / row[ch::SP] * speed : speed;
    ++out.states;
    if (!velmora::Lap::CalcState(c, request, row)) return out;
    bool settled = out.states > 1 && std::fabs(row[ch::THR] - request.Throttle) < 1e-4;
    for (std::size_t k = 0; k < 4 && settled; ++k)
      settled = std::fabs(row[ch::RH_FL + k] - request.RideHeight[k]) < 0.01;
    if (settled) {
      out.settled = true;
      break;
    }
  }
  out.found = true;
  out.holds = row[ch::AX] >= kHoldAccel;
  return out;
}

/// The car's steady limit [m/s] on the segment: the highest speed up to 100 m/s at which the steady state holds,
/// bracketed by the highest of the speeds every 1 m/s from 5 m/s at which it holds and the speed 1 m/s above it,
/// and bisected to `tolerance` [m/s]; 0 where it holds nowhere, 100 where it holds there. Every speed of the grid
/// is tried: near the steering's lock a tight radius can hold at low speeds, not at middling ones (the lock short of
/// the steer), and again towards the tyres' limit, where the rear tyres' slip outgrows the front's and takes some of
/// the steer.
inline double SteadyLimit(velmora::LapContext& c, int32_t segment, double tolerance = 0.001, double storedEnergy = 0.0) {
  const auto holds = [&](double v) { return FindSteadyState(c, segment, v, storedEnergy).holds; };
  double low = 0.0;
  for (double v = 5.0; v <= 100.0; v += 1.0)
    if (holds(v)) low = v;
  if (low == 0.0) return 0.0;
  if (low == 100.0) return 100.0;
  double high = low + 1.0;
  while (high - low > tolerance) {
    const double v = 0.5 * (low + high);
    (holds(v) ? low : high) = v;
  }
  return low;
}

}  // namespace solver_testing
