// The triangle cutter of the contouring: the case table of a triangle's three vertices against a
// level (below, on, above) and the straight piece in which the level's plane cuts the triangle.
#pragma once

#include <array>
#include <cstdint>

#include "gridding/CLine.h"

namespace bksurface {

/// One straight piece of a contour line in normalised coordinates; both Z equal the level.
struct ContourSegment {
  double X1 = 0.0, Y1 = 0.0, Z1 = 0.0;
  double X2 = 0.0, Y2 = 0.0, Z2 = 0.0;
};

class CContourer {
public:
  /// Fills the case table; it never changes afterwards.
  CContourer();

  /// Cuts the triangle (X, Y, Z of vertices 0 to 2) with the level. True, with the six coordinates
  /// of `line` set, when the level crosses or touches the triangle in a segment; false, `line`
  /// unchanged, otherwise (also for a triangle lying wholly on the level). Flags and links of
  /// `line` are not touched. Allocates nothing.
  bool ContourLine(double level, const std::array<double, 3>& x, const std::array<double, 3>& y,
                   const std::array<double, 3>& z, CLine& line) const noexcept;

  /// The case (0 to 9) of the classes of vertices 0, 1, 2: -1 below, 0 on, +1 above the level.
  int16_t Case(int side0, int side1, int side2) const noexcept {
    return table_[side0 + 1][side1 + 1][side2 + 1];
  }

private:
  int16_t table_[3][3][3];
  bool tableReady_ = false;
};

}  // namespace bksurface
