// Scattered-data triangulation.
#include "gridding/CTriangulate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>

#include "gridding/MLibCoordGeom.h"
#include "platform/Error.h"
#include "platform/Random.h"

namespace bksurface {

namespace {

constexpr const char* kSource = "bkSurface.CTriangulate";
constexpr double kLargest = 1.79769313486231e308;
constexpr double kEqual = MLibCoordGeom::kEpsilon;

[[noreturn]] void Refuse(const std::string& description) {
  platform::Raise(platform::err::kInvalidProcedureCall, kSource, description);
}

// Working copy of one build: node k (1 to n) and the control points n + 1 to n + 3, index 0 unused.
struct Working {
  int32_t n = 0;
  std::vector<double> x, y;
};

using Slot = std::array<int32_t, 4>;  // columns 1 to 3 hold the nodes; column 0 stays 0

struct Circle {
  double cx = 0.0, cy = 0.0, r2 = 0.0;
};

// The triangle table after the insertion: slots 1 to slotCount in use.
struct SlotTable {
  std::vector<Slot> slots;
  std::vector<Circle> circles;
  int32_t slotCount = 0;
};

// Circle through A, B and p in working coordinates; refuses three points in line.
Circle Circumcircle(const Working& w, int32_t a, int32_t b, int32_t p) {
  const double xp = w.x[p], yp = w.y[p];
  const double c11 = w.x[a] - xp, c12 = w.y[a] - yp;
  const double c13 = (xp + w.x[a]) * c11 / 2.0 + (yp + w.y[a]) * c12 / 2.0;
  const double c21 = w.x[b] - xp, c22 = w.y[b] - yp;
  const double c23 = (xp + w.x[b]) * c21 / 2.0 + (yp + w.y[b]) * c22 / 2.0;
  const double det = c11 * c22 - c21 * c12;
  if (det == 0.0) Refuse("The points lie too nearly on one line to be triangulated");
  Circle c;
  c.cx = (c22 * c13 - c12 * c23) / det;
  c.cy = (c11 * c23 - c21 * c13) / det;
  c.r2 = (xp - c.cx) * (xp - c.cx) + (yp - c.cy) * (yp - c.cy);
  return c;
}

// Bowyer-Watson insertion of the nodes in input order, every slot tested against every node.
SlotTable Insert(const Working& w) {
  const int32_t n = w.n;
  SlotTable t;
  const std::size_t rows = static_cast<std::size_t>(4 * n) + 1;
  t.slots.assign(rows, Slot{0, 0, 0, 0});
  t.circles.assign(rows, Circle{});
  std::vector<int32_t> stack(rows, 0);
  for (int32_t i = 1; i <= 4 * n; ++i) stack[static_cast<std::size_t>(i)] = i;
  int32_t top = 2;
  t.slots[1] = Slot{0, n + 1, n + 2, n + 3};
  t.circles[1] = Circle{0.0, 0.0, 1e37};
  t.slotCount = 1;
  std::vector<std::array<int32_t, 2>> edges;
  for (int32_t p = 1; p <= n; ++p) {
    const double xp = w.x[p], yp = w.y[p];
    const int32_t m = t.slotCount;
    edges.clear();
    const auto toggle = [&edges](int32_t a, int32_t b) {
      for (std::size_t j = 0; j < edges.size(); ++j)
        if (edges[j][0] == a && edges[j][1] == b) {
          edges[j] = edges.back();
          edges.pop_back();
          return;
        }
      edges.push_back({a, b});
    };
    for (int32_t s = 1; s <= m; ++s) {
      const Circle& c = t.circles[static_cast<std::size_t>(s)];
      const double d = c.r2 - (xp - c.cx) * (xp - c.cx) - (yp - c.cy) * (yp - c.cy);
      if (!(d >= 0.0)) continue;
      --top;
      stack[static_cast<std::size_t>(top)] = s;
      const Slot& slot = t.slots[static_cast<std::size_t>(s)];
      toggle(slot[2], slot[3]);
      toggle(slot[1], slot[3]);
      toggle(slot[1], slot[2]);
    }
    for (const auto& edge : edges) {
      const int32_t s = stack[static_cast<std::size_t>(top)];
      t.slots[static_cast<std::size_t>(s)] = Slot{0, edge[0], edge[1], p};
      t.circles[static_cast<std::size_t>(s)] = Circumcircle(w, edge[0], edge[1], p);
      ++top;
    }
    t.slotCount += 2;
  }
  // Inner triangles counter-clockwise; slots with a control point keep their order.
  for (int32_t s = 1; s <= t.slotCount; ++s) {
    Slot& slot = t.slots[static_cast<std::size_t>(s)];
    if (slot[1] > n) continue;
    const double x1 = w.x[slot[1]], y1 = w.y[slot[1]];
    const double cross = (w.x[slot[2]] - x1) * (w.y[slot[3]] - y1) - (w.x[slot[3]] - x1) * (w.y[slot[2]] - y1);
    if (cross < 0.0) std::swap(slot[2], slot[3]);
  }
  return t;
}

bool Holds(const Slot& s, int32_t a, int32_t b) {
  const auto has = [&s](int32_t v) { return s[1] == v || s[2] == v || s[3] == v; };
  return has(a) && has(b);
}

}  // namespace

struct CTriangulate::Result {
  int32_t nodeCount = 0, slotCount = 0, triangleCount = 0, hullTriangleCount = 0, hullLineCount = 0;
  double xMin = 0, xMax = 0, xRange = 0, yMin = 0, yMax = 0, yRange = 0;
  platform::DoubleArray nodeX, nodeY, nodeZ;
  platform::DoubleArray triangleX, triangleY, triangleZ;
  platform::LongArray hullTriangleNodes;
  platform::DoubleArray hullTriangleX, hullTriangleY, hullTriangleZ;
  platform::LongArray hullLineNodes;
  platform::DoubleArray hullLineX, hullLineY, hullLineZ;
  std::vector<int32_t> hullNodes;
};

void CTriangulate::SetInputData(int32_t n, const platform::DoubleArray& x, const platform::DoubleArray& y,
                                const platform::DoubleArray& z, double minRelativeArea) {
  if (n < 3) Refuse("Fewer than three points to triangulate");
  for (const platform::DoubleArray* a : {&x, &y, &z})
    if (a->Rank() != 1 || a->LBound() > 0 || a->UBound() < n - 1) platform::RaiseSubscriptOutOfRange();

  Result r;
  r.nodeCount = n;
  r.nodeX.ReDim({1, n});
  r.nodeY.ReDim({1, n});
  r.nodeZ.ReDim({1, n});
  for (int32_t k = 1; k <= n; ++k) {
    r.nodeX(k) = x(k - 1);
    r.nodeY(k) = y(k - 1);
    r.nodeZ(k) = z(k - 1);
    if (!std::isfinite(r.nodeX(k)) || !std::isfinite(r.nodeY(k)))
      Refuse("The x or y of input point " + std::to_string(k - 1) + " is not a finite number");
  }

  // Bounding box, then the checks that need it: one line, repeated points.
  r.xMin = r.yMin = kLargest;
  r.xMax = r.yMax = -kLargest;
  for (int32_t k = 1; k <= n; ++k) {
    if (r.nodeX(k) > r.xMax) r.xMax = r.nodeX(k);
    if (r.nodeX(k) < r.xMin) r.xMin = r.nodeX(k);
    if (r.nodeY(k) > r.yMax) r.yMax = r.nodeY(k);
    if (r.nodeY(k) < r.yMin) r.yMin = r.nodeY(k);
  }
  r.xRange = r.xMax - r.xMin;
  r.yRange = r.yMax - r.yMin;
  if (!std::isfinite(r.xRange) || !std::isfinite(r.yRange)) Refuse("The points spread too far to be triangulated");
  if (r.xRange == 0.0 || r.yRange == 0.0) Refuse("All points lie on one line");
  std::vector<double> u(static_cast<std::size_t>(n) + 1), v(static_cast<std::size_t>(n) + 1);
  for (int32_t k = 1; k <= n; ++k) {
    u[static_cast<std::size_t>(k)] = (r.nodeX(k) - r.xMin) / r.xRange;
    v[static_cast<std::size_t>(k)] = (r.nodeY(k) - r.yMin) / r.yRange;
  }
  {
    // Points on one slanted line run corner to corner of their box: u = v or u = 1 - v throughout.
    bool rising = true, falling = true;
    for (int32_t k = 1; k <= n && (rising || falling); ++k) {
      const double uk = u[static_cast<std::size_t>(k)], vk = v[static_cast<std::size_t>(k)];
      rising = rising && std::fabs(uk - vk) < kEqual;
      falling = falling && std::fabs(uk + vk - 1.0) < kEqual;
    }
    if (rising || falling) Refuse("All points lie on one line");
  }
  {
    // Repeated points: equal within the tolerance in both normalised coordinates. Sorted by u then v,
    // a point need only be compared with those whose u lies within the tolerance above its own.
    std::vector<int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      if (u[static_cast<std::size_t>(a)] != u[static_cast<std::size_t>(b)])
        return u[static_cast<std::size_t>(a)] < u[static_cast<std::size_t>(b)];
      if (v[static_cast<std::size_t>(a)] != v[static_cast<std::size_t>(b)])
        return v[static_cast<std::size_t>(a)] < v[static_cast<std::size_t>(b)];
      return a < b;
    });
    // End of each run of equal u, so that a run whose v has moved past the tolerance is skipped whole.
    std::vector<std::size_t> runEnd(order.size());
    for (std::size_t i = order.size(); i-- > 0;) {
      const bool sameAsNext = i + 1 < order.size() && u[static_cast<std::size_t>(order[i])] ==
                                                          u[static_cast<std::size_t>(order[i + 1])];
      runEnd[i] = sameAsNext ? runEnd[i + 1] : i;
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::size_t a = static_cast<std::size_t>(order[i]);
      for (std::size_t j = i + 1; j < order.size(); ++j) {
        const std::size_t b = static_cast<std::size_t>(order[j]);
        if (u[b] - u[a] >= kEqual) break;
        if (std::fabs(v[b] - v[a]) < kEqual) {
          const int32_t first = std::min(order[i], order[j]) - 1, second = std::max(order[i], order[j]) - 1;
          Refuse("Input points " + std::to_string(first) + " and " + std::to_string(second) +
                 " have the same x and y");
        }
        if (u[b] == u[a] && v[b] - v[a] >= kEqual) j = runEnd[j];  // the rest of this run lies higher still
      }
    }
  }

  // The working copy: every node moved by less than half of 1/100000 of the box on each axis, then
  // the box made the unit square; the control points around it.
  Working w;
  w.n = n;
  w.x.assign(static_cast<std::size_t>(n) + 4, 0.0);
  w.y.assign(static_cast<std::size_t>(n) + 4, 0.0);
  platform::RandomSequence random;
  random.Restart();
  for (int32_t k = 1; k <= n; ++k) {
    double wx = r.nodeX(k), wy = r.nodeY(k);
    wx += (random.Next() - 0.5) * r.xRange / 100000.0;
    wy += (random.Next() - 0.5) * r.yRange / 100000.0;
    w.x[static_cast<std::size_t>(k)] = (wx - r.xMin) / r.xRange;
    w.y[static_cast<std::size_t>(k)] = (wy - r.yMin) / r.yRange;
  }
  const double controlX[3] = {-1.0, 5.0, -1.0}, controlY[3] = {-1.0, -1.0, 5.0};
  for (int32_t c = 0; c < 3; ++c) {
    w.x[static_cast<std::size_t>(n + 1 + c)] = controlX[c];
    w.y[static_cast<std::size_t>(n + 1 + c)] = controlY[c];
  }

  SlotTable table = Insert(w);
  r.slotCount = table.slotCount;
  std::vector<Slot>& slots = table.slots;

  // Inner triangles and hull edges (two data nodes beside a control point).
  std::vector<int32_t> inner;
  std::vector<std::array<int32_t, 3>> hullEdges;  // the edge's two nodes and the inner triangle beside it
  for (int32_t s = 1; s <= r.slotCount; ++s) {
    const Slot& slot = slots[static_cast<std::size_t>(s)];
    if (slot[1] <= n) {
      inner.push_back(s);
    } else if (slot[2] <= n && slot[3] <= n) {
      int32_t beside = 0;
      for (int32_t t = 1; t <= r.slotCount && beside == 0; ++t) {
        const Slot& other = slots[static_cast<std::size_t>(t)];
        if (other[1] >= 0 && other[1] <= n && Holds(other, slot[2], slot[3])) beside = t;
      }
      hullEdges.push_back({slot[2], slot[3], beside});
    }
  }
  if (inner.empty()) Refuse("The points lie too nearly on one line to form a triangle");

  if (minRelativeArea != 0.0) {
    const auto length = [&w](int32_t a, int32_t b) {
      const double dx = w.x[static_cast<std::size_t>(a)] - w.x[static_cast<std::size_t>(b)];
      const double dy = w.y[static_cast<std::size_t>(a)] - w.y[static_cast<std::size_t>(b)];
      return std::sqrt(dx * dx + dy * dy);
    };
    const auto firstInnerHolding = [&](int32_t a, int32_t b) {
      for (const int32_t s : inner) {
        const Slot& slot = slots[static_cast<std::size_t>(s)];
        if (slot[3] != -1 && Holds(slot, a, b)) return s;
      }
      return 0;
    };
    for (std::size_t i = 0; i < hullEdges.size(); ++i) {
      const int32_t t = hullEdges[i][2];
      if (t <= 0) continue;  // an edge without a triangle beside it (or one already removed)
      Slot& slot = slots[static_cast<std::size_t>(t)];
      if (slot[3] == -1) continue;
      const int32_t a = hullEdges[i][0], b = hullEdges[i][1];
      const double x1 = w.x[static_cast<std::size_t>(slot[1])], y1 = w.y[static_cast<std::size_t>(slot[1])];
      const double area = std::fabs((w.x[static_cast<std::size_t>(slot[2])] - x1) *
                                        (w.y[static_cast<std::size_t>(slot[3])] - y1) -
                                    (w.x[static_cast<std::size_t>(slot[3])] - x1) *
                                        (w.y[static_cast<std::size_t>(slot[2])] - y1)) /
                          2.0;
      const double r2 = table.circles[static_cast<std::size_t>(t)].r2;
      if (!(area / (r2 * 1.29904) < minRelativeArea)) continue;
      int32_t c = slot[1];
      if (c == a || c == b) c = slot[2];
      if (c == a || c == b) c = slot[3];
      const double lab = length(a, b);
      if (lab < length(c, a) && lab < length(c, b)) continue;
      int32_t rowsOfT = 0;
      for (const auto& row : hullEdges)
        if (row[2] == t) ++rowsOfT;
      if (rowsOfT != 1) continue;
      int32_t apex = 0, p = 0, q = 0;
      if (slot[1] != a && slot[1] != b) {
        apex = slot[1], p = slot[2], q = slot[3];
      } else if (slot[2] != a && slot[2] != b) {
        apex = slot[2], p = slot[1], q = slot[3];
      } else {
        apex = slot[3], p = slot[2], q = slot[1];
      }
      hullEdges[i] = {-1, -1, -1};
      slot[3] = -1;
      hullEdges.push_back({apex, p, firstInnerHolding(apex, p)});
      hullEdges.push_back({apex, q, firstInnerHolding(apex, q)});
    }
  }

  // Hull triangles: the inner triangles that survived, in slot order.
  const int32_t m = static_cast<int32_t>(inner.size());
  r.hullTriangleNodes.ReDim({1, m}, {0, 3});
  r.hullTriangleX.ReDim({1, m}, {1, 3});
  r.hullTriangleY.ReDim({1, m}, {1, 3});
  r.hullTriangleZ.ReDim({1, m}, {1, 3});
  for (const int32_t s : inner) {
    const Slot& slot = slots[static_cast<std::size_t>(s)];
    if (slot[3] <= 0) continue;
    const int32_t row = ++r.hullTriangleCount;
    for (int32_t c = 1; c <= 3; ++c) {
      const int32_t node = slot[static_cast<std::size_t>(c)];
      r.hullTriangleNodes(row, c) = node;
      r.hullTriangleX(row, c) = r.nodeX(node);
      r.hullTriangleY(row, c) = r.nodeY(node);
      r.hullTriangleZ(row, c) = r.nodeZ(node);
      r.hullNodes.push_back(node);
    }
  }

  // Hull segments in row order, the smaller node first.
  std::vector<std::array<int32_t, 2>> segments;
  for (const auto& row : hullEdges)
    if (row[0] >= 1) segments.push_back({std::min(row[0], row[1]), std::max(row[0], row[1])});
  r.hullLineCount = static_cast<int32_t>(segments.size());
  r.hullLineNodes.ReDim({1, r.hullLineCount}, {1, 2});
  r.hullLineX.ReDim({1, 2 * r.hullLineCount});
  r.hullLineY.ReDim({1, 2 * r.hullLineCount});
  r.hullLineZ.ReDim({1, 2 * r.hullLineCount});
  for (int32_t i = 1; i <= r.hullLineCount; ++i) {
    for (int32_t e = 0; e < 2; ++e) {
      const int32_t node = segments[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(e)];
      r.hullLineNodes(i, e + 1) = node;
      r.hullLineX(2 * i - 1 + e) = r.nodeX(node);
      r.hullLineY(2 * i - 1 + e) = r.nodeY(node);
      r.hullLineZ(2 * i - 1 + e) = r.nodeZ(node);
    }
  }

  // Output triangles in slot order.
  r.triangleX.ReDim({0, r.slotCount}, {0, 2});
  r.triangleY.ReDim({0, r.slotCount}, {0, 2});
  r.triangleZ.ReDim({0, r.slotCount}, {0, 2});
  for (int32_t s = 1; s <= r.slotCount; ++s) {
    const Slot& slot = slots[static_cast<std::size_t>(s)];
    if (slot[1] > n || slot[2] > n || slot[3] > n || slot[1] == -1 || slot[2] == -1 || slot[3] == -1) continue;
    for (int32_t c = 0; c < 3; ++c) {
      const int32_t node = slot[static_cast<std::size_t>(c + 1)];
      r.triangleX(r.triangleCount, c) = r.nodeX(node);
      r.triangleY(r.triangleCount, c) = r.nodeY(node);
      r.triangleZ(r.triangleCount, c) = r.nodeZ(node);
    }
    ++r.triangleCount;
  }
  Commit(std::move(r));
}

void CTriangulate::Commit(Result&& r) {
  nodeCount_ = r.nodeCount;
  slotCount_ = r.slotCount;
  triangleCount_ = r.triangleCount;
  hullTriangleCount_ = r.hullTriangleCount;
  hullLineCount_ = r.hullLineCount;
  xMin_ = r.xMin, xMax_ = r.xMax, xRange_ = r.xRange, yMin_ = r.yMin, yMax_ = r.yMax, yRange_ = r.yRange;
  nodeX_ = std::move(r.nodeX);
  nodeY_ = std::move(r.nodeY);
  nodeZ_ = std::move(r.nodeZ);
  triangleX_ = std::move(r.triangleX);
  triangleY_ = std::move(r.triangleY);
  triangleZ_ = std::move(r.triangleZ);
  hullTriangleNodes_ = std::move(r.hullTriangleNodes);
  hullTriangleX_ = std::move(r.hullTriangleX);
  hullTriangleY_ = std::move(r.hullTriangleY);
  hullTriangleZ_ = std::move(r.hullTriangleZ);
  hullLineNodes_ = std::move(r.hullLineNodes);
  hullLineX_ = std::move(r.hullLineX);
  hullLineY_ = std::move(r.hullLineY);
  hullLineZ_ = std::move(r.hullLineZ);
  hullNodes_ = std::move(r.hullNodes);
}

void CTriangulate::GetTrianglesAsCoords(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                                        platform::DoubleArray& z) const {
  count = triangleCount_;
  x = triangleX_;
  y = triangleY_;
  z = triangleZ_;
}

void CTriangulate::GetHullTrianglesAsCoords(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                                            platform::DoubleArray& z) const {
  count = hullTriangleCount_;
  x = hullTriangleX_;
  y = hullTriangleY_;
  z = hullTriangleZ_;
}

void CTriangulate::GetHullTrianglesAsNodes(int32_t& count, platform::LongArray& nodes) const {
  count = hullTriangleCount_;
  nodes = hullTriangleNodes_;
}

void CTriangulate::GetHullLineAsCoords(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                                       platform::DoubleArray& z) const {
  count = hullLineCount_;
  x = hullLineX_;
  y = hullLineY_;
  z = hullLineZ_;
}

void CTriangulate::GetHullLineAsNodes(int32_t& count, platform::LongArray& nodes) const {
  count = hullLineCount_;
  platform::LongArray result({1, hullLineCount_}, {0, 2});
  for (int32_t i = 1; i <= hullLineCount_; ++i) {
    result(i, 1) = hullLineNodes_(i, 1);
    result(i, 2) = hullLineNodes_(i, 2);
  }
  nodes = std::move(result);
}

int32_t CTriangulate::TriangleContainingPointInHull(double x, double y) const {
  if (!(xMin_ <= x && x <= xMax_ && yMin_ <= y && y <= yMax_)) return 0;
  for (int32_t i = 1; i <= hullTriangleCount_; ++i) {
    double px[3], py[3];
    for (int32_t c = 0; c < 3; ++c) {
      const int32_t node = hullNodes_[static_cast<std::size_t>(3 * (i - 1) + c)];
      px[c] = nodeX_(node);
      py[c] = nodeY_(node);
    }
    if (MLibCoordGeom::PointInPolygonTest(x, y, px, py)) return i;
  }
  return 0;
}

bool CTriangulate::GetZValue(double x, double y, double& z) const {
  const int32_t i = TriangleContainingPointInHull(x, y);
  if (i == 0) return false;
  std::array<int32_t, 3> v{};
  for (int32_t c = 0; c < 3; ++c) v[static_cast<std::size_t>(c)] = hullNodes_[static_cast<std::size_t>(3 * (i - 1) + c)];
  const auto unusable = [this](const std::array<int32_t, 3>& o) {
    const double x1 = nodeX_(o[0]), y1 = nodeY_(o[0]), x2 = nodeX_(o[1]), y2 = nodeY_(o[1]);
    const double x3 = nodeX_(o[2]), y3 = nodeY_(o[2]);
    return y1 == y3 || (x2 - x3) * (y1 - y3) - (x1 - x3) * (y2 - y3) == 0.0;
  };
  if (unusable(v)) {
    std::swap(v[0], v[1]);
    if (unusable(v)) {
      std::swap(v[0], v[2]);
      if (unusable(v)) std::swap(v[1], v[2]);
    }
  }
  const double x1 = nodeX_(v[0]), y1 = nodeY_(v[0]), z1 = nodeZ_(v[0]);
  const double x2 = nodeX_(v[1]), y2 = nodeY_(v[1]), z2 = nodeZ_(v[1]);
  const double x3 = nodeX_(v[2]), y3 = nodeY_(v[2]), z3 = nodeZ_(v[2]);
  const double d = (x2 - x3) * (y1 - y3) - (x1 - x3) * (y2 - y3);
  const double a = ((z2 - z3) * (y1 - y3) - (z1 - z3) * (y2 - y3)) / d;
  const double b = y1 == y3 ? 0.0 : ((z1 - z3) - (x1 - x3) * a) / (y1 - y3);
  z = a * x + b * y + (z1 - a * x1 - b * y1);
  return true;
}

void CTriangulate::Clear() {
  nodeCount_ = slotCount_ = triangleCount_ = hullTriangleCount_ = hullLineCount_ = 0;
  for (platform::DoubleArray* a : {&nodeX_, &nodeY_, &nodeZ_, &hullLineX_, &hullLineY_, &hullLineZ_}) a->ReDim({0, 0});
  for (platform::DoubleArray* a : {&triangleX_, &triangleY_, &triangleZ_, &hullTriangleX_, &hullTriangleY_,
                                   &hullTriangleZ_})
    a->ReDim({0, 0}, {0, 0});
  hullTriangleNodes_.ReDim({0, 0}, {0, 0});
  hullLineNodes_.ReDim({0, 0}, {0, 0});
  hullNodes_.clear();
}

}  // namespace bksurface
