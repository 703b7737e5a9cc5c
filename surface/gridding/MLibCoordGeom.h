// Stateless geometry routines of the gridding code and the plot control: a rotation matrix from
// three angles and its application, barycentric coordinates, point-in-triangle and point-in-polygon
// tests, the crossing of two segments and the distance of a point from a line, with self-tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SafeArray.h"

namespace bksurface {

/// Coordinate geometry. Polygons and triangles are two parallel arrays of x and y indexed from 0;
/// an array shorter than the corners it is told to hold raises error 9.
class MLibCoordGeom {
public:
  MLibCoordGeom() = delete;

  /// Tolerance of equal coordinates, crossings and collinearity.
  static constexpr double kEpsilon = 2.2204460492503102e-14;
  /// Tolerance of degenerate lengths and areas and of barycentric zero tests.
  static constexpr double kDelta = 2.22044604925031e-16;

  /// Rotation matrix (rows and columns 1 to 3) turning about x by a, then y by b, then z by c [deg].
  static void BuildTransformationMatrix(double a, double b, double c, platform::DoubleArray& m);
  /// The point multiplied by the matrix (rows and columns 1 to 3).
  static void TransformPoint(double x, double y, double z, const platform::DoubleArray& m, double& xo, double& yo,
                             double& zo);
  /// Barycentric coordinates of the point in the triangle of elements 0 to 2; -1 in all three for a
  /// triangle of (nearly) no area.
  static void BarycentricCoordinates(double x, double y, const platform::DoubleArray& px,
                                     const platform::DoubleArray& py, double& b0, double& b1, double& b2);
  /// The same for a triangle given as three x and three y.
  static void BarycentricCoordinates(double x, double y, const double px[3], const double py[3], double& b0, double& b1,
                                     double& b2);
  /// Whether the point lies in the triangle of elements 0 to 2 or on its border; `atVertex`, when
  /// given, tells whether it lies at a corner.
  static bool PointInPolygonTest(double x, double y, const platform::DoubleArray& px, const platform::DoubleArray& py,
                                 bool* atVertex = nullptr);
  /// The same for a triangle given as three x and three y (no allocation, for hot loops).
  static bool PointInPolygonTest(double x, double y, const double px[3], const double py[3], bool* atVertex = nullptr);
  /// Even-odd crossing test against the closed polygon of elements 0 to n - 1; false for n < 1.
  static bool IsPointInPolygon(double x, double y, const platform::DoubleArray& px, const platform::DoubleArray& py,
                               int32_t n);
  /// The same over n corners of two plain arrays (no bounds checks, for hot loops).
  static bool IsPointInPolygon(double x, double y, const double* px, const double* py, int32_t n) noexcept;
  /// IsPointInPolygon, or the point lies on one of the polygon's edges.
  static bool IsPointInPolygonInclusive(double x, double y, const platform::DoubleArray& px,
                                        const platform::DoubleArray& py, int32_t n);
  /// Whether segment 1-2 and segment 3-4 meet; (xi, yi) receives the crossing unless they are
  /// parallel. For collinear segments only the lower end of the second is tested against the first.
  static bool LineSegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                    double y4, double& xi, double& yi, bool& collinear);
  /// Distance of P from the infinite line through A and B; 0 when A and B coincide.
  static double DistancePointToLine(double xa, double ya, double za, double xb, double yb, double zb, double xp,
                                    double yp, double zp);

  /// Runs the four self-tests into entries start, start + 1, ... of the tables; `counter` ends at the last.
  static void RunSelfTest(int16_t start, int16_t& counter, platform::StringArray& names,
                          platform::StringArray& results, platform::StringArray& messages);
  /// Self-tests: each writes its name into `name` and answers whether it passed.
  static bool test_DistancePointToLine(std::string& name);
  static bool test_IsPointInPolygon(std::string& name);
  static bool test_IsPointInPolygonInclusive(std::string& name);
  static bool test_TransformPoint(std::string& name);
};

}  // namespace bksurface
