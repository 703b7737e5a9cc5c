// The sample event through the views: a lap and a speed sweep of the engine, shown in tabs of every kind,
// in the table, in both reports and on the track map with its markers, wind arrow and cursor. The
// pictures are left in plot-pictures/ of the build tree for a look.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include <filesystem>

#include "GraphTestSupport.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "powertrain/Gearbox.h"
#include "results/view/CViewManager.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "results/view/VelmoraTrackMap.h"
#include "shell/Services.h"
#include "track/Environment.h"
#include "track/Track.h"

using namespace results_testing;

namespace {

// Renders the widget into an image and writes it to the pictures folder, which is created on first
// use and left alone if present. The ASSERT inside a helper leaves only this helper, so a picture
// that can't be saved marks the test failed while the test itself goes on.
void Save(QWidget& w, const std::string& name) {
  const std::string folder = VELMORA_PLOT_PICTURES_DIR;
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(w.grab().toImage().save(QString::fromStdString(folder + "/" + name)));
}

/// How many pixels of a picture are not the most common colour (its background).
int InkPixels(const QImage& img) {
  // Counted by exact colour, so each blended shade at a line's edge is an entry of its own and
  // counts as ink. With 90 white, 6 black and 4 grey pixels the result is 100 - 90 = 10; an empty
  // image gives 0.
  std::map<QRgb, int> counts;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
  int most = 0;
  for (auto& [c, n] : counts) most = std::max(most, n);
  return img.width() * img.height() - most;
}

// One run feeds the next steps: the lap's states go to the table and the lap report, then the same
// control and event are run again as a sweep for the second report. The map needs only the track
// and the wind.
TEST(ViewPictures, TheSampleEventInEveryView) {
  TestApplication();
  testing_support::ScratchFolder home, project;
  // Set before the control exists, so whatever reads these variables from Initialise on finds the
  // scratch folders and not the user's own.
  testing_support::EnvScope settings("VELMORA_SETTINGS_DIR", home.File("settings"));
  testing_support::EnvScope data("XDG_DATA_HOME", home.File("data"));
  std::filesystem::create_directories(home.File("data"));
  velmora::SimControl control;
  control.Initialise();
  // The run works on a copy, so nothing written to the project folder reaches the samples.
  std::filesystem::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", project.Path(),
                        std::filesystem::copy_options::recursive);
  control.SetProjectFolder(project.Path());
  auto event = std::make_shared<velmora::SimEvent>(control.Services());
  std::string status;
  control.SetRunMode(4);
  ASSERT_TRUE(event->DataReadAll(project.File("sample.evt"), status)) << status;
  event->Refresh();
  control.SetSimEvent(event);
  control.RunStart();
  const platform::DoubleArray lap = control.ResultsStates(0);
  const velmora::Track& track = event->TrackModule();
  // The second dimension runs over the segments. The row counts and the lap time below rely on
  // this, so a mismatch ends the test here.
  ASSERT_EQ(lap.UBound(2), track.SegmentCount());

  velmoraui::COutputChannels channels(control.Units(), [&] { return control.ProjectFolder(); });
  channels.Init(control.Channels());
  const auto show = [&](std::initializer_list<const char*> names) {
    // The table and both reports share this one catalogue, so the last choice is cleared first;
    // otherwise the lap's channels would show up in the sweep's report.
    channels.ResetChannelStatus();
    for (const char* n : names) channels.Item(n)->SetStatus(-1);
  };

  // Tabs of each kind, each with a second tab and a renamed one.
  const std::string settingsFolder = home.File("settings") + "/";
  // The trailing slash is needed because file names are appended directly to this string.
  std::filesystem::create_directories(settingsFolder);
  struct Kind {
    const char* prefix;
    std::function<QWidget*()> make;
  };
  const Kind kinds[] = {
      {"", [&] { return new velmoraui::VelmoraGraph(channels, control.Units()); }},
      {"table", [&] { return new velmoraui::VelmoraTable(channels, control.Units()); }},
      {"report", [&] { return new velmoraui::VelmoraReport(channels, control.Units()); }},
  };
  for (const Kind& k : kinds) {
    QTabWidget tabs;
    tabs.resize(600, 300);
    // The tab widget is declared before the manager that is given it, so it is destroyed after it.
    velmoraui::CViewManager manager(tabs, k.make, k.prefix, channels, [&] { return settingsFolder; });
    manager.Init();
    manager.ViewAdd();
    std::string msg;
    ASSERT_TRUE(manager.ViewRename("Brakes & tyres", msg));
    manager.ViewAdd();
    // Only the graph has the empty prefix, so it alone is expected to zoom.
    EXPECT_EQ(manager.View(0).SupportsZoom(), std::string(k.prefix).empty());
    tabs.show();
    QApplication::processEvents();
    Save(tabs, std::string("tabs-") + (*k.prefix ? k.prefix : "plot") + ".png");
    manager.DataWrite();
    // The prefix keeps the three kinds apart in one folder: customgroups.dat,
    // tablecustomgroups.dat and reportcustomgroups.dat.
    EXPECT_TRUE(std::filesystem::exists(settingsFolder + k.prefix + "customgroups.dat"));
  }

  // The table of the lap.
  show({"SP", "AX", "AY", "RPM", "QTIS", "LDIS", "EE"});
  velmoraui::VelmoraTable table(channels, control.Units());
  table.resize(700, 420);
  table.show();
  table.DisplayTable(lap);
  QApplication::processEvents();
  // The grid counts two rows above the first segment, which the view's own row numbers leave out.
  EXPECT_EQ(table.Model().GridRows(), track.SegmentCount() + 2);
  // Seven channels chosen above, plus the leading column of segment numbers.
  EXPECT_EQ(table.Model().GridColumns(), 8);
  Save(table, "sample-table.png");
  table.RenderControl()->scrollToBottom();
  QApplication::processEvents();
  // Five pixels inside the bottom left corner. A point below the last row would give an invalid
  // index, whose row is -1.
  const QModelIndex last = table.RenderControl()->indexAt(QPoint(5, table.RenderControl()->viewport()->height() - 5));
  EXPECT_EQ(last.row(), track.SegmentCount() - 1);
  // With 500 segments the last view row is 499, which is grid row 501 and reads "500".
  EXPECT_EQ(table.Model().GridText(last.row() + 2, 0), std::to_string(track.SegmentCount()));
  Save(table, "sample-table-end.png");

  // The lap report.
  show({"SP", "AX", "AY", "RPM", "EE", "QTIS"});
  velmoraui::ReportContext ctx;
  ctx.runMode = 4;
  ctx.date = "17/12/2026";
  ctx.time = "16:00:00";
  ctx.projectFolder = control.ProjectFolder();
  ctx.modules = velmoraui::ReportModulesOf(*event);
  ctx.gears = velmoraui::GearFiguresOf(control.ResultsInfo(), event->GearboxModule().ChangeGearCount());
  ASSERT_TRUE(ctx.gears.has_value());
  EXPECT_EQ(ctx.gears->gears.size(), 7u);  // 8 speeds
  velmoraui::VelmoraReport lapReport(channels, control.Units());
  lapReport.resize(700, 900);
  lapReport.DisplayReport(lap, ctx);
  const std::string text = lapReport.PlainText();
  // The elapsed time at the last segment is the time of the whole lap.
  const double lapTime = lap(channels.Item("QTIS")->Index(), lap.UBound(2));
  EXPECT_GT(lapTime, 70);
  EXPECT_LT(lapTime, 120);
  EXPECT_NE(text.find("Lap time " + velmoraui::Services::LapTimeText(lapTime, false)), std::string::npos) << text;
  EXPECT_NE(text.find("\n 7\t"), std::string::npos);
  EXPECT_NE(text.find("Energy module: "), std::string::npos);  // the hybrid
  lapReport.show();
  QApplication::processEvents();
  Save(lapReport, "sample-report-lap.png");
  // Its PDF, as Save View As writes it.
  EXPECT_TRUE(lapReport.Save(QString::fromStdString(std::string(VELMORA_PLOT_PICTURES_DIR) + "/sample-report-lap.pdf")));

  // The manoeuvre report of a speed sweep.
  control.SetRunMode(2);
  // The control shares this event, so the new settings reach the next run without handing it over
  // again.
  event->SetRPVariable(0);
  event->SetRPSpeedMin(10);
  event->SetRPSpeedMax(80);
  event->SetRPSpeedStep(2);
  event->SetRPLatMin(0);
  event->SetRPLongMin(0);
  control.RunStart();
  const platform::DoubleArray sweep = control.ResultsStates(0);
  show({"RH_F", "RH_R", "XA", "ZA_T"});
  // Only the mode changes; the date, modules and gear figures stay as the lap report had them.
  ctx.runMode = 2;
  velmoraui::VelmoraReport sweepReport(channels, control.Units());
  sweepReport.resize(700, 600);
  sweepReport.DisplayReport(sweep, ctx);
  EXPECT_NE(sweepReport.PlainText().find("Values at:\n  Speed \t"), std::string::npos);
  sweepReport.show();
  QApplication::processEvents();
  Save(sweepReport, "sample-report-manoeuvre.png");

  // The track map with energy markers, the wind arrow and the cursor.
  velmoraui::VelmoraTrackMap map;
  map.resize(640, 480);
  map.Init(track.SegmentDataTable(), track.StartSegment(track.StartElement()));
  map.DrawTrackMap(true, true);
  // An event without wind still gets an arrow, drawn at 30.
  const double wind = event->EnvironmentModule().WindSpeed() != 0 ? event->EnvironmentModule().WindDirection() : 30.0;
  map.DrawWindDirection(wind);
  map.DrawCursor(-999, 250);
  EXPECT_EQ(map.CursorRow(), 250);
  // A picture of one colour would give 0; 2000 is under one percent of 640 by 480 pixels.
  EXPECT_GT(InkPixels(map.Picture()), 2000);
  map.show();
  QApplication::processEvents();
  Save(map, "sample-track-map.png");
}

}  // namespace
