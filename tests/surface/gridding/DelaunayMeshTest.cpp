// The triangulation's mesh: the Hilbert key against a plain level-by-level definition, the key sort
// against a stable comparison sort, and meshes built in different insertion orders (the same
// triangles, consistent links, empty circles).
#include "gridding/DelaunayMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "gridding/Predicates.h"
#include "platform/Error.h"

namespace {

using bksurface::delaunay::HilbertKey;
using bksurface::delaunay::Mesh;
using bksurface::delaunay::Tri;
using bksurface::delaunay::Working;

// The curve level by level from the top: the quadrant's place along the curve, then the point
// rotated and reflected into the quadrant's own frame.
uint32_t PlainHilbertKey(uint32_t x, uint32_t y) {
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
  return static_cast<uint32_t>(d);
}

TEST(DelaunayMesh, HilbertKeyIsTheCurveLevelByLevel) {
  // Every cell of the corners and the middle of the grid, where the top levels turn, and random cells.
  std::vector<std::array<uint32_t, 2>> cells;
  for (const uint32_t x0 : {0u, 32736u, 65472u})
    for (const uint32_t y0 : {0u, 32736u, 65472u})
      for (uint32_t i = 0; i < 64; ++i)
        for (uint32_t j = 0; j < 64; ++j) cells.push_back({x0 + i, y0 + j});
  std::mt19937 generator(17);
  for (int k = 0; k < 200000; ++k) cells.push_back({static_cast<uint32_t>(generator() & 0xFFFFu), static_cast<uint32_t>(generator() & 0xFFFFu)});
  for (const auto& [x, y] : cells) ASSERT_EQ(HilbertKey(x, y), PlainHilbertKey(x, y)) << x << ", " << y;
  // Along the curve every step goes to a cell beside the last one.
  EXPECT_EQ(HilbertKey(0, 0), 0u);
  EXPECT_EQ(HilbertKey(65535, 0), 0xFFFFFFFFu);
  for (uint32_t x = 0; x < 64; ++x)
    for (uint32_t y = 0; y < 64; ++y) {
      const uint32_t key = HilbertKey(x, y);
      if (key + 1 >= 64 * 64) continue;  // the block's last cell leads out of it
      int beside = 0;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int64_t nx = static_cast<int64_t>(x) + dx, ny = static_cast<int64_t>(y) + dy;
        if (nx >= 0 && ny >= 0 && HilbertKey(static_cast<uint32_t>(nx), static_cast<uint32_t>(ny)) == key + 1) ++beside;
      }
      EXPECT_EQ(beside, 1) << x << ", " << y;
    }
}

TEST(DelaunayMesh, KeySortIsStable) {
  // Below and above the size where the radix passes take over, with few and with many distinct keys,
  // keys using all 32 bits.
  std::mt19937 generator(3);
  for (const std::size_t size : {0u, 1u, 255u, 256u, 257u, 5000u, 100000u})
    for (const uint32_t mask : {0x7u, 0xFFFFFFFFu, 0x80000401u}) {
      std::vector<std::pair<uint32_t, int32_t>> items(size);
      for (std::size_t i = 0; i < size; ++i) items[i] = {generator() & mask, static_cast<int32_t>(i)};
      std::vector<std::pair<uint32_t, int32_t>> expected = items;
      std::sort(expected.begin(), expected.end());
      bksurface::delaunay::SortByKey(items);
      EXPECT_EQ(items, expected) << size << " " << mask;
    }
}

Working RandomWorking(int n, unsigned seed, bool grid) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Working w;
  w.n = n;
  w.x.assign(static_cast<std::size_t>(n) + 4, 0.0);
  w.y.assign(static_cast<std::size_t>(n) + 4, 0.0);
  const int side = 1 + static_cast<int>(std::sqrt(static_cast<double>(n)));
  for (int k = 1; k <= n; ++k) {
    // A grid moved by less than 1e-6 of its spacing: four points all but on one circle everywhere.
    w.x[static_cast<std::size_t>(k)] = grid ? ((k - 1) % side + 1e-6 * unit(generator)) / side : unit(generator);
    w.y[static_cast<std::size_t>(k)] = grid ? ((k - 1) / side + 1e-6 * unit(generator)) / side : unit(generator);
  }
  const double cx[3] = {-1.0, 5.0, -1.0}, cy[3] = {-1.0, -1.0, 5.0};
  for (int c = 0; c < 3; ++c) {
    w.x[static_cast<std::size_t>(n + 1 + c)] = cx[c];
    w.y[static_cast<std::size_t>(n + 1 + c)] = cy[c];
  }
  return w;
}

std::set<std::array<int32_t, 3>> TriangleSet(const std::vector<Tri>& tris) {
  std::set<std::array<int32_t, 3>> set;
  for (const Tri& t : tris) {
    // Each from its smallest node, keeping the turn.
    const int first = static_cast<int>(std::min_element(t.v.begin(), t.v.end()) - t.v.begin());
    set.insert({t.v[static_cast<std::size_t>(first)], t.v[static_cast<std::size_t>((first + 1) % 3)],
                t.v[static_cast<std::size_t>((first + 2) % 3)]});
  }
  return set;
}

TEST(DelaunayMesh, AnyInsertionOrderGivesTheSameDelaunayTriangles) {
  for (const auto& [n, seed, grid] : {std::tuple{3, 1u, false}, {40, 2u, false}, {700, 3u, false}, {400, 4u, true}}) {
    const Working w = RandomWorking(n, seed, grid);
    const Mesh hilbert(w);
    std::vector<int32_t> inputOrder(static_cast<std::size_t>(n)), shuffled;
    for (int32_t k = 0; k < n; ++k) inputOrder[static_cast<std::size_t>(k)] = k + 1;
    shuffled = inputOrder;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
    const Mesh inOrder(w, inputOrder), inShuffle(w, shuffled);
    const std::vector<Tri>& tris = hilbert.Triangles();
    ASSERT_EQ(tris.size(), static_cast<std::size_t>(2 * n + 1));
    EXPECT_EQ(TriangleSet(inOrder.Triangles()), TriangleSet(tris)) << n;
    EXPECT_EQ(TriangleSet(inShuffle.Triangles()), TriangleSet(tris)) << n;
    const auto X = [&w](int32_t k) { return w.x[static_cast<std::size_t>(k)]; };
    const auto Y = [&w](int32_t k) { return w.y[static_cast<std::size_t>(k)]; };
    for (std::size_t t = 0; t < tris.size(); ++t) {
      const Tri& tri = tris[t];
      EXPECT_GT(bksurface::Orient2d(X(tri.v[0]), Y(tri.v[0]), X(tri.v[1]), Y(tri.v[1]), X(tri.v[2]), Y(tri.v[2])), 0.0);
      for (std::size_t k = 0; k < 3; ++k) {
        // The link across each edge leads to the triangle holding that edge the other way round,
        // whose far corner lies outside this triangle's circle.
        const int32_t a = tri.v[(k + 1) % 3], b = tri.v[(k + 2) % 3], other = tri.nb[k];
        if (other < 0) {
          EXPECT_GT(std::max(a, b), n) << "only the control triangle's sides lead outside";
          continue;
        }
        const Tri& u = tris[static_cast<std::size_t>(other)];
        int facing = -1;
        for (std::size_t j = 0; j < 3; ++j)
          if (u.v[(j + 1) % 3] == b && u.v[(j + 2) % 3] == a) facing = static_cast<int>(j);
        ASSERT_GE(facing, 0) << "triangle " << t << " edge " << k;
        EXPECT_EQ(u.nb[static_cast<std::size_t>(facing)], static_cast<int32_t>(t));
        const int32_t d = u.v[static_cast<std::size_t>(facing)];
        EXPECT_LE(bksurface::InCircle(X(tri.v[0]), Y(tri.v[0]), X(tri.v[1]), Y(tri.v[1]), X(tri.v[2]), Y(tri.v[2]), X(d), Y(d)), 0.0);
      }
    }
  }
}

TEST(DelaunayMesh, NodesThatCoincideAreNamedInNodeNumbers) {
  Working w = RandomWorking(30, 5, false);
  w.x[21] = w.x[8];
  w.y[21] = w.y[8];
  try {
    const Mesh mesh(w);
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Description(), "Input points 7 and 20 coincide after the jitter");
  }
}

}  // namespace
