// Helpers of the triangulation tests: point sets, an independent convex hull (monotone chain),
// the hull outline read back from a triangulation and triangle records.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "gridding/CTriangulate.h"
#include "platform/SafeArray.h"

namespace gridding_test {

struct PointSet {
  std::vector<double> x, y, z;
  int32_t Count() const { return static_cast<int32_t>(x.size()); }
  void Add(double px, double py, double pz = 0.0) {
    x.push_back(px);
    y.push_back(py);
    z.push_back(pz);
  }
  platform::DoubleArray X() const { return platform::DoubleArray::FromVector(x); }
  platform::DoubleArray Y() const { return platform::DoubleArray::FromVector(y); }
  platform::DoubleArray Z() const { return platform::DoubleArray::FromVector(z); }
};

/// n points uniform in a disc (disc true) or a square of size `scale` at (x0, y0), z a smooth surface.
inline PointSet RandomPoints(int n, unsigned seed, bool disc, double scale = 1.0, double x0 = 0.0, double y0 = 0.0) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  PointSet s;
  while (s.Count() < n) {
    const double u = unit(generator), v = unit(generator);
    if (disc && (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) > 0.25) continue;
    s.Add(x0 + scale * u, y0 + scale * v, u * u - 2.0 * v + 0.5 * u * v);
  }
  return s;
}

inline void Triangulate(bksurface::CTriangulate& t, const PointSet& s, double minRelativeArea = 2.2250738585072e-308) {
  t.SetInputData(s.Count(), s.X(), s.Y(), s.Z(), minRelativeArea);
}

/// Indices (from 1, as node numbers) of the convex hull's corners, strictly convex ones only.
inline std::set<int32_t> ConvexHullNodes(const PointSet& s) {
  std::vector<int32_t> order(static_cast<std::size_t>(s.Count()));
  for (int32_t i = 0; i < s.Count(); ++i) order[static_cast<std::size_t>(i)] = i;
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return s.x[a] < s.x[b] || (s.x[a] == s.x[b] && s.y[a] < s.y[b]);
  });
  const auto cross = [&](int32_t o, int32_t a, int32_t b) {
    return (s.x[a] - s.x[o]) * (s.y[b] - s.y[o]) - (s.y[a] - s.y[o]) * (s.x[b] - s.x[o]);
  };
  std::vector<int32_t> hull(2 * order.size());
  std::size_t k = 0;
  for (const int32_t p : order) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = order.size() - 1, lower = k + 1; i-- > 0;) {
    const int32_t p = order[i];
    while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  std::set<int32_t> nodes;
  for (std::size_t i = 0; i + 1 < k; ++i) nodes.insert(hull[i] + 1);
  return nodes;
}

/// The hull segments of a triangulation as node pairs.
inline std::vector<std::array<int32_t, 2>> HullSegments(const bksurface::CTriangulate& t) {
  int32_t count = 0;
  platform::LongArray nodes;
  t.GetHullLineAsNodes(count, nodes);
  std::vector<std::array<int32_t, 2>> segments;
  for (int32_t i = 1; i <= count; ++i) segments.push_back({nodes(i, 1), nodes(i, 2)});
  return segments;
}

/// Whether the segments form one closed loop through distinct nodes; the nodes of the loop.
inline bool SingleLoop(const std::vector<std::array<int32_t, 2>>& segments, std::set<int32_t>& nodes) {
  std::map<int32_t, std::vector<int32_t>> next;
  for (const auto& s : segments) {
    next[s[0]].push_back(s[1]);
    next[s[1]].push_back(s[0]);
  }
  nodes.clear();
  for (const auto& [node, ends] : next) {
    if (ends.size() != 2) return false;
    nodes.insert(node);
  }
  if (next.empty()) return false;
  // Walk the loop from its first node; it must visit every node once.
  int32_t previous = next.begin()->first, current = next.begin()->second[0];
  std::size_t steps = 1;
  while (current != next.begin()->first && steps <= next.size()) {
    const auto& ends = next[current];
    const int32_t following = ends[0] == previous ? ends[1] : ends[0];
    previous = current;
    current = following;
    ++steps;
  }
  return current == next.begin()->first && steps == next.size();
}

/// The output triangles as node triples read back through the hull-triangle nodes.
inline std::vector<std::array<int32_t, 3>> HullTriangles(const bksurface::CTriangulate& t) {
  int32_t count = 0;
  platform::LongArray nodes;
  t.GetHullTrianglesAsNodes(count, nodes);
  std::vector<std::array<int32_t, 3>> triangles;
  for (int32_t i = 1; i <= count; ++i) triangles.push_back({nodes(i, 1), nodes(i, 2), nodes(i, 3)});
  return triangles;
}

}  // namespace gridding_test
