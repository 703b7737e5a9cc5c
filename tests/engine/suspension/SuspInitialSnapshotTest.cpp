// The geometry and bump rubber components, made by the dozen with every suspension, take the one text
// of an initialised object of their class as the snapshot of their Initialise rather than writing it for
// each object: every object initialised, new or one that held a file's data and a position before, must
// answer IsDirty after each kind of edit exactly as one whose snapshot was written from itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ComponentFieldWalk.h"
#include "foundation/Positions.h"
#include "platform/SafeArray.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspLegacyCurves.h"
#include "suspension/SuspVariable.h"

namespace {

using testing_support::ExpectInitialisedAsWritten;

std::string DataFile(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

template <class C>
void ExpectEveryInitialisedObjectAnswersAsWritten(const std::string& file) {
  int dirty = 0;
  int clean = 0;
  {
    SCOPED_TRACE("a new object");
    ExpectInitialisedAsWritten<C>([] { return std::make_unique<C>(); }, dirty, clean);
  }
  {
    SCOPED_TRACE("an object that held a file's data and a position, initialised again");
    ExpectInitialisedAsWritten<C>(
        [&file] {
          auto c = std::make_unique<C>();
          c->SetPosition(velmora::ePosFR);
          c->DataRead(file);
          c->SetDescription("read");
          c->Initialise();
          return c;
        },
        dirty, clean);
  }
  // The walk reached edits that count and edits that do not.
  EXPECT_GT(dirty, 0);
  EXPECT_GT(clean, 0);
}

TEST(SuspInitialSnapshot, EveryInitialisedGeometryAnswersIsDirtyAsOneThatWroteItsOwnSnapshot) {
  ExpectEveryInitialisedObjectAnswersAsWritten<velmora::SuspVariable>(DataFile("suspvar v2.2.svr"));
}

TEST(SuspInitialSnapshot, EveryInitialisedBumpRubberAnswersIsDirtyAsOneThatWroteItsOwnSnapshot) {
  ExpectEveryInitialisedObjectAnswersAsWritten<velmora::SuspBumpRubber>(DataFile("bumprubber.rub"));
}

// A new geometry, bump rubber, inventory, rocker and camber table are made without resetting data that their
// construction has just made: each must be exactly what Initialise leaves an object that held a file's
// data and was refreshed (its text, its cleanness and what its Refresh builds: the mirrored steering,
// the lookups).
TEST(SuspInitialSnapshot, ANewComponentIsWhatInitialiseLeavesOneThatHeldAFile) {
  const auto initialised = [](auto& c, const std::string& file) {
    c.SetPosition(velmora::ePosFR);
    c.DataRead(file);
    c.SetDescription("read");
    c.Refresh();
    c.Initialise();
  };
  {
    SCOPED_TRACE("geometry");
    velmora::SuspVariable fresh;
    velmora::SuspVariable used;
    initialised(used, DataFile("suspvar v2.2.svr"));
    EXPECT_EQ(fresh.State(), used.State());
    EXPECT_FALSE(fresh.IsDirty());
    EXPECT_FALSE(used.IsDirty());
    EXPECT_EQ(fresh.Filepath(), used.Filepath());
    for (const int32_t position : {velmora::ePosFL, velmora::ePosFR}) {
      fresh.SetPosition(position);
      used.SetPosition(position);
      for (const double rack : {-20.0, 0.0, 7.5, 20.0}) {
        int32_t freshCode = 0;
        int32_t usedCode = 0;
        EXPECT_EQ(fresh.RoadWheelAngle(0, rack, freshCode), used.RoadWheelAngle(0, rack, usedCode)) << rack;
        EXPECT_EQ(freshCode, usedCode);
        EXPECT_EQ(fresh.CamberAngle(0.5, rack), used.CamberAngle(0.5, rack)) << rack;
        EXPECT_EQ(fresh.AntiDive(0.5, rack), used.AntiDive(0.5, rack)) << rack;
        EXPECT_EQ(fresh.ARBRatio(0.5, rack), used.ARBRatio(0.5, rack)) << rack;
        EXPECT_EQ(fresh.KingpinOffset(0.5, rack), used.KingpinOffset(0.5, rack)) << rack;
      }
    }
  }
  {
    SCOPED_TRACE("bump rubber");
    velmora::SuspBumpRubber fresh;
    velmora::SuspBumpRubber used;
    initialised(used, DataFile("bumprubber.rub"));
    EXPECT_EQ(fresh.State(), used.State());
    EXPECT_FALSE(fresh.IsDirty());
    EXPECT_FALSE(used.IsDirty());
    EXPECT_EQ(fresh.Filepath(), used.Filepath());
    for (const double compression : {-1.0, 0.0, 3.0, 50.0}) EXPECT_EQ(fresh.FindForce(compression), used.FindForce(compression));
  }
  // The older rocker and camber tables, read to convert older suspension files, are made the same way.
  const std::vector<double> lengths{-10.0, 0.0, 150.0, 275.5, 1000.0};
  {
    SCOPED_TRACE("inventory");
    // The older version read leaves its version loaded, which Initialise forgets.
    testing_support::ExpectNewIsWhatInitialiseLeaves<velmora::SuspInventory>(
        [](velmora::SuspInventory& c) { ASSERT_TRUE(c.DataRead(DataFile("inventory v1.0.sin"))); },
        [](const velmora::SuspInventory& fresh, const velmora::SuspInventory& used) {
          EXPECT_EQ(fresh.LoadedVersion(), used.LoadedVersion());
          EXPECT_EQ(fresh.SpringItemCount(), used.SpringItemCount());
          EXPECT_EQ(fresh.ARBItemCount(), used.ARBItemCount());
          EXPECT_EQ(fresh.FindSpringItem(""), used.FindSpringItem(""));
        });
  }
  const std::vector<std::pair<std::string, std::function<void()>>> curves{
      {"rocker",
       [&] {
         testing_support::ExpectNewIsWhatInitialiseLeaves<velmora::SuspRocker>(
             [](velmora::SuspRocker& c) { ASSERT_TRUE(c.DataRead(DataFile("front rocker.roc"))); },
             [&](const velmora::SuspRocker& fresh, const velmora::SuspRocker& used) {
               EXPECT_EQ(fresh.PairCount(), used.PairCount());
               for (const double l : lengths) EXPECT_EQ(fresh.RatioAt(l), used.RatioAt(l)) << l;
             });
       }},
      {"camber",
       [&] {
         testing_support::ExpectNewIsWhatInitialiseLeaves<velmora::SuspCamber>(
             [](velmora::SuspCamber& c) { ASSERT_TRUE(c.DataRead(DataFile("rear camber.cam"))); },
             [&](const velmora::SuspCamber& fresh, const velmora::SuspCamber& used) {
               EXPECT_EQ(fresh.PairCount(), used.PairCount());
               for (const double l : lengths) EXPECT_EQ(fresh.CamberAt(l), used.CamberAt(l)) << l;
             });
       }},
  };
  for (const auto& [name, expect] : curves) {
    SCOPED_TRACE(name);
    expect();
  }
}

// A new geometry shares the side steering tables every new one derives until its own Refresh builds them.
// Each way the steering data change and are refreshed must give that geometry what one that built its own
// tables before the change gets, and leave those of the others, made before and after, as a new one's that
// built its own: the tables of both sides and the road-wheel angles over them and beyond their edges.
TEST(SuspInitialSnapshot, AGeometryRefreshedWithOtherSteeringLeavesTheTablesNewOnesShareAsTheyWere) {
  using velmora::SuspVariable;
  const auto sides = [](SuspVariable& g) {
    std::vector<double> out;
    for (const int32_t position : {velmora::ePosFL, velmora::ePosFR, velmora::ePosRL, velmora::ePosRR}) {
      g.SetPosition(position);
      int32_t struts = 0;
      int32_t racks = 0;
      const platform::DoubleArray* table = g.RoadWheelTable(struts, racks);
      out.push_back(table == nullptr ? -1 : static_cast<double>(table->size()));
      if (table != nullptr) out.insert(out.end(), table->begin(), table->end());
      for (const double length : {-50.0, 0.0, 0.5, 150.0, 400.0}) {
        for (const double rack : {-40.0, -7.5, 0.0, 3.0, 40.0}) {
          int32_t code = 0;
          out.push_back(g.RoadWheelAngle(length, rack, code));
          out.push_back(code);
        }
      }
    }
    return out;
  };
  // The side tables are read as the user-defined steering reads them, whatever the type the data hold.
  const auto userDefined = [](SuspVariable& g) { g.SetSteeringGeometryType(velmora::eSteeringGeometryUserDefined); };
  SuspVariable before;
  userDefined(before);
  const std::vector<double> newSides = sides(before);
  {
    SuspVariable built;
    built.Refresh();
    userDefined(built);
    ASSERT_EQ(sides(built), newSides) << "a new geometry's shared tables are what its own Refresh builds";
  }
  platform::DoubleArray steering(platform::Bounds{0, 3}, platform::Bounds{0, 4});
  for (int32_t i = 1; i <= 3; ++i) steering(i, 0) = 100.0 * i;
  for (int32_t k = 1; k <= 4; ++k) steering(0, k) = -30.0 + 15.0 * k;
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t k = 1; k <= 4; ++k) steering(i, k) = 0.75 * k - 0.25 * i * i + 0.5;
  const std::string file = DataFile("suspvar v2.2.svr");
  const struct {
    const char* what;
    std::function<void(SuspVariable&)> write;
  } ways[] = {
      {"its steering table set", [&](SuspVariable& g) { g.SetSteerDataTable(steering); }},
      {"its steering table set on the right hand",
       [&](SuspVariable& g) {
         g.SetHand(velmora::ePosRH);
         g.SetSteerDataTable(steering);
       }},
      {"a file read", [&](SuspVariable& g) { ASSERT_TRUE(g.DataRead(file)); }},
      {"a file's text taken",
       [&](SuspVariable& g) {
         SuspVariable read;
         ASSERT_TRUE(read.DataRead(file));
         g.SetState(read.State());
       }},
      {"a file read, then initialised",
       [&](SuspVariable& g) {
         ASSERT_TRUE(g.DataRead(file));
         g.Initialise();
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    SuspVariable written;
    SuspVariable own;
    own.Refresh();  // its tables its own before the change
    for (SuspVariable* g : {&written, &own}) {
      way.write(*g);
      g->Refresh();
      userDefined(*g);
    }
    EXPECT_EQ(sides(written), sides(own));
    SuspVariable after;
    userDefined(after);
    EXPECT_EQ(sides(after), newSides);
    EXPECT_EQ(sides(before), newSides);
  }
}

}  // namespace
