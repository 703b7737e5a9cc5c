// The chassis file (current and older layouts), comparison, validation, dirtiness, cloning and self-tests.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "ComponentFieldWalk.h"
#include "DeclaredChecks.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"

using testing_support::Catch;
using testing_support::Raised;

using namespace velmora;

namespace {

// Fixtures and the reference are located from this source file, so the test and its data folder
// must move together.
const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

std::string Fixture(const std::string& name) { return (kHere / "data" / "chassis" / name).string(); }

// Goes up from tests/engine/vehicle to the root of the tree and down again to the self-test
// references.
std::string ReferenceFile() {
  return (kHere.parent_path().parent_path().parent_path() / "engine" / "selftest" / "reference" /
          "ref self test chassis.cha")
      .string();
}

// A chassis text of the given version holding the given field lines (each "[KEY]\tvalue").
std::string Text(const std::string& version, const std::string& fields) {
  // Puts the separator and version lines in front of the given fields. Nothing is added between or
  // after them, so each field line has to bring its own CR LF.
  return "[DEC SEP]\t.\r\n[FILEVERSION]\t" + version + "\r\n" + fields;
}

// A CHASSIS 3.1 text without this flag is refused, so the texts written here for other fields
// carry it to reach the part under test.
constexpr const char* kSetupWheels = "[SETUPWHEELSUSED]\t0\r\n";

class ChassisFile : public ::testing::Test {
protected:
  // Numbers are written and read with a decimal point for the length of each test, whatever the
  // machine's setting.
  testing_support::DecimalSeparatorScope dot_{'.'};
  testing_support::ScratchFolder dir_;
};

}  // namespace

TEST_F(ChassisFile, WritesTheSampleInTheReferenceLayout) {
  // The hand-written reference holds the sample's fields in file order; the writer adds a final CR LF.
  const std::string reference = testing_support::ReadBytes(ReferenceFile());
  ASSERT_FALSE(reference.empty());
  auto sample = Chassis::CreateSampleChassis();
  // The state text has no line break at its end, while the file does; the bare state therefore
  // needs one before it equals the reference.
  EXPECT_EQ(sample->State() + "\r\n", reference);
  ASSERT_TRUE(sample->DataWrite(dir_.File("sample.cha")));
  const std::string written = testing_support::ReadBytes(dir_.File("sample.cha"));
  // The path field in the file is empty even though the sample was just saved under a name, and
  // the wheelbase follows it directly.
  EXPECT_NE(written.find("[FILEPATH]\t\r\n[WHEELBASE]\t2178.1\r\n"), std::string::npos);
  // The file holds unsprung masses for an axle, the class for a wheel: 46 is twice the 23 of each
  // front wheel.
  EXPECT_NE(written.find("[U MASS SETUP F]\t46\r\n[U MASS SETUP R]\t66\r\n[U MASS DELTA F]\t1\r\n"), std::string::npos);
}

TEST_F(ChassisFile, StateOfANewChassisReadsBackEqual) {
  Chassis a;
  Chassis b;
  // Gives the target a value that the text must overwrite. Without it the final check would pass
  // even if nothing had been read.
  b.SetWheelbase(3000);
  b.SetState(a.State());
  EXPECT_FALSE(a.IsDifferent(b));
  EXPECT_EQ(b.Wheelbase(), 0);
}

// The fixture gives the fields values that mostly differ from one another and from zero, so that a
// key read into the wrong field or position is noticed.
TEST_F(ChassisFile, ReadsTheCurrentLayout) {
  Chassis c;
  ASSERT_TRUE(c.DataRead(Fixture("chassis-3.1.cha")));
  EXPECT_EQ(c.Description(), "Spa low downforce");
  EXPECT_EQ(c.Filepath(), Fixture("chassis-3.1.cha")) << "the file's own path field is information only";
  EXPECT_EQ(c.Wheelbase(), 2950);
  EXPECT_EQ(c.Track(ePosF), 1600);
  EXPECT_EQ(c.Track(ePosR), 1550);
  EXPECT_EQ(c.SprungMassCGHeightRef(), 310.5);
  EXPECT_EQ(c.BrakingPropFront(), 0.58);
  EXPECT_EQ(c.BrakingMinThrottle(), 0.05);
  EXPECT_EQ(c.BrakingAuthorityMax(), 42000);
  EXPECT_TRUE(c.IsABS());
  EXPECT_EQ(c.DriveType(), Chassis::kDriveAllWheel);
  EXPECT_EQ(c.CentreDiffTorqueSplitFixed(), 0.35);
  EXPECT_FALSE(c.IsActiveCentreDiff());
  EXPECT_EQ(c.UnsprungMassCGHeight(ePosF), 300);
  EXPECT_EQ(c.UnsprungMassCGHeight(ePosR), 320);
  EXPECT_EQ(c.TotalMassSetup(ePosFL), 180);
  EXPECT_EQ(c.TotalMassSetup(ePosFR), 182);
  EXPECT_EQ(c.TotalMassSetup(ePosRL), 220);
  EXPECT_EQ(c.TotalMassSetup(ePosRR), 224);
  EXPECT_EQ(c.AxleInertia(ePosF), 0.8);
  EXPECT_EQ(c.AxleInertia(ePosR), 1.6);
  EXPECT_TRUE(c.LazyGearChange());
  EXPECT_EQ(c.BrakingRollOffRate(), 250000);
  EXPECT_EQ(c.ThrottleRollOnRate(), 8);
  EXPECT_TRUE(c.SetupWheelsAreUsed());
  EXPECT_EQ(c.SetupWheelRadius(ePosF), 290);
  EXPECT_EQ(c.SetupWheelRadius(ePosR), 310);
  EXPECT_EQ(c.SprungMassDelta(ePosF), 4);
  EXPECT_EQ(c.SprungMassDelta(ePosR), -2);
  // The axle values of the file are halved on reading: 46 becomes 23 a wheel, and the change of 3
  // becomes 1.5. The state text below shows them doubled again.
  EXPECT_EQ(c.UnsprungMassSetup(ePosFL), 23);
  EXPECT_EQ(c.UnsprungMassSetup(ePosRL), 30);
  EXPECT_EQ(c.UnsprungMassDelta(ePosFL), 1.5);
  EXPECT_EQ(c.UnsprungMassDelta(ePosRL), -0.5);
  EXPECT_EQ(c.FuelDensity(), 0.75);
  EXPECT_EQ(c.FuelMassPropFront(), 0.45);
  EXPECT_EQ(c.FuelVolumeDelta(), 80);
  EXPECT_EQ(c.RHMeasurementPointX(ePosF), -150);
  EXPECT_EQ(c.RHMeasurementPointY(ePosF), 0);
  EXPECT_EQ(c.RHMeasurementPointX(ePosR), 200);
  EXPECT_EQ(c.RHMeasurementPointY(ePosR), 40);
  // A read makes the data just taken in the state that dirtiness is measured from.
  EXPECT_FALSE(c.IsDirty());

  // Written back: axle values for the unsprung masses, the lateral point as a distance.
  const std::string state = c.State();
  // Flags are written as -1 for true and 0 for false, and the version line is the current one.
  for (const char* line : {"[U MASS SETUP F]\t46\r\n", "[U MASS DELTA F]\t3\r\n", "[U MASS DELTA R]\t-1\r\n",
                           "[RH_POINT_Y R]\t40\r\n", "[IS ABS]\t-1\r\n", "[IS ACTIVE CENTRE DIFF]\t0\r\n",
                           "[DRIVE TYPE]\t2\r\n", "[FILEVERSION]\tCHASSIS 3.1\r\n"})
    EXPECT_NE(state.find(line), std::string::npos) << line;
}

// Keys that the older layout lacks must end in usable defaults, so the test goes on to refresh and
// validate the chassis and does not stop at the single values.
TEST_F(ChassisFile, ReadsThePreviousLayoutWithTheDefaultsOfTheKeysItLacks) {
  Chassis c;
  ASSERT_TRUE(c.DataRead(Fixture("chassis-3.0.cha")));
  EXPECT_EQ(c.Description(), "old saloon");
  EXPECT_EQ(c.DriveType(), Chassis::kDriveFrontWheel);
  EXPECT_EQ(c.TotalMassSetup(ePosFL), 300);
  EXPECT_EQ(c.TotalMassSetup(ePosRR), 255);
  EXPECT_EQ(c.UnsprungMassSetup(ePosFL), 40);
  EXPECT_EQ(c.UnsprungMassSetup(ePosRL), 38);
  EXPECT_FALSE(c.SetupWheelsAreUsed());
  EXPECT_FALSE(c.LazyGearChange());
  EXPECT_EQ(c.FuelDensity(), 1);
  EXPECT_EQ(c.FuelVolumeDelta(), 60);
  EXPECT_EQ(c.BrakingRollOffRate(), 0);
  EXPECT_EQ(c.RHMeasurementPointX(ePosF), 0);
  // The grid masses are derived values and are worked out here. With density 1 the 60 units of
  // fuel weigh 60 kg, and a front share of 0.3 puts 18 of them on the front axle and 42 on the
  // rear.
  c.Refresh();
  // 60 volume units of fuel at the default density: 18 kg front, 42 kg rear.
  EXPECT_NEAR(c.TotalMassGrid(ePosF), 605 + 2 + 18, 1e-9);
  EXPECT_NEAR(c.TotalMassGrid(ePosR), 505 + 3 + 42, 1e-9);
  EXPECT_TRUE(c.IsValid());
}

// This layout has no corner masses; they are worked out from the total and its front share and
// split evenly between left and right. The values here add up to 1000, with 450 on the front axle:
// 450 / 2 = 225 and 550 / 2 = 275.
TEST_F(ChassisFile, ReadsTheOldestLayoutFromTheTotalSetupMass) {
  Chassis c;
  ASSERT_TRUE(c.DataRead(Fixture("chassis-2.0.cha")));
  EXPECT_EQ(c.TotalMassSetup(ePosFL), 225);
  EXPECT_EQ(c.TotalMassSetup(ePosFR), 225);
  EXPECT_EQ(c.TotalMassSetup(ePosRL), 275);
  EXPECT_EQ(c.TotalMassSetup(ePosRR), 275);
  EXPECT_EQ(c.DriveType(), Chassis::kDriveFrontWheel);
  EXPECT_FALSE(c.SetupWheelsAreUsed());
  EXPECT_EQ(c.FuelDensity(), 1);
  EXPECT_EQ(c.BrakingMinThrottle(), 0);
  EXPECT_EQ(c.UnsprungMassSetup(ePosFL), 35);
  // Saved again it is a current file with corner masses.
  ASSERT_TRUE(c.DataWrite(dir_.File("upgraded.cha")));
  Chassis d;
  ASSERT_TRUE(d.DataRead(dir_.File("upgraded.cha")));
  // Compares what was upgraded in memory with what its saved file gives back, so a field lost in
  // the new layout would show.
  EXPECT_FALSE(c.IsDifferent(d));
  EXPECT_NE(testing_support::ReadBytes(dir_.File("upgraded.cha")).find("[CORNER MASS6]\t275\r\n"), std::string::npos);
}

TEST_F(ChassisFile, DriveTypeOfFilesWithoutOne) {
  struct Case {
    const char* version;
    const char* fields;
    int32_t driveType;
  };
  // DRIVE TYPE decides when it is 0 or more. If it is missing or -1, IS FWD is consulted: a true
  // flag gives 1, a false or missing one 0. True may be written as -1, 1 or True. When DRIVE TYPE
  // decides, the flag is not even parsed, so a text that is no flag does no harm there.
  const Case cases[] = {
      {"CHASSIS 3.1", "[IS FWD]\t-1\r\n", 1},
      {"CHASSIS 3.1", "", 0},
      {"CHASSIS 3.1", "[IS FWD]\t0\r\n", 0},
      {"CHASSIS 3.1", "[DRIVE TYPE]\t-1\r\n[IS FWD]\tTrue\r\n", 1},
      {"CHASSIS 3.1", "[DRIVE TYPE]\t2\r\n[IS FWD]\tnot a flag\r\n", 2},  // not read at all
      {"CHASSIS 3.1", "[DRIVE TYPE]\t0\r\n[IS FWD]\t-1\r\n", 0},
      {"CHASSIS 2.0", "[IS FWD]\t1\r\n", 1},
  };
  for (const Case& k : cases) {
    Chassis c;
    // Catch reports number 0 when nothing was raised, so a text that is refused fails here with
    // its description and not just with a wrong drive type.
    const Raised r = Catch([&] { c.SetState(Text(k.version, std::string(k.fields) + kSetupWheels)); });
    EXPECT_EQ(r.number, 0) << k.fields << r.description;
    EXPECT_EQ(c.DriveType(), k.driveType) << k.fields;
  }
}

TEST_F(ChassisFile, AbsentKeysReadAsTheirFileDefaults) {
  Chassis c;
  // Holds nothing but the compulsory flag, so the values read below are the defaults of the file
  // layout. These are not the same as the values of a new chassis.
  c.SetState(Text("CHASSIS 3.1", kSetupWheels));
  EXPECT_EQ(c.BrakingAuthorityMax(), 100000);
  EXPECT_EQ(c.BrakingPropFront(), 0) << "unlike a new chassis";
  EXPECT_EQ(c.FuelDensity(), 0) << "a current file always carries its fuel density";
  EXPECT_EQ(c.Description(), "");
  std::string status;
  EXPECT_FALSE(c.IsValid(status));
  // The front braking share falls to 0 when the key is missing, and 0 is outside the accepted
  // range; a file without the key can be read but is not valid.
  EXPECT_NE(status.find("* %F Braking must be between 0 and 100\r\n"), std::string::npos);
  // An empty value reads as the default; a number that is not a number is refused, naming the field.
  c.SetState(Text("CHASSIS 3.1", std::string(kSetupWheels) + "[WHEELBASE]\t2000\r\n[MAX BRAKE AUTHORITY]\t\r\n"));
  EXPECT_EQ(c.Wheelbase(), 2000);
  EXPECT_EQ(c.BrakingAuthorityMax(), 100000);
  // A refused text must leave the 2000 of the read before it in place, which the last line of the
  // test checks.
  const Raised refused =
      Catch([&] { c.SetState(Text("CHASSIS 3.1", std::string(kSetupWheels) + "[WHEELBASE]\tlong\r\n")); });
  EXPECT_EQ(refused.number, 13);
  EXPECT_NE(refused.description.find("\"WHEELBASE\" holds \"long\""), std::string::npos) << refused.description;
  EXPECT_EQ(c.Wheelbase(), 2000);
}

// The default depends on the version in the text: 1 for the two older layouts, 0 for the current
// one. A density that is given is taken as it stands in each of them.
TEST_F(ChassisFile, OlderFilesWithoutAFuelDensityReadTheDensityOfANewChassis) {
  struct Case {
    const char* version;
    double density;
  };
  const Case cases[] = {{"CHASSIS 2.0", 1}, {"CHASSIS 3.0", 1}, {"CHASSIS 3.1", 0}};
  for (const Case& k : cases) {
    Chassis c;
    // Set to a value that none of the cases expects, so a density left over from before the read
    // cannot be taken for a default.
    c.SetFuelDensity(0.5);
    c.SetState(Text(k.version, std::string(kSetupWheels) + "[FUEL VOL]\t40\r\n"));
    EXPECT_EQ(c.FuelDensity(), k.density) << k.version;
    c.SetState(Text(k.version, std::string(kSetupWheels) + "[FUEL DENSITY]\t0.74\r\n"));
    EXPECT_EQ(c.FuelDensity(), 0.74) << k.version << ": a density in the file is read as it is";
  }
}

TEST_F(ChassisFile, OldVersionsAreRecognisedWhateverTheLetterCase) {
  Chassis c;
  // Half of 800 goes to each axle and half of that to each wheel, which gives 200 at each corner.
  // Had the version not been recognised, the text would have been refused.
  c.SetState(Text("chassis 2.0", "[PF MASS SETUP]\t0.5\r\n[TOTAL MASS SETUP]\t800\r\n"));
  EXPECT_EQ(c.TotalMassSetup(ePosFL), 200);
  EXPECT_EQ(c.TotalMassSetup(ePosRR), 200);
}

// Each text is tried by way of a file and by way of the state. The number and the cause must be
// the same; just the source of the error names the route that was taken.
TEST_F(ChassisFile, BadInputRaisesNamingTheFieldAndLeavesTheChassisAsItWas) {
  struct Case {
    const char* what;
    std::string text;
    int number;
    // A part of the description, not the whole: the name of the field or the version found, so
    // that the user can tell what to correct.
    const char* inDescription;
  };
  const Case cases[] = {
      {"another component's file", Text("TRACK 2.10", kSetupWheels), err::kIncompatibleFileVersion,
       "File version available = TRACK 2.10"},
      {"no version", "[DEC SEP]\t.\r\n[WHEELBASE]\t2000\r\n", err::kIncompatibleFileVersion, "No file version available"},
      {"a later version", Text("CHASSIS 3.2", kSetupWheels), err::kIncompatibleFileVersion, "CHASSIS 3.2"},
      {"a version number alone", Text("3.1", kSetupWheels), err::kIncompatibleFileVersion, "3.1"},
      {"no setup-wheels flag", Text("CHASSIS 3.1", "[WHEELBASE]\t2000\r\n"), 13, "\"SETUPWHEELSUSED\""},
      {"empty setup-wheels flag", Text("CHASSIS 3.1", "[SETUPWHEELSUSED]\t\r\n"), 13, "\"SETUPWHEELSUSED\""},
      {"a flag that is no truth value", Text("CHASSIS 3.1", std::string(kSetupWheels) + "[IS ABS]\tmaybe\r\n"), 13,
       "\"IS ABS\""},
      {"a number field with two values", Text("CHASSIS 3.1", std::string(kSetupWheels) + "[F TRACK]\t1500\t1510\r\n"),
       13, "\"F TRACK\""},
      {"a drive type out of range", Text("CHASSIS 3.1", std::string(kSetupWheels) + "[DRIVE TYPE]\t1e12\r\n"), 6,
       "\"DRIVE TYPE\""},
  };
  for (const Case& k : cases) {
    testing_support::WriteBytes(dir_.File("bad.cha"), k.text + "\r\n");
    auto c = Chassis::CreateSampleChassis();
    // Taken before both attempts and compared after them. A reader that stores fields as it goes
    // would fail this for the texts whose bad field comes after good ones.
    const std::string before = c->State();
    const Raised onRead = Catch([&] { c->DataRead(dir_.File("bad.cha")); });
    EXPECT_EQ(onRead.number, k.number) << k.what;
    EXPECT_EQ(onRead.source, "Chassis.DataRead") << k.what;
    EXPECT_NE(onRead.description.find(k.inDescription), std::string::npos) << k.what << ": " << onRead.description;
    const Raised onState = Catch([&] { c->SetState(k.text); });
    EXPECT_EQ(onState.number, k.number) << k.what;
    EXPECT_EQ(onState.source, "Chassis.State") << k.what;
    EXPECT_EQ(c->State(), before) << k.what << ": the chassis changed";
    if (k.number == err::kIncompatibleFileVersion) {
      // A search that may match at position 0 alone is a test of how the text begins, so the
      // heading has to come first.
      EXPECT_EQ(onRead.description.rfind("Chassis\r\nWrong file version", 0), 0u) << onRead.description;
    }
  }
  const Raised missing = Catch([&] { Chassis().DataRead(dir_.File("nowhere.cha")); });
  EXPECT_EQ(missing.number, 53);
  EXPECT_EQ(missing.source, "Chassis.DataRead");
  EXPECT_EQ(missing.description, "File \"" + dir_.File("nowhere.cha") + "\" not found");
}

// For each field one change below its tolerance must count as equal and one above it as different.
// A field that the comparison forgot fails the second half.
TEST_F(ChassisFile, ComparisonUsesEachFieldsTolerance) {
  using Edit = std::function<void(Chassis&, double)>;
  struct Case {
    const char* field;
    Edit edit;  // adds the amount to the field
    // The number of decimals that count: 3 means a tolerance of 0.001 and 5 one of 0.00001.
    int ndp;
  };
  // Each edit reads the field and adds to it, so the cases do not depend on the values of the
  // sample. A field that can be set and is compared by value needs a line here with its decimals.
  const Case cases[] = {
      {"CentreDiffTorqueSplitFixed", [](Chassis& c, double d) { c.SetCentreDiffTorqueSplitFixed(c.CentreDiffTorqueSplitFixed() + d); }, 5},
      {"BrakingAuthorityMax", [](Chassis& c, double d) { c.SetBrakingAuthorityMax(c.BrakingAuthorityMax() + d); }, 3},
      {"BrakingPropFront", [](Chassis& c, double d) { c.SetBrakingPropFront(c.BrakingPropFront() + d); }, 5},
      {"BrakingMinThrottle", [](Chassis& c, double d) { c.SetBrakingMinThrottle(c.BrakingMinThrottle() + d); }, 5},
      {"BrakingRollOffRate", [](Chassis& c, double d) { c.SetBrakingRollOffRate(c.BrakingRollOffRate() + d); }, 3},
      {"FuelDensity", [](Chassis& c, double d) { c.SetFuelDensity(c.FuelDensity() + d); }, 3},
      {"FuelMassPropFront", [](Chassis& c, double d) { c.SetFuelMassPropFront(c.FuelMassPropFront() + d); }, 5},
      {"FuelVolumeDelta", [](Chassis& c, double d) { c.SetFuelVolumeDelta(c.FuelVolumeDelta() + d); }, 3},
      {"SetupWheelRadius F", [](Chassis& c, double d) { c.SetSetupWheelRadius(ePosF, c.SetupWheelRadius(ePosF) + d); }, 3},
      {"SetupWheelRadius R", [](Chassis& c, double d) { c.SetSetupWheelRadius(ePosR, c.SetupWheelRadius(ePosR) + d); }, 3},
      {"SprungMassCGHeightRef", [](Chassis& c, double d) { c.SetSprungMassCGHeightRef(c.SprungMassCGHeightRef() + d); }, 3},
      {"ThrottleRollOnRate", [](Chassis& c, double d) { c.SetThrottleRollOnRate(c.ThrottleRollOnRate() + d); }, 5},
      {"Wheelbase", [](Chassis& c, double d) { c.SetWheelbase(c.Wheelbase() + d); }, 3},
      {"AxleInertia F", [](Chassis& c, double d) { c.SetAxleInertia(ePosF, c.AxleInertia(ePosF) + d); }, 5},
      {"AxleInertia R", [](Chassis& c, double d) { c.SetAxleInertia(ePosR, c.AxleInertia(ePosR) + d); }, 5},
      {"RHMeasurementPointX R", [](Chassis& c, double d) { c.SetRHMeasurementPointX(ePosR, c.RHMeasurementPointX(ePosR) + d); }, 3},
      {"RHMeasurementPointY F", [](Chassis& c, double d) { c.SetRHMeasurementPointY(ePosF, c.RHMeasurementPointY(ePosF) + d); }, 3},
      {"Track R", [](Chassis& c, double d) { c.SetTrack(ePosR, c.Track(ePosR) + d); }, 3},
      {"UnsprungMassCGHeight F", [](Chassis& c, double d) { c.SetUnsprungMassCGHeight(ePosF, c.UnsprungMassCGHeight(ePosF) + d); }, 3},
      {"SprungMassDelta R", [](Chassis& c, double d) { c.SetSprungMassDelta(ePosR, c.SprungMassDelta(ePosR) + d); }, 3},
      {"TotalMassSetup FL", [](Chassis& c, double d) { c.SetTotalMassSetup(ePosFL, c.TotalMassSetup(ePosFL) + d); }, 3},
      {"TotalMassSetup RR", [](Chassis& c, double d) { c.SetTotalMassSetup(ePosRR, c.TotalMassSetup(ePosRR) + d); }, 3},
      {"UnsprungMassDelta RL", [](Chassis& c, double d) { c.SetUnsprungMassDelta(ePosRL, c.UnsprungMassDelta(ePosRL) + d); }, 3},
      {"UnsprungMassSetup FL", [](Chassis& c, double d) { c.SetUnsprungMassSetup(ePosFL, c.UnsprungMassSetup(ePosFL) + d); }, 3},
  };
  const auto sample = Chassis::CreateSampleChassis();
  for (const Case& k : cases) {
    // Half and twice the tolerance are used, not the limit itself, where rounding would decide the
    // outcome. For 3 decimals the changes are 0.0005 and 0.002.
    const double step = std::pow(10.0, -k.ndp);
    auto near = Chassis::CreateSampleChassis();
    k.edit(*near, 0.5 * step);
    EXPECT_FALSE(sample->IsDifferent(*near)) << k.field << " within the tolerance";
    auto far = Chassis::CreateSampleChassis();
    k.edit(*far, 2 * step);
    EXPECT_TRUE(sample->IsDifferent(*far)) << k.field << " beyond the tolerance";
    EXPECT_TRUE(far->IsDifferent(*sample)) << k.field << " either way";
  }
  // The Part's own case: 212.7 against 212.7005 and 212.702 kg.
  auto c = Chassis::CreateSampleChassis();
  // 0.0005 kg away from the sample and so equal; the 212.702 tried next is 0.002 kg away and
  // beyond the tolerance of 0.001.
  c->SetTotalMassSetup(ePosFL, 212.7005);
  EXPECT_FALSE(sample->IsDifferent(*c));
  c->SetTotalMassSetup(ePosFL, 212.702);
  EXPECT_TRUE(sample->IsDifferent(*c));
}

TEST_F(ChassisFile, ComparisonCoversTextsAndFlagsButNotPathsOrDerivedValues) {
  // Each edit sets a value the sample does not have. Flags, choices and texts have no tolerance,
  // so one edit is enough for each.
  const std::function<void(Chassis&)> differing[] = {
      [](Chassis& c) { c.SetDescription("Sample chassis file"); },
      [](Chassis& c) { c.SetIsABS(true); },
      [](Chassis& c) { c.SetDriveType(Chassis::kDriveAllWheel); },
      [](Chassis& c) { c.SetIsActiveCentreDiff(true); },
      [](Chassis& c) { c.SetLazyGearChange(true); },
      [](Chassis& c) { c.SetSetupWheelsAreUsed(false); },
  };
  const auto sample = Chassis::CreateSampleChassis();
  int n = 0;
  for (const auto& edit : differing) {
    auto c = Chassis::CreateSampleChassis();
    edit(*c);
    EXPECT_TRUE(sample->IsDifferent(*c)) << "edit " << n++;
  }
  auto same = Chassis::CreateSampleChassis();
  same->Refresh();  // derived values and the mirrored unsprung masses are not compared
  // Writing gives this chassis a path that the other one lacks, which the comparison must ignore.
  ASSERT_TRUE(same->DataWrite(dir_.File("elsewhere.cha")));
  EXPECT_FALSE(sample->IsDifferent(*same));
}

// Handing over another kind of component makes the comparison fail inside. It must raise an error
// that wraps the cause, because an answer of either true or false would be misleading.
TEST_F(ChassisFile, AComparisonThatFailsRaises1000) {
  const auto sample = Chassis::CreateSampleChassis();
  const Tyre other;
  // The reference to the base class is what lets a tyre be passed where a chassis is expected; the
  // mismatch is then found at run time.
  const DataComponent& notAChassis = other;
  const Raised r = Catch([&] { sample->IsDifferent(notAChassis); });
  EXPECT_EQ(r.number, 1000);
  EXPECT_EQ(r.source, "Chassis.IsDifferent");
  const std::string lead = "An error occurred while comparing data values\r\nError was: ";
  ASSERT_EQ(r.description.rfind(lead, 0), 0u) << r.description;
  // The 2 stands for the CR LF at the end. A longer text means that there is something between the
  // lead and that line break.
  EXPECT_GT(r.description.size(), lead.size() + 2) << "the cause's own description follows";
  EXPECT_EQ(r.description.substr(r.description.size() - 2), "\r\n");
  EXPECT_FALSE(sample->IsDifferent(*Chassis::CreateSampleChassis())) << "a comparison that works still answers";
}

// Fixes both the wording and the order of the lines. Front braking is not among them, as a new
// chassis starts with a share that is accepted.
TEST_F(ChassisFile, ValidationOfANewChassis) {
  Chassis c;
  std::string status;
  EXPECT_FALSE(c.IsValid(status));
  EXPECT_EQ(status,
            "Chassis Data\r\n------------\r\n"
            "* Corner weight (Setup) Front Left must be greater than 0\r\n"
            "* Corner weight (Setup) Front Right must be greater than 0\r\n"
            "* Corner weight (Setup) Rear Left must be greater than 0\r\n"
            "* Corner weight (Setup) Rear Right must be greater than 0\r\n"
            "* Front and rear tracks must be greater than 0\r\n"
            "* Wheelbase must be greater than 0\r\n");
}

TEST_F(ChassisFile, ValidationLines) {
  using Edit = std::function<void(Chassis&)>;
  struct Case {
    const char* what;
    Edit edit;
    const char* line;  // nullptr: still valid
  };
  // The two blanks before the 0 belong to the message, which is compared character by character.
  constexpr const char* kTorque = "* Centre diff. torque proportion front must be equal to or between  0 and 1\r\n";
  // The cases mark where each range ends. The fixed split is checked only for all-wheel drive
  // without an active centre differential, and the set-up wheel radii only when those wheels are
  // used. Front braking excludes 0 and includes 1, while the throttle limit includes both ends. An
  // unsprung mass or its cg height is reported when negative and accepted at 0.
  const Case cases[] = {
      {"AWD, fixed split 1.2", [](Chassis& c) { c.SetDriveType(2); c.SetCentreDiffTorqueSplitFixed(1.2); }, kTorque},
      {"AWD, fixed split -0.1", [](Chassis& c) { c.SetDriveType(2); c.SetCentreDiffTorqueSplitFixed(-0.1); }, kTorque},
      {"AWD, fixed split 1", [](Chassis& c) { c.SetDriveType(2); c.SetCentreDiffTorqueSplitFixed(1); }, nullptr},
      {"AWD, active, split 1.2",
       [](Chassis& c) { c.SetDriveType(2); c.SetIsActiveCentreDiff(true); c.SetCentreDiffTorqueSplitFixed(1.2); }, nullptr},
      {"RWD, split 1.2", [](Chassis& c) { c.SetCentreDiffTorqueSplitFixed(1.2); }, nullptr},
      {"brake authority -1", [](Chassis& c) { c.SetBrakingAuthorityMax(-1); },
       "* Max brake authority must be greater than or equal to 0\r\n"},
      {"brake authority 0", [](Chassis& c) { c.SetBrakingAuthorityMax(0); }, nullptr},
      {"front braking 0", [](Chassis& c) { c.SetBrakingPropFront(0); }, "* %F Braking must be between 0 and 100\r\n"},
      {"front braking 1.01", [](Chassis& c) { c.SetBrakingPropFront(1.01); }, "* %F Braking must be between 0 and 100\r\n"},
      {"front braking 1", [](Chassis& c) { c.SetBrakingPropFront(1); }, nullptr},
      {"min throttle 0", [](Chassis& c) { c.SetBrakingMinThrottle(0); }, nullptr},
      {"min throttle 1", [](Chassis& c) { c.SetBrakingMinThrottle(1); }, nullptr},
      {"min throttle -0.01", [](Chassis& c) { c.SetBrakingMinThrottle(-0.01); }, "* Min throttle must be between 0 and 100\r\n"},
      {"min throttle 1.5", [](Chassis& c) { c.SetBrakingMinThrottle(1.5); }, "* Min throttle must be between 0 and 100\r\n"},
      {"fuel density -1", [](Chassis& c) { c.SetFuelDensity(-1); }, "* Fuel density must be greater than or equal to 0\r\n"},
      {"fuel density 0", [](Chassis& c) { c.SetFuelDensity(0); }, nullptr},
      {"rear axle inertia -1", [](Chassis& c) { c.SetAxleInertia(ePosR, -1); },
       "* Axle inertias must be greater than or equal to 0\r\n"},
      {"front setup wheel 0", [](Chassis& c) { c.SetSetupWheelRadius(ePosF, 0); },
       "* Front setup wheel radius must be greater than 0\r\n"},
      {"rear setup wheel -5", [](Chassis& c) { c.SetSetupWheelRadius(ePosR, -5); },
       "* Rear setup wheel radius must be greater than 0\r\n"},
      {"no setup wheels, radius 0",
       [](Chassis& c) { c.SetSetupWheelsAreUsed(false); c.SetSetupWheelRadius(ePosF, 0); }, nullptr},
      {"corner RL 0", [](Chassis& c) { c.SetTotalMassSetup(ePosRL, 0); },
       "* Corner weight (Setup) Rear Left must be greater than 0\r\n"},
      {"unsprung RL -1", [](Chassis& c) { c.SetUnsprungMassSetup(ePosRL, -1); },
       "* Unsprung mass (Setup) Rear Left must be greater than 0\r\n"},
      {"unsprung FL 0", [](Chassis& c) { c.SetUnsprungMassSetup(ePosFL, 0); }, nullptr},
      {"front track 0", [](Chassis& c) { c.SetTrack(ePosF, 0); }, "* Front and rear tracks must be greater than 0\r\n"},
      {"unsprung cg height R -1", [](Chassis& c) { c.SetUnsprungMassCGHeight(ePosR, -1); },
       "* Unsprung mass cg height must be greater than 0\r\n"},
      {"unsprung cg height 0", [](Chassis& c) { c.SetUnsprungMassCGHeight(ePosF, 0); }, nullptr},
      {"wheelbase -1", [](Chassis& c) { c.SetWheelbase(-1); }, "* Wheelbase must be greater than 0\r\n"},
  };
  for (const Case& k : cases) {
    auto c = Chassis::CreateSampleChassis();
    k.edit(*c);
    // Starts with a recognisable text to show that a valid chassis leaves the caller's string
    // alone and does not empty it.
    std::string status = "as passed";
    const bool valid = c->IsValid(status);
    if (k.line == nullptr) {
      EXPECT_TRUE(valid) << k.what << ": " << status;
      EXPECT_EQ(status, "as passed") << k.what;
    } else {
      EXPECT_FALSE(valid) << k.what;
      EXPECT_EQ(status, std::string("Chassis Data\r\n------------\r\n") + k.line) << k.what;
    }
  }
}

// The right-hand unsprung mass is a copy of the left made by Refresh. With -2 set on the left and
// a Refresh after it, both front wheels are reported; without the Refresh the right one would
// still hold its earlier value.
TEST_F(ChassisFile, ValidationReadsTheMirroredUnsprungMassesOfTheLastRefresh) {
  auto c = Chassis::CreateSampleChassis();
  c->SetUnsprungMassSetup(ePosFL, -2);
  c->Refresh();
  std::string status;
  EXPECT_FALSE(c->IsValid(status));
  EXPECT_EQ(status,
            "Chassis Data\r\n------------\r\n* Unsprung mass (Setup) Front Left must be greater than 0\r\n"
            "* Unsprung mass (Setup) Front Right must be greater than 0\r\n");
}

// Dirtiness is a comparison with a remembered state, not a flag raised by each set. The test walks
// through the calls that renew that state and those that leave it.
TEST_F(ChassisFile, DirtinessFollowsReadsWritesAndLets) {
  Chassis c;
  EXPECT_FALSE(c.IsDirty());
  // A new chassis has 0 here, and 0.0004 is below the tolerance of 0.001.
  c.SetTotalMassSetup(ePosFL, 0.0004);
  EXPECT_FALSE(c.IsDirty()) << "within the comparison tolerance";
  c.SetTotalMassSetup(ePosFL, 200);
  EXPECT_TRUE(c.IsDirty());
  // Makes the present data the remembered state, so the same masses no longer count as a change.
  c.SetIsDirty(false);
  EXPECT_FALSE(c.IsDirty());
  c.SetWheelbase(2000);
  EXPECT_TRUE(c.IsDirty());
  ASSERT_TRUE(c.DataWrite(dir_.File("d.cha")));
  EXPECT_FALSE(c.IsDirty());
  c.SetIsABS(true);
  EXPECT_TRUE(c.IsDirty());
  // Brings back the data saved before the ABS flag was set, so the flag is false again and the
  // chassis clean.
  ASSERT_TRUE(c.DataRead(dir_.File("d.cha")));
  EXPECT_FALSE(c.IsDirty());
  EXPECT_FALSE(c.IsABS());
  c.SetState(Chassis::CreateSampleChassis()->State());
  EXPECT_TRUE(c.IsDirty()) << "a State let leaves the snapshot alone";
  c.Initialise();
  EXPECT_FALSE(c.IsDirty());
}

// A clone takes over the data and whether it is dirty, and it comes out refreshed even when its
// source is not. The source must stay as it was, which its grid mass of 0 shows.
TEST_F(ChassisFile, CloneCarriesDataDirtinessAndRefreshedValues) {
  auto dirty = Chassis::CreateSampleChassis();
  // A sample counts as changed from the moment it is created; the test relies on that for its
  // first half.
  ASSERT_TRUE(dirty->IsDirty());
  auto copy = dirty->Clone();
  EXPECT_FALSE(dirty->IsDifferent(*copy));
  EXPECT_TRUE(copy->IsDirty());
  EXPECT_NEAR(copy->TotalMassGrid(ePosT), 1081, 1e-9) << "the source was never refreshed";
  EXPECT_EQ(dirty->TotalMassGrid(ePosT), 0);
  dirty->SetIsDirty(false);
  EXPECT_FALSE(dirty->Clone()->IsDirty());
}

TEST_F(ChassisFile, ReadsDoNotRefresh) {
  auto c = Chassis::CreateSampleChassis();
  c->Refresh();
  ASSERT_TRUE(c->DataWrite(dir_.File("s.cha")));
  // The Refresh before the write filled the derived values, and the read clears them again. A
  // caller that needs masses after a read must therefore refresh. Setting the state behaves
  // differently and keeps them, as the last test shows.
  ASSERT_TRUE(c->DataRead(dir_.File("s.cha")));
  EXPECT_EQ(c->TotalMassGrid(ePosT), 0) << "as a new chassis until Refresh";
  EXPECT_EQ(c->TotalMassSetup(ePosT), 0);
  c->Refresh();
  EXPECT_NEAR(c->TotalMassGrid(ePosT), 1081, 1e-9);
}

// Each route must announce the path once. A read or a write announces the file that was used,
// while setting the state takes the path from the text itself.
TEST_F(ChassisFile, PathIsAnnouncedOnReadWriteAndStateLet) {
  Chassis c;
  std::vector<std::string> announced;
  c.FilepathChanged.Subscribe([&](const std::string& p) { announced.push_back(p); });
  ASSERT_TRUE(c.DataRead(Fixture("chassis-3.1.cha")));
  EXPECT_EQ(announced, std::vector<std::string>{Fixture("chassis-3.1.cha")});
  // Emptied between the steps so that each comparison shows the announcements of one call.
  announced.clear();
  ASSERT_TRUE(c.DataWrite(dir_.File("w.cha")));
  EXPECT_EQ(announced, std::vector<std::string>{dir_.File("w.cha")});
  announced.clear();
  c.SetState(Text("CHASSIS 3.1", std::string(kSetupWheels) + "[FILEPATH]\t/cars/other.cha\r\n"));
  EXPECT_EQ(announced, std::vector<std::string>{"/cars/other.cha"});
  EXPECT_EQ(c.Filepath(), "/cars/other.cha");
}

TEST_F(ChassisFile, ImperialSampleEqualsTheSample) {
  auto si = Chassis::CreateSampleChassis();
  auto imperial = Chassis::CreateSampleChassisImperial();
  EXPECT_FALSE(si->IsDifferent(*imperial));
  // 212.7 kg × 2.20462 = 468.922674 lb, so the sample holds the metric value and converts it when
  // asked.
  EXPECT_NEAR(imperial->TotalMassSetup(ePosFL, eUCMass_lb), 468.922674, 1e-6);
}

TEST_F(ChassisFile, SelfTestsPassAgainstTheReferenceAndFailAgainstAnotherOne) {
  const MLibDataClass::SelfTestRun run(dir_.Path());
  const std::string reference = testing_support::ReadBytes(ReferenceFile());
  // The reference is placed in the scratch folder because the run looks there, and the second half
  // replaces it with an altered one.
  testing_support::WriteBytes(dir_.File("ref self test chassis.cha"), reference);
  bku::TestList failed, passed;
  Chassis::TestsRun(run, failed, passed);
  EXPECT_TRUE(failed.empty());
  // Two tests run and both report under the same name, so the list holds that name twice.
  EXPECT_EQ(passed, (bku::TestList{"SelfTest_Serialise_chassis.cha", "SelfTest_Serialise_chassis.cha"}));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("try self test chassis.cha")));

  // A reference that differs from the sample in one value fails both tests.
  std::string altered = reference;
  const std::string from = "[CORNER MASS7]\t298.3";
  // A change of 0.1 kg, a hundred times the tolerance of 0.001, so the failure cannot hang on
  // rounding.
  altered.replace(altered.find(from), from.size(), "[CORNER MASS7]\t298.4");
  testing_support::WriteBytes(dir_.File("ref self test chassis.cha"), altered);
  failed.clear();
  passed.clear();
  Chassis::TestsRun(run, failed, passed);
  EXPECT_EQ(failed.size(), 2u);
  EXPECT_TRUE(passed.empty());
}

TEST_F(ChassisFile, EveryDeclaredFieldSurvivesStateCloneAndComparison) {
  // No field is exempted here, unlike the tables of the aero map, so a newly declared field is
  // covered without a change to this test.
  testing_support::CheckEveryDeclaredFieldRoundTrips(*Chassis::CreateSampleChassis());
}

TEST_F(ChassisFile, DeclaredChecksAreTheBoundsOfTheValidation) {
  const std::set<std::string> checked =
      testing_support::ExpectDeclaredChecksAreTheValidityChecks(*Chassis::CreateSampleChassis());
  // The list is written out so that adding or dropping a declared check has to be done here as
  // well. The centre split and the set-up wheel radii are not in it; their checks depend on other
  // settings.
  EXPECT_EQ(checked, (std::set<std::string>{"WHEELBASE", "F TRACK", "R TRACK", "PF BRAKING", "THROTTLE MIN BRAKING",
                                            "MAX BRAKE AUTHORITY", "UCG HEIGHT F", "UCG HEIGHT R", "CORNER MASS4",
                                            "CORNER MASS5", "CORNER MASS6", "CORNER MASS7", "I AXLE F", "I AXLE R",
                                            "U MASS SETUP F", "U MASS SETUP R", "FUEL DENSITY"}));
}

// A declaration can be found by handle and position, by the data member or by its key. The cases
// check that these lead to the same entry that the file key and the caption belong to.
TEST_F(ChassisFile, AHandleFindsTheDeclarationItsValueHas) {
  const FieldList<Chassis::Data>& fields = Chassis::Fields();
  struct Case {
    const FieldList<Chassis::Data>::Entry* found;
    const char* key;
    const char* caption;
  } cases[] = {
      {fields.Find(Chassis::kWheelbase), "WHEELBASE", "&Wheelbase:"},
      {fields.Find(Chassis::kTrack, ePosR), "R TRACK", "&Track:"},
      {fields.Find(Chassis::kUnsprungMassSetup, ePosRL), "U MASS SETUP R", "&Unsprung mass (Setup):"},
      // The field of the current version, not the entry that reads older files.
      {fields.Find(Chassis::kFuelDensity), "FUEL DENSITY", "Fuel &density:"},
      {fields.Find(&Chassis::Data::driveType), "DRIVE TYPE", "Drive type:"},
      {fields.Find("IS ABS"), "IS ABS", "&ABS"},
  };
  for (const Case& c : cases) {
    // Stops the test before the entry is used, as a search without a result returns a null
    // pointer.
    ASSERT_NE(c.found, nullptr) << c.key;
    EXPECT_STREQ(c.found->info.key, c.key);
    EXPECT_STREQ(c.found->info.caption, c.caption);
    // An entry kept for older files has an end version here, so null shows that the current one
    // was found.
    EXPECT_EQ(c.found->info.until, nullptr);
  }
  EXPECT_EQ(fields.Find(Chassis::kTotalMassSetup, ePosF), nullptr) << "an axle's sum is derived, not declared";
  // The radii are declared for an axle, so asking with a single wheel finds nothing. Unsprung
  // masses go the other way: the rear left wheel leads to the key of the rear axle.
  EXPECT_EQ(fields.Find(Chassis::kSetupWheelRadius, ePosFL), nullptr);
  EXPECT_EQ(fields.Find("NO SUCH KEY"), nullptr);
  // The fractions are declared in percent, for the editor and the units of its label.
  EXPECT_EQ(fields.Find(Chassis::kBrakingPropFront)->info.unitsClass, eUCScalar_percent);
  EXPECT_EQ(fields.Find(Chassis::kWheelbase)->info.unitsClass, eUCDisplacement);
  const FieldInfo& drive = fields.Find("DRIVE TYPE")->info;
  // The count is checked first because the next line uses the drive type as an index into the
  // choices. The choices must stay in the order of the drive type values.
  ASSERT_EQ(drive.choiceCount, 3);
  EXPECT_STREQ(drive.choices[Chassis::kDriveAllWheel], "All wheel drive");
}

TEST_F(ChassisFile, ALateralPointReadNegativeIsHeldAsItsSize) {
  Chassis c;
  c.SetState(Text("CHASSIS 3.1", std::string(kSetupWheels) + "[RH_POINT_Y F]\t-35.5\r\n[RH_POINT_X F]\t-20\r\n"));
  EXPECT_EQ(c.RHMeasurementPointY(ePosF), 35.5);
  EXPECT_EQ(c.RHMeasurementPointX(ePosF), -20) << "the longitudinal distance keeps its sign";
  // The front point was tested by its value; for the rear one the declaration itself is checked,
  // as it is what asks for the size without the sign.
  EXPECT_TRUE(Chassis::Fields().Find(Chassis::kRHMeasurementPointY, ePosR)->info.magnitude);
}

// Setting the state replaces the data but not what Refresh made from the earlier data. Until the
// next Refresh the two do not belong together: the front left mass is already 0 while the totals
// still describe the sample.
TEST_F(ChassisFile, StateLetKeepsTheDerivedValuesOfTheLastRefresh) {
  auto c = Chassis::CreateSampleChassis();
  c->Refresh();
  c->SetState(Chassis().State());
  EXPECT_EQ(c->TotalMassSetup(ePosFL), 0) << "the text's data";
  EXPECT_NEAR(c->TotalMassGrid(ePosT), 1081, 1e-9) << "not refreshed by a State let";
  EXPECT_NEAR(c->TotalMassSetup(ePosT), 1022, 1e-9);
  EXPECT_EQ(c->UnsprungMassSetup(ePosFR), 23) << "mirrored by the last Refresh";
  // Works the totals and the mirrored masses out again from the new data, which brings them to 0
  // like the rest.
  c->Refresh();
  EXPECT_EQ(c->TotalMassGrid(ePosT), 0);
  EXPECT_EQ(c->UnsprungMassSetup(ePosFR), 0);
}
