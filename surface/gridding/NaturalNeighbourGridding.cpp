// Natural-neighbour gridding: Sibson coordinates from the Delaunay cavity of each node.
#include "gridding/NaturalNeighbourGridding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "gridding/DelaunayMesh.h"
#include "gridding/Predicates.h"

namespace bksurface {

namespace {

using delaunay::Mesh;
using delaunay::Next;
using delaunay::Prev;
using delaunay::Tri;
using delaunay::Working;

constexpr int32_t kMaxNodesPerAxis = 32767;
// A node this close to a data point (in box-scaled coordinates) takes the point's value.
constexpr double kSamePoint = 1e-12;

struct Point {
  double x, y;
};

// Centre of the circle through the origin, a and b; the two must not lie in line with the origin.
Point CentreWithOrigin(Point a, Point b) noexcept {
  const double d = 2.0 * (a.x * b.y - a.y * b.x);
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y;
  return Point{(b.y * a2 - a.y * b2) / d, (a.x * b2 - b.x * a2) / d};
}

// Sibson's interpolant over the Delaunay triangulation of the points, in coordinates scaled to the
// points' bounding box (the unit square).
class SibsonSurface {
public:
  // False when the points span no triangle.
  bool Build(const double* x, const double* y, const double* z, int32_t n) {
    double xMin = x[0], xMax = x[0], yMin = y[0], yMax = y[0];
    for (int32_t i = 1; i < n; ++i) {
      xMin = std::min(xMin, x[i]);
      xMax = std::max(xMax, x[i]);
      yMin = std::min(yMin, y[i]);
      yMax = std::max(yMax, y[i]);
    }
    x0_ = xMin;
    y0_ = yMin;
    sx_ = xMax - xMin;
    sy_ = yMax - yMin;
    if (!(sx_ > 0.0 && sy_ > 0.0 && std::isfinite(sx_) && std::isfinite(sy_))) return false;
    // Points with the same scaled (x, y) as an earlier one are dropped.
    std::vector<int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    const auto u = [&](int32_t i) { return (x[i] - x0_) / sx_; };
    const auto v = [&](int32_t i) { return (y[i] - y0_) / sy_; };
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      if (u(a) != u(b)) return u(a) < u(b);
      if (v(a) != v(b)) return v(a) < v(b);
      return a < b;
    });
    std::vector<int32_t> kept;
    kept.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
      if (k == 0 || u(order[k]) != u(order[k - 1]) || v(order[k]) != v(order[k - 1])) kept.push_back(order[k]);
    std::sort(kept.begin(), kept.end());
    if (kept.size() < 3) return false;
    const auto m = static_cast<int32_t>(kept.size());
    w_.n = m;
    w_.x.assign(static_cast<std::size_t>(m) + 4, 0.0);
    w_.y.assign(static_cast<std::size_t>(m) + 4, 0.0);
    z_.assign(static_cast<std::size_t>(m) + 4, 0.0);
    for (int32_t k = 1; k <= m; ++k) {
      const int32_t i = kept[static_cast<std::size_t>(k - 1)];
      w_.x[static_cast<std::size_t>(k)] = u(i);
      w_.y[static_cast<std::size_t>(k)] = v(i);
      z_[static_cast<std::size_t>(k)] = z[i];
    }
    // Control points far out, so that the triangles free of them are the Delaunay triangles of the
    // points themselves in all but the flattest slivers along the border.
    const double cx[3] = {-1.0e4, 3.0e4, -1.0e4}, cy[3] = {-1.0e4, -1.0e4, 3.0e4};
    for (int c = 0; c < 3; ++c) {
      w_.x[static_cast<std::size_t>(m + 1 + c)] = cx[c];
      w_.y[static_cast<std::size_t>(m + 1 + c)] = cy[c];
    }
    mesh_ = std::make_unique<Mesh>(w_);
    const std::vector<Tri>& tris = mesh_->Triangles();
    inner_.assign(tris.size(), 0);
    bool any = false;
    for (std::size_t t = 0; t < tris.size(); ++t) {
      inner_[t] = tris[t].v[0] <= m && tris[t].v[1] <= m && tris[t].v[2] <= m;
      any = any || inner_[t];
    }
    if (!any) return false;
    for (std::size_t t = 0; t < tris.size(); ++t) {
      if (!inner_[t]) continue;
      for (int k = 0; k < 3; ++k) {
        const int32_t nb = tris[t].nb[static_cast<std::size_t>(k)];
        if (nb < 0 || !inner_[static_cast<std::size_t>(nb)])
          border_.push_back({tris[t].v[static_cast<std::size_t>(Next(k))], tris[t].v[static_cast<std::size_t>(Prev(k))]});
      }
      if (start_ < 0) start_ = static_cast<int32_t>(t);
    }
    stamp_.assign(tris.size(), -1);
    centre_.assign(tris.size(), Point{0, 0});
    return true;
  }

  // The value at (x, y) [user units]; `inside` tells whether the point lies in the hull.
  double Estimate(double x, double y, bool& inside) {
    const Point q{(x - x0_) / sx_, (y - y0_) / sy_};
    inside = false;
    if (!(q.x >= -1e-9 && q.x <= 1.0 + 1e-9 && q.y >= -1e-9 && q.y <= 1.0 + 1e-9)) return 0.0;
    const int32_t t = Locate(q);
    if (t < 0 || !inner_[static_cast<std::size_t>(t)]) return 0.0;
    inside = true;
    return Sibson(q, t);
  }

  // The value at the nearest point of the hull's border.
  double Border(double x, double y) const {
    const Point q{(x - x0_) / sx_, (y - y0_) / sy_};
    double best = INFINITY, value = 0.0;
    for (const auto& e : border_) {
      const Point a = P(e[0]), b = P(e[1]);
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double len2 = dx * dx + dy * dy;
      double s = len2 > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0.0;
      s = std::clamp(s, 0.0, 1.0);
      const double px = a.x + s * dx - q.x, py = a.y + s * dy - q.y;
      const double d2 = px * px + py * py;
      if (d2 < best) {
        best = d2;
        value = Z(e[0]) + s * (Z(e[1]) - Z(e[0]));
      }
    }
    return value;
  }

private:
  Point P(int32_t k) const { return Point{w_.x[static_cast<std::size_t>(k)], w_.y[static_cast<std::size_t>(k)]}; }
  double Z(int32_t k) const { return z_[static_cast<std::size_t>(k)]; }
  double Orient(int32_t a, int32_t b, Point q) const {
    const Point pa = P(a), pb = P(b);
    return Orient2d(pa.x, pa.y, pb.x, pb.y, q.x, q.y);
  }

  // The triangle holding q (its border included) by walking from the last one found; -1 outside the
  // control triangle.
  int32_t Locate(Point q) {
    const std::vector<Tri>& tris = mesh_->Triangles();
    int32_t t = last_ >= 0 ? last_ : start_;
    int first = 0;
    for (std::size_t guard = 0; guard < 4 * tris.size() + 16; ++guard) {
      const Tri& tri = tris[static_cast<std::size_t>(t)];
      int32_t across = -2;
      for (int k = 0; k < 3; ++k) {
        const int e = (first + k) % 3;
        if (Orient(tri.v[static_cast<std::size_t>(Next(e))], tri.v[static_cast<std::size_t>(Prev(e))], q) < 0.0) {
          across = tri.nb[static_cast<std::size_t>(e)];
          break;
        }
      }
      if (across == -2) return last_ = t;
      if (across < 0) return -1;
      t = across;
      first = first == 2 ? 0 : first + 1;
    }
    return -1;
  }

  bool InCavity(int32_t t) const { return t >= 0 && stamp_[static_cast<std::size_t>(t)] == query_; }

  double Sibson(Point q, int32_t t0) {
    const std::vector<Tri>& tris = mesh_->Triangles();
    const Tri& t0v = tris[static_cast<std::size_t>(t0)];
    for (int k = 0; k < 3; ++k) {
      const Point p = P(t0v.v[static_cast<std::size_t>(k)]);
      if (std::fabs(p.x - q.x) < kSamePoint && std::fabs(p.y - q.y) < kSamePoint) return Z(t0v.v[static_cast<std::size_t>(k)]);
    }
    // The cavity: the triangles whose circle holds q strictly, grown from the one that holds q.
    ++query_;
    cavity_.clear();
    const auto inCircle = [&](int32_t t) {
      const Tri& tri = tris[static_cast<std::size_t>(t)];
      const Point a = P(tri.v[0]), b = P(tri.v[1]), c = P(tri.v[2]);
      return InCircle(a.x, a.y, b.x, b.y, c.x, c.y, q.x, q.y) > 0.0;
    };
    if (!inCircle(t0)) return Linear(q, t0);
    stamp_[static_cast<std::size_t>(t0)] = query_;
    cavity_.push_back(t0);
    for (std::size_t i = 0; i < cavity_.size(); ++i) {
      const Tri& tri = tris[static_cast<std::size_t>(cavity_[i])];
      for (int k = 0; k < 3; ++k) {
        const int32_t nb = tri.nb[static_cast<std::size_t>(k)];
        if (nb < 0 || !inner_[static_cast<std::size_t>(nb)] || InCavity(nb)) continue;
        if (!inCircle(nb)) continue;
        stamp_[static_cast<std::size_t>(nb)] = query_;
        cavity_.push_back(nb);
      }
    }
    // Centres of the cavity's circles, relative to q; q on the hull's border interpolates along it.
    for (const int32_t t : cavity_) {
      const Tri& tri = tris[static_cast<std::size_t>(t)];
      const Point a = P(tri.v[0]), b = P(tri.v[1]), c = P(tri.v[2]);
      const Point ra{a.x - q.x, a.y - q.y};
      const Point cc = CentreWithOrigin(Point{b.x - a.x, b.y - a.y}, Point{c.x - a.x, c.y - a.y});
      centre_[static_cast<std::size_t>(t)] = Point{ra.x + cc.x, ra.y + cc.y};
      for (int k = 0; k < 3; ++k) {
        const int32_t nb = tri.nb[static_cast<std::size_t>(k)];
        if (nb >= 0 && inner_[static_cast<std::size_t>(nb)]) continue;
        const int32_t va = tri.v[static_cast<std::size_t>(Next(k))], vb = tri.v[static_cast<std::size_t>(Prev(k))];
        if (Orient(va, vb, q) == 0.0) {
          const Point pa = P(va), pb = P(vb);
          const double len2 = (pb.x - pa.x) * (pb.x - pa.x) + (pb.y - pa.y) * (pb.y - pa.y);
          const double s = ((q.x - pa.x) * (pb.x - pa.x) + (q.y - pa.y) * (pb.y - pa.y)) / len2;
          return Z(va) + s * (Z(vb) - Z(va));
        }
      }
    }
    // Each natural neighbour v: the part of q's new cell taken from v's old cell, bounded by the
    // centres of the new circles through q on the two border edges at v and, between them, the
    // centres of the cavity's circles around v.
    const auto rel = [&](int32_t k) {
      const Point p = P(k);
      return Point{p.x - q.x, p.y - q.y};
    };
    double sumArea = 0.0, sumValue = 0.0;
    for (const int32_t t1 : cavity_) {
      for (int k1 = 0; k1 < 3; ++k1) {
        const Tri& first = tris[static_cast<std::size_t>(t1)];
        if (InCavity(first.nb[static_cast<std::size_t>(k1)])) continue;
        // A border edge v -> w of the cavity (counter-clockwise).
        const int32_t v = first.v[static_cast<std::size_t>(Next(k1))], w = first.v[static_cast<std::size_t>(Prev(k1))];
        const Point gOut = CentreWithOrigin(rel(v), rel(w));
        double area = 0.0;
        Point last = gOut;
        const auto add = [&](Point p) {
          area += last.x * p.y - p.x * last.y;
          last = p;
        };
        int32_t t = t1;
        Point gIn{0, 0};
        for (std::size_t guard = 0; guard <= cavity_.size(); ++guard) {
          const Tri& tri = tris[static_cast<std::size_t>(t)];
          const int iv = tri.v[0] == v ? 0 : (tri.v[1] == v ? 1 : 2);
          add(centre_[static_cast<std::size_t>(t)]);
          const int32_t nb = tri.nb[static_cast<std::size_t>(Next(iv))];
          if (InCavity(nb)) {
            t = nb;
            continue;
          }
          gIn = CentreWithOrigin(rel(tri.v[static_cast<std::size_t>(Prev(iv))]), rel(v));
          break;
        }
        add(gIn);
        add(gOut);
        sumArea += area;
        sumValue += area * Z(v);
      }
    }
    if (!(sumArea != 0.0) || !std::isfinite(sumValue / sumArea)) return Linear(q, t0);
    return sumValue / sumArea;
  }

  // The plane of triangle t at q.
  double Linear(Point q, int32_t t) const {
    const Tri& tri = mesh_->Triangles()[static_cast<std::size_t>(t)];
    const Point a = P(tri.v[0]), b = P(tri.v[1]), c = P(tri.v[2]);
    const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    const double l1 = ((q.x - a.x) * (c.y - a.y) - (c.x - a.x) * (q.y - a.y)) / d;
    const double l2 = ((b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y)) / d;
    return (1.0 - l1 - l2) * Z(tri.v[0]) + l1 * Z(tri.v[1]) + l2 * Z(tri.v[2]);
  }

  Working w_;
  std::vector<double> z_;
  double x0_ = 0, y0_ = 0, sx_ = 1, sy_ = 1;
  std::unique_ptr<Mesh> mesh_;
  std::vector<char> inner_;
  std::vector<std::array<int32_t, 2>> border_;
  int32_t start_ = -1, last_ = -1;
  std::vector<int32_t> stamp_;
  int32_t query_ = 0;
  std::vector<int32_t> cavity_;
  std::vector<Point> centre_;
};

}  // namespace

int32_t NNGRIDR(const NNGridROptions* options, const double* x, const double* y, const double* z, int32_t n,
                void* work, platform::DoubleArray* outX, platform::DoubleArray* outY, platform::DoubleArray* outZ,
                platform::DoubleArray* extra1, platform::DoubleArray* extra2) noexcept {
  if (!options || !x || !y || !z || n < 1 || !outX || !outY || !outZ) return kNNGridRBadArguments;
  const NNGridROptions& o = *options;
  const int32_t nx = o.NodesX, ny = o.NodesY;
  if (nx < 1 || ny < 1 || nx > kMaxNodesPerAxis || ny > kMaxNodesPerAxis) return kNNGridRBadArguments;
  for (const double v : {o.XMin, o.XMax, o.YMin, o.YMax, o.Floor})
    if (!std::isfinite(v)) return kNNGridRBadArguments;
  for (int32_t i = 0; i < n; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !std::isfinite(z[i])) return kNNGridRBadArguments;
  try {
    SibsonSurface surface;
    if (n < 3 || !surface.Build(x, y, z, n)) return kNNGridRNotTriangulable;
    const auto count = static_cast<int32_t>(static_cast<int64_t>(nx) * ny);
    platform::DoubleArray gx(platform::Bounds{0, count - 1}), gy(platform::Bounds{0, count - 1}),
        gz(platform::Bounds{0, count - 1});
    const double dx = nx > 1 ? (o.XMax - o.XMin) / (nx - 1) : 0.0, dy = ny > 1 ? (o.YMax - o.YMin) / (ny - 1) : 0.0;
    for (int32_t iy = 0; iy < ny; ++iy) {
      const double py = iy + 1 == ny && ny > 1 ? o.YMax : o.YMin + iy * dy;
      for (int32_t ix = 0; ix < nx; ++ix) {
        const double px = ix + 1 == nx && nx > 1 ? o.XMax : o.XMin + ix * dx;
        bool inside = false;
        double value = surface.Estimate(px, py, inside);
        if (!inside) value = o.Extrap != 0 ? surface.Border(px, py) : 0.0;
        if (o.NonNeg != 0 && value < 0.0) value = 0.0;
        if (o.ClipToFloor != 0 && value < o.Floor) value = o.Floor;
        const int32_t k = iy * nx + ix;
        gx(k) = px;
        gy(k) = py;
        gz(k) = value;
      }
    }
    *outX = std::move(gx);
    *outY = std::move(gy);
    *outZ = std::move(gz);
    (void)work;
    (void)extra1;
    (void)extra2;
    return kNNGridROk;
  } catch (const std::bad_alloc&) {
    return kNNGridROutOfMemory;
  } catch (...) {
    return kNNGridRNotTriangulable;
  }
}

}  // namespace bksurface
