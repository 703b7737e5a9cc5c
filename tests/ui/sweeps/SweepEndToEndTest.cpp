// A sweep without a display: the sample event is swept over two parameters read from a parameter set
// file, through the program's run routine and the engine; every completed run is recorded and exported,
// the report file is written, and every swept module is afterwards as it was, unsaved edits included.
#include <gtest/gtest.h>

#include <filesystem>

#include "../UiTestSupport.h"
#include "SweepTestSupport.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "results/COutputChannels.h"
#include "sweeps/core/SweepProgram.h"
#include "sweeps/core/SweepSetup.h"
#include "vehicle/Aero.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace {

namespace fs = std::filesystem;

class SweepEndToEnd : public sweep_testing::SampleEventTest {};

TEST_F(SweepEndToEnd, TwoParametersFromASetFileWithExportsAndReport) {
  ASSERT_EQ(program_->App().AppMode, 4) << "the sample is run as a lap";
  const velmoraui::ModuleRefs& m = program_->Modules();
  // Edits never saved, to modules the sweep touches.
  m.Aero()->SetDragModifier(0.98);
  m.TyreSet()->Tyres(velmora::ePosFL).SetRollingResistanceCoeff(0.0123);
  const std::string aeroState = m.Aero()->State();
  const std::string tyreSetState = m.TyreSet()->State();
  const std::string tyreFL = m.TyreSet()->Tyres(velmora::ePosFL).State();
  const bool aeroDirty = m.Aero()->IsDirty();
  const bool tyreDirty = m.TyreSet()->Tyres(velmora::ePosFL).IsDirty();
  const std::string tyreName = m.TyreSet()->TyreComponentName(velmora::ePosFL);

  // The set-up, written as a parameter set file and read back into a fresh set-up.
  {
    velmoraui::SweepSetup written(&program_->SweepParams(), channels_.get());
    written.SetDimensionCount(2);
    written.Slot(1).SetParam(program_->SweepParams().Item("Tyre component FL"));
    written.Slot(1).StringAdd("tyre-front", 0);
    written.Slot(1).StringAdd("tyre-rear", 0);
    written.Slot(2).SetParam(program_->SweepParams().Item("Drag modifier"));
    written.Slot(2).SetRangeStart(90);
    written.Slot(2).SetRangeEnd(110);
    written.Slot(2).SetRangeStep(20);
    ASSERT_TRUE(written.DataWrite(home_.File("two.sps")));
  }
  velmoraui::SweepSetup setup(&program_->SweepParams(), channels_.get());
  ASSERT_TRUE(setup.DataRead(home_.File("two.sps")));
  ASSERT_EQ(setup.DimensionCount(), 2);
  ASSERT_EQ(setup.Slot(1).Count(), 2);
  ASSERT_EQ(setup.Slot(2).Count(), 2);
  velmoraui::CSweepReport& report = setup.Report();
  report.SetOutputFolder(home_.File("out"));
  report.SetExportResults(true);
  report.SetSaveReportFile(true);
  report.SetReportSpecials(velmoraui::eSpecialGearChanges);
  report.SetReportMetrics(true);
  std::vector<std::string> names(41);
  std::vector<int32_t> bits(41);
  names[1] = "SP";
  bits[1] = velmoraui::eMetricMin | velmoraui::eMetricMax;
  report.SetReportChannelsList(names);
  report.SetReportMetricsList(bits);

  velmoraui::SweepRunner runner({&setup.Slot(1), &setup.Slot(2)}, 2, report,
                                velmoraui::ProgramSweepHooks(*program_, *channels_));
  ASSERT_TRUE(runner.Start()) << (runner.Problems().empty() ? "" : runner.Problems().front());
  EXPECT_TRUE(runner.Problems().empty()) << runner.Problems().front();
  EXPECT_EQ(runner.TotalRuns(), 4);
  EXPECT_EQ(runner.RecordedRuns(), 4);
  EXPECT_FALSE(program_->App().Sweeping);

  // Runs 1 and 2 differ only by the drag: more drag is a slower lap.
  ASSERT_EQ(report.ColumnCount(), 4);
  EXPECT_GT(report.Value(1, 1), 0);
  EXPECT_GT(report.Value(2, 1), report.Value(1, 1)) << "110 % drag is not slower than 90 %";
  EXPECT_GT(report.Value(4, 1), report.Value(3, 1));
  EXPECT_LT(report.Value(1, 3), report.Value(1, 4)) << "minimum speed below maximum";
  for (int run = 1; run <= 4; ++run) {
    const std::string path = home_.File("out/sample Sweep Run 00" + std::to_string(run) + ".csv");
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
  }
  const std::string text = testing_support::ReadBytes(home_.File("out/sample Sweep Report.txt"));
  EXPECT_NE(text.find("Metric table 4"), std::string::npos) << text;
  EXPECT_NE(text.find("Parameter 1 component 2\ttyre-rear"), std::string::npos);

  // Every swept module as it was.
  EXPECT_EQ(m.Aero()->State(), aeroState);
  EXPECT_DOUBLE_EQ(m.Aero()->DragModifier(), 0.98);
  EXPECT_EQ(m.Aero()->IsDirty(), aeroDirty);
  EXPECT_EQ(m.TyreSet()->State(), tyreSetState);
  EXPECT_EQ(m.TyreSet()->TyreComponentName(velmora::ePosFL), tyreName);
  EXPECT_EQ(m.TyreSet()->Tyres(velmora::ePosFL).State(), tyreFL) << "the unsaved tyre edit is lost";
  EXPECT_EQ(m.TyreSet()->Tyres(velmora::ePosFL).IsDirty(), tyreDirty);
}

}  // namespace
