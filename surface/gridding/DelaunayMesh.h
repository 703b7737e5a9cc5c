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

// Spreads the 16 low bits of x over the even bits of the result.
inline uint32_t SpreadBits(uint32_t x) {
  x &= 0xFFFFu;
  x = (x | (x << 8)) & 0x00FF00FFu;
  x = (x | (x << 4)) & 0x0F0F0F0Fu;
  x = (x | (x << 2)) & 0x33333333u;
  x = (x | (x << 1)) & 0x55555555u;
  return x;
}

// Position along a Hilbert curve over a 2^16 grid (x, y below 2^16): points close on the curve are
// close in the plane. The curve starts at (0, 0) and ends at (65535, 0). Evaluated
// without branches, all sixteen levels at once: each level's rotation and reflection are prefix
// scans over the bits from the top.
inline uint32_t HilbertKey(uint32_t x, uint32_t y) {
  uint32_t A = 0, B = 0, C = 0, D = 0;
  {
    const uint32_t a = x ^ y;
    const uint32_t b = 0xFFFFu ^ a;
    const uint32_t c = 0xFFFFu ^ (x | y);
    const uint32_t d = x & (y ^ 0xFFFFu);
    A = a | (b >> 1);
    B = (a >> 1) ^ a;
    C = ((c >> 1) ^ (b & (d >> 1))) ^ c;
    D = ((a & (c >> 1)) ^ (d >> 1)) ^ d;
  }
  for (const uint32_t shift : {2u, 4u}) {
    const uint32_t a = A, b = B, c = C, d = D;
    A = (a & (a >> shift)) ^ (b & (b >> shift));
    B = (a & (b >> shift)) ^ (b & ((a ^ b) >> shift));
    C ^= (a & (c >> shift)) ^ (b & (d >> shift));
    D ^= (b & (c >> shift)) ^ ((a ^ b) & (d >> shift));
  }
  {
    const uint32_t a = A, b = B, c = C, d = D;
    C ^= (a & (c >> 8)) ^ (b & (d >> 8));
    D ^= (b & (c >> 8)) ^ ((a ^ b) & (d >> 8));
  }
  const uint32_t a = C ^ (C >> 1);
  const uint32_t b = D ^ (D >> 1);
  const uint32_t i0 = x ^ y;
  const uint32_t i1 = b | (0xFFFFu ^ (i0 | a));
  return (SpreadBits(i1) << 1) | SpreadBits(i0);
}

// Sorts (key, value) pairs by key, pairs of equal key keeping their order: the order std::sort
// gives the pairs when the values ascend. Least significant digit first, three passes of 11 bits.
inline void SortByKey(std::vector<std::pair<uint32_t, int32_t>>& items) {
  if (items.size() < 256) {
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return;
  }
  std::vector<std::pair<uint32_t, int32_t>> other(items.size());
  for (uint32_t shift = 0; shift < 33; shift += 11) {
    std::array<uint32_t, 2048> count{};
    for (const auto& item : items) ++count[(item.first >> shift) & 2047u];
    uint32_t sum = 0;
    for (uint32_t& c : count) {
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (const auto& item : items) other[count[(item.first >> shift) & 2047u]++] = item;
    items.swap(other);
  }
}

// The nodes 1 to n along a Hilbert curve over the square that holds their working coordinates.
inline std::vector<int32_t> HilbertOrder(const Working& w) {
  const int32_t n = w.n;
  double lo = w.x[1], hi = w.x[1];
  for (int32_t k = 1; k <= n; ++k) {
    lo = std::min({lo, w.x[static_cast<std::size_t>(k)], w.y[static_cast<std::size_t>(k)]});
    hi = std::max({hi, w.x[static_cast<std::size_t>(k)], w.y[static_cast<std::size_t>(k)]});
  }
  const double scale = hi > lo ? 65535.0 / (hi - lo) : 0.0;
  std::vector<std::pair<uint32_t, int32_t>> keyed;
  keyed.reserve(static_cast<std::size_t>(n));
  for (int32_t k = 1; k <= n; ++k) {
    const auto gx = static_cast<uint32_t>((w.x[static_cast<std::size_t>(k)] - lo) * scale);
    const auto gy = static_cast<uint32_t>((w.y[static_cast<std::size_t>(k)] - lo) * scale);
    keyed.emplace_back(HilbertKey(std::min(gx, 65535u), std::min(gy, 65535u)), k);
  }
  SortByKey(keyed);
  std::vector<int32_t> order(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  return order;
}

// Delaunay triangulation of the working nodes and the control points by incremental insertion:
// nodes in a spatial order (a Hilbert curve unless the caller gives one), each located by walking
// from the last triangle made, its triangle split, then edges flipped until every circle is empty.
// Every decision is an exact-sign predicate. The same nodes in the same order always give the same
// triangles, numbered the same.
//
// Inside, the nodes are renumbered in insertion order with their coordinates side by side, so that
// the triangles made one after another read neighbouring memory, and each link names the
// neighbour's corner as well as the neighbour (4 t + corner), so that no triangle is searched for
// the way back.
class Mesh {
public:
  explicit Mesh(const Working& w) : Mesh(w, HilbertOrder(w)) {}

  // `order` holds every node 1 to n once, in the order of insertion.
  Mesh(const Working& w, const std::vector<int32_t>& order) {
    const int32_t n = w.n;
    pt_.resize(static_cast<std::size_t>(n) + 3);
    node_.resize(static_cast<std::size_t>(n) + 3);
    for (int32_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
      pt_[static_cast<std::size_t>(i)] = {w.x[k], w.y[k]};
      node_[static_cast<std::size_t>(i)] = static_cast<int32_t>(k);
    }
    for (int32_t c = 0; c < 3; ++c) {
      const auto k = static_cast<std::size_t>(n + 1 + c);
      pt_[static_cast<std::size_t>(n + c)] = {w.x[k], w.y[k]};
      node_[static_cast<std::size_t>(n + c)] = n + 1 + c;
    }
    faces_.reserve(static_cast<std::size_t>(2 * n + 1));
    faces_.push_back(Face{{n, n + 1, n + 2}, {-1, -1, -1}});
    for (int32_t i = 0; i < n; ++i) Insert(i);

    // The triangles in node numbers, each link to the neighbour alone, in place.
    for (Face& f : faces_)
      for (std::size_t k = 0; k < 3; ++k) {
        f.v[k] = node_[static_cast<std::size_t>(f.v[k])];
        f.nb[k] = f.nb[k] < 0 ? -1 : f.nb[k] >> 2;
      }
    pt_ = {};
    node_ = {};
  }

  const std::vector<Tri>& Triangles() const { return faces_; }

private:
  struct Point {
    double x, y;
  };
  // While the nodes go in: corners by inner number; nb[k] = 4 u + j for the neighbour u across the
  // edge opposite corner k, whose corner j faces this triangle; -1 outside the control triangle.
  using Face = Tri;

  double Orient(int32_t a, int32_t b, int32_t c) const {
    const Point& pa = pt_[static_cast<std::size_t>(a)];
    const Point& pb = pt_[static_cast<std::size_t>(b)];
    const Point& pc = pt_[static_cast<std::size_t>(c)];
    return Orient2d(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y);
  }

  Face& F(int32_t t) { return faces_[static_cast<std::size_t>(t)]; }

  // Edge k of t faces `link` (4 u + j, or -1): both ends written.
  void Link(int32_t t, int k, int32_t link) {
    F(t).nb[static_cast<std::size_t>(k)] = link;
    if (link >= 0) F(link >> 2).nb[static_cast<std::size_t>(link & 3)] = 4 * t + k;
  }

  // The triangle holding p, and how many of its edges p lies on (0 inside, 1 on an edge) with
  // the corner opposite that edge. The edge a step came in by is not tested again: p lies strictly
  // on its inner side.
  int32_t Locate(int32_t p, int& onEdges, int& edge) const {
    static constexpr int kEdge[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    int32_t t = last_;
    int start = 0, entry = -1;
    for (;;) {
      const Face& f = faces_[static_cast<std::size_t>(t)];
      int32_t across = -1;
      onEdges = 0;
      for (int k = 0; k < 3; ++k) {
        const int e = kEdge[start][k];
        if (e == entry) continue;
        const double o = Orient(f.v[static_cast<std::size_t>(Next(e))], f.v[static_cast<std::size_t>(Prev(e))], p);
        if (o < 0.0) {
          across = f.nb[static_cast<std::size_t>(e)];
          break;
        }
        if (o == 0.0) {
          ++onEdges;
          edge = e;
        }
      }
      if (across < 0) return t;
      t = across >> 2;
      entry = across & 3;
      start = start == 2 ? 0 : start + 1;  // vary the first edge tried, so the walk cannot cycle
    }
  }

  int32_t NewFace() {
    faces_.push_back(Face{{0, 0, 0}, {-1, -1, -1}});
    return static_cast<int32_t>(faces_.size()) - 1;
  }

  void Insert(int32_t p) {
    int onEdges = 0, edge = 0;
    const int32_t t = Locate(p, onEdges, edge);
    if (onEdges >= 2) {
      const Face& f = faces_[static_cast<std::size_t>(t)];
      int32_t other = f.v[0];
      for (int i = 0; i < 3; ++i)
        if (Orient(f.v[static_cast<std::size_t>(Next(i))], f.v[static_cast<std::size_t>(Prev(i))], p) != 0.0)
          other = f.v[static_cast<std::size_t>(i)];
      const int32_t a = node_[static_cast<std::size_t>(p)], b = node_[static_cast<std::size_t>(other)];
      platform::Raise(platform::err::kInvalidProcedureCall, kMeshSource,
                      "Input points " + std::to_string(std::min(a, b) - 1) + " and " +
                          std::to_string(std::max(a, b) - 1) + " coincide after the jitter");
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
    const Face old = F(t);
    const int32_t a = old.v[0], b = old.v[1], c = old.v[2];
    const int32_t t1 = NewFace(), t2 = NewFace();
    F(t).v = {p, b, c};
    F(t1).v = {p, c, a};
    F(t2).v = {p, a, b};
    Link(t, 0, old.nb[0]);
    Link(t1, 0, old.nb[1]);
    Link(t2, 0, old.nb[2]);
    Link(t, 1, 4 * t1 + 2);
    Link(t, 2, 4 * t2 + 1);
    Link(t1, 1, 4 * t2 + 2);
    stack_.push_back(t);
    stack_.push_back(t1);
    stack_.push_back(t2);
    last_ = t;
  }

  // p on the edge of t opposite corner e: t and its neighbour u across that edge become four.
  void SplitEdge(int32_t t, int e, int32_t p) {
    const Face tt = F(t);
    const int32_t a = tt.v[static_cast<std::size_t>(e)], b = tt.v[static_cast<std::size_t>(Next(e))];
    const int32_t c = tt.v[static_cast<std::size_t>(Prev(e))];
    const int32_t across = tt.nb[static_cast<std::size_t>(e)];
    if (across < 0) platform::Raise(platform::err::kInternalError, kMeshSource, "A node lies on the control triangle");
    const int32_t u = across >> 2;
    const int j = across & 3;
    const int32_t nbB = tt.nb[static_cast<std::size_t>(Next(e))];  // across c-a
    const int32_t nbC = tt.nb[static_cast<std::size_t>(Prev(e))];  // across a-b
    const Face uu = F(u);
    const int32_t d = uu.v[static_cast<std::size_t>(j)];
    // u = (d, c, b): across its corner c lies edge b-d, across b edge d-c.
    const int32_t nbUc = uu.nb[static_cast<std::size_t>(Next(j))];
    const int32_t nbUb = uu.nb[static_cast<std::size_t>(Prev(j))];
    const int32_t t1 = NewFace(), t3 = NewFace();
    const int32_t t0 = t, t2 = u;
    F(t0).v = {p, a, b};
    F(t1).v = {p, c, a};
    F(t2).v = {p, d, c};
    F(t3).v = {p, b, d};
    Link(t0, 0, nbC);
    Link(t1, 0, nbB);
    Link(t2, 0, nbUb);
    Link(t3, 0, nbUc);
    Link(t0, 1, 4 * t3 + 2);
    Link(t0, 2, 4 * t1 + 1);
    Link(t1, 2, 4 * t2 + 1);
    Link(t2, 2, 4 * t3 + 1);
    stack_.push_back(t0);
    stack_.push_back(t1);
    stack_.push_back(t2);
    stack_.push_back(t3);
    last_ = t0;
  }

  // Triangle t = (p, q, r) with the new node p at corner 0: flips edge q-r while the node d across
  // it lies inside the circle of t.
  void Legalise(int32_t t) {
    const Face tt = F(t);
    const int32_t across = tt.nb[0];
    if (across < 0) return;
    const int32_t u = across >> 2;
    const int j = across & 3;
    const Face uu = F(u);
    const int32_t p = tt.v[0], q = tt.v[1], r = tt.v[2], d = uu.v[static_cast<std::size_t>(j)];
    const Point &pp = pt_[static_cast<std::size_t>(p)], &pq = pt_[static_cast<std::size_t>(q)];
    const Point &pr = pt_[static_cast<std::size_t>(r)], &pd = pt_[static_cast<std::size_t>(d)];
    if (!(InCircle(pp.x, pp.y, pq.x, pq.y, pr.x, pr.y, pd.x, pd.y) > 0.0)) return;
    // u = (d, r, q): across r lies edge q-d, across q edge d-r.
    const int32_t nbUq = uu.nb[static_cast<std::size_t>(Next(j))];
    const int32_t nbUr = uu.nb[static_cast<std::size_t>(Prev(j))];
    const int32_t nbTr = tt.nb[1];  // across edge r-p
    F(t).v = {p, q, d};
    F(u).v = {p, d, r};
    Link(t, 0, nbUq);  // edge p-q (corner 2 of t) keeps its neighbour
    Link(u, 0, nbUr);
    Link(u, 1, nbTr);
    Link(t, 1, 4 * u + 2);
    stack_.push_back(t);
    stack_.push_back(u);
  }

  std::vector<Point> pt_;      // by inner number: nodes in insertion order, then the control points
  std::vector<int32_t> node_;  // node number of each inner number
  std::vector<Face> faces_;
  std::vector<int32_t> stack_;
  int32_t last_ = 0;
};

}  // namespace bksurface::delaunay
