// The program's preferences in the settings store: defaults of an empty store, the exact stored forms,
// numbers with "." in any locale, a key that cannot be read, the flag lists, and failed writes.
#include <gtest/gtest.h>

#include <map>

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "control/SimControl.h"
#include "platform/Settings.h"

namespace {

using testing_support::DecimalSeparatorScope;
using testing_support::EnvScope;
using ui_testing::ProgramTest;
using velmoraui::StartMain;

// Reads the section straight from the store, past the program, so that the tests see the exact
// text written and also the number of keys.
std::map<std::string, std::string> Stored() { return platform::GetAllSettings("Velmora2", "Settings"); }

using Settings = ProgramTest;

TEST_F(Settings, AnEmptyStoreGivesTheDefaults) {
  StartMain& program = Started();
  const velmoraui::AppSetting& a = program.App();
  EXPECT_EQ(a.AppMode, 4);
  EXPECT_FALSE(a.AutoExport);
  EXPECT_EQ(a.AutoExportFolder, "");
  EXPECT_EQ(a.AutoExportBase, 0);
  EXPECT_EQ(a.AutoExportFormat, 1);
  EXPECT_EQ(a.AutoExportStepDistance, 1.0);
  EXPECT_EQ(a.AutoExportStepTime, 0.1);
  EXPECT_TRUE(a.AutoSelectColours);
  EXPECT_FALSE(a.AutoRun);
  EXPECT_EQ(a.AutoRunPeriod, 0);
  EXPECT_TRUE(a.BeepSet);
  EXPECT_TRUE(a.CopyComponentEdits);
  EXPECT_FALSE(a.DontLoadLastEvent);
  EXPECT_EQ(a.ExportFormat, 1);
  EXPECT_EQ(a.ExportStepTime, 0.1);
  EXPECT_TRUE(a.EngineDataAsTorque);
  EXPECT_FALSE(a.SaveHistoryToDisk);
  EXPECT_EQ(program.Engine().ProjectFolder(), "");
  // The list runs from index 1 to 18 and leaves out element 0. Columns 1 to 11, 17 and 18 are on
  // by default, 12 to 16 are off.
  EXPECT_EQ(StartMain::FlagsToList(a.TrackColumnSelection, 1, 18), "1,1,1,1,1,1,1,1,1,1,1,0,0,0,0,0,1,1");
  EXPECT_FALSE(a.ResultsAvailable);
  // A missing key is no error: an empty store must bring neither a message box nor a warning in
  // the log.
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(LogText().find("Unexpected error"), std::string::npos);
}

TEST_F(Settings, WrittenInTheirExactFormsWithAPointWhateverTheLocale) {
  // The comma stays in force to the end of the test, so both the write and the later read back
  // happen under it.
  DecimalSeparatorScope comma(',');
  StartMain& program = Started();
  velmoraui::AppSetting& a = program.App();
  a.AutoExport = true;
  a.AutoExportStepTime = 0.25;
  a.AutoExportStepDistance = 1234.5;
  a.AutoRunPeriod = 3;
  a.AppMode = 2;
  a.ExportFile = "/data/out.csv";
  // The folder is given without its closing separator; the stored value and the one read back both
  // carry it.
  program.Engine().SetProjectFolder(home_.File("project"));
  // The second number is the top and the third the width, as the window keys below show. The half
  // in 240.5 makes the decimal point matter here too.
  host_.placement = velmoraui::WindowPlacement{120, 240.5f, 11800, 8300};
  ASSERT_TRUE(program.AppSettingsSet());
  const auto stored = Stored();
  EXPECT_EQ(stored.at("AutoExport"), "True");
  EXPECT_EQ(stored.at("BeepSet"), "True");
  EXPECT_EQ(stored.at("Asymmetric"), "False");
  EXPECT_EQ(stored.at("AutoExportStepTime"), "0.25");
  EXPECT_EQ(stored.at("AutoExportStepDistance"), "1234.5");
  EXPECT_EQ(stored.at("AutoRunPeriod"), "3");
  EXPECT_EQ(stored.at("AppMode"), "2");
  EXPECT_EQ(stored.at("ExportFile"), "/data/out.csv");
  EXPECT_EQ(stored.at("ProjectFolder"), home_.File("project/"));
  EXPECT_EQ(stored.at("TrackColumnSelection"), "1,1,1,1,1,1,1,1,1,1,1,0,0,0,0,0,1,1");
  EXPECT_EQ(stored.size(), 33u) << "every key of the section";
  const auto window = platform::GetAllSettings("Velmora2", "WindowSettings");
  EXPECT_EQ(window.at("MainTop"), "240.5");
  EXPECT_EQ(window.at("MainWidth"), "11800");

  // Read back into a fresh program, still under the comma locale.
  program_.reset();
  // The program that wrote the values is gone by now, so what this one holds can have come only
  // from the store.
  StartMain& again = Started();
  EXPECT_EQ(again.App().AutoExportStepTime, 0.25);
  EXPECT_EQ(again.App().AutoExportStepDistance, 1234.5);
  EXPECT_TRUE(again.App().AutoExport);
  EXPECT_EQ(again.App().AutoRunPeriod, 3);
  EXPECT_EQ(again.App().AppMode, 2);
  EXPECT_EQ(again.Engine().ProjectFolder(), home_.File("project/"));
}

TEST_F(Settings, AMaximisedWindowLeavesTheStoredPlacement) {
  platform::SaveSetting("Velmora2", "WindowSettings", "MainLeft", "77");
  StartMain& program = Started();
  // An empty placement is how the host tells of such a window. The write must then pass over the
  // window keys altogether: MainLeft keeps its 77 and MainTop is not even created.
  host_.placement.reset();
  ASSERT_TRUE(program.AppSettingsSet());
  EXPECT_EQ(platform::GetSetting("Velmora2", "WindowSettings", "MainLeft"), "77");
  EXPECT_FALSE(platform::HasSetting("Velmora2", "WindowSettings", "MainTop"));
}

TEST_F(Settings, AKeyThatCannotBeReadWarnsOnceNamingItAndTakesItsDefault) {
  using velmoraui::AppSetting;
  struct Case {
    const char* key;
    const char* stored;
    // A lambda that captures nothing converts to this plain function pointer, so each row can
    // carry its own check.
    bool (*tookItsDefault)(const AppSetting&);
  };
  // The failing field takes the key's default, as a key without a value does: a run mode that is no number
  // leaves the lap simulation, not a run mode of none.
  const Case cases[] = {
      {"AppMode", "lap", [](const AppSetting& a) { return a.AppMode == 4; }},
      {"AutoRunPeriod", "70000", [](const AppSetting& a) { return a.AutoRunPeriod == 0; }},
      {"BeepSet", "perhaps", [](const AppSetting& a) { return a.BeepSet; }},
      {"AutoExportStepTime", "0,1", [](const AppSetting& a) { return a.AutoExportStepTime == 0.1; }},
      {"TrackColumnSelection", "1,x",
       [](const AppSetting& a) {
         // Size 19 means the indices 0 to 18 with 0 unused. Index 1 on and 12 off are the
         // default's values, so the readable first item of "1,x" is not kept as a list of its own.
         return a.TrackColumnSelection.size() == 19 && a.TrackColumnSelection[1] && !a.TrackColumnSelection[12];
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Each round needs a new program over a store that holds just the one bad key. What an earlier
    // round left would be read along with it and blur the count of warnings.
    program_.reset();
    platform::DeleteSetting("Velmora2", "Settings");
    platform::SaveSetting("Velmora2", "Settings", c.key, c.stored);
    StartMain& program = Started();
    const std::string log = LogText();
    const std::size_t first = log.find("Unexpected error while getting settings");
    ASSERT_NE(first, std::string::npos) << log;
    // The search starts one character after the first hit, so it finds a second warning if there
    // is one.
    EXPECT_EQ(log.find("Unexpected error while getting settings", first + 1), std::string::npos) << "one warning";
    EXPECT_NE(log.find("Reported from AppSettingsGet"), std::string::npos);
    EXPECT_NE(log.find("\"" + std::string(c.key) + "\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"" + std::string(c.stored) + "\""), std::string::npos) << log;
    EXPECT_NE(log.find(platform::SettingsFile("Velmora2")), std::string::npos) << log;
    const AppSetting& a = program.App();
    EXPECT_TRUE(c.tookItsDefault(a));
    // The other keys are still read.
    EXPECT_TRUE(a.EngineDataAsTorque);
    EXPECT_EQ(a.ExportStepDistance, 1.0);
  }
}

TEST_F(Settings, AFailedWriteStopsAndAnswersFalse) {
  StartMain& program = Started();
  // A plain file where a folder is needed makes the settings path impossible to create, even for a
  // user whom permission bits would not stop.
  testing_support::WriteBytes(home_.File("not a folder"), "x");
  // The path is blocked only after the start, so the failure belongs to the write alone.
  EnvScope blocked("VELMORA_SETTINGS_DIR", home_.File("not a folder/settings"));
  EXPECT_FALSE(program.AppSettingsSet());
}

TEST(FlagLists, SplitAndJoinByIndex) {
  struct Case {
    const char* text;
    int32_t first, last;
    std::vector<bool> flags;
  };
  // The first list item lands at index first, and the places below it are filled with false:
  // "0,True" from 2 gives two fillers, then false and true. A last index of -1 takes the whole
  // list, 2 cuts "1,0,1" after its second item, and 9 does not pad it. An empty text leaves just
  // the fillers.
  const Case cases[] = {
      {"1,0", 1, -1, {false, true, false}},
      {"1,0,1", 1, 2, {false, true, false}},
      {"1,0,1", 1, 9, {false, true, false, true}},
      {"1,1", 0, -1, {true, true}},
      {"0,True", 2, -1, {false, false, false, true}},
      {"", 1, -1, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StartMain::ListToFlags(c.text, c.first, c.last), c.flags);
  }
  // An item that is no flag raises error 13, the type mismatch, and is not read as false.
  EXPECT_EQ(testing_support::ErrorNumberOf([] { StartMain::ListToFlags("1,x", 1, -1); }), 13);
  // A list of two items is written back as two items, whatever the last index asked for.
  EXPECT_EQ(StartMain::FlagsToList(StartMain::ListToFlags("1,0", 1, -1), 1, 18), "1,0");
  // Seventeen elements are the unused index 0 and the flags 1 to 16. Asked for up to 18, the list
  // therefore ends after sixteen items, and the 0 stands third.
  std::vector<bool> sixteen(17, true);
  sixteen[3] = false;
  EXPECT_EQ(StartMain::FlagsToList(sixteen, 1, 18), "1,1,0,1,1,1,1,1,1,1,1,1,1,1,1,1");
  EXPECT_EQ(StartMain::FlagsToList(sixteen, 2, 4), "1,0,1");
  // A last index below the first means up to the end, here 5 to 16, which makes twelve items.
  EXPECT_EQ(StartMain::FlagsToList(sixteen, 5, 3), "1,1,1,1,1,1,1,1,1,1,1,1");
  EXPECT_EQ(StartMain::FlagsToList({false}, 1, 18), "");
}

}  // namespace
