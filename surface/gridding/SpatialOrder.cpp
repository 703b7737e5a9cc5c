// Insertion order along a Hilbert curve, and repeated nodes found while it is sorted.
#include "gridding/SpatialOrder.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "gridding/DelaunayMesh.h"

namespace bksurface::delaunay {

namespace {

constexpr double kCells = 65535.0;
// The grid's offset, in cells: 2 minus the golden ratio, the number worst approximated by fractions,
// so that grid lines i / m of the unit square keep far from the cell borders for every m in use.
constexpr double kOffset = 0.3819660112501051;

// The first repeated pair among `nodes` in the order of u, then v, then node number: sorted so, a
// node need only be compared with those whose u lies within the tolerance above its own.
std::array<int32_t, 2> FirstPairAmong(std::vector<int32_t> nodes, const double* u, const double* v, double tolerance) {
  std::sort(nodes.begin(), nodes.end(), [&](int32_t a, int32_t b) {
    if (u[a] != u[b]) return u[a] < u[b];
    if (v[a] != v[b]) return v[a] < v[b];
    return a < b;
  });
  // End of each run of equal u, so that a run whose v has moved past the tolerance is skipped whole.
  std::vector<std::size_t> runEnd(nodes.size());
  for (std::size_t i = nodes.size(); i-- > 0;) {
    const bool sameAsNext = i + 1 < nodes.size() && u[nodes[i]] == u[nodes[i + 1]];
    runEnd[i] = sameAsNext ? runEnd[i + 1] : i;
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const int32_t a = nodes[i];
    for (std::size_t j = i + 1; j < nodes.size(); ++j) {
      const int32_t b = nodes[j];
      if (u[b] - u[a] >= tolerance) break;
      if (std::fabs(v[b] - v[a]) < tolerance) return {std::min(a, b), std::max(a, b)};
      if (u[b] == u[a] && v[b] - v[a] >= tolerance) j = runEnd[j];  // the rest of this run lies higher still
    }
  }
  return {0, 0};
}

}  // namespace

SpatialOrder SortAndFindRepeats(int32_t n, const double* u, const double* v, double tolerance) {
  // A pair within the tolerance that a cell border splits lies within the tolerance of the border
  // in cells (times the cells per unit), widened for the rounding of the cell coordinates.
  const double margin = 4.0 * tolerance * kCells + 1e-9;
  std::vector<std::pair<uint32_t, int32_t>> keyed(static_cast<std::size_t>(std::max(n, 0)));
  std::vector<int32_t> nearBorder;
  for (int32_t k = 1; k <= n; ++k) {
    const double tu = u[k] * kCells + kOffset;
    const double tv = v[k] * kCells + kOffset;
    const uint32_t cu = std::min(static_cast<uint32_t>(tu), 65535u), cv = std::min(static_cast<uint32_t>(tv), 65535u);
    const double fu = tu - cu, fv = tv - cv;  // exact: tu and its whole part lie within a factor 2
    keyed[static_cast<std::size_t>(k - 1)] = {HilbertKey(cu, cv), k};
    if (fu < margin || fu > 1.0 - margin || fv < margin || fv > 1.0 - margin) nearBorder.push_back(k);
  }
  SortByKey(keyed);

  SpatialOrder result;
  result.order.resize(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) result.order[i] = keyed[i].second;
  const double* pu = u;
  const double* pv = v;
  const auto repeats = [&](int32_t a, int32_t b) {
    return std::fabs(pu[a] - pu[b]) < tolerance && std::fabs(pv[a] - pv[b]) < tolerance;
  };
  // Nodes that share a cell: pair by pair in a short run, sorted in a long one.
  for (std::size_t i = 0; i < keyed.size() && !result.repeated;) {
    std::size_t j = i + 1;
    while (j < keyed.size() && keyed[j].first == keyed[i].first) ++j;
    if (j - i > 8) {
      const std::vector<int32_t> cell(result.order.begin() + static_cast<std::ptrdiff_t>(i),
                                      result.order.begin() + static_cast<std::ptrdiff_t>(j));
      result.repeated = FirstPairAmong(cell, pu, pv, tolerance)[0] != 0;
    } else {
      for (std::size_t a = i; a + 1 < j && !result.repeated; ++a)
        for (std::size_t b = a + 1; b < j && !result.repeated; ++b)
          result.repeated = repeats(result.order[a], result.order[b]);
    }
    i = j;
  }
  // Pairs across a cell border.
  if (!result.repeated && nearBorder.size() > 1)
    result.repeated = FirstPairAmong(std::move(nearBorder), pu, pv, tolerance)[0] != 0;
  return result;
}

std::array<int32_t, 2> FirstRepeatedPair(int32_t n, const double* u, const double* v, double tolerance) {
  std::vector<int32_t> nodes(static_cast<std::size_t>(std::max(n, 0)));
  std::iota(nodes.begin(), nodes.end(), 1);
  return FirstPairAmong(std::move(nodes), u, v, tolerance);
}

}  // namespace bksurface::delaunay
