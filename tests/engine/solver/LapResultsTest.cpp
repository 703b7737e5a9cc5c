// The lap results table: its shape and storage, and the row copy between it and a state row.
#include <gtest/gtest.h>

#include <cstdint>

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "foundation/ChannelIndex.h"
#include "solver/LapResults.h"

using namespace velmora;
using testing_support::Catch;

namespace {

/// A row whose every channel holds a value of its own (segment * 1000 + channel).
StateRow NumberedRow(int32_t segment) {
  StateRow row{};
  for (int32_t c = 1; c <= ch::kCount; ++c) row[c] = segment * 1000.0 + c;
  return row;
}

TEST(LapResults, ALapTableIsOneZeroedBlockWithRowsOfEveryChannel) {
  LapResultsTable table;
  const std::size_t before = allocation_counter::Count();
  PrepareLapResults(table, 5000);
  EXPECT_EQ(allocation_counter::Count() - before, 1u);  // the whole lap in one block

  EXPECT_EQ(table.LBound(1), 1);
  EXPECT_EQ(table.UBound(1), 298);
  EXPECT_EQ(table.LBound(2), 1);
  EXPECT_EQ(table.UBound(2), 5000);
  for (double v : table) ASSERT_EQ(v, 0.0);
  // A row is contiguous and follows the row before it.
  EXPECT_EQ(&table(ch::kCount, 7) - &table(1, 7), ch::kCount - 1);
  EXPECT_EQ(&table(1, 8) - &table(ch::kCount, 7), 1);
  EXPECT_EQ(LapResultsRow(table, 8), &table(1, 8));

  // The next lap of the same track reuses the block and starts from zeros again.
  table(ch::QSEN, 12) = 3.0;
  const std::size_t reused = allocation_counter::Count();
  PrepareLapResults(table, 5000);
  EXPECT_EQ(allocation_counter::Count(), reused);
  EXPECT_EQ(table(ch::QSEN, 12), 0.0);
}

TEST(LapResults, ARowCopiedInAndOutComesBackWholeAndTouchesOnlyItsSegment) {
  LapResultsTable table;
  PrepareLapResults(table, 5);
  StateRow row = NumberedRow(3);
  const std::size_t before = allocation_counter::Count();
  EXPECT_EQ(Lap::CopyResultsRow(Lap::eCopyRowToTable, row, table, 3), 298);
  EXPECT_EQ(allocation_counter::Count(), before);
  for (int32_t s = 1; s <= 5; ++s)
    for (int32_t c = 1; c <= ch::kCount; ++c) ASSERT_EQ(table(c, s), s == 3 ? 3000.0 + c : 0.0) << c << "," << s;

  StateRow back{};
  back[0] = -7.0;  // element 0 is no channel: neither direction touches it
  EXPECT_EQ(Lap::CopyResultsRow(Lap::eCopyTableToRow, back, table, 3), 298);
  EXPECT_EQ(back[0], -7.0);
  for (int32_t c = 1; c <= ch::kCount; ++c) ASSERT_EQ(back[c], row[c]) << c;
  EXPECT_EQ(allocation_counter::Count(), before);

  // The last channel of the last segment is reached in both directions.
  StateRow last = NumberedRow(5);
  Lap::CopyResultsRow(Lap::eCopyRowToTable, last, table, 5);
  EXPECT_EQ(table(ch::kCount, 5), 5000.0 + ch::kCount);
}

TEST(LapResults, OtherModesCopyNothingAndStillAnswerTheRowsUpperBound) {
  LapResultsTable table;
  PrepareLapResults(table, 2);
  table(ch::SP, 1) = 44.0;
  for (int32_t mode : {0, 3, -1}) {
    StateRow row = NumberedRow(1);
    EXPECT_EQ(Lap::CopyResultsRow(mode, row, table, 1), 298) << mode;
    EXPECT_EQ(table(ch::SP, 1), 44.0) << mode;
    EXPECT_EQ(row[ch::SP], 1000.0 + int32_t{ch::SP}) << mode;
  }
}

TEST(LapResults, ASegmentOutsideTheTableIsRefusedAndChangesNothing) {
  LapResultsTable table;
  PrepareLapResults(table, 4);
  StateRow row = NumberedRow(9);
  for (int32_t segment : {0, 5, -3}) {
    EXPECT_EQ(Catch([&] { Lap::CopyResultsRow(Lap::eCopyRowToTable, row, table, segment); }).number, 9) << segment;
    EXPECT_EQ(Catch([&] { Lap::CopyResultsRow(Lap::eCopyTableToRow, row, table, segment); }).number, 9) << segment;
  }
  for (double v : table) ASSERT_EQ(v, 0.0);
  EXPECT_EQ(row[1], 9001.0);
  // A table of another shape (0-based channels) is no lap table.
  LapResultsTable other(platform::Bounds{0, ch::kCount}, platform::Bounds{1, 4});
  EXPECT_EQ(Catch([&] { Lap::CopyResultsRow(Lap::eCopyRowToTable, row, other, 1); }).number, 9);
  EXPECT_EQ(Catch([] { LapResultsTable t; PrepareLapResults(t, -1); }).number, 9);
}

}  // namespace
