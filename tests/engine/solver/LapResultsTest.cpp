// The lap results table: its shape and storage, and the row copy between it and a state row.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

TEST(LapResults, ATableShapedAgainAtAnyCountIsZeroedWholeWhetherItsStorageIsNewOrReused) {
  // 879 rows lie just below a large page (2 MiB) and 880 just above: below it the table's storage is the
  // allocator's alone, above it new storage is mapped whole before it is zeroed.
  LapResultsTable table;
  for (const int32_t count : {3, 880, 879, 5000, 5000, 880, 12000}) {
    PrepareLapResults(table, count);
    ASSERT_EQ(table.UBound(1), ch::kCount) << count;
    ASSERT_EQ(table.UBound(2), count) << count;
    ASSERT_EQ(table.size(), static_cast<std::size_t>(count) * ch::kCount) << count;
    std::size_t n = 0;
    for (double v : table) ASSERT_EQ(v, 0.0) << count << " at " << n++;
    // The next shaping must zero what this lap writes, to the last channel of the last segment.
    for (double& v : table) v = -1.5;
    EXPECT_EQ(&table(ch::kCount, count) - &table(1, 1), static_cast<std::ptrdiff_t>(table.size()) - 1) << count;
  }
}

TEST(LapResults, MappingStorageAheadKeepsItsContentsAndItStaysWritable) {
  // Memory written before, at offsets that are no page or large page boundary, and ranges of no whole page.
  std::vector<double> values(3u << 20);  // 24 MiB
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i) * 0.25 - 7.0;
  const struct {
    std::size_t first, count, held;
  } cases[] = {{0, values.size(), 0},       {13, 700000, 0},   {1, 3, 0},         {5, 0, 0},
               {100, 300000, 2000000},     {257, 511, 300000}, {values.size() - 9, 9, 9}};
  for (const auto& c : cases) {
    MapFreshStorage(values.data() + c.first, c.count * sizeof(double), c.held * sizeof(double));
    for (std::size_t i = 0; i < values.size(); ++i)
      ASSERT_EQ(values[i], static_cast<double>(i) * 0.25 - 7.0) << c.first << "+" << c.count << " at " << i;
  }
  // Storage that starts just past a large page boundary, in the boundary's own system page (so its first large
  // page is made at once, with what the page holds before the storage) or in the page after it, held to the
  // end of a large page.
  const std::uintptr_t large = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(values.data());
  const std::size_t boundary = ((start + large - 1) / large * large - start) / sizeof(double);
  for (const std::size_t past : {2u, 511u, 513u}) {
    const std::size_t first = boundary + past;
    const std::size_t held = 2 * large / sizeof(double) - past;
    MapFreshStorage(values.data() + first, 300000 * sizeof(double), held * sizeof(double));
    for (std::size_t i = 0; i < values.size(); ++i)
      ASSERT_EQ(values[i], static_cast<double>(i) * 0.25 - 7.0) << past << " past a boundary, at " << i;
  }
  MapFreshStorage(nullptr, 4096);
  // Fresh storage mapped ahead reads as the allocator gave it and takes every write.
  std::vector<double> fresh;
  fresh.reserve(700001);
  MapFreshStorage(fresh.data(), 700001 * sizeof(double), fresh.capacity() * sizeof(double));
  fresh.assign(700001, 2.0);
  for (std::size_t i = 0; i < fresh.size(); i += 97) fresh[i] = static_cast<double>(i);
  for (std::size_t i = 0; i < fresh.size(); ++i) ASSERT_EQ(fresh[i], i % 97 == 0 ? static_cast<double>(i) : 2.0) << i;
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

/// A lap table of `segments` rows, each numbered as NumberedRow numbers it, offset by `lap` * 100.
LapResultsTable NumberedTable(int32_t segments, int32_t lap) {
  LapResultsTable table;
  PrepareLapResults(table, segments);
  for (int32_t s = 1; s <= segments; ++s)
    for (int32_t c = 1; c <= ch::kCount; ++c) table(c, s) = s * 1000.0 + c + lap * 100.0;
  return table;
}

TEST(KeptLapRows, ARowKeptComesBackWholeAndARowNotKeptSinceTheStartIsNone) {
  KeptLapRows kept;
  kept.Start(6);
  LapResultsTable first = NumberedTable(6, 1);
  for (int32_t s : {2, 5}) kept.Keep(s, first);
  // Each kept row reads back bit for bit and restores into its own row only.
  for (int32_t s = 1; s <= 6; ++s) EXPECT_EQ(kept.Kept(s), s == 2 || s == 5) << s;
  for (int32_t c = 1; c <= ch::kCount; ++c) ASSERT_EQ(kept.Value(c, 5), first(c, 5)) << c;
  LapResultsTable target;
  PrepareLapResults(target, 6);
  const std::size_t before = allocation_counter::Count();
  kept.Restore(5, target);
  EXPECT_EQ(allocation_counter::Count(), before);
  for (int32_t s = 1; s <= 6; ++s)
    for (int32_t c = 1; c <= ch::kCount; ++c) ASSERT_EQ(target(c, s), s == 5 ? first(c, 5) : 0.0) << c << "," << s;

  // A later keep of the same row replaces it; a new start forgets every row though the rooms still hold
  // the last lap's values, at the same count (reusing the storage), at fewer and at more segments.
  LapResultsTable second = NumberedTable(6, 2);
  kept.Keep(5, second);
  EXPECT_EQ(kept.Value(ch::QSEN, 5), second(ch::QSEN, 5));
  for (const int32_t count : {6, 3, 9}) {
    const std::size_t start = allocation_counter::Count();
    kept.Start(count);
    if (count <= 6) {
      EXPECT_EQ(allocation_counter::Count(), start) << count;
    }
    for (int32_t s = 1; s <= count; ++s) ASSERT_FALSE(kept.Kept(s)) << count << "," << s;
    LapResultsTable lap = NumberedTable(count, count);
    kept.Keep(count, lap);
    EXPECT_EQ(kept.Value(ch::kCount, count), lap(ch::kCount, count)) << count;
    EXPECT_FALSE(kept.Kept(count - 1)) << count;
  }
}

TEST(KeptLapRows, RoomsOfEveryStorageSizeKeepTheirRowsApartToTheLastRoom) {
  // Rooms of a large page (2 MiB, 880 rows) or more start on a large page, held to the end of their last one
  // where that is a quarter full or more (2000 rows), else the rooms past the last whole one in small pages (9000
  // rows): rows at the first and last room, around the large page boundaries and in rooms grown from one
  // storage to the other come back whole (a lap of one row more than the storage holds takes new storage).
  KeptLapRows kept;
  for (const int32_t count : {879, 880, 2000, 2001, 6, 9000}) {
    kept.Start(count);
    LapResultsTable lap = NumberedTable(count, count % 7);
    std::vector<int32_t> rows{1, count};
    for (int32_t boundary = 880; boundary < count; boundary += 880) {
      rows.push_back(boundary - 1);
      rows.push_back(boundary);
      rows.push_back(boundary + 1);
    }
    for (const int32_t s : rows) kept.Keep(s, lap);
    LapResultsTable target;
    PrepareLapResults(target, count);
    for (const int32_t s : rows) {
      ASSERT_TRUE(kept.Kept(s)) << count << "," << s;
      kept.Restore(s, target);
      for (int32_t c = 1; c <= ch::kCount; ++c) ASSERT_EQ(target(c, s), lap(c, s)) << count << "," << s << "," << c;
    }
    EXPECT_FALSE(kept.Kept(count / 2 + 1)) << count;
  }
}

TEST(KeptLapRows, ASegmentOutsideTheRoomsOrARowNotKeptIsRefused) {
  KeptLapRows kept;
  kept.Start(4);
  LapResultsTable table = NumberedTable(4, 0);
  LapResultsTable shorter = NumberedTable(2, 0);
  kept.Keep(1, table);
  for (int32_t segment : {0, 5, -3}) {
    EXPECT_EQ(Catch([&] { kept.Keep(segment, table); }).number, 9) << segment;
    EXPECT_EQ(Catch([&] { (void)kept.Kept(segment); }).number, 9) << segment;
    EXPECT_EQ(Catch([&] { kept.Restore(segment, table); }).number, 9) << segment;
  }
  // A table without the segment's row, a channel outside the row, a row not kept.
  EXPECT_EQ(Catch([&] { kept.Keep(3, shorter); }).number, 9);
  EXPECT_FALSE(kept.Kept(3));
  for (int32_t channel : {0, ch::kCount + 1}) EXPECT_EQ(Catch([&] { (void)kept.Value(channel, 1); }).number, 9);
  EXPECT_EQ(Catch([&] { (void)kept.Value(ch::SP, 2); }).number, 9);
  EXPECT_EQ(Catch([&] { kept.Restore(2, table); }).number, 9);
  EXPECT_EQ(Catch([&] { kept.Restore(1, shorter); }).number, 0);
  EXPECT_EQ(Catch([&] { kept.Start(-1); }).number, 9);
}

}  // namespace
