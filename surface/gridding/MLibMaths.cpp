// Numeric routines of the plot control.
#include "gridding/MLibMaths.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// Supplies the small numeric building blocks for geometry and gridding, holding no state and
// handing most results back through references. A grid lookup runs in two stages: LocateOnGridAxis
// turns each coordinate into a node, a fraction and a step, using WalkOf and CellOf, and
// InterpolateGridCells then blends the heights around that cell. InterpolateGrid simply chains the
// two, while a caller with repeated coordinates can keep the located cells. Self-tests are run
// through FileSelfTestCase, which turns a thrown error into a failed entry.
double Sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// Degrees multiplies by this and Radians divides by it, so the two undo each other up to rounding.
constexpr double kDegreesPerRadian = 57.29577951308238;
constexpr double kGridTolerance = 2.22044604925031e-16;

// One axis of a grid as the lookup walks it: from the smallest value towards the largest.
struct AxisWalk {
  int32_t first = 0;  // index of the smallest value
  int32_t last = 0;   // index of the largest value
  int32_t step = 1;
};

// Compares only the two end nodes, so the axis must rise or fall throughout. An axis with a single
// node takes the second return, with first equal to last.
AxisWalk WalkOf(const platform::DoubleArray& axis) {
  const int32_t lo = axis.LBound();
  const int32_t hi = axis.UBound();
  if (axis(lo) < axis(hi)) return {lo, hi, 1};
  return {hi, lo, -1};
}

// The cell of `v` along the axis: the node at or below it and the fraction towards the next node.
void CellOf(double v, const platform::DoubleArray& axis, const AxisWalk& walk, int32_t& i0, double& f) {
  // Walks upwards in value until a node reaches v. On the axis 0, 10, 20 the value 15 stops at
  // index 2, giving i0 = 1 and f = 0.5. On 20, 10, 0 the walk runs backwards from index 2 to index
  // 0, and again gives i0 = 1 and f = 0.5. A value equal to an inner node yields the node before
  // it with f = 1.
  for (int32_t i = walk.first;; i += walk.step) {
    if (v <= axis(i)) {
      i0 = i - walk.step;
      // Happens when the walk stops at its very first node, which has no predecessor.
      if (!axis.Contains(i0)) {
        i0 = walk.first;
        f = 0.0;
      } else {
        // The walk has already passed i0, so axis(i0) < v <= axis(i) and the divisor is positive
        // even if the axis repeats a value.
        f = (v - axis(i0)) / (axis(i) - axis(i0));
      }
      return;
    }
    if (i == walk.last) break;
  }
  i0 = walk.last;  // beyond the last node within the tolerance
  f = 0.0;
}

}  // namespace

// The two early returns handle vectors close to an axis, with an absolute limit of 1e-08, and keep
// x = 0 out of the division. The last line starts from pi / 2 or 3 pi / 2 according to the sign of
// y and corrects by quadrant. For x = y = -1 it is 3 pi / 2 + (pi / 4 - pi / 2) = 5 pi / 4.
double MLibMaths::ArcTan2(double y, double x) {
  if (std::fabs(y) < 1e-08) return (1.0 - Sign(x)) * kHalfPi;
  if (std::fabs(x) < 1e-08) return (2.0 - Sign(y)) * kHalfPi;
  return (2.0 - Sign(y)) * kHalfPi + Sign(y) * Sign(x) * (std::fabs(std::atan(y / x)) - kHalfPi);
}

double MLibMaths::ArcSin(double x) {
  // Keeps the root below from becoming zero or the root of a negative number.
  if (std::fabs(x) >= 1.0) return Sign(x) * kHalfPi;
  return std::atan(x / std::sqrt(1.0 - x * x));
}

double MLibMaths::Ceiling(double x) {
  const double t = std::trunc(x);
  // trunc cuts towards zero, so only positive fractions need the extra 1: 1.2 gives 2, while -1.5
  // is already cut to -1.
  return t < x ? t + 1.0 : t;
}

double MLibMaths::Degrees(double radians) { return radians * kDegreesPerRadian; }

double MLibMaths::Radians(double degrees) { return degrees / kDegreesPerRadian; }

double MLibMaths::LogBase(double x, double base) {
  return platform::CheckedDivide(platform::CheckedLog(x), platform::CheckedLog(base));
}

double MLibMaths::RelativeEpsilon(double x) { return std::fabs(x) * 2.22044604925031e-16; }

bool MLibMaths::IsDivisionSafe(double a, double b) {
  if (std::fabs(b) >= 1.0) return true;
  if (b == 0.0) return false;
  // The limit is multiplied by |b| < 1, so the check cannot itself overflow. For a = 1e300 and b =
  // 1e-10 the bound is about 1.8e298, and the answer is false.
  return std::fabs(a) <= std::fabs(b) * kLargestDouble;
}

bool MLibMaths::IsMultiplicationSafe(double a, double b) {
  // A factor of at most 1 cannot enlarge the product, and leaving early also avoids dividing by
  // zero below.
  if (std::fabs(b) <= 1.0) return true;
  return std::fabs(a) <= kLargestDouble / std::fabs(b);
}

bool MLibMaths::IsSubtractionSafe(double a, double b) {
  // With equal signs the difference is no larger than the bigger operand. With opposite signs the
  // magnitudes add up, so 1e308 and -1e308 fail the test below.
  if (Sign(a) == Sign(b)) return true;
  return std::fabs(a) <= kLargestDouble - std::fabs(b);
}

double MLibMaths::VectorLength3d(double x, double y, double z) {
  const double sum = x * x + y * y + z * z;
  return sum == 0.0 ? 0.0 : std::sqrt(sum);
}

void MLibMaths::UnitVector3d(double x, double y, double z, double& ux, double& uy, double& uz) {
  const double length = VectorLength3d(x, y, z);
  // Avoids dividing by zero; DistancePointToLine relies on the zero result for coinciding points.
  if (length == 0.0) {
    ux = uy = uz = 0.0;
    return;
  }
  ux = x / length;
  uy = y / length;
  uz = z / length;
}

void MLibMaths::CrossProduct3d(double ax, double ay, double az, double bx, double by, double bz, double& cx,
                               double& cy, double& cz) {
  const double x = ay * bz - az * by;
  const double y = az * bx - ax * bz;
  const double z = ax * by - ay * bx;
  cx = x;
  cy = y;
  cz = z;
}

void MLibMaths::VectorDifference3d(double ax, double ay, double az, double bx, double by, double bz, double& cx,
                                   double& cy, double& cz) {
  cx = ax - bx;
  cy = ay - by;
  cz = az - bz;
}

void MLibMaths::ArrayMinMax(const platform::DoubleArray& values, double& min, double& max) {
  if (values.Rank() != 1) platform::RaiseSubscriptOutOfRange();
  // Starting from opposite extremes lets the first ordinary element replace both. A NaN fails both
  // comparisons and is passed over.
  double lo = kLargestDouble;
  double hi = -kLargestDouble;
  for (int32_t i = values.LBound(); i <= values.UBound(); ++i) {
    // Two separate tests: one element may be both the new minimum and the new maximum.
    if (values(i) < lo) lo = values(i);
    if (values(i) > hi) hi = values(i);
  }
  min = lo;
  max = hi;
}

void MLibMaths::ArrayMinMax2d(const platform::DoubleArray& values, double& min, double& max) {
  if (values.Rank() != 2) platform::RaiseSubscriptOutOfRange();
  double lo = kLargestDouble;
  double hi = -kLargestDouble;
  for (const double v : values) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  min = lo;
  max = hi;
}

void MLibMaths::MatrixMultiply(const platform::DoubleArray& a, const platform::DoubleArray& b,
                               platform::DoubleArray& c) {
  const int32_t n = a.UBound(1);
  const int32_t k = a.UBound(2);
  const int32_t m = b.UBound(2);
  // Built apart from c, so c may be the same array as a or b, and an error raised while
  // multiplying leaves c unchanged.
  platform::DoubleArray product({1, n}, {1, m});
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= m; ++j) {
      double sum = 0.0;
      for (int32_t l = 1; l <= k; ++l) sum += a(i, l) * b(l, j);
      product(i, j) = sum;
    }
  c = std::move(product);
}

MLibMaths::GridAxisCell MLibMaths::LocateOnGridAxis(double v, const platform::DoubleArray& axis) {
  const AxisWalk w = WalkOf(axis);
  GridAxisCell cell;
  cell.step = w.step;
  const double t = kGridTolerance;
  // A NaN coordinate fails these comparisons, so it is reported as outside and CellOf is not
  // called.
  cell.inside = axis(w.first) - t < v && v < axis(w.last) + t;
  if (cell.inside) CellOf(v, axis, w, cell.i0, cell.f);
  return cell;
}

bool MLibMaths::InterpolateGridCells(const GridAxisCell& cx, const GridAxisCell& cy, const platform::DoubleArray& gridZ,
                                     double& z) {
  if (!(cx.inside && cy.inside)) return false;
  const int32_t i0 = cx.i0, j0 = cy.i0;
  const double fx = cx.f, fy = cy.f;
  // Interpolates along x first, then between the two rows along y. With heights 10 and 20 in one
  // row, 30 and 50 in the next, fx = 0.5 and fy = 0.25, z0 is 15, z1 is 40 and z is 21.25. When fx
  // is 0 the neighbour is not read, because at the last node it would lie outside the grid.
  const double z0 = fx == 0.0 ? gridZ(i0, j0) : gridZ(i0, j0) + fx * (gridZ(i0 + cx.step, j0) - gridZ(i0, j0));
  // For the same reason the row j1 is read only when fy is not 0.
  if (fy == 0.0) {
    z = z0;
    return true;
  }
  const int32_t j1 = j0 + cy.step;
  const double z1 = fx == 0.0 ? gridZ(i0, j1) : gridZ(i0, j1) + fx * (gridZ(i0 + cx.step, j1) - gridZ(i0, j1));
  z = z0 + fy * (z1 - z0);
  return true;
}

bool MLibMaths::InterpolateGrid(double x, double y, const platform::DoubleArray& gridX,
                                const platform::DoubleArray& gridY, const platform::DoubleArray& gridZ, double& z) {
  return InterpolateGridCells(LocateOnGridAxis(x, gridX), LocateOnGridAxis(y, gridY), gridZ, z);
}

void MLibMaths::RunSelfTest(int16_t testIndex, int16_t& counter, platform::StringArray& names,
                            platform::StringArray& results, platform::StringArray& messages) {
  counter = testIndex;
  FileSelfTestCase(&test_MatrixMultiplication, counter, names, results, messages);
}

void MLibMaths::FileSelfTestCase(bool (*test)(std::string&), int16_t counter, platform::StringArray& names,
                                 platform::StringArray& results, platform::StringArray& messages) {
  // Kept outside the try block so that a test that throws is still filed under the name it had
  // set.
  std::string name;
  try {
    const bool passed = test(name);
    names(counter) = name;
    results(counter) = passed ? "True" : "False";
  } catch (...) {
    const platform::Error error = platform::CurrentError();
    names(counter) = name;
    messages(counter) = error.Description();
    results(counter) = "False";
  }
}

bool MLibMaths::test_MatrixMultiplication(std::string& name) {
  name = "MLibMaths.test_MatrixMultiplication";
  platform::DoubleArray a({1, 3}, {1, 3});
  platform::DoubleArray b({1, 3}, {1, 2});
  for (int32_t i = 1; i <= 3; ++i) {
    // Fills a with 1 to 9 and b with 1 to 6, row by row. The first expected element is 1*1 + 2*3 +
    // 3*5 = 22.
    for (int32_t j = 1; j <= 3; ++j) a(i, j) = (i - 1) * 3 + j;
    for (int32_t j = 1; j <= 2; ++j) b(i, j) = (i - 1) * 2 + j;
  }
  platform::DoubleArray c;
  MatrixMultiply(a, b, c);
  const double expected[3][2] = {{22, 28}, {49, 64}, {76, 100}};
  // The shape is checked first, and the loop below does not start when it is wrong, so c is not
  // read outside its bounds.
  bool passed = c.UBound(1) == 3 && c.UBound(2) == 2;
  for (int32_t i = 1; passed && i <= 3; ++i)
    for (int32_t j = 1; j <= 2; ++j)
      if (c(i, j) != expected[i - 1][j - 1]) passed = false;
  return passed;
}

}  // namespace bksurface
