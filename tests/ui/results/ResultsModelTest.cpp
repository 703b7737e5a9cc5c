// The results object and the window's results model over it: bounds and rows of matrices of every shape,
// the model's cells and headers, its reset and signals when other results are shown and when a run ends.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>

#include "GraphTestSupport.h"
#include "results/RunResults.h"
#include "results/model/ResultsModel.h"

namespace {

using velmoraui::ResultsModel;
using velmoraui::RunResults;

platform::DoubleArray Matrix(platform::Bounds channels, platform::Bounds states) {
  platform::DoubleArray m(channels, states);
  for (int32_t c = channels.lower; c <= channels.upper; ++c)
    for (int32_t s = states.lower; s <= states.upper; ++s) m(c, s) = 1000.0 * c + s;
  return m;
}

// What a results object tells of its matrix: its bounds as made, whether it holds results, and the rows from
// state 1 that the views read.
TEST(RunResults, BoundsRowsAndWhetherResultsAreHeld) {
  struct Case {
    const char* what;
    platform::DoubleArray matrix;
    bool exist;
    int32_t firstChannel, lastChannel, firstState, lastState;
    int32_t rows;  ///< states from 1 in the view
  };
  const Case cases[] = {
      {"a lap: channels 0 to 298, states 0 to 40", Matrix({0, 298}, {0, 40}), true, 0, 298, 0, 40, 40},
      {"from channel and state 1", Matrix({1, 3}, {1, 5}), true, 1, 3, 1, 5, 5},
      {"the single element", Matrix({0, 0}, {0, 0}), false, 0, 0, 0, 0, 0},
      {"states without channels", Matrix({0, 0}, {0, 40}), false, 0, 0, 0, 40, 40},
      {"states from 2", Matrix({1, 3}, {2, 5}), true, 1, 3, 2, 5, 0},
      {"one dimension", platform::DoubleArray(platform::Bounds{0, 9}), false, 0, -1, 0, -1, 0},
      {"not allocated", platform::DoubleArray(), false, 0, -1, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResults r(c.matrix, 61.25);
    EXPECT_EQ(r.Exist(), c.exist);
    EXPECT_EQ(r.FirstChannel(), c.firstChannel);
    EXPECT_EQ(r.LastChannel(), c.lastChannel);
    EXPECT_EQ(r.FirstState(), c.firstState);
    EXPECT_EQ(r.LastState(), c.lastState);
    EXPECT_EQ(r.View().StateCount(), c.rows);
    EXPECT_EQ(r.LapTime(), 61.25);
    EXPECT_TRUE(r.Matrix() == c.matrix);
    if (c.rows > 0) {
      EXPECT_EQ(r.View().At(c.lastChannel, c.rows), c.matrix(c.lastChannel, c.rows));
    }
  }
  const RunResults empty;
  EXPECT_FALSE(empty.Exist());
  EXPECT_EQ(empty.Matrix().UBound(1), 0);
  EXPECT_EQ(empty.Matrix().UBound(2), 0);
  EXPECT_EQ(empty.LapTime(), 0.0);
}

TEST(ResultsModel, RowsAreStatesColumnsChannelsAndCellsTheirValues) {
  results_testing::TestApplication();
  ResultsModel model;
  EXPECT_EQ(model.rowCount(), 0) << "the empty results before a run";
  EXPECT_EQ(model.columnCount(), 0);
  ASSERT_NE(model.Results(), nullptr);
  ASSERT_NE(model.Reference(), nullptr);
  model.SetResults(RunResults::Of(Matrix({0, 4}, {0, 3})), RunResults::Of(Matrix({0, 4}, {0, 2})));
  ASSERT_EQ(model.rowCount(), 3) << "states 1 to 3";
  ASSERT_EQ(model.columnCount(), 5) << "channels 0 to 4";
  struct Cell {
    int row, column;
    QVariant value;
  };
  const Cell cells[] = {{0, 0, 1.0}, {2, 4, 4003.0}, {1, 2, 2002.0}, {3, 0, QVariant()}, {0, 5, QVariant()}};
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    EXPECT_EQ(model.data(model.index(c.row, c.column)), c.value);
    EXPECT_EQ(model.data(model.index(c.row, c.column), ResultsModel::kValueRole), c.value);
  }
  EXPECT_EQ(model.data(model.index(0, 0), Qt::ToolTipRole), QVariant()) << "other roles answer nothing";
  EXPECT_EQ(model.headerData(0, Qt::Vertical), QVariant(1)) << "the state number";
  EXPECT_EQ(model.headerData(2, Qt::Vertical), QVariant(3));
  EXPECT_EQ(model.headerData(3, Qt::Vertical), QVariant());
  EXPECT_EQ(model.headerData(0, Qt::Horizontal), QVariant(0)) << "the channel index";
  EXPECT_EQ(model.headerData(4, Qt::Horizontal), QVariant(4));
  EXPECT_EQ(model.headerData(5, Qt::Horizontal), QVariant());
  EXPECT_EQ(model.rowCount(model.index(0, 0)), 0) << "a table: nothing below a cell";
  EXPECT_EQ(model.Reference()->View().StateCount(), 2);
}

// Other results: one model reset, then ResultsReplaced, the objects held themselves; the end of a run:
// RunEnded alone. None given shows the empty results.
TEST(ResultsModel, SignalsOtherResultsAndTheEndOfARun) {
  results_testing::TestApplication();
  ResultsModel model;
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QSignalSpy replaced(&model, &ResultsModel::ResultsReplaced);
  QSignalSpy ended(&model, &ResultsModel::RunEnded);
  const velmoraui::SharedResults lap = RunResults::Of(Matrix({0, 2}, {0, 4}), 80.0);
  model.SetResults(lap, nullptr);
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(replaced.count(), 1);
  EXPECT_EQ(ended.count(), 0);
  EXPECT_EQ(model.Results(), lap) << "held, not copied";
  EXPECT_FALSE(model.Reference()->Exist());
  model.EndRun();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(reset.count(), 1) << "the end of a run alone changes nothing shown";
  model.SetResults(nullptr, lap);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.Reference(), lap);
  EXPECT_EQ(replaced.count(), 2);
}

}  // namespace
