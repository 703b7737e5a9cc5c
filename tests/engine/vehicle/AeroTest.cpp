// The aero module with the internal model: coefficients and forces, the offsets made by Refresh,
// the component files it reads by title, the clip warning, its file, comparison, validation, cloning
// and dirtiness.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ComponentFieldWalk.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "track/Environment.h"
#include "vehicle/Aero.h"

using namespace velmora;
using platform::Bounds;

namespace {

// Taken from __FILE__, so the data folder next to the compiled source must still be there when the
// tests run.
const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

std::string Fixture(const std::string& name) { return (kHere / "data" / "aero" / name).string(); }

// Builds a selection array the way the module holds one: bounds 0 to n, element 0 left empty, the
// names at 1 to n. Two names give bounds 0 to 2, and an empty list gives the single blank element
// 0.
platform::StringArray Names(const std::vector<std::string>& names) {
  platform::StringArray a(Bounds{0, static_cast<int32_t>(names.size())});
  for (std::size_t i = 0; i < names.size(); ++i) a(static_cast<int32_t>(i) + 1) = names[i];
  return a;
}

// The shortest text the module accepts: a text without a FILEVERSION line is refused, as
// VersionsAndFlags shows, so a test of missing fields still needs this much.
constexpr const char* kHead = "[DEC SEP]\t.\r\n[FILEVERSION]\tAERO 2.1\r\n";

// Counts the places where `part` starts. The search resumes one character further on, so
// overlapping matches count too.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Googletest builds a new fixture object for each test, so the engine state, the scratch folder
// and the run log start afresh every time. Tests that need component files copy them into the
// folder first, because Refresh looks for components by name in the engine's project folder.
class AeroTest : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  // The members are already constructed when this body runs, so the scratch folder exists although
  // it is declared after the engine. The folder has to be set before a Refresh with a pending
  // name, which would otherwise look elsewhere.
  AeroTest() {
    engine_.SetProjectFolder(project_.Path());
  }

  /// The aero fixture with its map (as "wing map.ext") and trim set (as "trims.TRM") in the project folder.
  void LoadProject(Aero& aero) {
    // The map gets a lower-case extension although Refresh builds its name with ".EXT", and the
    // trim set gets the upper-case one. Loading both therefore depends on a lookup that ignores
    // letter case and reports the path as it stands on disk.
    std::filesystem::copy_file(Fixture("map-2.0.ext"), project_.File("wing map.ext"));
    std::filesystem::copy_file(Fixture("trims-2.1.trm"), project_.File("trims.TRM"));
    std::filesystem::copy_file(Fixture("aero-2.1.aro"), project_.File("low.aro"));
    // DataRead takes only the component names and marks them pending; the Refresh after it reads
    // the two files and forms the offsets. A failed ASSERT leaves this helper only, so the calling
    // test would carry on.
    ASSERT_TRUE(aero.DataRead(project_.File("low.aro")));
    aero.Refresh();
  }

  /// The coefficients at a state without segment offsets, the record pre-filled with `fill`.
  AeroCoeffs Coeffs(Aero& aero, double front = 0, double rear = 0, double fill = 0) {
    // Pre-filling shows which fields a lookup leaves alone, such as the balance when there is no
    // downforce.
    AeroCoeffs c{fill, fill, fill, fill, fill, fill};
    aero.FindAeroCoeffs(front, rear, 50, 0, 0, 0, state_, c);
    return c;
  }

  // Holds the decimal separator at a point during the test, so that numbers such as 1.5 in the
  // fixtures and the expected texts do not depend on the machine's settings.
  testing_support::DecimalSeparatorScope dot_{'.'};
  testing_support::ScratchFolder project_;
  // All zero, with the same bounds as the state vector of the external tests. The internal model's
  // expected values here use nothing from it.
  platform::DoubleArray state_{Bounds{0, 298}};
};

}  // namespace

// Fixed downforce 2 at balance 40 splits into 0.8 front and 1.2 rear. Segment offsets are added to
// each end, then each end is multiplied by its own modifier and by the overall one, and total,
// balance and lift over drag are formed from the results. With overall modifier 0.5 and front
// modifier 2, the front gives 0.8 * 2 * 0.5 = 0.8 and the rear 1.2 * 0.5 = 0.6, so the total is
// 1.4 and the balance about 57.1.
TEST_F(AeroTest, FixedCoefficientsWithModifiersAndSegmentOffsets) {
  struct Case {
    const char* what;
    std::function<void(Aero&)> setup;
    double segCzf, segCzr, segCx;
    // The fields stand in the order Cx, Cz, CzR, CzF, Balance, LiftDrag: rear before front, unlike
    // the segment offsets above, which go front, rear, drag.
    AeroCoeffs expected;  // Balance 77 and LiftDrag 88 are the caller's values
  };
  // A new module is already set to fixed aero, so these three values are enough to define its
  // coefficients.
  const auto base = [](Aero& a) {
    a.SetFixedCz(2);
    a.SetFixedBalance(40);
    a.SetFixedCx(1);
  };
  const Case cases[] = {
      {"plain", base, 0, 0, 0, {1, 2, 1.2, 0.8, 40, 2}},
      {"modifiers",
       [&](Aero& a) {
         base(a);
         a.SetDownforceModifier(0.5);
         a.SetDownforceModifierFront(2);
       },
       0, 0, 0, {1, 1.4, 0.6, 0.8, 0.8 / 1.4 * 100, 1.4}},
      {"rear and drag modifiers",
       [&](Aero& a) {
         base(a);
         // The drag case shows the same order as downforce: (1 + 0.5) * 2 = 3, the segment offset
         // first and the modifier after it.
         a.SetDownforceModifierRear(0.5);
         a.SetDragModifier(2);
       },
       0, 0, 0.5, {3, 1.4, 0.6, 0.8, 0.8 / 1.4 * 100, 1.4 / 3}},
      {"segment offsets before the modifiers",
       [&](Aero& a) {
         base(a);
         // Front (0.8 + 0.1) * 2 = 1.8. Applying the modifier first would give 0.8 * 2 + 0.1 =
         // 1.7, so this case pins the order.
         a.SetDownforceModifierFront(2);
       },
       0.1, -0.2, 0, {1, 2.8, 1.0, 1.8, 1.8 / 2.8 * 100, 2.8}},
      {"no downforce keeps the balance", [](Aero& a) { a.SetFixedCx(1); }, 0, 0, 0, {1, 0, 0, 0, 77, 0}},
      {"no drag keeps the lift over drag",
       [](Aero& a) {
         a.SetFixedCz(2);
         a.SetFixedBalance(50);
       },
       0, 0, 0, {0, 2, 1, 1, 50, 88}},
  };
  for (const Case& c : cases) {
    Aero aero;
    aero.SetEnvironment(&engine_);
    c.setup(aero);
    aero.Refresh();
    // No case expects -1, so a coefficient that was not written shows up. 77 and 88 must survive
    // where the quotient has a zero divisor: the balance without downforce, the lift over drag
    // without drag.
    AeroCoeffs got{-1, -1, -1, -1, 77, 88};
    // The ride heights 30 and 40 have no influence with fixed aero; the expected values come from
    // the fixed numbers alone.
    aero.FindAeroCoeffs(30, 40, 50, c.segCzf, c.segCzr, c.segCx, state_, got);
    EXPECT_NEAR(got.Cx, c.expected.Cx, 1e-12) << c.what;
    EXPECT_NEAR(got.Cz, c.expected.Cz, 1e-12) << c.what;
    EXPECT_NEAR(got.CzR, c.expected.CzR, 1e-12) << c.what;
    EXPECT_NEAR(got.CzF, c.expected.CzF, 1e-12) << c.what;
    EXPECT_NEAR(got.Balance, c.expected.Balance, 1e-12) << c.what;
    EXPECT_NEAR(got.LiftDrag, c.expected.LiftDrag, 1e-12) << c.what;
  }
}

// Each force is half the density times speed squared times reference area times coefficient. With
// area 2 and speed 50, drag coefficient 1 gives 0.5 * rho * 2500 * 2 = 2500 rho, and downforce
// coefficient 3 gives 7500 rho. Drag takes the sign of the speed, downforce does not.
TEST_F(AeroTest, ForcesFromTheEnvironmentsDensity) {
  Environment environment;
  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetRefArea(2);
  const AeroCoeffs coeffs{1, 3, 2, 1, 0, 0};
  // Six different values, so that a field written by mistake, or swapped with another, can be told
  // apart afterwards.
  AeroForces forces{-1, -2, -3, -4, -5, -6};
  // The density comes from the event's environment, so without event links the call raises error
  // 91.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { aero.FindAeroForces(coeffs, 50, forces); }), 91);
  aero.SetEventLinks({&environment, nullptr, nullptr, {}});
  const double rho = environment.Density();
  // With a density of 0 every expected force below would be 0 and the comparisons would prove
  // little.
  ASSERT_GT(rho, 1);
  struct Case {
    double speed, drag, downforce;
  };
  // The standstill case runs last, so the forces of the case before it must be overwritten with 0
  // and not left standing.
  for (const Case& c : {Case{50, 2500 * rho, 7500 * rho}, Case{-50, -2500 * rho, 7500 * rho}, Case{0, 0, 0}}) {
    aero.FindAeroForces(coeffs, c.speed, forces);
    EXPECT_NEAR(forces.Fx, c.drag, 1e-9) << c.speed;
    EXPECT_NEAR(forces.Fz, c.downforce, 1e-9) << c.speed;
  }
  // Only drag and downforce are written.
  EXPECT_EQ(forces.Fy, -2);
  EXPECT_EQ(forces.Mx, -4);
  EXPECT_EQ(forces.My, -5);
  EXPECT_EQ(forces.Mz, -6);
}

// Follows the whole path from component names to coefficients: Refresh reads the map and the trim
// set, sums the offsets and stores them, and FindAeroCoeffs adds the stored sums to what the map
// or the fixed values give.
TEST_F(AeroTest, RefreshReadsTheComponentsByTitleAndFormsTheOffsets) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  LoadProject(aero);
  // The offset checks below take the wing angle as a difference: 12 - 10 = 2, so the rates add 2 *
  // 0.02 = 0.04 front, 2 * -0.01 = -0.02 rear and 2 * 0.005 = 0.01 drag. The last term of each sum
  // is the wind-tunnel offset.
  EXPECT_FALSE(aero.IsFixedAero());
  EXPECT_EQ(aero.AeroVariable().Description(), "wing map");
  EXPECT_EQ(aero.AeroVariable().Filepath(), project_.File("wing map.ext"));
  EXPECT_EQ(aero.AeroTrimSet().Filepath(), project_.File("trims.TRM"));
  EXPECT_FALSE(aero.AeroVariablePending());
  EXPECT_FALSE(aero.AeroTrimSetPending());
  // Trims "Gurney 10mm" and grid cell "FW high~RW high", front wing 12 against the map's reference 10
  // (rates CzF 0.02, CzR -0.01, Cx 0.005) and the wind-tunnel offsets.
  EXPECT_NEAR(aero.OffsetCzf(), 0.05 + 0.14 + 0.04 + 0.01, 1e-12);
  EXPECT_NEAR(aero.OffsetCzr(), 0.1 + 0.16 - 0.02 + 0.02, 1e-12);
  EXPECT_NEAR(aero.OffsetCx(), 0.01 + 0.03 + 0.01 + 0.003, 1e-12);

  // At front 40 and rear 50 mm the map gives Cz 3, Cx 1 and balance 46.
  const AeroCoeffs c = Coeffs(aero, 40, 50);
  // The map's downforce is split by its balance, 3 * 0.46 = 1.38 front and 1.62 rear. The stored
  // offsets 0.24 and 0.26 are added before the factors 1.1 and 0.95, as with fixed aero.
  EXPECT_NEAR(c.CzF, (0.24 + 1.38) * 1.1, 1e-12);
  EXPECT_NEAR(c.CzR, (0.26 + 1.62) * 0.95, 1e-12);
  EXPECT_NEAR(c.Cx, (0.053 + 1) * 1.02, 1e-12);

  // The offsets change only in Refresh, and the front-wing deltas count for fixed aero too.
  aero.SetWTOffsetCx(1);
  // Switching to fixed aero acts on the next lookup without a Refresh, whereas the new wind-tunnel
  // offset stays out until Refresh: the drag is (0.053 + 0.9) * 1.02 here and (1.05 + 0.9) * 1.02
  // after it.
  aero.SetIsFixedAero(true);
  EXPECT_NEAR(aero.OffsetCx(), 0.053, 1e-12);
  EXPECT_NEAR(Coeffs(aero, 40, 50).Cx, (0.053 + 0.9) * 1.02, 1e-12);  // fixed drag 0.9 from the file
  aero.Refresh();
  EXPECT_NEAR(aero.OffsetCx(), 0.01 + 0.03 + 0.01 + 1, 1e-12);
  EXPECT_NEAR(Coeffs(aero).Cx, (1.05 + 0.9) * 1.02, 1e-12);
}

// Refresh tries both components before it raises, so the third case gets one error that lists both
// files. The name is appended to the project folder as text, which is why the path starting with a
// slash still appears behind the folder.
TEST_F(AeroTest, ComponentFilesThatCannotBeReadAreReportedOnce) {
  struct Case {
    const char* map;
    const char* trims;
    std::string lines;
  };
  const std::string folder = project_.Path();
  const Case cases[] = {
      {"missing", "", "\tVariable Aero Data file = " + folder + "missing.EXT\r"},
      {"", "../trims", "\tAero Trim file = " + folder + "../trims.TRM\r"},
      {"sub/map", "/etc/trims",
       "\tVariable Aero Data file = " + folder + "sub/map.EXT\r\tAero Trim file = " + folder + "/etc/trims.TRM\r"},
  };
  for (const Case& c : cases) {
    Aero aero;
    aero.SetEnvironment(&engine_);
    // A mark to recognise the component by: a failed read must not have cleared it.
    aero.AeroVariable().SetDescription("kept");
    aero.SetAeroVariableComponentName(c.map);
    aero.SetAeroTrimSetComponentName(c.trims);
    const platform::Error e = testing_support::RaisedBy([&] { aero.Refresh(); });
    EXPECT_EQ(e.Number(), err::kComponentFilesUnreadable) << c.map;
    EXPECT_EQ(e.Source(), "Aero.ComponentsRead");
    EXPECT_EQ(e.Description(),
              "There were problems trying to read the following component file/s for the Aero module: \r" + c.lines +
                  "\rCheck that each file exists in the current project folder, and that it contains valid data\r");
    // A failed component stays as it was, and is not tried again until its name changes.
    if (*c.map != '\0') {
      EXPECT_EQ(aero.AeroVariable().Description(), "kept");
    }
    EXPECT_FALSE(aero.AeroVariablePending());
    // The failed read has dropped the pending mark, so a second Refresh passes without an error. A
    // caller that ignores the first error gets no second one.
    EXPECT_EQ(testing_support::ErrorNumberOf([&] { aero.Refresh(); }), 0) << c.map;
  }
}

// A name is trimmed, and "none" stands for no component. The pending mark follows a change of the
// resulting name and not the call of the setter.
TEST_F(AeroTest, NamesMarkTheirComponentPendingOnlyWhenTheyChange) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  EXPECT_FALSE(aero.AeroVariablePending());
  // " none" becomes the empty name, which a new module already has, so nothing changes and nothing
  // is pending. Further down the same word replaces "trims", and that is a change.
  aero.SetAeroVariableComponentName(" none");
  EXPECT_EQ(aero.AeroVariableComponentName(), "");
  EXPECT_FALSE(aero.AeroVariablePending());
  aero.SetAeroTrimSetComponentName("trims");
  EXPECT_TRUE(aero.AeroTrimSetPending());
  // Clears the mark by hand so that the next call can show that setting the same name again does
  // not bring it back.
  aero.SetAeroTrimSetPending(false);
  aero.SetAeroTrimSetComponentName("trims");
  EXPECT_FALSE(aero.AeroTrimSetPending());
  aero.SetAeroTrimSetComponentName("none");
  EXPECT_EQ(aero.AeroTrimSetComponentName(), "");
  EXPECT_TRUE(aero.AeroTrimSetPending());
  // An emptied name resets its component at the next Refresh.
  aero.AeroTrimSet().SetDescription("old");
  aero.Refresh();
  EXPECT_EQ(aero.AeroTrimSet().Description(), "");
}

// The older map is stored under the ordinary name and extension, so Refresh has only the content
// to tell the two formats apart.
TEST_F(AeroTest, AFirstGenerationMapNamedByTheAeroFileIsImported) {
  std::filesystem::copy_file(Fixture("map-first-generation.txt"), project_.File("old map.EXT"));
  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetIsFixedAero(false);
  aero.SetAeroVariableComponentName("old map");
  aero.Refresh();
  EXPECT_EQ(aero.AeroVariable().FrontWingAngleRef(), 10);
  EXPECT_EQ(aero.AeroVariable().AeroDataTables()(2, 3, 2), 1.05);
}

// A lookup outside the map's ride heights is clamped and logs a warning, but only the first one
// after each Refresh does so. Otherwise a run with many lookups would fill its log with the same
// line.
TEST_F(AeroTest, ClipWarningIsLoggedOncePerRefresh) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  LoadProject(aero);
  // Outside a run the log is not open: a clamped lookup must not raise.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { Coeffs(aero, 10, 50); }), 0);
  // Makes the warning available again, so that the clamped lookup above has no influence on the
  // counts that follow.
  aero.Refresh();
  bku::CLog& log = engine_.RunLog();
  log.Initialise(project_.File("log.txt"), 50000, false, false, platform::Variant("run"));
  log.StartLogging();
  const std::string warning = "* Warning: " + std::string(Aero::kClipWarning);
  Coeffs(aero, 30, 50);  // inside: no warning
  EXPECT_EQ(Count(log.Text(), warning), 0u);
  // The front height is too low here and the rear height too high in the next call; the two share
  // one warning.
  Coeffs(aero, 10, 50);
  Coeffs(aero, 30, 90);
  EXPECT_EQ(Count(log.Text(), warning), 1u);
  aero.Refresh();
  Coeffs(aero, 30, 90);
  EXPECT_EQ(Count(log.Text(), warning), 2u);
}

// Pins the text of an untouched module field by field. True is written as -1, and the modifiers
// are held as factors but written as percentages, so 1 becomes 100. The grid selections are
// written from element 0 and the list selections from element 1, hence a grid item line even with
// a count of 0.
TEST_F(AeroTest, NewModuleWritesItsDefaults) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  const std::string s = aero.State();
  EXPECT_NE(s.find("[FILEVERSION]\tAERO 2.1\r\n[DESCRIPTION]\t\r\n[FILEPATH]\t\r\n[AEROMAP]\t\r\n[FIXEDAERO]\t-1\r\n"
                   "[CL]\t0\r\n[CD]\t0\r\n[PCF]\t0\r\n[REFAREA]\t0\r\n[CL MOD]\t100\r\n[CLF MOD]\t100\r\n"
                   "[CLR MOD]\t100\r\n[CD MOD]\t100\r\n[CLF WT OFFSET]\t0\r\n[CLR WT OFFSET]\t0\r\n"
                   "[CD WT OFFSET]\t0\r\n[FW ANGLE]\t0\r\n[TRIM FILE]\t\r\n[TRIM ITEMS]\t0\r\n"
                   "[TRIM GRID ITEMS COUNT]\t0\r\n[TRIM GRID ITEM  0]\t\r\n"),
            std::string::npos)
      << s;
}

// The value read for a missing field is not the value of a new module: fixed downforce, drag and
// reference area become 1 instead of 0, while the two overall modifiers become 0 instead of 1. A
// text without the modifier lines is therefore accepted by SetState but fails IsValid.
TEST_F(AeroTest, MissingFieldsTakeTheirReadDefaults) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetState(kHead);
  EXPECT_TRUE(aero.IsFixedAero());
  EXPECT_EQ(aero.FixedCz(), 1);
  EXPECT_EQ(aero.FixedCx(), 1);
  EXPECT_EQ(aero.FixedBalance(), 50);
  EXPECT_EQ(aero.RefArea(), 1);
  EXPECT_EQ(aero.DownforceModifierFront(), 1);
  EXPECT_EQ(aero.DownforceModifierRear(), 1);
  EXPECT_EQ(aero.DownforceModifier(), 0);
  EXPECT_EQ(aero.DragModifier(), 0);
  EXPECT_EQ(aero.AeroTrimListSelections().UBound(), 0);
  std::string status;
  EXPECT_FALSE(aero.IsValid(status));
  EXPECT_EQ(status,
            "Aero Data\r\n----------------\r\n* Drag modifier must not equal 0\r\n"
            "* Downforce modifier must not equal 0\r\n");
}

// Versions 2.0 and 2.1 of the aero text are accepted; a later one, another module's text and a
// text without a version are refused. The flag takes numbers and the words true and false in
// either case, and any other word is a type mismatch.
TEST_F(AeroTest, VersionsAndFlags) {
  struct Case {
    std::string text;
    int32_t number;
    bool fixed;
  };
  const Case cases[] = {
      {"[FILEVERSION]\tAERO 2.0\r\n[FIXEDAERO]\t0\r\n", 0, false},
      {"[FILEVERSION]\tAERO 2.1\r\n[FIXEDAERO]\tFalse\r\n", 0, false},
      {"[FILEVERSION]\tAERO 2.1\r\n[FIXEDAERO]\t1\r\n", 0, true},
      {"[FILEVERSION]\tAERO 2.1\r\n[FIXEDAERO]\ttrue\r\n", 0, true},
      {"[FILEVERSION]\tAERO 2.1\r\n[FIXEDAERO]\tmaybe\r\n", platform::err::kTypeMismatch, true},
      {"[FILEVERSION]\tAERO 3.0\r\n", err::kIncompatibleFileVersion, true},
      {"[FILEVERSION]\tTRIM 2.1\r\n", err::kIncompatibleFileVersion, true},
      {"[CL]\t3\r\n", err::kIncompatibleFileVersion, true},
  };
  for (const Case& c : cases) {
    Aero aero;
    aero.SetEnvironment(&engine_);
    // 7 is neither the value of a new module nor the read default 1, so it shows that a refused
    // text changed nothing. The flag expected in those cases is likewise the new module's own
    // true.
    aero.SetFixedCz(7);
    const testing_support::Raised e = testing_support::Catch([&] { aero.SetState("[DEC SEP]\t.\r\n" + c.text); });
    EXPECT_EQ(e.number, c.number) << c.text;
    EXPECT_EQ(aero.IsFixedAero(), c.fixed) << c.text;
    if (e.number != 0) {
      EXPECT_EQ(aero.FixedCz(), 7) << "a refused text changes nothing";
      // The module's State let reports its errors as those of its file read.
      EXPECT_EQ(e.source, "Aero.DataRead") << c.text;
    }
  }
  // A trim text under an aero file name: the version line decides what is accepted, not the
  // extension.
  testing_support::WriteBytes(project_.File("trim.aro"), "[DEC SEP]\t.\r\n[FILEVERSION]\tTRIM 2.1\r\n");
  Aero aero;
  aero.SetEnvironment(&engine_);
  const platform::Error e = testing_support::RaisedBy([&] { aero.DataRead(project_.File("trim.aro")); });
  EXPECT_EQ(e.Source(), "Aero.DataRead");
  // rfind with position 0 tests only the beginning, so the description has to start with the
  // module's name.
  EXPECT_EQ(e.Description().rfind("Aero\r\n", 0), 0u);
  const platform::Error missing = testing_support::RaisedBy([&] { aero.DataRead(project_.File("none.aro")); });
  EXPECT_EQ(missing.Number(), platform::err::kFileNotFound);
  EXPECT_EQ(missing.Source(), "Aero.DataRead");
}

// Modifiers are written as percentages and read back as factors, 1.5 to 150 to 1.5. Both selection
// counts are the highest index: one grid selection gives count 1 but two item lines, because the
// blank element 0 is written too.
TEST_F(AeroTest, FileRoundTripOfSelectionsAndModifiers) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetAeroTrimListSelections(Names({"Gurney 10mm", "Flick"}));
  aero.SetAeroTrimGridSelections(Names({"FW low~RW high"}));
  // Passes the selections once through the module's own text, so the text checked below comes from
  // arrays that were read and not from those set directly.
  aero.SetState(aero.State());
  aero.SetDownforceModifier(1.5);
  const std::string s = aero.State();
  EXPECT_NE(s.find("[CL MOD]\t150\r\n"), std::string::npos);
  EXPECT_NE(s.find("[TRIM ITEMS]\t2\r\n[TRIM ITEM 1]\tGurney 10mm\r\n[TRIM ITEM 2]\tFlick\r\n"), std::string::npos);
  EXPECT_NE(s.find("[TRIM GRID ITEMS COUNT]\t1\r\n[TRIM GRID ITEM  0]\t\r\n[TRIM GRID ITEM  1]\tFW low~RW high\r\n"),
            std::string::npos);
  Aero back;
  back.SetEnvironment(&engine_);
  back.SetState(s);
  EXPECT_EQ(back.DownforceModifier(), 1.5);
  const platform::StringArray list = back.AeroTrimListSelections();
  ASSERT_EQ(list.LBound(), 0);
  ASSERT_EQ(list.UBound(), 2);
  EXPECT_EQ(list(0), "");
  EXPECT_EQ(list(2), "Flick");
  EXPECT_EQ(back.AeroTrimGridSelections()(1), "FW low~RW high");
  EXPECT_FALSE(back.IsDifferent(aero));
}

// After a read the module's path is the file it was read from, whatever path the text itself
// carries, and it is announced once. The components are only marked pending, since DataRead leaves
// their files to Refresh.
TEST_F(AeroTest, TheOlderAndTheCurrentFileReadAlikeAndTheirPathFieldIsInformation) {
  Aero current;
  current.SetEnvironment(&engine_);
  std::vector<std::string> announced;
  current.FilepathChanged.Subscribe([&](const std::string& p) { announced.push_back(p); });
  ASSERT_TRUE(current.DataRead(Fixture("aero-2.1.aro")));
  EXPECT_EQ(current.Filepath(), Fixture("aero-2.1.aro"));
  EXPECT_EQ(announced, std::vector<std::string>{Fixture("aero-2.1.aro")});
  EXPECT_EQ(current.Description(), "low downforce");
  EXPECT_EQ(current.AeroVariableComponentName(), "wing map");
  EXPECT_EQ(current.AeroTrimSetComponentName(), "trims");
  EXPECT_EQ(current.FixedBalance(), 45);
  EXPECT_EQ(current.DragModifier(), 1.02);
  EXPECT_EQ(current.FrontWingAngle(), 12);
  EXPECT_EQ(current.AeroTrimGridSelections()(1), "FW high~RW high");
  EXPECT_TRUE(current.AeroVariablePending());
  EXPECT_FALSE(current.IsDirty());
  Aero older;
  older.SetEnvironment(&engine_);
  ASSERT_TRUE(older.DataRead(Fixture("aero-2.0.aro")));
  // Holds although the two were read from different files, because the path is not compared.
  EXPECT_FALSE(older.IsDifferent(current));
}

// Reading an aero file, of either version, that names the components the module already holds as read
// from their files leaves nothing pending; a file naming another component, or a component edited since
// its read, is read again.
TEST_F(AeroTest, ReadingAFileThatChangesNothingLeavesNothingPending) {
  std::filesystem::copy_file(Fixture("map-2.0.ext"), project_.File("wing map.ext"));
  std::filesystem::copy_file(Fixture("trims-2.1.trm"), project_.File("trims.TRM"));
  for (const char* file : {"aero-2.0.aro", "aero-2.1.aro"}) {
    SCOPED_TRACE(file);
    Aero aero;
    aero.SetEnvironment(&engine_);
    ASSERT_TRUE(aero.DataRead(Fixture(file)));
    EXPECT_TRUE(aero.AeroVariablePending()) << "a new module reads its components";
    aero.Refresh();
    // The checks below need a map that really came from its file; with a failed load they would
    // test something else.
    ASSERT_EQ(aero.AeroVariable().Filepath(), project_.File("wing map.ext"));
    // The second round starts after a Refresh that had nothing to read, which must not have
    // disturbed what the module knows about its components.
    for (int n = 0; n < 2; ++n) {
      ASSERT_TRUE(aero.DataRead(Fixture(file)));
      EXPECT_FALSE(aero.AeroVariablePending());
      EXPECT_FALSE(aero.AeroTrimSetPending());
      aero.Refresh();
    }
    // Only the edited component may become pending; the map, unedited and still of the same name,
    // must not be read again with it.
    aero.AeroTrimSet().SetIsDirty(true);
    ASSERT_TRUE(aero.DataRead(Fixture(file)));
    EXPECT_TRUE(aero.AeroTrimSetPending()) << "an edited component is read again";
    EXPECT_FALSE(aero.AeroVariablePending());
    aero.Refresh();
    aero.SetAeroVariableComponentName("other map");
    // Drops the mark that the new name has just set. If the map is pending after the read, this
    // comes from the file's name differing from "other map".
    aero.SetAeroVariablePending(false);
    ASSERT_TRUE(aero.DataRead(Fixture(file)));
    EXPECT_TRUE(aero.AeroVariablePending()) << "a changed name is read";
  }
}

// SetState and DataRead treat unsaved component edits differently. SetState marks a component only
// when its name changes, so an editor can commit the module without losing an edited map; DataRead
// also marks an edited component, and the next Refresh replaces the edit with the file's data.
TEST_F(AeroTest, AStateLetKeepsComponentsWhoseNamesStayAndAFileReadRenewsThem) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  LoadProject(aero);
  // A component edited in memory and not yet saved (as an editor commits it).
  aero.AeroVariable().SetFrontWingAngleRef(0);
  aero.AeroVariable().SetIsDirty(true);
  // Committing an edit of the module itself: the same component names, another description.
  auto edited = aero.Clone();
  edited->SetDescription("edited");
  aero.SetState(edited->State());
  EXPECT_FALSE(aero.AeroVariablePending());
  aero.Refresh();
  EXPECT_EQ(aero.Description(), "edited");
  EXPECT_EQ(aero.AeroVariable().FrontWingAngleRef(), 0) << "the unsaved map must survive";
  // A changed name reads that component only.
  edited->SetAeroTrimSetComponentName("");
  // The clone's trim name is now empty while the module's is "trims"; the map name is the same in
  // both, so its edit is still kept.
  aero.SetState(edited->State());
  EXPECT_TRUE(aero.AeroTrimSetPending());
  EXPECT_FALSE(aero.AeroVariablePending());
  // Reading the aero file again reads its components again.
  ASSERT_TRUE(aero.DataRead(project_.File("low.aro")));
  aero.Refresh();
  EXPECT_EQ(aero.AeroVariable().FrontWingAngleRef(), 10);
  EXPECT_EQ(aero.AeroTrimSet().TrimListCount(), 2);
}

// Every change is made to a module read from the same file as the reference, so the verdict
// depends on that field alone. Balance, front wing angle and reference area are compared to 1e-3,
// the coefficients to 1e-5: 45.0009 equals 45 and 45.002 does not, while 0.90002 already differs
// from 0.9.
TEST_F(AeroTest, ComparisonOfEachFieldAndItsTolerance) {
  struct Case {
    const char* what;
    std::function<void(Aero&)> change;
    bool differs;
  };
  const Case cases[] = {
      {"trim file", [](Aero& a) { a.SetAeroTrimSetComponentName("other"); }, true},
      {"list selection", [](Aero& a) { a.SetAeroTrimListSelections(Names({"Flick"})); }, true},
      {"list selection count", [](Aero& a) { a.SetAeroTrimListSelections(Names({"Gurney 10mm", "x"})); }, true},
      {"grid selection", [](Aero& a) { a.SetAeroTrimGridSelections(Names({"FW low~RW low"})); }, true},
      {"element 0 of the selections",
       [](Aero& a) {
         // The get returns a copy, so the altered array has to be set again to reach the module.
         platform::StringArray s = a.AeroTrimGridSelections();
         s(0) = "ignored";
         a.SetAeroTrimGridSelections(s);
       },
       false},
      {"map", [](Aero& a) { a.SetAeroVariableComponentName("other"); }, true},
      {"description", [](Aero& a) { a.SetDescription("x"); }, true},
      {"balance within 1e-3", [](Aero& a) { a.SetFixedBalance(45.0009); }, false},
      {"balance beyond 1e-3", [](Aero& a) { a.SetFixedBalance(45.002); }, true},
      {"fixed drag beyond 1e-5", [](Aero& a) { a.SetFixedCx(0.90002); }, true},
      {"fixed downforce within 1e-5", [](Aero& a) { a.SetFixedCz(2.500009); }, false},
      {"fixed downforce", [](Aero& a) { a.SetFixedCz(2.6); }, true},
      {"drag modifier", [](Aero& a) { a.SetDragModifier(1); }, true},
      {"front wing within 1e-3", [](Aero& a) { a.SetFrontWingAngle(12.0009); }, false},
      {"front wing", [](Aero& a) { a.SetFrontWingAngle(13); }, true},
      {"downforce modifier", [](Aero& a) { a.SetDownforceModifier(1.1); }, true},
      {"front modifier", [](Aero& a) { a.SetDownforceModifierFront(1); }, true},
      {"rear modifier", [](Aero& a) { a.SetDownforceModifierRear(1); }, true},
      {"fixed aero", [](Aero& a) { a.SetIsFixedAero(true); }, true},
      {"reference area within 1e-3", [](Aero& a) { a.SetRefArea(1.5009); }, false},
      {"reference area", [](Aero& a) { a.SetRefArea(1.6); }, true},
      {"drag offset", [](Aero& a) { a.SetWTOffsetCx(0.00302); }, true},
      {"front offset", [](Aero& a) { a.SetWTOffsetCzf(0); }, true},
      {"rear offset", [](Aero& a) { a.SetWTOffsetCzr(0); }, true},
      {"a component's data", [](Aero& a) { a.AeroVariable().SetDescription("changed"); }, false},
  };
  Aero reference;
  reference.SetEnvironment(&engine_);
  reference.DataRead(Fixture("aero-2.1.aro"));
  for (const Case& c : cases) {
    Aero changed;
    changed.SetEnvironment(&engine_);
    ASSERT_TRUE(changed.DataRead(Fixture("aero-2.1.aro")));
    c.change(changed);
    EXPECT_EQ(changed.IsDifferent(reference), c.differs) << c.what;
    // Dirtiness gives the same verdict as the comparison, tolerances included: a change too small
    // to count as a difference does not make the module dirty. An edit inside a component does not
    // either, as the component keeps its own state.
    EXPECT_EQ(changed.IsDirty(), c.differs) << c.what;
  }
  // The file path takes no part.
  Aero copy;
  copy.SetEnvironment(&engine_);
  copy.SetState(reference.State());
  // Writing gives the copy a path of its own, which the comparison has to ignore.
  ASSERT_TRUE(copy.DataWrite(project_.File("copy.aro")));
  EXPECT_NE(copy.Filepath(), reference.Filepath());
  EXPECT_FALSE(copy.IsDifferent(reference));
}

// IsValid collects every problem under one heading instead of stopping at the first, and leaves
// the caller's text alone when there is none. The case asking for the external model is different:
// it reports that line only, although area and drag are still 0.
TEST_F(AeroTest, ValidationMessages) {
  struct Case {
    const char* what;
    std::function<void(Aero&)> setup;
    std::string lines;  // "" when valid
  };
  const std::string trimBlock = "This can happen if the Aero Trim file has been edited since the selection was made.\r\n";
  // The least a fixed-aero module needs: an area and a drag above 0. Downforce may stay 0.
  const auto valid = [](Aero& a) {
    a.SetRefArea(1.2);
    a.SetFixedCx(0.8);
  };
  const Case cases[] = {
      {"a new module", [](Aero&) {}, "* Ref area must be greater than  0\r\n* Drag coeff must be greater than  0\r\n"},
      {"valid fixed aero", valid, ""},
      {"modifiers at -1",
       [&](Aero& a) {
         valid(a);
         // -1 itself is refused, so the limit is exclusive; the -2 below lies beyond it.
         a.SetDragModifier(-1);
         a.SetDownforceModifier(-2);
       },
       "* Drag modifier must be greater than -1\r\n* Downforce modifier must be greater than -1\r\n"},
      {"variable aero without a map",
       [&](Aero& a) {
         valid(a);
         a.SetIsFixedAero(false);
         // The fixed drag of 0 must bring no message of its own, because it is not used with
         // variable aero.
         a.SetFixedCx(0);
       },
       "* Aero data is set to Variable but no data file is selected\r\n"},
      {"a map named with the letters of none",
       [&](Aero& a) {
         valid(a);
         a.SetIsFixedAero(false);
         // Only the whole word "none" means no map. The name alone satisfies the check: no such
         // file exists here, and IsValid does not look for it.
         a.SetAeroVariableComponentName("nonesuch");
       },
       ""},
      {"trims that are not in the trim set",
       [&](Aero& a) {
         valid(a);
         // "Flick" is in the trim set and must not be listed. In the grid selections below, the
         // second name differs from a valid one only by "-" in place of "~", so the names have to
         // match exactly.
         a.SetAeroTrimListSelections(Names({"Flick", "Gone"}));
         a.SetAeroTrimGridSelections(Names({"FW low~RW low", "FW low-RW low"}));
       },
       "* The following Trim items were selected but could not be found in the Aero Trim file:\r\n\r\n\tGone\r\n\r\n" +
           trimBlock +
           "* The following Trim grid items were selected but could not be found in the Aero Trim file:\r\n\r\n\tFW "
           "low-RW low\r\n\r\n" +
           trimBlock},
      {"the event asks for the external model that is not available",
       [](Aero& a) { a.SetEventLinks({nullptr, nullptr, nullptr, [] { return true; }}); },
       "* External Aero module is not available\r\n"},
  };
  for (const Case& c : cases) {
    Aero aero;
    aero.SetEnvironment(&engine_);
    // Reads the trim set directly, so the selections can be checked without a project folder or a
    // Refresh.
    aero.AeroTrimSet().DataRead(Fixture("trims-2.1.trm"));
    c.setup(aero);
    std::string status = "as passed";
    EXPECT_EQ(aero.IsValid(status), c.lines.empty()) << c.what;
    EXPECT_EQ(status, c.lines.empty() ? "as passed" : "Aero Data\r\n----------------\r\n" + c.lines) << c.what;
  }
}

// The copy gets component objects of its own with the same data, the stored offsets and the dirty
// mark, so it gives equal coefficients without a Refresh. The event links are copied as pointers:
// both modules refer to the same environment, which must outlive their use of it.
TEST_F(AeroTest, CloneCarriesTheComponentsAndCloneAllIsTheSame) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  LoadProject(aero);
  Environment environment;
  aero.SetEventLinks({&environment, nullptr, nullptr, {}});
  aero.SetIsDirty(true);
  const std::unique_ptr<Aero> copies[] = {aero.Clone(), aero.CloneAll()};
  for (const auto& copy : copies) {
    EXPECT_FALSE(copy->IsDifferent(aero));
    EXPECT_TRUE(copy->IsDirty());
    EXPECT_FALSE(copy->AltAeroUse());
    EXPECT_NE(&copy->AeroVariable(), &aero.AeroVariable());
    EXPECT_FALSE(copy->AeroVariable().IsDifferent(aero.AeroVariable()));
    EXPECT_FALSE(copy->AeroTrimSet().IsDifferent(aero.AeroTrimSet()));
    EXPECT_EQ(copy->OffsetCzf(), aero.OffsetCzf());
    const AeroCoeffs a = Coeffs(aero, 35, 60);
    const AeroCoeffs b = Coeffs(*copy, 35, 60);
    EXPECT_EQ(a.CzF, b.CzF);
    EXPECT_EQ(a.Cx, b.Cx);
    EXPECT_EQ(copy->EventLinks().environment, &environment);
  }
  // A pending component is read into the copy, as the module itself would read it.
  std::filesystem::copy_file(Fixture("trims-2.0.trm"), project_.File("old.trm"));
  // Changing the name without a Refresh leaves the trim set pending in the original. Clone reads
  // the file for the copy only, so the original keeps its old trim set and its mark.
  aero.SetAeroTrimSetComponentName("old");
  auto copy = aero.Clone();
  EXPECT_EQ(copy->AeroTrimSet().Description(), "old trims");
  EXPECT_TRUE(aero.AeroTrimSetPending());
}

// The names are appended to the caller's text in the order module, map, trim set, so a caller can
// gather several modules in one list and has to empty it when starting anew.
TEST_F(AeroTest, IsDirtyAllListsWhatHasUnsavedChanges) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  LoadProject(aero);
  aero.SetIsDirty(false);
  std::string list;
  aero.IsDirtyAll(list);
  EXPECT_EQ(list, "");
  // The setters alone are enough to make the components dirty; nothing marks them by hand here.
  aero.AeroVariable().SetFrontWingCxRate(1);
  aero.AeroTrimSet().SetDescription("edited");
  aero.IsDirtyAll(list);
  EXPECT_EQ(list, "Aero Variable Component\r\nAero Trim Component\r\n");
  list = "before\r\n";
  // This switch does two things to the list: it makes the module itself dirty and takes the map,
  // which still has its edit, out of it.
  aero.SetIsFixedAero(true);  // the map of fixed aero is not listed
  aero.IsDirtyAll(list);
  EXPECT_EQ(list, "before\r\nAero Module\r\nAero Trim Component\r\n");
}

// An array that was never dimensioned and one with two dimensions are both refused, and the error
// names the property that was being set.
TEST_F(AeroTest, SelectionLetsNeedBounds) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  const platform::Error e = testing_support::RaisedBy([&] { aero.SetAeroTrimListSelections(platform::StringArray()); });
  EXPECT_EQ(e.Number(), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(e.Source(), "Aero.AeroTrimListSelections");
  const platform::Error g = testing_support::RaisedBy(
      [&] { aero.SetAeroTrimGridSelections(platform::StringArray(Bounds{0, 1}, Bounds{0, 1})); });
  EXPECT_EQ(g.Source(), "Aero.AeroTrimGridSelections");
  // A list indexed from 1 is kept at its own indices, with element 0 added.
  platform::StringArray fromOne(Bounds{1, 2});
  fromOne(1) = "a";
  fromOne(2) = "b";
  aero.SetAeroTrimGridSelections(fromOne);
  EXPECT_EQ(aero.AeroTrimGridSelections().LBound(), 0);
  EXPECT_NE(aero.State().find("[TRIM GRID ITEM  0]\t\r\n[TRIM GRID ITEM  1]\ta\r\n[TRIM GRID ITEM  2]\tb\r\n"),
            std::string::npos);
  // The gets return copies.
  aero.AeroTrimGridSelections()(1) = "changed";
  EXPECT_EQ(aero.AeroTrimGridSelections()(1), "a");
}

// The project is loaded first so that the walk over the fields starts from a module with component
// names, selections and offsets instead of blanks.
TEST_F(AeroTest, EveryDeclaredFieldRoundTrips) {
  Aero aero;
  aero.SetEnvironment(&engine_);
  LoadProject(aero);
  testing_support::CheckEveryDeclaredFieldRoundTrips(aero);
}

// Puts one bad value at a time into a good file. The whole read has to fail, with a message that
// names the field and the file, and the module must stay as it was even when the fields before the
// bad one were fine. A line break inside a text value is refused as well.
TEST_F(AeroTest, FieldsThatAreNotOfTheirKindAreRefusedNamingFieldAndFile) {
  const std::string text = testing_support::ReadBytes(Fixture("aero-2.1.aro"));
  struct Case {
    const char* line;
    const char* replacement;
    int32_t number;
    const char* named;
  };
  const Case cases[] = {
      // A number that is no number was read as 0 before; now it is refused like every other.
      {"[CL]\t2.5", "[CL]\thigh", platform::err::kTypeMismatch, "\"CL\" holds \"high\", which is not a number"},
      {"[CD MOD]\t102", "[CD MOD]\t102%", platform::err::kTypeMismatch, "\"CD MOD\""},
      {"[TRIM ITEMS]\t1", "[TRIM ITEMS]\tone", platform::err::kTypeMismatch, "\"TRIM ITEMS\""},
      {"[AEROMAP]\twing map", "[AEROMAP]\twing\r\nmap", platform::err::kTypeMismatch, "\"AEROMAP\""},
      {"[TRIM ITEM 1]\tGurney 10mm", "[TRIM ITEM 1]\tGurney\r\n10mm", platform::err::kTypeMismatch, "\"TRIM ITEM 1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    std::string bad = text;
    // The line must occur in the fixture as written in the case: if it is not found, replace
    // throws std::out_of_range and the test fails there.
    bad.replace(bad.find(c.line), std::string(c.line).size(), c.replacement);
    testing_support::WriteBytes(project_.File("bad.aro"), bad);
    Aero aero;
    aero.SetEnvironment(&engine_);
    // The fixture holds 2.5, so a value still at 7 shows that the good fields were not taken
    // either.
    aero.SetFixedCz(7);
    const platform::Error e = testing_support::RaisedBy([&] { aero.DataRead(project_.File("bad.aro")); });
    EXPECT_EQ(e.Number(), c.number);
    EXPECT_EQ(e.Source(), "Aero.DataRead");
    EXPECT_NE(e.Description().find(c.named), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find(project_.File("bad.aro")), std::string::npos) << e.Description();
    EXPECT_EQ(aero.FixedCz(), 7);
    EXPECT_FALSE(aero.AeroVariablePending()) << "nothing of the file was taken";
  }
}

// A count is checked against the length of the text, so a few bytes cannot ask for ten million
// elements. The second half is the counterpart: 3000 selections that are really in the text must
// pass the same check.
TEST_F(AeroTest, SelectionCountsBeyondWhatTheFileCanHoldAreRefused) {
  for (const char* file : {"aero-trim-items-ten-million.aro", "aero-grid-items-ten-million.aro"}) {
    Aero aero;
    aero.SetEnvironment(&engine_);
    aero.SetDescription("kept");
    const platform::Error e = testing_support::RaisedBy([&] { aero.DataRead(Fixture(file)); });
    EXPECT_EQ(e.Number(), platform::err::kSubscriptOutOfRange) << file;
    EXPECT_NE(e.Description().find("holds the count 10000000, more than the text can hold"), std::string::npos)
        << e.Description();
    EXPECT_EQ(aero.Description(), "kept") << file;
  }
  // Many selections read back whole.
  constexpr int32_t kSelections = 3000;
  std::vector<std::string> list, grid;
  for (int32_t i = 1; i <= kSelections; ++i) {
    list.push_back("trim " + std::to_string(i));
    // Both halves vary, the rear counting down, so a lost or shifted element changes the
    // comparison. The last name is "front 3000~rear 0".
    grid.push_back("front " + std::to_string(i) + "~rear " + std::to_string(kSelections - i));
  }
  Aero many;
  many.SetEnvironment(&engine_);
  many.SetAeroTrimListSelections(Names(list));
  many.SetAeroTrimGridSelections(Names(grid));
  Aero back;
  back.SetEnvironment(&engine_);
  back.SetState(many.State());
  EXPECT_FALSE(back.IsDifferent(many));
  // Names start at index 1, so index and number agree; a shift by one would show here as "trim
  // 2998" or "trim 3000".
  EXPECT_EQ(back.AeroTrimListSelections()(2999), "trim 2999");
  EXPECT_EQ(back.AeroTrimGridSelections()(kSelections), "front 3000~rear 0");
}
