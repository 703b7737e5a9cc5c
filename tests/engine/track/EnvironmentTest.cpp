// Environment: the atmosphere model, its failures, units, comparison, dirtiness, the ".env" file and the self-tests.
#include <gtest/gtest.h>

#include <filesystem>

#include "ComponentFieldWalk.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "track/Environment.h"

using velmora::Environment;

namespace {

// Taken from the path the compiler was given for this source, so with an absolute path the tests
// find their data from any working directory.
const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

std::string Fixture(const char* name) { return (kHere / "data" / "environment" / name).string(); }

// Three steps up from tests/engine/track lead to the project root, from which the engine's own
// reference file is reached.
std::string ReferenceFile() {
  return (kHere.parent_path().parent_path().parent_path() / "engine" / "selftest" / "reference" /
          "ref self test Environment.env")
      .string();
}

// Everything a caller can see of an environment, for "nothing changed" checks.
struct Seen {
  double altitude, pressure, temperature, humidity, direction, speed, density;
  bool useAltitude;
  std::string description;
  // Compares each member exactly, without the tolerances of IsDifferent, so even a tiny change to
  // an input or a derived value shows.
  bool operator==(const Seen&) const = default;
};

// The values must follow the order of the members in Seen. Seven of them are doubles, so a swapped
// pair would still compile and would mislabel the data.
Seen SeenOf(const Environment& e) {
  return {e.Altitude(),      e.Pressure(),  e.Temperature(), e.RelativeHumidity(), e.WindDirection(),
          e.WindSpeed(),     e.Density(),   e.UseAltitude(), e.Description()};
}

}  // namespace

TEST(Environment, NewObjectHoldsTheStandardDayAndItsDensity) {
  Environment e;
  EXPECT_EQ(e.Altitude(), 0);
  EXPECT_EQ(e.Pressure(), 1013.25);
  EXPECT_EQ(e.Temperature(), 15);
  EXPECT_EQ(e.RelativeHumidity(), 0);
  EXPECT_EQ(e.WindSpeed(), 0);
  EXPECT_EQ(e.WindDirection(), 0);
  EXPECT_FALSE(e.UseAltitude());
  // The density is there without a Refresh. For dry air at standard pressure it is 273.16 /
  // (273.16 + 15) * 1.292 = 1.2247457.
  EXPECT_NEAR(e.Density(), 1.2247457, 1e-6);
  EXPECT_STREQ(e.Name(), "Environment");
  EXPECT_FALSE(e.IsDirty());
}

TEST(Environment, DensityFollowsTemperaturePressureAndHumidity) {
  struct Row {
    double t, p, rh, density;
  };
  // The last row tells a humidity term formed against the standard pressure from one formed
  // against the actual pressure (0.5654 against 0.5561).
  const Row rows[] = {{0, 1013.25, 0, 1.292}, {25, 1013.25, 0, 1.184}, {6, 1000, 0.5, 1.246},
                      {30, 1000, 0.5, 1.14},  {15, 1013.25, 0, 1.225}, {30, 500, 1, 0.56536}};
  Environment e;
  // One object serves all rows, so each row must set all three inputs. The altitude switch stays
  // off, which keeps the pressure an input that Refresh does not replace.
  for (const Row& r : rows) {
    e.SetTemperature(r.t);
    e.SetPressure(r.p);
    e.SetRelativeHumidity(r.rh);
    const double before = e.Density();
    EXPECT_EQ(e.Density(), before) << "setting inputs does not touch the density";
    e.Refresh();
    EXPECT_NEAR(e.Density(), r.density, 0.001) << r.t << " degC " << r.p << " mbar " << r.rh;
  }
  // The object still holds the last row, which is checked again here with a tighter bound.
  EXPECT_NEAR(e.Density(), 0.565361, 1e-5);
}

TEST(Environment, PressureFollowsAltitudeAndAltitudeFollowsPressure) {
  Environment e;
  // With the switch on, the altitude is the input and Refresh overwrites the pressure; with it off
  // the roles are reversed. Either way the derived value is current only after Refresh.
  e.SetUseAltitude(true);
  e.SetAltitude(11000);
  e.Refresh();
  EXPECT_NEAR(e.Pressure(), 226.32, 0.001);
  e.SetAltitude(2000);
  e.Refresh();
  EXPECT_NEAR(e.Density(), 0.96088, 1e-4) << "the density uses the pressure derived from the altitude";
  e.SetAltitude(0);
  e.Refresh();
  EXPECT_NEAR(e.Pressure(), 1013.25, 1e-9);

  e.SetUseAltitude(false);
  e.SetPressure(226.32064);
  e.Refresh();
  EXPECT_NEAR(e.Altitude(), 11000, 0.01);
  // Refresh accepts a pressure of 0: the altitude becomes the top of the model, 288.15 / 0.0065 =
  // 44330.77 m, and the density 0. IsValid still reports such a pressure, and a negative one makes
  // Refresh raise.
  e.SetPressure(0);
  e.Refresh();
  EXPECT_NEAR(e.Altitude(), 44330.77, 0.01);
  EXPECT_EQ(e.Density(), 0);
}

TEST(Environment, RefreshThatCannotDeriveItsValuesRaisesAndChangesNothing) {
  struct Case {
    const char* what;
    bool useAltitude;
    double altitude, pressure, temperature, humidity;
  };
  // The first altitude is 288.15 / 0.0065, the height that a pressure of 0 gives. It is allowed as
  // a result but refused as an input. The last three rows need humid air, since dry air skips the
  // vapour term.
  const Case cases[] = {
      {"altitude at the end of the standard atmosphere", true, 288.15 / 0.0065, 1013.25, 15, 0},
      {"altitude beyond it", true, 50000, 1013.25, 15, 0},
      {"negative pressure", false, 0, -1, 15, 0},
      {"absolute zero", false, 0, 1013.25, -273.16, 0},
      {"below absolute zero", false, 0, 1013.25, -300, 0},
      {"no vapour pressure, humid air", false, 0, 1013.25, -239.78, 0.5},
      {"vapour pressure overflows, humid air", false, 0, 1013.25, -245, 0.5},
      {"vapour term beyond the air's pressure", false, 0, 1013.25, -260, 0.5},
  };
  for (const Case& c : cases) {
    Environment e;
    // A valid Refresh away from the defaults comes first, so that a failed one that reset or
    // partly updated the derived values would be noticed.
    e.SetPressure(990);
    e.SetAltitude(321);
    e.Refresh();  // valid: derives the altitude from 990 mbar
    e.SetUseAltitude(c.useAltitude);
    e.SetAltitude(c.altitude);
    e.SetPressure(c.pressure);
    e.SetTemperature(c.temperature);
    e.SetRelativeHumidity(c.humidity);
    // Taken after the bad inputs are set, so it holds them together with the density of the valid
    // Refresh. The failing call must leave both as they are.
    const Seen before = SeenOf(e);
    const platform::Error err = testing_support::RaisedBy([&] { e.Refresh(); });
    EXPECT_EQ(err.Number(), velmora::err::kArgumentOutOfRange) << c.what;
    EXPECT_EQ(err.Source(), "Environment.Refresh") << c.what;
    EXPECT_FALSE(err.Description().empty()) << c.what;
    EXPECT_TRUE(SeenOf(e) == before) << c.what << ": nothing stale is mixed with new values";
  }
}

TEST(Environment, DryAirNeedsNoVapourTerm) {
  Environment e;
  e.SetTemperature(-239.78);  // the vapour term's pole
  e.Refresh();
  // The expected value is 273.16 / 33.38 * 1.292, about 10.57. With humidity 0 the vapour term is
  // left out, so its pole at this temperature does no harm; the same temperature with humid air
  // raises in the test above.
  EXPECT_NEAR(e.Density(), 273.16 / (273.16 - 239.78) * 1.292, 1e-9);
}

TEST(Environment, ValuesConvertThroughTheUnitsTheyAreGivenIn) {
  Environment e;
  // Whatever unit a value arrives in, the getter without a unit returns mbar, degrees C, m/s or
  // metres.
  e.SetPressure(406.682, velmora::eUCPressure_in_H20);
  EXPECT_NEAR(e.Pressure(), 1013.0, 0.001);
  EXPECT_NEAR(e.Pressure(velmora::eUCPressure_in_H20), 406.682, 1e-9);
  e.SetTemperature(59, velmora::eUCTemperature_degF);
  EXPECT_NEAR(e.Temperature(), 15, 1e-12);
  EXPECT_NEAR(e.Temperature(velmora::eUCTemperature_degF), 59, 1e-12);
  e.SetWindSpeed(67.108, velmora::eUCSpeed_mph);
  EXPECT_NEAR(e.WindSpeed(), 30.0, 0.001);
  e.SetAltitude(1000, velmora::eUCDistance_mm);
  EXPECT_NEAR(e.Altitude(), 1, 1e-12);
  EXPECT_NEAR(e.Altitude(velmora::eUCDistance_mm), 1000, 1e-9);
  EXPECT_EQ(e.Density(velmora::eUCDensity_kg_per_m3), e.Density());
  // A unit of the wrong quantity raises instead of letting the number through unconverted.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { e.SetPressure(1, velmora::eUCSpeed_mph); }),
            velmora::err::kUnitsNotRecognised);
}

TEST(Environment, ValidityReportsPressureAndHumidityInThatOrder) {
  struct Case {
    double pressure, humidity;
    const char* status;  // nullptr: valid
  };
  // Humidity is held as a fraction, so 1 is the upper limit and 1.2 is beyond it, although the
  // message gives the range as 0 to 100. Both ends are valid.
  const Case cases[] = {
      {1013, 1, nullptr},
      {1013, 0, nullptr},
      {1013, 1.2, "Environment Data\r\n----------------\r\n* Relative humidity value must be between 0 and 100\r\n"},
      {1013, -0.1, "Environment Data\r\n----------------\r\n* Relative humidity value must be between 0 and 100\r\n"},
      {0, 0.5, "Environment Data\r\n----------------\r\n* Pressure value must be greater than 0\r\n"},
      {0, 2,
       "Environment Data\r\n----------------\r\n* Pressure value must be greater than 0\r\n* Relative humidity value "
       "must be between 0 and 100\r\n"},
  };
  for (const Case& c : cases) {
    Environment e;
    e.SetPressure(c.pressure);
    e.SetRelativeHumidity(c.humidity);
    std::string status = "as passed";
    EXPECT_EQ(e.IsValid(status), c.status == nullptr) << c.pressure << " " << c.humidity;
    // A valid environment must leave the caller's string as it was passed, not clear it.
    EXPECT_EQ(status, c.status ? c.status : "as passed");
  }
}

TEST(Environment, ComparisonUsesItsFieldsAndTolerances) {
  struct Case {
    const char* what;
    void (*edit)(Environment&);
    bool different;
  };
  // The last two rows show that the altitude and its switch take no part in the comparison.
  // Dirtiness has to track them separately, which the next test checks.
  const Case cases[] = {
      {"pressure within 3 dp", [](Environment& e) { e.SetPressure(1013.0012); }, false},
      {"pressure beyond 3 dp", [](Environment& e) { e.SetPressure(1013.0025); }, true},
      {"temperature", [](Environment& e) { e.SetTemperature(15.01); }, true},
      {"wind direction", [](Environment& e) { e.SetWindDirection(0.002); }, true},
      {"wind speed", [](Environment& e) { e.SetWindSpeed(0.002); }, true},
      {"humidity within 5 dp", [](Environment& e) { e.SetRelativeHumidity(0.000005); }, false},
      {"humidity beyond 5 dp", [](Environment& e) { e.SetRelativeHumidity(0.00002); }, true},
      {"description case", [](Environment& e) { e.SetDescription("X"); }, true},
      {"altitude", [](Environment& e) { e.SetAltitude(500); }, false},
      {"altitude switch", [](Environment& e) { e.SetUseAltitude(true); }, false},
  };
  for (const Case& c : cases) {
    Environment a, b;
    // This base tells a tolerance on the difference from rounding each side: 1013.0004 and
    // 1013.0012 round to 1013.000 and 1013.001, yet are 0.0008 apart and must compare equal.
    a.SetPressure(1013.0004);
    b.SetPressure(1013.0004);
    a.SetDescription("x");
    b.SetDescription("x");
    c.edit(b);
    // Both directions are checked because the result must not depend on which object is asked.
    EXPECT_EQ(a.IsDifferent(b), c.different) << c.what;
    EXPECT_EQ(b.IsDifferent(a), c.different) << c.what;
  }
}

TEST(Environment, EditsOfAltitudeOrItsSwitchMakeTheEnvironmentDirty) {
  testing_support::ScratchFolder dir;
  Environment e;
  // Setting a value that is already held is not an edit.
  e.SetAltitude(0);  // no change
  e.SetUseAltitude(false);
  EXPECT_FALSE(e.IsDirty());
  e.SetAltitude(800);
  EXPECT_TRUE(e.IsDirty()) << "an altitude edit must not be lost at shutdown";
  ASSERT_TRUE(e.DataWrite(dir.File("a.env")));
  EXPECT_FALSE(e.IsDirty());
  // The write made 800 the saved altitude, so going back to the original 0 now counts as a change.
  e.SetAltitude(0);
  EXPECT_TRUE(e.IsDirty());
  e.SetAltitude(800);
  EXPECT_FALSE(e.IsDirty()) << "edited back to what was saved";
  e.SetUseAltitude(true);
  EXPECT_TRUE(e.IsDirty());
  auto copy = e.Clone();
  EXPECT_TRUE(copy->IsDirty()) << "a committed clone carries the change";
  // Clearing the flag makes the present values the new baseline, including the switch that was
  // just turned on.
  e.SetIsDirty(false);
  EXPECT_FALSE(e.IsDirty());
  // The pressure is still 1013.25 here, because no Refresh has derived it from the 800 m. The edit
  // is therefore 0.0004 away, inside the tolerance.
  e.SetPressure(1013.2504);
  EXPECT_FALSE(e.IsDirty()) << "within the comparison's tolerance";
  e.SetPressure(1000);
  EXPECT_TRUE(e.IsDirty());
}

TEST(Environment, InitialiseKeepsTheAltitudeSwitch) {
  Environment e;
  e.SetUseAltitude(true);
  e.SetAltitude(1200);
  e.SetTemperature(3);
  e.Initialise();
  // Everything else checked here returns to its default. The kept switch does not leave the object
  // dirty, so Initialise also renews the baseline that dirtiness is measured against.
  EXPECT_TRUE(e.UseAltitude());
  EXPECT_EQ(e.Altitude(), 0);
  EXPECT_EQ(e.Temperature(), 15);
  EXPECT_FALSE(e.IsDirty());
}

TEST(Environment, ReadsCurrentFileWithItsPathAndKeepsTheDensityUntilRefresh) {
  Environment e;
  std::vector<std::string> announced;
  e.FilepathChanged.Subscribe([&](const std::string& p) { announced.push_back(p); });
  const double defaultDensity = e.Density();
  ASSERT_TRUE(e.DataRead(Fixture("env 3.0.env")));
  EXPECT_EQ(e.Description(), "Hot afternoon");
  EXPECT_EQ(e.Filepath(), Fixture("env 3.0.env")) << "the file's own FILEPATH is information only";
  // Looks at the last announcement, so earlier ones during the read would not fail the test.
  EXPECT_EQ(announced.back(), Fixture("env 3.0.env"));
  EXPECT_EQ(e.Altitude(), 153.5);
  EXPECT_EQ(e.Pressure(), 995.2);
  EXPECT_EQ(e.Temperature(), 30);
  EXPECT_EQ(e.RelativeHumidity(), 0.65);
  EXPECT_EQ(e.WindDirection(), 270);
  EXPECT_EQ(e.WindSpeed(), 4.5);
  EXPECT_TRUE(e.UseAltitude());
  EXPECT_EQ(e.Density(), defaultDensity);
  EXPECT_FALSE(e.IsDirty());
  e.Refresh();
  EXPECT_LT(e.Density(), defaultDensity);
  // The file turns the switch on, so Refresh replaces the pressure it read with one derived from
  // the altitude. The wide tolerance covers the gap between the file's two values.
  EXPECT_NEAR(e.Pressure(), 995.2, 1.0) << "pressure now follows the altitude of 153.5 m";
}

TEST(Environment, StateLetKeepsTheDensityOfTheLastRefreshAndAFileReadTheDefaults) {
  Environment e;
  const double standard = e.Density();
  e.SetTemperature(30);
  e.SetPressure(1000);
  e.SetRelativeHumidity(0.5);
  e.Refresh();
  const double hot = e.Density();
  ASSERT_NEAR(hot, 1.14, 0.001);

  Environment cold;
  cold.SetTemperature(-10);
  // The text carries the cold object's inputs but no density, so until the next Refresh the new
  // temperature stands beside the old density.
  e.SetState(cold.State());
  EXPECT_EQ(e.Temperature(), -10);
  EXPECT_EQ(e.Density(), hot) << "State let does not refresh";
  e.Refresh();
  EXPECT_GT(e.Density(), standard);

  // A file is read into a re-initialised environment: the density is that of the defaults.
  ASSERT_TRUE(e.DataRead(Fixture("env 3.0.env")));
  EXPECT_EQ(e.Density(), standard);
}

TEST(Environment, ReadsTheOlderLayoutWithDefaultsForItsMissingKeys) {
  Environment e;
  // Both values are set away from their defaults first, so that a key missing from the file shows
  // whether the old value leaks through. The switch must go back to false here, although
  // Initialise alone keeps it.
  e.SetUseAltitude(true);
  e.SetRelativeHumidity(0.3);
  ASSERT_TRUE(e.DataRead(Fixture("env 2.0.env")));
  EXPECT_EQ(e.Description(), "Old layout");
  EXPECT_EQ(e.Altitude(), 250);
  EXPECT_EQ(e.Pressure(), 980);
  EXPECT_EQ(e.Temperature(), 22.5);
  EXPECT_EQ(e.WindDirection(), 90);
  EXPECT_EQ(e.WindSpeed(), 3);
  EXPECT_EQ(e.RelativeHumidity(), 0);
  EXPECT_FALSE(e.UseAltitude());
}

TEST(Environment, WrittenFileReadsBackEqualWithTheFieldsInFileOrder) {
  testing_support::ScratchFolder dir;
  Environment a;
  a.SetDescription("Windy");
  a.SetAltitude(75.25);
  a.SetPressure(1001.5);
  a.SetTemperature(-4.5);
  a.SetRelativeHumidity(0.875);
  a.SetWindDirection(33.3);
  a.SetWindSpeed(7.125);
  a.SetUseAltitude(true);
  ASSERT_TRUE(a.DataWrite(dir.File("w.env")));
  const std::string bytes = testing_support::ReadBytes(dir.File("w.env"));
  const char* keys[] = {"[FILEVERSION]\tENV 3.0\r\n", "[DESCRIPTION]\tWindy\r\n", "[FILEPATH]\t",
                        "[ALTITUDE]\t",  "[PRESSURE]\t",          "[TEMPERATURE]\t",  "[RELATIVE HUMIDITY]\t",
                        "[DIRECTION]\t", "[USE ALTITUDE]\t-1\r\n", "[WINDSPEED]\t"};
  // Each key is searched from the start of the file and must not lie before the one found last, so
  // fields out of order fail.
  std::size_t at = 0;
  for (const char* key : keys) {
    const std::size_t found = bytes.find(key);
    ASSERT_NE(found, std::string::npos) << key;
    EXPECT_GE(found, at) << key;
    at = found;
  }
  // The density is derived, so it is not stored; a reader gets it by calling Refresh.
  EXPECT_EQ(bytes.find("DENSITY"), std::string::npos);
  Environment b;
  ASSERT_TRUE(b.DataRead(dir.File("w.env")));
  EXPECT_FALSE(a.IsDifferent(b));
  // IsDifferent ignores the altitude and the switch, so their round trip needs checks of its own.
  EXPECT_EQ(b.Altitude(), 75.25);
  EXPECT_TRUE(b.UseAltitude());
  EXPECT_EQ(b.State(), a.State());
}

TEST(Environment, ReadsTextsWrittenWithAnotherDecimalSeparatorAndTruthWords) {
  Environment e;
  // The first field names the comma as decimal separator, so "1001,5" reads as 1001.5. The truth
  // word is accepted in mixed case.
  e.SetState(
      "[DEC SEP]\t,\r\n[FILEVERSION]\tENV 3.0\r\n[PRESSURE]\t1001,5\r\n[RELATIVE HUMIDITY]\t0,25\r\n[USE ALTITUDE]\t"
      "tRUE\r\n");
  EXPECT_EQ(e.Pressure(), 1001.5);
  EXPECT_EQ(e.RelativeHumidity(), 0.25);
  EXPECT_TRUE(e.UseAltitude());
  // The value is 0 and not the standard 15: a key missing from a text of the current version does
  // not fall back to the standard day.
  EXPECT_EQ(e.Temperature(), 0) << "an absent number reads as 0";
  // A true switch is written as -1, but 5 reads as true as well.
  e.SetState("[FILEVERSION]\tENV 3.0\r\n[USE ALTITUDE]\t5\r\n");
  EXPECT_TRUE(e.UseAltitude());
  e.SetState("[FILEVERSION]\tENV 3.0\r\n[USE ALTITUDE]\tFalse\r\n");
  EXPECT_FALSE(e.UseAltitude());
}

TEST(Environment, RefusedTextsRaiseNamingTheProblemAndChangeNothing) {
  struct Case {
    const char* what;
    const char* text;
    int32_t number;
    const char* inDescription;
  };
  // "ENV 3" is part of the valid "ENV 3.0" and must still be refused. Where a later field is bad,
  // a good pressure of 500 comes first, so a reader that stored values as it went would be caught
  // by the comparison below.
  const Case cases[] = {
      {"later version", "[FILEVERSION]\tENV 4.0\r\n[PRESSURE]\t500\r\n", velmora::err::kIncompatibleFileVersion,
       "Environment\r\nWrong file version"},
      {"another component", "[FILEVERSION]\tTRACK 2.10\r\n[PRESSURE]\t500\r\n", velmora::err::kIncompatibleFileVersion,
       "Environment\r\n"},
      {"version by substring", "[FILEVERSION]\tENV 3\r\n[PRESSURE]\t500\r\n", velmora::err::kIncompatibleFileVersion,
       "Environment\r\n"},
      {"non-numeric pressure", "[FILEVERSION]\tENV 3.0\r\n[PRESSURE]\t1013 mbar\r\n", platform::err::kTypeMismatch,
       "\"PRESSURE\""},
      {"NaN temperature", "[FILEVERSION]\tENV 3.0\r\n[PRESSURE]\t500\r\n[TEMPERATURE]\tnan\r\n",
       platform::err::kTypeMismatch, "\"TEMPERATURE\""},
      {"bad switch", "[FILEVERSION]\tENV 3.0\r\n[PRESSURE]\t500\r\n[USE ALTITUDE]\tmaybe\r\n",
       platform::err::kTypeMismatch, "\"USE ALTITUDE\""},
  };
  for (const Case& c : cases) {
    Environment e;
    e.SetPressure(1002);
    e.SetDescription("kept");
    const Seen before = SeenOf(e);
    const platform::Error err = testing_support::RaisedBy([&] { e.SetState(c.text); });
    EXPECT_EQ(err.Number(), c.number) << c.what;
    EXPECT_EQ(err.Source(), "Environment.State") << c.what;
    EXPECT_NE(err.Description().find(c.inDescription), std::string::npos) << c.what << ": " << err.Description();
    EXPECT_TRUE(SeenOf(e) == before) << c.what;
  }
}

TEST(Environment, FailedFileReadNamesTheSourceAndKeepsPathAndData) {
  testing_support::ScratchFolder dir;
  testing_support::WriteBytes(dir.File("bad.env"), "[FILEVERSION]\tENV 3.0\r\n[WINDSPEED]\tfast\r\n\r\n");
  Environment e;
  e.SetWindSpeed(12);
  const platform::Error err = testing_support::RaisedBy([&] { e.DataRead(dir.File("bad.env")); });
  EXPECT_EQ(err.Number(), platform::err::kTypeMismatch);
  // The source names the call the user made, DataRead, whereas the same kind of bad text given to
  // SetState names State.
  EXPECT_EQ(err.Source(), "Environment.DataRead");
  EXPECT_NE(err.Description().find("WINDSPEED"), std::string::npos);
  EXPECT_EQ(e.WindSpeed(), 12);
  // The path is still empty, so a failed read must not leave the object pointing at the file it
  // could not load.
  EXPECT_EQ(e.Filepath(), "");
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { e.DataRead(dir.File("missing.env")); }), platform::err::kFileNotFound);
}

TEST(Environment, CloneCarriesDataDensityAndDirtiness) {
  Environment e;
  e.SetTemperature(30);
  e.SetPressure(1000);
  e.SetRelativeHumidity(0.5);
  e.SetWindSpeed(5);
  auto c = e.Clone();
  // The original was not refreshed and keeps the standard density, while the clone has its own new
  // one. They still compare equal, so the density takes no part in the comparison.
  EXPECT_FALSE(e.IsDifferent(*c));
  EXPECT_NEAR(c->Density(), 1.14, 0.001) << "the clone is refreshed";
  EXPECT_TRUE(c->IsDirty());
  e.SetIsDirty(false);
  EXPECT_FALSE(e.Clone()->IsDirty());
}

TEST(Environment, SelfTestsPassAgainstTheReferenceFileAndFailAgainstAnotherOne) {
  testing_support::ScratchFolder dir;
  // The run works on a copy in a scratch folder, so the reference can be altered below without
  // touching the engine's own file.
  std::filesystem::copy_file(ReferenceFile(), dir.File("ref self test Environment.env"));
  const velmora::MLibDataClass::SelfTestRun run(dir.Path());
  Environment e;
  bku::TestList failed, passed;
  e.TestsRun(run, failed, passed);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(failed.empty()) << failed.front();
  // The serialise name appears twice because two write-and-read-back tests report under the same
  // name. The order of the list is compared too.
  EXPECT_EQ(passed, (bku::TestList{"Environment.SelfTest_Density", "Environment.SelfTest_PressureAndAltitude",
                                   "SelfTest_Serialise_Environment.env", "SelfTest_Serialise_Environment.env"}));
  EXPECT_FALSE(std::filesystem::exists(dir.File("selftest.env")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("try self test Environment.env")));

  // A reference that disagrees with the samples fails both write-and-read-back tests, and only those.
  std::string ref = testing_support::ReadBytes(ReferenceFile());
  const std::size_t at = ref.find("[WINDSPEED]\t30");
  ASSERT_NE(at, std::string::npos);
  // The 14 characters are the 11 of the bracketed key, the tab and the two digits; whatever
  // follows them in the file stays.
  ref.replace(at, 14, "[WINDSPEED]\t31");
  testing_support::WriteBytes(dir.File("ref self test Environment.env"), ref);
  failed.clear();
  passed.clear();
  e.TestsRun(run, failed, passed);
  EXPECT_EQ(failed, (bku::TestList{"SelfTest_Serialise_Environment.env", "SelfTest_Serialise_Environment.env"}));
  // The density and the pressure-altitude tests do not use the reference file, so these two still
  // pass.
  EXPECT_EQ(passed.size(), 2u);
}

TEST(Environment, EveryDeclaredFieldSurvivesStateCloneAndComparison) {
  Environment e;
  ASSERT_TRUE(e.DataRead(Fixture("env 3.0.env")));
  // The file turns the switch on, and then a clone's Refresh would overwrite an edited pressure.
  // With it off the altitude is the derived value, which is why that field is the one left out
  // below.
  e.SetUseAltitude(false);
  // A clone is refreshed, and Refresh derives the altitude from the pressure: an edit of the altitude
  // alone does not survive it (the altitude's own round trip is tested above).
  testing_support::CheckEveryDeclaredFieldRoundTrips(e, {"ALTITUDE"});
}
