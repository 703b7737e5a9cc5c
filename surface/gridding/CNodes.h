// A small growable list of (x, y, z) points without repeats that hands its points out in boundary
// order (clockwise, x to the right and y up): the corners and crossings of one piece of a cut
// triangle, read back as a convex polygon.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/SafeArray.h"

namespace bksurface {

class CNodes {
public:
  /// Tolerance of equal coordinates.
  static constexpr double kEpsilon = 2.2204460492503102e-14;

  CNodes() { RemoveAll(); }

  /// Adds the point unless it equals (within the tolerance in x, y and z) one already held.
  void Add(double x, double y, double z);
  /// Capacity n with the arrays re-sized and their contents discarded; the count stays (use on an empty
  /// list); error 9 for a negative n.
  void Alloc(int32_t n);
  /// Number of points held.
  int32_t Count() const { return count_; }
  /// Empties the list and releases its arrays.
  void FreeAll();
  /// Point i (0 to Count() - 1), after putting the points in boundary order when they may not be;
  /// error 9 for an index outside the arrays.
  void GetNode(int32_t i, double& x, double& y, double& z);
  /// Empties the list; the capacity stays.
  void RemoveAll() {
    count_ = 0;
    ordered_ = true;
  }
  /// Copies of the whole x (or y) array, spare elements included.
  platform::DoubleArray XData() const { return platform::DoubleArray::FromVector(x_); }
  platform::DoubleArray YData() const { return platform::DoubleArray::FromVector(y_); }
  /// Number of elements the arrays have.
  int32_t Capacity() const { return capacity_; }

private:
  bool Equal(int32_t i, double x, double y, double z) const;
  void Grow();
  void InsertAt(int32_t position, double x, double y, double z);
  void Sort();

  std::vector<double> x_, y_, z_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  bool ordered_ = true;
  std::vector<double> angle_;  // sorting buffer, kept between sorts
};

}  // namespace bksurface
