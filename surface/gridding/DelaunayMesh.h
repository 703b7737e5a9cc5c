// Incremental Delaunay triangulation of a set of nodes and three control points around them, with
// exact-sign predicates: the mesh that the scattered-data triangulation and the natural-neighbour
// gridding both build on. Internal to the gridding code.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gridding/Predicates.h"
#include "platform/Error.h"

namespace bksurface::delaunay {

inline constexpr const char* kMeshSource = "bkSurface.CTriangulate";

// Working copy of one build: node k (1 to n) and the control points n + 1 to n + 3, index 0 unused.
struct Working {
  int32_t n = 0;
  std::vector<double> x, y;
};

// One triangle of the whole triangulation: corners counter-clockwise, and for each corner the
// triangle across the opposite edge (-1 outside the control triangle).
struct Tri {
  std::array<int32_t, 3> v;
  std::array<int32_t, 3> nb;
};

inline int Next(int i) { return i == 2 ? 0 : i + 1; }
inline int Prev(int i) { return i == 0 ? 2 : i - 1; }

// Position along a Hilbert curve over a 2^16 grid: points close on the curve are close in the plane.
inline uint64_t HilbertKey(uint32_t x, uint32_t y) {
  constexpr uint32_t kSide = 1u << 16;
  uint64_t d = 0;
  for (uint32_t s = kSide / 2; s > 0; s /= 2) {
    const uint32_t rx = (x & s) > 0 ? 1u : 0u;
    const uint32_t ry = (y & s) > 0 ? 1u : 0u;
    d += static_cast<uint64_t>(s) * s * ((3u * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = kSide - 1 - x;
        y = kSide - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

// Delaunay triangulation of the working nodes and the control points by incremental insertion:
// nodes in Hilbert order, each located by walking from the last triangle made, its triangle split,
// then edges flipped until every circle is empty. Every decision is an exact-sign predicate.
class Mesh {
public:
  explicit Mesh(const Working& w) : w_(w) {
    const int32_t n = w.n;
    tris_.reserve(static_cast<std::size_t>(2 * n + 1));
    tris_.push_back(Tri{{n + 1, n + 2, n + 3}, {-1, -1, -1}});
    std::vector<std::pair<uint64_t, int32_t>> order;
    order.reserve(static_cast<std::size_t>(n));
    double lo = w.x[1], hi = w.x[1];
    for (int32_t k = 1; k <= n; ++k) {
      lo = std::min({lo, w.x[static_cast<std::size_t>(k)], w.y[static_cast<std::size_t>(k)]});
      hi = std::max({hi, w.x[static_cast<std::size_t>(k)], w.y[static_cast<std::size_t>(k)]});
    }
    const double scale = hi > lo ? 65535.0 / (hi - lo) : 0.0;
    for (int32_t k = 1; k <= n; ++k) {
      const auto gx = static_cast<uint32_t>((w.x[static_cast<std::size_t>(k)] - lo) * scale);
      const auto gy = static_cast<uint32_t>((w.y[static_cast<std::size_t>(k)] - lo) * scale);
      order.emplace_back(HilbertKey(std::min(gx, 65535u), std::min(gy, 65535u)), k);
    }
    std::sort(order.begin(), order.end());
    for (const auto& entry : order) Insert(entry.second);
  }

  const std::vector<Tri>& Triangles() const { return tris_; }

private:
  double Orient(int32_t a, int32_t b, int32_t c) const {
    return Orient2d(w_.x[static_cast<std::size_t>(a)], w_.y[static_cast<std::size_t>(a)],
                    w_.x[static_cast<std::size_t>(b)], w_.y[static_cast<std::size_t>(b)],
                    w_.x[static_cast<std::size_t>(c)], w_.y[static_cast<std::size_t>(c)]);
  }

  // The triangle holding node p, and how many of its edges p lies on (0 inside, 1 on an edge) with
  // the corner opposite that edge.
  int32_t Locate(int32_t p, int& onEdges, int& edge) const {
    int32_t t = last_;
    int start = 0;
    for (;;) {
      const Tri& tri = tris_[static_cast<std::size_t>(t)];
      int32_t across = -1;
      onEdges = 0;
      for (int k = 0; k < 3; ++k) {
        const int e = (start + k) % 3;
        const double o = Orient(tri.v[static_cast<std::size_t>(Next(e))], tri.v[static_cast<std::size_t>(Prev(e))], p);
        if (o < 0.0) {
          across = tri.nb[static_cast<std::size_t>(e)];
          break;
        }
        if (o == 0.0) {
          ++onEdges;
          edge = e;
        }
      }
      if (across < 0) return t;
      t = across;
      start = start == 2 ? 0 : start + 1;  // vary the first edge tried, so the walk cannot cycle
    }
  }

  // In triangle t, the corner index whose opposite neighbour is `other`.
  int IndexOfNeighbour(int32_t t, int32_t other) const {
    const Tri& tri = tris_[static_cast<std::size_t>(t)];
    for (int i = 0; i < 3; ++i)
      if (tri.nb[static_cast<std::size_t>(i)] == other) return i;
    return -1;
  }

  // The corner of u that faces t across their shared edge.
  int FacingCorner(int32_t u, int32_t t) const {
    const int j = IndexOfNeighbour(u, t);
    if (j < 0) platform::Raise(platform::err::kInternalError, kMeshSource, "Triangle links are inconsistent");
    return j;
  }

  void Relink(int32_t t, int32_t from, int32_t to) {
    if (t < 0) return;
    const int i = IndexOfNeighbour(t, from);
    if (i >= 0) tris_[static_cast<std::size_t>(t)].nb[static_cast<std::size_t>(i)] = to;
  }

  int32_t NewTriangle() {
    tris_.push_back(Tri{{0, 0, 0}, {-1, -1, -1}});
    return static_cast<int32_t>(tris_.size()) - 1;
  }

  void Insert(int32_t p) {
    int onEdges = 0, edge = 0;
    const int32_t t = Locate(p, onEdges, edge);
    if (onEdges >= 2) {
      const Tri& tri = tris_[static_cast<std::size_t>(t)];
      int32_t other = tri.v[0];
      for (int i = 0; i < 3; ++i)
        if (Orient(tri.v[static_cast<std::size_t>(Next(i))], tri.v[static_cast<std::size_t>(Prev(i))], p) != 0.0)
          other = tri.v[static_cast<std::size_t>(i)];
      platform::Raise(platform::err::kInvalidProcedureCall, kMeshSource, "Input points " + std::to_string(std::min(p, other) - 1) + " and " + std::to_string(std::max(p, other) - 1) +
             " coincide after the jitter");
    }
    stack_.clear();
    if (onEdges == 1) {
      SplitEdge(t, edge, p);
    } else {
      SplitTriangle(t, p);
    }
    while (!stack_.empty()) {
      const int32_t s = stack_.back();
      stack_.pop_back();
      Legalise(s);
    }
  }

  // p inside t = (a, b, c): three triangles (p, b, c), (p, c, a), (p, a, b).
  void SplitTriangle(int32_t t, int32_t p) {
    const Tri old = tris_[static_cast<std::size_t>(t)];
    const int32_t a = old.v[0], b = old.v[1], c = old.v[2];
    const int32_t na = old.nb[0], nb = old.nb[1], nc = old.nb[2];
    const int32_t t1 = NewTriangle(), t2 = NewTriangle();
    tris_[static_cast<std::size_t>(t)] = Tri{{p, b, c}, {na, t1, t2}};
    tris_[static_cast<std::size_t>(t1)] = Tri{{p, c, a}, {nb, t2, t}};
    tris_[static_cast<std::size_t>(t2)] = Tri{{p, a, b}, {nc, t, t1}};
    Relink(nb, t, t1);
    Relink(nc, t, t2);
    stack_.insert(stack_.end(), {t, t1, t2});
    last_ = t;
  }

  // p on the edge of t opposite corner e: t and its neighbour u across that edge become four.
  void SplitEdge(int32_t t, int e, int32_t p) {
    const Tri tt = tris_[static_cast<std::size_t>(t)];
    const int32_t a = tt.v[static_cast<std::size_t>(e)], b = tt.v[static_cast<std::size_t>(Next(e))];
    const int32_t c = tt.v[static_cast<std::size_t>(Prev(e))];
    const int32_t u = tt.nb[static_cast<std::size_t>(e)];
    const int32_t nbB = tt.nb[static_cast<std::size_t>(Next(e))];  // across c-a
    const int32_t nbC = tt.nb[static_cast<std::size_t>(Prev(e))];  // across a-b
    const Tri uu = tris_[static_cast<std::size_t>(u)];
    const int j = FacingCorner(u, t);
    const int32_t d = uu.v[static_cast<std::size_t>(j)];
    // u = (d, c, b): across its corner c lies edge b-d, across b edge d-c.
    const int32_t nbUc = uu.nb[static_cast<std::size_t>(Next(j))];
    const int32_t nbUb = uu.nb[static_cast<std::size_t>(Prev(j))];
    const int32_t t1 = NewTriangle(), t3 = NewTriangle();
    const int32_t t0 = t, t2 = u;
    tris_[static_cast<std::size_t>(t0)] = Tri{{p, a, b}, {nbC, t3, t1}};
    tris_[static_cast<std::size_t>(t1)] = Tri{{p, c, a}, {nbB, t0, t2}};
    tris_[static_cast<std::size_t>(t2)] = Tri{{p, d, c}, {nbUb, t1, t3}};
    tris_[static_cast<std::size_t>(t3)] = Tri{{p, b, d}, {nbUc, t2, t0}};
    Relink(nbB, t, t1);
    Relink(nbUc, u, t3);
    stack_.insert(stack_.end(), {t0, t1, t2, t3});
    last_ = t0;
  }

  // Triangle t = (p, q, r) with the new node p at corner 0: flips edge q-r while the node d across
  // it lies inside the circle of t.
  void Legalise(int32_t t) {
    const Tri tt = tris_[static_cast<std::size_t>(t)];
    const int32_t u = tt.nb[0];
    if (u < 0) return;
    const int j = FacingCorner(u, t);
    const Tri uu = tris_[static_cast<std::size_t>(u)];
    const int32_t p = tt.v[0], q = tt.v[1], r = tt.v[2], d = uu.v[static_cast<std::size_t>(j)];
    const auto X = [this](int32_t k) { return w_.x[static_cast<std::size_t>(k)]; };
    const auto Y = [this](int32_t k) { return w_.y[static_cast<std::size_t>(k)]; };
    if (!(InCircle(X(p), Y(p), X(q), Y(q), X(r), Y(r), X(d), Y(d)) > 0.0)) return;
    // u = (d, r, q): across r lies edge q-d, across q edge d-r.
    const int32_t nbUq = uu.nb[static_cast<std::size_t>(Next(j))];
    const int32_t nbUr = uu.nb[static_cast<std::size_t>(Prev(j))];
    const int32_t nbTr = tt.nb[1];  // across edge r-p
    const int32_t nbTq = tt.nb[2];  // across edge p-q
    tris_[static_cast<std::size_t>(t)] = Tri{{p, q, d}, {nbUq, u, nbTq}};
    tris_[static_cast<std::size_t>(u)] = Tri{{p, d, r}, {nbUr, nbTr, t}};
    Relink(nbUq, u, t);
    Relink(nbTr, t, u);
    stack_.push_back(t);
    stack_.push_back(u);
  }

  const Working& w_;
  std::vector<Tri> tris_;
  std::vector<int32_t> stack_;
  int32_t last_ = 0;
};


}  // namespace bksurface::delaunay
