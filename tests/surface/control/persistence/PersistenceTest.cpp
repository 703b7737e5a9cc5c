// The control's persistence: its own keys with their defaults and order, the children under their
// prefixes, the load rules (setters' checks for Appearance and BorderStyle, everything else
// unchecked, automatic refresh held off and resumed however the load ends) and State of both types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SurfaceFixture.h"
#include "TestSupport.h"
#include "format/PropertyBag.h"

using namespace bksurface;
using surface_test::DefaultSurface;
using surface_test::SetGrid;
using testing_support::Catch;

namespace {

std::vector<std::string> KeysOf(const PropertyBag& bag) {
  std::vector<std::string> keys;
  for (const PropertyBag::Entry& e : bag.Entries()) keys.push_back(e.key);
  return keys;
}

std::size_t IndexOf(const std::vector<std::string>& keys, const std::string& key) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return i;
  return keys.size();
}

/// A control whose formatting differs from the defaults in every part of the tree, with data.
void Format(Surface& s) {
  s.SetBackColor(0x123456);
  s.SetPlotType(bkcPlotType2D);
  s.SetZoom(2.5);
  s.SetLightingIntensityAmbient(0.25);
  s.SetRotationZ(75);
  s.Axes().XAxis().SetTitle("Speed");
  s.Contouring().SetInterpolateColors(true);
  s.Faces().SetFillColorMaster(0x00FF00);
  s.Legend().SetVisible(false);
  s.Header().SetText("Front wing");
  s.Header().Font().SetName("Courier New");
  s.Cursor().SetVisible(true);
  s.DataSets().Item(0).ViewMain().SetMeshVisible(true);
  SetGrid(s.DataSets().Item(0), 0, 4, 0, 2, -1, 3);
  // Refreshed, as a loaded control is: the refresh derives the automatic contour levels.
  s.Refresh();
}

}  // namespace

TEST(SurfacePersistence, OwnKeysComeFirstInTheirOrderThenTheChildrenUnderTheirPrefixes) {
  DefaultSurface s;
  PropertyBag bag;
  s.WriteProperties(bag);
  const std::vector<std::string> keys = KeysOf(bag);
  const std::vector<std::string> own = {"Appearance", "AutoRefresh", "BackColor", "ForeColor", "BorderStyle",
                                        "Enabled", "HorizontalOffset", "LightingOn", "LightingIntensityAmbient",
                                        "LightingIntensitySpotlight", "LightingMaterialShininess", "VerticalOffset",
                                        "ViewType", "XRotation", "YRotation", "ZRotation", "Zoom"};
  ASSERT_GT(keys.size(), own.size());
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + static_cast<long>(own.size())), own);
  // The children follow in order; the legend and header use bare prefixes, the header font none.
  const std::size_t axes = IndexOf(keys, "Axes.XAxis.LabelFont.Name");
  const std::size_t contouring = IndexOf(keys, "Contouring.Count");
  const std::size_t dataSets = IndexOf(keys, "Datasets.Count");
  const std::size_t faces = IndexOf(keys, "Faces.XYFace.EdgeLine.Width");
  const std::size_t legend = IndexOf(keys, "LegendVisible");
  const std::size_t header = IndexOf(keys, "HeaderCaption");
  const std::size_t font = IndexOf(keys, "FontName");
  const std::size_t cursor = IndexOf(keys, "Cursor.Mode");
  EXPECT_LT(own.size() - 1, axes);
  EXPECT_LT(axes, contouring);
  EXPECT_LT(contouring, dataSets);
  EXPECT_LT(dataSets, faces);
  EXPECT_LT(faces, legend);
  EXPECT_LT(legend, header);
  EXPECT_LT(header, font);
  EXPECT_LT(font, cursor);
  EXPECT_LT(cursor, keys.size());
  EXPECT_EQ(IndexOf(keys, "HeaderFontName"), keys.size());
  EXPECT_EQ(bag.ReadLong("XRotation", -1), s.RotationX());
  EXPECT_EQ(bag.ReadDouble("Zoom", -1), 1.0);
  EXPECT_EQ(bag.ReadLong("BackColor", -1), 0xFFFFFF);
}

TEST(SurfacePersistence, ABagWithOneKeyLoadsDefaultsForEveryOtherValue) {
  Surface s;  // as a container makes it: created and loaded, never given defaults
  PropertyBag bag;
  bag.WriteLong("BorderStyle", bkcFixedSingle);
  s.ReadProperties(bag);
  EXPECT_EQ(s.BorderStyle(), bkcFixedSingle);
  EXPECT_EQ(s.Appearance(), bkcFlat);
  EXPECT_EQ(s.BackColor(), 0xFFFFFFu);
  EXPECT_TRUE(s.Enabled());
  EXPECT_EQ(s.Zoom(), 1.0);
  EXPECT_EQ(s.LightingIntensitySpotlight(), 1.0);
  EXPECT_EQ(s.PlotType(), bkcPlotType3D);
  CTrackball home;
  home.SetTrackballPositionAsAngles(60, 0, 30);
  EXPECT_EQ(s.RotationX(), home.XRotation());
  EXPECT_EQ(s.RotationZ(), home.ZRotation());
  EXPECT_TRUE(s.Legend().Visible());
  EXPECT_EQ(s.Header().Font().Name(), "Arial");
  s.Refresh();
  EXPECT_EQ(s.WindowBorderStyle(), bkcFixedSingle);
}

TEST(SurfacePersistence, StoredValuesAreTakenWithoutTheSettersChecks) {
  struct Case {
    const char* key;
    PropertyValue value;
    std::function<double(const Surface&)> read;
    double expected;
  } cases[] = {
      {"ViewType", PropertyValue::Long(1), [](const Surface& s) { return s.PlotType(); }, 1},
      {"LightingIntensityAmbient", PropertyValue::Double(2), [](const Surface& s) { return s.LightingIntensityAmbient(); }, 2},
      {"LightingMaterialShininess", PropertyValue::Double(-3), [](const Surface& s) { return s.LightingMaterialShininess(); }, -3},
      {"Zoom", PropertyValue::Double(0), [](const Surface& s) { return s.Zoom(); }, 0},
      {"ViewType", PropertyValue::Long(7), [](const Surface& s) { return s.PlotType(); }, 7},
      {"HorizontalOffset", PropertyValue::String("0.75"), [](const Surface& s) { return s.OffsetHorizontal(); }, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    DefaultSurface s;
    PropertyBag bag;
    bag.Write(c.key, c.value);
    s.ReadProperties(bag);
    EXPECT_EQ(c.read(s), c.expected);
  }
}

TEST(SurfacePersistence, AnAppearanceOrBorderOutsideItsValuesStopsTheLoadWithTheKeysBeforeItApplied) {
  for (const char* key : {"Appearance", "BorderStyle"}) {
    SCOPED_TRACE(key);
    DefaultSurface s;
    PropertyBag bag;
    bag.WriteLong("Appearance", std::string(key) == "Appearance" ? 2 : 1);
    bag.WriteLong("BackColor", 0x00AA00);
    bag.WriteLong("BorderStyle", std::string(key) == "BorderStyle" ? -1 : 1);
    bag.WriteDouble("Zoom", 3.0);
    bag.WriteString("HeaderCaption", "loaded");
    const auto raised = Catch([&] { s.ReadProperties(bag); });
    EXPECT_EQ(raised.number, 5);
    EXPECT_EQ(raised.source, "bkSurface.Surface");
    // Only the keys read before the refused one hold their loaded values.
    EXPECT_EQ(s.BackColor(), std::string(key) == "BorderStyle" ? 0x00AA00u : 0xFFFFFFu);
    EXPECT_EQ(s.Zoom(), 1.0);
    EXPECT_EQ(s.Header().Text(), "");
  }
}

// A value of the control's own keys that cannot be converted stops the load before any own key is
// stored: not even the ones before it, nor Appearance, which the setter would have taken.
TEST(SurfacePersistence, AnOwnValueThatIsNoNumberStopsTheLoadBeforeAnyOwnKeyIsStored) {
  for (const char* key : {"AutoRefresh", "HorizontalOffset", "ZRotation", "Zoom"}) {
    SCOPED_TRACE(key);
    DefaultSurface s;
    PropertyBag bag;
    bag.WriteLong("Appearance", bkc3d);
    bag.WriteLong("BackColor", 0x00AA00);
    bag.WriteDouble("LightingIntensityAmbient", 0.25);
    bag.WriteString(key, "not a number");
    EXPECT_EQ(Catch([&] { s.ReadProperties(bag); }).number, 13);
    EXPECT_EQ(s.Appearance(), bkcFlat);
    EXPECT_EQ(s.BackColor(), 0xFFFFFFu);
    EXPECT_EQ(s.LightingIntensityAmbient(), 0.5);
    EXPECT_EQ(s.Zoom(), 1.0);
    EXPECT_EQ(s.RotationZ(), 30);
  }
}

TEST(SurfacePersistence, AutomaticRefreshResumesAfterALoadThatStoppedOnAnError) {
  DefaultSurface s;
  s.Refresh();
  ASSERT_FALSE(s.ScalingDirty());
  PropertyBag bag;
  bag.WriteBoolean("AutoRefresh", true);
  bag.WriteLong("BorderStyle", 9);
  EXPECT_EQ(Catch([&] { s.ReadProperties(bag); }).number, 5);
  ASSERT_TRUE(s.AutoRefresh());
  // The load left the scaling to be redone; the next change refreshes, so the hold is gone.
  ASSERT_TRUE(s.ScalingDirty());
  s.SetBackColor(0x0000FF);
  EXPECT_FALSE(s.ScalingDirty());
}

TEST(SurfacePersistence, ALoadWithAutoRefreshStoredOnDoesNotRefreshWhileLoading) {
  DefaultSurface s;
  s.SetAutoRefresh(true);
  s.Refresh();
  PropertyBag bag;
  bag.WriteBoolean("AutoRefresh", true);
  bag.WriteLong("Appearance", 1);  // through the setter, which would refresh outside a load
  bag.WriteLong("BorderStyle", 1);
  s.ReadProperties(bag);
  EXPECT_TRUE(s.ScalingDirty());
  EXPECT_TRUE(s.BorderStylePending());
}

TEST(SurfacePersistence, LegendAndHeaderReadTheirBareKeys) {
  DefaultSurface s;
  PropertyBag bag;
  bag.WriteBoolean("LegendVisible", false);
  bag.WriteString("FontName", "Courier New");
  bag.WriteString("HeaderFontName", "Symbol");
  bag.WriteString("HeaderCaption", "Rear wing");
  s.ReadProperties(bag);
  EXPECT_FALSE(s.Legend().Visible());
  EXPECT_EQ(s.Header().Font().Name(), "Courier New");
  EXPECT_EQ(s.Header().Text(), "Rear wing");
}

TEST(SurfacePersistence, StateOfTypeZeroCopiesTheFormattingAndTypeOneTheDataToo) {
  DefaultSurface a;
  Format(a);
  const std::vector<uint8_t> formatting = a.State(bkcStateTypeFormatting);

  DefaultSurface b;
  SetGrid(b.DataSets().Item(0), 10, 20, 10, 20, 5, 6);
  b.SetState(bkcStateTypeFormatting, std::span<const uint8_t>(formatting));
  // Its axes rescale to its own data in the refresh; the rest of the formatting is a's.
  EXPECT_EQ(b.Header().Text(), "Front wing");
  EXPECT_EQ(b.Header().Font().Name(), "Courier New");
  EXPECT_EQ(b.BackColor(), 0x123456u);
  EXPECT_EQ(b.Zoom(), 2.5);
  EXPECT_EQ(b.Axes().XAxis().Title(), "Speed");
  EXPECT_TRUE(b.Contouring().InterpolateColors());
  EXPECT_EQ(b.Faces().FillColorMaster(), 0x00FF00u);
  EXPECT_FALSE(b.Legend().Visible());
  EXPECT_TRUE(b.Cursor().Visible());
  EXPECT_TRUE(b.DataSets().Item(0).ViewMain().MeshVisible());
  EXPECT_EQ(b.PlotType(), bkcPlotType2D);
  EXPECT_EQ(b.RotationZ(), a.RotationZ());
  EXPECT_EQ(b.DataSets().Item(0).XMin(), 10.0);  // its own data stay

  const std::vector<uint8_t> all = a.State(bkcStateTypeFormattingAndData);
  EXPECT_GT(all.size(), formatting.size());
  DefaultSurface c;
  c.SetState(bkcStateTypeFormattingAndData, std::span<const uint8_t>(all));
  EXPECT_EQ(c.State(bkcStateTypeFormattingAndData), all);
  EXPECT_EQ(c.DataSets().Item(0).InputPointCount(), 4);
  EXPECT_EQ(c.DataSets().Item(0).XMax(), 4.0);
  EXPECT_EQ(c.DataSets().Item(0).ZMin(), -1.0);
  // The refresh that ends the let brought everything loaded up to date.
  EXPECT_FALSE(c.ScalingDirty());
  EXPECT_DOUBLE_EQ(c.Axes().ZAxis().Max() - c.Axes().ZAxis().Min(), a.Axes().ZAxis().Max() - a.Axes().ZAxis().Min());
}

TEST(SurfacePersistence, AnotherStateTypeWritesAnEmptyBagAndReadsNothingButStillRefreshes) {
  DefaultSurface a;
  Format(a);
  EXPECT_EQ(a.State(2), PropertyBag().Contents());
  DefaultSurface b, untouched;
  ASSERT_TRUE(b.ScalingDirty());
  const std::vector<uint8_t> bytes = a.State(bkcStateTypeFormattingAndData);
  b.SetState(2, std::span<const uint8_t>(bytes));
  EXPECT_FALSE(b.ScalingDirty());
  untouched.Refresh();
  EXPECT_EQ(b.State(bkcStateTypeFormattingAndData), untouched.State(bkcStateTypeFormattingAndData));
}

TEST(SurfacePersistence, StateLetRefusesWhatIsNoByteArrayAndDamagedBytesBeforeReadingAnything) {
  DefaultSurface a;
  Format(a);
  const std::vector<uint8_t> good = a.State(bkcStateTypeFormattingAndData);
  std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
  std::vector<uint8_t> badTag = good;
  badTag[24] = 0x7F;  // the type tag of the first entry, after its key "Appearance"
  std::vector<uint8_t> hugeCount = good;
  hugeCount[8] = hugeCount[9] = hugeCount[10] = 0xFF;
  const struct {
    const char* what;
    std::function<void(Surface&)> let;
    int32_t number;
  } cases[] = {
      {"a number", [](Surface& s) { s.SetState(1, platform::Variant(3.5)); }, 13},
      {"an array", [](Surface& s) { s.SetState(1, platform::Variant::List({1, 2})); }, 13},
      {"empty", [](Surface& s) { s.SetState(1, platform::Variant()); }, 13},
      {"truncated", [&](Surface& s) { s.SetState(1, std::span<const uint8_t>(truncated)); }, 380},
      {"type tag", [&](Surface& s) { s.SetState(1, std::span<const uint8_t>(badTag)); }, 380},
      {"entry count", [&](Surface& s) { s.SetState(0, std::span<const uint8_t>(hugeCount)); }, 380},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DefaultSurface s;
    const std::vector<uint8_t> before = s.State(bkcStateTypeFormattingAndData);
    EXPECT_EQ(Catch([&] { c.let(s); }).number, c.number);
    EXPECT_EQ(s.State(bkcStateTypeFormattingAndData), before);
    EXPECT_TRUE(s.ScalingDirty());  // no refresh either
  }
  // The automation form of the bytes themselves loads.
  DefaultSurface s;
  s.SetState(1, platform::Variant(std::string(good.begin(), good.end())));
  EXPECT_EQ(s.State(bkcStateTypeFormattingAndData), good);
}
