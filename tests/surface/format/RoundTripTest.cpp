// Every formatting object written with values away from its defaults, carried through the bag's
// bytes and read into a fresh object under a prefix in other letter case, comes back the same.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "format/Caption.h"
#include "format/Contouring.h"
#include "format/Cursor.h"
#include "format/MLibFontUtils.h"
#include "format/PropertyBag.h"
#include "format/View.h"

using namespace bksurface;

namespace {

// Writes with one prefix, carries the bytes, reads with the prefix in upper case.
template <class T>
void Carry(const T& from, T& to, const std::string& prefix) {
  PropertyBag bag;
  from.WriteProperties(prefix, bag);
  PropertyBag stored;
  // Going through Contents and SetContents means a value must survive the byte layout as well as
  // the bag's own storage.
  stored.SetContents(bag.Contents());
  std::string upper = prefix;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char can hold for letters outside ASCII.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  to.ReadProperties(upper, stored);
}

TEST(RoundTrip, LineMarkerCursor) {
  Line line;
  // A width of 0 is included on purpose for the read: it must come back as 0 and not be taken for
  // a missing width and replaced by the default of 1.
  line.SetFormat({0x123456, 3, 0});
  Line lineBack;
  Carry(line, lineBack, "Axes.AxisLine.");
  EXPECT_EQ(lineBack.Format(), line.Format());

  Marker marker;
  marker.SetFormat({0x0F0F0F, false, false, bkcMarkerShape2DTriangle, 7.25, true, {0xFF, 4, 0}});
  Marker markerBack;
  Carry(marker, markerBack, "ViewTop.DataMarkerMaster.");
  EXPECT_EQ(markerBack.Format(), marker.Format());

  Cursor cursor;
  // A new cursor starts in manual mode, so this value differs from what cursorBack holds before
  // the load.
  cursor.SetMode(bkcCursorModeTrackMouse);
  cursor.SetVisible(true);
  cursor.SetXValue(-1.25);
  // Far below what a fixed number of decimals could show, so the value has to travel as a binary
  // double to compare equal.
  cursor.SetYValue(1e-300);
  cursor.SetZValue(12345.678);
  cursor.Line().SetFormat({0xABCDEF, 2, 5});
  Cursor cursorBack;
  Carry(cursor, cursorBack, "Cursor.");
  EXPECT_EQ(cursorBack.Format(), cursor.Format());
}

TEST(RoundTrip, CaptionLegendAndFont) {
  Caption header;
  header.ApplyDefaults();
  header.SetText("Rear wing \xE2\x80\x93 downforce [N]");
  header.SetVisible(false);
  Font& f = header.Font();
  f.SetName("DejaVu Sans");
  f.SetSize(13.3333);
  f.SetItalic(true);
  f.SetUnderline(true);
  f.SetStrikethrough(true);
  f.SetWeight(300);
  Caption back;
  // This prefix has no trailing dot, unlike those of the lines, markers and views, and the reader
  // must be given it in the same form.
  Carry(header, back, "Header");
  EXPECT_EQ(back.Text(), header.Text());
  EXPECT_FALSE(back.Visible());
  EXPECT_FALSE(MPropertyPageUtils::FontsDiffer(back.Font(), f));
  // Weight and the three style flags are asked for directly, so the test does not depend on which
  // font properties FontsDiffer compares.
  EXPECT_EQ(back.Font().Weight(), 300);
  EXPECT_TRUE(back.Font().Underline() && back.Font().Strikethrough() && back.Font().Italic());

  Legend legend;
  legend.SetVisible(false);
  Legend legendBack;
  Carry(legend, legendBack, "Legend");
  EXPECT_FALSE(legendBack.Visible());
}

TEST(RoundTrip, View) {
  View view;
  ViewFormat f;
  // s is a second name for f, so the assignments through s and those through f below fill the same
  // ViewFormat.
  ViewFormat& s = f;
  s.userHullClipping = true;
  s.contourFillVisible = false;
  s.contourLabelsDensity = 9;
  s.contourLabelsLevelSkipping = 3;
  s.contourLabelsRotation = 0;
  s.contourLabelsEdgeVisible = false;
  s.contourLabelsFillVisible = false;
  s.contourLabelsFillColor = 0x00FF00;
  s.contourLabelsVisible = true;
  s.contourLinesVisible = false;
  s.dataHullVisible = false;
  s.meshVisible = true;
  s.transparencyOn = true;
  s.transparency = 0.125;
  s.useMasterProperties = false;
  s.userHullVisible = true;
  s.visible = false;
  // Colours and widths differ from one line to the next, so two lines stored under each other's
  // keys would show up in the final comparison.
  f.contourLabelsEdgeLine = {1, 1, 3};
  f.contourLinesMaster = {2, 2, 4};
  f.dataHullLine = {3, 3, 5};
  f.dataMarkersMaster = {4, false, false, bkcMarkerShape3DPyramid, 1.5, true, {5, 4, 6}};
  f.meshLine = {6, 0, 0};
  f.userHullLine = {7, 1, 8};
  view.SetFormat(f);
  View back;
  // The target starts from the main view's defaults, so a property that is not carried over would
  // keep that default and show as a difference.
  back.ApplyDefaults(nullptr, PlotPosition::Main);
  Carry(view, back, "Datasets.DataSet2.ViewBottom.");
  EXPECT_EQ(back.Format(), f);
}

TEST(RoundTrip, ContourItemsListsAndContouring) {
  Contouring c;
  c.ApplyDefaults();
  c.SetAutoSetContoursType(bkcAutoSetByInterval);
  c.SetAutoSetInterval(0.75);
  c.SetAutoSetIntervalCount(17);
  c.SetColorMapType(bkcColorMapLandSeaLight);
  c.SetInterpolateColors(true);
  c.AutoSetContours(-3, 3);
  // The contour levels are made by the call above, with the type, interval and count set before
  // it. These edits change one of those levels afterwards, so a load has to restore the items
  // themselves.
  c.Contours().Item(2)->SetLineWidth(4);
  c.Contours().Item(2)->SetLineDrawStyle(3);
  c.UserColorMap().Add(0.25, bkcColorOrchid);
  Contouring back;
  Carry(c, back, "Contouring.");
  EXPECT_EQ(back.AutoSetContoursType(), bkcAutoSetByInterval);
  EXPECT_EQ(back.AutoSetInterval(), 0.75);
  EXPECT_EQ(back.AutoSetIntervalCount(), 17);
  EXPECT_EQ(back.ColorMapType(), bkcColorMapLandSeaLight);
  EXPECT_TRUE(back.InterpolateColors());
  // The counts are asserted before the loops, so a short list stops the test here and Item is not
  // called past its end.
  ASSERT_EQ(back.Contours().Count(), c.Contours().Count());
  for (int32_t i = 0; i < c.Contours().Count(); ++i) EXPECT_EQ(back.Contours().Item(i)->Level(), c.Contours().Item(i)->Level()) << i;
  ASSERT_EQ(back.WorkingColorMap().Count(), c.WorkingColorMap().Count());
  // One point was added in this test, at 0.25, so the user map must have held two already.
  ASSERT_EQ(back.UserColorMap().Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.UserColorMap().Item(i)->Value(), c.UserColorMap().Item(i)->Value());
    EXPECT_EQ(back.UserColorMap().Item(i)->Color(), c.UserColorMap().Item(i)->Color());
  }
  // The loaded levels colour Z values as the saved ones did.
  for (double z = -4; z <= 4; z += 0.37) EXPECT_EQ(back.FindColor(z, false), c.FindColor(z, false)) << z;
}

}  // namespace
