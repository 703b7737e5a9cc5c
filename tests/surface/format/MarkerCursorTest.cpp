// Marker and Cursor: shapes and modes, change names and their tests, loading silence and the keys.
#include <gtest/gtest.h>

#include <cmath>

#include "Recorder.h"
#include "TestSupport.h"
#include "format/Cursor.h"
#include "format/Marker.h"
#include "format/PropertyBag.h"

using namespace bksurface;
using format_test::Names;
using format_test::Recorder;
using testing_support::Catch;

namespace {

// Keys come back in the bag's entry order and with the letters they were written with, so
// comparing this list checks the order and spelling of the writes too.
std::vector<std::string> KeysOf(const PropertyBag& bag) {
  std::vector<std::string> keys;
  for (const auto& e : bag.Entries()) keys.push_back(e.key);
  return keys;
}

TEST(Marker, ANewMarkerIsAHiddenYellowCubeWithATwoPixelEdge) {
  Marker m;
  EXPECT_FALSE(m.Visible());
  EXPECT_TRUE(m.FillVisible());
  EXPECT_TRUE(m.EdgeVisible());
  EXPECT_EQ(m.FillColor(), 65535);
  EXPECT_EQ(m.Shape(), bkcMarkerShape3DCube);
  EXPECT_EQ(m.Size(), 3.0);
  // The edge starts two wide, while reading a bag without the width key gives 1, as
  // KeysAndTheReadDefaults shows. A new marker and one read from an empty bag therefore differ.
  EXPECT_EQ(m.EdgeLine().Format(), (LineFormat{0, 0, 2}));
}

TEST(Marker, ShapeTakesTheSevenShapesOnly) {
  // The range reaches past both ends of the two valid groups, 0 to 1 and 10 to 14, so neighbours
  // such as -1, 2, 9 and 15 are tried as well.
  for (int32_t shape = -1; shape <= 16; ++shape) {
    Marker m;
    // Set before the recorder subscribes, so this change is not among the recorded names. It also
    // gives a refused shape a known earlier value to leave in place.
    m.SetShape(bkcMarkerShape2DCircle);
    Recorder r(m.PropertyChanged);
    const bool valid = shape == 0 || shape == 1 || (shape >= 10 && shape <= 14);
    const auto raised = Catch([&] { m.SetShape(shape); });
    if (valid) {
      EXPECT_EQ(raised.number, 0) << shape;
      EXPECT_EQ(m.Shape(), shape);
      EXPECT_EQ(r.names, Names{"Shape"});
    } else {
      EXPECT_EQ(raised.number, 5) << shape;
      EXPECT_EQ(raised.source, "bkSurface.Marker");
      EXPECT_EQ(m.Shape(), bkcMarkerShape2DCircle);
      EXPECT_TRUE(r.names.empty());
    }
  }
  EXPECT_TRUE(Marker::IsSolidShape(bkcMarkerShape3DPyramid));
  EXPECT_FALSE(Marker::IsSolidShape(bkcMarkerShape2DSquare));
}

TEST(Marker, LetsRaiseTheirNamesAndTheEdgeLineRaisesOneFixedName) {
  Marker m;
  Recorder r(m.PropertyChanged);
  m.SetFillColor(65535);  // unchanged, still raised
  m.SetEdgeVisible(false);
  m.SetFillVisible(false);
  m.SetSize(-2.0);
  m.SetVisible(true);
  // Both edits of the line arrive as "EdgeLine." with the trailing dot, so a listener learns that
  // the edge changed but not which of its properties did.
  m.EdgeLine().SetWidth(3);
  m.EdgeLine().SetColor(0xFF);
  EXPECT_EQ(r.names, (Names{"FillColor", "EdgeVisible", "FillVisible", "Size", "Visible", "EdgeLine.", "EdgeLine."}));
}

TEST(Marker, KeysAndTheReadDefaults) {
  Marker m;
  m.SetShape(bkcMarkerShape2DCross);
  m.SetSize(4.5);
  m.EdgeLine().SetDrawStyle(1);
  PropertyBag bag;
  m.WriteProperties("ViewMain.DataMarkerMaster.", bag);
  EXPECT_EQ(KeysOf(bag), (std::vector<std::string>{
                             "ViewMain.DataMarkerMaster.FillColor", "ViewMain.DataMarkerMaster.EdgeVisible",
                             "ViewMain.DataMarkerMaster.FillVisible", "ViewMain.DataMarkerMaster.Shape", "ViewMain.DataMarkerMaster.Size",
                             "ViewMain.DataMarkerMaster.Visible", "ViewMain.DataMarkerMaster.EdgeLine.Color",
                             "ViewMain.DataMarkerMaster.EdgeLine.DrawStyle", "ViewMain.DataMarkerMaster.EdgeLine.Width"}));
  Marker back;
  Recorder r(back.PropertyChanged);
  back.ReadProperties("ViewMain.DataMarkerMaster.", bag);
  EXPECT_EQ(back.Format(), m.Format());
  // Reading replaces the whole state: a key that is absent puts the default in place of the
  // current value, so the cross shape and size 4.5 read just before are gone afterwards.
  back.ReadProperties("x.", PropertyBag());
  // Every key absent: the marker's defaults, but the edge line's width is the line's read default.
  const MarkerFormat expected{65535, true, true, bkcMarkerShape3DCube, 3.0, false, {0, bkcDrawStyleSolid, 1}};
  EXPECT_EQ(back.Format(), expected);
  PropertyBag odd;
  // SetShape refuses 5, but reading stores it unchecked, so code that uses Shape() after a load
  // can meet values outside the seven shapes.
  odd.WriteLong("Shape", 5);
  back.ReadProperties("", odd);
  EXPECT_EQ(back.Shape(), 5);
  // The recorder was attached before the three reads, so this covers a full bag, an empty one and
  // one with an odd value.
  EXPECT_TRUE(r.names.empty());
}

TEST(Cursor, ANewCursorAndItsDefaults) {
  Cursor c;
  EXPECT_EQ(c.Mode(), bkcCursorModeManual);
  EXPECT_FALSE(c.Visible());
  EXPECT_EQ(c.Line().Format(), Line::Properties().Initial());
  c.SetVisible(true);
  c.SetXValue(1.5);
  c.SetMode(bkcCursorModeManual);
  c.Line().SetWidth(4);
  // Subscribed after the setters above, so that what it records can come from ApplyDefaults alone.
  Recorder r(c.PropertyChanged);
  c.ApplyDefaults();
  EXPECT_TRUE(r.names.empty());
  // The two starting states differ: a new cursor is in manual mode, and ApplyDefaults moves it to
  // mouse tracking.
  EXPECT_EQ(c.Mode(), bkcCursorModeTrackMouse);
  EXPECT_FALSE(c.Visible());
  EXPECT_EQ(c.XValue(), 1.5);  // the point keeps its values
  EXPECT_EQ(c.Line().Width(), 1);
}

TEST(Cursor, ModeIsCheckedAndAnUnchangedModeRaisesNothing) {
  struct Case {
    int32_t mode;
    int32_t error;
    Names raised;
  };
  // ApplyDefaults leaves each cursor tracking the mouse, so mode 1 is the unchanged case, with no
  // error and no name, while 0 is a real change. 2 and -1 lie just outside the range and raise
  // error 5.
  const Case cases[] = {{2, 5, {}}, {-1, 5, {}}, {1, 0, {}}, {0, 0, {"Mode"}}};
  for (const Case& k : cases) {
    Cursor c;
    c.ApplyDefaults();
    Recorder r(c.PropertyChanged);
    const auto raised = Catch([&] { c.SetMode(k.mode); });
    EXPECT_EQ(raised.number, k.error) << k.mode;
    if (k.error) {
      EXPECT_EQ(raised.source, "bkSurface.Cursor");
    }
    EXPECT_EQ(r.names, k.raised) << k.mode;
    EXPECT_EQ(c.Mode(), k.error ? bkcCursorModeTrackMouse : k.mode);
  }
}

TEST(Cursor, ValuesRaiseOnlyWhenTheyChangeAndVisibleAlways) {
  Cursor c;
  Recorder r(c.PropertyChanged);
  c.SetXValue(0.0);
  // Negative zero compares equal to the zero already held, so neither this call nor the one before
  // it raises a name. The first "XValue" comes from 2.0.
  c.SetXValue(-0.0);
  c.SetXValue(2.0);
  c.SetXValue(2.0);
  c.SetYValue(3.0);
  c.SetZValue(4.0);
  c.SetZValue(std::nan(""));  // not a number counts as equal: ignored
  c.SetVisible(true);
  c.SetVisible(true);
  c.Line().SetColor(0xFF);
  c.Line().SetWidth(2);
  // The line's own names pass through without a prefix, as "Color" and "Width", where a marker
  // would raise "EdgeLine." for both.
  EXPECT_EQ(r.names, (Names{"XValue", "YValue", "ZValue", "Visible", "Visible", "Color", "Width"}));
  EXPECT_EQ(c.XValue(), 2.0);
  EXPECT_EQ(c.ZValue(), 4.0);
}

TEST(Cursor, AValueThatIsNotANumberGivesWayToANumber) {
  PropertyBag bag;
  // SetXValue ignores a NaN, so the bag is used to get one into the cursor. The key is bare
  // although the read below is given a prefix.
  bag.WriteDouble("XValue", std::nan(""));
  Cursor c;
  c.ReadProperties("Cursor.", bag);
  ASSERT_TRUE(std::isnan(c.XValue()));
  Recorder r(c.PropertyChanged);
  c.SetXValue(std::nan(""));
  EXPECT_TRUE(r.names.empty());
  // The rule is one-sided: a NaN coming in is ignored, but a NaN already held must not block a
  // number, or the cursor could not leave that state through its setter.
  c.SetXValue(1.0);
  EXPECT_EQ(c.XValue(), 1.0);
  EXPECT_EQ(r.names, Names{"XValue"});
}

TEST(Cursor, TheThreeValuesStandUnderBareKeys) {
  Cursor c;
  c.ApplyDefaults();
  c.SetMode(bkcCursorModeManual);
  c.SetXValue(1);
  c.SetYValue(2);
  c.SetZValue(3);
  PropertyBag bag;
  c.WriteProperties("Cursor.", bag);
  EXPECT_EQ(KeysOf(bag), (std::vector<std::string>{"Cursor.Mode", "Cursor.Visible", "XValue", "YValue", "ZValue", "Cursor.Line.Color",
                                                   "Cursor.Line.DrawStyle", "Cursor.Line.Width"}));
  Cursor back;
  Recorder r(back.PropertyChanged);
  // The lower-case prefix still finds the keys written under "Cursor.", because the bag matches
  // keys without regard to case.
  back.ReadProperties("cursor.", bag);
  EXPECT_EQ(back.Format(), c.Format());
  EXPECT_TRUE(r.names.empty());

  // Values under the prefixed keys are not looked for.
  PropertyBag prefixed;
  prefixed.WriteDouble("Cursor.XValue", 9);
  prefixed.WriteLong("Cursor.Mode", 7);  // read unchecked
  back.ReadProperties("Cursor.", prefixed);
  // The earlier read had left 1 here. With no bare "XValue" key in this bag the value falls back
  // to 0, and the 9 under the prefixed key plays no part.
  EXPECT_EQ(back.XValue(), 0.0);
  EXPECT_EQ(back.Mode(), 7);
  EXPECT_TRUE(r.names.empty());
}

}  // namespace
