// Right-looking LU factorisation with partial pivoting, in panels: the pivot columns of a panel
// are factorised and applied to the panel alone, then the rows below the panel are updated by the
// whole panel at once, four columns of the panel per sweep over a trailing column, so that each
// trailing column is read and written once per four pivots while it sits in the cache.
#include "KrigingLu.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__)
#define KRIGING_LU_X86 1
#endif

namespace kriging {

namespace {

// Columns per panel.
constexpr int kPanel = 32;

// Row interchange of rows r1 and r2 over the columns [j0, j1).
[[gnu::always_inline]] inline void SwapRows(double* a, std::size_t m, int r1, int r2, int j0, int j1) {
  if (r1 == r2) return;
  for (int j = j0; j < j1; ++j) std::swap(a[static_cast<std::size_t>(r1) + j * m], a[static_cast<std::size_t>(r2) + j * m]);
}

// c[i] -= l0[i] * u0 + l1[i] * u1 + l2[i] * u2 + l3[i] * u3 for rows [i0, i1), in that order of terms.
[[gnu::always_inline]] inline void Update4(double* __restrict c, const double* __restrict l0,
                                           const double* __restrict l1, const double* __restrict l2,
                                           const double* __restrict l3, double u0, double u1, double u2, double u3,
                                           std::size_t i0, std::size_t i1) {
  for (std::size_t i = i0; i < i1; ++i) c[i] = (((c[i] - l0[i] * u0) - l1[i] * u1) - l2[i] * u2) - l3[i] * u3;
}

// Update4 on four columns at once, the multipliers of column c taken from its rows k .. k + 3.
[[gnu::always_inline]] inline void Update4x4(double* __restrict c0, double* __restrict c1, double* __restrict c2,
                                             double* __restrict c3, const double* __restrict l0,
                                             const double* __restrict l1, const double* __restrict l2,
                                             const double* __restrict l3, int k, std::size_t i0, std::size_t i1) {
  const auto r = static_cast<std::size_t>(k);
  const double a0 = c0[r], a1 = c0[r + 1], a2 = c0[r + 2], a3 = c0[r + 3];
  const double b0 = c1[r], b1 = c1[r + 1], b2 = c1[r + 2], b3 = c1[r + 3];
  const double d0 = c2[r], d1 = c2[r + 1], d2 = c2[r + 2], d3 = c2[r + 3];
  const double e0 = c3[r], e1 = c3[r + 1], e2 = c3[r + 2], e3 = c3[r + 3];
  for (std::size_t i = i0; i < i1; ++i) {
    const double x0 = l0[i], x1 = l1[i], x2 = l2[i], x3 = l3[i];
    c0[i] = (((c0[i] - x0 * a0) - x1 * a1) - x2 * a2) - x3 * a3;
    c1[i] = (((c1[i] - x0 * b0) - x1 * b1) - x2 * b2) - x3 * b3;
    c2[i] = (((c2[i] - x0 * d0) - x1 * d1) - x2 * d2) - x3 * d3;
    c3[i] = (((c3[i] - x0 * e0) - x1 * e1) - x2 * e2) - x3 * e3;
  }
}

[[gnu::always_inline]] inline void Update1(double* __restrict c, const double* __restrict l, double u,
                                           std::size_t i0, std::size_t i1) {
  for (std::size_t i = i0; i < i1; ++i) c[i] -= l[i] * u;
}

[[gnu::always_inline]] inline int FactorBody(double* a, int m, int* pivots) {
  const auto mm = static_cast<std::size_t>(m);
  auto col = [&](int j) { return a + static_cast<std::size_t>(j) * mm; };
  for (int k0 = 0; k0 < m; k0 += kPanel) {
    const int k1 = std::min(m, k0 + kPanel);
    // The panel: columns k0 .. k1 - 1, all rows from k0 down.
    for (int k = k0; k < k1; ++k) {
      double* ck = col(k);
      int p = k;
      double best = std::fabs(ck[k]);
      for (int i = k + 1; i < m; ++i) {
        const double v = std::fabs(ck[i]);
        if (v > best) {
          best = v;
          p = i;
        }
      }
      pivots[k] = p + 1;
      if (ck[p] == 0.0) return k + 1;
      // The interchange runs across the whole row: the factored columns, the panel and the rest.
      SwapRows(a, mm, k, p, 0, m);
      const double reciprocal = 1.0 / ck[k];
      if (std::fabs(ck[k]) >= 2.2250738585072014e-308) {
        for (int i = k + 1; i < m; ++i) ck[i] *= reciprocal;
      } else {
        for (int i = k + 1; i < m; ++i) ck[i] /= ck[k];
      }
      for (int j = k + 1; j < k1; ++j) {
        double* cj = col(j);
        const double u = cj[k];
        if (u != 0.0) Update1(cj, ck, u, static_cast<std::size_t>(k + 1), mm);
      }
    }
    if (k1 >= m) break;
    // The rows of the panel in the trailing columns: U12 = L11^-1 A12, then A22 -= L21 U12, four
    // trailing columns at a time so that each sweep reads the panel's columns once for all four.
    const auto i0 = static_cast<std::size_t>(k1);
    int j = k1;
    for (; j < m; j += 4) {
      const int j1 = std::min(m, j + 4);
      for (int jj = j; jj < j1; ++jj) {
        double* cj = col(jj);
        for (int k = k0; k < k1; ++k) {
          const double u = cj[k];
          if (u != 0.0) Update1(cj, col(k), u, static_cast<std::size_t>(k + 1), static_cast<std::size_t>(k1));
        }
      }
      int k = k0;
      if (j1 - j == 4) {
        double* c0 = col(j);
        double* c1 = col(j + 1);
        double* c2 = col(j + 2);
        double* c3 = col(j + 3);
        for (; k + 4 <= k1; k += 4) {
          Update4x4(c0, c1, c2, c3, col(k), col(k + 1), col(k + 2), col(k + 3), k, i0, mm);
        }
      }
      for (int jj = j; jj < j1; ++jj) {
        double* cj = col(jj);
        int kk = k;
        for (; kk + 4 <= k1; kk += 4) {
          Update4(cj, col(kk), col(kk + 1), col(kk + 2), col(kk + 3), cj[kk], cj[kk + 1], cj[kk + 2], cj[kk + 3], i0,
                  mm);
        }
        for (; kk < k1; ++kk) Update1(cj, col(kk), cj[kk], i0, mm);
      }
    }
  }
  return 0;
}

int FactorBaseline(double* a, int m, int* pivots) { return FactorBody(a, m, pivots); }

#ifdef KRIGING_LU_X86
__attribute__((target("arch=x86-64-v3"))) int FactorAvx2(double* a, int m, int* pivots) {
  return FactorBody(a, m, pivots);
}
__attribute__((target("arch=x86-64-v4"))) int FactorAvx512(double* a, int m, int* pivots) {
  return FactorBody(a, m, pivots);
}
#endif

}  // namespace

int FactorLu(KernelLevel level, double* a, int m, int* pivots) {
  if (m <= 0) return 0;
#ifdef KRIGING_LU_X86
  if (level == KernelLevel::kAvx512 && KernelLevelSupported(level)) return FactorAvx512(a, m, pivots);
  if (level == KernelLevel::kAvx2 && KernelLevelSupported(level)) return FactorAvx2(a, m, pivots);
#else
  (void)level;
#endif
  return FactorBaseline(a, m, pivots);
}

}  // namespace kriging
