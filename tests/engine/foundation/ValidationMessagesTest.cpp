// The validation-message routines that every component's check builds its report from.
#include <gtest/gtest.h>

#include "foundation/MLibDataClass.h"
#include "platform/Error.h"

namespace lib = velmora::MLibDataClass;
using platform::Bounds;
using platform::DoubleArray;
using platform::Variant;

namespace {
// Values go into column 1 from row 1 on, while row 0 and column 0 stay unwritten, as in a table
// that keeps its ordinates there. Column({3, 2, 1}) has rows 0 to 3, with 3 at (1, 1) and 1 at (3,
// 1).
DoubleArray Column(std::initializer_list<double> values) {
  DoubleArray t(Bounds{0, static_cast<int32_t>(values.size())}, Bounds{0, 1});
  int32_t i = 1;
  for (double v : values) t(i++, 1) = v;
  return t;
}
}  // namespace

TEST(ValidationMessages, TableCheckStopsAtTheFirstBadCellColumnCheckReportsEvery) {
  DoubleArray t(Bounds{0, 3}, Bounds{0, 2});
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 2; ++j) t(i, j) = 1;
  t(3, 2) = -1;  // the only bad body value sits in the last row
  std::string status;
  EXPECT_FALSE(lib::CheckTableInBounds(t, "Torque", status, bku::evcGreaterThan, Variant(0.0)));
  EXPECT_EQ(status, "* Torque must be greater than  0\r\n");
  t(2, 2) = -2;
  status.clear();
  EXPECT_FALSE(lib::CheckTableInBounds(t, "Torque", status, bku::evcGreaterThan, Variant(0.0)));
  EXPECT_EQ(status, "* Torque must be greater than  0\r\n");  // one line for two bad cells
  status.clear();
  // Column 2 now holds 1, -2 and -1 in rows 1 to 3, so the check passes row 1 and writes one line
  // each for rows 2 and 3. The number in each line is the row index.
  EXPECT_FALSE(lib::CheckColumnInBounds(t, 2, 1, "RPM", "MGU power loss table", status, bku::evcGreaterThan, Variant(0.0)));
  EXPECT_EQ(status,
            "* RPM value  2 of MGU power loss table must be greater than  0\r\n"
            "* RPM value  3 of MGU power loss table must be greater than  0\r\n");
  // Row 0 alone is a heading without a body. There is no value that could fail, so the check
  // passes instead of raising an error.
  DoubleArray noBody(Bounds{0, 0}, Bounds{0, 2});
  EXPECT_TRUE(lib::CheckTableInBounds(noBody, "x", status, bku::evcGreaterThan, Variant(0.0)));
}

TEST(ValidationMessages, ArrayCheckNamesEveryBadIndex) {
  // The values sit at indexes 0 to 3, so -1 is reported as value 1 and -3 as value 3. The numbers
  // in the text are array indexes, not places counted from one.
  auto a = DoubleArray::FromList({1, -1, 2, -3}, 0);
  std::string status;
  EXPECT_FALSE(lib::CheckArrayInBounds(a, "Gear ratio", status, bku::evcGreaterThan, Variant(0.0)));
  EXPECT_EQ(status,
            "* Gear ratio value  1 must be greater than  0\r\n"
            "* Gear ratio value  3 must be greater than  0\r\n");
}

TEST(ValidationMessages, OneOfListsTheAllowedValues) {
  const auto allowed = platform::VariantArray::FromList({Variant(0), Variant(1), Variant(2)});
  std::string status;
  EXPECT_TRUE(lib::CheckOneOf(Variant(2), "Drive type", status, allowed));
  EXPECT_EQ(status, "");
  EXPECT_FALSE(lib::CheckOneOf(Variant(3), "Drive type", status, allowed));
  EXPECT_EQ(status, "* Drive type must be one of the following: 0 1 2\r\n");
}

TEST(ValidationMessages, MonotonicChecksAreStrict) {
  std::string status;
  // The equal neighbours 2, 2 are enough to fail a rising check, and the same pair fails the
  // falling check below.
  EXPECT_FALSE(lib::CheckColumnMonotonic(Column({1, 2, 2, 3}), 1, 1, bku::emsPositive, "Load", status));
  EXPECT_EQ(status, "* Column Load is not monotonic Positive\r\n");
  status.clear();
  EXPECT_TRUE(lib::CheckColumnMonotonic(Column({3, 2, 1}), 1, 1, bku::emsNegative, "Load", status));
  EXPECT_FALSE(lib::CheckColumnMonotonic(Column({3, 2, 2}), 1, 1, bku::emsNegative, "Load", status));
  EXPECT_EQ(status, "* Column Load is not monotonic Negative\r\n");
  status.clear();
  EXPECT_FALSE(lib::CheckMonotonic(DoubleArray::FromList({1, 2, 2, 3}), bku::emsPositive, "Speeds", status));
  EXPECT_EQ(status, "* Speeds must be monotonic positive\r\n");
  // Row 0 rises from 1 to 2 and row 1 falls from 5 to 4, so the falling row alone makes the check
  // fail. The message gives the table's name but not the row.
  DoubleArray rows(Bounds{0, 1}, Bounds{0, 2});
  rows(0, 1) = 1;
  rows(0, 2) = 2;
  rows(1, 1) = 5;
  rows(1, 2) = 4;
  status.clear();
  EXPECT_FALSE(lib::CheckRowsMonotonic(rows, 1, bku::emsPositive, "Throttle", status));
  EXPECT_EQ(status, "* Row Throttle is not monotonic Positive\r\n");
}

TEST(ValidationMessages, OrdinatesMustBeEqualOnAllPages) {
  DoubleArray t(Bounds{0, 2}, Bounds{0, 2}, Bounds{0, 3});
  for (int32_t k = 1; k <= 3; ++k)
    for (int32_t i = 1; i <= 2; ++i) {
      t(i, 0, k) = i;
      t(0, i, k) = 10 * i;
    }
  std::string status;
  EXPECT_TRUE(lib::CheckOrdinatesEqual(t, "Slip angle", "Load", status));
  // Both ordinates of page 3 now differ from the other pages: 2.5 against 2 in column 0, and 11
  // against 10 in row 0. The report still holds one line, for the column 0 ordinates, so the check
  // ends at the first kind that differs.
  t(2, 0, 3) = 2.5;
  t(0, 1, 3) = 11;
  EXPECT_FALSE(lib::CheckOrdinatesEqual(t, "Slip angle", "Load", status));
  EXPECT_EQ(status, "* Slip angle ordinate values must be equal on all tables\r\n");
  // With page 1 as the single page from 1 on, there is no second page to compare it with, and the
  // check passes.
  DoubleArray onePage(Bounds{0, 1}, Bounds{0, 1}, Bounds{0, 1});
  EXPECT_TRUE(lib::CheckOrdinatesEqual(onePage, "a", "b", status));
}

TEST(ValidationMessages, EmptyTablesRaiseSubscriptOutOfRange) {
  DoubleArray none;
  std::string status;
  // An array without dimensions has no bounds to read, so it raises an error, unlike a table that
  // has just its heading row. Asking for column 5 of a table with columns 0 and 1 raises one too.
  EXPECT_THROW(lib::CheckTableInBounds(none, "x", status, bku::evcGreaterThan, Variant(0.0)), platform::Error);
  EXPECT_THROW(lib::CheckColumnMonotonic(Column({1, 2}), 5, 1, bku::emsPositive, "x", status), platform::Error);
}

TEST(ValidationMessages, FirstRowCheckStopsAtTheFirstBadValue) {
  DoubleArray t(Bounds{0, 2}, Bounds{0, 3});
  t(1, 1) = 1;
  t(1, 2) = -1;
  t(1, 3) = -2;
  t(2, 1) = -5;  // other rows are not looked at
  std::string status;
  // Adding evcInclusive leaves the wording at "greater than", so the text does not show whether
  // the limit itself is allowed.
  EXPECT_FALSE(lib::CheckFirstRowInBounds(t, "BSFC", status, bku::evcGreaterThan + bku::evcInclusive, Variant(0.0)));
  EXPECT_EQ(status, "* BSFC must be greater than  0\r\n");
  DoubleArray noRow(Bounds{0, 0}, Bounds{0, 3});
  status.clear();
  EXPECT_TRUE(lib::CheckFirstRowInBounds(noRow, "BSFC", status, bku::evcGreaterThan, Variant(0.0)));
  EXPECT_EQ(status, "");
}
