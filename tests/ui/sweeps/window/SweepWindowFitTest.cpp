// The sweep window in the faces of a Linux desktop, at its size and at 125 %: in each of its layouts, with one
// and with two parameters, idle and during a sweep, every text fits its control; a picture of each is kept.
#include <QTest>

#include "../SweepFitSupport.h"
#include "SweepWindowTestSupport.h"

namespace {

using sweep_testing::SweepWindowTest;
namespace sw = velmoraui::sweepwindow;

class SweepWindowFit : public SweepWindowTest {
protected:
  /// The misfits of the window as it is now, its picture kept as `<face>-<state>`.
  void Check(velmoraui::frmSweep& w, const std::string& face, const std::string& state) {
    QApplication::processEvents();
    sweep_testing::SavePicture(w, "fit-" + face + "-sweep-" + state);
    const std::vector<std::string> misfits = sweep_fit::Misfits(w);
    std::string all;
    for (const std::string& m : misfits) all += "\n  " + m;
    EXPECT_TRUE(misfits.empty()) << face << " " << state << ":" << all;
    EXPECT_LE(w.width(), 1600) << "wider than the screen";
    EXPECT_LE(w.height(), 1000 - 60) << "taller than the screen under a title bar";
  }
};

TEST_F(SweepWindowFit, EveryTextFitsInEachLayout) {
  for (const sweep_fit::Face& face : sweep_fit::Faces()) {
    SCOPED_TRACE(face.name);
    sweep_fit::FontScope font(face.points);
    window_.reset();
    Range(1, "Downforce modifier overall", 90, 110, 5);
    Range(2, "Axle rotational inertia F", 0.5, 2, 0.1);
    velmoraui::frmSweep& w = Shown();
    w.SetDimensionCount(2);
    Check(w, face.name, "compact");
    // Without report columns the progress layout, with the lap time the full one; each checked in a run.
    w.Setup().Report().SetReportLaptime(false);
    w.Setup().Report().SetReportSpecials(0);
    bool checked = false;
    onRun_ = [&](velmoraui::frmSweep& win) {
      if (!checked) {
        checked = true;
        win.DisplayRunStatus("Running simulation: Road Course - Flying lap...");
        win.DisplayRunProgress(41);
        EXPECT_EQ(win.Layout(), sw::eLayoutProgress);
        Check(win, face.name, "progress");
      }
      return true;
    };
    w.StartSweep();
    EXPECT_TRUE(checked);
    w.Setup().Report().SetReportLaptime(true);
    w.Setup().Report().SetReportSpecials(velmoraui::eSpecialGearChanges | velmoraui::eSpecialTopGearRpm);
    checked = false;
    const int before = runs_;
    onRun_ = [&](velmoraui::frmSweep& win) {
      if (!checked && runs_ - before == 21) {
        checked = true;
        EXPECT_EQ(win.Layout(), sw::eLayoutFull);
        Check(win, face.name, "running-two-parameters");
      }
      return true;
    };
    w.StartSweep();
    EXPECT_TRUE(checked);
    Check(w, face.name, "two-parameters");
    w.SetDimensionCount(1);
    onRun_ = nullptr;
    w.StartSweep();
    Check(w, face.name, "one-parameter");
    window_.reset();
  }
}

}  // namespace
