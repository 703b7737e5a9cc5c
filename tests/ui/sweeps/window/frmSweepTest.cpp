// The sweep window offscreen: its captions and idle state, Start Sweep only with valid slots, the running
// state and what acts inside a run, the progress texts and bars, Skip, End and Cancel, closing refused
// while a sweep runs, the three layouts with their sizes and the "&Report Panes" switch, the grid's
// selection choosing the graph, the copies, and the pictures of each layout.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include "SweepWindowTestSupport.h"
#include "shell/widgets/WindowServices.h"
#include "sweeps/graph/SweepGraphWidget.h"
#include "sweeps/window/SweepGridTableModel.h"
#include "sweeps/window/SweepWindowProgram.h"
#include "vehicle/Aero.h"

namespace {

using sweep_testing::SweepWindowTest;
namespace sw = velmoraui::sweepwindow;
namespace fs = std::filesystem;

constexpr int kPx = sw::kTwipsPerPixel;

QSize Pixels(sw::TwipSize s) { return QSize(s.width / kPx, s.height / kPx); }

class frmSweepWindow : public SweepWindowTest {};

TEST_F(frmSweepWindow, OpensIdleAndCompactWithItsCaptions) {
  velmoraui::frmSweep& w = Shown();
  EXPECT_EQ(w.windowTitle().toStdString(), "Parameter Sweep");
  EXPECT_EQ(w.Layout(), sw::eLayoutCompact);
  EXPECT_EQ(w.size(), QSize(6120 / kPx, 3600 / kPx));
  ASSERT_EQ(w.CountChooser().count(), 2);
  EXPECT_EQ(w.CountChooser().itemText(0).toStdString(), "1");
  EXPECT_EQ(w.CountChooser().currentText().toStdString(), "2");
  for (int32_t i : {1, 2}) {
    EXPECT_EQ(w.ParameterFrame(i).title().toStdString(), "Parameter " + std::to_string(i));
    EXPECT_EQ(w.NameLine(i).text().toStdString(), "(Parameter not set)");
    EXPECT_TRUE(w.DescriptionLine(i).text().isEmpty());
  }
  const std::vector<std::pair<const char*, const char*>> captions = {
      {"cmdEdit1", "Ed&it..."}, {"cmdEdit2", "Edi&t..."}, {"cmdReportSetup", "&Report Setup..."},
      {"cmdLoad", "&Load..."},  {"cmdSave", "&Save..."},  {"cmdStart", "Start S&weep"},
      {"cmdClose", "&Close"},   {"cmdHelp", "&Help"},     {"cmdSkip", "S&kip Run"},
      {"cmdEnd", "En&d Sweep"}, {"cmdCancel", "Cancel Sweep"}};
  for (const auto& [name, caption] : captions) EXPECT_EQ(w.Button(name).text().toStdString(), caption) << name;
  EXPECT_EQ(w.Action("mnuCopyGrid").text().toStdString(), "&Copy Report Grid");
  EXPECT_EQ(w.Action("mnuCopyGraph").text().toStdString(), "Copy &Graph Snapshot");
  EXPECT_EQ(w.Action("mnuReportPanes").text().toStdString(), "&Report Panes");
  EXPECT_EQ(w.Action("mnuPopupCopy").text().toStdString(), "&Copy");
  EXPECT_FALSE(w.ProgressFrame().isVisible());
  EXPECT_FALSE(w.Grid().isVisible());
  EXPECT_FALSE(w.Button("cmdStart").isEnabled()) << "no parameter is set";
  for (const char* name : {"cmdReportSetup", "cmdLoad", "cmdSave", "cmdClose", "cmdHelp", "cmdEdit1", "cmdEdit2"})
    EXPECT_TRUE(w.Button(name).isEnabled()) << name;
  EXPECT_FALSE(w.Button("cmdEnd").isEnabled());
  QTest::keyClick(&w, Qt::Key_F1);
  EXPECT_EQ(helps_, std::vector<int32_t>{1287});
  sweep_testing::SavePicture(w, "sweep-compact-idle");
}

TEST_F(frmSweepWindow, StartSweepOnlyWhenEveryTakingPartSlotIsValid) {
  struct Case {
    int32_t count;
    bool first, second;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {1, true, false, true}, {1, false, true, false}, {2, true, false, false},
      {2, true, true, true},  {2, false, true, false}, {1, true, true, true}};
  velmoraui::frmSweep& w = Shown();
  velmoraui::CSweepControl valid(&program_->SweepParams());
  valid.SetParam(program_->SweepParams().Item("Min time in gear"));
  valid.SetRangeStart(0.1);
  valid.SetRangeEnd(0.2);
  valid.SetRangeStep(0.1);
  const std::string unset = velmoraui::CSweepControl(&program_->SweepParams()).State();
  for (const Case& c : cases) {
    // As the user does it: both slots edited with two taking part, then the count chosen.
    w.CountChooser().setCurrentIndex(1);
    for (int32_t slot : {1, 2}) {
      const bool set = slot == 1 ? c.first : c.second;
      editParameter_ = [&](int32_t, const std::string&) { return set ? valid.State() : unset; };
      QTest::mouseClick(&w.EditButton(slot), Qt::LeftButton);
    }
    w.CountChooser().setCurrentIndex(c.count - 1);
    EXPECT_EQ(w.Setup().DimensionCount(), c.count);
    EXPECT_EQ(w.Button("cmdStart").isEnabled(), c.enabled) << c.count << c.first << c.second;
    EXPECT_EQ(w.Button("cmdStart").isDefault(), c.enabled);
    EXPECT_EQ(w.ParameterFrame(2).isEnabled(), c.count == 2);
    EXPECT_EQ(w.EditButton(2).isEnabled(), c.count == 2);
  }
  editParameter_ = nullptr;
  // Ctrl+G does nothing while Start Sweep is disabled.
  w.Setup().Slot(1).Reset();
  w.SetDimensionCount(1);
  ASSERT_FALSE(w.Button("cmdStart").isEnabled());
  QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(runs_, 0);
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  w.SetDimensionCount(1);
  QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(runs_, 3) << "Ctrl+G starts the sweep once Start Sweep is enabled";
}

TEST_F(frmSweepWindow, TwoDimensionsRunAsAnOdometerWithTheirTexts) {
  FiveByThree();
  velmoraui::frmSweep& w = Shown();
  velmora::Aero& aero = *program_->Modules().Aero();
  const double cz = aero.FixedCz();
  std::vector<std::string> captions, lines, frames;
  std::vector<int> overall;
  onRun_ = [&](velmoraui::frmSweep& win) {
    captions.push_back(win.ProgressFrame().title().toStdString());
    lines.push_back(win.RunLine().text().toStdString());
    frames.push_back(win.ParameterFrame(1).title().toStdString() + " " + win.ParameterFrame(2).title().toStdString());
    overall.push_back(win.OverallBar().value());
    EXPECT_TRUE(win.IsRunning());
    EXPECT_TRUE(win.ProgressFrame().isVisible());
    for (const char* name : {"cmdReportSetup", "cmdLoad", "cmdSave", "cmdClose", "cmdStart", "cmdEdit1", "cmdEdit2"})
      EXPECT_FALSE(win.Button(name).isEnabled()) << name;
    EXPECT_FALSE(win.CountChooser().isEnabled());
    EXPECT_TRUE(win.Button("cmdEnd").isEnabled());
    EXPECT_TRUE(win.Button("cmdHelp").isEnabled());
    return true;
  };
  w.StartSweep();
  ASSERT_EQ(runs_, 15);
  EXPECT_EQ(captions.front(), "Sweep (1/15)");
  EXPECT_EQ(captions.back(), "Sweep (15/15)");
  EXPECT_EQ(lines[4], "Run 5/15 (2/5 + 2/3)");
  EXPECT_EQ(lines[14], "Run 15/15 (5/5 + 3/3)");
  EXPECT_EQ(frames[4], "Parameter 1 (2/5) Parameter 2 (2/3)");
  EXPECT_EQ(frames[3], "Parameter 1 (2/5) Parameter 2 (1/3)") << "the second wraps after each third run";
  EXPECT_EQ(overall[0], 0);
  EXPECT_EQ(overall[14], 14);
  EXPECT_EQ(w.OverallBar().value(), 15);
  EXPECT_EQ(w.OverallBar().maximum(), 15);
  // Idle again, the values given back, the flag cleared, the captions without positions.
  EXPECT_FALSE(w.IsRunning());
  EXPECT_FALSE(program_->App().Sweeping);
  EXPECT_DOUBLE_EQ(aero.FixedCz(), cz);
  EXPECT_FALSE(w.ProgressFrame().isVisible());
  EXPECT_EQ(w.ParameterFrame(1).title().toStdString(), "Parameter 1");
  EXPECT_TRUE(w.Button("cmdStart").isEnabled());
  // Every run is in the page grid: row 2 + first position, column = second position.
  const velmoraui::SweepGridModel& g = w.Setup().Report().Grid();
  ASSERT_EQ(g.rows, 7);
  ASSERT_EQ(g.cols, 4);
  EXPECT_EQ(g.Cell(2, 1), "61.000");
  EXPECT_EQ(g.Cell(6, 3), "75.000");
  EXPECT_EQ(w.GridModel().data(w.GridModel().index(3, 2)).toString().toStdString(), "65.000");
}

TEST_F(frmSweepWindow, OneDimensionShowsOnlyTheRunNumbers) {
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  velmoraui::frmSweep& w = Shown();
  w.SetDimensionCount(1);
  std::vector<std::string> lines;
  onRun_ = [&](velmoraui::frmSweep& win) {
    lines.push_back(win.RunLine().text().toStdString());
    return true;
  };
  w.StartSweep();
  EXPECT_EQ(lines, (std::vector<std::string>{"Run 1/3", "Run 2/3", "Run 3/3"}));
}

// Recording a run tells the table of its one row (one parameter) or its one cell (two), nothing more.
TEST_F(frmSweepWindow, RecordingARunUpdatesOneRowOrOneCellOfTheModel) {
  for (int32_t dims : {1, 2}) {
    window_.reset();
    runs_ = 0;
    FiveByThree();
    velmoraui::frmSweep& w = Shown();
    w.SetDimensionCount(dims);
    w.Setup().Report().SetReportSpecials(velmoraui::eSpecialGearChanges);  // two columns
    QSignalSpy* spy = nullptr;
    std::vector<std::pair<QModelIndex, QModelIndex>> changes;
    onRun_ = [&](velmoraui::frmSweep& win) {
      if (spy == nullptr) spy = new QSignalSpy(&win.GridModel(), &QAbstractItemModel::dataChanged);
      return true;
    };
    w.StartSweep();
    ASSERT_NE(spy, nullptr);
    const int runs = dims == 1 ? 5 : 15;
    ASSERT_EQ(runs_, runs);
    // One signal per run, then one for the whole value area at the end of the sweep.
    ASSERT_EQ(spy->count(), runs + 1) << dims;
    for (int i = 0; i < runs; ++i) {
      const QModelIndex from = (*spy)[i][0].value<QModelIndex>();
      const QModelIndex to = (*spy)[i][1].value<QModelIndex>();
      EXPECT_EQ(from.row(), to.row()) << "run " << i + 1;
      if (dims == 1) {
        EXPECT_EQ(from.row(), i + 2);
        EXPECT_EQ(from.column(), 1);
        EXPECT_EQ(to.column(), 2);
      } else {
        EXPECT_EQ(from, to) << "run " << i + 1;
        EXPECT_EQ(from.row(), i / 3 + 2);
        EXPECT_EQ(from.column(), i % 3 + 1);
      }
    }
    delete spy;
  }
}

TEST_F(frmSweepWindow, EndSweepFinishesTheCurrentRunAndStops) {
  FiveByThree();
  velmoraui::frmSweep& w = Shown();
  velmora::Aero& aero = *program_->Modules().Aero();
  const double cz = aero.FixedCz();
  onRun_ = [&](velmoraui::frmSweep& win) {
    if (runs_ == 4) {
      QTest::mouseClick(&win.Button("cmdEnd"), Qt::LeftButton);
      EXPECT_FALSE(win.Button("cmdEnd").isEnabled()) << "End Sweep disables itself";
    }
    return true;
  };
  w.StartSweep();
  EXPECT_EQ(runs_, 4);
  EXPECT_EQ(w.Runner()->RecordedRuns(), 4) << "run 4 is recorded as usual";
  EXPECT_DOUBLE_EQ(aero.FixedCz(), cz);
  EXPECT_FALSE(w.IsRunning());
  EXPECT_EQ(w.Layout(), sw::eLayoutFull) << "a recorded run keeps the report panes";
}

TEST_F(frmSweepWindow, CancelAsksAndOnlyYesCancels) {
  struct Case {
    int answer;
    int runs;
    int recorded;
    int cancels;
  };
  // No: nothing happens and the sweep goes on; Yes during run 4: run 4 is cancelled and the results go.
  for (const Case& c : {Case{7, 15, 15, 0}, Case{6, 4, 0, 1}}) {
    window_.reset();
    runs_ = engineCancels_ = 0;
    boxes_.clear();
    FiveByThree();
    velmoraui::frmSweep& w = Shown();
    onRun_ = [&](velmoraui::frmSweep& win) {
      if (runs_ == 4) {
        answers_.push_back(c.answer);
        QTest::mouseClick(&win.Button("cmdCancel"), Qt::LeftButton);
        return c.answer == 7;
      }
      return true;
    };
    w.StartSweep();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].prompt, "Cancel sweep and discard all results?");
    EXPECT_EQ(boxes_[0].style, 4 + 32 + 256) << "Yes and No, the question icon, No the default";
    EXPECT_EQ(boxes_[0].title, "Parameter Sweep");
    EXPECT_EQ(runs_, c.runs) << c.answer;
    EXPECT_EQ(w.Runner()->RecordedRuns(), c.recorded) << c.answer;
    EXPECT_EQ(engineCancels_, c.cancels) << c.answer;
    EXPECT_EQ(w.HasResults(), c.recorded > 0);
    EXPECT_FALSE(program_->App().Sweeping);
  }
}

TEST_F(frmSweepWindow, SkipRunCancelsOnlyTheCurrentRun) {
  FiveByThree();
  velmoraui::frmSweep& w = Shown();
  std::vector<std::string> lines;
  onRun_ = [&](velmoraui::frmSweep& win) {
    lines.push_back(win.RunLine().text().toStdString());
    if (runs_ == 4) {
      QTest::mouseClick(&win.Button("cmdSkip"), Qt::LeftButton);
      return false;  // the engine's cancel ends the run without good results
    }
    return true;
  };
  w.StartSweep();
  EXPECT_EQ(engineCancels_, 1);
  EXPECT_EQ(runs_, 15);
  EXPECT_EQ(w.Runner()->RecordedRuns(), 14);
  EXPECT_EQ(lines[4], "Run 5/15 (2/5 + 2/3)") << "the next combination follows";
  EXPECT_EQ(w.Setup().Report().Grid().Cell(3, 1), "") << "run 4 is a gap in the grid";
  EXPECT_EQ(w.Setup().Report().Grid().Cell(3, 2), "65.000");
}

// Inside a run only Skip, End, Cancel, the page chooser and the grid selection act; the window does not
// close, and no second sweep starts.
TEST_F(frmSweepWindow, InsideARunOnlyTheRunControlsThePageAndTheGridAct) {
  FiveByThree();
  velmoraui::frmSweep& w = Shown();
  w.Setup().Report().SetReportSpecials(velmoraui::eSpecialGearChanges);
  std::string pageCell;
  onRun_ = [&](velmoraui::frmSweep& win) {
    if (runs_ != 5) return true;
    win.close();
    QTest::mouseClick(&win.Button("cmdClose"), Qt::LeftButton);
    win.CloseWindow();
    QTest::keyClick(&win, Qt::Key_Escape);
    EXPECT_TRUE(win.isVisible()) << "closing is refused while a sweep runs";
    QTest::keyClick(&win, Qt::Key_G, Qt::ControlModifier);
    win.StartSweep();
    win.LoadSet();
    win.SaveSet();
    win.EditParameter(1);
    win.EditReportSetup();
    win.SaveGridCsv();
    win.CopyReportGrid();
    win.CopyGraph();
    win.SaveGraphPicture();
    win.CountChooser().setCurrentIndex(0);
    win.Action("mnuReportPanes").trigger();
    EXPECT_EQ(win.Setup().DimensionCount(), 2);
    EXPECT_EQ(win.Layout(), sw::eLayoutFull);
    // The page chooser: the grid shows the gear changes of the runs so far.
    EXPECT_EQ(win.MetricChooser().count(), 2);
    win.MetricChooser().setCurrentIndex(1);
    pageCell = win.Setup().Report().Grid().Cell(2, 1);
    // The grid's selection chooses the graph: the page's values along the first value row, whose three
    // runs are recorded.
    graph_.calls.clear();
    EXPECT_TRUE(win.Grid().SelectCells(2, 1, 2, 3));
    EXPECT_EQ(win.Setup().Report().GridSelectionIndex(), 2);
    EXPECT_TRUE(win.Setup().Report().GridSelectionIsRow());
    EXPECT_EQ(graph_.calls, std::vector<std::string>{"plot Min time in gear / Gear chg 3"});
    return true;
  };
  w.StartSweep();
  EXPECT_EQ(runs_, 15) << "no second sweep ran inside the first";
  EXPECT_TRUE(fileAsks_.empty());
  EXPECT_TRUE(editAsks_.empty());
  EXPECT_EQ(reportAsks_, 0);
  EXPECT_TRUE(clipboard_.empty());
  EXPECT_EQ(std::count(graph_.calls.begin(), graph_.calls.end(), "copy"), 0);
  EXPECT_EQ(pageCell, "0") << "the gear changes page was shown";
  EXPECT_TRUE(w.isVisible());
  w.CloseWindow();
  EXPECT_FALSE(w.isVisible()) << "closing works again once the sweep is over";
}

TEST_F(frmSweepWindow, TheRunBarAndStatusFollowTheEngine) {
  velmoraui::frmSweep& w = Shown();
  std::vector<int> shown;
  for (double p : {10.0, 50.0, 49.0, 48.4, 20.0}) {
    w.DisplayRunProgress(p);
    shown.push_back(w.RunBar().value());
  }
  EXPECT_EQ(shown, (std::vector<int>{10, 50, 50, 48, 20}));
  w.DisplayRunProgress(std::nan(""));
  w.DisplayRunProgress(1e300);
  EXPECT_EQ(w.RunBar().value(), 20) << "values that are no number leave the bar";
  w.DisplayRunStatus("Solving <lap> 3");
  EXPECT_EQ(w.RunStatus().text().toStdString(), "Solving <lap> 3");
}

TEST_F(frmSweepWindow, LayoutsFollowTheSweepAndTheReportPanesSwitch) {
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  velmoraui::frmSweep& w = Shown();
  w.SetDimensionCount(1);
  const sw::LayoutSizes sizes = sw::SizesFrom(sw::kDesignWindow);
  // Without report columns: the progress layout during the sweep, compact after it.
  w.Setup().Report().SetReportLaptime(false);
  std::vector<QSize> during;
  onRun_ = [&](velmoraui::frmSweep& win) {
    during.push_back(win.size());
    if (runs_ == 1) sweep_testing::SavePicture(win, "sweep-progress");
    return true;
  };
  w.StartSweep();
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(during.front(), Pixels(sizes.progress));
  EXPECT_EQ(w.Layout(), sw::eLayoutCompact);
  EXPECT_EQ(w.size(), Pixels(sizes.compact));
  // With the lap time: full at once, and it stays full after the sweep.
  w.Setup().Report().SetReportLaptime(true);
  during.clear();
  onRun_ = [&](velmoraui::frmSweep& win) {
    during.push_back(win.size());
    EXPECT_TRUE(win.Grid().isVisible());
    EXPECT_TRUE(win.GraphPane().isVisible());
    EXPECT_FALSE(win.MetricPanel().isVisible()) << "one parameter has no pages";
    return true;
  };
  w.StartSweep();
  EXPECT_EQ(during.front(), Pixels(sizes.full));
  EXPECT_EQ(w.Layout(), sw::eLayoutFull);
  EXPECT_TRUE(w.HasResults());
  sweep_testing::SavePicture(w, "sweep-full-one-parameter");
  // "&Report Panes" off while results exist: compact until switched on again.
  QAction& panes = w.Action("mnuReportPanes");
  panes.trigger();
  EXPECT_FALSE(panes.isChecked());
  EXPECT_EQ(w.Layout(), sw::eLayoutCompact);
  EXPECT_EQ(w.size(), Pixels(sizes.compact));
  w.SetDimensionCount(1);
  EXPECT_EQ(w.Layout(), sw::eLayoutCompact) << "other refreshes keep the choice";
  panes.trigger();
  EXPECT_EQ(w.Layout(), sw::eLayoutFull);
  // Dragging the full window smaller stops at the progress size and 600 twips more each way.
  w.resize(200, 200);
  QApplication::processEvents();
  EXPECT_EQ(w.size(), QSize(6720 / kPx, 7080 / kPx));
  w.resize(900, 760);
  QApplication::processEvents();
  EXPECT_EQ(w.Sizes().full, (sw::TwipSize{900 * kPx, 760 * kPx})) << "the user's size becomes the full size";
  // Compact and progress keep their size.
  panes.trigger();
  w.resize(600, 600);
  QApplication::processEvents();
  EXPECT_EQ(w.size(), Pixels(sizes.compact));
}

TEST_F(frmSweepWindow, TwoParameterGridHasMergedHeadingsAndPages) {
  FiveByThree();
  velmoraui::frmSweep& w = Shown();
  w.Setup().Report().SetReportSpecials(velmoraui::eSpecialGearChanges);
  w.StartSweep();
  ASSERT_EQ(w.Layout(), sw::eLayoutFull);
  EXPECT_TRUE(w.MetricPanel().isVisible());
  EXPECT_EQ(w.Grid().y(), 8 + 32) << "the grid sits under the metric panel with two parameters";
  const auto spans = w.GridModel().Spans();
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0], (velmoraui::SweepGridTableModel::Span{0, 1, 3}));
  EXPECT_EQ(w.Grid().columnSpan(0, 1), 3);
  EXPECT_EQ(w.Grid().columnSpan(1, 1), 1);
  ASSERT_EQ(w.MetricChooser().count(), 2);
  EXPECT_EQ(w.MetricChooser().itemText(0).toStdString(), "Lap time");
  EXPECT_EQ(w.MetricChooser().itemText(1).toStdString(), "Gear chg");
  sweep_testing::SavePicture(w, "sweep-full-two-parameters");
  // A page switch copies the stored texts into the grid and tells the table once.
  QSignalSpy spy(&w.GridModel(), &QAbstractItemModel::dataChanged);
  w.MetricChooser().setCurrentIndex(1);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(w.Setup().Report().Grid().Cell(2, 1), "0");
  w.MetricChooser().setCurrentIndex(0);
  EXPECT_EQ(w.Setup().Report().Grid().Cell(2, 1), "61.000");
  // One parameter: the metric panel goes and the grid moves up to its top.
  w.SetDimensionCount(1);
  EXPECT_FALSE(w.MetricPanel().isVisible());
  EXPECT_EQ(w.Grid().y(), 8);
}

TEST_F(frmSweepWindow, GridSelectionChoosesTheGraph) {
  struct Expect {
    int32_t dims;
    std::string afterSweep;  ///< what the first sweep's own choice of column 1 shows at the end
    std::string row3;        ///< a whole row 3 (refused with one parameter)
    std::string column2;
  };
  const std::vector<Expect> cases = {
      {1, "plot Fixed aero Cz / Lap time 5", "", "plot Fixed aero Cz / Gear chg 5"},
      {2, "plot Fixed aero Cz / Lap time 5", "plot Min time in gear / Lap time 3", "plot Fixed aero Cz / Lap time 5"},
  };
  for (const Expect& e : cases) {
    window_.reset();
    graph_.calls.clear();
    FiveByThree();
    velmoraui::frmSweep& w = Shown();
    w.SetDimensionCount(e.dims);
    w.Setup().Report().SetReportSpecials(velmoraui::eSpecialGearChanges | velmoraui::eSpecialTopGearRpm);
    w.StartSweep();
    velmoraui::CSweepReport& report = w.Setup().Report();
    // The report starts with a clear graph; the first sweep shows column 1 from row 2 to the last row.
    ASSERT_FALSE(graph_.calls.empty());
    EXPECT_EQ(graph_.calls.front(), "clear");
    EXPECT_EQ(graph_.Last(), e.afterSweep) << e.dims;
    EXPECT_EQ(w.GraphSelection(), 1);
    EXPECT_EQ(report.GridSelectionIndex(), 1);
    const int32_t lastRow = report.Grid().rows - 1;
    const int32_t lastCol = report.Grid().cols - 1;
    // A whole row: refused with one parameter, shown with two.
    graph_.calls.clear();
    EXPECT_EQ(w.Grid().SelectCells(3, 1, 3, lastCol), e.dims == 2) << e.dims;
    EXPECT_EQ(w.GraphSelection(), e.dims == 2 ? -3 : 1);
    EXPECT_EQ(graph_.Last(), e.row3) << e.dims;
    EXPECT_EQ(report.GridSelectionIsRow(), e.dims == 2);
    // A column; the same column again does not feed the graph twice.
    graph_.calls.clear();
    EXPECT_TRUE(w.Grid().SelectCells(2, 2, lastRow, 2));
    EXPECT_TRUE(w.Grid().SelectCells(3, 2, lastRow, 2));
    EXPECT_EQ(graph_.calls, std::vector<std::string>{e.column2}) << e.dims;
    EXPECT_EQ(w.GraphSelection(), 2);
    // A single cell changes nothing.
    EXPECT_TRUE(w.Grid().SelectCells(4, 3, 4, 3));
    EXPECT_EQ(w.GraphSelection(), 2);
    // The whole grid is refused and clears the graph; another block is refused alone.
    graph_.calls.clear();
    EXPECT_FALSE(w.Grid().SelectCells(2, 1, lastRow, lastCol));
    EXPECT_EQ(w.GraphSelection(), 0);
    EXPECT_EQ(graph_.calls, std::vector<std::string>{"clear"});
    EXPECT_FALSE(w.Grid().SelectCells(3, 1, 4, 2));
    EXPECT_EQ(graph_.calls, std::vector<std::string>{"clear"});
    // The parameter column itself has nothing to draw: the graph is cleared.
    EXPECT_TRUE(w.Grid().SelectCells(2, 1, lastRow, 1));
    graph_.calls.clear();
    EXPECT_TRUE(w.Grid().SelectCells(2, 0, lastRow, 0));
    EXPECT_EQ(graph_.calls, std::vector<std::string>{"clear"});
  }
}

TEST_F(frmSweepWindow, CopyReportGridCopiesTheWholeGridAndLeavesTheSelection) {
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  velmoraui::frmSweep& w = Shown();
  w.SetDimensionCount(1);
  w.StartSweep();
  ASSERT_TRUE(w.Grid().SelectCells(3, 1, 4, 1));
  const QModelIndexList before = w.Grid().selectionModel()->selectedIndexes();
  const int32_t graphBefore = w.GraphSelection();
  graph_.calls.clear();
  QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard_, "Fixed aero Cz\tLap time\r\n-\tsec\r\n3\t61.000\r\n3.2\t62.000\r\n3.4\t63.000");
  EXPECT_EQ(w.Grid().selectionModel()->selectedIndexes(), before);
  EXPECT_EQ(w.GraphSelection(), graphBefore);
  EXPECT_TRUE(graph_.calls.empty()) << "copying does not change the graph";
  // The popup's Copy copies the grid when opened over the grid, the graph over the graph.
  clipboard_.clear();
  w.Action("mnuPopupCopy").trigger();
  EXPECT_FALSE(clipboard_.empty());
  w.Action("mnuCopyGraph").trigger();
  EXPECT_EQ(graph_.calls, std::vector<std::string>{"copy"});
  // The graph saved as a picture where the file dialog says.
  files_.push_back(home_.File("graph.pdf"));
  w.Action("mnuSaveGraphPicture").trigger();
  EXPECT_EQ(graph_.Last(), "save " + home_.File("graph.pdf"));
  EXPECT_EQ(fileAsks_.back().filter, "PNG files (*.png)|*.png|PDF files (*.pdf)|*.pdf");
}

TEST_F(frmSweepWindow, TheGridSavesAsCsv) {
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  velmoraui::frmSweep& w = Shown();
  w.SetDimensionCount(1);
  w.StartSweep();
  const std::string path = home_.File("grid.csv");
  w.SaveGridCsv();  // cancelled: nothing written
  EXPECT_FALSE(fs::exists(path));
  files_.push_back(path);
  w.Action("mnuSaveGridCsv").trigger();
  ASSERT_EQ(fileAsks_.size(), 2u);
  EXPECT_EQ(fileAsks_[1].kind, 2);
  EXPECT_EQ(fileAsks_[1].filter, "CSV files (*.csv)|*.csv");
  EXPECT_EQ(testing_support::ReadBytes(path),
            "\"Fixed aero Cz\",\"Lap time\"\r\n\"-\",\"sec\"\r\n\"3\",\"61.000\"\r\n\"3.2\",\"62.000\"\r\n\"3.4\",\"63.000\"\r\n");
  // A folder that cannot take the file says so and leaves nothing behind.
  files_.push_back(home_.File("no such folder/grid.csv"));
  w.SaveGridCsv();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].prompt.find("no such folder/grid.csv"), std::string::npos) << boxes_[0].prompt;
}

TEST_F(frmSweepWindow, AnActiveModuleFileIsShortenedToItsLine) {
  velmora::Aero& aero = *program_->Modules().Aero();
  const std::string deep = home_.File("event/a rather long folder name/another long folder/third/");
  fs::create_directories(deep);
  ASSERT_TRUE(aero.DataWrite(deep + "a.aro"));
  ASSERT_TRUE(aero.DataWrite(home_.File("event/b.aro")));
  velmoraui::frmSweep& w = Shown();
  velmoraui::CSweepControl& files = w.Setup().Slot(1);
  files.SetParam(program_->SweepParams().Item("Aero module file"));
  files.StringAdd(deep + "a.aro", 0);
  files.StringAdd(home_.File("event/b.aro"), 0);
  w.SetDimensionCount(1);
  const std::string idle = w.DescriptionLine(1).text().toStdString();
  EXPECT_EQ(idle, files.Description()) << "an inactive description is never shortened";
  std::vector<std::string> shown;
  onRun_ = [&](velmoraui::frmSweep& win) {
    shown.push_back(win.DescriptionLine(1).text().toStdString());
    const QFontMetrics m(win.DescriptionLine(1).font());
    if (shown.back().find("...") != std::string::npos) {
      EXPECT_LE(m.horizontalAdvance(QString::fromStdString(shown.back())), win.DescriptionLine(1).width());
    }
    return true;
  };
  w.StartSweep();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("/.../"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("a.aro"), std::string::npos) << shown[0];
  EXPECT_EQ(shown[0].rfind("Step 1/2 : /", 0), 0u) << shown[0];
}

TEST_F(frmSweepWindow, EditAndReportSetupTakeTheDialogsStateUnlessCancelled) {
  velmoraui::frmSweep& w = Shown();
  velmoraui::CSweepControl probe(&program_->SweepParams());
  probe.SetParam(program_->SweepParams().Item("Fixed aero Cz"));
  probe.SetRangeStart(3.0);
  probe.SetRangeEnd(3.4);
  probe.SetRangeStep(0.2);
  // Cancelled: the slot stays as it was.
  QTest::mouseClick(&w.EditButton(2), Qt::LeftButton);
  EXPECT_EQ(editAsks_, std::vector<int32_t>{2});
  EXPECT_EQ(w.Setup().Slot(2).Param(), nullptr);
  editParameter_ = [&](int32_t, const std::string&) { return probe.State(); };
  QTest::mouseClick(&w.EditButton(1), Qt::LeftButton);
  EXPECT_EQ(w.Setup().Slot(1).State(), probe.State());
  EXPECT_EQ(w.NameLine(1).text().toStdString(), "Fixed aero Cz");
  EXPECT_EQ(w.DescriptionLine(1).text().toStdString(), probe.Description());
  EXPECT_FALSE(w.Button("cmdStart").isEnabled()) << "slot 2 still has no parameter";
  QTest::mouseClick(&w.EditButton(2), Qt::LeftButton);
  EXPECT_TRUE(w.Button("cmdStart").isEnabled());
  // The report setup.
  velmoraui::CSweepReport changed = w.Setup().Report();
  changed.SetReportSpecials(velmoraui::eSpecialLimiterTime);
  const std::string before = w.Setup().Report().State();
  QTest::mouseClick(&w.Button("cmdReportSetup"), Qt::LeftButton);
  EXPECT_EQ(w.Setup().Report().State(), before);
  editReport_ = [&](const std::string&) { return changed.State(); };
  QTest::mouseClick(&w.Button("cmdReportSetup"), Qt::LeftButton);
  EXPECT_EQ(w.Setup().Report().ReportSpecials(), velmoraui::eSpecialLimiterTime);
  EXPECT_EQ(reportAsks_, 2);
}

TEST_F(frmSweepWindow, WithoutACatalogueTheWindowHidesItself) {
  window_ = std::make_unique<velmoraui::frmSweep>(nullptr, channels_.get(), Hooks());
  window_->show();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(window_->isVisible());
}

}  // namespace

namespace {

/// Modal dialogs answered in the user's place: each one shown is recorded and cancelled.
class CancellingWindows final : public velmoraui::WindowServices {
public:
  std::vector<std::string> dialogs;
  int ExecDialog(QDialog& dialog) override {
    dialogs.push_back(dialog.objectName().toStdString());
    return QDialog::Rejected;
  }
};

// The program's own hooks: its sweep dialogs behind Edit and Report Setup, and its sweep graph drawing what
// the grid selection chooses.
TEST_F(frmSweepWindow, TheProgramsDialogsAndGraphAreWiredIn) {
  CancellingWindows windows;
  velmoraui::SweepWindowHooks h = velmoraui::ProgramSweepWindowHooks(*program_, windows);
  ASSERT_NE(h.graph.widget, nullptr);
  ASSERT_NE(h.graph.target, nullptr);
  h.runHooks = Hooks().runHooks;  // the test's quick runs
  window_ = std::make_unique<velmoraui::frmSweep>(&program_->SweepParams(), channels_.get(), std::move(h));
  velmoraui::frmSweep& w = *window_;
  w.show();
  QApplication::processEvents();
  Range(1, "Fixed aero Cz", 3.0, 3.8, 0.2);
  w.SetDimensionCount(1);
  const std::string before = w.Setup().Slot(1).State();
  QTest::mouseClick(&w.EditButton(1), Qt::LeftButton);
  QTest::mouseClick(&w.Button("cmdReportSetup"), Qt::LeftButton);
  ASSERT_EQ(windows.dialogs.size(), 2u);
  EXPECT_EQ(windows.dialogs[0], "frmSweepParamEdit");
  EXPECT_EQ(windows.dialogs[1], "frmSweepReportEdit");
  EXPECT_EQ(w.Setup().Slot(1).State(), before) << "a cancelled dialog changes nothing";
  w.StartSweep();
  ASSERT_EQ(runs_, 5);
  auto* graph = w.findChild<velmoraui::SweepGraphWidget*>();
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->Graph().ChannelCount(), 2) << "the lap time against Cz";
  sweep_testing::SavePicture(w, "sweep-full-with-graph");
  ASSERT_TRUE(w.Grid().SelectCells(2, 1, 1, 1));  // part of column 1: the same choice again
  EXPECT_EQ(graph->Graph().ChannelCount(), 2);
  ASSERT_FALSE(w.Grid().SelectCells(2, 0, 6, 1));  // the whole grid: refused, cleared
  EXPECT_EQ(graph->Graph().ChannelCount(), 0);
  window_.reset();  // before the choosers it was given
}

}  // namespace

namespace {

// The window with the program's own run routine: each run laps the sample event, and the grid shows the lap
// times the engine worked out.
TEST_F(frmSweepWindow, ASweepOfTheProgramsOwnRunsRecordsTheirLapTimes) {
  CancellingWindows windows;
  velmoraui::SweepWindowHooks h = velmoraui::ProgramSweepWindowHooks(*program_, windows);
  h.message = Hooks().message;
  window_ = std::make_unique<velmoraui::frmSweep>(&program_->SweepParams(), channels_.get(), std::move(h));
  velmoraui::frmSweep& w = *window_;
  w.show();
  Range(1, "Drag modifier", 80, 120, 40);
  w.SetDimensionCount(1);
  velmora::Aero& aero = *program_->Modules().Aero();
  const double drag = aero.DragModifier();
  w.StartSweep();
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].prompt);
  ASSERT_EQ(w.Runner()->RecordedRuns(), 2);
  const velmoraui::CSweepReport& report = w.Setup().Report();
  EXPECT_GT(report.Value(1, 1), 0);
  EXPECT_LT(report.Value(1, 1), report.Value(2, 1)) << "more drag, a slower lap";
  EXPECT_EQ(report.Grid().Cell(2, 1), report.Text(1, 1));
  EXPECT_DOUBLE_EQ(aero.DragModifier(), drag);
  EXPECT_FALSE(program_->App().Sweeping);
  EXPECT_EQ(w.Layout(), sw::eLayoutFull);
  window_.reset();
}

}  // namespace
