// Stateless numeric routines of the plot control: angles with fixed quadrant rules, overflow
// guards, small 3-D vector routines, array extremes, a matrix product and bilinear lookup in a
// rectangular grid, with the module's own self-test.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SafeArray.h"

namespace bksurface {

/// Numeric routines shared by the gridding code and the plot control.
class MLibMaths {
public:
  MLibMaths() = delete;

  /// The largest double as the control uses it (slightly below the true maximum).
  static constexpr double kLargestDouble = 1.79769313486231e308;
  /// Half of pi as the control uses it.
  static constexpr double kHalfPi = 1.570796326794895;

  /// Angle [rad] of the vector (x, y) in [0, 2 pi); pi / 2 for the zero vector.
  static double ArcTan2(double y, double x);
  /// Arc sine [rad]; +-pi / 2 for |x| >= 1.
  static double ArcSin(double x);
  /// The smallest whole number not below x.
  static double Ceiling(double x);
  /// Radians to degrees.
  static double Degrees(double radians);
  /// Degrees to radians.
  static double Radians(double degrees);
  /// b when a < b, else a.
  static double Max(double a, double b) { return a < b ? b : a; }
  /// a when a < b, else b.
  static double Min(double a, double b) { return a < b ? a : b; }
  /// Logarithm of x to the base; error 5 for x or base at or below 0, error 11 for base 1.
  static double LogBase(double x, double base);
  /// |x| times the double's relative precision.
  static double RelativeEpsilon(double x);
  /// Whether a / b stays finite.
  static bool IsDivisionSafe(double a, double b);
  /// Whether a * b stays finite.
  static bool IsMultiplicationSafe(double a, double b);
  /// Whether a - b stays finite.
  static bool IsSubtractionSafe(double a, double b);

  /// Length of the vector (x, y, z).
  static double VectorLength3d(double x, double y, double z);
  /// The vector divided by its length; the zero vector for a vector of length 0.
  static void UnitVector3d(double x, double y, double z, double& ux, double& uy, double& uz);
  /// c = a x b.
  static void CrossProduct3d(double ax, double ay, double az, double bx, double by, double bz, double& cx, double& cy,
                             double& cz);
  /// c = a - b.
  static void VectorDifference3d(double ax, double ay, double az, double bx, double by, double bz, double& cx,
                                 double& cy, double& cz);

  /// Smallest and largest element of a one-dimensional array; the largest double and its negative
  /// when the array holds no element.
  static void ArrayMinMax(const platform::DoubleArray& values, double& min, double& max);
  /// The same over every element of a two-dimensional array.
  static void ArrayMinMax2d(const platform::DoubleArray& values, double& min, double& max);
  /// C = A * B for matrices indexed from 1: C gets rows 1 to UBound(A, 1) and columns 1 to
  /// UBound(B, 2); error 9 when B lacks a row that A's columns need.
  static void MatrixMultiply(const platform::DoubleArray& a, const platform::DoubleArray& b, platform::DoubleArray& c);
  /// Bilinear interpolation at (x, y) in the grid of axes `gridX`, `gridY` (indexed from 0, rising
  /// or falling) and heights `gridZ` (first index along X): true with z set when the point lies in
  /// the grid, false with z untouched otherwise.
  static bool InterpolateGrid(double x, double y, const platform::DoubleArray& gridX, const platform::DoubleArray& gridY,
                              const platform::DoubleArray& gridZ, double& z);
  /// Where InterpolateGrid places a coordinate along one axis: whether it lies on the axis, the
  /// node at or below it, the fraction towards the next node and the step to that node.
  struct GridAxisCell {
    bool inside = false;
    int32_t i0 = 0;
    double f = 0.0;
    int32_t step = 1;
  };
  static GridAxisCell LocateOnGridAxis(double v, const platform::DoubleArray& axis);
  /// InterpolateGrid from the cells of x and y (LocateOnGridAxis), with the same result, for callers
  /// that meet each coordinate many times.
  static bool InterpolateGridCells(const GridAxisCell& cx, const GridAxisCell& cy, const platform::DoubleArray& gridZ,
                                   double& z);

  /// Runs one self-test case and files its name, "True" or "False" and any error's description at
  /// element `counter` of the three arrays (shared by the surface library's self-tests).
  static void FileSelfTestCase(bool (*test)(std::string&), int16_t counter, platform::StringArray& names,
                               platform::StringArray& results, platform::StringArray& messages);
  /// Runs the module's self-test into entry `testIndex` of the three tables and leaves `counter` there.
  static void RunSelfTest(int16_t testIndex, int16_t& counter, platform::StringArray& names,
                          platform::StringArray& results, platform::StringArray& messages);
  /// Self-test of the matrix product; writes its name into `name`; true when it passed.
  static bool test_MatrixMultiplication(std::string& name);
};

}  // namespace bksurface
