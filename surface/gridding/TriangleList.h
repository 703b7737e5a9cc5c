// The triangle record of surface meshes and contour fill bands, and a counted list of them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace bksurface {

/// One triangle in normalised coordinates, a plain value copied as a whole.
struct TriangleRecord {
  std::array<double, 3> X{}, Y{}, Z{};
  /// The centroid lies outside the data hull.
  bool OutsideDataHull = false;
  /// The centroid lies outside the user hull.
  bool OutsideUserHull = false;
  /// Unit normal (filled by the contour fill).
  double NormalX = 0.0, NormalY = 0.0, NormalZ = 0.0;
  bool operator==(const TriangleRecord&) const = default;
};

/// Triangles 0 to Count - 1 of the array are valid; the array may hold spare records beyond them.
struct TriangleList {
  int32_t Count = 0;
  std::vector<TriangleRecord> Triangles;
};

}  // namespace bksurface
