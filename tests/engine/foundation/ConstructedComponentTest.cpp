// Components made by the dozen with every event (the energy system, the aero module, its trims and map, the track
// profile, the tyres) are initialised at construction without resetting the data their members were just
// made with: a new one must be exactly what Initialise leaves one that held a file's data.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ComponentFieldWalk.h"
#include "TestSupport.h"
#include "platform/SafeArray.h"
#include "powertrain/Energy.h"
#include "track/TrackProfile.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Tyre.h"

namespace {

using testing_support::ExpectNewIsWhatInitialiseLeaves;

// tests/engine
const std::filesystem::path kTests = std::filesystem::path(__FILE__).parent_path().parent_path();

// Gives the full path of a test data file below tests/engine. The base comes from the location of
// this source file, so it does not depend on the folder the tests are started from.
std::string TestFile(const std::filesystem::path& relative) { return (kTests / relative).string(); }

// Each case names a component type and hands two callbacks to the shared helper: one fills a
// component with data, the other compares a new component with the used one. The comparisons
// concentrate on what getters derive or hold beside the data. A new member that Initialise must
// reset needs a check here if the helper cannot see it.
TEST(ConstructedComponent, ANewComponentIsWhatInitialiseLeavesOneThatHeldAFile) {
  using velmora::AeroTrimSet;
  using velmora::AeroVariable;
  using velmora::Energy;
  using velmora::TrackProfile;
  using velmora::Tyre;
  // The helper is a template over the component type, so the calls are wrapped in functions
  // without arguments to fit in one list.
  const std::vector<std::pair<std::string, std::function<void()>>> cases{
      {"energy",
       [] {
         ExpectNewIsWhatInitialiseLeaves<Energy>(
             [](Energy& c) {
               // A failed ASSERT leaves this lambda only, not the whole test. The samples folder
               // sits two levels above tests/engine, so the path is built from there rather than
               // with TestFile.
               ASSERT_TRUE(c.DataRead((kTests.parent_path().parent_path() / "samples/single-seater/hybrid.egy").string()));
             },
             [](const Energy& fresh, const Energy& used) {
               EXPECT_EQ(fresh.IsBoostAvailable(), used.IsBoostAvailable());
               EXPECT_EQ(fresh.InitialStoredEnergy(), used.InitialStoredEnergy());
               EXPECT_EQ(fresh.MaxStoredEnergy(), used.MaxStoredEnergy());
               EXPECT_EQ(fresh.MinStoredEnergy(), used.MinStoredEnergy());
               EXPECT_EQ(fresh.MotorMapCount(), used.MotorMapCount());
               EXPECT_EQ(fresh.IsInUse(), used.IsInUse());
             });
       }},
      {"aero",
       [] {
         const std::filesystem::path sample = kTests.parent_path().parent_path() / "samples/single-seater";
         ExpectNewIsWhatInitialiseLeaves<velmora::Aero>(
             [&](velmora::Aero& c) {
               // The sample's data with components of its own rather than files to read.
               c.SetState(testing_support::ReadBytes((sample / "aero.aro").string()));
               // Both names are cleared after the state is set, because the state brings them in,
               // and before Refresh, which would otherwise act on them.
               c.SetAeroVariableComponentName("");
               c.SetAeroTrimSetComponentName("");
               c.Refresh();
               // The component's own map is filled after Refresh and straight from the sample's
               // bytes, so it differs from that of a new component.
               c.AeroVariable().SetState(testing_support::ReadBytes((sample / "aero-map.ext").string()));
               // The trim set gets just a description: one changed field is enough to show whether
               // Initialise resets this component as well.
               c.AeroTrimSet().SetDescription("held");
             },
             // Its components are reset in place, with their own snapshots.
             [](const velmora::Aero& fresh, const velmora::Aero& used) {
               // Comparing the state covers a component's saved data as a whole, without a check
               // per field.
               EXPECT_EQ(fresh.AeroVariable().State(), used.AeroVariable().State());
               EXPECT_EQ(fresh.AeroTrimSet().State(), used.AeroTrimSet().State());
               // The dirty flags are checked against false on both sides. Comparing them with each
               // other would also pass if both were dirty.
               EXPECT_FALSE(fresh.AeroVariable().IsDirty());
               EXPECT_FALSE(fresh.AeroTrimSet().IsDirty());
               EXPECT_FALSE(used.AeroVariable().IsDirty());
               EXPECT_FALSE(used.AeroTrimSet().IsDirty());
               EXPECT_EQ(fresh.AltAeroUse(), used.AltAeroUse());
               EXPECT_EQ(fresh.IsFixedAero(), used.IsFixedAero());
               EXPECT_FALSE(fresh.AeroVariablePending());
               EXPECT_FALSE(fresh.AeroTrimSetPending());
             });
       }},
      {"aero trim set",
       [] {
         ExpectNewIsWhatInitialiseLeaves<AeroTrimSet>(
             [](AeroTrimSet& c) {
               ASSERT_TRUE(c.DataRead(TestFile("vehicle/data/aero/trims-2.1.trm")));
               // The name goes in at index 1, and element 0 is left unset.
               platform::StringArray names(platform::Bounds{0, 1});
               names(1) = "Flick";
               std::string missing;
               // The selection must succeed before Initialise is put to the test; if it does not,
               // the name that was not found is printed with the failure.
               ASSERT_TRUE(c.TrimListSelect(names, missing)) << missing;
               // Guards the case against passing for nothing: with a delta of zero here, a set
               // that Initialise failed to reset would look the same as a new one.
               ASSERT_NE(c.DeltaCzf(), 0.0) << "the selection must derive deltas a new set has not";
             },
             [](const AeroTrimSet& fresh, const AeroTrimSet& used) {
               EXPECT_EQ(fresh.DeltaCx(), used.DeltaCx());
               EXPECT_EQ(fresh.DeltaCzf(), used.DeltaCzf());
               EXPECT_EQ(fresh.DeltaCzr(), used.DeltaCzr());
               EXPECT_EQ(fresh.TrimListCount(), used.TrimListCount());
             });
       }},
      {"aero map",
       [] {
         ExpectNewIsWhatInitialiseLeaves<AeroVariable>(
             [](AeroVariable& c) { ASSERT_TRUE(c.DataRead(TestFile("vehicle/data/aero/map-2.0.ext"))); },
             [](const AeroVariable& fresh, const AeroVariable& used) {
               EXPECT_EQ(fresh.FrontWingDeltaCzf(), used.FrontWingDeltaCzf());
               EXPECT_EQ(fresh.FrontWingDeltaCzr(), used.FrontWingDeltaCzr());
               EXPECT_EQ(fresh.FrontWingDeltaCx(), used.FrontWingDeltaCx());
               // The lookup is run at four pairs of ride heights, from a negative front height up
               // to 400. Any number left from the file's map that reaches the result at one of
               // these points shows up as a difference, in the coefficients or in the clipped
               // flag.
               for (const auto& [front, rear] : {std::pair{-5.0, 0.0}, std::pair{0.0, 0.0}, std::pair{20.0, 35.5},
                                                 std::pair{400.0, 10.0}}) {
                 // The outputs are returned through references and start from equal values, so the
                 // comparison is defined even where a call leaves one of them alone.
                 double czFresh = 0, cxFresh = 0, balanceFresh = 0, czUsed = 0, cxUsed = 0, balanceUsed = 0;
                 bool clippedFresh = false, clippedUsed = false;
                 fresh.AeroCoeffsAtRideHeights(front, rear, czFresh, cxFresh, balanceFresh, clippedFresh);
                 used.AeroCoeffsAtRideHeights(front, rear, czUsed, cxUsed, balanceUsed, clippedUsed);
                 EXPECT_EQ(czFresh, czUsed) << front << " " << rear;
                 EXPECT_EQ(cxFresh, cxUsed) << front << " " << rear;
                 EXPECT_EQ(balanceFresh, balanceUsed) << front << " " << rear;
                 EXPECT_EQ(clippedFresh, clippedUsed) << front << " " << rear;
               }
             });
       }},
      {"tyre",
       [] {
         ExpectNewIsWhatInitialiseLeaves<Tyre>(
             [](Tyre& c) {
               ASSERT_TRUE(c.DataRead(TestFile("vehicle/data/tyre/tyre-2.5.td1")));
               // Set after the read, so the tyre holds a value given by code on top of the file's
               // data, and Initialise has to undo both.
               c.SetSpringRate(321);
             },
             // Its Initialise builds no derived table (the next Refresh does): those of the read are gone.
             [](const Tyre& fresh, const Tyre& used) {
               EXPECT_EQ(fresh.AltTyreUse(), used.AltTyreUse());
               // Whether the tables are allocated is enough here: one left over from the read
               // would be allocated in the used tyre and not in the new one.
               EXPECT_EQ(fresh.LateralMuTable().IsAllocated(), used.LateralMuTable().IsAllocated());
               EXPECT_EQ(fresh.PeakMuTable().IsAllocated(), used.PeakMuTable().IsAllocated());
               EXPECT_EQ(fresh.LoadedRadiusComponentName(), used.LoadedRadiusComponentName());
             });
       }},
      {"track profile",
       [] {
         ExpectNewIsWhatInitialiseLeaves<TrackProfile>(
             [](TrackProfile& c) {
               // Three points with four fields each, both indices starting at 0 to match the array
               // they are copied from.
               platform::DoubleArray points(platform::Bounds{0, 2}, platform::Bounds{0, 3});
               const double rows[3][4] = {{0, 1, 0, 2}, {100, 2, 1.5, 3}, {250, -1, 4, 4}};
               for (int32_t i = 0; i < 3; ++i)
                 for (int32_t f = 0; f < 4; ++f) points(i, f) = rows[i][f];
               c.SetTrackProfileTable(points);
             },
             // What its Refresh derives is reached only through a track; the points are its text.
             [](const TrackProfile& fresh, const TrackProfile& used) {
               // The number of points and the number of table elements are compared separately, so
               // a table left behind by a reset count would be noticed.
               EXPECT_EQ(fresh.Count(), used.Count());
               EXPECT_EQ(fresh.TrackProfileTable().Count(), used.TrackProfileTable().Count());
             });
       }},
  };
  for (const auto& [name, expect] : cases) {
    // Adds the component's name to any failure raised inside the callbacks, where the line number
    // alone would not always tell which case was running.
    SCOPED_TRACE(name);
    expect();
  }
}

}  // namespace
