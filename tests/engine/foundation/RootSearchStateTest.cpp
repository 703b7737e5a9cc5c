// The reverse-communication root steppers: the solvers' calling protocol end to end, and the hunting
// and Ridders steps one call at a time (directions, retries, limits, counts and failures).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/MMaths.h"
#include "platform/Error.h"

using velmora::RootSearchState;
namespace MMaths = velmora::MMaths;

namespace {

/// A caller of the steppers as the solvers drive them; x may be held inside [lowLimit, highLimit].
struct Driver {
  std::function<double(double)> f;
  // By default no evaluation fails; a test replaces this to make chosen points impossible to
  // evaluate.
  std::function<bool(double)> fails = [](double) { return false; };
  // Limits this wide never clamp the searches here that leave them alone, so AtLimit stays clear
  // unless a test narrows them.
  double lowLimit = -1e300;
  double highLimit = 1e300;

  RootSearchState state{};
  std::vector<double> evaluated;
  // The steppers take this by reference. Starting from a known word lets a test show that a search
  // left it untouched, even when it failed.
  std::string message = "kept";
  bool ok = false;

  /// Runs the search from x0; true when a root was found (ok), false when a stepper failed.
  double Solve(double x0) {
    // Restart makes the next stepper call begin a new search instead of reading fx as the answer
    // to an earlier point.
    state.Restart = true;
    double x = x0;
    double fx = 0.0;
    // Each full pass makes one evaluation, so the guard turns a search that never finishes into a
    // test failure rather than a hang.
    for (int guard = 0; guard < 10000; ++guard) {
      if (!state.Bracketed) {
        if (!MMaths::RootBracketByHunting(state, x, fx, message)) return Done(false, x);
        if (state.Converged) return Done(true, x);
        // Hunting has just closed a bracket, so the flag is raised again for Ridders, which must
        // start from XA, XB, FA and FB. The block below runs in this same pass: there is no new
        // point to evaluate until Ridders has proposed one.
        if (state.Bracketed) state.Restart = true;
      }
      if (state.Bracketed) {
        if (!MMaths::RootGuessByRidders(state, x, fx, message)) return Done(false, x);
        if (state.Converged) return Done(true, x);
      }
      // The stepper may propose any x; the caller pulls it back to the limit and reports that
      // through AtLimit. With a limit of 5, a proposed 6 is evaluated at 5.
      if (x > highLimit || x < lowLimit) {
        x = x > highLimit ? highLimit : lowLimit;
        state.AtLimit = true;
      }
      evaluated.push_back(x);
      if (fails(x)) {
        state.EvalFailed = true;
        // Twice the tolerance keeps the placeholder residual from passing as a root; EvalFailed is
        // what tells the stepper that the value means nothing.
        fx = 2.0 * state.FTolerance;
      } else {
        fx = f(x);
      }
    }
    ADD_FAILURE() << "the search never ended";
    return x;
  }

private:
  double Done(bool result, double x) {
    ok = result;
    return x;
  }
};

// Fills in only the settings. Solve raises Restart itself, so a test that calls a stepper directly
// on this state has to raise it first.
Driver MakeDriver(std::function<double(double)> f, double step, double growth, int32_t maxCount,
                  double xTolerance = 1e-10, double fTolerance = 1e-12) {
  Driver d;
  d.f = std::move(f);
  d.state.Step = step;
  d.state.StepGrowth = growth;
  d.state.MaxCount = maxCount;
  d.state.XTolerance = xTolerance;
  d.state.FTolerance = fTolerance;
  return d;
}

}  // namespace

// Runs both phases through the driver. Exp(x) - 5 grows from about 15.1 at 3 to 22.1 at 3.3, so
// that hunt has to turn round; x - 400 starts with a step of 1 and depends on the growth factor of
// 2 to get there well within 100 counts.
TEST(RootSteppers, ProtocolFindsRoots) {
  struct Case {
    const char* what;
    std::function<double(double)> f;
    double x0;
    double step;
    double root;
  };
  const Case cases[] = {
      {"cubic, stepping up", [](double x) { return x * x * x - x - 2; }, 0, 0.25, 1.5213797068045676},
      {"cos x - x, stepping down", [](double x) { return std::cos(x) - x; }, 2, -0.5, 0.7390851332151607},
      {"wrong first direction", [](double x) { return std::exp(x) - 5; }, 3, 0.3, std::log(5.0)},
      {"root far away", [](double x) { return x - 400; }, 0, 1, 400},
  };
  for (const Case& c : cases) {
    Driver d = MakeDriver(c.f, c.step, 2, 100);
    const double x = d.Solve(c.x0);
    EXPECT_TRUE(d.ok) << c.what;
    EXPECT_NEAR(x, c.root, 1e-9) << c.what;
    EXPECT_EQ(d.message, "kept") << c.what;
  }
}

TEST(RootHunting, StartingPointWithinToleranceConvergesOnTheSecondCall) {
  RootSearchState s{};
  s.FTolerance = 0.01;
  s.Step = 1;
  s.MaxCount = 10;
  s.Restart = true;
  std::string message;
  double x = 3;
  // The first call only asks for f at x. Its fx of 0 would meet the tolerance if it were read, yet
  // the search is not converged afterwards.
  ASSERT_TRUE(MMaths::RootBracketByHunting(s, x, 0, message));
  EXPECT_EQ(s.Stage, 1);
  EXPECT_FALSE(s.Converged);
  // Now fx belongs to x = 3, and 0.005 is within 0.01. No step was taken, so Count is still 0.
  ASSERT_TRUE(MMaths::RootBracketByHunting(s, x, -0.005, message));
  EXPECT_TRUE(s.Converged);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(s.Count, 0);
}

TEST(RootHunting, FirstStepThatChangesSignBracketsWithXAFirst) {
  struct Case {
    double step;
    double xa;
    double xb;
  };
  for (const Case c : {Case{1, 0, 1}, Case{-1, -1, 0}}) {
    // Both residuals are -0.1 at 0 and 0.9 one step away, so the first step changes the sign
    // whichever way it goes. XA must be the lower end in both cases: 0 and 1 going up, -1 and 0
    // going down.
    Driver d = MakeDriver([&](double x) { return c.step > 0 ? x - 0.1 : -x - 0.1; }, c.step, 2, 10);
    std::string message;
    double x = 0;
    d.state.Restart = true;
    ASSERT_TRUE(MMaths::RootBracketByHunting(d.state, x, 0, message));
    ASSERT_TRUE(MMaths::RootBracketByHunting(d.state, x, d.f(x), message));
    ASSERT_FALSE(d.state.Bracketed);
    ASSERT_TRUE(MMaths::RootBracketByHunting(d.state, x, d.f(x), message));
    EXPECT_TRUE(d.state.Bracketed) << c.step;
    EXPECT_EQ(d.state.XA, c.xa) << c.step;
    EXPECT_EQ(d.state.XB, c.xb) << c.step;
    EXPECT_EQ(d.state.FA, d.f(c.xa)) << c.step;
    EXPECT_EQ(d.state.FB, d.f(c.xb)) << c.step;
    EXPECT_EQ(x, c.step) << "x stays at the last point";
    EXPECT_EQ(d.state.Count, 1);
  }
}

TEST(RootHunting, RisingResidualTurnsRoundAndFallingOneGrowsTheStep) {
  // f = x from a = 1 with h = 0.5: 1, 1 + h, 1 - h (turned round), then a step of 2h downwards.
  Driver d = MakeDriver([](double x) { return x; }, 0.5, 2, 20);
  const double root = d.Solve(1);
  EXPECT_TRUE(d.ok);
  EXPECT_NEAR(root, 0, 1e-10);
  ASSERT_GE(d.evaluated.size(), 4u);
  EXPECT_EQ(std::vector<double>(d.evaluated.begin(), d.evaluated.begin() + 4),
            (std::vector<double>{1, 1.5, 0.5, -0.5}));
}

TEST(RootHunting, FailedEvaluationRetriesOnceWithATenthOfTheStep) {
  // Evaluations fail from x >= 1: the retry from 0 goes to 0.1, then 0.2 * growth...
  Driver once = MakeDriver([](double x) { return x - 0.15; }, 1, 1, 20);
  once.fails = [](double x) { return x >= 1; };
  const double root = once.Solve(0);
  EXPECT_TRUE(once.ok);
  EXPECT_NEAR(root, 0.15, 1e-10);
  ASSERT_GE(once.evaluated.size(), 3u);
  EXPECT_EQ(once.evaluated[1], 1);
  EXPECT_DOUBLE_EQ(once.evaluated[2], 0.1);

  // Two failures in a row end the search.
  Driver twice = MakeDriver([](double x) { return x - 0.15; }, 1, 1, 20);
  // Both the step to 1 and its retry at 0.1 fail, which gives three evaluations counting the
  // start.
  twice.fails = [](double x) { return x >= 0.05; };
  twice.Solve(0);
  EXPECT_FALSE(twice.ok);
  EXPECT_EQ(twice.evaluated.size(), 3u);
  EXPECT_EQ(twice.message, "kept");

  // A failure at the starting point ends it at once.
  Driver start = MakeDriver([](double x) { return x - 0.15; }, 1, 1, 20);
  start.fails = [](double) { return true; };
  start.Solve(0);
  EXPECT_FALSE(start.ok);
  EXPECT_EQ(start.evaluated.size(), 1u);
}

TEST(RootHunting, LimitsEndTheSearch) {
  // The root at 10 lies beyond the limit 5 while |f| still falls.
  Driver beyond = MakeDriver([](double x) { return x - 10; }, 2, 2, 20);
  beyond.highLimit = 5;
  beyond.Solve(0);
  EXPECT_FALSE(beyond.ok);
  EXPECT_EQ(beyond.evaluated, (std::vector<double>{0, 2, 5}));
  EXPECT_TRUE(beyond.state.LimitMetUp);

  // No root: limits met upwards and downwards.
  Driver both = MakeDriver([](double x) { return x * x + 1; }, 2, 2, 20);
  both.lowLimit = -1;
  both.highLimit = 1;
  both.Solve(0);
  EXPECT_FALSE(both.ok);
  EXPECT_EQ(both.evaluated, (std::vector<double>{0, 1, -1}));
  EXPECT_TRUE(both.state.LimitMetUp);
  EXPECT_TRUE(both.state.LimitMetDown);
}

TEST(RootHunting, CountBeyondMaxCountFails) {
  for (int32_t maxCount : {0, 3, 12}) {
    // A constant residual can neither converge nor bracket, which leaves the count as the only way
    // out. The starting point is not counted, hence maxCount + 1 evaluations; a limit of 0 still
    // evaluates the start.
    Driver d = MakeDriver([](double) { return 1.0; }, 1, 2, maxCount);
    d.Solve(0);
    EXPECT_FALSE(d.ok) << maxCount;
    EXPECT_EQ(d.evaluated.size(), static_cast<std::size_t>(maxCount) + 1) << maxCount;
  }
}

// On a restart the residuals stored for the two ends decide the result, not the fx argument: 0 is
// passed in each case, yet the first one fails. An end already within the tolerance is returned as
// the root, and a failure sets x to -123456 instead of leaving it at 7.
TEST(RootRidders, NewSearchWithoutASignChange) {
  struct Case {
    const char* what;
    double fa;
    double fb;
    bool ok;
    double x;
  };
  const Case cases[] = {
      {"same sign, both ends outside the tolerance", 2, 3, false, -123456},
      {"end A within the tolerance", 0.001, 3, true, 1},
      {"end B within the tolerance", -2, -0.001, true, 2},
  };
  for (const Case& c : cases) {
    RootSearchState s{};
    s.XA = 1;
    s.FA = c.fa;
    s.XB = 2;
    s.FB = c.fb;
    s.FTolerance = 0.01;
    s.MaxCount = 10;
    s.Restart = true;
    std::string message = "kept";
    double x = 7;
    EXPECT_EQ(MMaths::RootGuessByRidders(s, x, 0, message), c.ok) << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(s.Converged, c.ok) << c.what;
    EXPECT_EQ(message, "kept");
  }
}

TEST(RootRidders, AlternatesMidpointAndRiddersPointAndStopsAfterMaxCountPlusOne) {
  // A step residual never meets a tolerance below 0, so only the count ends the refinement.
  const auto f = [](double x) { return x < 0.3 ? -1.0 : 1.0; };
  RootSearchState s{};
  s.XA = 0;
  s.FA = -1;
  s.XB = 1;
  s.FB = 1;
  s.XTolerance = -1;
  s.FTolerance = -1;
  s.MaxCount = 35;
  s.Restart = true;
  std::string message;
  double x = 0;
  double fx = 0;
  int evaluations = 0;
  // A proposed midpoint leaves Stage at 3 and a proposed Ridders point leaves it at 4, so the
  // stage alternates with the number of evaluations made.
  while (MMaths::RootGuessByRidders(s, x, fx, message)) {
    ASSERT_FALSE(s.Converged);
    EXPECT_EQ(s.Stage, evaluations % 2 == 0 ? 3 : 4);
    if (s.Stage == 3) {
      EXPECT_EQ(x, (s.XA + s.XB) / 2);
    }
    fx = f(x);
    ++evaluations;
    ASSERT_LT(evaluations, 100);
  }
  EXPECT_EQ(evaluations, 36);
  // XA and XB may be in either order here, so the smaller and larger are picked before checking
  // that the bracket still straddles the jump at 0.3.
  EXPECT_LT(s.XA < s.XB ? s.XA : s.XB, 0.3);
  EXPECT_GE(s.XA < s.XB ? s.XB : s.XA, 0.3);
}

TEST(RootRidders, LinearResidualConvergesOnTheFirstRiddersPoint) {
  RootSearchState s{};
  s.XA = 0;
  s.FA = -0.3;
  s.XB = 1;
  s.FB = 0.7;
  s.XTolerance = 1e-12;
  s.FTolerance = 1e-12;
  s.MaxCount = 35;
  s.Restart = true;
  std::string message;
  double x = 0;
  ASSERT_TRUE(MMaths::RootGuessByRidders(s, x, 0, message));
  EXPECT_EQ(x, 0.5);
  // At the midpoint f is 0.2, so Ridders' formula moves x by 0.5 * 0.2 / sqrt(0.04 + 0.3 * 0.7) =
  // 0.2, from 0.5 to 0.3. The point is exact for a straight line but is not called converged until
  // the caller has supplied its residual.
  ASSERT_TRUE(MMaths::RootGuessByRidders(s, x, x - 0.3, message));
  EXPECT_FALSE(s.Converged);
  EXPECT_NEAR(x, 0.3, 1e-15);
  ASSERT_TRUE(MMaths::RootGuessByRidders(s, x, x - 0.3, message));
  EXPECT_TRUE(s.Converged);
  EXPECT_EQ(s.Count, 2);
}

TEST(RootRidders, FailedEvaluationFails) {
  RootSearchState s{};
  s.XA = 0;
  s.FA = -1;
  s.XB = 1;
  s.FB = 1;
  s.MaxCount = 35;
  s.Restart = true;
  std::string message;
  double x = 0;
  ASSERT_TRUE(MMaths::RootGuessByRidders(s, x, 0, message));
  // Unlike hunting, refinement makes no shortened retry: one failed evaluation ends it.
  s.EvalFailed = true;
  EXPECT_FALSE(MMaths::RootGuessByRidders(s, x, 0, message));
}

TEST(RootSteppers, ResidualsTooLargeForTheirProductRaiseOverflow) {
  RootSearchState s{};
  s.Step = 1;
  s.StepGrowth = 2;
  s.MaxCount = 10;
  s.Restart = true;
  std::string message;
  double x = 0;
  MMaths::RootBracketByHunting(s, x, 0, message);
  MMaths::RootBracketByHunting(s, x, 1e200, message);
  try {
    // The product of 1e200 and 2e200 is beyond the range of a double. It has to be raised as an
    // error, since an infinite product would otherwise go on into the sign test.
    MMaths::RootBracketByHunting(s, x, 2e200, message);
    ADD_FAILURE() << "no error raised";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::err::kOverflow);
    EXPECT_EQ(e.Source(), "MMaths.RootBracketByHunting");
  }
}
