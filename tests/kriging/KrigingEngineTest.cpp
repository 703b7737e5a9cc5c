// Tests of the kriging engine: variograms, parameters, point intake, the system and its inverse,
// estimates, and the whole-data grid pass on one thread and on several.
#include "kriging/KrigingEngine.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "KrigingTestPoints.h"
#include "TestSupport.h"
#include "platform/WorkerPool.h"

extern "C" double dlange_(const char* norm, const int* m, const int* n, const double* a, const int* lda, double* work,
                          std::size_t normLength);

namespace {

using kriging::KrigingEngine;
using kriging_test::Points;
using testing_support::Bits;

// Loads the points and runs distances, fill and inversion; the inversion's result.
int Prepare(KrigingEngine& engine, const Points& points) {
  engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
  if (engine.ComputeDistances() < 0 || engine.FillSystem() < 0) return -1;
  return engine.InvertSystem();
}

struct VariogramCase {
  int model;
  double c0;
  double c;
  double range;
  double h;
  double expected;
};

TEST(KrigingEngineVariogram, ValuesOfEachModel) {
  const double e3 = std::exp(-3.0);
  const VariogramCase cases[] = {
      // Defaults: model 0, a = 1, c0 = 1, c = 2.
      {0, 1, 2, 1, 0.0, 1.0},
      {0, 1, 2, 1, 0.5, 2.0},
      {0, 1, 2, 1, 1.0, 3.0},
      {0, 1, 2, 1, 2.0, 3.0},
      {0, 0.5, 1.5, 4, 2.0, 1.25},
      {1, 1, 2, 1, 0.0, 1.0},
      {1, 1, 2, 1, 0.5, 1.0 + 2.0 * (0.75 - 0.0625)},
      {1, 1, 2, 1, 1.0, 3.0},
      {1, 1, 2, 1, 7.0, 3.0},
      {2, 1, 2, 1, 0.0, 0.0},
      {2, 1, 2, 1, 1.0, 1.0 + 2.0 * (1.0 - e3)},
      {2, 1, 2, 2, 1.0, 1.0 + 2.0 * (1.0 - std::exp(-1.5))},
      {3, 1, 2, 1, 0.0, 1.0},
      {3, 1, 2, 1, 0.5, 1.0 + 2.0 * (1.0 - std::exp(-0.75))},
      {3, 1, 2, 2, 2.0, 1.0 + 2.0 * (1.0 - e3)},
      {7, 1, 2, 1, 0.0, 0.0},
      {7, 1, 2, 1, 0.5, 0.0},
      {-1, 1, 2, 1, 2.0, 0.0},
  };
  for (const VariogramCase& c : cases) {
    KrigingEngine engine;
    engine.SetModel(c.model);
    engine.SetSill(c.c0, c.c);
    engine.SetRange(c.range);
    EXPECT_NEAR(engine.Variogram(c.h), c.expected, 1e-15)
        << "model " << c.model << " range " << c.range << " h " << c.h;
  }
}

TEST(KrigingEngineVariogram, ExponentialAndGaussianStayBelowTheSill) {
  for (int model : {2, 3}) {
    KrigingEngine engine;
    engine.SetModel(model);
    for (double h : {1.0, 2.0, 3.0}) {
      EXPECT_LT(engine.Variogram(h), 3.0) << "model " << model << " h " << h;
      EXPECT_GT(engine.Variogram(h), engine.Variogram(h * 0.5)) << "model " << model << " h " << h;
    }
  }
}

TEST(KrigingEngineParameters, DefaultsAndSetters) {
  KrigingEngine engine;
  EXPECT_EQ(engine.GetModel(), 0);
  EXPECT_EQ(engine.GetRange(), 1.0);
  double c0 = 0.0;
  double c = 0.0;
  EXPECT_EQ(engine.GetSill(&c0, &c), 3.0);
  EXPECT_EQ(c0, 1.0);
  EXPECT_EQ(c, 2.0);
  EXPECT_EQ(engine.GetPointCount(), 0);

  EXPECT_EQ(engine.SetModel(3), 0);
  EXPECT_EQ(engine.SetModel(9), 3);
  EXPECT_EQ(engine.GetModel(), 9);

  // A range not above 1e-30 is ignored; the current range comes back either way.
  EXPECT_EQ(engine.SetRange(0.0), 1.0);
  EXPECT_EQ(engine.SetRange(-5.0), 1.0);
  EXPECT_EQ(engine.SetRange(1e-30), 1.0);
  EXPECT_EQ(engine.GetRange(), 1.0);
  EXPECT_EQ(engine.SetRange(2.5), 1.0);
  EXPECT_EQ(engine.GetRange(), 2.5);
  engine.SetModel(0);
  EXPECT_DOUBLE_EQ(engine.Variogram(1.25), 2.0);  // the reciprocal range follows the range

  // Sill values are stored unchecked.
  EXPECT_EQ(engine.SetSill(-1.0, 0.5), -0.5);
  EXPECT_EQ(engine.GetSill(&c0, &c), -0.5);
  EXPECT_EQ(c0, -1.0);
  EXPECT_EQ(c, 0.5);
}

struct IntakeCase {
  const char* name;
  std::vector<double> x;
  std::vector<double> y;
  int expected;
};

TEST(KrigingEngineSetPoints, DuplicatesAreDroppedWithinTolerance) {
  const IntakeCase cases[] = {
      {"same point twice", {0, 0}, {0, 0}, 1},
      {"x apart by less than 1e-30", {0, 5e-31}, {0, 0}, 1},
      {"x apart by exactly 1e-30", {0, 1e-30}, {0, 0}, 2},
      {"y apart by 1e-30", {0, 0}, {0, 1e-30}, 2},
      {"duplicate among three", {0, 1, 0}, {0, 1, 0}, 2},
      {"distinct", {0, 1, 2}, {0, 0, 1}, 3},
  };
  for (const IntakeCase& c : cases) {
    KrigingEngine engine;
    const std::vector<double> z(c.x.size(), 1.0);
    EXPECT_EQ(engine.SetPoints(static_cast<int>(c.x.size()), c.x.data(), c.y.data(), z.data()), c.expected)
        << c.name;
    EXPECT_EQ(engine.GetPointCount(), c.expected) << c.name;
  }
}

TEST(KrigingEngineSetPoints, FirstOccurrenceOfADuplicateWins) {
  KrigingEngine engine;
  const double x[] = {0.0, 1.0, 0.0};
  const double y[] = {0.0, 0.0, 0.0};
  const double z[] = {5.0, 7.0, 99.0};
  ASSERT_EQ(engine.SetPoints(3, x, y, z), 2);
  ASSERT_EQ(engine.ComputeDistances(), 2);
  ASSERT_EQ(engine.FillSystem(), 2);
  ASSERT_EQ(engine.InvertSystem(), 3);
  EXPECT_NEAR(engine.Estimate(0.0, 0.0), 5.0, 1e-12);
}

TEST(KrigingEngineSetPoints, NoPointsGiveAOneByOneSystemThatCannotBeInverted) {
  KrigingEngine engine;
  EXPECT_EQ(engine.SetPoints(0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(engine.ComputeDistances(), 0);
  EXPECT_EQ(engine.FillSystem(), 0);
  EXPECT_EQ(engine.InvertSystem(), -1);
  EXPECT_EQ(engine.SetPoints(-1, nullptr, nullptr, nullptr), -2);
  EXPECT_EQ(engine.ComputeDistances(), -1);
}

TEST(KrigingEngineSetPoints, WindowFilterKeepsTheClosedWindow) {
  KrigingEngine engine;
  engine.SetWindow(0.0, 0.0, 1.0, 1.0);
  engine.SetWindowFilter(1);
  const double x[] = {0.0, 1.0, 1.0001, 0.5, 0.5};
  const double y[] = {0.0, 1.0, 0.5, -0.1, 0.5};
  const double z[] = {1, 1, 1, 1, 1};
  EXPECT_EQ(engine.SetPoints(5, x, y, z), 3);
  engine.SetWindowFilter(0);
  EXPECT_EQ(engine.SetPoints(5, x, y, z), 5);
}

TEST(KrigingEngineSystem, MissingStepsFail) {
  KrigingEngine engine;
  EXPECT_EQ(engine.ComputeDistances(), -1);
  EXPECT_EQ(engine.FillSystem(), -1);
  EXPECT_EQ(engine.ComputeDistancesInFill(), -1);
  EXPECT_EQ(engine.FillSystem(), -1);
  EXPECT_EQ(engine.InvertSystem(), -1);
  EXPECT_EQ(engine.Estimate(0.5, 0.5), 0.0);
  EXPECT_EQ(engine.EstimateFromWeights(0.5, 0.5), 0.0);
}

// The factors live in the system matrix: a refill overwrites them, so the long form has nothing to
// solve with until the next solve.
TEST(KrigingEngineSystem, RefillOverwritesTheFactorsUntilTheNextSolve) {
  const Points points = kriging_test::Scattered(25);
  KrigingEngine engine;
  ASSERT_EQ(Prepare(engine, points), 26);
  const double before = engine.Estimate(0.3, 0.6);
  EXPECT_NEAR(engine.EstimateFromWeights(0.3, 0.6), before, 1e-12);
  engine.SetModel(2);
  ASSERT_EQ(engine.FillSystem(), 25);
  EXPECT_EQ(engine.EstimateFromWeights(0.3, 0.6), 0.0);
  ASSERT_EQ(engine.InvertSystem(), 26);
  EXPECT_NEAR(engine.EstimateFromWeights(0.3, 0.6), engine.Estimate(0.3, 0.6), 1e-12);
}

// Two points a apart on the x axis, the distances computed and no fill: the matrix factorised is
// the distances' lower triangle (zero diagonal), zeros above and the border of ones, whose
// transposed system for (z0, z1, 0) has the weights w2 = z1, w1 = (z0 - z1) / a, w0 = -w1.
TEST(KrigingEngineSystem, AFactorisationWithoutAFillStillHasTheBorder) {
  const double a = 0.6;
  const double x[] = {0.0, a};
  const double y[] = {0.0, 0.0};
  const double z[] = {2.0, 5.0};
  KrigingEngine engine;
  ASSERT_EQ(engine.SetPoints(2, x, y, z), 2);
  ASSERT_EQ(engine.ComputeDistances(), 2);
  ASSERT_EQ(engine.InvertSystem(), 3);
  const double w1 = (z[0] - z[1]) / a;
  for (const auto& probe : {std::pair{0.0, 0.0}, std::pair{0.25, 0.4}, std::pair{1.5, -0.3}}) {
    const double h0 = std::hypot(probe.first - x[0], probe.second - y[0]);
    const double h1 = std::hypot(probe.first - x[1], probe.second - y[1]);
    const double expected = -w1 * engine.Variogram(h0) + w1 * engine.Variogram(h1) + z[1];
    EXPECT_NEAR(engine.Estimate(probe.first, probe.second), expected, 1e-12) << probe.first << " " << probe.second;
  }
}

TEST(KrigingEngineEstimate, ReproducesDataPointsUnderEveryModel) {
  const Points points = kriging_test::Scattered(40);
  for (int model = 0; model <= 3; ++model) {
    KrigingEngine engine;
    engine.SetModel(model);
    engine.SetRange(model == 3 ? 0.3 : 1.5);
    ASSERT_EQ(Prepare(engine, points), 41) << "model " << model;
    for (int i = 0; i < points.Count(); ++i) {
      EXPECT_NEAR(engine.Estimate(points.x[i], points.y[i]), points.z[i], 1e-9) << "model " << model << " point " << i;
    }
  }
}

TEST(KrigingEngineEstimate, DotProductFormAgreesWithTheSolveForTheWeights) {
  // Both forms round differently; on systems this well conditioned they agree to 1e-12.
  const Points points = kriging_test::Scattered(60, 3);
  const Points probes = kriging_test::Scattered(200, 5, -0.2, 1.2, -0.2, 1.2);
  struct Setting {
    int model;
    double range;
    double c0;
    double c;
  };
  const Setting settings[] = {{0, 1.4, 1.0, 2.0}, {1, 0.5, 0.2, 1.0}, {2, 0.7, 0.5, 1.5}, {3, 0.1, 1.0, 2.0}};
  for (const Setting& s : settings) {
    KrigingEngine engine;
    engine.SetModel(s.model);
    engine.SetRange(s.range);
    engine.SetSill(s.c0, s.c);
    ASSERT_EQ(Prepare(engine, points), 61) << "model " << s.model;
    double worst = 0.0;
    for (int i = 0; i < probes.Count(); ++i) {
      const double full = engine.EstimateFromWeights(probes.x[i], probes.y[i]);
      const double fast = engine.Estimate(probes.x[i], probes.y[i]);
      worst = std::max(worst, std::fabs(fast - full) / std::fabs(full));
    }
    EXPECT_LE(worst, 1e-12) << "model " << s.model;
  }
}

// The kriged value at each node from the bordered system solved in long double: LU with partial
// pivoting once, then for every node the kriging weights from the node's right-hand side and the
// sum of z times the weights. Nothing of the engine or of LAPACK is used.
std::vector<long double> ReferenceGrid(const Points& points, int model, double c0, double c, double range,
                                       const std::vector<double>& gx, const std::vector<double>& gy) {
  const std::size_t n = points.x.size();
  const std::size_t m = n + 1;
  auto gamma = [&](long double h) -> long double {
    const long double r = h / range;
    switch (model) {
      case 0:
        return h < range ? c0 + c * r : static_cast<long double>(c0) + c;
      case 1:
        return h < range ? c0 + c * (1.5L * r - 0.5L * r * r * r) : static_cast<long double>(c0) + c;
      case 2:
        return h <= 0.0L ? 0.0L : c0 + c * (1.0L - std::exp(-3.0L * r));
      default:
        return c0 + c * (1.0L - std::exp(-3.0L * r * r));
    }
  };
  auto distance = [&](std::size_t i, long double x, long double y) {
    return std::hypot(static_cast<long double>(points.x[i]) - x, static_cast<long double>(points.y[i]) - y);
  };
  std::vector<long double> a(m * m, 1.0L);  // row-major
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) a[i * m + j] = gamma(distance(j, points.x[i], points.y[i]));
  }
  a[n * m + n] = 0.0L;
  std::vector<std::size_t> order(m);
  for (std::size_t i = 0; i < m; ++i) order[i] = i;
  for (std::size_t k = 0; k < m; ++k) {
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < m; ++i) {
      if (std::fabs(a[i * m + k]) > std::fabs(a[pivot * m + k])) pivot = i;
    }
    if (pivot != k) {
      for (std::size_t j = 0; j < m; ++j) std::swap(a[k * m + j], a[pivot * m + j]);
      std::swap(order[k], order[pivot]);
    }
    for (std::size_t i = k + 1; i < m; ++i) {
      a[i * m + k] /= a[k * m + k];
      for (std::size_t j = k + 1; j < m; ++j) a[i * m + j] -= a[i * m + k] * a[k * m + j];
    }
  }
  std::vector<long double> values;
  std::vector<long double> w(m);
  for (double y : gy) {
    for (double x : gx) {
      for (std::size_t i = 0; i < m; ++i) w[i] = order[i] < n ? gamma(distance(order[i], x, y)) : 1.0L;
      for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < i; ++j) w[i] -= a[i * m + j] * w[j];
      }
      for (std::size_t i = m; i-- > 0;) {
        for (std::size_t j = i + 1; j < m; ++j) w[i] -= a[i * m + j] * w[j];
        w[i] /= a[i * m + i];
      }
      long double estimate = 0.0L;
      for (std::size_t i = 0; i < n; ++i) estimate += points.z[i] * w[i];
      values.push_back(estimate);
    }
  }
  return values;
}

TEST(KrigingEngineGrid, WholeDataGridMatchesALongDoubleSolveOfTheSystem) {
  struct Case {
    int model;
    double c0;
    double c;
    double range;
    int n;
  };
  // Point counts below, at and beyond whole SIMD blocks; every model with and without a nugget.
  const Case cases[] = {{0, 1.0, 2.0, 1.5, 61}, {0, 0.0, 1.0, 0.6, 16}, {1, 0.2, 1.0, 0.8, 80},
                        {1, 0.0, 2.0, 2.0, 33}, {2, 0.5, 1.5, 0.6, 97}, {2, 0.0, 1.0, 0.5, 17},
                        {3, 1.0, 2.0, 0.15, 40}, {3, 0.0, 1.0, 0.2, 3}};
  const std::vector<double> gx = kriging_test::Axis(11, -0.3, 1.3);
  const std::vector<double> gy = kriging_test::Axis(9, -0.2, 1.2);
  for (const Case& k : cases) {
    const Points points = kriging_test::Scattered(k.n, 100 + static_cast<unsigned>(k.n));
    KrigingEngine engine;
    engine.SetModel(k.model);
    engine.SetSill(k.c0, k.c);
    engine.SetRange(k.range);
    engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
    ASSERT_EQ(engine.SetGridCoordinates(11, gx.data(), 9, gy.data()), 99);
    ASSERT_EQ(engine.ComputeDistances(), k.n);
    ASSERT_EQ(engine.FillSystem(), k.n);
    ASSERT_EQ(engine.CalculateGrid(), 0) << "model " << k.model << " n " << k.n;
    std::vector<double> values(99);
    ASSERT_EQ(engine.GetValues(values.data()), 0);
    const std::vector<long double> reference = ReferenceGrid(points, k.model, k.c0, k.c, k.range, gx, gy);
    double worst = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      worst = std::max(worst, static_cast<double>(std::fabs((values[i] - reference[i]) / reference[i])));
    }
    EXPECT_LE(worst, 1e-10) << "model " << k.model << " n " << k.n;
  }
}

TEST(KrigingEngineEstimate, SingleDistinctPointGivesItsValueEverywhere) {
  KrigingEngine engine;
  const double x[] = {0.3, 0.3};
  const double y[] = {0.4, 0.4};
  const double z[] = {2.5, 8.0};
  ASSERT_EQ(engine.SetPoints(2, x, y, z), 1);
  ASSERT_EQ(engine.ComputeDistances(), 1);
  ASSERT_EQ(engine.FillSystem(), 1);
  ASSERT_EQ(engine.InvertSystem(), 2);
  for (double p : {-3.0, 0.0, 0.3, 10.0}) EXPECT_NEAR(engine.Estimate(p, p), 2.5, 1e-12) << p;
}

TEST(KrigingEngineEstimate, RefillAfterAModelChangeMatchesAFreshEngine) {
  const Points points = kriging_test::Scattered(30);
  KrigingEngine fresh;
  fresh.SetModel(1);
  fresh.SetRange(0.8);
  ASSERT_EQ(Prepare(fresh, points), 31);

  // The distances live in the matrix until a fill or a factorisation overwrites them: every
  // sequence of refills must still start from the distances, never from the values they became.
  struct Sequence {
    const char* name;
    int fills;
    bool distancesAgain;
  };
  const Sequence sequences[] = {{"one refill", 1, false}, {"two refills", 2, false}, {"three refills", 3, false},
                                {"distances again, then a refill", 1, true}};
  for (const Sequence& sequence : sequences) {
    KrigingEngine reused;
    ASSERT_EQ(Prepare(reused, points), 31) << sequence.name;
    reused.SetModel(1);
    reused.SetRange(0.8);
    if (sequence.distancesAgain) {
      ASSERT_EQ(reused.ComputeDistances(), 30) << sequence.name;
    }
    for (int k = 0; k < sequence.fills; ++k) ASSERT_EQ(reused.FillSystem(), 30) << sequence.name;
    ASSERT_EQ(reused.InvertSystem(), 31) << sequence.name;
    for (double p : {0.1, 0.45, 0.77}) {
      EXPECT_NEAR(reused.Estimate(p, 1.0 - p), fresh.Estimate(p, 1.0 - p), 1e-12) << sequence.name << " " << p;
    }
  }
}

TEST(KrigingEngineInvert, SingularSystemsFail) {
  struct SingularCase {
    const char* name;
    int model;
    double c0;
    double c;
    std::vector<double> x;
    std::vector<double> y;
  };
  const SingularCase cases[] = {
      {"unknown model: every gamma is 0", 7, 1, 2, {0, 1, 0.5}, {0, 0, 1}},
      {"no partial sill: every gamma is the nugget", 0, 1, 0, {0, 1, 0.5}, {0, 0, 1}},
      {"points 1e-20 apart", 0, 1, 2, {0, 1e-20, 1}, {0, 0, 1}},
      {"points 1e-20 apart, exponential", 2, 0, 1, {0, 1e-20, 1}, {0, 0, 1}},
  };
  for (const SingularCase& c : cases) {
    KrigingEngine engine;
    engine.SetModel(c.model);
    engine.SetSill(c.c0, c.c);
    const std::vector<double> z{1.0, 2.0, 3.0};
    ASSERT_EQ(engine.SetPoints(3, c.x.data(), c.y.data(), z.data()), 3) << c.name;
    ASSERT_EQ(engine.ComputeDistances(), 3) << c.name;
    ASSERT_EQ(engine.FillSystem(), 3) << c.name;
    EXPECT_EQ(engine.InvertSystem(), -1) << c.name;
    EXPECT_EQ(engine.Estimate(0.5, 0.5), 0.0) << c.name;
  }
}

// Systems whose factorisation finds no zero pivot but which are singular to working precision:
// their inverse would be rounding noise.
TEST(KrigingEngineInvert, NumericallySingularSystemsFail) {
  {
    KrigingEngine engine;
    const double x[] = {1.0, 1.0 + 2.3e-16, 2.0, 1.0};
    const double y[] = {0.0, 0.0, 0.0, 1.0};
    const double z[] = {1.0, 2.0, 3.0, 4.0};
    ASSERT_EQ(engine.SetPoints(4, x, y, z), 4);
    engine.ComputeDistances();
    engine.FillSystem();
    EXPECT_EQ(engine.InvertSystem(), -1) << "points one rounding step apart";
  }
  {
    const Points points = kriging_test::Scattered(30);
    KrigingEngine engine;
    engine.SetModel(3);
    engine.SetRange(10.0);
    ASSERT_EQ(engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data()), 30);
    engine.ComputeDistances();
    engine.FillSystem();
    EXPECT_EQ(engine.InvertSystem(), -1) << "gaussian far flatter than the point spacing";
  }
}

TEST(KrigingEngineInvert, ProgressAndCancel) {
  const Points points = kriging_test::Scattered(20);
  KrigingEngine engine;
  ASSERT_EQ(Prepare(engine, points), 21);
  EXPECT_EQ(engine.GetProgress(), 500);

  KrigingEngine cancelled;
  cancelled.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
  cancelled.ComputeDistances();
  cancelled.FillSystem();
  EXPECT_EQ(cancelled.RequestCancel(), 1);
  EXPECT_EQ(cancelled.InvertSystem(), -1);
  EXPECT_EQ(cancelled.GetProgress(), 250);
}

TEST(KrigingEngineGrid, CoordinatesAndValues) {
  KrigingEngine engine;
  double out[4] = {9, 9, 9, 9};
  EXPECT_EQ(engine.GetValues(out), -1);
  const double gx[] = {0.0, 1.0};
  const double gy[] = {0.0, 0.5};
  EXPECT_EQ(engine.SetGridCoordinates(2, gx, 2, gy), 4);
  EXPECT_EQ(engine.SetGridCoordinates(-1, gx, 2, gy), -2);
  EXPECT_EQ(engine.SetGridCoordinates(2, gx, 2, gy), 4);
  EXPECT_EQ(engine.AllocateGrid(), 4);
  EXPECT_EQ(engine.GetValues(out), 0);
  for (double v : out) EXPECT_EQ(v, 0.0);
}

TEST(KrigingEngineGrid, WholeDataPassEstimatesEveryNodeRowByRow) {
  const Points points = kriging_test::Scattered(60);
  const std::vector<double> gx = kriging_test::Axis(7, -0.1, 1.1);
  const std::vector<double> gy = kriging_test::Axis(5, 0.0, 1.0);
  KrigingEngine engine;
  engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
  ASSERT_EQ(engine.SetGridCoordinates(7, gx.data(), 5, gy.data()), 35);
  ASSERT_EQ(engine.ComputeDistances(), 60);
  ASSERT_EQ(engine.FillSystem(), 60);
  EXPECT_EQ(engine.CalculateGrid(), 0);
  EXPECT_EQ(engine.GetProgress(), 1000);
  EXPECT_NE(engine.IsFinished(), 0);
  std::vector<double> values(35);
  ASSERT_EQ(engine.GetValues(values.data()), 0);
  for (int iy = 0; iy < 5; ++iy) {
    for (int ix = 0; ix < 7; ++ix) {
      EXPECT_NEAR(values[iy * 7 + ix], engine.EstimateFromWeights(gx[ix], gy[iy]), 1e-12) << ix << "," << iy;
    }
  }
}

TEST(KrigingEngineGrid, SingularWholeDataPassLeavesNoValues) {
  const Points points = kriging_test::Scattered(10);
  const std::vector<double> axis = kriging_test::Axis(4, 0.0, 1.0);
  KrigingEngine engine;
  engine.SetModel(7);
  engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
  engine.SetGridCoordinates(4, axis.data(), 4, axis.data());
  engine.ComputeDistances();
  engine.FillSystem();
  EXPECT_EQ(engine.CalculateGrid(), -1);
  EXPECT_EQ(engine.GetProgress(), 1000);
  EXPECT_NE(engine.IsFinished(), 0);
  std::vector<double> values(16);
  EXPECT_EQ(engine.GetValues(values.data()), -1);
}

// The engine's 1-norm of the system, which the condition check takes, is LAPACK's own: the same
// sums in the same order, a NaN kept.
class NormedEngine : public KrigingEngine {
public:
  using KrigingEngine::OneNorm;
};

TEST(KrigingEngineInvert, OneNormIsLapacksBitForBit) {
  struct Case {
    int n;
    int model;
    double c0;
  };
  // Across the columns one thread sums and the columns many threads share; a NaN nugget.
  const Case cases[] = {{5, 0, 1.0}, {90, 2, 0.3}, {700, 1, 0.0}, {1500, 3, 0.2},
                        {40, 2, std::numeric_limits<double>::quiet_NaN()}};
  for (const Case& c : cases) {
    const Points points = kriging_test::Scattered(c.n, 40 + static_cast<unsigned>(c.n));
    NormedEngine engine;
    engine.SetModel(c.model);
    engine.SetSill(c.c0, 1.5);
    engine.SetRange(0.4);
    engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
    ASSERT_EQ(engine.ComputeDistances(), c.n);
    ASSERT_EQ(engine.FillSystem(), c.n);
    // The filled matrix as the engine holds it, rebuilt from its variogram.
    const int m = c.n + 1;
    std::vector<double> a(static_cast<std::size_t>(m) * m, 1.0);
    for (int j = 0; j < c.n; ++j) {
      for (int i = 0; i < c.n; ++i) {
        a[i + static_cast<std::size_t>(j) * m] =
            engine.Variogram(std::sqrt((points.x[i] - points.x[j]) * (points.x[i] - points.x[j]) +
                                       (points.y[i] - points.y[j]) * (points.y[i] - points.y[j])));
      }
    }
    a[a.size() - 1] = 0.0;
    std::vector<double> work(static_cast<std::size_t>(m));
    const char one = '1';
    const double theirs = dlange_(&one, &m, &m, a.data(), &m, work.data(), 1);
    EXPECT_EQ(Bits(engine.OneNorm()), Bits(theirs)) << "n " << c.n << " model " << c.model;
    // The distances written over the lower triangle: the norm is that matrix's, not the fill's.
    ASSERT_EQ(engine.ComputeDistances(), c.n);
    for (int j = 0; j < c.n; ++j) {
      for (int i = j; i < c.n; ++i) {
        a[i + static_cast<std::size_t>(j) * m] =
            std::sqrt((points.x[i] - points.x[j]) * (points.x[i] - points.x[j]) +
                      (points.y[i] - points.y[j]) * (points.y[i] - points.y[j]));
      }
    }
    const double afterDistances = dlange_(&one, &m, &m, a.data(), &m, work.data(), 1);
    EXPECT_EQ(Bits(engine.OneNorm()), Bits(afterDistances)) << "n " << c.n << " model " << c.model;
  }
}

// The distances left to the fill, which computes them column by column, give the system of the
// separate distance pass bit for bit: the same 1-norm, factors and estimates, with one thread and
// with the fill shared by threads, and again when a later fill computes the overwritten distances.
TEST(KrigingEngineSystem, DistancesLeftToTheFillGiveTheSameSystem) {
  const Points probes = kriging_test::Scattered(50, 8, -0.2, 1.2, -0.2, 1.2);
  for (int n : {40, 700}) {
    const Points points = kriging_test::Scattered(n, 60 + static_cast<unsigned>(n));
    for (int model = 0; model < 4; ++model) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " model " << model);
      NormedEngine separate;
      NormedEngine inFill;
      for (NormedEngine* engine : {&separate, &inFill}) {
        engine->SetModel(model);
        engine->SetSill(0.1 * model, 1.0);
        engine->SetRange(model == 3 ? 0.05 : 0.3 + 0.1 * model);
        engine->SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
      }
      ASSERT_EQ(separate.ComputeDistances(), n);
      ASSERT_EQ(inFill.ComputeDistancesInFill(), n);
      for (int fill = 0; fill < 2; ++fill) {
        ASSERT_EQ(separate.FillSystem(), n);
        ASSERT_EQ(inFill.FillSystem(), n);
        EXPECT_EQ(Bits(inFill.OneNorm()), Bits(separate.OneNorm())) << "fill " << fill;
        ASSERT_EQ(separate.InvertSystem(), n + 1);
        ASSERT_EQ(inFill.InvertSystem(), n + 1);
        std::size_t differing = 0;
        for (int i = 0; i < probes.Count(); ++i) {
          differing += Bits(inFill.Estimate(probes.x[i], probes.y[i])) !=
                               Bits(separate.Estimate(probes.x[i], probes.y[i]))
                           ? 1
                           : 0;
        }
        EXPECT_EQ(differing, 0u) << "fill " << fill;
        // The second fill, of another sill, finds the factors in the matrix and computes the distances itself.
        separate.SetSill(0.2 + 0.1 * model, 1.5);
        inFill.SetSill(0.2 + 0.1 * model, 1.5);
      }
    }
  }
}

// A system large enough that its fill goes to several threads, which compute every column whole,
// is the one thread's, whose columns hold the lower triangle's values and mirror them: the same
// 1-norm and the same estimates bit for bit, under every model, whether the distances are in the
// matrix before the fill or left to it, in a first fill and in a refill over the factors.
TEST(KrigingEngineSystem, ASharedFillGivesTheOneThreadsSystemBitForBit) {
  if (platform::UsableProcessors() < 2) GTEST_SKIP() << "the fill runs on one thread here";
  const int n = 1100;
  const Points points = kriging_test::Scattered(n, 77);
  const Points probes = kriging_test::Scattered(40, 9, -0.2, 1.2, -0.2, 1.2);
  for (int model = 0; model < 4; ++model) {
    for (bool distancesFirst : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "model " << model << (distancesFirst ? " distances first" : " in fill"));
      NormedEngine alone;
      NormedEngine shared;
      alone.SetThreadLimit(1);
      for (NormedEngine* engine : {&alone, &shared}) {
        engine->SetModel(model);
        engine->SetSill(0.1 * model, 1.0);
        engine->SetRange(model == 3 ? 0.03 : 0.3 + 0.1 * model);
        ASSERT_EQ(engine->SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data()), n);
        ASSERT_EQ(distancesFirst ? engine->ComputeDistances() : engine->ComputeDistancesInFill(), n);
      }
      for (int fill = 0; fill < 2; ++fill) {
        ASSERT_EQ(alone.FillSystem(), n);
        ASSERT_EQ(shared.FillSystem(), n);
        EXPECT_EQ(Bits(shared.OneNorm()), Bits(alone.OneNorm())) << "fill " << fill;
        ASSERT_EQ(alone.InvertSystem(), n + 1) << "fill " << fill;
        ASSERT_EQ(shared.InvertSystem(), n + 1) << "fill " << fill;
        std::size_t differing = 0;
        for (int i = 0; i < probes.Count(); ++i) {
          differing += Bits(shared.Estimate(probes.x[i], probes.y[i])) != Bits(alone.Estimate(probes.x[i], probes.y[i]))
                           ? 1
                           : 0;
        }
        EXPECT_EQ(differing, 0u) << "fill " << fill;
      }
    }
  }
}

// A system of the size whose matrix takes the storage a released system left (written all over):
// factorised after its distances alone, or with neither distances nor a fill, it is the system of
// fresh storage, whose zeros stand above the diagonal and in the whole matrix respectively.
TEST(KrigingEngineSystem, AMatrixOnAReleasedSystemsStorageStartsAsFreshZeros) {
  const int n = 800;
  const Points points = kriging_test::Scattered(n, 41);
  const Points probes = kriging_test::Scattered(30, 4, -0.2, 1.2, -0.2, 1.2);
  for (bool distances : {true, false}) {
    SCOPED_TRACE(distances ? "distances alone" : "nothing");
    {
      // A system filled and solved leaves its storage, factors and all, when it goes.
      KrigingEngine released;
      released.SetModel(2);
      ASSERT_EQ(released.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data()), n);
      ASSERT_EQ(released.ComputeDistancesInFill(), n);
      ASSERT_EQ(released.FillSystem(), n);
      ASSERT_EQ(released.InvertSystem(), n + 1);
    }
    // The first engine takes that storage; the second, while the first holds it, fresh storage.
    KrigingEngine reused;
    KrigingEngine fresh;
    for (KrigingEngine* engine : {&reused, &fresh}) {
      engine->SetModel(2);
      ASSERT_EQ(engine->SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data()), n);
      if (distances) ASSERT_EQ(engine->ComputeDistances(), n);
    }
    const int result = fresh.InvertSystem();
    EXPECT_EQ(reused.InvertSystem(), result);
    if (distances) EXPECT_EQ(result, n + 1);
    std::size_t differing = 0;
    for (int i = 0; i < probes.Count(); ++i) {
      differing +=
          Bits(reused.Estimate(probes.x[i], probes.y[i])) != Bits(fresh.Estimate(probes.x[i], probes.y[i])) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u);
  }
}

// Runs the whole-data pass of an engine loaded with the points; its result.
int WholeDataPass(KrigingEngine& engine, const Points& points, const std::vector<double>& axis, int threads) {
  engine.SetThreadLimit(threads);
  engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
  const int count = static_cast<int>(axis.size());
  engine.SetGridCoordinates(count, axis.data(), count, axis.data());
  if (engine.ComputeDistances() < 0 || engine.FillSystem() < 0) return -2;
  return engine.CalculateGrid();
}

std::vector<double> GridValues(const KrigingEngine& engine) {
  std::vector<double> values(static_cast<std::size_t>(engine.GetGridValueCount()));
  EXPECT_EQ(engine.GetValues(values.data()), 0);
  return values;
}

// Enough nodes that the estimates (and the fill of the larger systems) go to several threads:
// each node's value is the one thread's, bit for bit, under every model.
TEST(KrigingEngineGrid, ThreadedWholeDataPassGivesTheOneThreadsGrid) {
  const std::vector<double> axis = kriging_test::Axis(150, -0.2, 1.2);
  for (int n : {40, 700}) {
    const Points points = kriging_test::Scattered(n, 3 + static_cast<unsigned>(n));
    for (int model = 0; model < 4; ++model) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " model " << model);
      KrigingEngine alone;
      KrigingEngine shared;
      for (KrigingEngine* engine : {&alone, &shared}) {
        engine->SetModel(model);
        engine->SetSill(0.1 * model, 1.0);
        // A gaussian is solvable only with a short range for this many points.
        engine->SetRange(model == 3 ? 0.05 : 0.3 + 0.1 * model);
      }
      ASSERT_EQ(WholeDataPass(alone, points, axis, 1), 0);
      ASSERT_EQ(WholeDataPass(shared, points, axis, 0), 0);
      EXPECT_EQ(shared.GetProgress(), 1000);
      const std::vector<double> one = GridValues(alone);
      const std::vector<double> many = GridValues(shared);
      ASSERT_EQ(one.size(), many.size());
      std::size_t differing = 0;
      for (std::size_t k = 0; k < one.size(); ++k) differing += Bits(one[k]) != Bits(many[k]) ? 1 : 0;
      EXPECT_EQ(differing, 0u);
      EXPECT_EQ(Bits(shared.Estimate(0.41, 0.77)), Bits(alone.Estimate(0.41, 0.77)));
    }
  }
}

// The pass's nodes, shared by threads in runs that cross the rows of a grid wider than it is
// tall, hold the engine's estimate at each node bit for bit.
TEST(KrigingEngineGrid, WholeDataPassHoldsTheEstimateOfEveryNodeBitForBit) {
  const Points points = kriging_test::Scattered(333, 17);
  const std::vector<double> gx = kriging_test::Axis(230, -0.3, 1.3);
  const std::vector<double> gy = kriging_test::Axis(70, -0.1, 1.1);
  for (int model = 0; model < 4; ++model) {
    KrigingEngine engine;
    engine.SetModel(model);
    engine.SetRange(model == 3 ? 0.05 : 0.4);
    engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
    ASSERT_EQ(engine.SetGridCoordinates(230, gx.data(), 70, gy.data()), 230 * 70);
    ASSERT_EQ(engine.ComputeDistances(), 333);
    ASSERT_EQ(engine.FillSystem(), 333);
    ASSERT_EQ(engine.CalculateGrid(), 0) << "model " << model;
    const std::vector<double> values = GridValues(engine);
    std::size_t differing = 0;
    for (std::size_t iy = 0; iy < gy.size(); ++iy) {
      for (std::size_t ix = 0; ix < gx.size(); ++ix) {
        differing += Bits(values[iy * gx.size() + ix]) != Bits(engine.Estimate(gx[ix], gy[iy])) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0u) << "model " << model;
  }
}

// A system the factorisation gets through but the condition check refuses, with a grid whose
// estimates run beside the check on threads and one whose estimates wait for it: no values, and
// estimates are 0 afterwards, as after a refused inversion.
TEST(KrigingEngineGrid, WholeDataPassRefusedByTheConditionCheckLeavesNoValues) {
  const Points points = kriging_test::Scattered(30);
  const std::vector<double> axis = kriging_test::Axis(400, 0.0, 1.0);
  for (int threads : {1, 0}) {
    KrigingEngine engine;
    engine.SetModel(3);
    engine.SetRange(10.0);
    EXPECT_EQ(WholeDataPass(engine, points, axis, threads), -1) << threads;
    EXPECT_EQ(engine.GetProgress(), 1000);
    std::vector<double> values(axis.size() * axis.size());
    EXPECT_EQ(engine.GetValues(values.data()), -1) << threads;
    EXPECT_EQ(engine.Estimate(0.5, 0.5), 0.0) << threads;
  }
}

// OpenBLAS's thread count, where OpenBLAS serves LAPACK, changes the rounding of a factorisation
// shared by its threads. The engine's factors of a system too large for its own factorisation are
// the same whatever count the process set, and the count is the process's again after the solve.
TEST(KrigingEngineInvert, LargeSystemsAreTheSameWhateverOpenBlasThreadCount) {
  using SetThreads = void (*)(int);
  using GetThreads = int (*)();
  const auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
  const auto getThreads = reinterpret_cast<GetThreads>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
  if (setThreads == nullptr || getThreads == nullptr) GTEST_SKIP() << "LAPACK here is not OpenBLAS's";
  const int before = getThreads();
  const Points points = kriging_test::Scattered(1100, 12);
  const std::vector<double> axis = kriging_test::Axis(12, 0.0, 1.0);
  std::vector<std::vector<double>> grids;
  for (int threads : {1, 4}) {
    setThreads(threads);
    KrigingEngine engine;
    engine.SetModel(2);
    engine.SetRange(0.5);
    engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
    engine.SetGridCoordinates(12, axis.data(), 12, axis.data());
    ASSERT_EQ(engine.ComputeDistances(), 1100);
    ASSERT_EQ(engine.FillSystem(), 1100);
    ASSERT_EQ(engine.CalculateGrid(), 0) << threads;
    EXPECT_EQ(getThreads(), threads);
    grids.emplace_back(144);
    ASSERT_EQ(engine.GetValues(grids.back().data()), 0);
  }
  setThreads(before);
  for (std::size_t k = 0; k < grids[0].size(); ++k) EXPECT_EQ(Bits(grids[0][k]), Bits(grids[1][k])) << k;
}

}  // namespace
