// The data set collection: its size, its events, and the formatting and data of its data sets in
// the property bag (keys, array text in any locale, both array layouts, round trips through the
// bag's bytes, and reads that fail without changing anything).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DataSetTestSupport.h"
#include "TestSupport.h"
#include "format/PropertyBag.h"
#include "gridding/ArrayText.h"

namespace {

using namespace dataset_test;
using bksurface::DataSet;
using bksurface::DataSets;
using bksurface::PropertyBag;
using testing_support::Catch;
using testing_support::DecimalSeparatorScope;
using testing_support::Raised;

// Rebuilds a bag from its serialized contents, so a test that reads the copy depends only on what
// Contents stores and SetContents restores, not on state left in the bag that was written.
PropertyBag ThroughBytes(const PropertyBag& bag) {
  PropertyBag copy;
  copy.SetContents(bag.Contents());
  return copy;
}

TEST(DataSets, CountBindsAndRemovesDataSets) {
  DataSets sets;
  // The log subscribes after the collection has made its first data set, so only the events of
  // later growth are recorded.
  EventLog log(sets);
  EXPECT_EQ(sets.Count(), 1);
  // Item takes a zero-based position while Index answers a one-based number: Item(0) has index 1,
  // Item(2) has index 3.
  EXPECT_EQ(sets.Item(0).Index(), 1);
  sets.SetCount(3);
  EXPECT_EQ(sets.Count(), 3);
  EXPECT_EQ(sets.Item(1).Index(), 2);
  EXPECT_EQ(sets.Item(2).Index(), 3);
  EXPECT_TRUE(sets.Item(2).ViewMain().Visible());  // given its defaults
  EXPECT_EQ(sets.Item(2).Resampling().InverseDistance().WeightingPower(), 2.0);
  // Each new data set reported its reset (the user hull's removal, then the contents').
  EXPECT_EQ(log.dataChanged, (std::vector<int32_t>{1, 1, 2, 2}));
  // The address is kept to show that shrinking removes from the end and leaves the surviving
  // object in place, so a reference to Item(0) stays valid across SetCount(1).
  DataSet* first = &sets.Item(0);
  sets.SetCount(1);
  EXPECT_EQ(sets.Count(), 1);
  EXPECT_EQ(&sets.Item(0), first);
  // A collection holds at least one data set; a smaller count is refused with error 5 before
  // anything is removed.
  for (const int32_t bad : {0, -1}) {
    const Raised raised = Catch([&] { sets.SetCount(bad); });
    EXPECT_EQ(raised.number, 5);
    EXPECT_EQ(raised.source, "bkSurface.DataSets");
    EXPECT_EQ(sets.Count(), 1);
  }
  // With one data set left only position 0 is valid, so 1 is already the first position past the
  // end.
  for (const int32_t bad : {-1, 1, 100}) EXPECT_EQ(Catch([&] { sets.Item(bad); }).number, 9) << bad;
  // Summing the one-based indexes checks both how many data sets are visited and which: a data set
  // left over from the earlier three would make the sum 3 or more.
  int32_t visited = 0;
  for (const auto& ds : sets) visited += ds->Index();
  EXPECT_EQ(visited, 1);
}

TEST(DataSets, EventsCarryTheZeroBasedIndexAndThePositionName) {
  DataSets sets;
  // The second data set is added before the log subscribes, so its reset events do not mix with
  // the ones checked below.
  sets.SetCount(2);
  EventLog log(sets);
  sets.Item(0).DataAsSparseGridSet(3, Values({0, 1, 0}), Values({0, 0, 1}), Values({1, 1, 1}));
  EXPECT_EQ(log.dataChanged, (std::vector<int32_t>{0, 0}));  // the reset, then the new data
  log.Clear();
  // A view event carries the position and the property but no data set index, so listeners cannot
  // tell from it which data set changed.
  sets.Item(1).ViewTop().SetMeshVisible(true);
  sets.Item(1).ViewBottom().SetVisible(true);
  sets.Item(0).Resampling().Kriging().SetNugget(3);
  EXPECT_EQ(log.viewChanged, (std::vector<std::pair<std::string, std::string>>{{"Top", "MeshVisible"},
                                                                               {"Bottom", "Visible"}}));
  EXPECT_EQ(log.dataChanged, (std::vector<int32_t>{0}));  // a resampling change is a data change
  log.Clear();
  // A position number without a name still raises the event, with an empty position text. The log
  // was cleared just before, so back() can only be this event.
  sets.RaiseViewChanged(5, "X");
  EXPECT_EQ(log.viewChanged.back().first, "");
  // ApplyDefaults holds both events back and gives every data set its defaults again.
  log.Clear();
  // Moves one setting away from its default so that ApplyDefaults has something to restore; the
  // change raises an event of its own, which is why the log is cleared again.
  sets.Item(1).ViewMain().SetVisible(false);
  log.Clear();
  sets.ApplyDefaults();
  EXPECT_TRUE(log.dataChanged.empty());
  EXPECT_TRUE(log.viewChanged.empty());
  EXPECT_TRUE(sets.Item(1).ViewMain().Visible());
  // Applying the defaults removes input as well as formatting: this data set held three points
  // until then.
  EXPECT_EQ(sets.Item(0).InputPointCount(), 0);
  sets.Item(1).ViewMain().SetVisible(false);  // and lets them through again
  EXPECT_EQ(log.viewChanged.size(), 1u);
  // ClearAll empties every data set.
  sets.Item(1).DataAsSparseGridSet(3, Values({0, 1, 0}), Values({0, 0, 1}), Values({1, 1, 1}));
  sets.ClearAll();
  EXPECT_EQ(sets.Item(1).InputPointCount(), 0);
}

// The changed settings are spread over both data sets, different views, a child line and the
// nested resampling settings, so a key built with the wrong prefix or index shows up as a format
// that differs after the read.
TEST(DataSets, FormattingRoundTripsThroughTheBagsBytes) {
  DataSets source;
  source.SetCount(2);
  source.Item(0).ViewMain().SetMeshVisible(true);
  source.Item(1).ViewTop().SetContourLabelsDensity(9);
  source.Item(1).ViewBottom().UserHullLine().SetColor(0x123456);
  source.Item(1).Resampling().SetResamplerType(bksurface::bkcResamplerTypeKriging);
  source.Item(1).Resampling().NNGridR().SetTaughtness(0.75);
  PropertyBag bag;
  source.WriteProperties("Datasets.", bag);
  EXPECT_EQ(bag.Entries()[0].key, "Datasets.Count");
  EXPECT_TRUE(bag.Contains("Datasets.DataSet1.ViewMain.MeshVisible"));
  EXPECT_TRUE(bag.Contains("Datasets.DataSet2.ViewBottom.UserHullLine.Color"));
  // Keys are checked literally because they are the stored format: a respelled key would no longer
  // match the bags already saved with it.
  EXPECT_TRUE(bag.Contains("Datasets.DataSet2.Resampling.ResamperType"));
  EXPECT_TRUE(bag.Contains("Datasets.DataSet2.Resampling.NNGridrBI"));
  EXPECT_FALSE(bag.Contains("Datasets.DataSet1.DataType"));  // formatting only

  DataSets target;
  // Subscribed before the read, which adds a data set and changes view settings, to show that
  // loading formatting raises no view event.
  EventLog log(target);
  target.ReadProperties("Datasets.", ThroughBytes(bag));
  EXPECT_TRUE(log.viewChanged.empty());
  ASSERT_EQ(target.Count(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(target.Item(i).ViewMain().Format(), source.Item(i).ViewMain().Format());
    EXPECT_EQ(target.Item(i).ViewTop().Format(), source.Item(i).ViewTop().Format());
    EXPECT_EQ(target.Item(i).ViewBottom().Format(), source.Item(i).ViewBottom().Format());
    EXPECT_EQ(target.Item(i).Resampling().Format(), source.Item(i).Resampling().Format());
  }
  // A changed resampler must resample at the next refresh, though the read raised nothing.
  EXPECT_TRUE(target.Item(1).ResampledDataDirty());
  // A fresh data set starts with this flag off, so it is the read that marks the labels for a
  // refresh.
  EXPECT_TRUE(target.Item(1).ContourLabelsDirty());
  // A count of 0 reads nothing; one beyond what the bag holds is refused, nothing changed.
  PropertyBag none;
  none.WriteLong("Datasets.Count", 0);
  target.ReadProperties("Datasets.", none);
  EXPECT_EQ(target.Count(), 2);
  PropertyBag huge;
  huge.WriteLong("Datasets.Count", 2000000000);
  EXPECT_EQ(Catch([&] { target.ReadProperties("Datasets.", huge); }).number, 9);
  EXPECT_EQ(target.Count(), 2);
  // A bad value in the last data set leaves the first one as it was too.
  PropertyBag worse;
  // The first data set's value is valid and the faulty one comes last, in a data set the target
  // does not even have yet. Visible stays true only if the whole bag is checked before any of it
  // is applied.
  worse.WriteLong("Datasets.Count", 3);
  worse.WriteBoolean("Datasets.DataSet1.ViewMain.Visible", false);
  worse.WriteString("Datasets.DataSet3.Resampling.XMax", "not a number");
  EXPECT_EQ(Catch([&] { target.ReadProperties("Datasets.", worse); }).number, 13);
  EXPECT_EQ(target.Count(), 2);
  EXPECT_TRUE(target.Item(0).ViewMain().Visible());
}

TEST(DataSets, GridDataKeysAndTheirText) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  // The function gives each node a different value, so the text reveals the order: the y index
  // runs fastest, giving 5 6 15 16, where the transposed order would give 5 15 6 16.
  ds.DataAsRectangularGridSet(Values({0, 1}), 2, Values({5, 6}), 2, GridOf({0, 1}, {5, 6}, [](double x, double y) {
                                return 10 * x + y;
                              }));
  PropertyBag bag;
  sets.WriteData("Datasets.", bag);
  EXPECT_EQ(bag.ReadLong("Datasets.Count", -1), 1);
  EXPECT_EQ(bag.ReadLong("Datasets.DataSet1.DataType", -1), 1);
  EXPECT_EQ(bag.ReadString("Datasets.DataSet1.X", "?"), "0 1");
  EXPECT_EQ(bag.ReadString("Datasets.DataSet1.Y", "?"), "5 6");
  EXPECT_EQ(bag.ReadString("Datasets.DataSet1.Z", "?"), "5 6 15 16");  // Z(0,0) Z(0,1) Z(1,0) Z(1,1)
  // The fallback "?" tells an absent key from an empty one: a data set with input but no user hull
  // still writes the hull key, with empty text.
  EXPECT_EQ(bag.ReadString("Datasets.DataSet1.UserHullX", "?"), "");
  EXPECT_EQ(bag.Find("Datasets.DataSet1.DataType")->Type(), bksurface::PropertyType::Long);

  DataSets target;
  target.ReadData("Datasets.", ThroughBytes(bag));
  DoubleArray x, y, z;
  int32_t nx = 0, ny = 0;
  target.Item(0).DataAsRectangularGridGet(x, nx, y, ny, z);
  EXPECT_EQ(nx, 2);
  EXPECT_EQ(ny, 2);
  EXPECT_EQ(x, Values({0, 1}));
  EXPECT_EQ(y, Values({5, 6}));
  EXPECT_EQ(z, GridOf({0, 1}, {5, 6}, [](double x, double y) { return 10 * x + y; }));
  EXPECT_TRUE(target.Item(0).ResampledDataDirty());  // the first refresh recomputes everything
}

TEST(DataSets, DataRoundTripKeepsEveryDigitInEveryLocale) {
  // Values that 15 significant digits would not keep, extremes, and a one-column grid the setter
  // needs two rows of z for.
  const std::vector<double> px = {0.1 + 0.2, 1.0 / 3, 20.0 / 3, 7.1};
  const std::vector<double> py = {1.0 / 7, 5, 0.2, 9.3};
  // The second height lies just under 1e300, a value that reading refuses as beyond the limit;
  // 5e-324 is the smallest positive double, which a careless conversion would turn into 0.
  const std::vector<double> pz = {1e-300, 9.87654321012345e299, 5e-324, -123456789.123456789};
  for (const char separator : {'.', ','}) {
    SCOPED_TRACE(separator);
    // Both the write and the read run under this separator, so text that followed the locale could
    // pass the round trip; the search for a comma below rules that out.
    DecimalSeparatorScope locale(separator);
    DataSets source;
    source.SetCount(3);
    Points p;
    for (std::size_t i = 0; i < px.size(); ++i) p.Add(px[i], py[i], pz[i]);
    p.SetInto(source.Item(0));
    // The hull corner at x = -2 lies outside the data, whose smallest x is about 0.3. Setting and
    // reading accept it, because the hull is checked against the data only in RefreshInternalData,
    // which this test does not run.
    source.Item(0).UserHullSet(3, Values({0.1, 2.5, -2}), Values({1.0 / 7, 2, 3}));
    DoubleArray z1({0, 1}, {0, 2});
    z1(0, 0) = 1.5;
    z1(0, 1) = -2.25;
    z1(0, 2) = 1.0 / 3;
    // The data set between the two filled ones stays empty, so the read must keep its place: the
    // grid has to come back as the third data set, not the second.
    source.Item(2).DataAsRectangularGridSet(Values({-7}), 1, Values({0.1, 0.2, 0.3}), 3, z1);
    PropertyBag bag;
    source.WriteData("Datasets.", bag);
    EXPECT_EQ(bag.ReadString("Datasets.DataSet3.X", "?"), "-7");
    EXPECT_EQ(bag.ReadString("Datasets.DataSet1.UserHullX", "?"), "0.1 2.5 -2");
    EXPECT_EQ(bag.ReadString("Datasets.DataSet3.Y", "?").find(','), std::string::npos);
    EXPECT_FALSE(bag.Contains("Datasets.DataSet2.DataType"));  // no input, no data keys

    DataSets target;
    target.ReadData("Datasets.", ThroughBytes(bag));
    ASSERT_EQ(target.Count(), 3);
    int32_t n = 0;
    // The comparisons below use exact equality on purpose; a tolerance would hide a lost last
    // digit.
    DoubleArray x, y, z, sx, sy, sz;
    target.Item(0).GetRawInputData(n, x, y, z);
    source.Item(0).GetRawInputData(n, sx, sy, sz);
    EXPECT_EQ(x, sx);
    EXPECT_EQ(y, sy);
    EXPECT_EQ(z, sz);
    EXPECT_EQ(target.Item(0).UserHullX(), source.Item(0).UserHullX());
    EXPECT_EQ(target.Item(0).UserHullY(), source.Item(0).UserHullY());
    EXPECT_EQ(target.Item(1).InputPointCount(), 0);
    int32_t nx = 0, ny = 0;
    target.Item(2).DataAsRectangularGridGet(x, nx, y, ny, z);
    EXPECT_EQ(nx, 1);
    EXPECT_EQ(ny, 3);
    // Only the row of the single x is checked, since the second row of z exists for the setter and
    // is not part of the grid.
    EXPECT_EQ(z(0, 1), -2.25);
    EXPECT_EQ(z(0, 2), 1.0 / 3);
  }
}

// An array is stored either as a count key with one numbered entry per value, or as one text under
// the plain key with single spaces between the values. The cases show which layout is chosen and
// what each does with odd input.
TEST(DataSets, ArrayLayoutsAndTexts) {
  struct Case {
    const char* what;
    std::function<void(PropertyBag&)> fill;
    int32_t count;
    std::vector<double> values;
    // The error number expected from the read, 0 when nothing is raised; for a failing case count
    // and values are not compared.
    int32_t error;
  };
  // A count of -1 is passed on with no values instead of being raised here, so the caller has to
  // refuse it, as the data read does for a user hull.
  const Case cases[] = {
      {"entry per value", [](PropertyBag& b) {
         b.WriteInteger("K.XCount", 2);
         b.WriteDouble("K.X0", 1.5);
         b.WriteDouble("K.X1", -4);
         b.WriteString("K.X", "9 9 9");  // the count key wins
       }, 2, {1.5, -4}, 0},
      {"entry per value, one missing", [](PropertyBag& b) {
         b.WriteInteger("K.XCount", 3);
         // Only the last of three entries is written; the absent X0 and X1 read as 0 and the count
         // stays 3.
         b.WriteDouble("K.X2", 7);
       }, 3, {0, 0, 7}, 0},
      {"entry per value, count 0", [](PropertyBag& b) { b.WriteInteger("K.XCount", 0); }, 0, {}, 0},
      {"entry per value, count -1", [](PropertyBag& b) { b.WriteInteger("K.XCount", -1); }, -1, {}, 0},
      {"a single value", [](PropertyBag& b) { b.WriteString("K.X", "2.5"); }, 1, {2.5}, 0},
      {"a single -2", [](PropertyBag& b) { b.WriteString("K.X", "-2"); }, 1, {-2}, 0},
      {"no key", [](PropertyBag&) {}, 0, {}, 0},
      {"empty text", [](PropertyBag& b) { b.WriteString("K.X", ""); }, 0, {}, 0},
      {"exponents", [](PropertyBag& b) { b.WriteString("K.X", "1e+300 -2.5E-7 3"); }, 3, {1e300, -2.5e-7, 3}, 0},
      {"the locale's separator", [](PropertyBag& b) { b.WriteString("K.X", "1,25 2.5"); }, 2, {1.25, 2.5}, 0},
      {"a word", [](PropertyBag& b) { b.WriteString("K.X", "1 two 3"); }, 0, {}, 13},
      {"two spaces", [](PropertyBag& b) { b.WriteString("K.X", "1  3"); }, 0, {}, 13},
      {"a trailing space", [](PropertyBag& b) { b.WriteString("K.X", "1 3 "); }, 0, {}, 13},
  };
  // The comma is the locale's separator for the whole table, so the cases with a point show that
  // stored text is read in any locale, and "1,25 2.5" that both forms may stand in one text.
  DecimalSeparatorScope locale(',');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PropertyBag bag;
    c.fill(bag);
    bksurface::ArrayRead read;
    const Raised raised = Catch([&] { read = bksurface::ReadArray(bag, "K.X"); });
    EXPECT_EQ(raised.number, c.error);
    if (c.error != 0) {
      // The message must name the key, so that a user can find the bad array in a large bag.
      EXPECT_NE(raised.description.find("K.X"), std::string::npos) << raised.description;
      continue;
    }
    EXPECT_EQ(read.count, c.count);
    EXPECT_EQ(read.values, c.values);
  }
}

TEST(DataSets, DataReadsThatFailChangeNothing) {
  // A good collection of two data sets, then bags that each spoil one thing in the second.
  const auto good = [](int32_t count) {
    PropertyBag b;
    b.WriteLong("D.Count", count);
    b.WriteLong("D.DataSet1.DataType", 2);
    b.WriteString("D.DataSet1.X", "0 1 0");
    b.WriteString("D.DataSet1.Y", "0 0 1");
    b.WriteString("D.DataSet1.Z", "4 5 6");
    // The hull's corners lie inside the data triangle, the farthest having x + y = 0.6 against an
    // edge at 1, so the hull check at the end of the test passes.
    b.WriteString("D.DataSet1.UserHullX", "0.1 0.5 0.1");
    b.WriteString("D.DataSet1.UserHullY", "0.1 0.1 0.5");
    b.WriteLong("D.DataSet2.DataType", 1);
    b.WriteString("D.DataSet2.X", "0 1");
    b.WriteString("D.DataSet2.Y", "0 1 2");
    return b;
  };
  struct Case {
    const char* what;
    std::function<void(PropertyBag&)> spoil;
    int32_t number;
    // How many data sets the bag announces; only the case that adds a third one overrides it.
    int32_t count = 2;
  };
  const Case cases[] = {
      {"a flat z shorter than the grid", [](PropertyBag& b) { b.WriteString("D.DataSet2.Z", "1 2 3 4 5"); }, 9},
      {"a value that is no number", [](PropertyBag& b) { b.WriteString("D.DataSet2.Z", "1 2 3 4 5 x"); }, 13},
      {"a value beyond the limit", [](PropertyBag& b) { b.WriteString("D.DataSet2.Z", "1 2 3 4 5 1e300"); }, 5},
      {"a user hull y longer than its x", [](PropertyBag& b) {
         b.WriteString("D.DataSet2.Z", "1 2 3 4 5 6");
         b.WriteString("D.DataSet2.UserHullX", "1");
         b.WriteString("D.DataSet2.UserHullY", "1 2");
       }, 9},
      {"a negative user hull count", [](PropertyBag& b) {
         b.WriteString("D.DataSet2.Z", "1 2 3 4 5 6");
         // The hull has no x key and so counts 0 there, while the y count of -1 comes through the
         // array read unchanged and is refused when the data is checked.
         b.WriteInteger("D.DataSet2.UserHullYCount", -1);
       }, 9},
      {"points on one line in a third data set", [](PropertyBag& b) {
         b.WriteString("D.DataSet2.Z", "1 2 3 4 5 6");
         b.WriteLong("D.DataSet3.DataType", 2);
         // The points (0,0), (1,1) and (2,2) parse well but span no triangle. The two data sets
         // before this one are good, so the geometry too must be checked before the collection
         // changes.
         b.WriteString("D.DataSet3.X", "0 1 2");
         b.WriteString("D.DataSet3.Y", "0 1 2");
         b.WriteString("D.DataSet3.Z", "0 1 2");
       }, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataSets sets;
    // The starting content differs from the bag's first data set in type, point count and hull: a
    // grid of 4 points without a hull against 3 scattered points with one. A read applied halfway
    // would therefore be noticed.
    sets.Item(0).DataAsRectangularGridSet(Values({7, 8}), 2, Values({7, 8}), 2,
                                          GridOf({7, 8}, {7, 8}, [](double, double) { return 1.0; }));
    EventLog log(sets);
    PropertyBag bag = good(c.count);
    c.spoil(bag);
    const Raised raised = Catch([&] { sets.ReadData("D.", bag); });
    EXPECT_EQ(raised.number, c.number);
    EXPECT_EQ(sets.Count(), 1);
    EXPECT_EQ(sets.Item(0).InputType(), bksurface::bkcDataTypeRectangularGrid);
    EXPECT_EQ(sets.Item(0).InputPointCount(), 4);
    EXPECT_EQ(sets.Item(0).UserHull().Count, 0);
    EXPECT_TRUE(log.dataChanged.empty());
  }
  // The good bag itself reads, the user hull set before the data.
  DataSets sets;
  PropertyBag bag = good(2);
  bag.WriteString("D.DataSet2.Z", "1 2 3 4 5 6");
  sets.ReadData("D.", bag);
  ASSERT_EQ(sets.Count(), 2);
  EXPECT_EQ(sets.Item(0).InputType(), bksurface::bkcDataTypeScattered);
  EXPECT_EQ(sets.Item(0).UserHull().Count, 3);
  EXPECT_EQ(sets.Item(1).InputPointCount(), 6);
  // The internal stage works on the resampled data, so this stage must run first; the hull is then
  // checked against the hull of that data.
  sets.Item(0).RefreshResampledData();
  EXPECT_EQ(Catch([&] { sets.Item(0).RefreshInternalData(); }).number, 0);  // the hull lies inside
}

}  // namespace
