// The cells points are filed under when points equal within the adjacency table's tolerance must
// be found as one: a 1e-6 grid, a coordinate within a band of a cell boundary also looked for in
// the cell beside it.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

namespace bksurface::point_cells {

inline constexpr double kCellsPerUnit = 1'000'000.0;
// How near a cell boundary (in cells) a coordinate must lie for a point equal to it within the
// tolerance to fall in the next cell: the tolerance in cells, with room for rounding.
inline constexpr double kBoundaryBand = 1e-6;

// The cell of one coordinate, and whether the neighbouring cell below or above may hold equal points.
struct Cell {
  int64_t index;
  int alternative;  // -1, 0 or +1
};

inline Cell CellOf(double v) {
  const double scaled = v * kCellsPerUnit;
  // Far outside the range of whole cells (or not a number): one shared cell, compared exactly.
  if (!(std::fabs(scaled) < 4.0e18)) return {INT64_MIN, 0};
  // floor() by conversion: below 4e18 in magnitude the truncated value is exact, and the
  // processor's baseline has no rounding instruction to inline.
  auto whole = static_cast<int64_t>(scaled);
  if (static_cast<double>(whole) > scaled) --whole;
  const double floor = static_cast<double>(whole);
  const double within = scaled - floor;
  return {whole, within < kBoundaryBand ? -1 : (within > 1.0 - kBoundaryBand ? 1 : 0)};
}

inline uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// The key of a cell of three coordinates.
inline uint64_t KeyOf(int64_t ix, int64_t iy, int64_t iz) {
  return Mix(Mix(Mix(static_cast<uint64_t>(ix)) ^ static_cast<uint64_t>(iy)) ^ static_cast<uint64_t>(iz));
}

}  // namespace bksurface::point_cells
