// The order in which the triangulation inserts its nodes (along a Hilbert curve) and, found while
// that order is sorted, whether two nodes repeat one another within a tolerance. Internal to the
// gridding code.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace bksurface::delaunay {

struct SpatialOrder {
  std::vector<int32_t> order;  // every node 1 to n once
  bool repeated = false;       // two nodes lie within the tolerance of each other in both coordinates
};

/// Nodes 1 to n, with normalised coordinates u[k], v[k] in [0, 1] (index 0 unused), sorted along a
/// Hilbert curve over a grid of 65535 x 65535 cells. Two nodes repeat each other when
/// |u_a - u_b| < tolerance and |v_a - v_b| < tolerance; `repeated` is true exactly when some pair
/// does. The sort leaves the nodes of each cell side by side, so a pair in one cell is found among
/// its neighbours in the order; a pair split by a cell border has both nodes within the tolerance
/// of that border, and the few nodes that close to a border are compared among themselves. The grid
/// is offset by an irrational fraction of a cell, so that the nodes of a regular grid do not lie on
/// its borders. The tolerance must be far below a cell (1e-10 or less).
SpatialOrder SortAndFindRepeats(int32_t n, const double* u, const double* v, double tolerance);

/// The first pair of nodes that repeat each other, taking the nodes in the order of u, then v,
/// then node number: the pair's two node numbers, the smaller first; {0, 0} when no pair repeats.
std::array<int32_t, 2> FirstRepeatedPair(int32_t n, const double* u, const double* v, double tolerance);

}  // namespace bksurface::delaunay
