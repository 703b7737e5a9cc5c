// Three-dimensional vector, line and rotation-matrix routines, and the class's self-tests.
#include "utilities/CGeometry.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/Error.h"
#include "utilities/CMathUtils.h"
#include "utilities/CTrigonometry.h"

namespace bku {

namespace {

/// Radians per degree, with pi taken as 3.141592654.
constexpr double kDegreeFactor = 3.141592654 / 180.0;

// Every error raised here carries this text as its source, so the string passed in should be the
// name of the routine that makes the check.
std::string SourceOf(const char* procedure) { return std::string(kAppTitle) + ".CGeometry." + procedure; }

[[noreturn]] void RaiseNotANumber(const char* procedure) {
  platform::Raise(platform::err::kInvalidProcedureCall, SourceOf(procedure),
                  "Invalid procedure call or argument: an argument is not a number");
}

/// Error 5 when any of the values is NaN: no coordinate can be formed from it.
void RequireNumbers(std::initializer_list<double> values, const char* procedure) {
  // Infinities pass this check on purpose: they are caught later, when a result that is not finite
  // reaches Finite. A NaN argument therefore gives error 5 and an infinite one normally error 6.
  for (const double v : values) {
    if (std::isnan(v)) RaiseNotANumber(procedure);
  }
}

/// `v` when finite, else error 6 (an overflow, or an invalid operation such as the sine of infinity).
double Finite(double v, const char* procedure) {
  // The test is true for infinities and for NaN alike. Callers screen their arguments for NaN
  // first, so a NaN seen here comes from the arithmetic itself, such as infinity minus infinity.
  if (!std::isfinite(v)) platform::Raise(platform::err::kOverflow, SourceOf(procedure));
  return v;
}

}  // namespace

// Each line is reduced to its direction, point 2 minus point 1, and the angle follows from dot /
// (length × length). Only directions count, so the lines need not meet. Swapping the two points of
// one line turns an angle a into 180 - a. Example: directions (1, 0, 0) and (1, 2, 0) give 1 / (1
// × 2.236) = 0.447, which is about 63.435 degrees.
double CGeometry::AngleBetweenLines(double arLine1Point1X, double arLine1Point1Y, double arLine1Point1Z,
                                    double arLine1Point2X, double arLine1Point2Y, double arLine1Point2Z,
                                    double arLine2Point1X, double arLine2Point1Y, double arLine2Point1Z,
                                    double arLine2Point2X, double arLine2Point2Y, double arLine2Point2Z) const {
  const char* const kProc = "AngleBetweenLines";
  // The vector helpers make the same check, but doing it here first makes the error name this
  // routine instead of a helper.
  RequireNumbers({arLine1Point1X, arLine1Point1Y, arLine1Point1Z, arLine1Point2X, arLine1Point2Y, arLine1Point2Z,
                  arLine2Point1X, arLine2Point1Y, arLine2Point1Z, arLine2Point2X, arLine2Point2Y, arLine2Point2Z},
                 kProc);
  double ux = 0.0, uy = 0.0, uz = 0.0;
  double vx = 0.0, vy = 0.0, vz = 0.0;
  VectorSubtract3d(arLine1Point2X, arLine1Point2Y, arLine1Point2Z, arLine1Point1X, arLine1Point1Y, arLine1Point1Z, ux,
                   uy, uz);
  VectorSubtract3d(arLine2Point2X, arLine2Point2Y, arLine2Point2Z, arLine2Point1X, arLine2Point1Y, arLine2Point1Z, vx,
                   vy, vz);
  const double lengths = Finite(VectorMagnitude3d(ux, uy, uz) * VectorMagnitude3d(vx, vy, vz), kProc);
  // A line whose two points coincide has no direction; the angle is then defined as 0, which also
  // keeps the division below from being 0 / 0.
  if (lengths <= 0.0) return 0.0;
  double dot = 0.0;
  VectorDotProduct3d(ux, uy, uz, vx, vy, vz, dot);
  // A cosine that rounding pushed just beyond ±1 is clamped by ArcCos to 0 or 180 degrees.
  const CTrigonometry trig;
  // ArcCos works in radians, and dividing by radians per degree gives the result in degrees, from
  // 0 to 180.
  return trig.ArcCos(dot / lengths) / kDegreeFactor;
}

// Both vectors are treated as lines starting at the origin, so a zero vector gives 0 and errors
// name AngleBetweenLines as their source.
double CGeometry::AngleBetweenVectors(double arVector1X, double arVector1Y, double arVector1Z, double arVector2X,
                                      double arVector2Y, double arVector2Z) const {
  return AngleBetweenLines(0.0, 0.0, 0.0, arVector1X, arVector1Y, arVector1Z, 0.0, 0.0, 0.0, arVector2X, arVector2Y,
                           arVector2Z);
}

// The angles are in degrees about fixed axes and act on column vectors in the order X, then Y,
// then Z. A positive Z angle turns the X axis towards Y, a positive X angle turns Y towards Z, and
// a positive Y angle turns Z towards X. With 90, 90, 90 the first column becomes (0, 0, -1), so
// TransformPoint sends (100, 0, 0) to (0, 0, -100). The caller need not size the array beforehand.
void CGeometry::BuildTransformationMatrix(double arDegX, double arDegY, double arDegZ,
                                          platform::DoubleArray& aaRotMatrix) const {
  const char* const kProc = "BuildTransformationMatrix";
  RequireNumbers({arDegX, arDegY, arDegZ}, kProc);
  // All angles, sines and cosines are worked out before the array is resized, so a bad angle
  // raises while the caller's old matrix is still intact.
  const double rx = Finite(arDegX * kDegreeFactor, kProc);
  const double ry = Finite(arDegY * kDegreeFactor, kProc);
  const double rz = Finite(arDegZ * kDegreeFactor, kProc);
  const double sx = Finite(std::sin(rx), kProc), cx = Finite(std::cos(rx), kProc);
  const double sy = Finite(std::sin(ry), kProc), cy = Finite(std::cos(ry), kProc);
  const double sz = Finite(std::sin(rz), kProc), cz = Finite(std::cos(rz), kProc);

  // M = Rz · Ry · Rx.
  aaRotMatrix.ReDim(platform::Bounds{1, 3}, platform::Bounds{1, 3});
  aaRotMatrix(1, 1) = cz * cy;
  aaRotMatrix(1, 2) = cz * sy * sx - sz * cx;
  aaRotMatrix(1, 3) = cz * sy * cx + sz * sx;
  aaRotMatrix(2, 1) = sz * cy;
  aaRotMatrix(2, 2) = sz * sy * sx + cz * cx;
  aaRotMatrix(2, 3) = sz * sy * cx - cz * sx;
  aaRotMatrix(3, 1) = -sy;
  aaRotMatrix(3, 2) = sx * cy;
  aaRotMatrix(3, 3) = cx * cy;
}

void CGeometry::IntersectNormalPointToLine(double arLine1X, double arLine1Y, double arLine1Z, double arLine2X,
                                           double arLine2Y, double arLine2Z, double arPointX, double arPointY,
                                           double arPointZ, double& arInterX, double& arInterY,
                                           double& arInterZ) const {
  const char* const kProc = "IntersectNormalPointToLine";
  RequireNumbers({arLine1X, arLine1Y, arLine1Z, arLine2X, arLine2Y, arLine2Z, arPointX, arPointY, arPointZ}, kProc);
  const double a = VectorMagnitude3d(arLine1X - arPointX, arLine1Y - arPointY, arLine1Z - arPointZ);
  const double b = VectorMagnitude3d(arLine2X - arPointX, arLine2Y - arPointY, arLine2Z - arPointZ);
  const double c = VectorMagnitude3d(arLine1X - arLine2X, arLine1Y - arLine2Y, arLine1Z - arLine2Z);
  // Coincident line points give no direction: the law-of-cosines step would divide 0 by 0.
  if (c == 0.0) {
    platform::Raise(platform::err::kOverflow, SourceOf(kProc), "Overflow: the two points of the line coincide");
  }
  // Signed distance from point 1 of the line to the foot, as a fraction of the line's length.
  const double fraction = Finite((a * a + c * c - b * b) / (2.0 * c), kProc) / c;
  // The fraction is 0 at point 1 and 1 at point 2; below 0 or above 1 the foot lies beyond that
  // end.
  const double x = Finite(arLine1X + fraction * (arLine2X - arLine1X), kProc);
  const double y = Finite(arLine1Y + fraction * (arLine2Y - arLine1Y), kProc);
  const double z = Finite(arLine1Z + fraction * (arLine2Z - arLine1Z), kProc);
  // Outputs are assigned only after all three coordinates have passed, so an error leaves the
  // caller's variables unchanged. The other routines with several outputs keep the same order.
  arInterX = x;
  arInterY = y;
  arInterZ = z;
}

// The distance is the length of the cross product of the vector from line point 1 to the point
// with the line's unit direction, which equals that vector's length times the sine of the angle
// between them. The line is taken as endless. The direction runs from point 2 to point 1, but its
// sign does not affect a length.
double CGeometry::LineDistanceToPoint(double arLine1X, double arLine1Y, double arLine1Z, double arLine2X,
                                      double arLine2Y, double arLine2Z, double arPointX, double arPointY,
                                      double arPointZ) const {
  RequireNumbers({arLine1X, arLine1Y, arLine1Z, arLine2X, arLine2Y, arLine2Z, arPointX, arPointY, arPointZ},
                 "LineDistanceToPoint");
  double dx = 0.0, dy = 0.0, dz = 0.0;
  VectorSubtract3d(arLine1X, arLine1Y, arLine1Z, arLine2X, arLine2Y, arLine2Z, dx, dy, dz);
  double ux = 0.0, uy = 0.0, uz = 0.0;
  // Coincident line points yield a zero unit vector here, and the result is then 0 for any finite
  // point, whereas IntersectNormalPointToLine raises an error.
  UnitVector3d(dx, dy, dz, ux, uy, uz);
  double wx = 0.0, wy = 0.0, wz = 0.0;
  VectorSubtract3d(arPointX, arPointY, arPointZ, arLine1X, arLine1Y, arLine1Z, wx, wy, wz);
  double cx = 0.0, cy = 0.0, cz = 0.0;
  VectorCrossProduct3d(wx, wy, wz, ux, uy, uz, cx, cy, cz);
  return VectorMagnitude3d(cx, cy, cz);
}

// Computes A · B for arrays indexed from 1. Used with TransformPoint, the product applies B to the
// point first and A second, so the operand order matters.
void CGeometry::MatrixMultiply(const platform::DoubleArray& aaMatrixA, const platform::DoubleArray& aaMatrixB,
                               platform::DoubleArray& aaMatrixResult) const {
  const char* const kProc = "MatrixMultiply";
  // Upper bounds serve as counts because the loops start at 1. The inner size m comes from A, and
  // B is read at rows 1 to m.
  const int32_t n = aaMatrixA.UBound(1);
  const int32_t m = aaMatrixA.UBound(2);
  const int32_t p = aaMatrixB.UBound(2);
  // The result is indexed from 1, so it needs at least one row and one column.
  if (n < 1 || p < 1) platform::Raise(platform::err::kSubscriptOutOfRange, SourceOf(kProc));

  // Built apart and moved in at the end, so the result may be one of the operands.
  platform::DoubleArray product(platform::Bounds{1, n}, platform::Bounds{1, p});
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= p; ++j) {
      double sum = 0.0;
      for (int32_t k = 1; k <= m; ++k) sum += aaMatrixA(i, k) * aaMatrixB(k, j);
      // A NaN operand always makes the sum NaN, so a finite sum proves that there was none and the
      // operands need scanning only in this branch. The scan separates error 5, for a NaN operand,
      // from error 6, for an overflow or a product such as infinity times 0.
      if (!std::isfinite(sum)) {
        for (int32_t k = 1; k <= m; ++k) {
          if (std::isnan(aaMatrixA(i, k)) || std::isnan(aaMatrixB(k, j))) RaiseNotANumber(kProc);
        }
        Finite(sum, kProc);
      }
      product(i, j) = sum;
    }
  }
  aaMatrixResult = std::move(product);
}

// Multiplies the 3 by 3 matrix, indexed from 1, by the point as a column. The point is passed by
// value and the outputs are written after the last row, so the same variables may serve as input
// and output.
void CGeometry::TransformPoint(double arOriginalPointX, double arOriginalPointY, double arOriginalPointZ,
                               const platform::DoubleArray& aaRotMatrix, double& arNewPointX, double& arNewPointY,
                               double& arNewPointZ) const {
  const char* const kProc = "TransformPoint";
  RequireNumbers({arOriginalPointX, arOriginalPointY, arOriginalPointZ}, kProc);
  double row[3] = {0.0, 0.0, 0.0};
  for (int32_t i = 1; i <= 3; ++i) {
    const double m1 = aaRotMatrix(i, 1), m2 = aaRotMatrix(i, 2), m3 = aaRotMatrix(i, 3);
    RequireNumbers({m1, m2, m3}, kProc);
    row[i - 1] = Finite(m1 * arOriginalPointX + m2 * arOriginalPointY + m3 * arOriginalPointZ, kProc);
  }
  arNewPointX = row[0];
  arNewPointY = row[1];
  arNewPointZ = row[2];
}

// Divides each component by the length, so (3, 0, 4) with length 5 becomes (0.6, 0, 0.8). A vector
// of length 0 gives (0, 0, 0) instead of an error, and callers must allow for that.
void CGeometry::UnitVector3d(double arVectorX, double arVectorY, double arVectorZ, double& arUnitX, double& arUnitY,
                             double& arUnitZ) const {
  const double m = VectorMagnitude3d(arVectorX, arVectorY, arVectorZ);
  if (m != 0.0) {
    arUnitX = arVectorX / m;
    arUnitY = arVectorY / m;
    arUnitZ = arVectorZ / m;
  } else {
    arUnitX = 0.0;
    arUnitY = 0.0;
    arUnitZ = 0.0;
  }
}

void CGeometry::VectorAdd3d(double arVector1X, double arVector1Y, double arVector1Z, double arVector2X,
                            double arVector2Y, double arVector2Z, double& arResultX, double& arResultY,
                            double& arResultZ) const {
  const char* const kProc = "VectorAdd3d";
  RequireNumbers({arVector1X, arVector1Y, arVector1Z, arVector2X, arVector2Y, arVector2Z}, kProc);
  const double x = Finite(arVector1X + arVector2X, kProc);
  const double y = Finite(arVector1Y + arVector2Y, kProc);
  const double z = Finite(arVector1Z + arVector2Z, kProc);
  arResultX = x;
  arResultY = y;
  arResultZ = z;
}

// The order of the vectors sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping
// them gives (0, 0, -1). Parallel vectors give a zero vector, up to rounding.
void CGeometry::VectorCrossProduct3d(double arVector1X, double arVector1Y, double arVector1Z, double arVector2X,
                                     double arVector2Y, double arVector2Z, double& arResultX, double& arResultY,
                                     double& arResultZ) const {
  const char* const kProc = "VectorCrossProduct3d";
  RequireNumbers({arVector1X, arVector1Y, arVector1Z, arVector2X, arVector2Y, arVector2Z}, kProc);
  const double x = Finite(arVector1Y * arVector2Z - arVector1Z * arVector2Y, kProc);
  const double y = Finite(arVector1Z * arVector2X - arVector1X * arVector2Z, kProc);
  const double z = Finite(arVector1X * arVector2Y - arVector1Y * arVector2X, kProc);
  arResultX = x;
  arResultY = y;
  arResultZ = z;
}

void CGeometry::VectorDotProduct3d(double arVector1X, double arVector1Y, double arVector1Z, double arVector2X,
                                   double arVector2Y, double arVector2Z, double& arResult) const {
  const char* const kProc = "VectorDotProduct3d";
  RequireNumbers({arVector1X, arVector1Y, arVector1Z, arVector2X, arVector2Y, arVector2Z}, kProc);
  arResult = Finite(arVector1X * arVector2X + arVector1Y * arVector2Y + arVector1Z * arVector2Z, kProc);
}

// The squares limit the usable range more than the length does. A component of 1e200 raises error
// 6 although its length would fit in a double, and a vector with components near 1e-170 has length
// 0 because its squares underflow.
double CGeometry::VectorMagnitude3d(double arVectorX, double arVectorY, double arVectorZ) const {
  const char* const kProc = "VectorMagnitude3d";
  RequireNumbers({arVectorX, arVectorY, arVectorZ}, kProc);
  const double s = Finite(arVectorX * arVectorX + arVectorY * arVectorY + arVectorZ * arVectorZ, kProc);
  return s != 0.0 ? std::sqrt(s) : 0.0;
}

// The result is vector 1 minus vector 2, so for two points it runs from the second to the first.
void CGeometry::VectorSubtract3d(double arVector1X, double arVector1Y, double arVector1Z, double arVector2X,
                                 double arVector2Y, double arVector2Z, double& arResultX, double& arResultY,
                                 double& arResultZ) const {
  const char* const kProc = "VectorSubtract3d";
  RequireNumbers({arVector1X, arVector1Y, arVector1Z, arVector2X, arVector2Y, arVector2Z}, kProc);
  const double x = Finite(arVector1X - arVector2X, kProc);
  const double y = Finite(arVector1Y - arVector2Y, kProc);
  const double z = Finite(arVector1Z - arVector2Z, kProc);
  arResultX = x;
  arResultY = y;
  arResultZ = z;
}

// Tests append their own names on failure and never clear the list, so it stays as it was when all
// of them pass. A failed comparison in one does not stop the next.
void CGeometry::SelfTest_Main(TestList& aoFailedTests) {
  SelfTest_LineDistanceToPoint(aoFailedTests);
  SelfTest_MatrixMultiplication(aoFailedTests);
  SelfTest_TransformPoint(aoFailedTests);
  SelfTest_AngleBetweenLines(aoFailedTests);
}

void CGeometry::SelfTest_LineDistanceToPoint(TestList& aoFailedTests) {
  CGeometry geometry;
  // The vector to the point is (0, 1, 0) and the direction (-2, 1, -3), whose cross product has
  // length √13. Dividing by the direction's length √14 gives 0.96362.
  const double distance = geometry.LineDistanceToPoint(1.0, 1.0, 1.0, 3.0, 0.0, 4.0, 1.0, 2.0, 1.0);
  if (std::fabs(distance - 0.9636241) > 1e-5) aoFailedTests.emplace_back("SelfTest_LineDistanceToPoint");
}

void CGeometry::SelfTest_MatrixMultiplication(TestList& aoFailedTests) {
  CGeometry geometry;
  const platform::Bounds three{1, 3};
  const platform::Bounds two{1, 2};
  platform::DoubleArray a(three, three);
  platform::DoubleArray b(three, two);
  for (int32_t i = 1; i <= 3; ++i) {
    // Fills the matrices row by row with 1 to 9 and 1 to 6. The first element expected is 1 × 1 +
    // 2 × 3 + 3 × 5 = 22.
    for (int32_t j = 1; j <= 3; ++j) a(i, j) = 3.0 * (i - 1) + j;
    for (int32_t j = 1; j <= 2; ++j) b(i, j) = 2.0 * (i - 1) + j;
  }
  const double expected[3][2] = {{22.0, 28.0}, {49.0, 64.0}, {76.0, 100.0}};
  platform::DoubleArray c;
  geometry.MatrixMultiply(a, b, c);
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 2; ++j) {
      // Exact comparison is sound because small whole numbers and their sums have no rounding
      // error in a double. The result has three rows and two columns, so mixing up the two sizes
      // would show.
      if (c(i, j) != expected[i - 1][j - 1]) {
        aoFailedTests.emplace_back("SelfTest_MatrixMultiplication");
        return;
      }
    }
  }
}

void CGeometry::SelfTest_TransformPoint(TestList& aoFailedTests) {
  CGeometry geometry;
  // One rotation and the point it should produce: `exact` demands equality, otherwise each
  // coordinate may differ by less than 0.001, and `times` is how often the matrix is applied in
  // succession.
  struct Case {
    double degrees[3];
    double point[3];
    double expected[3];
    bool exact;
    int times;
  };
  static constexpr Case kCases[] = {
      {{0, 0, 0}, {100, 0, 0}, {100, 0, 0}, true, 1},
      {{1, 0, 0}, {100, 0, 0}, {100, 0, 0}, true, 1},
      {{0, 1, 0}, {100, 0, 0}, {99.9848, 0, -1.7452}, false, 1},
      {{0, 0, 1}, {100, 0, 0}, {99.9848, 1.7452, 0}, false, 1},
      {{1, 1, 0}, {100, 0, 0}, {99.9847, 0, -1.7452}, false, 1},
      {{0, 45, 45}, {100, 0, 0}, {50, 50, -70.7106}, false, 1},
      {{0, 0, 0}, {100, 200, 0}, {100, 200, 0}, true, 1},
      {{1, 0, 0}, {100, 200, 0}, {100, 199.9695, 3.4905}, false, 1},
      {{0, 1, 0}, {100, 200, 0}, {99.9848, 200, -1.7452}, false, 1},
      {{30, 30, 0}, {100, 200, 0}, {136.6025, 173.2051, 36.6025}, false, 1},
      {{90, 90, 90}, {100, 0, 0}, {0, 0, -100}, false, 1},
      {{90, 90, 90}, {0, 100, 0}, {0, 100, 0}, false, 1},
      {{90, 90, 90}, {0, 0, 100}, {100, 0, 0}, false, 1},
      {{90, 90, 90}, {100, 200, 300}, {100, 200, 300}, false, 4},
  };
  platform::DoubleArray matrix;
  for (const Case& c : kCases) {
    geometry.BuildTransformationMatrix(c.degrees[0], c.degrees[1], c.degrees[2], matrix);
    double p[3] = {c.point[0], c.point[1], c.point[2]};
    // Each pass feeds the point back into itself, relying on TransformPoint accepting the same
    // variables as input and output. Angles of 90, 90, 90 map (x, y, z) to (z, y, -x), a quarter
    // turn about Y, so four passes return (100, 200, 300) to its start.
    for (int n = 0; n < c.times; ++n) geometry.TransformPoint(p[0], p[1], p[2], matrix, p[0], p[1], p[2]);
    for (int k = 0; k < 3; ++k) {
      const bool failed = c.exact ? p[k] != c.expected[k] : std::fabs(p[k] - c.expected[k]) >= 0.001;
      if (failed) {
        aoFailedTests.emplace_back("SelfTest_TransformPoint");
        // Returning at the first mismatch keeps the test's name from being added more than once.
        return;
      }
    }
  }
}

void CGeometry::SelfTest_AngleBetweenLines(TestList& aoFailedTests) {
  CGeometry geometry;
  CMathUtils maths;
  struct Case {
    double line1[6];
    double line2[6];
    double angle;
  };
  // The expected angles are cut, not rounded, to three decimals: 63.43495 is listed as 63.434. The
  // cases include swapped lines, lines that do not start at the same point, opposite directions,
  // and identical lines, where rounding may push the cosine past 1.
  static constexpr Case kCases[] = {
      {{0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 2, 0}, 63.434},
      {{0, 0, 0, 1, 2, 0}, {0, 0, 0, 1, 0, 0}, 63.434},
      {{0, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 1}, 35.264},
      {{1, 1, 3, 2, 2, 3}, {0, 0, 2, 1, 1, 3}, 35.264},
      {{0, 0, 2, 1, 1, 2}, {0, 0, 2, 1, 1, 3}, 35.264},
      {{1, 0, 0, 0, 2, 2}, {0, 0, 0, 1, 2, 2}, 38.942},
      {{0, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0}, 90},
      {{0, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0.001, 0}, 89.942},
      {{0, 0, 0, 0, 1, 0}, {0, 0, 0, 1, -0.001, 0}, 90.057},
      {{0, 0, 0, 0, 1, 0}, {0, 0, 0, 1, -1, 0}, 135},
      {{0, 0, 0, 0, 1, 0}, {0, 0, 0, 0.001, -1, 0}, 179.942},
      {{0, 0, 0, 0, 1, 0}, {0, 0, 0, -0.001, -1, 0}, 179.942},
      {{0, 0, 0, 0, 2, 0}, {0, 0, 0, 0, -2, 0}, 180},
      {{0, 0, 0, 1.1234567, 1.1234567, 1.1234567}, {0, 0, 0, 1.1234567, 1.1234567, 1.1234567}, 0},
      {{0, 0, 0, 2.1, 1, 1}, {0, 0, 0, 2.1, 1, 1}, 0},
  };
  for (const Case& c : kCases) {
    const double* l1 = c.line1;
    const double* l2 = c.line2;
    const double angle = geometry.AngleBetweenLines(l1[0], l1[1], l1[2], l1[3], l1[4], l1[5], l2[0], l2[1], l2[2],
                                                    l2[3], l2[4], l2[5]);
    if (!maths.NumbersAreEqual(angle, c.angle, 3)) {
      aoFailedTests.emplace_back("SelfTest_AngleBetweenLines");
      return;
    }
  }
  // These are the directions of the sixth case above, (-1, 2, 2) and (1, 2, 2): the dot product 7
  // over 3 × 3 gives the same 38.942 degrees.
  if (!maths.NumbersAreEqual(geometry.AngleBetweenVectors(-1.0, 2.0, 2.0, 1.0, 2.0, 2.0), 38.942, 3)) {
    aoFailedTests.emplace_back("SelfTest_AngleBetweenLines");
  }
}

}  // namespace bku
