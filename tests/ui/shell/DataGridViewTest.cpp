// The grid control of the import previews: the fixed rows as the column headers, the line numbers as the row
// headers, the corner, numbers of seven significant digits in the user's format with the whole number kept,
// one model reset per fill, and columns wide enough for their titles.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>

#include <string>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "shell/Services.h"
#include "shell/widgets/DataGridView.h"
#include "utilities/CImportColumnData.h"

namespace {

using velmoraui::DataGridView;

/// The results export's layout: names on line 11, units on 12, values from 13.
bku::CImportColumnData ExportLike() {
  std::string text;
  for (int i = 1; i <= 10; ++i) text += "' comment " + std::to_string(i) + "\r\n";
  text += "Time,Aero downforce FL (norm),Gear\r\ns,N,\r\n";
  text += "0.180763761646724,-3023.43812345,1\r\n1234.5678,1e-9,2\r\n-0.5,123456789,3\r\n";
  bku::CImportColumnData importer;
  importer.SetHeaderRow(11);
  importer.SetFirstValueRow(13);
  importer.SetDelimiter(",");
  std::string status;
  EXPECT_TRUE(importer.ImportBytes(text, status)) << status;
  return importer;
}

class DataGridViewTest : public ::testing::Test {
protected:
  QApplication& app_ = shell_testing::App();
};

TEST_F(DataGridViewTest, ShowsTheImportWithItsTitlesInTheHeaders) {
  DataGridView grid;
  grid.resize(640, 200);
  QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
  QSignalSpy changes(grid.model(), &QAbstractItemModel::dataChanged);
  velmoraui::Services::ViewData(grid, ExportLike());
  EXPECT_EQ(resets.count(), 1) << "one reset for the whole fill";
  EXPECT_EQ(changes.count(), 0) << "no cell announced on its own";
  EXPECT_FALSE(grid.Filling());
  ASSERT_EQ(grid.Rows(), 5);
  ASSERT_EQ(grid.Columns(), 4);

  // The values scroll under headers made of the fixed cells.
  const QAbstractItemModel& m = *grid.model();
  EXPECT_EQ(m.rowCount(), 3);
  EXPECT_EQ(m.columnCount(), 3);
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Column name\nAero downforce FL (norm)");
  EXPECT_EQ(m.headerData(0, Qt::Vertical).toString(), "13");
  EXPECT_EQ(m.headerData(2, Qt::Vertical).toString(), "15");
  EXPECT_EQ(grid.CornerText(), "Row\n11");

  // Seven significant digits shown, the whole number in the tool tip; whole numbers as they are.
  struct Case {
    int row, column;
    const char* shown;
    const char* whole;
  };
  const Case cases[] = {
      {0, 0, "0.1807638", "0.180763761646724"},
      {0, 1, "-3023.438", "-3023.43812345"},
      {1, 0, "1234.568", "1234.5678"},
      {1, 1, "1E-09", "1E-09"},
      {2, 1, "1.234568E+08", "123456789"},
      {2, 2, "3", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whole);
    const QModelIndex cell = m.index(c.row, c.column);
    EXPECT_EQ(m.data(cell).toString(), c.shown);
    EXPECT_EQ(grid.Text(c.row + 2, c.column + 1), c.shown);
    EXPECT_EQ(m.data(cell, Qt::ToolTipRole).toString(), c.whole);
    EXPECT_TRUE(m.data(cell, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
  }
  {
    testing_support::DecimalSeparatorScope comma(',');
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "0,1807638");
  }

  // Every title fits its column; the line numbers' column is at least its 650 twips and holds "Row".
  shell_testing::ShowNow(grid);
  const QFontMetrics header = grid.horizontalHeader()->fontMetrics();
  for (int c = 0; c < m.columnCount(); ++c)
    for (const QString& line : m.headerData(c, Qt::Horizontal).toString().split('\n'))
      EXPECT_LE(header.horizontalAdvance(line), grid.columnWidth(c)) << line.toStdString();
  EXPECT_GE(grid.verticalHeader()->width(), 650 / 15);
  EXPECT_GT(grid.verticalHeader()->width(), grid.verticalHeader()->fontMetrics().horizontalAdvance("Row"));
  EXPECT_GE(grid.horizontalHeader()->height(), 2 * header.height()) << "both title lines show";
  shell_testing::SavePicture(grid, "DataGridView");

  // A cell written after the fill is announced and shown.
  grid.SetText(2, 1, "n/a");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(m.data(m.index(0, 0)).toString(), "n/a");
  EXPECT_FALSE(m.data(m.index(0, 0), Qt::ToolTipRole).isValid());
  grid.Clear();
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_TRUE(grid.Text(0, 0).isEmpty());
}

}  // namespace
