// An array of doubles that starts as zeros without a pass that writes them: a large one is mapped
// fresh from the system, whose pages arrive zeroed at their first touch (in 2 MiB pages where the
// system allows), so that the first touches happen in whatever code writes the array first, on
// the threads that write it, rather than in one zeroing pass on the calling thread; a small one
// comes zeroed from the heap.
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
  /// Frees the storage: empty.
  void Release();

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
};

}  // namespace kriging
