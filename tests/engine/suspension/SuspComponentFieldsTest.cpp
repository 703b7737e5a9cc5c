// Every declared field of the suspension's components, and each item of their lists, walked through
// an edit, dirtiness, the State text and a copy.
#include <gtest/gtest.h>

#include "ComponentFieldWalk.h"
#include "SuspensionFiles.h"
#include "foundation/MLibDataClass.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspLegacyCurves.h"
#include "suspension/SuspVariable.h"

using suspension_files::DataFile;

TEST(SuspComponentFields, BumpRubberHeightAndEachPair) {
  suspension_files::ProjectFolder project;
  testing_support::CheckEveryDeclaredFieldRoundTrips(*velmora::SuspBumpRubber::CreateSampleMetric());
}

TEST(SuspComponentFields, InventoryItemNamesAndValues) {
  suspension_files::ProjectFolder project;
  velmora::SuspInventory inventory;
  ASSERT_TRUE(inventory.DataRead(DataFile("inventory v1.1.sin")));
  testing_support::CheckEveryDeclaredFieldRoundTrips(inventory);
}

TEST(SuspComponentFields, GeometryFields) {
  suspension_files::ProjectFolder project;
  velmora::SuspVariable geometry;
  geometry.SetPosition(velmora::ePosFR);
  ASSERT_TRUE(geometry.DataRead(DataFile("suspvar v2.2.svr")));
  // Only the two sides are hands; the counts shape the pages, which are compared whole.
  testing_support::CheckEveryDeclaredFieldRoundTrips(geometry, {"HAND", "STRUT LENGTH COUNT", "RACK TRAVEL COUNT"});
}

TEST(SuspComponentFields, RockerAndCamberPairs) {
  suspension_files::ProjectFolder project;
  testing_support::CheckEveryDeclaredFieldRoundTrips(*velmora::SuspRocker::CreateSampleMm());
  testing_support::CheckEveryDeclaredFieldRoundTrips(*velmora::SuspCamber::CreateSampleIn());
}

TEST(SuspComponentFields, GeometryOfTheOldestVersionKeepsItsSteeringAndAnExtraRowIsADifference) {
  suspension_files::ProjectFolder project;
  velmora::SuspVariable g;
  ASSERT_TRUE(g.DataRead(DataFile("suspvar v2.2.svr")));
  const platform::DoubleArray steering = g.SteerDataTable();
  g.SetState(testing_support::ReadBytes(DataFile("suspvar v1.0.svr")));
  EXPECT_FALSE(velmora::MLibDataClass::TablesDiffer(g.SteerDataTable(), steering, 9)) << "the oldest files hold no steering";
  EXPECT_EQ(g.StrutCount(), 3);

  // Tables of other sizes differ even where the smaller one agrees with the larger.
  velmora::SuspVariable a, b;
  platform::DoubleArray t = a.SuspensionDataTables();
  a.SetSuspensionDataTables(t);
  t.ReDim(platform::Bounds{0, 2}, platform::Bounds{0, 1}, platform::Bounds{0, 12});
  b.SetSuspensionDataTables(t);
  EXPECT_TRUE(a.IsDifferent(b));
  EXPECT_TRUE(b.IsDifferent(a));
}
