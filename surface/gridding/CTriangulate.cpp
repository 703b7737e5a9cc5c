// Scattered-data triangulation.
#include "gridding/CTriangulate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "gridding/DelaunayMesh.h"
#include "gridding/MLibCoordGeom.h"
#include "gridding/Predicates.h"
#include "gridding/SpatialOrder.h"
#include "platform/Error.h"
#include "platform/Random.h"

namespace bksurface {

using delaunay::FirstRepeatedPair;
using delaunay::Mesh;
using delaunay::Next;
using delaunay::Prev;
using delaunay::SortAndFindRepeats;
using delaunay::SpatialOrder;
using delaunay::Tri;
using delaunay::Working;

namespace {

// Triangulates scattered points, trims flat triangles from the outline and answers height queries
// on the result. SetInputData does the whole build in a local Result and hands it to Commit last,
// so a refused input leaves the earlier triangulation standing. The mesh is made from normalised,
// slightly shifted copies of the points, while everything handed out uses the caller's own
// coordinates. Nodes and list positions count from 1, which leaves 0 to mean none. The getters
// copy the tables out, and GetZValue finds its triangle through a cell index built at the first
// query after a build.
constexpr const char* kSource = "bkSurface.CTriangulate";
constexpr double kLargest = 1.79769313486231e308;
constexpr double kEqual = MLibCoordGeom::kEpsilon;

[[noreturn]] void Refuse(const std::string& description) {
  platform::Raise(platform::err::kInvalidProcedureCall, kSource, description);
}

// Squared radius of the circle through a, b and p in working coordinates; infinite for three
// points the formula sees in line.
double CircumradiusSquared(const Working& w, int32_t a, int32_t b, int32_t p) {
  const auto X = [&w](int32_t k) { return w.x[static_cast<std::size_t>(k)]; };
  const auto Y = [&w](int32_t k) { return w.y[static_cast<std::size_t>(k)]; };
  const double xp = X(p), yp = Y(p);
  const double c11 = X(a) - xp, c12 = Y(a) - yp;
  const double c13 = (xp + X(a)) * c11 / 2.0 + (yp + Y(a)) * c12 / 2.0;
  const double c21 = X(b) - xp, c22 = Y(b) - yp;
  const double c23 = (xp + X(b)) * c21 / 2.0 + (yp + Y(b)) * c22 / 2.0;
  const double det = c11 * c22 - c21 * c12;
  if (det == 0.0) return std::numeric_limits<double>::infinity();
  const double cx = (c22 * c13 - c12 * c23) / det;
  const double cy = (c11 * c23 - c21 * c13) / det;
  return (xp - cx) * (xp - cx) + (yp - cy) * (yp - cy);
}

}  // namespace

// Holds a build until it is complete. During the build hullNodes contains all inner triangles; the
// cleaning later compacts it to the surviving ones.
struct CTriangulate::Result {
  int32_t nodeCount = 0, slotCount = 0, innerCount = 0, hullTriangleCount = 0;
  double xMin = 0, xMax = 0, xRange = 0, yMin = 0, yMax = 0, yRange = 0;
  std::vector<double> nodeX, nodeY, nodeZ;
  std::vector<int32_t> hullNodes;
  std::vector<std::array<int32_t, 2>> hullSegments;
};

void CTriangulate::SetInputData(int32_t n, const platform::DoubleArray& x, const platform::DoubleArray& y,
                                const platform::DoubleArray& z, double minRelativeArea) {
  if (n < 3) Refuse("Fewer than three points to triangulate");
  // A lower bound below 0 is accepted, because the reading below starts at index 0 whatever the
  // bounds are; indexes 0 to n - 1 must exist.
  for (const platform::DoubleArray* a : {&x, &y, &z})
    if (a->Rank() != 1 || a->LBound() > 0 || a->UBound() < n - 1) platform::RaiseSubscriptOutOfRange();

  // The caller's coordinates and their bounding box, in one pass.
  Result r;
  r.nodeCount = n;
  // Element 0 stays unused so that input point k - 1 is node k. Error texts subtract 1 again to
  // name the caller's index.
  const auto size = static_cast<std::size_t>(n) + 1;
  r.nodeX.resize(size);
  r.nodeY.resize(size);
  r.nodeZ.resize(size);
  r.nodeX[0] = r.nodeY[0] = r.nodeZ[0] = 0.0;
  r.xMin = r.yMin = kLargest;
  r.xMax = r.yMax = -kLargest;
  {
    const double* px = x.data() + x.OffsetUnchecked(0);
    const double* py = y.data() + y.OffsetUnchecked(0);
    const double* pz = z.data() + z.OffsetUnchecked(0);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(n); ++k) {
      const double xk = px[k - 1], yk = py[k - 1];
      // Only x and y are tested, since z takes no part in forming the triangles.
      if (!std::isfinite(xk) || !std::isfinite(yk))
        Refuse("The x or y of input point " + std::to_string(k - 1) + " is not a finite number");
      r.nodeX[k] = xk;
      r.nodeY[k] = yk;
      r.nodeZ[k] = pz[k - 1];
      if (xk > r.xMax) r.xMax = xk;
      if (xk < r.xMin) r.xMin = xk;
      if (yk > r.yMax) r.yMax = yk;
      if (yk < r.yMin) r.yMin = yk;
    }
  }
  r.xRange = r.xMax - r.xMin;
  r.yRange = r.yMax - r.yMin;
  // Finite coordinates can still have an infinite range: -1e308 and 1e308 differ by more than a
  // double can hold.
  if (!std::isfinite(r.xRange) || !std::isfinite(r.yRange)) Refuse("The points spread too far to be triangulated");
  // Also keeps the divisions by the two ranges below from dividing by zero.
  if (r.xRange == 0.0 || r.yRange == 0.0) Refuse("All points lie on one line");

  // The working copy holds first the normalised coordinates u, v, from which come whether they all
  // lie on one slanted line, which runs corner to corner of their box (u = v or u = 1 - v
  // throughout), and the insertion order with the check for repeated points found while it is sorted.
  Working w;
  w.n = n;
  // Room for the unused element 0, the n nodes and the three control points, which become nodes n
  // + 1 to n + 3.
  w.x.resize(static_cast<std::size_t>(n) + 4);
  w.y.resize(static_cast<std::size_t>(n) + 4);
  w.x[0] = w.y[0] = 0.0;
  bool rising = true, falling = true;
  for (std::size_t k = 1; k <= static_cast<std::size_t>(n); ++k) {
    const double uk = (r.nodeX[k] - r.xMin) / r.xRange, vk = (r.nodeY[k] - r.yMin) / r.yRange;
    w.x[k] = uk;
    w.y[k] = vk;
    rising = rising && std::fabs(uk - vk) < kEqual;
    falling = falling && std::fabs(uk + vk - 1.0) < kEqual;
  }
  if (rising || falling) Refuse("All points lie on one line");
  // Must run before the nodes are shifted, because the shifts would pull equal points apart and
  // hide the repeat. The tolerance applies to coordinates scaled to the unit box, not to the
  // caller's units.
  const SpatialOrder spatial = SortAndFindRepeats(n, w.x.data(), w.y.data(), kEqual);
  if (spatial.repeated) {
    const std::array<int32_t, 2> pair = FirstRepeatedPair(n, w.x.data(), w.y.data(), kEqual);
    Refuse("Input points " + std::to_string(pair[0] - 1) + " and " + std::to_string(pair[1] - 1) +
           " have the same x and y");
  }

  // Then the working coordinates: every node moved by less than half of 1/100000 of the box on each
  // axis, then the box made the unit square; the control points around it.
  platform::RandomSequence random;
  random.Restart();
  // Draws x and then y for each node in turn, so another order of draws would give the nodes other
  // shifts. With a range of 200, a draw of 0.75 moves x by 0.25 * 200 / 100000 = 0.0005. The
  // shifts go only into the working copy; nodeX and nodeY keep the input values.
  for (std::size_t k = 1; k <= static_cast<std::size_t>(n); ++k) {
    double wx = r.nodeX[k], wy = r.nodeY[k];
    wx += (random.Next() - 0.5) * r.xRange / 100000.0;
    wy += (random.Next() - 0.5) * r.yRange / 100000.0;
    w.x[k] = (wx - r.xMin) / r.xRange;
    w.y[k] = (wy - r.yMin) / r.yRange;
  }
  // The triangle (-1,-1), (5,-1), (-1,5) encloses the unit square with room to spare: its slanted
  // side is x + y = 4, while the square reaches only x + y = 2. The small shifts cannot carry a
  // node out of it.
  const double controlX[3] = {-1.0, 5.0, -1.0}, controlY[3] = {-1.0, -1.0, 5.0};
  for (int32_t c = 0; c < 3; ++c) {
    w.x[static_cast<std::size_t>(n + 1 + c)] = controlX[c];
    w.y[static_cast<std::size_t>(n + 1 + c)] = controlY[c];
  }

  const Mesh mesh(w, spatial.order);
  const std::vector<Tri>& tris = mesh.Triangles();
  r.slotCount = static_cast<int32_t>(tris.size());

  // Inner triangles (no control point), each from its smallest node on, counter-clockwise, in the
  // order of their node numbers: the same list whatever order the nodes went in. Placed by their
  // first node (a counting sort); the few that share a first node differ in their second, since an
  // edge a -> b counter-clockwise belongs to one triangle only. The list is kept as the three nodes
  // of each (the hull triangles' own table, compacted after the cleaning) and the mesh triangle.
  std::vector<int32_t> firstCount(static_cast<std::size_t>(n) + 2, 0);
  std::array<int32_t, 3> firstOfFan = {-1, -1, -1};  // the triangle of edge c1 -> c2, c3 -> c1, c2 -> c3
  int32_t m = 0;
  for (std::size_t t = 0; t < tris.size(); ++t) {
    const auto& tv = tris[t].v;
    // A triangle with a corner above n touches a control point and belongs to the surroundings of
    // the data. It is kept out of the list but may be the start of a walk around that control
    // point.
    if (tv[0] > n || tv[1] > n || tv[2] > n) {
      for (int k = 0; k < 3; ++k) {
        const int32_t a = tv[static_cast<std::size_t>(k)], b = tv[static_cast<std::size_t>(Next(k))];
        if (a == n + 1 && b == n + 2) firstOfFan[0] = static_cast<int32_t>(t);
        if (a == n + 3 && b == n + 1) firstOfFan[1] = static_cast<int32_t>(t);
        if (a == n + 2 && b == n + 3) firstOfFan[2] = static_cast<int32_t>(t);
      }
      continue;
    }
    // Counted one place further on, so that the running sum turns entry a into the first slot of
    // node a. With n = 5 and first nodes 1, 1 and 3, the sums are 0, 0, 2, 2, 3, 3, 3: node 1
    // starts at slot 0, node 3 at slot 2.
    ++firstCount[static_cast<std::size_t>(std::min({tv[0], tv[1], tv[2]})) + 1];
    ++m;
  }
  // The mesh can consist of triangles with control points alone when the data are almost in line,
  // even though the earlier line test let them pass.
  if (m == 0) Refuse("The points lie too nearly on one line to form a triangle");
  for (std::size_t k = 1; k < firstCount.size(); ++k) firstCount[k] += firstCount[k - 1];
  std::vector<int32_t>& innerNodes = r.hullNodes;
  innerNodes.resize(3 * static_cast<std::size_t>(m));
  std::vector<int32_t> innerTri(static_cast<std::size_t>(m));
  for (std::size_t t = 0; t < tris.size(); ++t) {
    const auto& tv = tris[t].v;
    if (tv[0] > n || tv[1] > n || tv[2] > n) continue;
    // Index of the smallest corner. Reading on from it rotates the triangle without changing its
    // direction: (7, 9, 4) becomes (4, 7, 9).
    const int first = tv[0] < tv[1] ? (tv[0] < tv[2] ? 0 : 2) : (tv[1] < tv[2] ? 1 : 2);
    const int32_t a = tv[static_cast<std::size_t>(first)];
    const auto slot = static_cast<std::size_t>(firstCount[static_cast<std::size_t>(a)]++);
    innerNodes[3 * slot] = a;
    innerNodes[3 * slot + 1] = tv[static_cast<std::size_t>(Next(first))];
    innerNodes[3 * slot + 2] = tv[static_cast<std::size_t>(Prev(first))];
    innerTri[slot] = static_cast<int32_t>(t);
  }
  // firstCount[a] now ends node a's triangles, firstCount[a - 1] begins them.
  // Most nodes are the first of a few triangles (two on average): sorted in place by insertion; a
  // node with many (the centre of a fan) through a sorted permutation.
  std::vector<std::array<int32_t, 3>> fan;
  for (std::size_t a = 1; a <= static_cast<std::size_t>(n); ++a) {
    const auto begin = static_cast<std::size_t>(firstCount[a - 1]), end = static_cast<std::size_t>(firstCount[a]);
    if (end - begin > 16) {
      fan.clear();
      for (std::size_t i = begin; i < end; ++i) fan.push_back({innerNodes[3 * i + 1], innerNodes[3 * i + 2], innerTri[i]});
      std::sort(fan.begin(), fan.end());
      for (std::size_t i = begin; i < end; ++i) {
        const auto& [second, third, tri] = fan[i - begin];
        innerNodes[3 * i + 1] = second;
        innerNodes[3 * i + 2] = third;
        innerTri[i] = tri;
      }
      continue;
    }
    // Within one slice the first node is the same, so only the second and third nodes and the mesh
    // triangle are exchanged. Element 3j - 2 is the second node of the entry before j.
    for (std::size_t i = begin + 1; i < end; ++i)
      for (std::size_t j = i; j > begin && innerNodes[3 * j - 2] > innerNodes[3 * j + 1]; --j) {
        std::swap(innerNodes[3 * j - 2], innerNodes[3 * j + 1]);
        std::swap(innerNodes[3 * j - 1], innerNodes[3 * j + 2]);
        std::swap(innerTri[j - 1], innerTri[j]);
      }
  }
  const auto nodesOf = [&innerNodes](int32_t i) {  // list position from 1
    const std::size_t at = 3 * static_cast<std::size_t>(i - 1);
    return std::array<int32_t, 3>{innerNodes[at], innerNodes[at + 1], innerNodes[at + 2]};
  };
  // List position (from 1) of inner triangle `tri`: among those of its first node.
  const auto positionOf = [&](int32_t tri) {
    const auto& tv = tris[static_cast<std::size_t>(tri)].v;
    if (tv[0] > n || tv[1] > n || tv[2] > n) return 0;
    const auto a = static_cast<std::size_t>(std::min({tv[0], tv[1], tv[2]}));
    for (int32_t i = firstCount[a - 1]; i < firstCount[a]; ++i)
      if (innerTri[static_cast<std::size_t>(i)] == tri) return i + 1;
    return 0;
  };
  // Entry k of nb is the neighbour across the side opposite corner k. The result is 0 when there
  // is no neighbour or it is not an inner triangle.
  const auto innerAcross = [&](int32_t tri, int32_t opposite) {
    const Tri& t = tris[static_cast<std::size_t>(tri)];
    for (int k = 0; k < 3; ++k)
      if (t.v[static_cast<std::size_t>(k)] == opposite) {
        const int32_t other = t.nb[static_cast<std::size_t>(k)];
        return other < 0 ? 0 : positionOf(other);
      }
    return 0;
  };

  // Hull edges: the data-to-data edges of the triangles around each control point, visited fan by
  // fan around the three control points, so that the rows run along the outline as one chain.
  std::vector<std::array<int32_t, 3>> rows;  // the edge's two nodes and the inner triangle beside it
  {
    const int32_t c1 = n + 1, c2 = n + 2, c3 = n + 3;
    // Each row gives the control point, the corner its walk starts from and the corner where it
    // ends. Taken in this order, c1, c3, c2, the three walks follow the outline clockwise and each
    // continues where the one before stopped.
    const std::array<std::array<int32_t, 3>, 3> fans = {{{c1, c2, c3}, {c3, c1, c2}, {c2, c3, c1}}};
    for (std::size_t f = 0; f < 3; ++f) {
      const int32_t control = fans[f][0], end = fans[f][2];
      int32_t t = firstOfFan[f];
      // The walk ends at the last corner of the fan or at a missing neighbour; the count bounds it
      // to the number of triangles should neither be met.
      for (std::size_t guard = 0; t >= 0 && guard <= tris.size(); ++guard) {
        const Tri& tri = tris[static_cast<std::size_t>(t)];
        const int i = tri.v[0] == control ? 0 : (tri.v[1] == control ? 1 : 2);
        const int32_t a = tri.v[static_cast<std::size_t>(Next(i))], b = tri.v[static_cast<std::size_t>(Prev(i))];
        // A side between two data nodes, seen from a control point, is an outline edge, and the
        // inner triangle beside it lies across from that control point.
        if (a <= n && b <= n) rows.push_back({a, b, innerAcross(t, control)});
        if (b == end) break;
        // The neighbour opposite corner a shares the side from the control point to b, so b
        // becomes the next triangle's a.
        t = tri.nb[static_cast<std::size_t>(Next(i))];
      }
    }
  }

  // Boundary cleaning: a sliver beside exactly one hull edge, whose hull edge is not its strictly
  // shortest side, goes; its two other sides become hull edges (visited in turn).
  std::vector<char> removed(static_cast<std::size_t>(m) + 1, 0);
  // A minimum of 0 switches the cleaning off and keeps the outline as the mesh gave it.
  if (minRelativeArea != 0.0) {
    // Number of current outline edges per inner triangle, kept up to date as edges come and go.
    std::vector<int32_t> rowsOf(static_cast<std::size_t>(m) + 1, 0);
    for (const auto& row : rows)
      if (row[2] > 0) ++rowsOf[static_cast<std::size_t>(row[2])];
    const auto X = [&w](int32_t k) { return w.x[static_cast<std::size_t>(k)]; };
    const auto Y = [&w](int32_t k) { return w.y[static_cast<std::size_t>(k)]; };
    const auto length = [&](int32_t a, int32_t b) { return std::hypot(X(a) - X(b), Y(a) - Y(b)); };
    // The size is read anew in each round because removed triangles append edges to rows. The edge
    // is copied to local variables first, since appending may move the storage.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int32_t a = rows[i][0], b = rows[i][1], t = rows[i][2];
      if (t <= 0 || removed[static_cast<std::size_t>(t)]) continue;
      const std::array<int32_t, 3> v = nodesOf(t);
      const double area =
          std::fabs((X(v[1]) - X(v[0])) * (Y(v[2]) - Y(v[0])) - (X(v[2]) - X(v[0])) * (Y(v[1]) - Y(v[0]))) / 2.0;
      const double r2 = CircumradiusSquared(w, v[0], v[1], v[2]);
      // Compares the area with that of an equilateral triangle in the same circle, which gives
      // about 1. A right triangle with legs of 1 has area 0.5 and squared radius 0.5, hence about
      // 0.77. A radius of zero or infinity counts as 0, the flattest case.
      const double ratio = r2 > 0.0 && std::isfinite(r2) ? area / (r2 * 1.29904) : 0.0;
      if (!(ratio < minRelativeArea)) continue;
      const int apexIndex = (v[0] != a && v[0] != b) ? 0 : ((v[1] != a && v[1] != b) ? 1 : 2);
      const int32_t apex = v[static_cast<std::size_t>(apexIndex)];
      const double lab = length(a, b);
      // A narrow triangle standing on its short side reaches well into the data and stays; one
      // lying along the outline on a longer side goes on to the next test.
      if (lab < length(apex, a) && lab < length(apex, b)) continue;
      // With two outline edges the triangle may be the only one at their common corner, and
      // removing it could take that node off the surface.
      if (rowsOf[static_cast<std::size_t>(t)] != 1) continue;
      const int32_t p = apexIndex == 2 ? v[1] : (apexIndex == 0 ? v[1] : v[0]);
      const int32_t q = apexIndex == 2 ? v[0] : v[2];
      // Marked rather than erased, so the positions of the other rows hold during the loop. The
      // segment list below skips such rows.
      rows[i] = {-1, -1, -1};
      --rowsOf[static_cast<std::size_t>(t)];
      removed[static_cast<std::size_t>(t)] = 1;
      const int32_t tri = innerTri[static_cast<std::size_t>(t - 1)];
      // The side from the apex to one end has its neighbour across from the other end, which is
      // why p and q appear in both orders.
      for (const auto& [end, opposite] : {std::pair{p, q}, std::pair{q, p}}) {
        int32_t beside = innerAcross(tri, opposite);
        if (beside > 0 && removed[static_cast<std::size_t>(beside)]) beside = 0;
        rows.push_back({apex, end, beside});
        if (beside > 0) ++rowsOf[static_cast<std::size_t>(beside)];
      }
    }
  }

  // Hull triangles (and output triangles): the inner triangles that survived, in list order.
  r.innerCount = m;
  std::size_t kept = 0;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(m); ++i) {
    if (removed[i]) continue;
    // Shifts the surviving triangles forward in place. The target lies at least one whole triangle
    // before the source, so the copy never overlaps.
    if (kept != i - 1) std::copy_n(innerNodes.begin() + static_cast<std::ptrdiff_t>(3 * (i - 1)), 3,
                                   innerNodes.begin() + static_cast<std::ptrdiff_t>(3 * kept));
    ++kept;
  }
  innerNodes.resize(3 * kept);
  r.hullTriangleCount = static_cast<int32_t>(kept);
  // Hull segments in row order, the smaller node first.
  for (const auto& row : rows)
    if (row[0] >= 1) r.hullSegments.push_back({std::min(row[0], row[1]), std::max(row[0], row[1])});
  Commit(std::move(r));
}

// Replaces the old triangulation in one go, with no refusal possible at this point. Both triangle
// counts take the number of survivors, since the two coordinate getters deliver the same triangles
// in different layouts.
void CTriangulate::Commit(Result&& r) {
  state_ = State::kBuilt;
  nodeCount_ = r.nodeCount;
  slotCount_ = r.slotCount;
  innerCount_ = r.innerCount;
  triangleCount_ = hullTriangleCount_ = r.hullTriangleCount;
  hullLineCount_ = static_cast<int32_t>(r.hullSegments.size());
  xMin_ = r.xMin, xMax_ = r.xMax, xRange_ = r.xRange, yMin_ = r.yMin, yMax_ = r.yMax, yRange_ = r.yRange;
  nodeX_ = std::move(r.nodeX);
  nodeY_ = std::move(r.nodeY);
  nodeZ_ = std::move(r.nodeZ);
  hullNodes_ = std::move(r.hullNodes);
  hullSegments_ = std::move(r.hullSegments);
  // The cells refer to the previous triangles, so they are dropped and the next query builds them
  // again.
  index_ = CellIndex{};
}

namespace {

// Copies of the tables: unallocated before the first build, the single element 0 after Clear.
void Empty(bool cleared, platform::DoubleArray& a, int rank) {
  if (!cleared) {
    a = platform::DoubleArray();
  } else if (rank == 1) {
    a = platform::DoubleArray(platform::Bounds{0, 0});
  } else {
    a = platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 0});
  }
}

}  // namespace

// Rows and columns count from 0. The tables have room for every mesh triangle, including those at
// the control points, so only the first count rows carry a triangle. They are filled as locals and
// moved out at the end.
void CTriangulate::GetTrianglesAsCoords(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                                        platform::DoubleArray& z) const {
  count = triangleCount_;
  if (state_ != State::kBuilt) {
    for (platform::DoubleArray* a : {&x, &y, &z}) Empty(state_ == State::kCleared, *a, 2);
    return;
  }
  platform::DoubleArray tx({0, slotCount_}, {0, 2}), ty({0, slotCount_}, {0, 2}), tz({0, slotCount_}, {0, 2});
  for (int32_t row = 0; row < triangleCount_; ++row)
    for (int32_t c = 0; c < 3; ++c) {
      const auto node = static_cast<std::size_t>(hullNodes_[3 * static_cast<std::size_t>(row) + static_cast<std::size_t>(c)]);
      tx(row, c) = nodeX_[node];
      ty(row, c) = nodeY_[node];
      tz(row, c) = nodeZ_[node];
    }
  x = std::move(tx);
  y = std::move(ty);
  z = std::move(tz);
}

// Same triangles as GetTrianglesAsCoords, but rows and columns count from 1 and the tables are
// sized by the inner triangles before cleaning. Row 2, column 1 comes from element 3 of
// hullNodes_.
void CTriangulate::GetHullTrianglesAsCoords(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                                            platform::DoubleArray& z) const {
  count = hullTriangleCount_;
  if (state_ != State::kBuilt) {
    for (platform::DoubleArray* a : {&x, &y, &z}) Empty(state_ == State::kCleared, *a, 2);
    return;
  }
  platform::DoubleArray tx({1, innerCount_}, {1, 3}), ty({1, innerCount_}, {1, 3}), tz({1, innerCount_}, {1, 3});
  for (int32_t row = 1; row <= hullTriangleCount_; ++row)
    for (int32_t c = 1; c <= 3; ++c) {
      const auto node = static_cast<std::size_t>(hullNodes_[3 * static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(c - 1)]);
      tx(row, c) = nodeX_[node];
      ty(row, c) = nodeY_[node];
      tz(row, c) = nodeZ_[node];
    }
  x = std::move(tx);
  y = std::move(ty);
  z = std::move(tz);
}

void CTriangulate::GetHullTrianglesAsNodes(int32_t& count, platform::LongArray& nodes) const {
  count = hullTriangleCount_;
  if (state_ == State::kNeverBuilt) {
    nodes = platform::LongArray();
    return;
  }
  if (state_ == State::kCleared) {
    nodes = platform::LongArray(platform::Bounds{0, 0}, platform::Bounds{0, 0});
    return;
  }
  // Column 0 exists but is not filled; the three node numbers stand in columns 1 to 3 and count
  // from 1.
  platform::LongArray result({1, innerCount_}, {0, 3});
  for (int32_t row = 1; row <= hullTriangleCount_; ++row)
    for (int32_t c = 1; c <= 3; ++c)
      result(row, c) = hullNodes_[3 * static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(c - 1)];
  nodes = std::move(result);
}

void CTriangulate::GetHullLineAsCoords(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                                       platform::DoubleArray& z) const {
  count = hullLineCount_;
  if (state_ != State::kBuilt) {
    for (platform::DoubleArray* a : {&x, &y, &z}) Empty(state_ == State::kCleared, *a, 1);
    return;
  }
  // Two consecutive elements make one segment: segment 3 has its ends in elements 5 and 6.
  platform::DoubleArray lx({1, 2 * hullLineCount_}), ly({1, 2 * hullLineCount_}), lz({1, 2 * hullLineCount_});
  for (int32_t i = 1; i <= hullLineCount_; ++i)
    for (int32_t e = 0; e < 2; ++e) {
      const auto node = static_cast<std::size_t>(hullSegments_[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(e)]);
      lx(2 * i - 1 + e) = nodeX_[node];
      ly(2 * i - 1 + e) = nodeY_[node];
      lz(2 * i - 1 + e) = nodeZ_[node];
    }
  x = std::move(lx);
  y = std::move(ly);
  z = std::move(lz);
}

void CTriangulate::GetHullLineAsNodes(int32_t& count, platform::LongArray& nodes) const {
  count = hullLineCount_;
  // Columns 1 and 2 hold the smaller and the larger node number of each segment; column 0 is not
  // filled.
  platform::LongArray result({1, hullLineCount_}, {0, 2});
  for (int32_t i = 1; i <= hullLineCount_; ++i) {
    result(i, 1) = hullSegments_[static_cast<std::size_t>(i - 1)][0];
    result(i, 2) = hullSegments_[static_cast<std::size_t>(i - 1)][1];
  }
  nodes = std::move(result);
}

// Clamps to the outer columns, so x = xMax_ falls into the last one. With a box from 0 to 10 and 5
// columns of width 2, x = 10 gives 5 and becomes 4. The limits are compared as doubles, before the
// conversion to an integer.
int32_t CTriangulate::CellColumn(double x) const {
  const double c = std::floor((x - xMin_) / index_.cellWidth);
  return c < 0.0 ? 0 : (c >= index_.nx ? index_.nx - 1 : static_cast<int32_t>(c));
}

int32_t CTriangulate::CellRow(double y) const {
  const double c = std::floor((y - yMin_) / index_.cellHeight);
  return c < 0.0 ? 0 : (c >= index_.ny ? index_.ny - 1 : static_cast<int32_t>(c));
}

// Sorts the triangles into a grid of cells in two passes: the first counts the entries per cell,
// the second writes them into one shared array. A triangle is entered in every cell its widened
// bounding box touches. It runs within const queries, so the first query after a build changes the
// object.
void CTriangulate::BuildIndex() const {
  CellIndex& ix = index_;
  ix = CellIndex{};
  ix.built = true;
  const int32_t count = hullTriangleCount_;
  if (count == 0) return;
  // About two triangles per cell, the cells shaped like the box.
  const double aspect = xRange_ / yRange_;
  const double cells = std::max(1.0, count / 2.0);
  // For 200 triangles in a box four times as wide as high, 100 cells are wanted: the square root
  // of 100 * 4 gives 20 columns and 100 / 20 gives 5 rows, so the cells come out nearly square.
  // The upper limit bounds the memory for very long boxes.
  ix.nx = static_cast<int32_t>(std::clamp(std::round(std::sqrt(cells * aspect)), 1.0, 4096.0));
  ix.ny = static_cast<int32_t>(std::clamp(std::round(cells / ix.nx), 1.0, 4096.0));
  ix.cellWidth = xRange_ / ix.nx;
  ix.cellHeight = yRange_ / ix.ny;
  const double* px = nodeX_.data();  // node k at px[k]
  const double* py = nodeY_.data();
  const double magnitude = std::max({std::fabs(xMin_), std::fabs(xMax_), std::fabs(yMin_), std::fabs(yMax_)});
  std::vector<std::array<int32_t, 4>> spans(static_cast<std::size_t>(count));
  std::vector<int32_t> perCell(static_cast<std::size_t>(ix.nx) * ix.ny + 1, 0);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t* v = &hullNodes_[3 * static_cast<std::size_t>(i)];
    const double x0 = std::min({px[v[0]], px[v[1]], px[v[2]]}), x1 = std::max({px[v[0]], px[v[1]], px[v[2]]});
    const double y0 = std::min({py[v[0]], py[v[1]], py[v[2]]}), y1 = std::max({py[v[0]], py[v[1]], py[v[2]]});
    // The point test accepts points just outside by its tolerance relative to the triangle's size,
    // plus the rounding of the coordinates: widen the box well beyond both.
    const double margin = 1e-9 * std::max(x1 - x0, y1 - y0) + 1e-14 * magnitude;
    auto& span = spans[static_cast<std::size_t>(i)];
    span = {CellColumn(x0 - margin), CellColumn(x1 + margin), CellRow(y0 - margin), CellRow(y1 + margin)};
    for (int32_t r = span[2]; r <= span[3]; ++r)
      for (int32_t c = span[0]; c <= span[1]; ++c) ++perCell[static_cast<std::size_t>(r) * ix.nx + c];
  }
  ix.start.assign(perCell.size(), 0);
  // Running sum of the counts: cells with 2, 0 and 3 entries start at 0, 2 and 2, and the extra
  // last element holds the total, 5. Cell c thus ends where cell c + 1 starts.
  for (std::size_t c = 1; c < perCell.size(); ++c) ix.start[c] = ix.start[c - 1] + perCell[c - 1];
  ix.items.assign(static_cast<std::size_t>(ix.start.back()), 0);
  // A separate copy serves as the write position of each cell, because start must keep the
  // beginnings for the queries.
  std::vector<int32_t> fill(ix.start.begin(), ix.start.end() - 1);
  // Going through the triangles in list order leaves each cell's entries ascending, so a query on
  // a shared side finds the lowest-numbered triangle that accepts the point.
  for (int32_t i = 0; i < count; ++i) {
    const auto& span = spans[static_cast<std::size_t>(i)];
    for (int32_t r = span[2]; r <= span[3]; ++r)
      for (int32_t c = span[0]; c <= span[1]; ++c)
        ix.items[static_cast<std::size_t>(fill[static_cast<std::size_t>(r) * ix.nx + c]++)] = i + 1;
  }
}

// Returns the triangle's position from 1, or 0 for a point in none of them. The box test is
// written as a negated conjunction so that a coordinate that is not a number also yields 0.
int32_t CTriangulate::TriangleContainingPointInHull(double x, double y) const {
  if (!(xMin_ <= x && x <= xMax_ && yMin_ <= y && y <= yMax_)) return 0;
  if (hullTriangleCount_ == 0) return 0;
  if (!index_.built) BuildIndex();
  const std::size_t cell = static_cast<std::size_t>(CellRow(y)) * index_.nx + CellColumn(x);
  const double* nx = nodeX_.data();
  const double* ny = nodeY_.data();
  // One cell is enough, since each triangle was entered wherever its widened box reaches.
  for (int32_t k = index_.start[cell]; k < index_.start[cell + 1]; ++k) {
    const int32_t i = index_.items[static_cast<std::size_t>(k)];
    const int32_t* v = &hullNodes_[3 * static_cast<std::size_t>(i - 1)];
    const double px[3] = {nx[v[0]], nx[v[1]], nx[v[2]]};
    const double py[3] = {ny[v[0]], ny[v[1]], ny[v[2]]};
    if (MLibCoordGeom::PointInPolygonTest(x, y, px, py)) return i;
  }
  return 0;
}

// Evaluates the plane through the three corners of the triangle that contains the point. When
// there is none it returns false and leaves z as it was.
bool CTriangulate::GetZValue(double x, double y, double& z) const {
  const int32_t i = TriangleContainingPointInHull(x, y);
  if (i == 0) return false;
  std::array<std::size_t, 3> v{};
  for (std::size_t c = 0; c < 3; ++c) v[c] = static_cast<std::size_t>(hullNodes_[3 * static_cast<std::size_t>(i - 1) + c]);
  const double* nx = nodeX_.data();
  const double* ny = nodeY_.data();
  const double* nz = nodeZ_.data();
  // An order with y1 = y3 or a zero determinant cannot be used; try the next one.
  const auto unusable = [&](const std::array<std::size_t, 3>& o) {
    return ny[o[0]] == ny[o[2]] ||
           (nx[o[1]] - nx[o[2]]) * (ny[o[0]] - ny[o[2]]) - (nx[o[0]] - nx[o[2]]) * (ny[o[1]] - ny[o[2]]) == 0.0;
  };
  // Corners (0,0), (1,1), (2,0) have equal y in the first and third place, which would make the
  // divisor of b zero. Exchanging the first two gives (1,1), (0,0), (2,0), where that difference
  // is 1 and the determinant -2.
  if (unusable(v)) {
    std::swap(v[0], v[1]);
    if (unusable(v)) {
      std::swap(v[0], v[2]);
      if (unusable(v)) std::swap(v[1], v[2]);
    }
  }
  const double x1 = nx[v[0]], y1 = ny[v[0]], z1 = nz[v[0]];
  const double x2 = nx[v[1]], y2 = ny[v[1]], z2 = nz[v[1]];
  const double x3 = nx[v[2]], y3 = ny[v[2]], z3 = nz[v[2]];
  const double d = (x2 - x3) * (y1 - y3) - (x1 - x3) * (y2 - y3);
  // Slopes a in x and b in y of the plane. With heights 4, 0 and 2 at (1,1), (0,0) and (2,0), a =
  // -2 / -2 = 1 and b = (2 + 1) / 1 = 3, so the height at (1, 0.5) is 2.5.
  const double a = ((z2 - z3) * (y1 - y3) - (z1 - z3) * (y2 - y3)) / d;
  const double b = y1 == y3 ? 0.0 : ((z1 - z3) - (x1 - x3) * a) / (y1 - y3);
  z = a * x + b * y + (z1 - a * x1 - b * y1);
  return true;
}

// Enters the cleared state, which differs from never built in what the getters deliver. The
// bounding box keeps its old values; the triangle count of 0 is what makes later queries find
// nothing.
void CTriangulate::Clear() {
  state_ = State::kCleared;
  nodeCount_ = slotCount_ = innerCount_ = triangleCount_ = hullTriangleCount_ = hullLineCount_ = 0;
  nodeX_.assign(1, 0.0);
  nodeY_.assign(1, 0.0);
  nodeZ_.assign(1, 0.0);
  hullNodes_.clear();
  hullSegments_.clear();
  index_ = CellIndex{};
}

}  // namespace bksurface
