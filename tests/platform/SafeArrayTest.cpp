// Arrays with per-dimension lower bounds.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "platform/Error.h"
#include "platform/SafeArray.h"

using testing_support::ErrorNumberOf;

using platform::Bounds;
using platform::DoubleArray;


// Builds arrays with chosen bounds and checks their layout, resizing and equality, with misuse
// reported as error 9.
TEST(SafeArray, KeepsItsBoundsPerDimension) {
  DoubleArray a(Bounds{1, 3}, Bounds{0, 4}, Bounds{-1, 1});
  EXPECT_EQ(a.Rank(), 3);
  EXPECT_EQ(a.LBound(1), 1);
  EXPECT_EQ(a.UBound(1), 3);
  EXPECT_EQ(a.LBound(2), 0);
  EXPECT_EQ(a.UBound(2), 4);
  EXPECT_EQ(a.LBound(3), -1);
  EXPECT_EQ(a.UBound(3), 1);
  EXPECT_EQ(a.size(), 3u * 5u * 3u);
  a(3, 4, 1) = 7.5;
  a(1, 0, -1) = 1.5;
  EXPECT_EQ(a(3, 4, 1), 7.5);
  // The element at all the lower bounds comes first in storage and the one at all the upper bounds
  // comes last, here at offset 44 of 45.
  EXPECT_EQ(a.data()[0], 1.5);
  EXPECT_EQ(a.data()[a.size() - 1], 7.5);
}

TEST(SafeArray, IndexOutsideTheBoundsRaisesSubscriptOutOfRange) {
  DoubleArray a(Bounds{1, 3});
  EXPECT_EQ(ErrorNumberOf([&] { (void)a(0); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { (void)a(4); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { (void)a(1, 1); }), 9);  // wrong rank
  EXPECT_EQ(ErrorNumberOf([&] { (void)a.UBound(2); }), 9);
  DoubleArray unallocated;
  EXPECT_EQ(unallocated.Rank(), 0);
  EXPECT_EQ(ErrorNumberOf([&] { (void)unallocated(0); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { (void)unallocated.UBound(); }), 9);
  // Bounds of 3 to 1 raise an error, whereas an upper bound exactly one below the lower, as in 0
  // to -1, makes an empty dimension.
  EXPECT_EQ(ErrorNumberOf([] { DoubleArray bad(Bounds{3, 1}); }), 9);
}

TEST(SafeArray, EmptyDimensionIsAllowed) {
  DoubleArray a(Bounds{0, -1});
  EXPECT_EQ(a.UBound(), -1);
  EXPECT_TRUE(a.empty());
}

TEST(SafeArray, ReDimPreserveKeepsElementsOfTheLastDimension) {
  DoubleArray a(Bounds{0, 1}, Bounds{0, 1});
  a(0, 0) = 1;
  a(1, 0) = 2;
  a(0, 1) = 3;
  a(1, 1) = 4;
  // Only the last upper bound changes: the 2 by 2 array becomes 2 by 4, and the new elements are
  // zero.
  a.ReDimPreserve(3);
  EXPECT_EQ(a.UBound(2), 3);
  EXPECT_EQ(a(0, 0), 1);
  EXPECT_EQ(a(1, 0), 2);
  EXPECT_EQ(a(0, 1), 3);
  EXPECT_EQ(a(1, 1), 4);
  EXPECT_EQ(a(1, 3), 0);
  // Shrinking drops the columns past the new bound, so a(0, 1) no longer exists.
  a.ReDimPreserve(0);
  EXPECT_EQ(a(1, 0), 2);
  EXPECT_EQ(ErrorNumberOf([&] { (void)a(0, 1); }), 9);
}

TEST(SafeArray, FromListAndEquality) {
  auto a = DoubleArray::FromList({1, 2, 3}, 1);
  EXPECT_EQ(a.LBound(), 1);
  EXPECT_EQ(a(3), 3);
  auto b = DoubleArray::FromList({1, 2, 3}, 0);
  // The values match but the lower bounds differ, and that is enough to make the arrays unequal.
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == DoubleArray::FromList({1, 2, 3}, 1));
}
