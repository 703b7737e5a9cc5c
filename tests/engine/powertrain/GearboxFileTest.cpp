// The gearbox file: the current layout written and read back, every older layout read, refused
// versions and bad fields, the validity check and the write-and-read-back self-test.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "ComponentFieldWalk.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "powertrain/Gearbox.h"

using testing_support::Catch;
using testing_support::Raised;


using velmora::Gearbox;

namespace {

// The path is built from this source file's own location, so the fixtures are found whatever
// working directory the tests start in.
std::string Fixture(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / "gearbox" / name).string();
}

/// A gearbox text of the given version with the given fields after the header.
std::string Text(const std::string& version, const std::string& fields) {
  // The header is two tab-separated lines ending in CR LF. Nothing is added after `fields`, so
  // each field passed in has to bring its own line end.
  return "[DEC SEP]\t.\r\n[FILEVERSION]\t" + version + "\r\n" + fields;
}

const std::string kOneGear =
    "[P EFF]\t0.9\r\n[N CHANGE RATIOS]\t1\r\n[RATIO 1]\t0\t12\t34\t9000\t8000\t\r\n[OTHER 1]\t0\t1\t1\r\n"
    "[OTHER 2]\t0\t1\t1\r\n[OTHER 3]\t0\t1\t1\r\n[OTHER 8]\t0\t1\t1\r\n[OTHER 9]\t0\t1\t1\r\n[OTHER 10]\t0\t1\t1\r\n";

}  // namespace

// Checks the written bytes first and the read-back object second. A mistake made the same way in
// writing and in reading would pass the comparison of objects but not the comparison of bytes.
TEST(GearboxFile, ThreeGearsWriteAndReadBackEqual) {
  testing_support::ScratchFolder dir;
  Gearbox g;
  g.SetDescription("three");
  g.SetChangeGearCount(3);
  g.SetChangeDelay(0.25);
  g.SetMechanicalEfficiency(0.92);
  // Each gear and each property gets a number of its own (gear 2 has 12, 38, 8002 and 7002), so
  // values swapped between gears or columns show up in the text.
  for (int32_t n = 1; n <= 3; ++n) {
    g.SetChangeGearTeethIn(n, 10 + n);
    g.SetChangeGearTeethOut(n, 40 - n);
    g.SetChangeUpRPM(n, 8000 + n);
    g.SetChangeDownRPM(n, 7000 + n);
  }
  g.SetChangeTimes(2, 0.125);
  g.SetChangeTimes(3, 0.5);
  g.SetChangeUpRPM(4, 5555);  // above the count: not written
  g.SetFinalDriveTeethIn(11);
  g.SetFinalDriveTeethOut(43);
  // Two writes are needed to see what the path field holds. The first one gives the gearbox the
  // path of first.gbx, and the second then puts that path into three.gbx.
  ASSERT_TRUE(g.DataWrite(dir.File("first.gbx")));
  ASSERT_TRUE(g.DataWrite(dir.File("three.gbx")));

  const std::string bytes = testing_support::ReadBytes(dir.File("three.gbx"));
  EXPECT_NE(bytes.find("[FILEVERSION]\tGEARBOX 2.3\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("[FILEPATH]\t" + dir.File("first.gbx") + "\r\n"), std::string::npos)
      << "the file holds the path the gearbox had before the write";
  // The columns after the leading 0 are teeth in, teeth out, up speed and down speed: 10 + 1, 40 -
  // 1, 8001 and 7001. The last column, the change time, is empty for gear 1, but its tab is still
  // written.
  EXPECT_NE(bytes.find("[RATIO 1]\t0\t11\t39\t8001\t7001\t\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("[RATIO 3]\t0\t13\t37\t8003\t7003\t0.5\r\n"), std::string::npos) << bytes;
  // Gear 4 was given an up speed above, yet the count of 3 decides which RATIO fields are written.
  EXPECT_EQ(bytes.find("[RATIO 4]"), std::string::npos);
  // The final drive pair goes to OTHER 3 in the current layout. The missing OTHER 8 checked next
  // shows that the old places are not filled as well.
  EXPECT_NE(bytes.find("[OTHER 3]\t0\t11\t43\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("[OTHER 8]"), std::string::npos);
  EXPECT_NE(bytes.find("[IS CVT]\t0\r\n"), std::string::npos);

  Gearbox back;
  ASSERT_TRUE(back.DataRead(dir.File("three.gbx")));
  // The up speed 5555 of gear 4 was not written, so the two objects do differ there. They still
  // compare equal because gears above the count are left out of the comparison.
  EXPECT_FALSE(g.IsDifferent(back));
  // The path is that of the file just read, although the text inside names first.gbx.
  EXPECT_EQ(back.Filepath(), dir.File("three.gbx"));
  EXPECT_EQ(back.ChangeTimes(2), 0.125);
  EXPECT_EQ(back.FinalDriveTeethOut(), 43);
  EXPECT_FALSE(back.IsDirty());
}

// The three fixtures describe nearly the same gearbox, so one list of expectations serves them
// all. Only the change times and the down speed of gear 3 depend on the layout and stand in the
// table.
TEST(GearboxFile, EveryLayoutReadsItsOwnFields) {
  struct Case {
    const char* file;
    double time2, time3;
    // The 2.1 file gives one speed per gear, which serves for both directions, so gear 3 changes
    // down at its up speed of 9000 instead of 8200.
    int32_t down3;
  };
  // 2.1: one change time for every gear from 2 on, pairs in OTHER 8 to 10, a RATIO field of one speed;
  // 2.2: change times per gear (the old field is ignored), pairs still in OTHER 8 to 10;
  // 2.3: pairs in OTHER 1 to 3 (the decoys in OTHER 8 to 10 are not read).
  const Case cases[] = {{"v2.1 three gears.gbx", 0.25, 0.25, 9000},
                        {"v2.2 three gears.gbx", 0.3, 0.35, 8200},
                        {"v2.3 three gears.gbx", 0.3, 0.35, 8200}};
  for (const Case& c : cases) {
    Gearbox g;
    ASSERT_TRUE(g.DataRead(Fixture(c.file))) << c.file;
    EXPECT_EQ(g.ChangeGearCount(), 3) << c.file;
    EXPECT_DOUBLE_EQ(g.ChangeDelay(), 0.3) << c.file;
    EXPECT_DOUBLE_EQ(g.MechanicalEfficiency(), 0.93) << c.file;
    // Gear 1 has no change time in any layout, so the single time of a 2.1 file must not reach it.
    EXPECT_EQ(g.ChangeTimes(1), 0) << c.file;
    EXPECT_DOUBLE_EQ(g.ChangeTimes(2), c.time2) << c.file;
    EXPECT_DOUBLE_EQ(g.ChangeTimes(3), c.time3) << c.file;
    EXPECT_EQ(g.ChangeUpRPM(1), 8000) << c.file;
    EXPECT_EQ(g.ChangeDownRPM(1), 7000) << c.file;
    EXPECT_EQ(g.ChangeUpRPM(3), 9000) << c.file;
    EXPECT_EQ(g.ChangeDownRPM(3), c.down3) << c.file;
    EXPECT_EQ(g.ChangeGearTeethIn(2), 15) << c.file;
    EXPECT_EQ(g.ChangeGearTeethOut(3), 34) << c.file;
    EXPECT_EQ(g.InputGearTeethIn(), 1) << c.file;
    EXPECT_EQ(g.InputGearTeethOut(), 1) << c.file;
    EXPECT_EQ(g.TransferTeethIn(), 20) << c.file;
    EXPECT_EQ(g.TransferTeethOut(), 30) << c.file;
    EXPECT_EQ(g.FinalDriveTeethIn(), 10) << c.file;
    EXPECT_EQ(g.FinalDriveTeethOut(), 40) << c.file;
    EXPECT_EQ(g.Filepath(), Fixture(c.file)) << "the file's own path field is information only";
    // OverallRatio reads the stored ratio table, and Refresh fills that table from the teeth just
    // read. For gear 1 the product is 3 for the gear, 1 for the input pair, 30 / 20 = 1.5 for the
    // transfer and 40 / 10 = 4 for the final drive, which gives 18.
    g.Refresh();
    EXPECT_DOUBLE_EQ(g.OverallRatio(1), 3 * 1.5 * 4) << c.file;
  }
}

// The version alone decides where the pairs are looked for. A 2.3 file does not fall back to the
// old places when OTHER 1 is missing.
TEST(GearboxFile, CurrentVersionWithOnlyTheOldPairFieldsFails) {
  Gearbox g;
  g.SetDescription("kept");
  const Raised e = Catch([&] { g.DataRead(Fixture("v2.3 old pair fields.gbx")); });
  EXPECT_NE(e.number, 0);
  EXPECT_EQ(e.source, "Gearbox.DataRead");
  EXPECT_NE(e.description.find("OTHER 1"), std::string::npos) << e.description;
  // The description from before the call is still there, so a read that fails partway must not
  // leave any of its fields in the object.
  EXPECT_EQ(g.Description(), "kept");
}

TEST(GearboxFile, OneSpeedGivesBothChangeSpeeds) {
  Gearbox g;
  // RATIO 1 holds four values here and ends after the first speed. The version is 2.3, so it is
  // the length of the field, not the version, that makes one speed serve for both directions.
  g.SetState(Text("GEARBOX 2.3", "[P EFF]\t0.9\r\n[N CHANGE RATIOS]\t1\r\n[RATIO 1]\t0\t12\t34\t9000\r\n"
                                 "[OTHER 1]\t0\t1\t1\r\n[OTHER 2]\t0\t1\t1\r\n[OTHER 3]\t0\t1\t1\r\n"));
  EXPECT_EQ(g.ChangeUpRPM(1), 9000);
  EXPECT_EQ(g.ChangeDownRPM(1), 9000);
  EXPECT_EQ(g.ChangeGearTeethIn(1), 12);
  EXPECT_EQ(g.ChangeGearTeethOut(1), 34);
}

// The version is compared as a whole text without regard to case. "GEARBOX 2.30" is refused
// although it begins with an accepted version and equals 2.3 as a number, and "ENGINE 2.3" is
// refused although its number is right.
TEST(GearboxFile, VersionsAreWholeTexts) {
  struct Case {
    const char* version;
    bool accepted;
  };
  const Case cases[] = {{"GEARBOX 2.3", true}, {"gearbox 2.3", true}, {"GEARBOX 2.2", true},
                        {"GEARBOX 1.0", false}, {"GEARBOX 2.4", false}, {"GEARBOX 2.30", false},
                        {"ENGINE 2.3", false}};
  for (const Case& c : cases) {
    Gearbox g;
    g.SetDescription("before");
    // The description stands first among the fields, so a reader that stored fields before it
    // checked the version would leave "after" behind in the refused cases.
    const Raised e = Catch([&] { g.SetState(Text(c.version, "[DESCRIPTION]\tafter\r\n" + kOneGear)); });
    if (c.accepted) {
      EXPECT_EQ(e.number, 0) << c.version << ": " << e.description;
      EXPECT_EQ(g.Description(), "after");
    } else {
      EXPECT_EQ(e.number, velmora::err::kIncompatibleFileVersion) << c.version;
      EXPECT_EQ(e.source, "Gearbox.State");
      // `rfind` with position 0 matches at the start of the text only, so this checks that the
      // description begins with the class name and a line break.
      EXPECT_EQ(e.description.rfind("Gearbox\r\n", 0), 0u) << e.description;
      EXPECT_EQ(g.Description(), "before") << c.version;
    }
  }
}

TEST(GearboxFile, BadCountsAndFieldsFailWithTheirErrors) {
  Gearbox g;
  // The limit is the one SetChangeGearCount enforces, but the source reported here is the State
  // property through which the text came in.
  const Raised tooMany = Catch([&] { g.SetState(Text("GEARBOX 2.3", "[N CHANGE RATIOS]\t11\r\n")); });
  EXPECT_EQ(tooMany.number, velmora::err::kArgumentOutOfRange);
  EXPECT_EQ(tooMany.source, "Gearbox.State");
  EXPECT_EQ(tooMany.description, "Change gear number count must be less than or equal to 10");

  // The count promises two gears and the text holds one. The error has to name the missing field
  // so that the user of a damaged file can find the place.
  const Raised missing =
      Catch([&] { g.SetState(Text("GEARBOX 2.3", "[N CHANGE RATIOS]\t2\r\n[RATIO 1]\t0\t1\t1\t1\t1\t\r\n")); });
  EXPECT_EQ(missing.number, platform::err::kSubscriptOutOfRange);
  EXPECT_NE(missing.description.find("\"RATIO 2\""), std::string::npos) << missing.description;

  // RATIO 2 lacks the last tab, so it splits into five values where RATIO 1 splits into six. From
  // gear 2 on the sixth value, the change time, is required, and a field without it fails under
  // its own name.
  const Raised shortField = Catch(
      [&] { g.SetState(Text("GEARBOX 2.3", "[N CHANGE RATIOS]\t2\r\n[RATIO 1]\t0\t1\t1\t1\t1\t\r\n[RATIO 2]\t0\t1\t1\t1\t1\r\n")); });
  EXPECT_EQ(shortField.number, platform::err::kSubscriptOutOfRange);
  EXPECT_NE(shortField.description.find("\"RATIO 2\""), std::string::npos) << shortField.description;
  // Six is the default count. Two of the refused texts gave a count of 2, so the count must not be
  // stored before every field has been read.
  EXPECT_EQ(g.ChangeGearCount(), 6) << "a failed text changes nothing";

  // Without "N CHANGE RATIOS" the box has one gear.
  g.SetState(Text("GEARBOX 2.3", kOneGear.substr(kOneGear.find("[RATIO 1]"))));
  EXPECT_EQ(g.ChangeGearCount(), 1);
}

TEST(GearboxFile, MissingEfficiencyReadsZeroAndIsReported) {
  Gearbox g;
  // The cut at "[N CHANGE" drops only the efficiency. A new gearbox has an efficiency of 1, so
  // reading 0 shows that a missing field replaces the old value instead of leaving it. The
  // validity check then reports it.
  g.SetState(Text("GEARBOX 2.3", kOneGear.substr(kOneGear.find("[N CHANGE"))));
  EXPECT_EQ(g.MechanicalEfficiency(), 0);
  std::string status;
  EXPECT_FALSE(g.IsValid(status));
  EXPECT_NE(status.find("* Mechanical efficiency must be greater than 0\r\n"), std::string::npos) << status;
}

// A new gearbox has six gears with one tooth on each side, so the teeth pass and the zero speeds
// are the only complaints. The whole text is compared, which fixes the order (down before up in
// each gear) and the double space before the gear number.
TEST(GearboxValidity, DefaultGearboxListsItsZeroChangeSpeeds) {
  Gearbox g;
  std::string status;
  EXPECT_FALSE(g.IsValid(status));
  std::string expected = "Gearbox Data\r\n----------------\r\n";
  for (int32_t n = 1; n <= 5; ++n) {
    expected += "* Change Down RPM for ratio  " + std::to_string(n) + " must be greater than 0\r\n";
    expected += "* Change Up RPM for ratio  " + std::to_string(n) + " must be greater than 0\r\n";
  }
  // The top gear in use needs no change-up speed, but its change-down speed is checked like the others'.
  expected += "* Change Down RPM for ratio  6 must be greater than 0\r\n";
  EXPECT_EQ(status, expected);
}

TEST(GearboxValidity, TopGearTeethAreCheckedLikeEveryOtherGear) {
  Gearbox g;
  g.SetChangeGearCount(3);
  for (int32_t n = 1; n <= 3; ++n) {
    g.SetChangeUpRPM(n, 8000);
    g.SetChangeDownRPM(n, 7000);
  }
  g.SetChangeUpRPM(3, 0);  // exempt
  // A valid gearbox leaves the caller's status text as it was and does not clear it, so the return
  // value has to be looked at, not the text.
  std::string status = "untouched";
  EXPECT_TRUE(g.IsValid(status));
  EXPECT_EQ(status, "untouched");

  // The pairs are reported by their index in the ratio table: 11 is the input pair and 13 the
  // final drive. The lines come in the order of that index, not in the order of these calls, and
  // -2 teeth are refused just as 0 is.
  g.SetChangeGearTeethIn(3, 0);
  g.SetChangeGearTeethOut(3, -2);
  g.SetFinalDriveTeethOut(0);
  g.SetInputGearTeethIn(0);
  EXPECT_FALSE(g.IsValid(status));
  EXPECT_EQ(status,
            "Gearbox Data\r\n----------------\r\n"
            "* Teeth In for ratio  3 must be greater than 0\r\n"
            "* Teeth out for ratio  3 must be greater than 0\r\n"
            "* Teeth In for ratio  11 must be greater than 0\r\n"
            "* Teeth out for ratio  13 must be greater than 0\r\n");
}

// The upper bound catches an efficiency given in percent, such as 95. NaN is reported by the lower
// bound, so that check must be one NaN fails, such as "not greater than 0". A plain test for "less
// than or equal to 0" would let NaN through.
TEST(GearboxValidity, EfficiencyMustLieAboveZeroAndAtMostOne) {
  struct Case {
    double efficiency;
    const char* line;  // nullptr: valid
  };
  const Case cases[] = {{0.9, nullptr},
                        {1, nullptr},
                        {0, "* Mechanical efficiency must be greater than 0\r\n"},
                        {-0.5, "* Mechanical efficiency must be greater than 0\r\n"},
                        {std::nan(""), "* Mechanical efficiency must be greater than 0\r\n"},
                        {95, "* Mechanical efficiency must not be greater than 1\r\n"}};
  for (const Case& c : cases) {
    Gearbox g;
    // A CVT is checked for its efficiency alone. Without this switch the zero change speeds of a
    // new gearbox would add their own lines to the status.
    g.SetIsCVT(true);
    g.SetMechanicalEfficiency(c.efficiency);
    std::string status;
    const bool valid = g.IsValid(status);
    EXPECT_EQ(valid, c.line == nullptr) << c.efficiency;
    if (c.line) {
      EXPECT_EQ(status, std::string("Gearbox Data\r\n----------------\r\n") + c.line) << c.efficiency;
    }
  }
}

// The same faulty values are checked twice, first with the CVT switch on, where they do not
// matter, and then with it off.
TEST(GearboxValidity, CvtNeedsOnlyAnEfficiency) {
  Gearbox g;
  g.SetIsCVT(true);
  g.SetMechanicalEfficiency(0.9);
  g.SetChangeGearCount(0);
  g.SetChangeGearTeethIn(1, 0);
  g.SetFinalDriveTeethIn(0);
  EXPECT_TRUE(g.IsValid());
  g.SetIsCVT(false);
  std::string status;
  EXPECT_FALSE(g.IsValid(status));
  // The zero teeth of gear 1 are not listed, because with a count of 0 no gear is in use. The
  // final drive does not depend on the count and is still reported.
  EXPECT_EQ(status,
            "Gearbox Data\r\n----------------\r\n* Number of change gears must be greater than 0\r\n"
            "* Teeth In for ratio  13 must be greater than 0\r\n");
}

namespace {

/// Runs the gearbox self-test against a reference text in a scratch self-test folder.
bool SelfTestPasses(const std::string* reference, bku::TestList& failed) {
  // A null `reference` means that no reference file is put into the folder. `failed` has to be
  // empty on entry, as the result is true only when it is empty at the end, so callers clear it
  // between runs.
  testing_support::ScratchFolder dir;
  if (reference) testing_support::WriteBytes(dir.File("ref self test gearbox.gbx"), *reference);
  const velmora::MLibDataClass::SelfTestRun run(dir.Path());
  bku::TestList passed;
  Gearbox().TestsRun(run, failed, passed);
  // The trial file must be gone after every run, including those that fail, so this is checked
  // here and not in the tests.
  EXPECT_FALSE(std::filesystem::exists(dir.File("try self test gearbox.gbx")));
  return passed == bku::TestList{"SelfTest_Serialise_gearbox.gbx"} && failed.empty();
}

std::string ShippedReference() {
  // The four steps up go from this file to powertrain, engine, tests and then the root of the
  // source tree. Moving this file to another depth changes the number of steps needed.
  const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  return testing_support::ReadBytes((root / "engine" / "selftest" / "reference" / "ref self test gearbox.gbx").string());
}

}  // namespace

TEST(GearboxSelfTest, PassesAgainstTheShippedReferenceAndFailsOnOneWrongValue) {
  const std::string reference = ShippedReference();
  // An empty reference would make the checks below fail for the wrong reason, so the test stops
  // here if the shipped file yields no bytes.
  ASSERT_FALSE(reference.empty());
  bku::TestList failed;
  EXPECT_TRUE(SelfTestPasses(&reference, failed));

  // One value changed in the reference (gear 4 teeth out) is enough to fail.
  std::string wrong = reference;
  // The trailing tab ties the match to the complete value 28. The assertion that follows protects
  // the replacement, because `replace` throws when it is given the position of a text that was not
  // found.
  const std::string good = "[RATIO 4]\t0\t19\t28\t";
  ASSERT_NE(wrong.find(good), std::string::npos);
  wrong.replace(wrong.find(good), good.size(), "[RATIO 4]\t0\t19\t29\t");
  failed.clear();
  EXPECT_FALSE(SelfTestPasses(&wrong, failed));
  EXPECT_EQ(failed, bku::TestList{"SelfTest_Serialise_gearbox.gbx"});

  failed.clear();
  // With no reference file the self-test has to file its usual name as failed and must not let an
  // error escape to the caller.
  EXPECT_FALSE(SelfTestPasses(nullptr, failed));
  EXPECT_EQ(failed, bku::TestList{"SelfTest_Serialise_gearbox.gbx"});
}

TEST(GearboxSelfTest, SampleIsAValidSixGearCvt) {
  auto g = Gearbox::CreateSampleGearbox();
  EXPECT_TRUE(g->IsValid());
  EXPECT_EQ(g->ChangeGearCount(), 6);
  // Gear 7 lies above the count of 6, so the sample also carries a value that is stored but not in
  // use.
  EXPECT_DOUBLE_EQ(g->ChangeTimes(7), 0.1);
  EXPECT_TRUE(g->IsCVT());
  EXPECT_EQ(g->ChangeGearTeethOut(6), 23);
}

TEST(GearboxFile, EveryDeclaredFieldSurvivesStateAndClone) {
  // The sample is a temporary owned by the pointer that is returned, and it lives until the helper
  // has finished.
  testing_support::CheckEveryDeclaredFieldRoundTrips(*Gearbox::CreateSampleGearbox());
}
