// An array of doubles that starts as zeros without a pass that writes them: a large one is mapped
// fresh from the system, whose pages arrive zeroed at their first touch (in 2 MiB pages where the
// system allows), so that the first touches happen in whatever code writes the array first, on
// the threads that write it, rather than in one zeroing pass on the calling thread; a small one
// comes zeroed from the heap. An array its owner overwrites whole before it reads it may instead
// take the storage the last large array released, whose pages are already touched: no page fault
// and no zeroing by the system.
#pragma once

#include <cstddef>

namespace kriging {

class ZeroedArray {
public:
  ZeroedArray() = default;
  ~ZeroedArray() { Release(); }
  ZeroedArray(const ZeroedArray&) = delete;
  ZeroedArray& operator=(const ZeroedArray&) = delete;

  /// Replaces the array by `count` zeros in storage of its own; false (and empty) when there is none.
  bool Reset(std::size_t count);
  /// Replaces the array by `count` doubles in storage of its own, taking the storage a large array
  /// released last where it is large enough (its values are then whatever was last written there:
  /// `HoldsZeros` tells), else as `Reset` does; false (and empty) when there is none.
  bool ResetForOverwrite(std::size_t count);
  /// Frees the storage: empty. A large array's storage is kept for the next `ResetForOverwrite` of
  /// any array (the one kept before it is freed), its pages left to the system to reclaim should
  /// it need the memory.
  void Release();

  /// Whether the array holds the zeros of fresh storage (false after a reuse until `Reset`).
  bool HoldsZeros() const { return holdsZeros_; }
  double* data() { return data_; }
  const double* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  double& operator[](std::size_t i) { return data_[i]; }
  const double& operator[](std::size_t i) const { return data_[i]; }

private:
  double* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;     // the mapping that holds a large array, nullptr for a heap one
  std::size_t mappedBytes_ = 0;
  bool holdsZeros_ = true;
};

}  // namespace kriging
