// Two tables differ, to a number of decimals, where their shapes differ or any pair of cells differs as two
// numbers compared to those decimals do: NaN against NaN alike, NaN against a number not, and otherwise a
// gap above one unit of the last decimal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/MLibDataClass.h"
#include "platform/SafeArray.h"

namespace {

using velmora::MLibDataClass::NumbersDiffer;
using velmora::MLibDataClass::TablesDiffer;

platform::DoubleArray Table(int32_t rows, int32_t columns, double fill) {
  platform::DoubleArray t(platform::Bounds{0, rows - 1}, platform::Bounds{0, columns - 1});
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) t(r, c) = fill + r - 0.5 * c;
  return t;
}

TEST(ComparedTables, ATableDiffersWhereAPairOfItsCellsDiffersAsTwoNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::pair<double, double>> pairs = {
      {0.0, 0.0}, {-0.0, 0.0}, {nan, nan}, {nan, 1.0}, {2.0, nan}, {inf, inf}, {inf, -inf}, {-inf, 3.0},
      {1e300, -1e300}, {1e-300, 0.0}, {123.456, 123.456}};
  for (const int ndp : {0, 2, 5, 9, 15}) {
    const double unit = 1.0 / std::pow(10.0, ndp);
    for (const double scale : {0.5, 1.0, 1.5, 2.0})
      for (const double base : {0.0, 1.0, -7.25, 1e6}) pairs.emplace_back(base, base + scale * unit);
  }
  for (const int ndp : {0, 2, 5, 9, 15}) {
    for (const auto& [a, b] : pairs) {
      const bool want = NumbersDiffer(a, b, ndp);
      // The pair at each place of a table whose other cells are alike, first and last among them.
      for (const auto& [row, column] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}}) {
        platform::DoubleArray x = Table(3, 2, 4.0);
        platform::DoubleArray y = Table(3, 2, 4.0);
        x(row, column) = a;
        y(row, column) = b;
        EXPECT_EQ(TablesDiffer(x, y, ndp), want) << a << " against " << b << " to " << ndp << " at " << row << ", " << column;
        EXPECT_EQ(TablesDiffer(y, x, ndp), want) << b << " against " << a << " to " << ndp;
      }
      // After a pair of NaN the cells still count.
      platform::DoubleArray x = Table(1, 3, 0.0);
      platform::DoubleArray y = Table(1, 3, 0.0);
      x(0, 0) = nan;
      y(0, 0) = nan;
      x(0, 2) = a;
      y(0, 2) = b;
      EXPECT_EQ(TablesDiffer(x, y, ndp), want) << a << " against " << b << " after NaN";
    }
  }
  EXPECT_TRUE(TablesDiffer(Table(3, 2, 1.0), Table(2, 3, 1.0), 5)) << "shapes";
  EXPECT_TRUE(TablesDiffer(Table(3, 2, 1.0), platform::DoubleArray(platform::Bounds{0, 5}), 5)) << "ranks";
  EXPECT_FALSE(TablesDiffer(platform::DoubleArray(), platform::DoubleArray(), 5)) << "two tables never set";
}

}  // namespace
