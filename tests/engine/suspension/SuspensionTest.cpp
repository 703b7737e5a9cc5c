// The suspension data module: defaults, position and unit rules of its properties, component names
// and their pending-read flags, the component read from the project folder and the refresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspSteering.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"

using testing_support::Catch;
using testing_support::Raised;

using velmora::Suspension;

namespace {

// Data files are found beside this source file, so the tests don't depend on the working
// directory.
std::string DataFile(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

// An engine state of its own whose project folder is a scratch folder.
class ProjectFolder {
public:
  ProjectFolder() { engine_.SetProjectFolder(dir_.Path()); }
  /// The engine state, which the components the test reads in the folder are wired with.
  testing_support::TestEngine& Engine() noexcept { return engine_; }
  std::string File(const std::string& name) const { return dir_.File(name); }
  // The copy gets a name of the test's choosing, which lets a test decide the title and the letter
  // case of the extension. An existing target makes copy_file throw, so a name can be used once
  // per folder.
  void Copy(const std::string& data, const std::string& name) const {
    std::filesystem::copy_file(DataFile(data), dir_.File(name));
  }

private:
  testing_support::TestEngine engine_;
  testing_support::ScratchFolder dir_;
};

}  // namespace

TEST(Suspension, NewSuspensionIsFixedWithUnitRatiosOnTheAxles) {
  Suspension s;
  EXPECT_STREQ(s.Name(), "Suspension");
  EXPECT_TRUE(s.IsFixedCharacteristics());
  EXPECT_EQ(s.RackRatio(), 1);
  // Positions 1 and 2 are the axles and 4 to 7 the corners; 3 is no strut position. An axle's
  // fixed ratio starts at 1 but a corner's at 0, so a corner needs a ratio entered before a fixed
  // setup can use it.
  for (int32_t p : {1, 2}) {
    EXPECT_EQ(s.VelocityRatioFixed(p), 1);
    EXPECT_EQ(s.ARBTorsionalRate(p), 0);
    EXPECT_EQ(s.ARBRatio(p), 0);
    EXPECT_EQ(s.ARBName(p), "");
    EXPECT_EQ(s.DroopGapCentre(p), 0);
  }
  for (int32_t p = 4; p <= 7; ++p) {
    EXPECT_EQ(s.VelocityRatioFixed(p), 0);
    EXPECT_EQ(s.BumpTravel(p), 0);
    EXPECT_EQ(s.SpringRate(p), 0);
    EXPECT_EQ(s.CamberSetup(p), 0);
    EXPECT_EQ(s.SuspVariableComponentName(p), "");
    EXPECT_EQ(s.BumpRubberComponentName(p), "");
    EXPECT_EQ(s.Strut(p).Position(), p);
    EXPECT_STREQ(s.SuspVariable(p).Name(), ("SuspVariable " + std::string(p == 4 ? "FL" : p == 5 ? "FR" : p == 6 ? "RL" : "RR")).c_str());
  }
  EXPECT_EQ(s.SuspInventoryComponentName(), "");
  EXPECT_FALSE(s.HasSuspInventory());
  EXPECT_EQ(s.AntiDiveFixed(), 0);
  EXPECT_STREQ(s.BumpRubber(velmora::ePosF).Name(), "F BumpRubber");
}

TEST(Suspension, EachPropertyTakesOnlyItsPositions) {
  Suspension s;
  // Ride height is entered at three corners only. The setup build lays a plane through them and
  // derives position 7 from it: 30, 34 and 40 mm on equal tracks give 44 mm there.
  const std::set<int32_t> axles = {1, 2}, corners = {4, 5, 6, 7}, struts = {1, 2, 4, 5, 6, 7}, setup = {4, 5, 6};
  // Getter and setter are wrapped with the same signature, so one loop can put properties with
  // different accepted positions, and those with an extra axis argument, through the same checks.
  struct Property {
    const char* name;
    std::set<int32_t> accepted;
    std::function<double(int32_t)> get;
    std::function<void(int32_t, double)> set;
  };
  const Property properties[] = {
      {"BumpTravel", struts, [&](int32_t p) { return s.BumpTravel(p); }, [&](int32_t p, double v) { s.SetBumpTravel(p, v); }},
      {"DroopTravel", struts, [&](int32_t p) { return s.DroopTravel(p); }, [&](int32_t p, double v) { s.SetDroopTravel(p, v); }},
      {"SpringRate", struts, [&](int32_t p) { return s.SpringRate(p); }, [&](int32_t p, double v) { s.SetSpringRate(p, v); }},
      {"StrutLengthSetup", struts, [&](int32_t p) { return s.StrutLengthSetup(p); },
       [&](int32_t p, double v) { s.SetStrutLengthSetup(p, v); }},
      {"VelocityRatioFixed", struts, [&](int32_t p) { return s.VelocityRatioFixed(p); },
       [&](int32_t p, double v) { s.SetVelocityRatioFixed(p, v); }},
      {"CamberSetup", corners, [&](int32_t p) { return s.CamberSetup(p); }, [&](int32_t p, double v) { s.SetCamberSetup(p, v); }},
      {"DamperPreload", corners, [&](int32_t p) { return s.DamperPreload(p); },
       [&](int32_t p, double v) { s.SetDamperPreload(p, v); }},
      {"SpringPreload", corners, [&](int32_t p) { return s.SpringPreload(p); },
       [&](int32_t p, double v) { s.SetSpringPreload(p, v); }},
      {"VerticalInstallationRate", corners, [&](int32_t p) { return s.VerticalInstallationRate(p); },
       [&](int32_t p, double v) { s.SetVerticalInstallationRate(p, v); }},
      {"RideHeightSetup", setup, [&](int32_t p) { return s.RideHeightSetup(p); },
       [&](int32_t p, double v) { s.SetRideHeightSetup(p, v); }},
      {"ARBTorsionalRate", axles, [&](int32_t p) { return s.ARBTorsionalRate(p); },
       [&](int32_t p, double v) { s.SetARBTorsionalRate(p, v); }},
      {"ARBRatio", axles, [&](int32_t p) { return s.ARBRatio(p); }, [&](int32_t p, double v) { s.SetARBRatio(p, v); }},
      {"DroopGapCentre", axles, [&](int32_t p) { return s.DroopGapCentre(p); },
       [&](int32_t p, double v) { s.SetDroopGapCentre(p, v); }},
      {"RollCentreHeightRef", axles, [&](int32_t p) { return s.RollCentreHeightRef(p); },
       [&](int32_t p, double v) { s.SetRollCentreHeightRef(p, v); }},
      {"CamberStiffnessForce 1", axles, [&](int32_t p) { return s.CamberStiffnessForce(1, p); },
       [&](int32_t p, double v) { s.SetCamberStiffnessForce(1, p, v); }},
      {"ToeStiffnessMoment 5", axles, [&](int32_t p) { return s.ToeStiffnessMoment(5, p); },
       [&](int32_t p, double v) { s.SetToeStiffnessMoment(5, p, v); }},
  };
  for (const Property& property : properties) {
    // The range 0 to 9 covers both ends outside the valid positions and the gap at 3. The value
    // 12.5 + p differs for each position, so 16.5 belongs to position 4 alone and a mixed-up slot
    // would show.
    for (int32_t p = 0; p <= 9; ++p) {
      if (property.accepted.count(p)) {
        property.set(p, 12.5 + p);
        EXPECT_EQ(property.get(p), 12.5 + p) << property.name << " " << p;
        continue;
      }
      const Raised get = Catch([&] { property.get(p); });
      EXPECT_EQ(get.number, 381) << property.name << " " << p;
      EXPECT_EQ(get.source, "VelmoraCalc");
      EXPECT_EQ(get.description, "Invalid position argument");
      // The refused write uses 99, a value no accepted position is given, so the loop after this
      // one can tell whether it landed anywhere.
      EXPECT_EQ(Catch([&] { property.set(p, 99); }).number, 381) << property.name << " " << p;
    }
    for (int32_t p : property.accepted) EXPECT_EQ(property.get(p), 12.5 + p) << property.name << ": a refused let stores nothing";
  }
  for (int32_t p : {0, 3, 4, 8}) {
    EXPECT_EQ(Catch([&] { s.ARBName(p); }).number, 381) << p;
    // A spring name is accepted at corner 4, where an anti-roll bar name is not, so 3 takes its
    // place here and the setter sees 0, 3, 3 and 8.
    EXPECT_EQ(Catch([&] { s.SetSpringName(p == 4 ? 3 : p, "x"); }).number, 381) << p;
  }
  EXPECT_EQ(Catch([&] { s.SuspVariable(velmora::ePosF); }).number, 381);
  EXPECT_EQ(Catch([&] { s.BumpRubber(velmora::ePosT); }).number, 381);
  // Comparing addresses shows that the suspension hands out the strut's own component, not a copy:
  // a change made through either path is seen through the other.
  EXPECT_EQ(&s.BumpRubber(velmora::ePosRR), &s.Strut(velmora::ePosRR).BumpRubber());
  EXPECT_EQ(&s.SuspVariable(velmora::ePosRR), &s.Strut(velmora::ePosRR).SuspVariable());
}

TEST(Suspension, StiffnessesArePerAxleAndAxis) {
  Suspension s;
  const struct {
    const char* name;
    std::function<void()> call;
    // An expected number of 0 means the call must go through. The force tables take axis 2 but
    // refuse -1 and 3, while the moment table takes 5 and refuses 4, so the two kinds don't share
    // one axis range.
    int number;
  } cases[] = {
      {"camber force axis 3", [&] { s.CamberStiffnessForce(3, velmora::ePosF); }, 381},
      {"camber moment axis 4", [&] { s.CamberStiffnessMoment(4, velmora::ePosR); }, 381},
      {"camber moment axis 5", [&] { s.CamberStiffnessMoment(5, velmora::ePosR); }, 0},
      {"camber force at a corner", [&] { s.CamberStiffnessForce(0, velmora::ePosFL); }, 381},
      {"toe force axis -1", [&] { s.SetToeStiffnessForce(-1, velmora::ePosF, 1); }, 381},
      {"toe force axis 2", [&] { s.SetToeStiffnessForce(2, velmora::ePosR, 1); }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Catch(c.call).number, c.number) << c.name;
  s.SetCamberStiffnessForce(0, 1, 100);
  s.SetCamberStiffnessForce(2, 1, 300);
  EXPECT_EQ(s.CamberStiffnessForce(0, 1), 100);
  EXPECT_EQ(s.CamberStiffnessForce(2, 1), 300);
  // Camber and toe have tables of their own: the 100 stored for camber on axis 0 of axle 1 leaves
  // the toe value at 0.
  EXPECT_EQ(s.ToeStiffnessForce(0, 1), 0);
}

TEST(Suspension, ValuesConvertThroughTheUnitsAndRatiosPerMillimetreTheOtherWay) {
  Suspension s;
  s.SetRackRatio(0.1, velmora::eUCDisplacement_mm);
  // A ratio per millimetre grows when it is given per inch: 0.1 x 25.4 = 2.54. A length goes the
  // other way, 25.4 mm being 1 in, so using the length conversion here would give about 0.0039.
  EXPECT_DOUBLE_EQ(s.RackRatio(velmora::eUCDisplacement_in), 2.54);
  s.SetARBRatio(1, 0.1, velmora::eUCDisplacement_mm);
  EXPECT_DOUBLE_EQ(s.ARBRatio(1, velmora::eUCDisplacement_in), 2.54);
  s.SetARBRatio(2, 2.54, velmora::eUCDisplacement_in);
  // Without a unit the getter answers per millimetre, so 2.54 per inch comes back as 2.54 / 25.4 =
  // 0.1.
  EXPECT_DOUBLE_EQ(s.ARBRatio(2), 0.1);
  s.SetBumpTravel(4, 1, velmora::eUCDisplacement_in);
  EXPECT_DOUBLE_EQ(s.BumpTravel(4), 25.4);
  s.SetSpringRate(5, 100, velmora::eUCSpringRate_lb_per_in);
  // Force and length both convert: 100 lb/in is 444.82 N over 25.4 mm, about 17.51 N/mm.
  EXPECT_NEAR(s.SpringRate(5), 100 * 4.4482216152605 / 25.4, 1e-9);
  s.SetDamperPreload(6, 10, velmora::eUCForce_lb);
  EXPECT_NEAR(s.DamperPreload(6), 44.482216152605, 1e-9);
  EXPECT_NEAR(s.DamperPreload(6, velmora::eUCForce_lb), 10, 1e-12);
  s.SetARBTorsionalRate(1, 1, velmora::eUCTorsionalSpringRate_lb_ft_per_deg);
  // The angle stays in degrees and only the moment converts: 4.44822 N x 0.3048 m = 1.35582 Nm.
  EXPECT_NEAR(s.ARBTorsionalRate(1), 1.3558179483314003, 1e-9);
  s.SetCamberSetup(4, -2.5);
  EXPECT_EQ(s.CamberSetup(4), -2.5);
  // A unit of another class is refused, not ignored: a travel can't be given in newtons.
  EXPECT_EQ(Catch([&] { s.SetBumpTravel(4, 1, velmora::eUCForce_N); }).number, velmora::err::kUnitsNotRecognised);
}

TEST(Suspension, ARBRateIsNoLongerSupported) {
  Suspension s;
  // Positions 4 and 9 are no axles, yet they give 380 like the others and not the 381 of a bad
  // position: the call is refused whatever its position.
  for (int32_t p : {1, 2, 4, 9}) {
    const Raised r = Catch([&] { s.ARBRate(p); });
    EXPECT_EQ(r.number, 380);
    EXPECT_EQ(r.source, "VelmoraCalc");
    EXPECT_EQ(r.description, "Suspension.ARBRate no longer supported");
    EXPECT_EQ(Catch([&] { s.SetARBRate(p, 5); }).number, 380);
  }
}

TEST(Suspension, AChangedComponentNameMarksItsComponentForReading) {
  Suspension s;
  // The word "none" is stored as the empty name, which a new suspension already has. The flag must
  // still be up afterwards, also when the same call is repeated.
  s.SetBumpRubberComponentName(4, "none");
  EXPECT_EQ(s.BumpRubberComponentName(4), "");
  EXPECT_TRUE(s.BumpRubberChanged(4));
  s.SetBumpRubberComponentName(4, "none");
  EXPECT_EQ(s.BumpRubberComponentName(4), "");
  EXPECT_TRUE(s.BumpRubberChanged(4));

  s.SetSuspVariableComponentName(5, "front geo");
  EXPECT_TRUE(s.SuspVariableChanged(5));
  // The flag is lowered by hand, as a read would do, so that the next check shows whether setting
  // the same name raises it again.
  s.SetSuspVariableChanged(5, false);
  s.SetSuspVariableComponentName(5, "front geo");
  EXPECT_FALSE(s.SuspVariableChanged(5)) << "the same name reads nothing";
  // Names are file titles and compare as the file system does: a change of letter case is a change.
  s.SetSuspVariableComponentName(5, "Front Geo");
  EXPECT_TRUE(s.SuspVariableChanged(5));
  EXPECT_EQ(s.SuspVariableComponentName(5), "Front Geo");

  // The leading space doesn't stop this from counting as "none", and an empty name means that
  // there is no inventory.
  s.SetSuspInventoryComponentName(" none");
  EXPECT_EQ(s.SuspInventoryComponentName(), "");
  EXPECT_FALSE(s.HasSuspInventory());
  s.SetSuspInventoryComponentName("rates");
  EXPECT_TRUE(s.HasSuspInventory());
  EXPECT_TRUE(s.SuspInventoryChanged());
  s.SetSpringName(4, "Soft");  // picked, not looked up
  EXPECT_EQ(s.SpringName(4), "Soft");
}

TEST(Suspension, InitialiseResetsTheDataAndAnnouncesAnEmptyPath) {
  ProjectFolder project;
  Suspension s;
  s.SetEnvironment(&project.Engine());
  std::vector<std::string> paths;
  // The subscription comes before the setters, so the single empty path expected below also shows
  // that they announce nothing and that Initialise announces once.
  s.FilepathChanged.Subscribe([&](const std::string& p) { paths.push_back(p); });
  s.SetBumpTravel(4, 10);
  s.SetRackRatio(3);
  s.SetIsFixedCharacteristics(false);
  s.SetHoldComponentsRead(true);
  s.SetSuspVariableComponentName(6, "geo");
  s.Initialise();
  EXPECT_EQ(paths, std::vector<std::string>{""});
  EXPECT_EQ(s.BumpTravel(4), 0);
  EXPECT_EQ(s.RackRatio(), 1);
  EXPECT_TRUE(s.IsFixedCharacteristics());
  EXPECT_EQ(s.SuspVariableComponentName(6), "");
  EXPECT_TRUE(s.HoldComponentsRead()) << "kept";
  // The name "geo" raised this flag. Initialise empties the name but leaves the flag up.
  EXPECT_TRUE(s.SuspVariableChanged(6)) << "kept";
  EXPECT_FALSE(s.IsDirty());
}

TEST(Suspension, RefreshCopiesTheSetupAndTakesRatesFromTheInventoryByExactName) {
  ProjectFolder project;
  project.Copy("inventory v1.1.sin", "rates.sin");
  Suspension s;
  s.SetEnvironment(&project.Engine());
  for (int32_t p : {1, 2, 4, 5, 6, 7}) {
    // Each position gets values of its own, such as 25 mm of bump travel and a rate of 105 at
    // position 5, so a value copied to the wrong strut would be noticed.
    s.SetBumpTravel(p, 20 + p);
    s.SetDroopTravel(p, p);
    s.SetSpringRate(p, 100 + p);
    s.SetStrutLengthSetup(p, 300 + p);
  }
  s.SetDamperPreload(5, 40);
  s.SetSpringPreload(6, 30);
  s.SetRideHeightSetup(4, 35);
  s.SetARBTorsionalRate(1, 500);
  s.SetIsFixedCharacteristics(false);
  // No inventory is named yet, so this first refresh hands the entered rates to the struts and the
  // anti-roll bars.
  s.Refresh();
  EXPECT_EQ(s.Strut(5).BumpTravel(), 25);
  EXPECT_EQ(s.Strut(5).DroopTravel(), 5);
  EXPECT_EQ(s.Strut(5).SpringRate(), 105);
  EXPECT_EQ(s.Strut(5).DamperPreload(), 40);
  EXPECT_EQ(s.Strut(6).SpringPreload(), 30);
  EXPECT_EQ(s.Strut(4).RideHeightSetup(), 35);
  EXPECT_EQ(s.Strut(7).StrutLengthSetup(), 307);
  EXPECT_FALSE(s.Strut(7).IsFixedCharacteristics());
  EXPECT_TRUE(s.Strut(1).IsFixedCharacteristics()) << "a centre element always uses its fixed ratio";
  EXPECT_EQ(s.Strut(2).SpringRate(), 102);
  EXPECT_EQ(s.ARBTorsionalRateInUse(1), 500);

  // From here the rates come from the named items: strut 4 gets 120 in place of the 104 entered,
  // and the front bar 350 in place of 500.
  s.SetSuspInventoryComponentName("rates");
  s.SetSpringName(4, "Hard");
  // Only the letter case differs from "Hard". With no match the strut gets 0 and doesn't fall back
  // on the entered 105.
  s.SetSpringName(5, "hard");
  s.SetSpringName(1, "Soft");
  s.SetARBName(1, "Bar A");
  s.SetARBName(2, "Bar B");
  s.Refresh();
  EXPECT_EQ(s.SuspInventory().SpringItemCount(), 3);
  EXPECT_EQ(s.Strut(4).SpringRate(), 120) << "the first item of that name";
  EXPECT_EQ(s.Strut(5).SpringRate(), 0) << "names compare exactly";
  EXPECT_EQ(s.Strut(1).SpringRate(), 80);
  EXPECT_EQ(s.ARBTorsionalRateInUse(1), 350);
  EXPECT_EQ(s.ARBTorsionalRateInUse(2), 0);
  // The looked-up rate goes to the strut only, so the value entered in the module and the one in
  // use may differ: 104 here against 120 in the strut.
  EXPECT_EQ(s.SpringRate(4), 104) << "the module's own rate stays";
}

TEST(Suspension, HeldComponentReadsLeaveTheFilesUnread) {
  ProjectFolder project;
  project.Copy("bumprubber.rub", "stop.rub");
  Suspension s;
  s.SetEnvironment(&project.Engine());
  s.SetHoldComponentsRead(true);
  s.SetBumpRubberComponentName(4, "stop");
  s.Refresh();
  EXPECT_EQ(s.BumpRubber(4).PointCount(), 0);
  // The flag must stay up while reads are held, because it is what makes the refresh after the
  // release read the file.
  EXPECT_TRUE(s.BumpRubberChanged(4));
  s.SetHoldComponentsRead(false);
  s.Refresh();
  EXPECT_EQ(s.BumpRubber(4).PointCount(), 3);
  EXPECT_FALSE(s.BumpRubberChanged(4));
}

TEST(Suspension, ComponentsAreReadFromTheProjectFolderWhateverTheCaseOfTheirExtension) {
  ProjectFolder project;
  // Components are named by title alone, so "stop" has to find a file whose extension is written
  // in capitals. The path reported afterwards keeps the spelling on disk.
  project.Copy("bumprubber.rub", "stop.RUB");
  project.Copy("suspvar v2.2.svr", "front geo.Svr");
  project.Copy("inventory v1.0.sin", "old rates.sin");
  Suspension s;
  s.SetEnvironment(&project.Engine());
  s.SetBumpRubberComponentName(velmora::ePosR, "stop");
  for (int32_t corner = 4; corner <= 7; ++corner) s.SetSuspVariableComponentName(corner, "front geo");
  s.SetSuspInventoryComponentName("old rates");
  s.Refresh();
  EXPECT_EQ(s.BumpRubber(velmora::ePosR).PointCount(), 3);
  EXPECT_EQ(s.BumpRubber(velmora::ePosR).Filepath(), project.File("stop.RUB"));
  // Reading a file fills in the data but keeps the component's own name and, for the geometry
  // checked below, its position.
  EXPECT_STREQ(s.BumpRubber(velmora::ePosR).Name(), "R BumpRubber");
  EXPECT_EQ(s.SuspInventory().LoadedVersion(), "SUSP INVENTORY 1.0");
  // With fixed characteristics the geometry waits.
  EXPECT_EQ(s.SuspVariable(4).StrutCount(), 1);
  // The default geometry has one strut length and the file has two, so the count tells whether it
  // was read. The pending flag stays up, which lets the refresh after the switch to variable
  // characteristics pick it up.
  EXPECT_TRUE(s.SuspVariableChanged(4));
  s.SetIsFixedCharacteristics(false);
  s.Refresh();
  EXPECT_EQ(s.SuspVariable(4).StrutCount(), 2);
  EXPECT_EQ(s.SuspVariable(4).Position(), 4);
  EXPECT_FALSE(s.SuspVariableChanged(4));
  EXPECT_EQ(s.Steering().ColumnCount(), 3) << "the steering uses the geometry just read";
}

TEST(Suspension, ComponentsThatCannotBeReadAreListedAfterTryingAll) {
  ProjectFolder project;
  project.Copy("bumprubber.rub", "good.rub");
  project.Copy("bumprubber.rub", "nonesuch.rub");
  Suspension s;
  s.SetEnvironment(&project.Engine());
  s.SetIsFixedCharacteristics(false);
  s.SetSuspInventoryComponentName("missing");
  // A good.rub does exist in the project folder, but this name leads out of it. It is listed as
  // unreadable, with the name joined to the folder as entered.
  s.SetBumpRubberComponentName(4, "../good");
  s.SetBumpRubberComponentName(5, "nonesuch");  // a real file whose title holds "none"
  s.SetBumpRubberComponentName(6, "None");      // only "none" itself means no file
  s.SetSuspVariableComponentName(7, "absent");
  s.SetBumpRubberComponentName(velmora::ePosF, "good");
  const Raised r = Catch([&] { s.Refresh(); });
  EXPECT_EQ(r.number, velmora::err::kComponentFilesUnreadable);
  EXPECT_EQ(r.source, "Suspension.ComponentsRead");
  // An empty name yields the folder as a prefix for the expected paths.
  const std::string folder = project.File("");
  // The list runs in reading order, not in the order the names were set: the inventory first, then
  // the bump rubbers, then the geometry. Each entry also names the field of the suspension file
  // that holds the name.
  EXPECT_EQ(r.description,
            "There were problems trying to read the following component file/s for the Suspension module: \r"
            "\tSuspension Inventory file = " + folder + "missing.sin (field \"SUSP INVENTORY FILE\")\r"
            "\tFront Left Bump Rubber file = " + folder + "../good.rub (field \"BUMP RUBBER FILE 4\")\r"
            "\tRear Left Bump Rubber file = " + folder + "None.rub (field \"BUMP RUBBER FILE 6\")\r"
            "\tSusp Variable file = " + folder + "absent.svr (field \"SUSPVAR FILE 7\")\r"
            "\rCheck that each file exists in the current project folder, and that it contains valid data\r");
  EXPECT_EQ(s.BumpRubber(5).PointCount(), 3);
  EXPECT_EQ(s.BumpRubber(velmora::ePosF).PointCount(), 3) << "the axles are read after a failing corner";
  // A failed read lowers the flag just as a good one does. The second refresh below therefore
  // doesn't raise, although positions 4 and 6 still name files that couldn't be read.
  for (int32_t p : {4, 5, 6}) EXPECT_FALSE(s.BumpRubberChanged(p)) << p;
  EXPECT_FALSE(s.SuspInventoryChanged());
  // A name that was emptied gives a default component.
  s.SetBumpRubberComponentName(5, "none");
  s.SetSuspInventoryComponentName("");
  s.SetSuspVariableComponentName(7, "");
  s.Refresh();
  // The 3 points read earlier are gone: an emptied name replaces the old component's data and
  // doesn't leave it in use.
  EXPECT_EQ(s.BumpRubber(5).PointCount(), 0);
}
