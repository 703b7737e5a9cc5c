// The guesses the lap's cornering searches start from: the speed found on the same radius nearest, the speed
// a law of lateral acceleration a + b v² through the two nearest radii gives (checked against the law
// itself), the lap-wide fit where nothing was met near, and what gives no guess.
#include <gtest/gtest.h>

#include <cmath>

#include "solver/CornerLimits.h"

namespace {

using velmora::Lap::CornerGuess;
using velmora::Lap::CornerLimits;

/// The speed [m/s] at which a car holding a lateral acceleration of a + b v² [m/s²] takes radius r [m].
double LawSpeed(double r, double a = 12.0, double b = 0.004) { return std::sqrt(a / (1.0 / r - b)); }

constexpr double kReach = CornerLimits::kReach;

TEST(CornerLimits, TheSameRadiusMetNearestGivesItsSpeed) {
  CornerLimits limits;
  limits.Keep(1 / 50.0, 1000, 30.0);
  limits.Keep(1 / 50.0, 1100, 31.0);   // the same radius, nearer to 1090
  limits.Keep(-1 / 80.0, 1000, 40.0);  // the other way round
  limits.Keep(1 / 50.0, 1100, 31.5);   // found again at the same place: replaces
  limits.Keep(1 / 120.0, 1000, 45.0);
  limits.Keep(-1 / 120.0, 1010, 46.0);
  struct Case {
    const char* what;
    double invRadius, distance, speed;
  };
  for (const Case& c : {Case{"same radius, nearest", 1 / 50.0, 1090, 31.5},
                        Case{"same radius, the nearer of two", 1 / 50.0, 1010, 30.0},
                        Case{"same radius the other way round", 1 / 80.0, 1050, 40.0},
                        Case{"the same way round before the other, though further", -1 / 120.0, 1000, 46.0},
                        Case{"a straight", 0.0, 1000, 0.0}}) {
    SCOPED_TRACE(c.what);
    const CornerGuess guess = limits.Guess(c.invRadius, c.distance);
    EXPECT_DOUBLE_EQ(guess.speed, c.speed);
    EXPECT_EQ(guess.spread, 0.0);
    EXPECT_FALSE(guess.fitted);
  }
}

TEST(CornerLimits, BetweenRadiiMetNearTheGuessFollowsTheirLateralAcceleration) {
  struct Case {
    const char* what;
    double kept[3];  ///< radii met near [m] (0: none)
    double asked;    ///< radius asked [m]
    double expected;
  };
  const Case cases[] = {
      // Two radii on the law: the law's own speed, whichever side they lie.
      {"between two radii", {45, 55, 0}, 50, LawSpeed(50)},
      {"beyond two radii", {45, 50, 0}, 55, LawSpeed(55)},
      {"the two nearest of three", {45, 55, 100}, 50, LawSpeed(50)},
      // One radius: its lateral acceleration held, v = v1 sqrt(r / r1).
      {"one radius", {45, 0, 0}, 50, LawSpeed(45) * std::sqrt(50.0 / 45.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CornerLimits limits;
    for (const double r : c.kept)
      if (r > 0) limits.Keep(-1 / r, 2000 + r, LawSpeed(r));
    const CornerGuess guess = limits.Guess(1 / c.asked, 2000);
    EXPECT_NEAR(guess.speed, c.expected, 1e-9);
    EXPECT_FALSE(guess.fitted);
  }
  // A speed held to its cap is no limit: it guesses its own radius only. Beyond the reach a radius met is
  // no guess of its own.
  CornerLimits capped;
  capped.Keep(1 / 45.0, 2000, 20.0, true);
  EXPECT_DOUBLE_EQ(capped.Guess(1 / 45.0, 2000).speed, 20.0);
  EXPECT_EQ(capped.Guess(1 / 50.0, 2000).speed, 0.0);
  EXPECT_EQ(capped.Guess(1 / 45.0, 2000 + 1.01 * kReach).speed, 0.0);
}

TEST(CornerLimits, WithNothingMetNearTheLapsFittedLateralAccelerationGuessesWithItsMisses) {
  CornerLimits limits;
  // Fewer than two speeds: no fit.
  limits.Keep(1 / 40.0, 0, LawSpeed(40));
  EXPECT_EQ(limits.Guess(1 / 70.0, 10 * kReach).speed, 0.0);
  // Two limits on the law far away: the least-squares fit is the law; before any miss the spread is a fiftieth.
  limits.Keep(1 / 150.0, 0, LawSpeed(150));
  CornerGuess guess = limits.Guess(1 / 70.0, 10 * kReach);
  EXPECT_TRUE(guess.fitted);
  EXPECT_NEAR(guess.speed, LawSpeed(70), 1e-6);
  EXPECT_NEAR(guess.spread, 0.02 * LawSpeed(70), 1e-6);
  // A radius met near but more than the ratio allowed from it takes the fit too.
  EXPECT_TRUE(limits.Guess(1 / 70.0, 0).fitted);
  EXPECT_NEAR(limits.Guess(1 / 70.0, 0).speed, LawSpeed(70), 1e-6);
  // The limit found there misses the guess by 3 m/s, the next by nothing: the spread is the mean miss.
  limits.Keep(1 / 70.0, 10 * kReach, LawSpeed(70) + 3);
  EXPECT_NEAR(limits.Guess(1 / 60.0, 20 * kReach).spread, 3.0, 1e-6);
  guess = limits.Guess(1 / 100.0, 30 * kReach);
  limits.Keep(1 / 100.0, 30 * kReach, guess.speed);
  EXPECT_NEAR(limits.Guess(1 / 60.0, 20 * kReach).spread, 1.5, 1e-6);
  // Limits that fit the law closely: the spread is a hundredth of the speed at least.
  CornerLimits close;
  for (const double r : {40.0, 150.0, 100.0, 60.0}) close.Keep(1 / r, 10 * kReach * r, LawSpeed(r));
  guess = close.Guess(1 / 70.0, 0);
  EXPECT_TRUE(guess.fitted);
  EXPECT_NEAR(guess.spread, 0.01 * guess.speed, 1e-6);
  // A fit asking more lateral acceleration than a tight radius can give (b above the curvature): none.
  CornerLimits steep;
  steep.Keep(1 / 40.0, 0, 20.0);
  steep.Keep(1 / 400.0, 0, 200.0);  // a = 9.09 m/s², b = 0.00227 1/m above 1/500
  EXPECT_EQ(steep.Guess(1 / 500.0, 10 * kReach).speed, 0.0);
  // Limits all on one radius (met the other way round too) fix no law: on that radius the guess is their mean
  // speed, whichever way the rounding of a fit through them would fall; on another radius there is none.
  for (const double second : {30.0, 30.01, 29.99}) {
    SCOPED_TRACE("second limit " + std::to_string(second) + " m/s");
    CornerLimits single;
    single.Keep(1 / 80.0, 0, 30.0);
    single.Keep(-1 / 80.0, 50, second);
    guess = single.Guess(1 / 80.0, 10 * kReach);
    EXPECT_TRUE(guess.fitted);
    EXPECT_NEAR(guess.speed, (30.0 + second) / 2, 1e-9);
    EXPECT_NEAR(guess.spread, 0.02 * guess.speed, 1e-9);
    EXPECT_EQ(single.Guess(1 / 60.0, 10 * kReach).speed, 0.0);
  }
  // Cleared: nothing is known.
  limits.Clear();
  EXPECT_EQ(limits.Guess(1 / 70.0, 10 * kReach).speed, 0.0);
}

}  // namespace
