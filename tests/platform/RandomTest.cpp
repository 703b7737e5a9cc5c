// The restartable uniform sequence.
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Draws runs of numbers from seeded sequences to check that they repeat after a restart, spread
// evenly and start at a known value.
std::vector<double> Draw(platform::RandomSequence& sequence, int n) {
  std::vector<double> values;
  for (int i = 0; i < n; ++i) values.push_back(sequence.Next());
  return values;
}

TEST(RandomSequence, RestartRepeatsTheSequenceAndSeedsDiffer) {
  platform::RandomSequence a;
  const std::vector<double> first = Draw(a, 100);
  a.Restart();
  EXPECT_EQ(Draw(a, 100), first);
  platform::RandomSequence b;
  EXPECT_EQ(Draw(b, 100), first);
  platform::RandomSequence other(17u);
  EXPECT_NE(Draw(other, 100), first);
}

TEST(RandomSequence, ValuesAreUniformInTheHalfOpenUnitInterval) {
  platform::RandomSequence sequence;
  const int n = 100000;
  int buckets[10] = {};
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double r = sequence.Next();
    ASSERT_GE(r, 0.0);
    // This must stop the test on failure, because a value of 1.0 would index bucket 10, one past
    // the end.
    ASSERT_LT(r, 1.0);
    sum += r;
    ++buckets[static_cast<int>(r * 10.0)];
  }
  EXPECT_NEAR(sum / n, 0.5, 0.005);
  // Each bucket expects 10000 hits with a standard deviation of about 95, so 500 leaves wide room.
  for (int count : buckets) EXPECT_NEAR(count, n / 10, 500);
}

TEST(RandomSequence, FirstValueOfTheFixedSeedIsTheSameEverywhere) {
  // mt19937's first two outputs on seed 5489 are fixed by the C++ standard: 3499211612, 581869302.
  platform::RandomSequence sequence;
  // The top 27 bits of the first output are moved up by 2^26 and joined by the top 26 bits of the
  // second; dividing the 53-bit result by 2^53 keeps it below 1.
  const double expected = (static_cast<double>(3499211612u >> 5) * 67108864.0 + static_cast<double>(581869302u >> 6)) /
                          9007199254740992.0;
  EXPECT_EQ(sequence.Next(), expected);
}

}  // namespace
