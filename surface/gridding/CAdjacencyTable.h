// A hashed table of distinct vertices, each listing the polygons (or segments) that use it: which
// pieces share a vertex, and whether two points form an edge of a registered polygon.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/SafeArray.h"

namespace bksurface {

class CAdjacencyRecord;
using CAdjacencyRecordPtr = std::shared_ptr<CAdjacencyRecord>;

/// One distinct vertex and the identifiers (Id1, Id2) of the polygons that use it, once per time
/// a polygon holding it was added.
class CAdjacencyRecord {
public:
  CAdjacencyRecord() = default;
  CAdjacencyRecord(const CAdjacencyRecord&) = delete;
  CAdjacencyRecord& operator=(const CAdjacencyRecord&) = delete;
  ~CAdjacencyRecord();

  /// Stores one more identifier; the arrays grow by 6 entries at a time.
  void AddPolygonId(int32_t id1, int32_t id2);
  /// Identifier `index` (0 to PolygonCount() - 1); error 9 for another index.
  void GetPolygonId(int32_t index, int32_t& id1, int32_t& id2) const;

  const CAdjacencyRecordPtr& NextRecord() const { return next_; }
  void SetNextRecord(CAdjacencyRecordPtr record) { next_ = std::move(record); }
  int32_t PolygonCount() const { return polygonCount_; }
  void SetPolygonCount(int32_t value) { polygonCount_ = value; }
  /// Upper bound of the identifier arrays (0 before the first identifier).
  int32_t Capacity() const { return capacity_; }
  int32_t VertexId() const { return vertexId_; }
  void SetVertexId(int32_t value) { vertexId_ = value; }
  double VertexX() const { return x_; }
  void SetVertexX(double value) { x_ = value; }
  double VertexY() const { return y_; }
  void SetVertexY(double value) { y_ = value; }
  double VertexZ() const { return z_; }
  void SetVertexZ(double value) { z_ = value; }

private:
  friend class CAdjacencyTable;
  int32_t vertexId_ = 0;
  double x_ = 0.0, y_ = 0.0, z_ = 0.0;
  int32_t polygonCount_ = 0;
  int32_t capacity_ = 0;
  std::vector<int32_t> first_, second_;
  CAdjacencyRecordPtr next_;
  uint64_t key_ = 0;  // hash of the cell the vertex was filed under
};

/// Points are equal when X, Y and Z each differ by less than the tolerance. Vertices are filed by
/// the cell of a 1e-6 grid they fall in; a point near a cell boundary is also looked for in the
/// cell beside it, so points equal within the tolerance are always one vertex. The number of hash
/// chains grows with the number of vertices.
class CAdjacencyTable {
public:
  /// Tolerance of equal coordinates.
  static constexpr double kEpsilon = 2.2204460492503102e-14;

  CAdjacencyTable();
  CAdjacencyTable(const CAdjacencyTable&) = delete;
  CAdjacencyTable& operator=(const CAdjacencyTable&) = delete;
  ~CAdjacencyTable() { RemoveAll(); }

  /// Adds each of the first `pointCount` points (arrays from index 0) as a vertex used by polygon
  /// (id1, id2); error 9, with nothing added, when an array is shorter.
  void AddPolygon(int32_t id1, int32_t id2, int32_t pointCount, const platform::DoubleArray& x,
                  const platform::DoubleArray& y, const platform::DoubleArray& z);
  /// Whether both points are vertices and share an identifier (both parts equal).
  bool FindEdge(double x1, double y1, double z1, double x2, double y2, double z2) const;
  /// The record of the point, or empty.
  CAdjacencyRecordPtr FindVertexEntry(double x, double y, double z) const;
  /// Number of distinct vertices added since the last RemoveAll (also the next vertex number).
  int32_t GetVertexCount() const { return vertexCount_; }
  /// Empties the table.
  void RemoveAll();
  /// Makes room for about `vertices` vertices at once, so that filling the table rehashes nothing.
  void Reserve(int32_t vertices);

  /// Adds one point as a vertex used by polygon (id1, id2); the vertex's record.
  CAdjacencyRecordPtr AddVertex(int32_t id1, int32_t id2, double x, double y, double z);

private:
  CAdjacencyRecordPtr FindInChain(uint64_t key, double x, double y, double z) const;
  CAdjacencyRecordPtr Find(double x, double y, double z) const;
  std::size_t ChainOf(uint64_t key) const { return static_cast<std::size_t>(key & (chains_.size() - 1)); }
  void Grow();

  int32_t vertexCount_ = 0;
  std::vector<CAdjacencyRecordPtr> chains_;  // a power of two of them
};

}  // namespace bksurface
