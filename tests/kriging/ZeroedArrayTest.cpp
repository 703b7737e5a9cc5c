// Tests of the zeroed storage of the system matrix: zeros at every size, on the heap and in a
// mapping of its own, and zeros again after a reset of storage that was written; storage to be
// overwritten takes a released large array's, and only one that fits.
#include "kriging/ZeroedArray.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>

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

// A large array released leaves its storage, written, to the next array to be overwritten whole
// that it fits (not to a zeroed one, nor to one much smaller or larger); small arrays and arrays
// that find none come zeroed.
TEST(ZeroedArray, AnArrayToOverwriteTakesTheStorageALargeArrayReleased) {
  const std::size_t large = std::size_t{1001} * 1001;
  const double* released = nullptr;
  {
    ZeroedArray first;
    ASSERT_TRUE(first.Reset(large));
    EXPECT_TRUE(first.HoldsZeros());
    for (std::size_t i = 0; i < large; ++i) first[i] = 3.0;
    released = first.data();
  }
  // Every array below lives to the end, so that no release replaces the storage kept.
  ZeroedArray zeroed;
  ASSERT_TRUE(zeroed.Reset(large));
  EXPECT_NE(zeroed.data(), released);
  EXPECT_EQ(NonZeros(zeroed), 0u);
  ZeroedArray smaller;
  ZeroedArray larger;
  for (auto [array, count] : {std::pair{&smaller, large / 4}, std::pair{&larger, large + (std::size_t{4} << 20)}}) {
    ASSERT_TRUE(array->ResetForOverwrite(count)) << count;
    EXPECT_NE(array->data(), released) << count;
    EXPECT_TRUE(array->HoldsZeros()) << count;
    EXPECT_EQ(NonZeros(*array), 0u) << count;
  }
  ZeroedArray reused;
  ASSERT_TRUE(reused.ResetForOverwrite(large - 1000));
  EXPECT_EQ(reused.data(), released);
  EXPECT_FALSE(reused.HoldsZeros());
  EXPECT_EQ(reused.size(), large - 1000);
  // Its values are the released array's, or zeros where the system took pages back: not looked at.
  // While it is taken, another finds none and comes zeroed; a reset of the taken one gives zeros.
  ZeroedArray meanwhile;
  ASSERT_TRUE(meanwhile.ResetForOverwrite(large));
  EXPECT_TRUE(meanwhile.HoldsZeros());
  EXPECT_EQ(NonZeros(meanwhile), 0u);
  ASSERT_TRUE(reused.Reset(large));
  EXPECT_TRUE(reused.HoldsZeros());
  EXPECT_EQ(NonZeros(reused), 0u);
  // Small arrays are the heap's, zeroed.
  ZeroedArray small;
  ASSERT_TRUE(small.ResetForOverwrite(1000));
  EXPECT_TRUE(small.HoldsZeros());
  EXPECT_EQ(NonZeros(small), 0u);
}

}  // namespace
