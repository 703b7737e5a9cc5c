// Tests of the serial LU factorisation of the kriging systems: the factors rebuild the permuted
// matrix, the pivots are those DGETRF chooses, the factors solve with DGETRS, and a zero pivot is
// reported at its column. Orders run across the panel width and the four-column sweeps.
#include "KrigingLu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda, const int* ipiv,
             double* b, const int* ldb, int* info, std::size_t transLength);
}

namespace {

using kriging::FactorLu;
using kriging::KernelLevel;

std::vector<double> RandomMatrix(int m, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(m) * m);
  for (double& v : a) v = unit(generator);
  return a;
}

// A bordered kriging-like system: linear variogram values of scattered points, a row and a column
// of ones and a zero corner, so that the last pivot of the plain order is zero.
std::vector<double> BorderedSystem(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = unit(generator);
    y[i] = unit(generator);
  }
  const int m = n + 1;
  std::vector<double> a(static_cast<std::size_t>(m) * m, 0.0);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) a[i + j * m] = i == j ? 0.0 : 1.0 + 2.0 * std::hypot(x[i] - x[j], y[i] - y[j]);
    a[j + n * m] = 1.0;
    a[n + j * m] = 1.0;
  }
  return a;
}

// max |P A - L U| over the entries, with P applied as the interchanges in order.
double FactorResidual(const std::vector<double>& a, const std::vector<double>& lu, const std::vector<int>& pivots,
                      int m) {
  std::vector<double> pa = a;
  for (int k = 0; k < m; ++k) {
    const int p = pivots[k] - 1;
    if (p != k) {
      for (int j = 0; j < m; ++j) std::swap(pa[k + j * m], pa[p + j * m]);
    }
  }
  double worst = 0.0;
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < m; ++i) {
      double sum = 0.0;
      for (int k = 0; k <= std::min(i, j); ++k) sum += (k == i ? 1.0 : lu[i + k * m]) * lu[k + j * m];
      worst = std::max(worst, std::fabs(pa[i + j * m] - sum));
    }
  }
  return worst;
}

TEST(KrigingLu, FactorsMatchLapackAcrossPanelsAndLevels) {
  struct Case {
    const char* name;
    int m;
    std::vector<double> a;
  };
  const std::vector<Case> cases = {
      {"1 x 1", 1, {-3.0}},
      {"pivot needed at once", 2, {0.0, 2.0, 1.0, 5.0}},
      {"random 5", 5, RandomMatrix(5, 1)},
      {"random 31", 31, RandomMatrix(31, 2)},
      {"random 32 (one panel)", 32, RandomMatrix(32, 3)},
      {"random 33", 33, RandomMatrix(33, 4)},
      {"random 70", 70, RandomMatrix(70, 5)},
      {"random 135", 135, RandomMatrix(135, 6)},
      {"bordered 96", 97, BorderedSystem(96, 7)},
      {"bordered 240", 241, BorderedSystem(240, 8)},
  };
  for (const KernelLevel level : {KernelLevel::kBaseline, KernelLevel::kAvx2, KernelLevel::kAvx512}) {
    if (!kriging::KernelLevelSupported(level)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " level " << static_cast<int>(level));
      std::vector<double> ours = c.a, theirs = c.a;
      std::vector<int> ourPivots(c.m), theirPivots(c.m);
      ASSERT_EQ(FactorLu(level, ours.data(), c.m, ourPivots.data()), 0);
      int info = -1;
      dgetrf_(&c.m, &c.m, theirs.data(), &c.m, theirPivots.data(), &info);
      ASSERT_EQ(info, 0);
      EXPECT_EQ(ourPivots, theirPivots);
      double scale = 0.0;
      for (double v : c.a) scale = std::max(scale, std::fabs(v));
      EXPECT_LE(FactorResidual(c.a, ours, ourPivots, c.m), 1e-13 * scale * c.m);
      for (std::size_t k = 0; k < ours.size(); ++k) {
        ASSERT_NEAR(ours[k], theirs[k], 1e-9 * std::max(1.0, std::fabs(theirs[k]))) << "entry " << k;
      }
      // The factors solve A x = b for a known x through LAPACK's own solver, both ways round.
      for (const char trans : {'N', 'T'}) {
        std::vector<double> x(c.m), b(c.m, 0.0);
        for (int i = 0; i < c.m; ++i) x[i] = 1.0 + 0.25 * i;
        for (int j = 0; j < c.m; ++j) {
          for (int i = 0; i < c.m; ++i) b[i] += (trans == 'N' ? c.a[i + j * c.m] : c.a[j + i * c.m]) * x[j];
        }
        const int one = 1;
        dgetrs_(&trans, &c.m, &one, ours.data(), &c.m, ourPivots.data(), b.data(), &c.m, &info, 1);
        for (int i = 0; i < c.m; ++i) EXPECT_NEAR(b[i], x[i], 1e-8 * c.m) << trans << " row " << i;
      }
    }
  }
}

TEST(KrigingLu, ZeroPivotIsReportedAtItsColumn) {
  struct Case {
    const char* name;
    int m;
    int zeroColumn;  // 1-based, as the factorisation reports it
  };
  const Case cases[] = {{"first column zero", 6, 1}, {"middle column zero", 40, 17}, {"last column zero", 33, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = RandomMatrix(c.m, 11);
    for (int i = 0; i < c.m; ++i) a[i + (c.zeroColumn - 1) * c.m] = 0.0;
    // A zero column stays zero through every update of the columns before it.
    std::vector<int> pivots(c.m);
    EXPECT_EQ(FactorLu(KernelLevel::kBaseline, a.data(), c.m, pivots.data()), c.zeroColumn);
  }
  // Two equal rows: exact cancellation leaves the last pivot zero.
  std::vector<double> a = {1.0, 1.0, 2.0, 2.0};
  std::vector<int> pivots(2);
  EXPECT_EQ(FactorLu(KernelLevel::kBaseline, a.data(), 2, pivots.data()), 2);
}

}  // namespace
