// The triangulation's insertion order and its search for repeated nodes: against a comparison of
// every pair, on pairs that cell borders split, regular grids, crowded cells and random sets.
#include "gridding/SpatialOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gridding/DelaunayMesh.h"

namespace {

using bksurface::delaunay::FirstRepeatedPair;
using bksurface::delaunay::SortAndFindRepeats;

constexpr double kTolerance = 2.2204460492503102e-14;

struct Nodes {
  std::vector<double> u{0.0}, v{0.0};  // index 0 unused
  int32_t Count() const { return static_cast<int32_t>(u.size()) - 1; }
  void Add(double pu, double pv) {
    u.push_back(pu);
    v.push_back(pv);
  }
};

// The first repeated pair taking the nodes in the order of u, then v, then number, by looking at
// every pair.
std::array<int32_t, 2> EveryPair(const Nodes& s) {
  std::vector<int32_t> order;
  for (int32_t k = 1; k <= s.Count(); ++k) order.push_back(k);
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return std::array{s.u[a], s.v[a], static_cast<double>(a)} < std::array{s.u[b], s.v[b], static_cast<double>(b)};
  });
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      const int32_t a = order[i], b = order[j];
      if (std::fabs(s.u[a] - s.u[b]) < kTolerance && std::fabs(s.v[a] - s.v[b]) < kTolerance)
        return {std::min(a, b), std::max(a, b)};
    }
  return {0, 0};
}

Nodes Random(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Nodes s;
  for (int k = 0; k < n; ++k) s.Add(unit(generator), unit(generator));
  return s;
}

Nodes Grid(int nu, int nv) {
  Nodes s;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) s.Add(static_cast<double>(i) / (nu - 1), static_cast<double>(j) / (nv - 1));
  return s;
}

TEST(SpatialOrder, FindsExactlyThePairsWithinTheTolerance) {
  struct Case {
    std::string what;
    Nodes nodes;
  };
  std::vector<Case> cases;
  cases.push_back({"random, none", Random(3000, 1)});
  {
    // A cell border lies at u = (c - offset) / 65535; pairs straddling it by less than the
    // tolerance, by just more, and along the other axis.
    const double offset = 0.3819660112501051;
    Nodes straddle = Random(200, 2), apart = Random(200, 3);
    for (const int c : {1, 777, 32768, 65535}) {
      const double border = (c - offset) / 65535.0;
      straddle.Add(border - 0.4 * kTolerance, 0.25);
      straddle.Add(border + 0.4 * kTolerance, 0.25 + 0.3 * kTolerance);
      apart.Add(0.6, border - 0.6 * kTolerance);
      apart.Add(0.6, border + 0.6 * kTolerance);
    }
    Nodes oneStraddle = Random(500, 4);
    oneStraddle.Add(0.7, (9000 - offset) / 65535.0 + 0.2 * kTolerance);
    oneStraddle.Add(0.7 + 0.5 * kTolerance, (9000 - offset) / 65535.0 - 0.7 * kTolerance);
    cases.push_back({"straddling borders", straddle});
    cases.push_back({"just apart across borders", apart});
    cases.push_back({"one pair across a border", oneStraddle});
  }
  {
    // Grids with one node repeated: at the corners, on the edges, inside; gridded sets of the
    // sizes of aero maps and of a power of two.
    for (const auto& [nu, nv] : {std::array{12, 31}, {65, 65}, {257, 3}, {101, 101}}) {
      const Nodes grid = Grid(nu, nv);
      cases.push_back({"grid " + std::to_string(nu) + " x " + std::to_string(nv), grid});
      for (const int32_t k : {1, grid.Count(), nv + 2, grid.Count() / 2}) {
        Nodes repeated = grid;
        repeated.Add(grid.u[k], grid.v[k]);
        cases.push_back({"grid " + std::to_string(nu) + " x " + std::to_string(nv) + " node " + std::to_string(k), repeated});
      }
    }
  }
  {
    // Many nodes in one cell (1 / 65535 wide): apart, and with one pair among them.
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> tiny(0.0, 1e-6);
    Nodes crowd = Random(100, 6), crowdPair;
    for (int k = 0; k < 60; ++k) crowd.Add(0.3 + tiny(generator), 0.3 + tiny(generator));
    crowdPair = crowd;
    crowdPair.Add(crowd.u[130] + 0.5 * kTolerance, crowd.v[130] - 0.5 * kTolerance);
    cases.push_back({"crowded cell", crowd});
    cases.push_back({"crowded cell with a pair", crowdPair});
    // A column of nodes closer in v than a cell, sharing one u, with a repeat at its end.
    Nodes column = Random(50, 7);
    for (int k = 0; k < 40; ++k) column.Add(0.5, 0.5 + k * 1e-7);
    Nodes columnPair = column;
    columnPair.Add(0.5, 0.5 + 39 * 1e-7 + 0.9 * kTolerance);
    cases.push_back({"column", column});
    cases.push_back({"column with a pair", columnPair});
  }
  {
    Nodes edges;  // on the box's sides, where u or v is exactly 0 or 1; the corners come twice
    for (const double a : {0.0, 1.0})
      for (const double b : {0.0, 0.5, 1.0}) {
        edges.Add(a, b);
        edges.Add(b, a);
      }
    cases.push_back({"box edges", edges});
  }
  for (const Case& c : cases) {
    const std::array<int32_t, 2> expected = EveryPair(c.nodes);
    const auto found = SortAndFindRepeats(c.nodes.Count(), c.nodes.u.data(), c.nodes.v.data(), kTolerance);
    EXPECT_EQ(found.repeated, expected[0] != 0) << c.what;
    EXPECT_EQ(FirstRepeatedPair(c.nodes.Count(), c.nodes.u.data(), c.nodes.v.data(), kTolerance), expected) << c.what;
    // The order holds every node once, along the curve.
    std::vector<int32_t> sorted = found.order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(static_cast<int32_t>(sorted.size()), c.nodes.Count()) << c.what;
    for (int32_t k = 1; k <= c.nodes.Count(); ++k) ASSERT_EQ(sorted[static_cast<std::size_t>(k - 1)], k) << c.what;
  }
}

TEST(SpatialOrder, OrderFollowsTheCurve) {
  // Consecutive nodes of a dense random set lie close together: the mean step is a few times the
  // spacing of the nodes, where input order steps a third of the square on average.
  const Nodes s = Random(20000, 8);
  const auto found = SortAndFindRepeats(s.Count(), s.u.data(), s.v.data(), kTolerance);
  double sum = 0.0;
  for (std::size_t i = 1; i < found.order.size(); ++i) {
    const int32_t a = found.order[i - 1], b = found.order[i];
    sum += std::hypot(s.u[a] - s.u[b], s.v[a] - s.v[b]);
  }
  EXPECT_LT(sum / static_cast<double>(found.order.size() - 1), 3.0 / std::sqrt(20000.0));
}

}  // namespace
