// The contouring's triangle cutter.
#include "gridding/CContourer.h"

namespace bksurface {

namespace {

// Finds the straight piece that a level cuts from a triangle. SideOf classes each vertex as below,
// on or above, the three classes pick a case from the table filled by the constructor, and
// ContourLine computes the two end points for that case. The classes serve as table indexes after
// adding 1, so they must remain -1, 0 and 1.
constexpr int kBelow = -1, kOn = 0, kAbove = 1;

inline int SideOf(double z, double level) noexcept {
  // The comparison has no tolerance: a vertex even slightly off the level counts as below or
  // above.
  const double d = z - level;
  return d < 0.0 ? kBelow : (d > 0.0 ? kAbove : kOn);
}

}  // namespace

CContourer::CContourer() {
  // Cases by (vertex 0, vertex 1, vertex 2): 1-3 an edge on the level, 4-6 a vertex on the level and
  // the opposite edge crossed, 7-9 two edges crossed; 0 no segment.
  struct Entry {
    int s0, s1, s2;
    int16_t c;
  };
  // All 27 combinations must be listed, as the table has no other initial values. An edge on the
  // level gives a segment whichever side the third vertex lies on, so two triangles sharing that
  // edge both report it.
  static constexpr Entry kEntries[27] = {
      {kBelow, kBelow, kBelow, 0}, {kBelow, kBelow, kOn, 0},    {kBelow, kBelow, kAbove, 8},
      {kBelow, kOn, kBelow, 0},    {kBelow, kOn, kOn, 2},       {kBelow, kOn, kAbove, 5},
      {kBelow, kAbove, kBelow, 7}, {kBelow, kAbove, kOn, 6},    {kBelow, kAbove, kAbove, 9},
      {kOn, kBelow, kBelow, 0},    {kOn, kBelow, kOn, 3},       {kOn, kBelow, kAbove, 4},
      {kOn, kOn, kBelow, 1},       {kOn, kOn, kOn, 0},          {kOn, kOn, kAbove, 1},
      {kOn, kAbove, kBelow, 4},    {kOn, kAbove, kOn, 3},       {kOn, kAbove, kAbove, 0},
      {kAbove, kBelow, kBelow, 9}, {kAbove, kBelow, kOn, 6},    {kAbove, kBelow, kAbove, 7},
      {kAbove, kOn, kBelow, 5},    {kAbove, kOn, kOn, 2},       {kAbove, kOn, kAbove, 0},
      {kAbove, kAbove, kBelow, 8}, {kAbove, kAbove, kOn, 0},    {kAbove, kAbove, kAbove, 0},
  };
  for (const Entry& e : kEntries) table_[e.s0 + 1][e.s1 + 1][e.s2 + 1] = e.c;
  tableReady_ = true;
}

bool CContourer::ContourLine(double level, const std::array<double, 3>& x, const std::array<double, 3>& y,
                             const std::array<double, 3>& z, CLine& line) const noexcept {
  const int16_t c = table_[SideOf(z[0], level) + 1][SideOf(z[1], level) + 1][SideOf(z[2], level) + 1];
  if (c == 0) return false;
  // The point of edge a -> b at the level.
  const auto edge = [&](int a, int b, double& px, double& py) {
    // The cases call this only for edges whose ends lie strictly on opposite sides, so the divisor
    // is not zero. With z from 0 to 10 and level 4, t is 0.4.
    const double t = (level - z[static_cast<std::size_t>(a)]) / (z[static_cast<std::size_t>(b)] - z[static_cast<std::size_t>(a)]);
    px = x[static_cast<std::size_t>(a)] + t * (x[static_cast<std::size_t>(b)] - x[static_cast<std::size_t>(a)]);
    py = y[static_cast<std::size_t>(a)] + t * (y[static_cast<std::size_t>(b)] - y[static_cast<std::size_t>(a)]);
  };
  const auto vertex = [&](int v, double& px, double& py) {
    px = x[static_cast<std::size_t>(v)];
    py = y[static_cast<std::size_t>(v)];
  };
  line.Z1 = level;
  line.Z2 = level;
  switch (c) {
    case 1:
      vertex(0, line.X1, line.Y1);
      vertex(1, line.X2, line.Y2);
      break;
    case 2:
      vertex(1, line.X1, line.Y1);
      vertex(2, line.X2, line.Y2);
      break;
    case 3:
      vertex(2, line.X1, line.Y1);
      vertex(0, line.X2, line.Y2);
      break;
    case 4:
      vertex(0, line.X1, line.Y1);
      edge(1, 2, line.X2, line.Y2);
      break;
    case 5:
      vertex(1, line.X1, line.Y1);
      edge(0, 2, line.X2, line.Y2);
      break;
    case 6:
      vertex(2, line.X1, line.Y1);
      edge(0, 1, line.X2, line.Y2);
      break;
    // Vertex 1 is alone on its side here, as with z = (0, 10, 0) and level 5; both ends are then
    // edge midpoints.
    case 7:
      edge(0, 1, line.X1, line.Y1);
      edge(1, 2, line.X2, line.Y2);
      break;
    case 8:
      edge(1, 2, line.X1, line.Y1);
      edge(2, 0, line.X2, line.Y2);
      break;
    // With z = (10, 0, 0) and level 4, t is 0.4 from vertex 2 to 0 and 0.6 from vertex 0 to 1, so
    // both ends lie 0.6 of the way out from vertex 0.
    default:  // 9
      edge(2, 0, line.X1, line.Y1);
      edge(0, 1, line.X2, line.Y2);
      break;
  }
  return true;
}

}  // namespace bksurface
