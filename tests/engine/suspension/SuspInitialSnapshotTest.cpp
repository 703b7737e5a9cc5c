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
#include "suspension/SuspBumpRubber.h"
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

// A new geometry, bump rubber, rocker and camber table are made without resetting data that their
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

}  // namespace
