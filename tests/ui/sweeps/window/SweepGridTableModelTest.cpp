// The report grid's table model over the report's grid: every cell with its headings, merged headings of
// a two-parameter grid, the TAB and CSV texts, and change signals of exactly the cells named.
#include <QSignalSpy>

#include "SweepWindowTestSupport.h"
#include "sweeps/core/SweepReport.h"
#include "sweeps/window/SweepGridTableModel.h"

namespace {

using velmoraui::SweepGridModel;
using velmoraui::SweepGridTableModel;

// Builds small report grids by hand and checks what the table model makes of them: cell text,
// heading marks, merged spans, exported text and change signals. Grid takes row 0 from the given
// names and fills the rows beneath with "row.column", so 3.2 can only have come from row 3, column
// 2. Each test builds the model straight on such a grid and asks it directly, without a view. The
// signal test attaches its spies first, because a spy records only what is emitted after it is
// made.
SweepGridModel Grid(int32_t rows, int32_t cols, bool merge, const std::vector<std::string>& row0) {
  SweepGridModel g;
  // The 2 and the 1 are the heading rows and heading columns. The fixed cells and the value range
  // expected in the tests follow from them: values start at row 2, column 1.
  g.Reshape(rows, cols, 2, 1);
  g.mergeFixed = merge;
  for (int32_t c = 0; c < cols && c < static_cast<int32_t>(row0.size()); ++c) g.SetCell(0, c, row0[static_cast<std::size_t>(c)]);
  for (int32_t r = 1; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) g.SetCell(r, c, std::to_string(r) + "." + std::to_string(c));
  return g;
}

TEST(SweepGridTableModel, ShowsEveryCellWithTheHeadingsSetApart) {
  sweep_testing::App();
  const SweepGridModel g = Grid(4, 3, false, {"Cz", "Lap time", "Gear chg"});
  SweepGridTableModel m(g);
  EXPECT_EQ(m.rowCount(), 4);
  EXPECT_EQ(m.columnCount(), 3);
  EXPECT_EQ(m.data(m.index(0, 1)).toString().toStdString(), "Lap time");
  EXPECT_EQ(m.data(m.index(3, 2)).toString().toStdString(), "3.2");
  EXPECT_FALSE(m.data(m.index(4, 0)).isValid());
  struct Case {
    int32_t r, c;
    bool fixed;
  };
  // One case for each way to be a heading: (1,2) by its row alone, (3,0) by its column alone,
  // (0,0) by both. (2,1) is the first value cell, just past both borders.
  for (const Case& c : {Case{0, 0, true}, Case{1, 2, true}, Case{3, 0, true}, Case{2, 1, false}, Case{3, 2, false}}) {
    EXPECT_EQ(m.IsFixed(c.r, c.c), c.fixed) << c.r << "," << c.c;
    EXPECT_EQ(m.data(m.index(c.r, c.c), Qt::BackgroundRole).isValid(), c.fixed) << c.r << "," << c.c;
  }
  EXPECT_TRUE(m.Spans().empty()) << "a grid that does not merge has no spans";
}

TEST(SweepGridTableModel, EqualNeighboursOfTheFirstRowMerge) {
  sweep_testing::App();
  const SweepGridModel two = Grid(5, 6, true, {"Cz", "Gap (s)", "Gap (s)", "Gap (s)", "Other", "Other"});
  // A span is row, first column, number of columns: the three equal headings in columns 1 to 3
  // give {0, 1, 3}, the two in columns 4 and 5 give {0, 4, 2}. "Cz" has no equal neighbour and
  // gets no span.
  const std::vector<SweepGridTableModel::Span> expected = {{0, 1, 3}, {0, 4, 2}};
  SweepGridTableModel merged(two);
  EXPECT_EQ(merged.Spans(), expected);
  // The heading shows once, in its span's first cell; the texts keep every cell.
  EXPECT_EQ(merged.data(merged.index(0, 1)).toString().toStdString(), "Gap (s)");
  EXPECT_TRUE(merged.data(merged.index(0, 2)).toString().isEmpty());
  EXPECT_EQ(merged.data(merged.index(0, 4)).toString().toStdString(), "Other");
  EXPECT_TRUE(merged.data(merged.index(0, 5)).toString().isEmpty());
  EXPECT_EQ(merged.TabText(0, 1, 0, 3), "Gap (s)\tGap (s)\tGap (s)");
  const SweepGridModel one = Grid(5, 2, true, {"Cz", "Gap (s)"});
  EXPECT_TRUE(SweepGridTableModel(one).Spans().empty()) << "one value column has nothing to merge";
}

TEST(SweepGridTableModel, TextsOfTheGridQuoteWhatNeedsIt) {
  sweep_testing::App();
  SweepGridModel g = Grid(3, 2, false, {"Name \"x\"", "a,b"});
  SweepGridTableModel m(g);
  // The tab text quotes nothing and puts line breaks only between rows, unlike the CSV text, which
  // quotes each cell, doubles inner quotes and ends the last row with a break too.
  EXPECT_EQ(m.TabText(0, 0, 2, 1), "Name \"x\"\ta,b\r\n1.0\t1.1\r\n2.0\t2.1");
  EXPECT_EQ(m.TabText(1, 1, 2, 1), "1.1\r\n2.1");
  EXPECT_EQ(m.TabText(1, 1, 9, 9), "1.1\r\n2.1") << "beyond the grid is cut off";
  EXPECT_EQ(m.CsvText(), "\"Name \"\"x\"\"\",\"a,b\"\r\n\"1.0\",\"1.1\"\r\n\"2.0\",\"2.1\"\r\n");
}

TEST(SweepGridTableModel, ChangesNameOnlyTheirCells) {
  sweep_testing::App();
  const SweepGridModel g = Grid(6, 4, false, {"Cz"});
  SweepGridTableModel m(g);
  QSignalSpy spy(&m, &QAbstractItemModel::dataChanged);
  m.RowChanged(3);
  m.CellChanged(4, 2);
  m.RowChanged(6);      // beyond the grid: nothing
  m.CellChanged(1, 9);  // nothing
  m.ValuesChanged();
  // Five calls, three signals: the two outside the grid emit none, so the indexes 0 to 2 belong to
  // RowChanged(3), CellChanged(4, 2) and ValuesChanged in that order.
  ASSERT_EQ(spy.count(), 3);
  const auto range = [&](int i) {
    const QModelIndex a = spy[i][0].value<QModelIndex>();
    const QModelIndex b = spy[i][1].value<QModelIndex>();
    return std::vector<int>{a.row(), a.column(), b.row(), b.column()};
  };
  // A row change starts at column 1, because column 0 is a heading that does not change with the
  // values.
  EXPECT_EQ(range(0), (std::vector<int>{3, 1, 3, 3}));
  EXPECT_EQ(range(1), (std::vector<int>{4, 2, 4, 2}));
  // In the grid of 6 rows and 4 columns the values run from (2,1) to (5,3).
  EXPECT_EQ(range(2), (std::vector<int>{2, 1, 5, 3}));
  QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
  m.Reshaped();
  EXPECT_EQ(reset.count(), 1);
}

}  // namespace
