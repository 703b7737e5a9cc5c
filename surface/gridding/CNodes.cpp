// Node list of a cut triangle piece.
#include "gridding/CNodes.h"

#include <cmath>

#include "gridding/MLibMaths.h"

namespace bksurface {

// Collects distinct points and hands them out clockwise. As long as ordered_ is true, Add puts
// each point straight into its place around point 0. A point in line with point 0 and another one
// makes that place uncertain, so the flag drops, later points are simply appended, and the next
// GetNode sorts everything around the centroid. Indexes obtained before an Add or a sort may
// therefore refer to other points afterwards.
bool CNodes::Equal(int32_t i, double x, double y, double z) const {
  const auto k = static_cast<std::size_t>(i);
  return std::fabs(x_[k] - x) < kEpsilon && std::fabs(y_[k] - y) < kEpsilon && std::fabs(z_[k] - z) < kEpsilon;
}

void CNodes::Grow() {
  if (count_ + 1 <= capacity_) return;
  // Grows with four spare places beyond the new point: the first point makes the capacity 5, the
  // sixth makes it 10.
  capacity_ = count_ + 5;
  x_.resize(static_cast<std::size_t>(capacity_));
  y_.resize(static_cast<std::size_t>(capacity_));
  z_.resize(static_cast<std::size_t>(capacity_));
}

void CNodes::InsertAt(int32_t position, double x, double y, double z) {
  Grow();
  for (int32_t k = count_; k > position; --k) {
    const auto to = static_cast<std::size_t>(k), from = static_cast<std::size_t>(k - 1);
    x_[to] = x_[from];
    y_[to] = y_[from];
    z_[to] = z_[from];
  }
  const auto p = static_cast<std::size_t>(position);
  x_[p] = x;
  y_[p] = y;
  z_[p] = z;
  ++count_;
}

void CNodes::Add(double x, double y, double z) {
  if (!ordered_) {
    for (int32_t i = 0; i < count_; ++i)
      if (Equal(i, x, y, z)) return;
    InsertAt(count_, x, y, z);
    return;
  }
  if (count_ == 0) {
    InsertAt(0, x, y, z);
    return;
  }
  if (Equal(0, x, y, z)) return;
  // Clockwise around point 0: the new point goes in front of the first point it precedes.
  int32_t position = count_;
  const double x0 = x_[0], y0 = y_[0];
  for (int32_t i = 1; i < count_; ++i) {
    const double xi = x_[static_cast<std::size_t>(i)], yi = y_[static_cast<std::size_t>(i)];
    // Twice the signed area of the triangle of point 0, point i and the new point, positive when
    // the new point lies counter-clockwise of point i and so precedes it in clockwise order. With
    // point 0 at (0,0), point i at (1,0) and the new point (0,1) it is 1, and the new point goes
    // in front of point i.
    const double cross = x * y0 - y * x0 + y * xi - x * yi + yi * x0 - y0 * xi;
    if (std::fabs(cross) < kEpsilon) {
      if (Equal(i, x, y, z)) return;
      ordered_ = false;  // in line with points 0 and i: the order around point 0 is not known
      continue;
    }
    if (cross > 0.0) {
      position = i;
      break;
    }
  }
  InsertAt(position, x, y, z);
}

void CNodes::Alloc(int32_t n) {
  if (n < 0) platform::RaiseSubscriptOutOfRange();
  capacity_ = n;
  x_.assign(static_cast<std::size_t>(n), 0.0);
  y_.assign(static_cast<std::size_t>(n), 0.0);
  z_.assign(static_cast<std::size_t>(n), 0.0);
}

void CNodes::FreeAll() {
  count_ = 0;
  capacity_ = 0;
  // One zero element remains in each array although the capacity is 0, so GetNode(0) still reads a
  // value here.
  x_.assign(1, 0.0);
  y_.assign(1, 0.0);
  z_.assign(1, 0.0);
}

void CNodes::GetNode(int32_t i, double& x, double& y, double& z) {
  if (!ordered_) {
    Sort();
    ordered_ = true;
  }
  if (i < 0 || static_cast<std::size_t>(i) >= x_.size()) platform::RaiseSubscriptOutOfRange();
  const auto k = static_cast<std::size_t>(i);
  x = x_[k];
  y = y_[k];
  z = z_[k];
}

void CNodes::Sort() {
  if (count_ == 0) return;
  // The centroid lies inside a convex polygon, so the angles seen from it follow the boundary.
  // This does not hold for a set of points with some inside the outline.
  double cx = 0.0, cy = 0.0;
  for (int32_t i = 0; i < count_; ++i) {
    cx += x_[static_cast<std::size_t>(i)];
    cy += y_[static_cast<std::size_t>(i)];
  }
  cx /= count_;
  cy /= count_;
  std::vector<double>& angle = angle_;
  angle.resize(static_cast<std::size_t>(count_));
  for (int32_t i = 0; i < count_; ++i) {
    const auto k = static_cast<std::size_t>(i);
    angle[k] = MLibMaths::ArcTan2(y_[k] - cy, x_[k] - cx);
  }
  // Shell sort into descending angle, which is clockwise.
  int32_t h = 1;
  while (h <= count_ / 3.0) h = 3 * h + 1;
  for (; h >= 1; h = (h - 1) / 3) {
    for (int32_t i = h; i < count_; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const double a = angle[k], px = x_[k], py = y_[k], pz = z_[k];
      int32_t j = i;
      // Strictly smaller angles move back, so points with equal angles are not exchanged. The
      // coordinates move along with their angle to stay paired with it.
      while (j >= h && angle[static_cast<std::size_t>(j - h)] < a) {
        const auto to = static_cast<std::size_t>(j), from = static_cast<std::size_t>(j - h);
        angle[to] = angle[from];
        x_[to] = x_[from];
        y_[to] = y_[from];
        z_[to] = z_[from];
        j -= h;
      }
      const auto at = static_cast<std::size_t>(j);
      angle[at] = a;
      x_[at] = px;
      y_[at] = py;
      z_[at] = pz;
    }
    if (h == 1) break;
  }
}

}  // namespace bksurface
