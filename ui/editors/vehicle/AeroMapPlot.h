// The grid the aero map editor hands the plot control for one page of the map, plain code: the rear
// ride heights along x, the front ride heights along y and the page's values as heights, or nothing
// when the page cannot be drawn.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/SafeArray.h"

namespace velmoraui::editors::aeromap {

/// A rectangular grid for the plot control: x(0..nx-1), y(0..ny-1), z(0..nx-1, 0..ny-1).
struct PlotGrid {
  platform::DoubleArray x, y, z;
  int32_t nx = 0, ny = 0;
};

/// The fewest ride heights in either direction that are drawn.
inline constexpr int32_t kMinRideHeights = 4;

/// The grid of a page (0 means page 1) of a map table indexed (row, column, page): x(i) = (0, i + 1),
/// y(j) = (j + 1, 0), z(i, j) = (j + 1, i + 1). Nothing for a table that is not three-way or lacks the
/// page, for fewer than four front or rear ride heights, for ride heights that do not increase strictly
/// and for a value that is not a finite number.
std::optional<PlotGrid> GridOfPage(const platform::DoubleArray& table, int32_t page);

}  // namespace velmoraui::editors::aeromap
