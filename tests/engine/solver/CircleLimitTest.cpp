// A level circle of one radius is driven at the car's own steady limit: every row of the sample single-seater's
// flying lap on it lies within 0.2 % of the highest speed at which the car's steady state holds on that radius,
// found here by a bisection of the test's own on the vehicle state, at radii from 15 m (within a few tenths of a
// degree of the sample's steering lock) to 600 m, with the car's downforce and without any. On the tight radii the
// limit is the tyres', against a hand calculation of the friction they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "LapCourses.h"
#include "SteadyCircle.h"
#include "foundation/ChannelIndex.h"
#include "foundation/Positions.h"
#include "solver/StateRequest.h"
#include "solver/VerticalContext.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace {

namespace lc = testing_support::lap_courses;
using solver_testing::ch::QSEN;

/// The speed [m/s] at the middle of a row's segment (an apex row's at its start, where it was evaluated).
double RowSpeed(const velmora::LapResultsTable& t, int32_t s) {
  namespace ch = velmora::ch;
  const double sp = t(ch::SP, s), ax = t(ch::AX, s), time = t(ch::QTI, s);
  const int32_t sense = static_cast<int32_t>(std::lround(t(ch::QSEN, s)));
  if (sense == velmora::eSenseCornering) return sp - ax * time;
  const double other = sense == velmora::eSenseBraking ? sp + ax * time : sp - ax * time;
  return std::sqrt(0.5 * (sp * sp + other * other));
}

/// The channels that say where a state's grip goes, for the failure messages.
std::string Terms(const velmora::StateRow& r) {
  namespace ch = velmora::ch;
  char text[320];
  std::snprintf(text, sizeof text,
                "AX %.4f m/s2, drive %.0f N, resistance %.0f N (slip drag %.0f N), mu front %.4f rear %.4f, slip front "
                "%.3f rear %.3f deg, front share of lateral force %.2f %%",
                r[ch::AX], r[ch::XE_T], r[ch::XR], r[ch::XTD], r[ch::MU_F], r[ch::MU_R], r[ch::SA_F], r[ch::SA_R],
                100.0 * (r[ch::TY_FL] + r[ch::TY_FR]) / (r[ch::TY_FL] + r[ch::TY_FR] + r[ch::TY_RL] + r[ch::TY_RR]));
  return text;
}

// At each radius, with downforce and without: the lap closes, and its slowest and fastest rows lie within 0.2 % of
// the steady limit. A lap held below the limit by a braking or accelerating test that the steady state passes fails
// here, as does a row above the limit (a state the car cannot hold). The failure names the terms of the lap's
// slowest row and of the steady state at the limit.
TEST(CircleLimit, EveryRowOfALapOnACircleIsWithinATenthOfAPercentOrTwoOfTheSteadyLimit) {
  lc::SampleLaps laps;
  for (const bool downforce : {true, false}) {
    velmora::Aero& aero = laps.Event().AeroModule();
    aero.SetDownforceModifier(downforce ? 1.0 : 0.0);
    for (const double radius : {15.0, 15.2, 16.0, 40.0, 100.0, 250.0, 600.0}) {
      SCOPED_TRACE(std::to_string(radius) + " m " + (downforce ? "with downforce" : "without downforce"));
      laps.Lay(solver_testing::CircleTable(radius), solver_testing::CircleSegments(radius));
      velmora::LapResultsTable results;
      std::unique_ptr<lc::LapModels> models;
      const lc::LapOutcome lap = laps.Drive(results, &models);
      ASSERT_TRUE(lap.closed) << lap.text;
      const int32_t segment = laps.Track().StartSegmentIndex();
      const double limit = solver_testing::SteadyLimit(models->Context(), segment);
      ASSERT_GT(limit, 5.0);
      int32_t slowest = 1, fastest = 1;
      for (int32_t s = 1; s <= lap.segments; ++s) {
        if (RowSpeed(results, s) < RowSpeed(results, slowest)) slowest = s;
        if (RowSpeed(results, s) > RowSpeed(results, fastest)) fastest = s;
      }
      const double low = RowSpeed(results, slowest), high = RowSpeed(results, fastest);
      velmora::StateRow row{};
      for (int32_t k = 1; k <= velmora::ch::kCount; ++k) row[static_cast<std::size_t>(k)] = results(k, slowest);
      const solver_testing::SteadyState atLimit = solver_testing::FindSteadyState(models->Context(), segment, limit);
      std::printf("%5.1f m %-18s limit %8.4f m/s, the lap's rows %8.4f to %8.4f m/s (%+.3f %% to %+.3f %%)\n", radius,
                  downforce ? "with downforce" : "without downforce", limit, low, high, 100 * (low / limit - 1),
                  100 * (high / limit - 1));
      EXPECT_GE(low, limit * 0.998) << "m/s against a limit of " << limit << " m/s: the slowest row, " << slowest
                                    << " (sense " << results(QSEN, slowest) << "): " << Terms(row)
                                    << "\nthe steady state at the limit: " << Terms(atLimit.row);
      EXPECT_LE(high, limit * 1.002) << "m/s against a limit of " << limit << " m/s: the fastest row, " << fastest;
    }
  }
}

// The bisection's steady state is the car's: a speed a tenth of a percent below the limit holds and settles, one a
// tenth above does not hold, and the limit grows with the radius and with downforce (the same tyres, more load).
TEST(CircleLimit, TheSteadyLimitIsWhereTheSteadyStateStopsHolding) {
  lc::SampleLaps laps;
  double previous[2] = {0, 0};
  for (const double radius : {16.0, 40.0, 100.0, 250.0}) {
    double limits[2] = {0, 0};
    for (const bool downforce : {false, true}) {
      SCOPED_TRACE(std::to_string(radius) + " m " + (downforce ? "with downforce" : "without downforce"));
      laps.Event().AeroModule().SetDownforceModifier(downforce ? 1.0 : 0.0);
      laps.Lay(solver_testing::CircleTable(radius), solver_testing::CircleSegments(radius));
      velmora::LapResultsTable results;
      std::unique_ptr<lc::LapModels> models;
      ASSERT_TRUE(laps.Drive(results, &models).closed);
      const int32_t segment = laps.Track().StartSegmentIndex();
      const double limit = solver_testing::SteadyLimit(models->Context(), segment);
      const solver_testing::SteadyState below = solver_testing::FindSteadyState(models->Context(), segment, limit * 0.999);
      const solver_testing::SteadyState above = solver_testing::FindSteadyState(models->Context(), segment, limit * 1.001);
      EXPECT_TRUE(below.holds && below.settled) << limit << " m/s";
      EXPECT_FALSE(above.holds) << limit << " m/s";
      limits[downforce] = limit;
      EXPECT_GT(limit, previous[downforce]) << "m/s: the limit of a wider circle";
      previous[downforce] = limit;
    }
    EXPECT_GT(limits[1], limits[0]) << "m/s: downforce adds grip";
  }
}

/// The highest lateral peak friction of the car's four tyres at any load from 0.5 to 10 kN, camber from -4 to 0
/// degrees and either direction: no tyre of the car grips more.
double HighestFriction(const velmora::TyreSet& tyres) {
  double most = 0;
  for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p)
    for (double load = 500; load <= 10000; load += 250)
      for (double camber = -4; camber <= 0; camber += 0.5)
        for (const double direction : {1.0, -1.0})
          most = std::max(most, std::fabs(tyres.Tyres(p).LateralMuMaxSAE(load, direction, camber)));
  return most;
}

// On tight radii, from 15 m (where the steering's lock leaves a few tenths of a degree: a mean road-wheel lock of
// 12.8 degrees against the 12.7 to 12.9 degrees a 3.4 m wheelbase asks at 15.2 to 15 m with the tyres' slip
// angles nil) to 20 m, the steady limit and the lap's slowest row are the tyres' limit: at most the speed at which
// the highest friction of any tyre, on the car's weight and the downforce of its own state there, gives the
// centripetal force (v^2 / R = mu (m g + downforce) / m), and no less than 90 % of it (the load transfer and the
// tyres' load sensitivity take some 5 %). A cornering state refused at the lock of its first balance, whose yaw
// moment is a guess, leaves the limit at the few metres a second at which the lock still reaches (about 8 m/s on
// 15.2 m, none on 15 m), and the lap brakes to it from 16 m/s.
TEST(CircleLimit, OnATightRadiusTheLimitIsTheTyresFrictionNotTheSteeringsLock) {
  lc::SampleLaps laps;
  const double mu = HighestFriction(laps.Event().TyreSetModule());
  const velmora::Chassis& chassis = laps.Event().ChassisModule();
  const double mass = chassis.TotalMassGrid(velmora::ePosF) + chassis.TotalMassGrid(velmora::ePosR);
  ASSERT_GT(mu, 1.5);
  ASSERT_GT(mass, 500.0);
  for (const double radius : {15.0, 15.2, 15.5, 16.0, 17.0, 18.0, 20.0}) {
    SCOPED_TRACE(std::to_string(radius) + " m");
    laps.Lay(solver_testing::CircleTable(radius), solver_testing::CircleSegments(radius));
    velmora::LapResultsTable results;
    std::unique_ptr<lc::LapModels> models;
    const lc::LapOutcome lap = laps.Drive(results, &models);
    EXPECT_TRUE(lap.closed) << lap.text;
    const int32_t segment = laps.Track().StartSegmentIndex();
    const double limit = solver_testing::SteadyLimit(models->Context(), segment);
    const solver_testing::SteadyState atLimit = solver_testing::FindSteadyState(models->Context(), segment, limit);
    EXPECT_TRUE(atLimit.holds) << limit << " m/s: no steady state";
    if (!lap.closed || !atLimit.holds) continue;
    const double downforce = atLimit.row[velmora::ch::ZA_T];
    const double bound = std::sqrt(mu * (mass * velmora::kGravity + downforce) * radius / mass);
    double slowest = 1e9;
    for (int32_t s = 1; s <= lap.segments; ++s) slowest = std::min(slowest, RowSpeed(results, s));
    std::printf("%5.1f m limit %7.3f m/s, the lap's slowest row %7.3f m/s, the friction's bound %7.3f m/s (%.1f %%), "
                "rack %.2f mm\n",
                radius, limit, slowest, bound, 100 * limit / bound, atLimit.row[velmora::ch::RT]);
    EXPECT_LE(limit, bound) << "m/s: beyond what the tyres' friction gives";
    EXPECT_GE(limit, 0.9 * bound) << "m/s: the steady limit";
    EXPECT_GE(slowest, 0.9 * bound) << "m/s: the lap's slowest row";
  }
  // Beyond the lock the refusal stands: 12 m asks 15.9 degrees of mean road-wheel angle with the slip angles nil,
  // 3.1 degrees more than the lock, where the rear tyres' slip outgrowing the front's takes some 1.5 degrees at most
  // (on 15.2 m at the limit the car steers 11.2 degrees against 12.7). No steady state holds at any speed, and the
  // lap is refused.
  SCOPED_TRACE("12 m");
  laps.Lay(solver_testing::CircleTable(12.0), solver_testing::CircleSegments(12.0));
  velmora::LapResultsTable results;
  std::unique_ptr<lc::LapModels> models;
  EXPECT_FALSE(laps.Drive(results, &models).closed);
  EXPECT_EQ(solver_testing::SteadyLimit(models->Context(), laps.Track().StartSegmentIndex()), 0.0);
}

}  // namespace
