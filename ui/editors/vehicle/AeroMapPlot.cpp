// The aero map's plot grid.
#include "editors/vehicle/AeroMapPlot.h"

#include <cmath>

namespace velmoraui::editors::aeromap {

std::optional<PlotGrid> GridOfPage(const platform::DoubleArray& table, int32_t page) {
  if (page == 0) page = 1;
  // The rank is tested first, so the bounds of dimensions 2 and 3 are asked only of a table that
  // has them.
  if (table.Rank() != 3 || table.LBound(1) != 0 || table.LBound(2) != 0 || page < table.LBound(3) ||
      page > table.UBound(3))
    return std::nullopt;
  PlotGrid g;
  // Row 0 and column 0 hold the ride heights, so the upper bounds are themselves the counts: a
  // table with rows 0..5 and columns 0..6 gives ny = 5 and nx = 6.
  g.nx = table.UBound(2);
  g.ny = table.UBound(1);
  if (g.nx < kMinRideHeights || g.ny < kMinRideHeights) return std::nullopt;
  g.x.ReDim(platform::Bounds{0, g.nx - 1});
  g.y.ReDim(platform::Bounds{0, g.ny - 1});
  g.z.ReDim(platform::Bounds{0, g.nx - 1}, platform::Bounds{0, g.ny - 1});
  for (int32_t i = 0; i < g.nx; ++i) {
    g.x(i) = table(0, i + 1, page);
    if (!std::isfinite(g.x(i)) || (i > 0 && !(g.x(i) > g.x(i - 1)))) return std::nullopt;
  }
  for (int32_t j = 0; j < g.ny; ++j) {
    g.y(j) = table(j + 1, 0, page);
    if (!std::isfinite(g.y(j)) || (j > 0 && !(g.y(j) > g.y(j - 1)))) return std::nullopt;
  }
  for (int32_t i = 0; i < g.nx; ++i)
    for (int32_t j = 0; j < g.ny; ++j) {
      // The indices swap here, since the table runs front first and z runs rear first: z(2, 0)
      // comes from table(1, 3).
      g.z(i, j) = table(j + 1, i + 1, page);
      if (!std::isfinite(g.z(i, j))) return std::nullopt;
    }
  return g;
}

}  // namespace velmoraui::editors::aeromap
