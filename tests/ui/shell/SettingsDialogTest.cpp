// The options dialog: every control of its three tabs, the project folder's checks, the polling period's
// limits, the export step, the folder pickers, Reset Splitters, Apply, OK, Cancel and help.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <deque>
#include <filesystem>

#include "../UiTestSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Settings.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"
#include "shell/SettingsDialog.h"
#include "shell/widgets/WindowServices.h"
#include "shell/widgets/frmSettings.h"

namespace {

using shell_testing::ClickIndicator;
using velmoraui::AppSettings;
using velmoraui::frmSettings;

// Takes the place of the real window services, so no folder picker or help page opens during a
// test. Help requests are recorded, and each folder picker is answered from a queue that the test
// fills beforehand.
class ScriptedWindows : public velmoraui::WindowServices {
public:
  std::vector<int32_t> helpIds;
  // Answers are used from the front, one for each picker. An empty optional means the user
  // cancelled, and so does a queue that has run out.
  std::deque<std::optional<std::string>> folders;
  std::vector<std::pair<std::string, std::string>> asked;  ///< title, folder handed in
  void HelpContextShow(QWidget*, int32_t id) override { helpIds.push_back(id); }
  // folder carries the starting folder in and the chosen one out. It is recorded before it can be
  // overwritten, and a cancelled picker leaves it as it was.
  bool BrowseForFolder(QWidget*, const std::string& title, std::string& folder) override {
    asked.emplace_back(title, folder);
    const std::optional<std::string> answer = folders.empty() ? std::nullopt : folders.front();
    if (!folders.empty()) folders.pop_front();
    if (!answer) return false;
    folder = *answer;
    return true;
  }
};

// Counts what the dialog asks of the main window, and can let ResetGrids fail to show how the
// dialog deals with an error from there.
class RecordingOptionsHost : public velmoraui::OptionsHost {
public:
  int resets = 0, grids = 0;
  bool failGrids = false;
  void ResetUI(bool resetTrackMap) override {
    // The options dialog must never ask for the track map to be reset along with the rest.
    EXPECT_FALSE(resetTrackMap);
    ++resets;
  }
  void ResetGrids() override {
    // Counted before the error is raised, so a failed call is included in grids.
    ++grids;
    if (failGrids) platform::Raise(5, "frmMain.ResetGrids", "no panes");
  }
};

// Holds everything the dialog works on, so a test can change it while the dialog is open and look
// at it afterwards. The order of the members matters: scratch_ comes before the paths made from
// it, and app_ and host_ before messages_.
class SettingsDialogTest : public ::testing::Test {
protected:
  SettingsDialogTest() {
    shell_testing::App();
    // Members are ready before the constructor body runs, so other_ already has its path. The
    // folder is created because only an existing one is accepted as a project folder.
    std::filesystem::create_directories(other_);
    project_ = scratch_.Path();
    // Starting values that the tests compare against. The two steps differ, so a mix-up of time
    // and distance would show.
    settings_.AutoRunPeriod = 10;
    settings_.AutoExportFormat = 1;
    settings_.AutoExportStepTime = 0.25;
    settings_.AutoExportStepDistance = 5;
  }
  testing_support::ScratchFolder scratch_;
  testing_support::EnvScope store_{"VELMORA_SETTINGS_DIR", scratch_.File("settings")};
  std::string other_ = scratch_.File("other");
  ui_testing::RecordingHost host_;
  velmoraui::AppSetting app_;
  velmoraui::MMessage messages_{app_, host_};
  ScriptedWindows windows_;
  RecordingOptionsHost options_;
  velmora::UnitsConverter units_;
  AppSettings settings_;
  std::string project_;
  bool running_ = false;
  std::vector<std::string> changed_;

  std::unique_ptr<frmSettings> Dialog() {
    // The three functions look at the fixture each time they are called, so a test can set
    // running_ or project_ under an open dialog. The last one records the folder as it was handed
    // over, then keeps it with a separator at the end.
    velmoraui::SettingsEngine engine{[this] { return project_; }, [this] { return running_; },
                                     [this](const std::string& f) {
                                       changed_.push_back(f);
                                       project_ = f + "/";
                                     }};
    auto d = std::make_unique<frmSettings>(settings_, units_, engine, &options_, messages_, windows_);
    // Shown before it is handed back, since the tests click on its controls and measure them.
    shell_testing::ShowNow(*d);
    return d;
  }
  // Works through key events as a user would, because setting the text directly would not raise
  // the box's signal for edited text. With empty text only the deletion remains, which leaves the
  // box empty.
  static void Type(QLineEdit& box, const QString& text) {
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
  }
  void ShowTab(frmSettings& d, int tab) {
    d.Tabs()->setCurrentIndex(tab);
    // Lets the page that has just come to the front be laid out before a test clicks on it or
    // measures it.
    QApplication::processEvents();
  }
};

TEST_F(SettingsDialogTest, EveryTextOfEveryTabFitsAtTheDesktopFontAndAt125Percent) {
  // A project folder of a usual depth: the box shows a path of any length scrolled, as a line box does.
  project_ = "/home/engineer/velmora/single-seater/";
  // Takes a function rather than a dialog, so a new dialog can be made for each font size.
  // project_ is set first because each dialog reads it when it is made.
  shell_testing::ExpectTextsFit([this] { return std::unique_ptr<QWidget>(Dialog()); }, "frmSettings-fit");
}

TEST_F(SettingsDialogTest, EveryCheckBoxSetsItsSetting) {
  // flag points to the member of AppSettings that the box sets. inverted marks a box that says the
  // opposite of its setting: "Load last event on startup" is ticked while DontLoadLastEvent is
  // false.
  struct Row { const char* caption; int tab; bool AppSettings::*flag; bool inverted; };
  const Row rows[] = {
      {"&Beep when run completed", 0, &AppSettings::BeepSet, false},
      {"Log &diagnostics during run (program will run slowly)", 0, &AppSettings::LogDiagnostics, false},
      {"Asy&mmetric data entry", 0, &AppSettings::Asymmetric, false},
      {"&Offer to copy changes to other components", 0, &AppSettings::CopyComponentEdits, false},
      {"Allow &separate max rpm for top gear", 0, &AppSettings::AllowSeparateTopGearMaxRPM, false},
      {"Show &captions on buttons", 1, &AppSettings::ButtonCaptions, false},
      {"&Small toolbar buttons", 1, &AppSettings::SmallButtons, false},
      {"Thick &lines on graph", 1, &AppSettings::PlotThickLines, false},
      {"Show file &extensions on event tree", 1, &AppSettings::ShowFileExtensions, false},
      {"Show &only statistics in Report views", 1, &AppSettings::ReportStatisticsOnly, false},
      {"E&nable auto run mode", 2, &AppSettings::AutoRun, false},
      {"&Export data when manual run completed", 2, &AppSettings::AutoExport, false},
      {"C&reate unique export file names", 2, &AppSettings::AutoExportUniqueFileNames, false},
      {"&Load last event on startup", 2, &AppSettings::DontLoadLastEvent, true},
  };
  auto dialog = Dialog();
  EXPECT_EQ(dialog->windowTitle(), "Options");
  EXPECT_EQ(dialog->Tabs()->currentIndex(), 0);
  EXPECT_EQ(dialog->Tabs()->tabText(0), "&General");
  EXPECT_EQ(dialog->Tabs()->tabText(1), "&Appearance");
  EXPECT_EQ(dialog->Tabs()->tabText(2), "A&uto");
  for (int tab : {0, 1, 2}) {
    ShowTab(*dialog, tab);
    // The "&" in a tab's text only marks its shortcut key, so it is taken out of the picture's
    // name.
    shell_testing::SavePicture(*dialog, "frmSettings-" + dialog->Tabs()->tabText(tab).remove('&').toStdString());
  }
  for (const Row& row : rows) {
    ShowTab(*dialog, row.tab);
    // Boxes are looked up by their full caption with the "&", so a changed wording or shortcut
    // fails at the check below instead of testing another box.
    QCheckBox* box = dialog->CheckBox(row.caption);
    ASSERT_NE(box, nullptr) << row.caption;
    EXPECT_GE(box->width(), box->sizeHint().width()) << row.caption;  // the whole caption shows
    const bool before = settings_.*row.flag;
    // For the inverted row, with the setting false, false != true expects a ticked box. The click
    // unticks it, Apply stores true, and true != true then expects it unticked.
    EXPECT_EQ(box->isChecked(), before != row.inverted) << row.caption;
    ClickIndicator(box);
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(settings_.*row.flag, !before) << row.caption;
    EXPECT_EQ(box->isChecked(), !before != row.inverted) << row.caption;
  }
  // Each Apply resets the main window once, so the 14 rows give 14 resets.
  EXPECT_EQ(options_.resets, static_cast<int>(std::size(rows)));
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(SettingsDialogTest, PollingPeriodIsRoundedAndLimited) {
  struct Case { const char* typed; int16_t stored; };
  // The number is rounded with halves going to the even one, so 7.5 gives 8 and 6.5 gives 6, and
  // is then held between 1 and 65. Text that is no number ends at 1. 1e20 is limited before it
  // could overflow the 16-bit setting.
  const Case cases[] = {{"0", 1},   {"abc", 1}, {"0.4", 1},   {"100", 65}, {"7.5", 8}, {"6.5", 6},
                        {"", 1},    {"-5", 1},  {"1e20", 65}, {"30", 30},  {"65.4", 65}};
  auto dialog = Dialog();
  ShowTab(*dialog, 2);
  for (const Case& c : cases) {
    Type(*dialog->PollingPeriodBox(), c.typed);
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(settings_.AutoRunPeriod, c.stored) << c.typed;
    // Apply writes the value it stored back into the box, so the user sees 65 after typing 100.
    EXPECT_EQ(dialog->PollingPeriodBox()->text().toStdString(), std::to_string(c.stored)) << c.typed;  // shown again
  }
}

TEST_F(SettingsDialogTest, ProjectFolderChecks) {
  const std::string file = scratch_.File("a-file");
  // A plain file, for the case of a path that exists but is no folder.
  testing_support::WriteBytes(file, "x");
  auto dialog = Dialog();
  EXPECT_EQ(dialog->ProjectFolderBox()->text().toStdString(), project_);
  // Emptied: the folder stays and every check box is still applied.
  Type(*dialog->ProjectFolderBox(), "");
  ShowTab(*dialog, 1);
  // Changed together with the emptied folder, to show that the folder alone is passed over and the
  // rest of Apply still happens.
  ClickIndicator(dialog->CheckBox("Show &only statistics in Report views"));
  QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
  EXPECT_TRUE(changed_.empty());
  EXPECT_TRUE(settings_.ReportStatisticsOnly);
  EXPECT_EQ(dialog->ProjectFolderBox()->text().toStdString(), project_);
  // The same folder again (with or without its separator) reads nothing again.
  for (const std::string& same : {project_, project_.substr(0, project_.size() - 1)}) {
    Type(*dialog->ProjectFolderBox(), QString::fromStdString(same));
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
  }
  EXPECT_TRUE(changed_.empty());
  // Folders that cannot be taken: a message each, the old folder kept.
  for (const std::string& bad : {std::string("relative/folder"), scratch_.File("missing"), file}) {
    // The number of messages so far, so that exactly one more can be asked for after each refused
    // folder.
    const std::size_t boxes = host_.boxes.size();
    Type(*dialog->ProjectFolderBox(), QString::fromStdString(bad));
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(host_.boxes.size(), boxes + 1) << bad;
    // The message has to name the path that was typed, and the box then goes back to the folder
    // still in use.
    EXPECT_NE(host_.boxes.back().prompt.find(bad), std::string::npos) << host_.boxes.back().prompt;
    EXPECT_EQ(dialog->ProjectFolderBox()->text().toStdString(), project_);
  }
  EXPECT_TRUE(changed_.empty());
  // Not during a run.
  running_ = true;
  Type(*dialog->ProjectFolderBox(), QString::fromStdString(other_));
  QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
  // The folder itself would be acceptable, as the end of the test shows, so the run in progress is
  // the only reason for this refusal.
  EXPECT_EQ(host_.boxes.back().prompt, "The project folder cannot change while a run is in progress.");
  EXPECT_TRUE(changed_.empty());
  running_ = false;
  // An existing absolute folder is taken once.
  Type(*dialog->ProjectFolderBox(), QString::fromStdString(other_));
  QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(changed_, std::vector<std::string>{other_});
  // The folder was handed over without a separator, and the engine function added one. The box
  // therefore shows what the engine now reports, not what was typed.
  EXPECT_EQ(dialog->ProjectFolderBox()->text().toStdString(), other_ + "/");
}

TEST_F(SettingsDialogTest, ExportBaseAndStep) {
  settings_.AutoExportBase = 0;
  auto dialog = Dialog();
  ShowTab(*dialog, 2);
  EXPECT_TRUE(dialog->ExportBaseOption(0)->isChecked());
  EXPECT_FALSE(dialog->ExportStepBox()->isEnabled());
  EXPECT_FALSE(dialog->ExportStepLabel()->isEnabled());
  // Base 0 uses no step, so the box is empty and disabled. Apply must not read that empty text as
  // a step: the stored 0.25 and 5 stay.
  EXPECT_TRUE(dialog->ExportStepBox()->text().isEmpty());
  QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(settings_.AutoExportStepTime, 0.25);
  EXPECT_EQ(settings_.AutoExportStepDistance, 5);

  ClickIndicator(dialog->ExportBaseOption(1));
  EXPECT_TRUE(dialog->ExportStepBox()->isEnabled());
  EXPECT_EQ(dialog->ExportStepUnitLabel()->text().toStdString(), units_.UnitsName(velmora::eUCTime));
  // Steps are stored in internal units and shown in the user's, so the expected text goes through
  // the same converter as the dialog's.
  EXPECT_EQ(dialog->ExportStepBox()->text().toStdString(), units_.CExtStr(platform::Variant(0.25), velmora::eUCTime));
  ClickIndicator(dialog->ExportBaseOption(2));
  EXPECT_EQ(dialog->ExportStepUnitLabel()->text().toStdString(), units_.UnitsName(velmora::eUCDistance));
  EXPECT_EQ(dialog->ExportStepBox()->text().toStdString(), units_.CExtStr(platform::Variant(5.0), velmora::eUCDistance));
  shell_testing::SavePicture(*dialog, "frmSettings-Auto-distance");

  // Steps of 0 or below, or no number, are refused: base and steps stay.
  for (const char* bad : {"0", "-2", "abc", "", "1e999"}) {
    const std::size_t boxes = host_.boxes.size();
    Type(*dialog->ExportStepBox(), bad);
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    // One message for each bad value, and neither the newly chosen base nor the step is stored.
    EXPECT_EQ(host_.boxes.size(), boxes + 1) << bad;
    EXPECT_EQ(settings_.AutoExportBase, 0) << bad;
    EXPECT_EQ(settings_.AutoExportStepDistance, 5) << bad;
    // Chooses distance again for the next value, whichever base the refusal left selected. After
    // the last bad value it also prepares the valid step below.
    ClickIndicator(dialog->ExportBaseOption(2));
  }
  Type(*dialog->ExportStepBox(), "2.5");
  QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(settings_.AutoExportBase, 2);
  // The typed 2.5 is in the user's unit and is converted before it is stored.
  EXPECT_DOUBLE_EQ(settings_.AutoExportStepDistance, units_.CIntVal(2.5, velmora::eUCDistance));
  ClickIndicator(dialog->ExportBaseOption(1));
  Type(*dialog->ExportStepBox(), "0.5");
  ClickIndicator(dialog->ExportFormatOption(2));
  QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(settings_.AutoExportBase, 1);
  EXPECT_DOUBLE_EQ(settings_.AutoExportStepTime, units_.CIntVal(0.5, velmora::eUCTime));
  EXPECT_EQ(settings_.AutoExportFormat, 2);
  ClickIndicator(dialog->ExportFormatOption(1));
  QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(settings_.AutoExportFormat, 1);
}

TEST_F(SettingsDialogTest, FolderPickersResetSplittersAndHelp) {
  auto dialog = Dialog();
  // In the order of the three clicks on Browse below: a project folder, a cancelled picker and an
  // export folder.
  windows_.folders = {other_, std::nullopt, scratch_.File("exports")};
  QTest::mouseClick(dialog->ProjectFolderBrowse(), Qt::LeftButton);
  EXPECT_EQ(dialog->ProjectFolderBox()->text().toStdString(), other_);
  // With the cursor at the end, a long path shows its last folders rather than its beginning.
  EXPECT_EQ(dialog->ProjectFolderBox()->cursorPosition(), dialog->ProjectFolderBox()->text().size());
  ShowTab(*dialog, 2);
  Type(*dialog->ExportFolderBox(), "/kept");
  QTest::mouseClick(dialog->ExportFolderBrowse(), Qt::LeftButton);  // cancelled
  EXPECT_EQ(dialog->ExportFolderBox()->text(), "/kept");
  QTest::mouseClick(dialog->ExportFolderBrowse(), Qt::LeftButton);
  EXPECT_EQ(dialog->ExportFolderBox()->text().toStdString(), scratch_.File("exports"));
  ASSERT_EQ(windows_.asked.size(), 3u);
  // Each picker starts from the text in its box: the project folder here, and the typed "/kept"
  // for the export folder.
  EXPECT_EQ(windows_.asked[0], std::make_pair(std::string("Select a new project folder"), project_));
  EXPECT_EQ(windows_.asked[1], std::make_pair(std::string("Export to folder"), std::string("/kept")));
  // An emptied export folder keeps the one stored.
  settings_.AutoExportFolder = "/stored";
  Type(*dialog->ExportFolderBox(), "");
  QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(settings_.AutoExportFolder, "/stored");

  ShowTab(*dialog, 1);
  QTest::mouseClick(dialog->ResetSplittersButton(), Qt::LeftButton);
  options_.failGrids = true;
  // Qt does not support an exception that leaves an event handler, so the dialog has to catch the
  // host's error inside the click. The call still counts, which gives 2 below.
  EXPECT_NO_THROW(QTest::mouseClick(dialog->ResetSplittersButton(), Qt::LeftButton));
  EXPECT_EQ(options_.grids, 2);
  QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
  // F1 pressed in one of the fields has to reach the dialog and open the same topic as the Help
  // button.
  QTest::keyClick(dialog->PollingPeriodBox(), Qt::Key_F1);
  EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{1232, 1232}));
}

// The three blocks share settings_ and the settings store, so their order matters: Cancel comes
// first, while no position has been stored yet that would hide a wrong save.
TEST_F(SettingsDialogTest, OkCancelAndApply) {
  {
    auto dialog = Dialog();
    ClickIndicator(dialog->CheckBox("&Beep when run completed"));
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(settings_.BeepSet);
    EXPECT_FALSE(platform::HasSetting(velmoraui::kProgramTitle, "frmSettings", "Left"));
  }
  {
    auto dialog = Dialog();
    ClickIndicator(dialog->CheckBox("&Beep when run completed"));
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    ClickIndicator(dialog->CheckBox("Asy&mmetric data entry"));
    // Escape closes the dialog like Cancel. It drops only the second tick, which came after Apply.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(settings_.BeepSet);  // what Apply stored stays
    EXPECT_FALSE(settings_.Asymmetric);
  }
  {
    auto dialog = Dialog();
    ClickIndicator(dialog->CheckBox("Asy&mmetric data entry"));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(settings_.Asymmetric);
    EXPECT_TRUE(platform::HasSetting(velmoraui::kProgramTitle, "frmSettings", "Left"));
    // OK saves the position but not the size, so the width is written as 0.
    EXPECT_EQ(platform::GetSetting(velmoraui::kProgramTitle, "frmSettings", "Width", ""), "0");
  }
}

}  // namespace
