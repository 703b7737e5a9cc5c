// The sweep set-up's files: the parameter set file "SWEEPPARAMSET 1.0" and the project's settings file
// "SWEEPSETTINGS 1.0", with their refusals, the report setup kept even beside an invalid dimension, and
// the settings going back to the folder they came from.
#include <gtest/gtest.h>

#include <filesystem>

#include "../UiTestSupport.h"
#include "SweepTestSupport.h"
#include "EventFiles.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "results/COutputChannels.h"
#include "sweeps/core/SweepSetup.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Catch;
using velmoraui::SweepSetup;

// Writes set-ups to files in the test's home, reads them into fresh set-ups and compares the
// slots' states. The two kinds of file fail differently: reading a bad parameter set raises an
// error and leaves the set-up alone, while reading settings with a bad dimension returns false and
// still takes over the report setup. Settings are written to the folder they were read from, so
// SettingsRead comes before SettingsWrite.
class SweepSetupFiles : public sweep_testing::ChannelsTest {
protected:
  // Each call gives a separate set-up over the same parameters and channels, so what a second one
  // holds after reading can only have come from the file.
  std::unique_ptr<SweepSetup> NewSetup() { return std::make_unique<SweepSetup>(&program_->SweepParams(), channels_.get()); }
  // A valid one-dimensional set: 0 to 2 by 0.5, five values.
  void OneRange(SweepSetup& s) {
    s.SetDimensionCount(1);
    s.Slot(1).SetParam(program_->SweepParams().Item("Fixed aero Cx"));
    s.Slot(1).SetRangeEnd(2);
    s.Slot(1).SetRangeStep(0.5);
  }
};

TEST_F(SweepSetupFiles, ASetRoundTripsAndASetWithoutParameterWritesNothing) {
  auto s = NewSetup();
  OneRange(*s);
  ASSERT_TRUE(s->DataWrite(home_.File("one.sps")));
  EXPECT_NE(testing_support::ReadBytes(home_.File("one.sps")).find("[P1 RANGE STEP]\t0.5"), std::string::npos);
  auto back = NewSetup();
  ASSERT_TRUE(back->DataRead(home_.File("one.sps")));
  EXPECT_EQ(back->DimensionCount(), 1);
  EXPECT_EQ(back->Slot(1).State(), s->Slot(1).State());

  s->SetDimensionCount(2);  // Parameter 2 has no parameter
  // The whole set is refused, although the first dimension is valid, and no partial file is left
  // behind.
  EXPECT_FALSE(s->DataWrite(home_.File("two.sps")));
  EXPECT_FALSE(fs::exists(home_.File("two.sps")));
}

TEST_F(SweepSetupFiles, BadSetFilesAreRefusedAndChangeNothing) {
  const std::string head = "[FILEVERSION]\tSWEEPPARAMSET 1.0\r\n[DEC SEP]\t.\r\n";
  // Leaves out the range's end and step, so that a case can add its own.
  const std::string p1 = "[P1 PARAM NAME]\tFixed aero Cx\r\n[P1 RANGE AUTOSTEP]\t0\r\n[P1 RANGE START]\t0\r\n";
  struct Case {
    const char* what;
    std::string text;
    const char* named;
  };
  // Each text breaks one thing and gives a piece of the message expected for it. A missing count
  // reads as 0 and is refused like 3 or -1. 2147483648 is one more than a signed 32-bit number
  // holds, and 1e12 in steps of 1e-4 would be about 1e16 values.
  const std::vector<Case> cases = {
      {"count 3", head + "[PARAM COUNT]\t3\r\n" + p1, "Invalid sweep dimension: 3"},
      {"count missing", head + p1, "Invalid sweep dimension: 0"},
      {"count -1", head + "[PARAM COUNT]\t-1\r\n", "Invalid sweep dimension: -1"},
      {"count 2^31", head + "[PARAM COUNT]\t2147483648\r\n", "Invalid sweep dimension"},
      {"count not a number", head + "[PARAM COUNT]\ttwo\r\n", "PARAM COUNT"},
      {"another version", "[FILEVERSION]\tSWEEPPARAMSET 2.0\r\n[PARAM COUNT]\t1\r\n", "ParameterSweep"},
      {"settings, not a set", "[FILEVERSION]\tSWEEPSETTINGS 1.0\r\n[PARAM COUNT]\t1\r\n", "ParameterSweep"},
      {"item count 2^31", head + "[PARAM COUNT]\t1\r\n[P1 PARAM NAME]\tTyre component FL\r\n[P1 ITEM COUNT]\t2147483648\r\n",
       "P1 ITEM COUNT"},
      {"more values than 32 bits hold",
       head + "[PARAM COUNT]\t1\r\n" + p1 + "[P1 RANGE END]\t1e12\r\n[P1 RANGE STEP]\t1e-4\r\n", "P1 RANGE STEP"},
      // A set the window could not sweep is refused whole, saying why, rather than emptying the set-up.
      {"a parameter this program does not know",
       head + "[PARAM COUNT]\t1\r\n[P1 PARAM NAME]\tNo longer swept\r\n[P1 RANGE AUTOSTEP]\t0\r\n", "\"No longer swept\""},
      {"a second dimension without parameter", head + "[PARAM COUNT]\t2\r\n" + p1 + "[P1 RANGE END]\t2\r\n[P1 RANGE STEP]\t1\r\n",
       "Parameter 2: Parameter not set!"},
      {"cut short", head + "[PARAM COUNT]\t1\r\n[P1 PARAM NAME]\tFixed", "cut short"},
  };
  auto s = NewSetup();
  // The set-up starts with a valid range, so a read that changed it before failing would show
  // against this state.
  OneRange(*s);
  const std::string before = s->Slot(1).State();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::WriteBytes(home_.File("bad.sps"), c.text);
    const testing_support::Raised e = Catch([&] { s->DataRead(home_.File("bad.sps")); });
    EXPECT_NE(e.number, 0);
    EXPECT_NE(e.description.find(c.named), std::string::npos) << e.description;
    EXPECT_EQ(s->DimensionCount(), 1);
    EXPECT_EQ(s->Slot(1).State(), before);
  }
}

TEST_F(SweepSetupFiles, SettingsKeepTheReportSetupAndGoBackWhereTheyCameFrom) {
  fs::create_directories(home_.File("project"));
  const std::string folder = home_.File("project/");
  // A dimension the catalogue no longer has: the report setup is read all the same.
  testing_support::WriteBytes(folder + "sweepsettings.dat",
                              "[FILEVERSION]\tSWEEPSETTINGS 1.0\r\n[DEC SEP]\t.\r\n[PARAM COUNT]\t1\r\n"
                              "[P1 PARAM NAME]\tNo longer swept\r\n[OUTPUT FOLDER]\t/data/sweeps\r\n"
                              "[SAVE REPORT FILE]\t-1\r\n[REPORT SPECIALS]\t2\r\n");
  auto s = NewSetup();
  // False because of the unknown parameter, yet the lines after it are still read: the -1 counts
  // as true, and GraphResults, which the file does not mention, stays on.
  EXPECT_FALSE(s->SettingsRead(folder));
  EXPECT_EQ(s->Report().OutputFolder(), "/data/sweeps");
  EXPECT_TRUE(s->Report().SaveReportFile());
  EXPECT_EQ(s->Report().ReportSpecials(), 2);
  EXPECT_TRUE(s->Report().GraphResults());
  std::string why;
  // The read left one dimension with no parameter, and such a set-up must not overwrite the
  // settings file.
  EXPECT_FALSE(s->SettingsWrite(why)) << "a dimension without parameter";
  EXPECT_NE(why.find("not written"), std::string::npos);

  auto fresh = NewSetup();
  fs::create_directories(home_.File("other"));
  // There is no settings file in this folder. The set-up takes its default output folder from it
  // and remembers it as the place to write to.
  fresh->SettingsRead(home_.File("other/"));
  EXPECT_EQ(fresh->Report().OutputFolder(), home_.File("other/") + "SweepOutput");
  OneRange(*fresh);
  // Another folder becoming the project's (a self test, a history run) does not move the settings.
  program_->Engine().SetProjectFolder(folder);
  ASSERT_TRUE(fresh->SettingsWrite(why)) << why;
  // The file is in the folder given to SettingsRead, not in the engine's new project folder.
  EXPECT_TRUE(fs::exists(home_.File("other/sweepsettings.dat")));
  auto again = NewSetup();
  EXPECT_TRUE(again->SettingsRead(home_.File("other/")));
  EXPECT_EQ(again->DimensionCount(), 1);
  EXPECT_EQ(again->Slot(1).State(), fresh->Slot(1).State());
}

}  // namespace
