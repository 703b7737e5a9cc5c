// Line, Caption and Legend: defaults, checks, change names and their keys in the bag.
#include <gtest/gtest.h>

#include "Recorder.h"
#include "TestSupport.h"
#include "format/Caption.h"
#include "format/Line.h"
#include "format/PropertyBag.h"

using bksurface::Caption;
using bksurface::Legend;
using bksurface::Line;
using bksurface::LineFormat;
using bksurface::PropertyBag;
using format_test::Names;
using format_test::Recorder;
using testing_support::Catch;

namespace {

// Lists the keys in the order of the bag's entries, so comparing the result checks the order of
// writing as well as the names.
std::vector<std::string> KeysOf(const PropertyBag& bag) {
  std::vector<std::string> keys;
  for (const auto& e : bag.Entries()) keys.push_back(e.key);
  return keys;
}

TEST(Line, StartsAndResetsBlackSolidAndOnePixelWide) {
  Line line;
  EXPECT_EQ(line.Format(), (LineFormat{0, 0, 1}));
  line.SetColor(0x123456);
  line.SetDrawStyle(3);
  line.SetWidth(0);
  // Attached after the three lets, so the list holds only what ApplyDefaults raises. It resets the
  // line silently, and an owner that needs to know must be told by other means.
  Recorder r(line.PropertyChanged);
  line.ApplyDefaults();
  EXPECT_EQ(line.Format(), (LineFormat{0, 0, 1}));
  EXPECT_TRUE(r.names.empty());
}

TEST(Line, DrawStyleTakesTheFivePatternsOnly) {
  struct Case {
    int32_t style;
    bool accepted;
  };
  // The accepted range is 0 to 4; -1 and 5 are its nearest neighbours outside.
  for (const Case c : {Case{-1, false}, Case{0, true}, Case{2, true}, Case{4, true}, Case{5, false}, Case{1000, false}}) {
    Line line;
    // Style 1 is not among the cases, so a refused value that was stored after all could not be
    // mistaken for the starting one.
    line.SetDrawStyle(1);
    Recorder r(line.PropertyChanged);
    // Number 0 stands for a call that raised no error, so accepted and refused styles go through
    // the same call.
    const auto raised = Catch([&] { line.SetDrawStyle(c.style); });
    if (c.accepted) {
      EXPECT_EQ(raised.number, 0) << c.style;
      EXPECT_EQ(line.DrawStyle(), c.style);
      EXPECT_EQ(r.names, Names{"DrawStyle"});
    } else {
      EXPECT_EQ(raised.number, 5) << c.style;
      EXPECT_EQ(raised.source, "bkSurface.Line");
      EXPECT_EQ(raised.description, "Invalid procedure call or argument");
      // The check comes before the store and the change name: a refused style leaves the old one
      // and listeners hear nothing.
      EXPECT_EQ(line.DrawStyle(), 1);
      EXPECT_TRUE(r.names.empty());
    }
  }
}

TEST(Line, EveryLetRaisesItsNameAlsoWithoutAChange) {
  Line line;
  Recorder r(line.PropertyChanged);
  // The first three values are those a new line already has, so their names show that a let does
  // not compare before it raises.
  line.SetColor(0);
  line.SetDrawStyle(0);
  line.SetWidth(1);
  line.SetWidth(-3);  // widths are stored as given
  EXPECT_EQ(r.names, (Names{"Color", "DrawStyle", "Width", "Width"}));
  EXPECT_EQ(line.Width(), -3);
}

TEST(Line, PersistsThreeKeysAndReadsThemUnchecked) {
  Line line;
  line.SetColor(0xA9A9A9);
  line.SetDrawStyle(4);
  line.SetWidth(1);
  PropertyBag bag;
  line.WriteProperties("Faces.XYFace.EdgeLine.", bag);
  EXPECT_EQ(KeysOf(bag), (std::vector<std::string>{"Faces.XYFace.EdgeLine.Color", "Faces.XYFace.EdgeLine.DrawStyle",
                                                   "Faces.XYFace.EdgeLine.Width"}));

  // Under another prefix: the keys are the other prefix's.
  PropertyBag moved;
  // Cuts off the old prefix by its length and puts the new one in front, so
  // "Faces.XYFace.EdgeLine.Color" becomes "Cursor.Line.Color".
  for (const auto& e : bag.Entries()) moved.Write("Cursor.Line." + e.key.substr(std::string("Faces.XYFace.EdgeLine.").size()), e.value);
  Line back;
  // With 7 set beforehand, the width of 1 checked below must have been put there by the read.
  back.SetWidth(7);
  Recorder r(back.PropertyChanged);
  // Reading finds the keys in spite of the lower-case prefix. It stores the three values without
  // going through the lets, which is why no name is raised.
  back.ReadProperties("cursor.line.", moved);
  EXPECT_EQ(back.Format(), (LineFormat{0xA9A9A9, 4, 1}));
  EXPECT_TRUE(r.names.empty());

  PropertyBag odd;
  // SetDrawStyle would refuse 9 with error 5, but the read takes it. The colour falls from
  // 0xA9A9A9 to 0 because an absent key gives the line's default, whereas ReadFont keeps the
  // current value.
  odd.WriteLong("DrawStyle", 9);
  back.ReadProperties("", odd);
  EXPECT_EQ(back.Format(), (LineFormat{0, 9, 1}));  // width absent: 1
}

TEST(Line, CopyLineFormatGoesThroughTheLetsInOrder) {
  Line master;
  master.SetFormat(LineFormat{0xFF, 2, 3});
  Line child;
  Recorder r(child.PropertyChanged);
  // Unlike reading or resetting, copying raises a name for each property, so whoever listens to
  // the child learns of the new format.
  bksurface::CopyLineFormat(master, child);
  EXPECT_EQ(child.Format(), master.Format());
  EXPECT_EQ(r.names, (Names{"Color", "DrawStyle", "Width"}));
}

TEST(Caption, ChangeNamesAndTheFontsChanges) {
  Caption header;
  header.ApplyDefaults();
  Recorder r(header.PropertyChanged);
  header.SetText("Aero map");
  header.SetVisible(false);
  // The caption listens to its font and passes each change on as "Font", whichever property it
  // was. The size and the italic let therefore give two equal entries. The text is announced as
  // "Caption", not "Text".
  header.Font().SetSize(12);
  header.Font().SetItalic(true);
  EXPECT_EQ(r.names, (Names{"Caption", "Visible", "Font", "Font"}));
}

TEST(Caption, DefaultsAreArialTenBoldShownAndEmptyWithoutEvents) {
  Caption header;
  header.SetText("x");
  header.SetVisible(false);
  header.Font().SetName("Courier");
  header.Font().SetSize(20);
  header.Font().SetBold(false);
  Recorder r(header.PropertyChanged);
  // The font is reset as part of the caption, and its changes are not passed on as "Font" either.
  header.ApplyDefaults();
  EXPECT_TRUE(r.names.empty());
  EXPECT_EQ(header.Text(), "");
  EXPECT_TRUE(header.Visible());
  EXPECT_EQ(header.Font().Name(), "Arial");
  EXPECT_EQ(header.Font().Size(), 10.0);
  EXPECT_TRUE(header.Font().Bold());
}

TEST(Caption, TheFontStandsUnderTheBarePrefixFont) {
  Caption header;
  header.ApplyDefaults();
  header.SetText("Front wing");
  header.Font().SetName("Liberation Sans");
  PropertyBag bag;
  // The prefix goes to the caption's own two keys. The seven font keys follow with the fixed
  // prefix "Font", so they are the same whatever prefix the caller passes.
  header.WriteProperties("Header", bag);
  EXPECT_EQ(KeysOf(bag), (std::vector<std::string>{"HeaderVisible", "HeaderCaption", "FontName", "FontBold", "FontItalic", "FontSize",
                                                   "FontStrikethrough", "FontUnderline", "FontWeight"}));

  // A key that starts with "Header" and names a font is never read.
  PropertyBag stored;
  stored.WriteString("HeaderFontName", "Wrong");
  stored.WriteString("fontname", "Right");
  stored.WriteString("headercaption", "Rear wing");
  Caption loaded;
  // Name, size and bold are moved off the defaults first, so that finding 10 and bold after the
  // read proves they were preset and not merely left over.
  loaded.Font().SetName("Courier");
  loaded.Font().SetSize(20);
  loaded.Font().SetBold(false);
  Recorder r(loaded.PropertyChanged);
  loaded.ReadProperties("Header", stored);
  EXPECT_TRUE(r.names.empty());
  EXPECT_EQ(loaded.Font().Name(), "Right");
  EXPECT_EQ(loaded.Text(), "Rear wing");
  // The bag has no "HeaderVisible", and an absent key means shown.
  EXPECT_TRUE(loaded.Visible());
  // The font is set to Arial 10 bold before it is read, so absent font keys give those.
  EXPECT_EQ(loaded.Font().Size(), 10.0);
  EXPECT_TRUE(loaded.Font().Bold());
}

TEST(Caption, AFailedReadLeavesTheCaptionAsItWas) {
  Caption header;
  header.ApplyDefaults();
  header.SetText("Kept");
  header.Font().SetName("Courier");
  PropertyBag bag;
  bag.WriteString("HeaderCaption", "New");
  bag.WriteString("FontName", "Other");
  // The caption text and font name convert well, but "heavy" is no number and raises error 13.
  // Everything has to be converted before anything is stored, or the caption would end up half
  // new.
  bag.WriteString("FontWeight", "heavy");
  EXPECT_EQ(Catch([&] { header.ReadProperties("Header", bag); }).number, 13);
  EXPECT_EQ(header.Text(), "Kept");
  // The name is neither "Other" nor "Arial", so the preset has not reached the caption's font
  // either when the read fails.
  EXPECT_EQ(header.Font().Name(), "Courier");
}

// Every field of the font comes back from the bag, each one apart from the others.
TEST(Caption, EveryFontFieldReadsBack) {
  Caption header;
  header.ApplyDefaults();
  header.Font().SetName("Liberation Serif");
  header.Font().SetSize(13.25);
  header.Font().SetItalic(true);
  header.Font().SetUnderline(true);
  header.Font().SetStrikethrough(true);
  // 550 lies below the bold threshold of 600, so Bold is written as false. That key alone would
  // give kWeightNormal, and 550 comes back only if the weight is read after it.
  header.Font().SetWeight(550);
  PropertyBag bag;
  header.WriteProperties("Header", bag);
  Caption loaded;
  loaded.ApplyDefaults();
  loaded.ReadProperties("Header", bag);
  // Comparing the whole format covers all the fields at once, including the size, where 13.25 is
  // held as 132500.
  EXPECT_EQ(loaded.Font().Format(), header.Font().Format());
  EXPECT_FALSE(loaded.Font().Bold());
  PropertyBag onlyItalic;
  onlyItalic.WriteBoolean("FontItalic", true);
  Caption preset;
  // No ApplyDefaults is needed before the read. Italic comes from the bag and the rest from the
  // preset, with size 10 given as 100000 ten-thousandths.
  preset.ReadProperties("Header", onlyItalic);
  EXPECT_EQ(preset.Font().Format(), (bksurface::FontFormat{"Arial", 100000, bksurface::Font::kWeightBold, true, false, false}));
}

TEST(Legend, VisibleRaisesAndPersistsUnderThePrefix) {
  Legend legend;
  Recorder r(legend.PropertyChanged);
  legend.SetVisible(false);
  EXPECT_EQ(r.names, Names{"Visible"});
  PropertyBag bag;
  legend.WriteProperties("Legend", bag);
  EXPECT_EQ(KeysOf(bag), std::vector<std::string>{"LegendVisible"});
  Legend back;
  back.ReadProperties("Legend", bag);
  EXPECT_FALSE(back.Visible());
  // The legend is hidden at this point, so the empty bag shows that a missing key makes it visible
  // again instead of keeping its state.
  back.ReadProperties("Legend", PropertyBag());
  EXPECT_TRUE(back.Visible());
}

}  // namespace
