// The table view's rows: every state up to 10000, then 10000 rows spread evenly over the run.
#include <gtest/gtest.h>

#include "results/TableRows.h"

namespace {

TEST(TableRows, SpreadsAtMostTenThousandRowsOverTheStates) {
  using velmoraui::TableRowCount;
  using velmoraui::TableStateOfRow;
  struct Case {
    int32_t states, rows;
    std::vector<std::pair<int32_t, int32_t>> rowToState;
  };
  const Case cases[] = {
      {0, 0, {}},
      {-3, 0, {}},
      {1, 1, {{1, 1}}},
      {10000, 10000, {{1, 1}, {9999, 9999}, {10000, 10000}}},
      {10001, 10000, {{1, 1}, {9999, 9999}, {10000, 10001}}},
      {25000, 10000, {{1, 2}, {2, 5}, {3, 7}, {4, 10}, {5, 12}, {9999, 24997}, {10000, 25000}}},
      // Far beyond the 16-bit counters of old: still every row a distinct state, the last the last.
      {50000, 10000, {{1, 5}, {10000, 50000}}},
      {3000000, 10000, {{1, 300}, {10000, 3000000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.states);
    EXPECT_EQ(TableRowCount(c.states), c.rows);
    for (auto [row, state] : c.rowToState) EXPECT_EQ(TableStateOfRow(row, c.states), state) << row;
    for (int32_t j = 2; j <= c.rows; ++j) ASSERT_LT(TableStateOfRow(j - 1, c.states), TableStateOfRow(j, c.states));
  }
}

}  // namespace
