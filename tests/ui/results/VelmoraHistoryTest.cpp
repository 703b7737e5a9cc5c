// The run history control on the offscreen platform: the list's cells, bold best lap and italic reference,
// the header's sort, clicks that select runs (RunClicked once, after the results are in memory), the right
// click and the check box, removing the selected run, and loading many runs with a progress window whose
// Cancel stops the loading. Leaves a picture of the list in the build tree.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <filesystem>

#include "../support/TextFit.h"
#include "EventProgramTest.h"
#include "GraphTestSupport.h"
#include "external/EngineServices.h"
#include "results/COutputChannels.h"
#include "results/view/VelmoraHistory.h"

// Makes laps of chosen length without a real simulation and checks how the history control
// presents them. Each RunLap goes through the program's DoRun, whose stubbed starter writes a
// results matrix; the control, built over the program's own history, is then read through its
// grid's model or driven by mouse events. Signal spies are attached after the laps, so they count
// just what the later steps raise. The metatype declaration lets a run travel as a signal argument
// and be taken back out of a spy.
Q_DECLARE_METATYPE(std::shared_ptr<velmoraui::CRun>)

namespace {

namespace fs = std::filesystem;
using velmoraui::CRun;
using velmoraui::RunHistory;
using velmoraui::VelmoraHistory;

class HistoryControl : public results_testing::EventProgramTest {
protected:
  // The application object comes first because Qt's font database needs it. The slanted faces are
  // added for drawing the reference row; FontOf reads the model's font, so its checks don't depend
  // on them.
  static void SetUpTestSuite() {
    results_testing::TestApplication();
    for (const char* file : {"LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"})
      QFontDatabase::addApplicationFont(QString("/usr/share/fonts/truetype/liberation2/") + file);
    qRegisterMetaType<std::shared_ptr<velmoraui::CRun>>();
  }
  void SetUp() override {
    EventProgramTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this return the
    // lines below would use a program that is not ready.
    if (HasFatalFailure()) return;
    // Each reading is one second after the last, so times are distinct and repeatable.
    program_->SetClock([this] { return now_++; });
    // Stands in for the engine. It reads lapTime_ when called, not when installed, so the lap time
    // must be set before DoRun.
    program_->SetRunStarter([this] {
      const int32_t states = program_->Engine().SimEvent()->TrackModule().SegmentCount();
      platform::DoubleArray results(platform::Bounds{1, 298}, platform::Bounds{1, states});
      const int32_t qtis = channels_->Item("QTIS")->Index();
      // The elapsed time rises evenly and reaches the full lap at the last state: 84 s over 4
      // states gives 21, 42, 63, 84.
      for (int32_t i = 1; i <= states; ++i) results(qtis, i) = lapTime_ * i / states;
      program_->Engine().Session().ResultsState0() = results;
      program_->Engine().Session().SetDataGood(true);
    });
    control_ = std::make_unique<VelmoraHistory>(program_->History());
    control_->resize(300, 180);
    // Shown at a fixed size so that rows and header sections have positions to click.
    control_->show();
  }
  void TearDown() override {
    // The control goes before the base tears down the program whose history it was built over.
    control_.reset();
    ProgramTest::TearDown();
  }
  // Sets all inputs on every call, so neither the mode nor the save setting carries over from the
  // lap before. A lap time of 0 selects mode 2 instead of 4.
  void RunLap(double lapTime, bool save = false) {
    lapTime_ = lapTime;
    program_->App().AppMode = lapTime > 0 ? 4 : 2;
    program_->App().SaveHistoryToDisk = save;
    program_->DoRun();
  }
  // Rows count from 0 in the order displayed, so after a sort the row no longer tells the run
  // number; column 0 does.
  QString Cell(int row, int column) const {
    return control_->Grid().model()->index(row, column).data().toString();
  }
  QFont FontOf(int row) const {
    return control_->Grid().model()->index(row, 1).data(Qt::FontRole).value<QFont>();
  }
  // In viewport coordinates, so clicks must be sent to the grid's viewport, not to the grid.
  QPoint CentreOfRow(int row) const { return control_->Grid().visualRect(control_->Grid().model()->index(row, 2)).center(); }

  std::unique_ptr<VelmoraHistory> control_;
  std::time_t now_ = 1709647629;
  double lapTime_ = 83.5;
};

TEST_F(HistoryControl, TheListShowsEachRunWithTheBestLapBoldAndTheReferenceItalic) {
  RunLap(84.2);
  RunLap(83.125);
  RunLap(85.9);
  RunLap(0);  // a steady-state sweep: no lap time, never the best
  const QAbstractItemModel& m = *control_->Grid().model();
  ASSERT_EQ(m.rowCount(), 4);
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "#");
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Lap time");
  EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "Event");
  EXPECT_EQ(Cell(1, 0), "2");
  // 83.125 s is 1 minute and 23.125 s; the leading blank belongs to the text.
  EXPECT_EQ(Cell(1, 1), " 1'23.125\"");
  EXPECT_EQ(Cell(1, 2), "event");
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(FontOf(row).bold(), row == 1) << "run 2 has the fastest lap";
    EXPECT_EQ(FontOf(row).italic(), row == 2) << "run 3 was current before run 4";
  }
  EXPECT_EQ(control_->SelectedRun(), program_->History().Run(4)) << "the current run's row is current";
  EXPECT_EQ(control_->SaveToDisk().text(), "Save to &Disk");
  EXPECT_GE(control_->Grid().geometry().top(), control_->SaveToDisk().geometry().bottom()) << "the list stands below";

  const QImage picture = control_->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  // Saving a picture creates no folders.
  fs::create_directories(VELMORA_HISTORY_PICTURES_DIR);
  ASSERT_TRUE(picture.save(QString(VELMORA_HISTORY_PICTURES_DIR) + "/run-history.png"));
}

TEST_F(HistoryControl, EveryTextFitsAtTheDesktopFontAndAt125Percent) {
  RunLap(84.2);
  RunLap(83.125);  // the best lap, in bold
  RunLap(85.9);
  // The factory builds new controls over the same three runs, so the wider bold text is measured
  // too.
  ui_testing::ExpectTextsFitAtDesktopSizes(
      [this] { return std::unique_ptr<QWidget>(std::make_unique<VelmoraHistory>(program_->History())); },
      "run-history-fit", [](QWidget& w, const std::string& name) {
        fs::create_directories(VELMORA_HISTORY_PICTURES_DIR);
        EXPECT_TRUE(w.grab().save(QString(VELMORA_HISTORY_PICTURES_DIR) + "/" + QString::fromStdString(name) + ".png"));
      });
}

TEST_F(HistoryControl, AHeaderClickSortsDescendingFirstAndTheSortIsKept) {
  for (const double lap : {84.0, 82.5, 86.0}) RunLap(lap);
  QHeaderView& header = *control_->Grid().horizontalHeader();
  // The middle of the section, away from the edges, where a press would resize the column.
  const QPoint lapHeader(header.sectionViewportPosition(1) + header.sectionSize(1) / 2, header.height() / 2);
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, lapHeader);
  // Descending puts 86.0 s (run 3) on top and 82.5 s (run 2) at the bottom.
  EXPECT_EQ(Cell(0, 0), "3");
  EXPECT_EQ(Cell(2, 0), "2");
  EXPECT_EQ(header.sortIndicatorSection(), 1);
  EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, lapHeader);
  EXPECT_EQ(Cell(0, 0), "2") << "the second click sorts ascending";
  control_->ResetHistory(false);
  // The fastest lap so far: ascending order puts run 4 on top, whereas plain run order would put
  // it last.
  RunLap(80.0);
  EXPECT_EQ(Cell(0, 0), "4") << "kept through rebuilds and new runs";
  EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(HistoryControl, ClicksSelectRunsAndRaiseTheirEvents) {
  RunLap(84.0);
  RunLap(83.0);
  RunLap(85.0);
  QSignalSpy clicked(control_.get(), &VelmoraHistory::RunClicked);
  QSignalSpy right(control_.get(), &VelmoraHistory::RightClick);
  QSignalSpy save(control_.get(), &VelmoraHistory::SaveHistoryClicked);
  QWidget* viewport = control_->Grid().viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, CentreOfRow(2));
  EXPECT_EQ(clicked.count(), 0) << "the current run's row raises nothing";
  QTest::mouseClick(viewport, Qt::LeftButton, {}, CentreOfRow(0));
  ASSERT_EQ(clicked.count(), 1);
  const auto run = clicked.at(0).at(0).value<std::shared_ptr<CRun>>();
  EXPECT_EQ(run, program_->History().Run(1));
  EXPECT_TRUE(run->ResultsExist());
  // Run 3 was current until the click on run 1, so it becomes the reference.
  EXPECT_EQ(program_->History().ReferenceRun(), 3);
  EXPECT_TRUE(FontOf(2).italic());
  QTest::mouseClick(viewport, Qt::RightButton, {}, CentreOfRow(1));
  EXPECT_EQ(right.count(), 1);
  EXPECT_EQ(clicked.count(), 1) << "a right click selects nothing";
  QTest::mouseClick(&control_->SaveToDisk(), Qt::LeftButton);
  ASSERT_EQ(save.count(), 1);
  EXPECT_TRUE(save.at(0).at(0).toBool());
  // The click ticked the box and raised the signal, but nothing here passes it on to the setting,
  // which RunLap left false; the rebuild therefore unticks it.
  control_->ResetHistory(false);
  EXPECT_FALSE(control_->SaveToDisk().isChecked()) << "the box follows the setting on every rebuild";
}

TEST_F(HistoryControl, RemovingTheSelectedRunMakesTheLastRunCurrent) {
  for (const double lap : {84.0, 83.0, 85.0}) RunLap(lap);
  QSignalSpy clicked(control_.get(), &VelmoraHistory::RunClicked);
  QTest::mouseClick(control_->Grid().viewport(), Qt::LeftButton, {}, CentreOfRow(1));
  ASSERT_EQ(clicked.count(), 1);
  // Held by pointer because removing run 2 turns run 3 into run 2.
  const std::shared_ptr<CRun> last = program_->History().Run(3);
  control_->RemoveSelectedRun();
  ASSERT_EQ(control_->RunCount(), 2);
  // The removal itself raises RunClicked for the run that takes over.
  ASSERT_EQ(clicked.count(), 2);
  EXPECT_EQ(clicked.at(1).at(0).value<std::shared_ptr<CRun>>(), last);
  EXPECT_EQ(control_->SelectedRun(), last);
  EXPECT_EQ(Cell(1, 0), "2") << "renumbered";
  control_->RemoveAllRuns(false);
  EXPECT_EQ(control_->SelectedRun(), nullptr);
  control_->RemoveSelectedRun();  // nothing to remove
  EXPECT_EQ(clicked.count(), 2);
}

TEST_F(HistoryControl, LoadingManyRunsShowsProgressWhoseCancelStopsTheLoading) {
  for (int i = 0; i < VelmoraHistory::kProgressFromRuns; ++i) RunLap(80.0 + i, true);
  // These runs are already in memory, so an unchanged count shows that loading replaces the list
  // rather than adding to it.
  control_->LoadRunsFromFile(project_, eventFile_);
  EXPECT_EQ(control_->RunCount(), VelmoraHistory::kProgressFromRuns);
  EXPECT_EQ(control_->SelectedRun(), program_->History().Run(VelmoraHistory::kProgressFromRuns));

  bool shown = false;
  // Queued beforehand because the load blocks this function; the timer fires when the loading
  // processes events. If it never did, shown would stay false.
  QTimer::singleShot(0, [&] {
    for (QProgressDialog* dialog : control_->findChildren<QProgressDialog*>()) {
      shown = dialog->labelText().contains("Loading") && dialog->maximum() == VelmoraHistory::kProgressFromRuns;
      dialog->cancel();
    }
  });
  control_->LoadRunsFromFile(project_, eventFile_);
  EXPECT_TRUE(shown);
  // How many runs got in before the cancel depends on when the timer fired, so just the upper
  // bound is checked.
  EXPECT_LT(control_->RunCount(), VelmoraHistory::kProgressFromRuns);
  EXPECT_TRUE(control_->findChildren<QProgressDialog*>().isEmpty()) << "the window goes with the loading";
}

}  // namespace
