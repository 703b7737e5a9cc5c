// Tests of the zeroed storage of the system matrix: zeros at every size, on the heap and in a
// mapping of its own, and zeros again after a reset of storage that was written.
#include "kriging/ZeroedArray.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

using kriging::ZeroedArray;

std::size_t NonZeros(const ZeroedArray& array) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < array.size(); ++i) count += array[i] != 0.0 ? 1 : 0;
  return count;
}

// Sizes on the heap, on either side of the size that gets a mapping, and a system of 2,001 points.
TEST(ZeroedArray, EveryResetGivesZerosEvenWhereTheLastArrayWasWritten) {
  const std::size_t mappedFrom = (std::size_t{4} << 20) / sizeof(double);
  for (std::size_t count : {std::size_t{1}, std::size_t{1000}, mappedFrom - 1, mappedFrom, mappedFrom + 1,
                            std::size_t{2002} * 2002}) {
    ZeroedArray array;
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(array.Reset(count)) << count;
      ASSERT_EQ(array.size(), count);
      ASSERT_NE(array.data(), nullptr);
      EXPECT_EQ(NonZeros(array), 0u) << count << " round " << round;
      // Every entry written, so that storage handed out again without zeroing shows.
      for (std::size_t i = 0; i < count; ++i) array[i] = 1.0 + static_cast<double>(i);
      EXPECT_EQ(array[count - 1], static_cast<double>(count));
    }
    // The mapped arrays start on a 2 MiB boundary, where huge pages can back them.
    if (count >= mappedFrom) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.data()) % (std::size_t{2} << 20), 0u) << count;
    }
    array.Release();
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(array.data(), nullptr);
  }
}

TEST(ZeroedArray, EmptyAndImpossibleSizesLeaveItEmpty) {
  ZeroedArray array;
  EXPECT_TRUE(array.empty());
  ASSERT_TRUE(array.Reset(10));
  EXPECT_TRUE(array.Reset(0));
  EXPECT_TRUE(array.empty());
  EXPECT_EQ(array.data(), nullptr);
  ASSERT_TRUE(array.Reset(10));
  EXPECT_FALSE(array.Reset(SIZE_MAX / 4));
  EXPECT_TRUE(array.empty());
  EXPECT_EQ(array.data(), nullptr);
}

}  // namespace
