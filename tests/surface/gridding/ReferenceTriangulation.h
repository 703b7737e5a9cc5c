// An independent, deliberately plain triangulation for the tests: the same jittered, normalised
// working points and control points as the surface's triangulation, triangulated by Bowyer-Watson
// insertion in input order with every triangle's circumcircle tested against every new point.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "TriangulationTestSupport.h"
#include "platform/Random.h"

namespace gridding_test {

// Node numbers are 1-based positions in the point set. Ascending order inside each entry makes two
// results comparable as sets, whatever order or orientation the triangles were built in.
struct ReferenceResult {
  std::set<std::array<int32_t, 3>> triangles;  // inner triangles, nodes ascending
  std::set<std::array<int32_t, 2>> hullEdges;  // data-to-data edges beside a control point, ascending
};

// Needs at least one point and a nonzero extent in both x and y, since the coordinates are divided
// by the ranges. Slot 0 of the working arrays stays unused.
inline ReferenceResult ReferenceTriangulation(const PointSet& s) {
  const int32_t n = s.Count();
  const auto [xLo, xHi] = std::minmax_element(s.x.begin(), s.x.end());
  const auto [yLo, yHi] = std::minmax_element(s.y.begin(), s.y.end());
  const double xMin = *xLo, xRange = *xHi - *xLo, yMin = *yLo, yRange = *yHi - *yLo;
  std::vector<double> wx(static_cast<std::size_t>(n) + 4), wy(static_cast<std::size_t>(n) + 4);
  platform::RandomSequence random;
  // Restarting gives the same jitter on every call. Each point takes two draws, x before y, so
  // that order is part of the result.
  random.Restart();
  for (int32_t k = 1; k <= n; ++k) {
    double x = s.x[static_cast<std::size_t>(k - 1)], y = s.y[static_cast<std::size_t>(k - 1)];
    // A draw of 0.75 on a range of 10 shifts x by 0.25 * 10 / 100000 = 0.000025. The ranges
    // predate the jitter, so a scaled coordinate can fall slightly outside 0 to 1.
    x += (random.Next() - 0.5) * xRange / 100000.0;
    y += (random.Next() - 0.5) * yRange / 100000.0;
    wx[static_cast<std::size_t>(k)] = (x - xMin) / xRange;
    wy[static_cast<std::size_t>(k)] = (y - yMin) / yRange;
  }
  // The long side of this control triangle is x + y = 4, while the unit square reaches only x + y
  // = 2, so the data lie well inside.
  wx[static_cast<std::size_t>(n + 1)] = -1, wy[static_cast<std::size_t>(n + 1)] = -1;
  wx[static_cast<std::size_t>(n + 2)] = 5, wy[static_cast<std::size_t>(n + 2)] = -1;
  wx[static_cast<std::size_t>(n + 3)] = -1, wy[static_cast<std::size_t>(n + 3)] = 5;

  struct Triangle {
    std::array<int32_t, 3> v;
    double cx, cy, r2;
  };
  // Works relative to a, and the sign of d cancels, so vertex order is free; collinear vertices
  // would make d zero. For (0,0), (1,0), (0,1): d = 2, centre (0.5, 0.5), squared radius 0.5.
  const auto circle = [&](int32_t a, int32_t b, int32_t c) {
    const double ax = wx[a], ay = wy[a];
    const double bx = wx[b] - ax, by = wy[b] - ay, cx = wx[c] - ax, cy = wy[c] - ay;
    const double d = 2.0 * (bx * cy - by * cx);
    const double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
    const double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
    return Triangle{{a, b, c}, ax + ux, ay + uy, ux * ux + uy * uy};
  };
  // The huge squared radius replaces a real circle, so the first point is sure to open this
  // triangle.
  std::vector<Triangle> triangles{Triangle{{n + 1, n + 2, n + 3}, 0.0, 0.0, 1e37}};
  for (int32_t p = 1; p <= n; ++p) {
    std::vector<std::array<int32_t, 2>> boundary;
    std::vector<Triangle> kept;
    for (const Triangle& t : triangles) {
      const double dx = wx[p] - t.cx, dy = wy[p] - t.cy;
      if (dx * dx + dy * dy <= t.r2) {
        for (int e = 0; e < 3; ++e) {
          std::array<int32_t, 2> edge = {t.v[e], t.v[(e + 1) % 3]};
          std::sort(edge.begin(), edge.end());
          // An edge shared by two removed triangles turns up twice and cancels. Removing {1,2,3}
          // and {2,3,4} drops 2-3 and leaves four outline edges, each of which is joined to p
          // below.
          const auto found = std::find(boundary.begin(), boundary.end(), edge);
          if (found != boundary.end()) {
            boundary.erase(found);
          } else {
            boundary.push_back(edge);
          }
        }
      } else {
        kept.push_back(t);
      }
    }
    for (const auto& edge : boundary) kept.push_back(circle(edge[0], edge[1], p));
    triangles.swap(kept);
  }
  ReferenceResult result;
  for (const Triangle& t : triangles) {
    std::array<int32_t, 3> v = t.v;
    // Control nodes are numbered above n, so sorting puts them last. With n = 10, {3,7,12} yields
    // hull edge 3-7, and {3,11,12} yields nothing.
    std::sort(v.begin(), v.end());
    if (v[2] <= n) {
      result.triangles.insert(v);
    } else if (v[1] <= n) {
      result.hullEdges.insert({v[0], v[1]});
    }
  }
  return result;
}

}  // namespace gridding_test
