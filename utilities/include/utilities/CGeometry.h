// CGeometry: three-dimensional vector and point routines: sums, products, magnitudes, angles
// between lines, distance and perpendicular foot from a point to a line, rotation matrices.
#pragma once

#include "platform/SafeArray.h"
#include "utilities/Common.h"

namespace bku {

/// Stateless 3-D geometry. Points and vectors are three doubles; matrices are 2-D arrays indexed
/// from 1 (row, column). Angles are in degrees, converted with pi taken as 3.141592654.
/// A NaN argument raises error 5, a result that overflows error 6, a missing matrix index error 9.
class CGeometry {
public:
  /// Angle [deg] between the directions point 1 -> point 2 of two lines, 0 to 180; 0 when either line has no length.
  double AngleBetweenLines(double arLine1Point1X, double arLine1Point1Y, double arLine1Point1Z, double arLine1Point2X,
                           double arLine1Point2Y, double arLine1Point2Z, double arLine2Point1X, double arLine2Point1Y,
                           double arLine2Point1Z, double arLine2Point2X, double arLine2Point2Y,
                           double arLine2Point2Z) const;
  /// Angle [deg] between two vectors, 0 to 180; 0 when either is the zero vector.
  double AngleBetweenVectors(double arVector1X, double arVector1Y, double arVector1Z, double arVector2X,
                             double arVector2Y, double arVector2Z) const;
  /// Rotation matrix (rows and columns 1 to 3) that turns a point about the fixed x, then y, then z axis
  /// by the given angles [deg]; the old contents of `aaRotMatrix` are discarded.
  void BuildTransformationMatrix(double arDegX, double arDegY, double arDegZ, platform::DoubleArray& aaRotMatrix) const;
  /// Foot of the perpendicular from the point onto the infinite line through two points (may lie beyond them).
  /// Error 6 when the two line points coincide.
  void IntersectNormalPointToLine(double arLine1X, double arLine1Y, double arLine1Z, double arLine2X, double arLine2Y,
                                  double arLine2Z, double arPointX, double arPointY, double arPointZ, double& arInterX,
                                  double& arInterY, double& arInterZ) const;
  /// Distance from the point to the infinite line through two points; 0 when the two line points coincide.
  double LineDistanceToPoint(double arLine1X, double arLine1Y, double arLine1Z, double arLine2X, double arLine2Y,
                             double arLine2Z, double arPointX, double arPointY, double arPointZ) const;
  /// Matrix product A · B over rows and columns from 1; the result has rows 1 to UBound(A, 1) and
  /// columns 1 to UBound(B, 2). Error 9 when B lacks a row that A's columns need.
  void MatrixMultiply(const platform::DoubleArray& aaMatrixA, const platform::DoubleArray& aaMatrixB,
                      platform::DoubleArray& aaMatrixResult) const;
  /// The point multiplied by the rotation matrix (rows and columns 1 to 3 are read).
  void TransformPoint(double arOriginalPointX, double arOriginalPointY, double arOriginalPointZ,
                      const platform::DoubleArray& aaRotMatrix, double& arNewPointX, double& arNewPointY,
                      double& arNewPointZ) const;
  /// The vector divided by its magnitude; (0, 0, 0) for the zero vector.
  void UnitVector3d(double arVectorX, double arVectorY, double arVectorZ, double& arUnitX, double& arUnitY,
                    double& arUnitZ) const;
  /// Vector sum 1 + 2.
  void VectorAdd3d(double arVector1X, double arVector1Y, double arVector1Z, double arVector2X, double arVector2Y,
                   double arVector2Z, double& arResultX, double& arResultY, double& arResultZ) const;
  /// Right-handed cross product 1 × 2.
  void VectorCrossProduct3d(double arVector1X, double arVector1Y, double arVector1Z, double arVector2X,
                            double arVector2Y, double arVector2Z, double& arResultX, double& arResultY,
                            double& arResultZ) const;
  /// Dot product 1 · 2.
  void VectorDotProduct3d(double arVector1X, double arVector1Y, double arVector1Z, double arVector2X, double arVector2Y,
                          double arVector2Z, double& arResult) const;
  /// Magnitude (Euclidean length) of the vector.
  double VectorMagnitude3d(double arVectorX, double arVectorY, double arVectorZ) const;
  /// Vector difference 1 − 2.
  void VectorSubtract3d(double arVector1X, double arVector1Y, double arVector1Z, double arVector2X, double arVector2Y,
                        double arVector2Z, double& arResultX, double& arResultY, double& arResultZ) const;

  /// Runs the class's four self-tests, appending the name of each one that fails.
  void SelfTest_Main(TestList& aoFailedTests);

private:
  /// Distance of a known point from a known line.
  void SelfTest_LineDistanceToPoint(TestList& aoFailedTests);
  /// Product of a 3 × 3 and a 3 × 2 matrix.
  void SelfTest_MatrixMultiplication(TestList& aoFailedTests);
  /// Points turned by rotation matrices of known angles.
  void SelfTest_TransformPoint(TestList& aoFailedTests);
  /// Angles between known lines and vectors.
  void SelfTest_AngleBetweenLines(TestList& aoFailedTests);
};

}  // namespace bku
