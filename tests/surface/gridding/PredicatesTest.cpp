// Exact-sign predicates: orientation and in-circle signs checked against exact integer arithmetic
// on configurations where rounded arithmetic gives the wrong answer or none.
#include "gridding/Predicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <array>
#include <random>
#include <vector>

namespace {

using Int = __int128;

int Sign(Int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

TEST(Predicates, OrientationNearALineMatchesExactArithmetic) {
  // p = (0.5 + i u, 0.5 + j u) with u = 2^-53 against the line through (12, 12) and (24, 24): the
  // classic case where the rounded determinant's sign is wrong or zero. Scaled by 2^53 every
  // coordinate is an integer, so the exact sign comes from 128-bit integers.
  const double u = std::ldexp(1.0, -53);
  const Int scale = static_cast<Int>(1) << 53;
  int roundedWrong = 0;
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) {
      const double px = 0.5 + i * u, py = 0.5 + j * u;
      const Int ix = scale / 2 + i, iy = scale / 2 + j, q = 12 * scale, r = 24 * scale;
      const Int exact = (q - ix) * (r - iy) - (q - iy) * (r - ix);
      EXPECT_EQ(Sign(bksurface::Orient2d(px, py, 12, 12, 24, 24)), Sign(exact)) << i << ", " << j;
      const double rounded = (12 - px) * (24 - py) - (12 - py) * (24 - px);
      roundedWrong += Sign(rounded) != Sign(exact);
    }
  EXPECT_GT(roundedWrong, 100);  // the configuration does defeat plain arithmetic
}

TEST(Predicates, OrientationSignsOfClearCases) {
  EXPECT_GT(bksurface::Orient2d(0, 0, 1, 0, 0, 1), 0.0);
  EXPECT_LT(bksurface::Orient2d(0, 0, 0, 1, 1, 0), 0.0);
  EXPECT_EQ(bksurface::Orient2d(0, 0, 1, 1, 3, 3), 0.0);
  EXPECT_EQ(bksurface::Orient2d(0.1, 0.1, 0.1, 0.1, 0.7, 0.3), 0.0);
}

// Exact in-circle determinant of integer points.
Int InCircleExact(const Int a[2], const Int b[2], const Int c[2], const Int d[2]) {
  const Int adx = a[0] - d[0], ady = a[1] - d[1], bdx = b[0] - d[0], bdy = b[1] - d[1];
  const Int cdx = c[0] - d[0], cdy = c[1] - d[1];
  const Int alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
  return alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady);
}

TEST(Predicates, InCircleOnAndBesideLatticeCirclesMatchesExactArithmetic) {
  // Lattice points of the circle of radius 5^10 about a centre near 2^30: the Gaussian integers
  // (2 + i)^k (2 - i)^(20 - k) all have norm 5^20. Differences and squares are exact in doubles,
  // the final products (about 2^97) are not, so rounded arithmetic guesses the sign of points on or
  // one step off the circle; 128-bit integers give it exactly.
  std::vector<std::array<int64_t, 2>> onCircle;
  for (int k = 0; k <= 20; ++k) {
    int64_t re = 1, im = 0;
    for (int m = 0; m < 20; ++m) {
      const int64_t sign = m < k ? 1 : -1;  // multiply by 2 + i, or by 2 - i
      const int64_t nre = 2 * re - sign * im, nim = 2 * im + sign * re;
      re = nre;
      im = nim;
    }
    for (const auto& point : {std::array<int64_t, 2>{re, im}, {-re, im}, {re, -im}, {-re, -im}, {im, re}, {-im, -re}})
      onCircle.push_back(point);
  }
  const int64_t centre = (int64_t{1} << 30) + 12345;
  std::mt19937 generator(9);
  std::uniform_int_distribution<std::size_t> pick(0, onCircle.size() - 1);
  std::uniform_int_distribution<int> offset(-1, 1);
  int zeros = 0, roundedWrong = 0;
  for (int k = 0; k < 4000; ++k) {
    Int p[4][2];
    double q[4][2];
    for (int m = 0; m < 4; ++m) {
      const auto& point = onCircle[pick(generator)];
      p[m][0] = centre + point[0];
      p[m][1] = centre + point[1];
      if (m == 3) {  // the tested point may sit one lattice step off the circle
        p[m][0] += offset(generator);
        p[m][1] += offset(generator);
      }
      q[m][0] = static_cast<double>(p[m][0]);
      q[m][1] = static_cast<double>(p[m][1]);
    }
    const int expected = Sign(InCircleExact(p[0], p[1], p[2], p[3]));
    const double got = bksurface::InCircle(q[0][0], q[0][1], q[1][0], q[1][1], q[2][0], q[2][1], q[3][0], q[3][1]);
    EXPECT_EQ(Sign(got), expected) << k;
    zeros += expected == 0;
    const double adx = q[0][0] - q[3][0], ady = q[0][1] - q[3][1], bdx = q[1][0] - q[3][0], bdy = q[1][1] - q[3][1];
    const double cdx = q[2][0] - q[3][0], cdy = q[2][1] - q[3][1];
    const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                       (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    roundedWrong += Sign(det) != expected;
  }
  EXPECT_GT(zeros, 100);
  EXPECT_GT(roundedWrong, 100);  // the configuration does defeat plain arithmetic
}

TEST(Predicates, InCircleSignsOfClearCases) {
  // Unit circle through (1, 0), (0, 1), (-1, 0), counter-clockwise.
  EXPECT_GT(bksurface::InCircle(1, 0, 0, 1, -1, 0, 0, 0), 0.0);
  EXPECT_LT(bksurface::InCircle(1, 0, 0, 1, -1, 0, 2, 2), 0.0);
  EXPECT_EQ(bksurface::InCircle(1, 0, 0, 1, -1, 0, 0, -1), 0.0);
  EXPECT_LT(bksurface::InCircle(0, 1, 1, 0, -1, 0, 0, 0), 0.0);  // clockwise: the sign turns
}

}  // namespace
