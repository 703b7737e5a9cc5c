// Arrays of one to three dimensions that carry their own lower and upper bound per dimension,
// so that 0-based and 1-based tables keep their bounds. Elements are stored with the first index
// varying fastest, so one page of a 3-D table (and one column of a 2-D table) is contiguous.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

/// Raises error 9 "Subscript out of range".
[[noreturn]] void RaiseSubscriptOutOfRange();

/// The bounds of one dimension, both inclusive; upper = lower - 1 is an empty dimension.
struct Bounds {
  int32_t lower = 0;
  int32_t upper = -1;
};

template <class T>
class SafeArray {
public:
  /// An array that is not allocated: Rank() is 0 and every index raises error 9.
  SafeArray() = default;
  explicit SafeArray(Bounds d1) { ReDim(d1); }
  SafeArray(Bounds d1, Bounds d2) { ReDim(d1, d2); }
  SafeArray(Bounds d1, Bounds d2, Bounds d3) { ReDim(d1, d2, d3); }

  /// A one-dimensional array of the given elements, indexed from `lower`.
  static SafeArray FromList(std::initializer_list<T> items, int32_t lower = 0) {
    SafeArray a(Bounds{lower, lower + static_cast<int32_t>(items.size()) - 1});
    std::size_t n = 0;
    for (const T& item : items) a.data_[n++] = item;
    return a;
  }
  static SafeArray FromVector(std::vector<T> items, int32_t lower = 0) {
    SafeArray a;
    a.rank_ = 1;
    a.lower_[0] = lower;
    a.count_[0] = static_cast<int32_t>(items.size());
    a.data_ = std::move(items);
    return a;
  }

  /// Number of dimensions, 0 when not allocated.
  int Rank() const noexcept { return rank_; }
  bool IsAllocated() const noexcept { return rank_ > 0; }
  /// Lower bound of dimension `dim` (1-based); error 9 for a dimension the array lacks.
  int32_t LBound(int dim = 1) const { return lower_[CheckDim(dim)]; }
  /// Upper bound of dimension `dim` (1-based); error 9 for a dimension the array lacks.
  int32_t UBound(int dim = 1) const {
    const int d = CheckDim(dim);
    return lower_[d] + count_[d] - 1;
  }
  /// Number of elements along dimension `dim`.
  int32_t Count(int dim = 1) const { return count_[CheckDim(dim)]; }
  /// Number of elements in all.
  std::size_t size() const noexcept { return data_.size(); }
  bool empty() const noexcept { return data_.empty(); }

  T& operator()(int32_t i) { return data_[Offset(i)]; }
  const T& operator()(int32_t i) const { return data_[Offset(i)]; }
  T& operator()(int32_t i, int32_t j) { return data_[Offset(i, j)]; }
  const T& operator()(int32_t i, int32_t j) const { return data_[Offset(i, j)]; }
  T& operator()(int32_t i, int32_t j, int32_t k) { return data_[Offset(i, j, k)]; }
  const T& operator()(int32_t i, int32_t j, int32_t k) const { return data_[Offset(i, j, k)]; }

  /// Whether an index tuple lies inside the bounds (of an array of that rank).
  bool Contains(int32_t i) const noexcept { return rank_ == 1 && In(0, i); }
  bool Contains(int32_t i, int32_t j) const noexcept { return rank_ == 2 && In(0, i) && In(1, j); }
  bool Contains(int32_t i, int32_t j, int32_t k) const noexcept {
    return rank_ == 3 && In(0, i) && In(1, j) && In(2, k);
  }

  /// Re-dimensions the array; old contents are discarded and elements are value-initialised.
  void ReDim(Bounds d1) { Shape({d1}); }
  void ReDim(Bounds d1, Bounds d2) { Shape({d1, d2}); }
  void ReDim(Bounds d1, Bounds d2, Bounds d3) { Shape({d1, d2, d3}); }

  /// Changes the upper bound of the last dimension, keeping the elements that stay inside.
  void ReDimPreserve(int32_t newUpper) {
    if (rank_ == 0) RaiseSubscriptOutOfRange();
    const int last = rank_ - 1;
    const int32_t newCount = newUpper - lower_[last] + 1;
    if (newCount < 0) RaiseSubscriptOutOfRange();
    std::size_t slab = 1;
    for (int d = 0; d < last; ++d) slab *= static_cast<std::size_t>(count_[d]);
    data_.resize(slab * static_cast<std::size_t>(newCount));  // last index varies slowest
    count_[last] = newCount;
  }

  /// Back to the unallocated state.
  void Erase() noexcept {
    rank_ = 0;
    lower_ = {0, 0, 0};
    count_ = {0, 0, 0};
    data_.clear();
  }

  T* data() noexcept { return data_.data(); }
  const T* data() const noexcept { return data_.data(); }
  auto begin() noexcept { return data_.begin(); }
  auto end() noexcept { return data_.end(); }
  auto begin() const noexcept { return data_.begin(); }
  auto end() const noexcept { return data_.end(); }

  /// Same rank, same bounds and equal elements.
  friend bool operator==(const SafeArray& a, const SafeArray& b) {
    return a.rank_ == b.rank_ && a.lower_ == b.lower_ && a.count_ == b.count_ && a.data_ == b.data_;
  }

  /// Offset of an element in data(), without bounds checks: for hot loops that checked the bounds once.
  std::size_t OffsetUnchecked(int32_t i, int32_t j = 0, int32_t k = 0) const noexcept {
    return static_cast<std::size_t>(i - lower_[0]) +
           static_cast<std::size_t>(count_[0]) *
               (static_cast<std::size_t>(j - lower_[1]) +
                static_cast<std::size_t>(count_[1]) * static_cast<std::size_t>(k - lower_[2]));
  }

private:
  int CheckDim(int dim) const {
    if (dim < 1 || dim > rank_) RaiseSubscriptOutOfRange();
    return dim - 1;
  }
  bool In(int d, int32_t i) const noexcept {
    return i >= lower_[d] && static_cast<int64_t>(i) < static_cast<int64_t>(lower_[d]) + count_[d];
  }
  std::size_t Offset(int32_t i) const {
    if (!Contains(i)) RaiseSubscriptOutOfRange();
    return static_cast<std::size_t>(i - lower_[0]);
  }
  std::size_t Offset(int32_t i, int32_t j) const {
    if (!Contains(i, j)) RaiseSubscriptOutOfRange();
    return OffsetUnchecked(i, j);
  }
  std::size_t Offset(int32_t i, int32_t j, int32_t k) const {
    if (!Contains(i, j, k)) RaiseSubscriptOutOfRange();
    return OffsetUnchecked(i, j, k);
  }
  void Shape(std::initializer_list<Bounds> dims) {
    std::array<int32_t, 3> lower{0, 0, 0};
    std::array<int32_t, 3> count{0, 0, 0};
    std::size_t total = 1;
    int d = 0;
    for (const Bounds& b : dims) {
      const int64_t n = static_cast<int64_t>(b.upper) - b.lower + 1;
      if (n < 0) RaiseSubscriptOutOfRange();
      lower[d] = b.lower;
      count[d] = static_cast<int32_t>(n);
      total *= static_cast<std::size_t>(n);
      ++d;
    }
    rank_ = d;
    lower_ = lower;
    count_ = count;
    data_.assign(total, T{});
  }

  int rank_ = 0;
  std::array<int32_t, 3> lower_{0, 0, 0};
  std::array<int32_t, 3> count_{0, 0, 0};
  std::vector<T> data_;
};

using DoubleArray = SafeArray<double>;
using LongArray = SafeArray<int32_t>;
using StringArray = SafeArray<std::string>;

}  // namespace platform
