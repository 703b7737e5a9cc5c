// Delaunay triangulation of scattered (x, y, z) points with three surrounding control points: the
// triangles free of control points, the segments of their outline (the hull of the data), the
// removal of degenerate boundary triangles, and the containing triangle and height at a point.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/SafeArray.h"

namespace bksurface {

/// Triangulated surface over scattered points. Node k (1 to n) is input element k - 1; the topology
/// is computed on a jittered copy normalised to the unit square, every coordinate handed out and
/// every point test uses the caller's coordinates. The same input always gives the same output.
/// One thread at a time: the first point query after a build files the hull triangles in a grid.
class CTriangulate {
public:
  CTriangulate() = default;

  /// Triangulates the first n elements of x, y, z (arrays from index 0). `minRelativeArea` 0 keeps
  /// every boundary triangle; a positive value removes boundary slivers whose area relative to the
  /// equilateral triangle in the same circle is below it. Refuses, with error 5 and the object
  /// unchanged, fewer than three points, coordinates that are not finite, two points with the same
  /// x and y, and points that lie on one line or too nearly so to form a triangle; error 9 when an
  /// array holds fewer than n elements.
  void SetInputData(int32_t n, const platform::DoubleArray& x, const platform::DoubleArray& y,
                    const platform::DoubleArray& z, double minRelativeArea);

  /// The output triangles: rows 0 to Count - 1 of the tables (columns 0 to 2, one vertex each),
  /// counter-clockwise; the tables have rows 0 to SlotCount(), later rows 0.
  void GetTrianglesAsCoords(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                            platform::DoubleArray& z) const;
  /// The hull triangles: rows 1 to Count, columns 1 to 3.
  void GetHullTrianglesAsCoords(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                                platform::DoubleArray& z) const;
  /// Node numbers of the hull triangles: rows 1 to Count, columns 1 to 3 (column 0 stays 0).
  void GetHullTrianglesAsNodes(int32_t& count, platform::LongArray& nodes) const;
  /// The hull segments: segment i runs from element 2i - 1 to element 2i (arrays from 1).
  void GetHullLineAsCoords(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                           platform::DoubleArray& z) const;
  /// End nodes of the hull segments: rows 1 to Count, columns 1 and 2 (smaller node first; column 0
  /// stays 0); no rows when there is no segment.
  void GetHullLineAsNodes(int32_t& count, platform::LongArray& nodes) const;

  /// Position (1 to the hull triangle count) of the first hull triangle that holds the point, on its
  /// border included; 0 when none does.
  int32_t TriangleContainingPointInHull(double x, double y) const;
  /// Whether a hull triangle holds the point.
  bool IsWithinHull(double x, double y) const { return TriangleContainingPointInHull(x, y) != 0; }
  /// Height at the point of the plane through its hull triangle; false with z untouched outside the hull.
  bool GetZValue(double x, double y, double& z) const;
  /// Empties the object (the bounding box stays until the next build).
  void Clear();

  /// Number of nodes of the last build.
  int32_t NodeCount() const { return nodeCount_; }
  /// Number of triangles of the whole triangulation, control points included (2n + 1).
  int32_t SlotCount() const { return slotCount_; }
  /// Number of output triangles.
  int32_t TriangleCount() const { return triangleCount_; }
  /// Number of hull triangles.
  int32_t HullTriangleCount() const { return hullTriangleCount_; }
  /// Number of hull segments.
  int32_t HullLineCount() const { return hullLineCount_; }
  double XMin() const { return xMin_; }
  double XMax() const { return xMax_; }
  double YMin() const { return yMin_; }
  double YMax() const { return yMax_; }

private:
  struct Result;
  void Commit(Result&& r);

  // What the getters hand out: nothing before the first build, single zero elements after Clear.
  enum class State { kNeverBuilt, kBuilt, kCleared };
  State state_ = State::kNeverBuilt;
  int32_t nodeCount_ = 0;
  int32_t slotCount_ = 0;
  int32_t innerCount_ = 0;  // inner triangles before the cleaning: the rows of the hull-triangle tables
  int32_t triangleCount_ = 0;
  int32_t hullTriangleCount_ = 0;
  int32_t hullLineCount_ = 0;
  double xMin_ = 0.0, xMax_ = 0.0, xRange_ = 0.0, yMin_ = 0.0, yMax_ = 0.0, yRange_ = 0.0;

  // The caller's coordinates of node k at index k (index 0 unused).
  std::vector<double> nodeX_, nodeY_, nodeZ_;
  // The nodes of every hull triangle (three per triangle, list order, counter-clockwise).
  std::vector<int32_t> hullNodes_;
  // The two end nodes of every hull segment, the smaller first.
  std::vector<std::array<int32_t, 2>> hullSegments_;

  // Hull triangles listed per cell of a grid over the box (each list in list order), so that a
  // point query tests only the triangles whose box, widened by the point test's tolerance, holds
  // the cell. Built on the first query after a build.
  struct CellIndex {
    bool built = false;
    int32_t nx = 0, ny = 0;
    double cellWidth = 0.0, cellHeight = 0.0;
    std::vector<int32_t> start;  // cell c lists items[start[c]] to items[start[c + 1] - 1]
    std::vector<int32_t> items;  // positions in the hull-triangle list, from 1
  };
  mutable CellIndex index_;
  void BuildIndex() const;
  int32_t CellColumn(double x) const;
  int32_t CellRow(double y) const;
};

}  // namespace bksurface
