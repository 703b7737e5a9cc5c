// Contour and ColorLevel items, the ColorMap and Contours lists: order, insertion, removal and keys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Recorder.h"
#include "TestSupport.h"
#include "format/ColorMap.h"
#include "format/Contours.h"
#include "format/NamedColors.h"
#include "format/PropertyBag.h"

using namespace bksurface;
using format_test::Names;
using format_test::Recorder;
using testing_support::Catch;

namespace {

// Keys in the order they were written, repeats included, so a comparison checks the order in the
// bag as well as the names.
std::vector<std::string> KeysOf(const PropertyBag& bag) {
  std::vector<std::string> keys;
  for (const auto& e : bag.Entries()) keys.push_back(e.key);
  return keys;
}

std::vector<double> ValuesOf(const Contours& list) {
  std::vector<double> v;
  for (int32_t i = 0; i < list.Count(); ++i) v.push_back(list.Item(i)->Value());
  return v;
}

// A negative colour passed to SetLevel means "leave this one as it is", separately for the two
// colours. Zero is an ordinary colour and is stored: SetLevel(3.0, 0, -5) turns Color to 0 and
// keeps ColorBelow at 0x112233.
TEST(Contour, ANewContourHasEveryValueZeroAndSetLevelKeepsNegativeColours) {
  Contour c;
  EXPECT_EQ(c.Level(), ContourLevel{});
  EXPECT_EQ(c.LineWidth(), 0);
  c.SetColor(0x0000FF);
  c.SetColorBelow(0x00FF00);
  // Subscribed only after the two colour lets, so the empty record at the end shows that SetLevel
  // raises nothing, unlike the single lets.
  Recorder r(c.PropertyChanged);
  c.SetLevel(2.5, -1, 0x112233);
  EXPECT_EQ(c.Value(), 2.5);
  EXPECT_EQ(c.Color(), 0x0000FF);
  EXPECT_EQ(c.ColorBelow(), 0x112233);
  c.SetLevel(3.0, 0, -5);
  EXPECT_EQ(c.Color(), 0);
  EXPECT_EQ(c.ColorBelow(), 0x112233);
  EXPECT_TRUE(r.names.empty());
}

TEST(Contour, LetsRaiseTheirNamesAndTheDrawStyleIsChecked) {
  Contour c;
  Recorder r(c.PropertyChanged);
  c.SetColor(1);
  c.SetColorBelow(2);
  c.SetLineDrawStyle(4);
  c.SetLineWidth(3);
  EXPECT_EQ(r.names, (Names{"Color", "ColorBelow", "LineDrawStyle", "LineWidth"}));
  // The two values just outside the accepted range, whose upper end is the 4 set above. A refused
  // style leaves the stored one in place and raises no name, so the record still holds four
  // entries.
  for (int32_t bad : {-1, 5}) {
    const auto raised = Catch([&] { c.SetLineDrawStyle(bad); });
    EXPECT_EQ(raised.number, 5);
    EXPECT_EQ(raised.source, "bkSurface.Contour");
  }
  EXPECT_EQ(c.LineDrawStyle(), 4);
  EXPECT_EQ(r.names.size(), 4u);
}

// The line width has two defaults: 0 in a new contour, 1 when its key is missing from the bag. A
// width of 0 that was written comes back as 0, so the 1 stands in only for an absent key.
TEST(Contour, KeysInOrderAndTheReadDefaultOfTheWidthIsOne) {
  Contour c;
  c.SetLevel(-1.5, 0x10, 0x20);
  c.SetLineDrawStyle(2);
  PropertyBag bag;
  c.WriteProperties("Contouring.Contour0", bag);
  EXPECT_EQ(KeysOf(bag), (std::vector<std::string>{"Contouring.Contour0LineDrawStyle", "Contouring.Contour0LineWidth",
                                                   "Contouring.Contour0Value", "Contouring.Contour0ColorBelow",
                                                   "Contouring.Contour0Color"}));
  Contour back;
  back.ReadProperties("Contouring.Contour0", bag);
  EXPECT_EQ(back.Level(), c.Level());
  back.ReadProperties("Contouring.Contour0", PropertyBag());
  EXPECT_EQ(back.Level(), (ContourLevel{0.0, 0, 0, 0, 1}));
}

TEST(ColorLevel, KeysInOrder) {
  ColorLevel level;
  // The arguments run colour first, then value, the reverse of Contour::SetLevel. The key order
  // differs as well: here Value comes last, while a contour writes it before its colours.
  level.SetLevel(0x00FF00, 0.25);
  PropertyBag bag;
  level.WriteProperties("Contouring.Color1", bag);
  EXPECT_EQ(KeysOf(bag), (std::vector<std::string>{"Contouring.Color1ColorBelow", "Contouring.Color1Color", "Contouring.Color1Value"}));
  ColorLevel back;
  back.ReadProperties("Contouring.Color1", bag);
  EXPECT_EQ(back.Color(), 0x00FF00);
  EXPECT_EQ(back.Value(), 0.25);
}

// A map holds one level per value. Adding at a value it already has puts a new object in that
// place, whereas a new value is inserted in order and the levels above it move up as the same
// objects.
TEST(ColorMap, StartsSilverToWhiteSmokeAndAddInsertsOrReplaces) {
  ColorMap map;
  ASSERT_EQ(map.Count(), 2);
  EXPECT_EQ(map.Item(0)->Value(), 0.0);
  EXPECT_EQ(map.Item(0)->Color(), bkcColorSilver);
  EXPECT_EQ(map.Item(1)->Value(), 1.0);
  EXPECT_EQ(map.Item(1)->Color(), bkcColorWhiteSmoke);

  Recorder r(map.PropertyChanged);
  const auto first = map.Item(0);
  const auto last = map.Item(1);
  const auto middle = map.Add(0.5, bkcColorRed);
  ASSERT_EQ(map.Count(), 3);
  EXPECT_EQ(map.Item(1), middle);
  EXPECT_EQ(map.Item(2), last);  // moved up as the same object
  const auto replaced = map.Add(1.0, bkcColorBlue);
  EXPECT_EQ(map.Count(), 3);
  EXPECT_EQ(map.Item(2), replaced);
  EXPECT_NE(replaced, last);
  EXPECT_EQ(map.Item(0), first);
  map.Add(-1.0, 0);  // before everything
  EXPECT_EQ(map.Item(0)->Value(), -1.0);
  // Three additions, three notifications: replacing the level at 1.0 raises "Count" too, although
  // the count stays at 3 there.
  EXPECT_EQ(r.names, (Names{"Count", "Count", "Count"}));
}

TEST(ColorMap, RemoveChecksTheIndexAgainstTheCount) {
  ColorMap map;
  map.Add(0.5, 1);
  const auto second = map.Item(1), third = map.Item(2);
  Recorder r(map.PropertyChanged);
  // With three levels the valid indices are 0 to 2. Index 3 is the one a check against "greater
  // than the count" would miss.
  for (int32_t bad : {-1, 3, 4}) {
    SCOPED_TRACE(bad);
    const auto raised = Catch([&] { map.Remove(bad); });
    EXPECT_EQ(raised.number, 9);
    EXPECT_EQ(raised.source, "bkSurface.ColorMap");
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(Catch([&] { map.Item(bad); }).number, 9);
  }
  EXPECT_TRUE(r.names.empty());
  map.Remove(0);
  EXPECT_EQ(map.Item(0), second);
  EXPECT_EQ(map.Item(1), third);
  map.RemoveAll();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(r.names, (Names{"Count", "Count"}));
  map.Add(1, 1);
  r.Take();
  // Clear and RemoveAll both empty the map, but only RemoveAll raises "Count". The Take before
  // this line drops the name of the Add, so the empty record speaks for Clear alone.
  map.Clear();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_TRUE(r.names.empty());
}

TEST(ColorMap, StripeSettingsRaiseTheirNamesAndStayOutOfTheBag) {
  ColorMap map;
  Recorder r(map.PropertyChanged);
  map.SetIsStriped(true);
  map.SetStripeColor(bkcColorWhiteSmoke);
  EXPECT_EQ(r.names, (Names{"IsStriped", "StripeColor"}));
  PropertyBag bag;
  map.WriteProperties("Contouring.", bag);
  EXPECT_EQ(KeysOf(bag), (std::vector<std::string>{"Contouring.Count", "Contouring.Color0ColorBelow", "Contouring.Color0Color",
                                                   "Contouring.Color0Value", "Contouring.Color1ColorBelow", "Contouring.Color1Color",
                                                   "Contouring.Color1Value"}));
  ColorMap back;
  // Gives the target three levels before the read, so that ending up with two shows that reading
  // replaces the list and does not add to it.
  back.Add(0.5, 3);
  back.ReadProperties("Contouring.", bag);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Item(1)->Color(), bkcColorWhiteSmoke);
  EXPECT_FALSE(back.IsStriped());
}

// Contours, unlike the colour map, may share a value. Add returns the index where the contour
// went: a second 5 in 1, 5, 9 lands at 2, after the equal one and before the 9.
TEST(Contours, AddGoesAfterEqualValuesAndKeepsTheMovedContours) {
  Contours list;
  list.Add(1, -1, -1);
  list.Add(5, -1, -1);
  list.Add(9, 0x0000FF, 0x00FF00);
  const auto five = list.Item(1);
  const auto nine = list.Item(2);
  nine->SetLineWidth(3);
  nine->SetLineDrawStyle(2);
  EXPECT_EQ(list.Add(5, -1, -1), 2);
  EXPECT_EQ(ValuesOf(list), (std::vector<double>{1, 5, 5, 9}));
  EXPECT_EQ(list.Item(1), five);
  // The -1 colours keep what the new contour has, and that is 0 for both.
  EXPECT_EQ(list.Item(2)->Color(), 0);
  EXPECT_EQ(list.Item(2)->ColorBelow(), 0);
  // The contour that moved up is the host's object with its colours and its line.
  EXPECT_EQ(list.Item(3), nine);
  EXPECT_EQ(nine->LineWidth(), 3);
  EXPECT_EQ(nine->LineDrawStyle(), 2);
  EXPECT_EQ(nine->Color(), 0x0000FF);
  EXPECT_EQ(list.Add(-3, -1, -1), 0);
  EXPECT_EQ(list.Add(100, -1, -1), 5);
}

TEST(Contours, RemoveChecksTheIndexAgainstTheCount) {
  Contours list;
  for (double v : {1.0, 2.0, 3.0}) list.Add(v, -1, -1);
  // Handles taken before the removal show that the remaining contours move down as the same
  // objects and are not rebuilt with copied values.
  const auto two = list.Item(1), three = list.Item(2);
  for (int32_t bad : {-1, 3, 100}) {
    const auto raised = Catch([&] { list.Remove(bad); });
    EXPECT_EQ(raised.number, 9) << bad;
    EXPECT_EQ(raised.source, "bkSurface.Contours");
    EXPECT_EQ(list.Count(), 3);
  }
  list.Remove(0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(0), two);
  EXPECT_EQ(list.Item(1), three);
  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Catch([&] { list.Item(0); }).number, 9);
}

// The walk of the contour list, written out: the index of the first level the value lies on or below.
int32_t WalkStop(const std::vector<double>& values, double z) {
  // The tolerance test comes first, so a value a hair above a level still stops on it. With
  // repeated levels the first one answers.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (std::fabs(z - values[i]) < Contours::kOnLevelTolerance || z < values[i]) return static_cast<int32_t>(i);
  // One past the last index means that no level stopped the walk. NaN ends here as well, since
  // both comparisons are false for it.
  return static_cast<int32_t>(values.size());
}

TEST(Contours, TheBinarySearchStopsWhereTheWalkStops) {
  // A fixed seed makes every run use the same 200 lists, so the trial number in a failure message
  // is enough to find the case again.
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    Contours list;
    std::vector<double> values;
    const int n = 1 + static_cast<int>(random() % 40);
    double v = -20.0;
    for (int k = 0; k < n; ++k) {
      v += (random() % 4 == 0) ? 0.0 : (random() % 1000) / 100.0;  // repeated levels too
      if (random() % 7 == 0) v += 1e-14;                            // levels within the tolerance of each other
      values.push_back(v);
    }
    for (double x : values) list.Add(x, -1, -1);
    // Without this the comparison would prove little, because a list that is not in order is
    // walked and the binary search would not be exercised.
    ASSERT_TRUE(list.InOrder());
    std::vector<double> probes = {-1e300, 1e300, std::numeric_limits<double>::infinity(), std::nan("")};
    for (double x : values) {
      // Probes on a level, a few rounding steps to either side and clearly off it. Above 128
      // neighbouring doubles lie about 2.8e-14 apart, so adding 1e-14 there rounds back to the
      // level itself.
      for (double d : {0.0, 1e-14, -1e-14, 2.3e-14, -2.3e-14, 1e-3, -1e-3}) probes.push_back(x + d);
    }
    for (double z : probes) ASSERT_EQ(list.StopIndex(z), WalkStop(values, z)) << "z " << z << " trial " << trial;
  }
}

// Reading keeps the stored order and does not sort. In 5, 1, NaN, 3 the value 2 stops at index 0
// because it is below 5, and 6 passes all four and gives 4.
TEST(Contours, AListReadOutOfOrderIsWalked) {
  PropertyBag bag;
  bag.WriteLong("Count", 4);
  const double stored[] = {5, 1, std::nan(""), 3};
  for (int i = 0; i < 4; ++i) bag.WriteDouble("Contour" + std::to_string(i) + "Value", stored[i]);
  Contours list;
  list.ReadProperties("", bag);
  EXPECT_FALSE(list.InOrder());
  const std::vector<double> values(std::begin(stored), std::end(stored));
  for (double z : {0.0, 1.0, 2.0, 4.0, 5.0, 6.0}) EXPECT_EQ(list.StopIndex(z), WalkStop(values, z)) << z;
  // Adding walks too: before the first greater value, wherever that stands.
  EXPECT_EQ(list.Add(2, -1, -1), 0);  // 2, 5, 1, NaN, 3
  list.Remove(3);                     // 2, 5, 1, 3
  list.Remove(1);
  EXPECT_FALSE(list.InOrder());  // 2, 1, 3
  // Whether the list is in order is found anew after a removal: taking out the 1 leaves 2, 3, and
  // the search finds index 1 for 2.5.
  list.Remove(1);
  EXPECT_TRUE(list.InOrder());  // 2, 3
  EXPECT_EQ(list.StopIndex(2.5), 1);
}

TEST(Contours, KeysAndCountsReadFromTheBag) {
  Contours list;
  list.Add(0, 1, 2);
  list.Add(10, 3, 4);
  PropertyBag bag;
  list.WriteProperties("Contouring.", bag);
  EXPECT_EQ(bag.Entries()[0].key, "Contouring.Count");
  EXPECT_EQ(bag.Entries()[1].key, "Contouring.Contour0LineDrawStyle");
  // Index 10 follows from the layout: one count, five keys for contour 0, then the fifth key of
  // contour 1.
  EXPECT_EQ(bag.Entries()[10].key, "Contouring.Contour1Color");
  Contours back;
  back.ReadProperties("Contouring.", bag);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Item(1)->Level(), list.Item(1)->Level());

  struct Bad {
    const char* name;
    int32_t count;
  };
  // The count is checked against zero and against what the bag can hold before any item is made,
  // so a huge number costs no memory. The error text names the offending key, and both lists keep
  // their two items.
  for (const Bad b : {Bad{"negative", -1}, Bad{"beyond what the bag holds", 1000000000}}) {
    SCOPED_TRACE(b.name);
    PropertyBag stored;
    stored.WriteLong("Contouring.Count", b.count);
    const auto raised = Catch([&] { back.ReadProperties("Contouring.", stored); });
    EXPECT_EQ(raised.number, 9);
    EXPECT_NE(raised.description.find("Contouring.Count"), std::string::npos);
    EXPECT_EQ(back.Count(), 2);
    ColorMap map;
    EXPECT_EQ(Catch([&] { map.ReadProperties("Contouring.", stored); }).number, 9);
    EXPECT_EQ(map.Count(), 2);
  }
  // A count the bag can hold but whose items are missing gives items with their read defaults.
  PropertyBag sparse;
  sparse.WriteLong("Count", 1);
  back.ReadProperties("", sparse);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Item(0)->LineWidth(), 1);
}

// The first stored item is readable and only the second fails. A read that filled the list in
// place would already have changed item 0, so the new items must all be read before they replace
// the old ones.
TEST(Contours, AFailedReadLeavesTheListAsItWas) {
  Contours list;
  list.Add(4, 1, 1);
  const auto kept = list.Item(0);
  PropertyBag bag;
  bag.WriteLong("Count", 2);
  bag.WriteDouble("Contour0Value", 1);
  bag.WriteString("Contour1Value", "high");
  EXPECT_EQ(Catch([&] { list.ReadProperties("", bag); }).number, 13);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0), kept);
}

}  // namespace
