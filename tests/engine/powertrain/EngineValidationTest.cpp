// The engine's validity check: its problem lines in order, what is examined and what is not, the
// all-electric and external-model cases, and errors during the check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "DeclaredChecks.h"
#include "TestSupport.h"
#include "external/ExternalLibraries.h"
#include "external/ModuleEventLinks.h"
#include "TestEngine.h"
#include "powertrain/Engine.h"

using platform::Bounds;
using platform::DoubleArray;
using velmora::Engine;
using testing_support::TestEngine;

namespace {

const std::string kHeading = "Engine Data\r\n-----------\r\n";

/// The report of an engine, "" when it is valid (the status then stays as given).
std::string Report(const Engine& e) {
  // A marker to show that a valid engine leaves the caller's string alone; any change to it fails
  // the expectation inside the branch.
  std::string status = "untouched";
  if (e.IsValid(status)) {
    EXPECT_EQ(status, "untouched");
    return "";
  }
  return status;
}

/// An engine state of the test's own (no external library started, no event links) for a test that changes it.
struct FreshEngineScope {
  testing_support::TestEngine engine;
};

}  // namespace

// Max and Min rpm start at 0, which also breaks the rule that Min is below Max, and the table has
// one row and one column. The limits come first, then the rpm count, the rpm values and the
// throttle count. Airbox efficiency, inertia and output modifier bring no line, so their defaults
// pass.
TEST(EngineValidation, NewEngineReportsItsLimitsAndTableCounts) {
  const Engine e;
  EXPECT_EQ(Report(e), kHeading +
                           "* Max rpm must be greater than 0\r\n"
                           "* Min rpm must be greater than 0\r\n"
                           "* Min rpm must be less than Max rpm\r\n"
                           "* There must be at least 2 rpm data points\r\n"
                           "* RPM value 1 on page 1 of map 0 must be greater than 0\r\n"
                           "* There must be at least 2 throttle data points\r\n");
}

// The same new engine with the conventional type brings six lines; this type skips them all.
TEST(EngineValidation, AllElectricEngineIsNotExamined) {
  Engine e;
  e.SetPowertrainType(velmora::ePowertrainAllElectric);
  EXPECT_EQ(Report(e), "");
}

TEST(EngineValidation, SampleEngineIsValid) { EXPECT_EQ(Report(*Engine::CreateSampleEngine()), ""); }

TEST(EngineValidation, ScalarChecks) {
  struct Case {
    const char* what;
    void (*apply)(Engine&);
    const char* line;  // nullptr: valid
  };
  // The undefined airbox value gives the lower-bound line alone, so it has to fail that comparison
  // without also counting as above 1. Max rpm 0 gives two lines, because Min rpm is then no longer
  // below it. The sample's Max rpm is 8500, and an equal Min rpm fails because the comparison is
  // strict.
  const Case cases[] = {
      {"airbox below 0", [](Engine& e) { e.SetAirboxEfficiency(-0.01); },
       "* Airbox efficiency must be greater than or equal to 0\r\n"},
      {"airbox above 1", [](Engine& e) { e.SetAirboxEfficiency(1.01); },
       "* Airbox efficiency must be less than or equal to 1\r\n"},
      {"airbox undefined", [](Engine& e) { e.SetAirboxEfficiency(std::numeric_limits<double>::quiet_NaN()); },
       "* Airbox efficiency must be greater than or equal to 0\r\n"},
      {"airbox 0", [](Engine& e) { e.SetAirboxEfficiency(0); }, nullptr},
      {"airbox 1", [](Engine& e) { e.SetAirboxEfficiency(1); }, nullptr},
      {"inertia below 0", [](Engine& e) { e.SetInertiaEngine(velmora::eUCRotationalInertia_kg_m2, -1e-9); },
       "* Engine inertia must be greater than or equal to 0\r\n"},
      {"inertia 0", [](Engine& e) { e.SetInertiaEngine(velmora::eUCRotationalInertia_kg_m2, 0); }, nullptr},
      {"min equal to max", [](Engine& e) { e.SetMinRpm(8500); }, "* Min rpm must be less than Max rpm\r\n"},
      {"output modifier 0", [](Engine& e) { e.SetOutputModifier(0); }, "* Output modifier must be greater than 0\r\n"},
      {"output modifier below 0", [](Engine& e) { e.SetOutputModifier(-1); },
       "* Output modifier must be greater than 0\r\n"},
      {"max rpm 0", [](Engine& e) { e.SetMaxRpm(0); },
       "* Max rpm must be greater than 0\r\n* Min rpm must be less than Max rpm\r\n"},
  };
  for (const Case& c : cases) {
    auto e = Engine::CreateSampleEngine();
    c.apply(*e);
    EXPECT_EQ(Report(*e), c.line == nullptr ? std::string() : kHeading + c.line) << c.what;
  }
}

// An rpm ordinate is examined on page 2 as well, but throttle ordinates on page 1 only, which is
// why the -5 on page 2 and the 3 on page 3 bring no line.
TEST(EngineValidation, TorqueMapOrdinates) {
  auto e = Engine::CreateSampleEngine();
  DoubleArray m = e->TorqueDataTables();
  m(3, 0, 2) = 0;    // rpm row 3 on page 2
  m(0, 2, 1) = 0.9;  // last throttle on page 1
  m(0, 1, 2) = -5;   // throttle ordinates of other pages are not examined
  m(0, 2, 3) = 3;
  e->SetTorqueDataTables(velmora::eUCTorque_N_m, m);
  EXPECT_EQ(Report(*e), kHeading +
                            "* RPM value 3 on page 2 of map 0 must be greater than 0\r\n"
                            "* Last throttle value of map 0 must be 100%\r\n");

  m = Engine::CreateSampleEngine()->TorqueDataTables();
  // This value breaks two rules at once, that the first throttle is 0 and that a throttle is not
  // negative, and each rule has its own line.
  m(0, 1, 1) = -0.1;
  e->SetTorqueDataTables(velmora::eUCTorque_N_m, m);
  EXPECT_EQ(Report(*e), kHeading +
                            "* First throttle value of map 0 must be 0%\r\n"
                            "* Throttle value 1  of map 0 must be greater than or equal to 0\r\n");
}

TEST(EngineValidation, EveryMapIsExamined) {
  Engine e;
  // Valid limits keep the scalar lines out of the report.
  e.SetMaxRpm(8000);
  e.SetMinRpm(1000);
  // One rpm row is too few, so each map brings the count line, which carries no map number. The
  // later lines name map 1, the second in the list, as maps count from 0. Both maps have one
  // shape, since a mixed list would be refused.
  DoubleArray one(Bounds{0, 1}, Bounds{0, 2}, Bounds{0, 1});
  one(1, 0, 1) = 3000;
  one(0, 2, 1) = 1;
  DoubleArray bad = one;
  bad(1, 0, 1) = -1;
  bad(0, 2, 1) = 0.5;
  e.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {one, bad});
  EXPECT_EQ(Report(e), kHeading +
                           "* There must be at least 2 rpm data points\r\n"
                           "* There must be at least 2 rpm data points\r\n"
                           "* RPM value 1 on page 1 of map 1 must be greater than 0\r\n"
                           "* Last throttle value of map 1 must be 100%\r\n");
}

TEST(EngineValidation, FuelTableOrdinatesAndFirstRow) {
  struct Case {
    const char* what;
    int32_t row, col;
    double value;
    const char* line;
  };
  // The bounds check writes its limit with the blank of the sign: "than  0".
  const Case cases[] = {
      {"throttle ordinates equal", 0, 2, 0.5, "* Row BSFC Data Table Throttle ordinates is not monotonic Positive\r\n"},
      {"rpm ordinates falling", 3, 0, 1500, "* Column BSFC Data Table RPM ordinates is not monotonic Positive\r\n"},
      {"negative value in row 1", 1, 2, -1, "* BSFC must be greater than  0\r\n"},
      {"negative value in row 2", 2, 1, -1, nullptr},
      {"zero value in row 1", 1, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    auto e = Engine::CreateSampleEngine();
    DoubleArray fuel = e->BSFCDataTable();
    fuel(c.row, c.col) = c.value;
    e->SetBSFCDataTable(velmora::eUCBSFC_g_per_kW_h, fuel);
    EXPECT_EQ(Report(*e), c.line == nullptr ? std::string() : kHeading + c.line) << c.what;
  }
  // One problem line per check, however many values fail it.
  auto e = Engine::CreateSampleEngine();
  DoubleArray fuel = e->BSFCDataTable();
  fuel(1, 1) = -1;
  fuel(1, 2) = -2;
  e->SetBSFCDataTable(velmora::eUCBSFC_g_per_kW_h, fuel);
  EXPECT_EQ(Report(*e), kHeading + "* BSFC must be greater than  0\r\n");

  // A fuel table of one row or one column has nothing to order.
  DoubleArray single(Bounds{0, 1}, Bounds{0, 1});
  // The value check is passed over too: a negative value in row 1 brings a line in the larger
  // sample table.
  single(1, 1) = -5;
  e->SetBSFCDataTable(velmora::eUCBSFC_g_per_kW_h, single);
  EXPECT_EQ(Report(*e), "");
}

TEST(EngineValidation, OwnDataAreCheckedWhenTheEventAsksForAnAbsentOrRefusingLibrary) {
  FreshEngineScope scope;
  EXPECT_EQ(Report(*Engine::CreateSampleEngine()), "") << "an engine no event wired reads no switch";
  // Declared before the engines that are given its address, so it outlives them.
  velmora::ModuleEventLinks links;
  links.altEngineUse = true;  // the libraries were never started
  auto sample = Engine::CreateSampleEngine();
  // Environment and links are both set before the check. The sample's own data are valid, so the
  // module line stands alone.
  sample->SetEnvironment(&scope.engine);
  sample->SetEventLinks(&links);
  EXPECT_EQ(Report(*sample), kHeading + "* External Engine module is not available\r\n");
  // A new engine shows that the missing module does not end the check: its own six lines follow
  // the module line.
  Engine plain;
  plain.SetEnvironment(&scope.engine);
  plain.SetEventLinks(&links);
  EXPECT_EQ(Report(plain), kHeading +
                               "* External Engine module is not available\r\n"
                               "* Max rpm must be greater than 0\r\n"
                               "* Min rpm must be greater than 0\r\n"
                               "* Min rpm must be less than Max rpm\r\n"
                               "* There must be at least 2 rpm data points\r\n"
                               "* RPM value 1 on page 1 of map 0 must be greater than 0\r\n"
                               "* There must be at least 2 throttle data points\r\n");
  // The type silences the lines about the engine's own data but not the module line, so the module
  // is looked at whatever the type.
  plain.SetPowertrainType(velmora::ePowertrainAllElectric);
  EXPECT_EQ(Report(plain), kHeading + "* External Engine module is not available\r\n");
}

TEST(EngineValidation, ErrorDuringTheCheckIsReportedNotRaised) {
  FreshEngineScope scope;
  // An empty folder, so the library file cannot be found and the error arises during the check.
  testing_support::ScratchFolder noPlugins;
  const velmora::HandshakeValues values;
  scope.engine.SetExternal(std::make_unique<velmora::ExternalLibraries>(noPlugins.Path(), values));
  Engine e;
  e.SetEnvironment(&scope.engine);
  // Set on the engine itself, as this test gives it no event links.
  e.SetAltEngineUse(true);  // no library to ask
  std::string status;
  EXPECT_FALSE(e.IsValid(status));
  // The error text replaces the whole report: no heading, and none of the lines a new engine would
  // otherwise bring.
  EXPECT_EQ(status,
            "An error occurred while testing input data for validity\r\n"
            "Error was: File not found: libXMEngine2.so\r\n");
}

TEST(EngineValidation, DeclaredChecksAreTheBoundsOfTheValidationOfTheEnginesOwnData) {
  std::unique_ptr<Engine> e = Engine::CreateSampleEngine();
  // The sample's rpm limits lie far apart, so that a limit moved to its bound stays on its side of the other.
  e->SetMinRpm(2);
  e->SetMaxRpm(20000);
  // The whole set is compared, so an item missing from it or one too many fails the test as well.
  EXPECT_EQ(testing_support::ExpectDeclaredChecksAreTheValidityChecks(*e),
            (std::set<std::string>{"AIRBOX EFF", "I ENGINE", "MAX RPM", "MIN RPM", "ENGINE MOD"}));
}
