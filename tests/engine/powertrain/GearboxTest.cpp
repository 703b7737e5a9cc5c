// The gearbox: property limits, the ratio table and overall ratios, comparison and change tracking,
// cloning and the path events.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DeclaredChecks.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Gearbox.h"

using testing_support::Catch;
using testing_support::Raised;


using velmora::Gearbox;

namespace {

/// A three-gear box with distinct values everywhere.
void MakeThreeGears(Gearbox& g) {
  // Refresh is not called here, so the ratio table still holds its old values until the caller
  // refreshes or clones. The teeth give gear 1 a ratio of 39 / 13 = 3. With the transfer at 1.5
  // and the final drive at 4, its overall ratio becomes 18.
  g.SetDescription("three gears");
  g.SetChangeGearCount(3);
  g.SetChangeDelay(0.3);
  g.SetMechanicalEfficiency(0.93);
  // The arrays count from 0 and the gears from 1, hence the `n - 1` in the loop.
  const int32_t in[] = {13, 15, 12}, out[] = {39, 30, 34}, up[] = {8000, 8100, 9000}, down[] = {7000, 7100, 8200};
  for (int32_t n = 1; n <= 3; ++n) {
    g.SetChangeGearTeethIn(n, in[n - 1]);
    g.SetChangeGearTeethOut(n, out[n - 1]);
    g.SetChangeUpRPM(n, up[n - 1]);
    g.SetChangeDownRPM(n, down[n - 1]);
  }
  // The change times start at gear 2, because setting one for gear 1 raises an error.
  g.SetChangeTimes(2, 0.3);
  g.SetChangeTimes(3, 0.35);
  g.SetInputGearTeethIn(1);
  g.SetInputGearTeethOut(1);
  g.SetTransferTeethIn(20);
  g.SetTransferTeethOut(30);
  g.SetFinalDriveTeethIn(10);
  g.SetFinalDriveTeethOut(40);
}

}  // namespace

TEST(Gearbox, DefaultsAreSixUnitGearsOfFullEfficiency) {
  Gearbox g;
  EXPECT_STREQ(g.Name(), "Gearbox");
  EXPECT_EQ(g.ChangeGearCount(), 6);
  EXPECT_EQ(g.MechanicalEfficiency(), 1);
  EXPECT_FALSE(g.IsCVT());
  EXPECT_FALSE(g.IsDirty());
  // All ten gears have their defaults, not just the six in use, so raising the count later brings
  // in gears with one tooth on each side.
  for (int32_t n = 1; n <= 10; ++n) {
    EXPECT_EQ(g.ChangeGearTeethIn(n), 1) << n;
    EXPECT_EQ(g.ChangeGearTeethOut(n), 1) << n;
    EXPECT_EQ(g.ChangeUpRPM(n), 0) << n;
    EXPECT_EQ(g.OverallRatio(n), 1) << n;
  }
  // The ratio table goes on after the ten gears: 11 is the input pair, 12 the transfer and 13 the
  // final drive.
  for (int32_t i = 11; i <= 13; ++i) EXPECT_EQ(g.Ratio(i), 1) << i;
  EXPECT_EQ(g.Ratio(0), 0);  // index 0 is never set
}

TEST(Gearbox, GearNumbersOutsideTheirRangeRaiseAndChangeNothing) {
  Gearbox g;
  // Gear 10 is the highest number allowed. Its value also shows at the end that the refused calls
  // with 11 did not fall back to the last gear.
  g.SetChangeUpRPM(10, 9100);
  const std::string oneTo10 = "Change gear number must be between 1 and 10";
  const std::string twoTo10 = "Change gear number must be between 2 and 10";
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* source;
    std::string description;
  };
  // Reading and setting report the same source, the bare property name. The change time is the one
  // property with two ranges: gear 1 may be read, which gives 0, but not set.
  const std::vector<Case> cases = {
      {"down get 0", [&] { g.ChangeDownRPM(0); }, "Gearbox.ChangeDownRPM", oneTo10},
      {"down let 11", [&] { g.SetChangeDownRPM(11, 5); }, "Gearbox.ChangeDownRPM", oneTo10},
      {"up get 11", [&] { g.ChangeUpRPM(11); }, "Gearbox.ChangeUpRPM", oneTo10},
      {"up let 0", [&] { g.SetChangeUpRPM(0, 5); }, "Gearbox.ChangeUpRPM", oneTo10},
      {"teeth in get 11", [&] { g.ChangeGearTeethIn(11); }, "Gearbox.ChangeGearTeethIn", oneTo10},
      {"teeth in let -1", [&] { g.SetChangeGearTeethIn(-1, 5); }, "Gearbox.ChangeGearTeethIn", oneTo10},
      {"teeth out get 0", [&] { g.ChangeGearTeethOut(0); }, "Gearbox.ChangeGearTeethOut", oneTo10},
      {"teeth out let 11", [&] { g.SetChangeGearTeethOut(11, 5); }, "Gearbox.ChangeGearTeethOut", oneTo10},
      {"time get 11", [&] { g.ChangeTimes(11); }, "Gearbox.ChangeTimes", oneTo10},
      {"time get 0", [&] { g.ChangeTimes(0); }, "Gearbox.ChangeTimes", oneTo10},
      {"time let 1", [&] { g.SetChangeTimes(1, 0.5); }, "Gearbox.ChangeTimes", twoTo10},
      {"time let 11", [&] { g.SetChangeTimes(11, 0.5); }, "Gearbox.ChangeTimes", twoTo10},
      {"count 11", [&] { g.SetChangeGearCount(11); }, "Gearbox.ChangeGearCount",
       "Change gear number count must be less than or equal to 10"},
  };
  // The state text is taken after the valid edit and compared once after all the refused calls, so
  // a change made by any of them would show.
  const std::string before = g.State();
  for (const Case& c : cases) {
    const Raised e = Catch(c.call);
    EXPECT_EQ(e.number, velmora::err::kArgumentOutOfRange) << c.what;
    EXPECT_EQ(e.source, c.source) << c.what;
    EXPECT_EQ(e.description, c.description) << c.what;
  }
  EXPECT_EQ(g.State(), before);
  EXPECT_EQ(g.ChangeTimes(1), 0);
  // Gear 10 is above the default count of 6, so its speed is read back directly and not left to
  // the state text.
  EXPECT_EQ(g.ChangeUpRPM(10), 9100);
}

// The setter has an upper limit only. Counts of 0 and below are stored as given and are left for
// the validity check to report.
TEST(Gearbox, GearCountAcceptsTenAndCountsBelowOne) {
  Gearbox g;
  for (int32_t count : {10, 1, 0, -3}) {
    g.SetChangeGearCount(count);
    EXPECT_EQ(g.ChangeGearCount(), count);
  }
}

// Setting teeth does not touch the ratio table. Refresh computes each entry as teeth out divided
// by teeth in, and an overall ratio is the product of the gear's entry and those at 11, 12 and 13.
TEST(Gearbox, RefreshDerivesRatiosFromTheTeeth) {
  Gearbox g;
  g.SetChangeGearTeethIn(1, 13);
  g.SetChangeGearTeethOut(1, 39);
  g.SetTransferTeethIn(20);
  g.SetTransferTeethOut(30);
  g.SetFinalDriveTeethIn(10);
  g.SetFinalDriveTeethOut(40);
  EXPECT_EQ(g.OverallRatio(1), 1) << "without Refresh the old ratios stay";
  g.Refresh();
  EXPECT_DOUBLE_EQ(g.Ratio(1), 3);
  EXPECT_DOUBLE_EQ(g.Ratio(11), 1);
  EXPECT_DOUBLE_EQ(g.Ratio(12), 1.5);
  EXPECT_DOUBLE_EQ(g.Ratio(13), 4);
  // 3 * 1 * 1.5 * 4 = 18. Gear 2 still has one tooth on each side, so only the transfer and the
  // final drive remain and it comes to 6.
  EXPECT_DOUBLE_EQ(g.OverallRatio(1), 18);
  EXPECT_DOUBLE_EQ(g.OverallRatio(2), 6);

  // A tooth count below 1 on either side gives that index the ratio 0, and every overall ratio using it is 0.
  g.SetChangeGearTeethOut(2, 0);
  // The input pair is a factor in the overall ratio of all ten gears, so this one bad tooth count
  // brings them all to 0. The zero teeth of gear 2 would affect that gear alone.
  g.SetInputGearTeethIn(-4);
  g.Refresh();
  EXPECT_EQ(g.Ratio(2), 0);
  EXPECT_EQ(g.Ratio(11), 0);
  for (int32_t n = 1; n <= 10; ++n) EXPECT_EQ(g.OverallRatio(n), 0) << n;
}

// Gear n gets the ratio n, and the three pairs keep a ratio of 1, so the overall ratio tells which
// gear was picked.
TEST(Gearbox, FractionalGearsGoToTheNearestGearAfterAddingATenth) {
  Gearbox g;
  for (int32_t n = 1; n <= 5; ++n) {
    g.SetChangeGearTeethIn(n, 10);
    g.SetChangeGearTeethOut(n, 10 * n);  // ratio n
  }
  g.Refresh();
  struct Case {
    double gear;
    double ratio;
  };
  // After the tenth is added, an exact half goes to the even gear: 2.4 becomes 2.5 and picks 2,
  // while 3.4 becomes 3.5 and picks 4. 2.45 becomes 2.55 and picks 3. Both 0.4 and -0.6 end on
  // index 0, whose ratio is 0, and raise no error.
  const Case cases[] = {{2.45, 3}, {2.4, 2}, {3.4, 4}, {2.39, 2}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {0.4, 0}, {-0.6, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(g.OverallRatio(c.gear), c.ratio) << c.gear;

  // The table runs from 0 to 13. 13.5 becomes 13.6 and rounds to 14, and -0.7 becomes -0.6 and
  // rounds to -1, so both fall just outside. NaN has no nearest gear and must raise the same
  // error.
  for (double bad : {13.5, 14.0, -0.7, -1.0, std::nan("")}) {
    EXPECT_EQ(Catch([&] { g.OverallRatio(bad); }).number, platform::err::kSubscriptOutOfRange) << bad;
    EXPECT_EQ(Catch([&] { g.Ratio(bad); }).number, platform::err::kSubscriptOutOfRange) << bad;
  }
  EXPECT_EQ(Catch([&] { g.OverallRatio(14); }).source, "Gearbox.OverallRatio");
  EXPECT_DOUBLE_EQ(g.Ratio(12.9), 1);  // 13
}

// Initialise puts the data back to the defaults, as the delay shows, but the CVT switch set by the
// caller outlives it.
TEST(Gearbox, InitialiseKeepsTheCvtSwitch) {
  Gearbox g;
  g.SetIsCVT(true);
  g.SetChangeDelay(1.5);
  g.Initialise();
  EXPECT_TRUE(g.IsCVT());
  EXPECT_EQ(g.ChangeDelay(), 0);
}

TEST(Gearbox, ComparisonCoversEveryGearInUseAndNothingElse) {
  Gearbox a;
  MakeThreeGears(a);
  struct Case {
    const char* what;
    std::function<void(Gearbox&)> change;
    bool differs;
  };
  // Each entry makes one edit to a fresh copy of the baseline. To five places 0.930004 is still
  // 0.93, while 0.93002 is not. The last entry also refreshes, which moves the ratios of the gears
  // in use away from those of `a`, and the two must still compare equal.
  const std::vector<Case> cases = {
      {"description", [](Gearbox& g) { g.SetDescription("Three gears"); }, true},
      {"efficiency within 5 places", [](Gearbox& g) { g.SetMechanicalEfficiency(0.930004); }, false},
      {"efficiency beyond 5 places", [](Gearbox& g) { g.SetMechanicalEfficiency(0.93002); }, true},
      {"count", [](Gearbox& g) { g.SetChangeGearCount(4); }, true},
      {"delay", [](Gearbox& g) { g.SetChangeDelay(0.31); }, true},
      {"up rpm", [](Gearbox& g) { g.SetChangeUpRPM(3, 9001); }, true},
      {"down rpm", [](Gearbox& g) { g.SetChangeDownRPM(1, 7001); }, true},
      {"teeth in", [](Gearbox& g) { g.SetChangeGearTeethIn(2, 16); }, true},
      {"teeth out", [](Gearbox& g) { g.SetChangeGearTeethOut(3, 35); }, true},
      {"change time", [](Gearbox& g) { g.SetChangeTimes(3, 0.36); }, true},
      {"input in", [](Gearbox& g) { g.SetInputGearTeethIn(2); }, true},
      {"input out", [](Gearbox& g) { g.SetInputGearTeethOut(2); }, true},
      {"cvt", [](Gearbox& g) { g.SetIsCVT(true); }, true},
      {"final in", [](Gearbox& g) { g.SetFinalDriveTeethIn(11); }, true},
      {"final out", [](Gearbox& g) { g.SetFinalDriveTeethOut(41); }, true},
      {"transfer in", [](Gearbox& g) { g.SetTransferTeethIn(21); }, true},
      {"transfer out", [](Gearbox& g) { g.SetTransferTeethOut(31); }, true},
      {"gear above the count", [](Gearbox& g) { g.SetChangeUpRPM(4, 1234); g.SetChangeTimes(5, 9); }, false},
      {"ratio table only", [](Gearbox& g) { g.SetChangeGearTeethIn(9, 3); g.Refresh(); }, false},
  };
  for (const Case& c : cases) {
    Gearbox b;
    MakeThreeGears(b);
    c.change(b);
    EXPECT_EQ(a.IsDifferent(b), c.differs) << c.what;
  }
}

TEST(Gearbox, FilepathTakesNoPartInComparison) {
  testing_support::ScratchFolder dir;
  Gearbox a, b;
  MakeThreeGears(a);
  MakeThreeGears(b);
  // The write gives `a` a path while `b` keeps the one it started with, so the path is the only
  // thing in which the two differ.
  ASSERT_TRUE(a.DataWrite(dir.File("a.gbx")));
  EXPECT_NE(a.Filepath(), b.Filepath());
  EXPECT_FALSE(a.IsDifferent(b));
}

// Goes through each way the flag can change: an edit sets it, a successful write clears it, an
// edit after the write sets it again, and SetIsDirty puts it either way by hand.
TEST(Gearbox, DirtinessFollowsEditsAndSaves) {
  testing_support::ScratchFolder dir;
  Gearbox g;
  MakeThreeGears(g);
  EXPECT_TRUE(g.IsDirty());
  ASSERT_TRUE(g.DataWrite(dir.File("g.gbx")));
  EXPECT_FALSE(g.IsDirty());
  g.SetChangeTimes(2, 0.4);
  EXPECT_TRUE(g.IsDirty());
  g.SetIsDirty(false);
  EXPECT_FALSE(g.IsDirty());
  g.SetIsDirty(true);
  EXPECT_TRUE(g.IsDirty());
}

TEST(Gearbox, CloneCarriesDataRefreshedRatiosAndDirtiness) {
  Gearbox g;
  MakeThreeGears(g);  // teeth changed, not refreshed
  // The edits above made the gearbox dirty. Clearing the flag shows that the clone takes over the
  // flag of its source and does not become dirty while its own data is filled in.
  g.SetIsDirty(false);
  auto c = g.Clone();
  EXPECT_FALSE(g.IsDifferent(*c));
  // The clone's ratios are worked out from the teeth, 3 * 1.5 * 4 = 18, while the source keeps its
  // old table. Cloning must not refresh the object it copies from.
  EXPECT_DOUBLE_EQ(c->OverallRatio(1), 18);
  EXPECT_EQ(g.OverallRatio(1), 1);
  EXPECT_FALSE(c->IsDirty());
  g.SetChangeDelay(2);
  EXPECT_TRUE(g.Clone()->IsDirty());
}

TEST(Gearbox, EveryStoredPathIsAnnounced) {
  testing_support::ScratchFolder dir;
  Gearbox g;
  std::vector<std::string> paths;
  // The subscription comes before the edits, so the list compared at the end also shows that
  // ordinary edits do not announce a path.
  g.FilepathChanged.Subscribe([&](const std::string& p) { paths.push_back(p); });
  MakeThreeGears(g);
  ASSERT_TRUE(g.DataWrite(dir.File("w.gbx")));
  Gearbox other;
  // Unlike a file read, setting the state takes the path from the text itself. `other` therefore
  // ends with the path of a file it has not read.
  other.SetState(g.State());  // the text's path field
  ASSERT_TRUE(g.DataRead(dir.File("w.gbx")));
  g.Initialise();
  // One entry each for the write, the read and Initialise. The read stores the path the gearbox
  // already had and it is announced again, so listeners must expect repeats.
  EXPECT_EQ(paths, (std::vector<std::string>{dir.File("w.gbx"), dir.File("w.gbx"), ""}));
  EXPECT_EQ(other.Filepath(), dir.File("w.gbx"));
}

TEST(Gearbox, DeclaredChecksAreTheBoundsOfTheValidationOfAGearboxOfChangeGears) {
  Gearbox g;
  // The CVT switch stays off here, so the validity check covers the count of gears and not the
  // efficiency alone.
  MakeThreeGears(g);
  EXPECT_EQ(testing_support::ExpectDeclaredChecksAreTheValidityChecks(g),
            (std::set<std::string>{"P EFF", "N CHANGE RATIOS"}));
}
