// The safeguarded secant search: roots of rising and falling residuals to the residual or bracket tolerance,
// ending on its last evaluation; a kinked, flat-ended residual still bracketed and refined; failed
// evaluations retried once at a tenth of the step; every step limit ending in failure; overflow raised.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "foundation/SecantSearch.h"
#include "platform/Error.h"

using velmora::MMaths::SecantRoot;
using velmora::MMaths::SecantSearch;

namespace {

// The slope is left at its default, so a search has to measure it unless the test sets one. The
// tolerances of 0.01 in x and 5 in the residual are what the expected accuracies below are worked
// out from.
SecantSearch Settings(double slopeSign, int32_t maxSteps = 35) {
  SecantSearch s;
  s.xTolerance = 0.01;
  s.fTolerance = 5.0;
  s.firstStep = 2.0;
  s.slopeSign = slopeSign;
  s.maxSteps = maxSteps;
  return s;
}

struct Outcome {
  bool found = false;
  double x = 0.0;
  std::vector<double> evaluated;
};

// Runs a search whose evaluations always succeed, noting each point in order. The settings are
// taken by reference because the search writes its step count, slope and bracket state back into
// them.
Outcome Search(SecantSearch& s, double x0, const std::function<double(double)>& f) {
  Outcome r;
  r.x = x0;
  r.found = SecantRoot(s, r.x, [&](double& x, double& value) {
    r.evaluated.push_back(x);
    value = f(x);
    return true;
  });
  return r;
}

// A root of 0.0 in the table means that only the residual is checked. The stiffening case crosses
// zero at 22.5, where 2250 + 40 * 2.5 * 22.5 = 4500, and the last case at 36.25, below the kink at
// 40 where its slope changes from 150 to 400.
TEST(SecantSearch, FindsTheRootOfRisingAndFallingResidualsAndEndsOnItsLastEvaluation) {
  const struct {
    const char* what;
    double slopeSign;
    double x0;
    std::function<double(double)> f;
    double root;
  } cases[] = {
      {"linear rising", 1, 0, [](double x) { return 300.0 * (x - 7.3); }, 7.3},
      {"linear falling", -1, 0, [](double x) { return -2000.0 * (x + 12.0); }, -12.0},
      {"stiffening (a bump rubber)", 1, 10, [](double x) { return 100.0 * x + 40.0 * std::max(x - 20.0, 0.0) * x - 4500.0; },
       0.0},
      {"tyre leaving the ground (flat below)", 1, 60,
       [](double x) { return 150.0 * (x - 30.0) - 250.0 * std::max(40.0 - x, 0.0); }, 0.0},
  };
  for (const auto& c : cases) {
    SecantSearch s = Settings(c.slopeSign);
    const Outcome r = Search(s, c.x0, c.f);
    ASSERT_TRUE(r.found) << c.what;
    EXPECT_LE(std::fabs(c.f(r.x)), 5.0) << c.what;
    EXPECT_EQ(r.x, r.evaluated.back()) << c.what << ": the root is the point evaluated last";
    // The first evaluation is at the starting point and is not a step.
    EXPECT_EQ(s.steps, static_cast<int32_t>(r.evaluated.size()) - 1) << c.what;
    if (c.root != 0.0) {
      // A residual of up to 5 on a slope of 300 allows an error in x of 5 / 300, about 0.017; the
      // falling case is steeper and so lands closer.
      EXPECT_NEAR(r.x, c.root, 5.0 / 300.0) << c.what;
      EXPECT_LE(s.steps, 3) << c.what << ": a linear residual takes a step to measure and one to land";
    }
  }
}

TEST(SecantSearch, AKnownSlopeLandsAtOnceAndTheSlopeMeasuredIsHandedBack) {
  SecantSearch s = Settings(1);
  // At 3 the residual is 500, and 500 / 250 gives a step of -2 straight to the root at 1. No step
  // is spent on measuring the slope.
  s.slope = 250.0;
  const Outcome r = Search(s, 3, [](double x) { return 250.0 * (x - 1.0); });
  ASSERT_TRUE(r.found);
  EXPECT_EQ(s.steps, 1);
  EXPECT_DOUBLE_EQ(r.x, 1.0);
  EXPECT_NEAR(s.slope, 250.0, 1e-9);
}

TEST(SecantSearch, ABracketNarrowerThanTheXToleranceEndsTheSearch) {
  // A step in the residual: no point meets the residual tolerance, the bracket closes round the step.
  SecantSearch s = Settings(1);
  // The residual is 500 in size on both sides of 4.321, so only the bracket width can end this
  // search successfully. The point returned must still be the last one evaluated, so that whatever
  // the caller computed there matches it.
  const Outcome r = Search(s, 0, [](double x) { return x < 4.321 ? -500.0 : 500.0; });
  ASSERT_TRUE(r.found);
  EXPECT_TRUE(s.bracketed);
  EXPECT_NEAR(r.x, 4.321, 0.01);
  EXPECT_EQ(r.x, r.evaluated.back());
}

TEST(SecantSearch, FailedEvaluationsAreRetriedOnceAtATenthOfTheStep) {
  const struct {
    const char* what;
    std::function<bool(double)> fails;
    bool found;
  } cases[] = {
      {"beyond 5 the evaluation fails", [](double x) { return x > 5.0; }, true},
      {"the starting point fails", [](double x) { return x == 0.0; }, false},
      {"everything but the start fails", [](double x) { return x != 0.0; }, false},
  };
  for (const auto& c : cases) {
    SecantSearch s = Settings(1);
    s.slope = 10.0;  // the first Newton step overshoots to 20
    double x = 0.0;
    const bool found = SecantRoot(s, x, [&](double& at, double& f) {
      // A failed evaluation returns before f is written, so the search has no residual to use for
      // that point.
      if (c.fails(at)) return false;
      f = 100.0 * (at - 4.0);
      return true;
    });
    EXPECT_EQ(found, c.found) << c.what;
    if (c.found) {
      // A residual within 5 on a slope of 100 puts x within 0.05 of the root.
      EXPECT_NEAR(x, 4.0, 0.05) << c.what;
    }
  }
}

TEST(SecantSearch, EverySearchEndsWithinItsStepLimits) {
  // The first evaluation comes on top of the steps, so 35 steps allow 36 evaluations. With a limit
  // of 3, hunting and refining may take 3 each, which makes 7. In that case the residual stays
  // beyond 9000 in size on both sides of 1, so it can never meet the tolerance.
  const struct {
    const char* what;
    int32_t maxSteps;
    std::function<double(double)> f;
    int32_t mostEvaluations;
  } cases[] = {
      {"no root: hunting ends at its limit", 35, [](double) { return 100.0; }, 36},
      {"a limit of 0 allows only the first evaluation", 0, [](double x) { return x - 50.0; }, 1},
      // Refining a residual that jumps by more than the tolerance at every bisection gets its own limit.
      {"refining ends at its limit", 3, [](double x) { return std::sin(1e4 * x) * 1e3 + (x > 1.0 ? 1e4 : -1e4); }, 7},
  };
  for (const auto& c : cases) {
    SecantSearch s = Settings(1, c.maxSteps);
    const Outcome r = Search(s, 0, c.f);
    EXPECT_FALSE(r.found) << c.what;
    EXPECT_LE(static_cast<int32_t>(r.evaluated.size()), c.mostEvaluations) << c.what;
  }
}

TEST(SecantSearch, AResidualThatIsNoNumberRaisesOverflow) {
  SecantSearch s = Settings(1);
  double x = 0.0;
  try {
    SecantRoot(s, x, [](double& at, double& f) {
      // The start gives a usable 100, outside the tolerance, so a step is taken and meets NaN.
      // Every ordered comparison with NaN is false, so it could neither converge nor bracket; the
      // search raises an error instead of stepping on.
      f = at == 0.0 ? 100.0 : NAN;
      return true;
    });
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::err::kOverflow);
  }
}

}  // namespace
