// Font object, its persistence under a key prefix, and the font copy and comparison.
#include <gtest/gtest.h>

#include <cmath>

#include "Recorder.h"
#include "TestSupport.h"
#include "format/Font.h"
#include "format/MLibFontUtils.h"
#include "format/PropertyBag.h"

using bksurface::Font;
using bksurface::PropertyBag;
using format_test::Names;
using format_test::Recorder;
using testing_support::Catch;
namespace fonts = bksurface::MLibFontUtils;
namespace pages = bksurface::MPropertyPageUtils;

namespace {

// Moves the name, size, italic, underline, strikethrough and weight away from a new font's values,
// so a property that gets lost or overwritten shows up. Bold needs no call of its own, since
// weight 900 already makes it true.
void Unusual(Font& f) {
  f.SetName("Liberation Serif");
  f.SetSize(11.25);
  f.SetItalic(true);
  f.SetUnderline(true);
  f.SetStrikethrough(true);
  f.SetWeight(900);
}

TEST(Font, SizeHoldsFourDecimalsAndBoldFollowsTheWeight) {
  Font f;
  EXPECT_EQ(f.Name(), "Arial");
  EXPECT_EQ(f.Size(), 10.0);
  EXPECT_FALSE(f.Bold());
  // 8.123456 times 10000 is 81234.56, which is rounded to 81235; cutting off the fraction would
  // give 81234.
  f.SetSize(8.123456);
  EXPECT_EQ(f.SizeTenThousandths(), 81235);
  // -0.4 ten-thousandths round to 0, so a tiny negative size is accepted and stored as zero.
  f.SetSize(-0.00004);
  EXPECT_EQ(f.SizeTenThousandths(), 0);
  // A size that has no ten-thousandths value raises error 6 before anything is stored; the 0 from
  // the previous let is still there afterwards.
  EXPECT_EQ(Catch([&] { f.SetSize(std::nan("")); }).number, 6);
  EXPECT_EQ(Catch([&] { f.SetSize(1e300); }).number, 6);
  EXPECT_EQ(f.SizeTenThousandths(), 0);

  struct Case {
    int16_t weight;
    bool bold;
  };
  // 599 and 600 pin the threshold from both sides: Bold is derived from the weight and turns true
  // at 600.
  for (const Case c : {Case{100, false}, Case{400, false}, Case{599, false}, Case{600, true}, Case{700, true}, Case{900, true}}) {
    f.SetWeight(c.weight);
    EXPECT_EQ(f.Bold(), c.bold) << c.weight;
  }
  // The loop leaves the weight at 900. SetBold sets the weight to one of two constants whatever it
  // was, so a finer weight does not survive the call, even when the font was bold already.
  f.SetBold(true);
  EXPECT_EQ(f.Weight(), Font::kWeightBold);
  f.SetBold(false);
  EXPECT_EQ(f.Weight(), Font::kWeightNormal);
}

TEST(Font, EveryLetRaisesItsName) {
  Font f;
  Recorder r(f.PropertyChanged);
  f.SetName("Arial");  // also without a change
  f.SetSize(12);
  // This let changes the weight as well, yet "Bold" is the one name it raises; "Weight" comes from
  // SetWeight alone.
  f.SetBold(true);
  f.SetItalic(true);
  f.SetUnderline(false);
  f.SetStrikethrough(false);
  f.SetWeight(400);
  EXPECT_EQ(r.names, (Names{"Name", "Size", "Bold", "Italic", "Underline", "Strikethrough", "Weight"}));
}

// Each let stores into its own property and raises its own name once; the others keep their values.
TEST(Font, EachLetChangesItsOwnPropertyOnly) {
  // The name serves three ends: it labels the trace, is the expected change name, and is the
  // expected entry in the list of differences.
  struct Case {
    const char* name;
    void (*let)(Font&);
  };
  // Bold has no row because it has no value of its own: SetBold would raise "Bold" but show up as
  // a difference in "Weight".
  const Case cases[] = {
      {"Name", [](Font& f) { f.SetName("Liberation Mono"); }},
      {"Size", [](Font& f) { f.SetSizeTenThousandths(123456); }},
      {"Italic", [](Font& f) { f.SetItalic(true); }},
      {"Underline", [](Font& f) { f.SetUnderline(true); }},
      {"Strikethrough", [](Font& f) { f.SetStrikethrough(true); }},
      {"Weight", [](Font& f) { f.SetWeight(300); }},
  };
  // Returns the differing properties under the same spelling as the change names, so both results
  // can be held against one expected list.
  const auto differing = [](const Font& a, const Font& b) {
    Names d;
    if (a.Name() != b.Name()) d.push_back("Name");
    if (a.SizeTenThousandths() != b.SizeTenThousandths()) d.push_back("Size");
    if (a.Italic() != b.Italic()) d.push_back("Italic");
    if (a.Underline() != b.Underline()) d.push_back("Underline");
    if (a.Strikethrough() != b.Strikethrough()) d.push_back("Strikethrough");
    if (a.Weight() != b.Weight()) d.push_back("Weight");
    return d;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new pair for each case keeps changes from adding up; the untouched font supplies the
    // values that must stay.
    Font untouched, f;
    Recorder r(f.PropertyChanged);
    c.let(f);
    EXPECT_EQ(differing(untouched, f), Names{c.name});
    EXPECT_EQ(r.names, Names{c.name});
  }
}

TEST(FontPersistence, WritesTheSevenKeysInOrderAndReadsThemIntoAnotherFont) {
  Font f;
  Unusual(f);
  PropertyBag bag;
  // The prefix is put before the property name as it is, so the separating dot has to be part of
  // it. With "Font" as the prefix the key is "FontName".
  fonts::WriteFont(f, "Axes.XAxis.LabelFont.", bag);
  std::vector<std::string> keys;
  for (const auto& e : bag.Entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Axes.XAxis.LabelFont.Name", "Axes.XAxis.LabelFont.Bold", "Axes.XAxis.LabelFont.Italic",
                                            "Axes.XAxis.LabelFont.Size", "Axes.XAxis.LabelFont.Strikethrough",
                                            "Axes.XAxis.LabelFont.Underline", "Axes.XAxis.LabelFont.Weight"}));
  // Defaults are written too.
  PropertyBag plain;
  fonts::WriteFont(Font(), "Font", plain);
  EXPECT_EQ(plain.Count(), 7u);

  Font g;
  PropertyBag back;
  // The values travel through Contents and SetContents, so the second font is rebuilt from what
  // one bag hands to another, not from the first bag itself.
  back.SetContents(bag.Contents());
  // The prefix is in lower case while the keys were written in mixed case: lookup ignores letter
  // case.
  fonts::ReadFont(g, "axes.xaxis.labelfont.", back);
  EXPECT_EQ(g.Name(), "Liberation Serif");
  EXPECT_EQ(g.SizeTenThousandths(), 112500);
  EXPECT_TRUE(g.Italic());
  EXPECT_TRUE(g.Underline());
  EXPECT_TRUE(g.Strikethrough());
  // Bold alone would have given kWeightBold, so the 900 proves that the weight key was read too.
  EXPECT_EQ(g.Weight(), 900);
  EXPECT_TRUE(g.Bold());
}

TEST(FontPersistence, AbsentKeysLeaveTheirPropertiesAsTheyWere) {
  Font f;
  Unusual(f);
  PropertyBag empty;
  // With no key present, each property falls back on the font's current value, not on that of a
  // new font.
  fonts::ReadFont(f, "Font", empty);
  EXPECT_EQ(f.Name(), "Liberation Serif");
  EXPECT_EQ(f.SizeTenThousandths(), 112500);
  EXPECT_EQ(f.Weight(), 900);
  EXPECT_TRUE(f.Italic() && f.Underline() && f.Strikethrough());

  // Bold alone moves the weight; the absent weight then keeps what Bold gave it.
  PropertyBag boldOnly;
  // The font still has weight 900 here, so the change to kWeightNormal can come only from the Bold
  // key.
  boldOnly.WriteBoolean("FontBold", false);
  fonts::ReadFont(f, "Font", boldOnly);
  EXPECT_EQ(f.Weight(), Font::kWeightNormal);
  // A weight after Bold has the last word.
  PropertyBag both;
  // The two entries contradict each other on purpose: Bold gives a bold weight, then 300 replaces
  // it, and 300 is below 600, so Bold reads false.
  both.WriteBoolean("FontBold", true);
  both.WriteInteger("FontWeight", 300);
  fonts::ReadFont(f, "Font", both);
  EXPECT_EQ(f.Weight(), 300);
  EXPECT_FALSE(f.Bold());
}

TEST(FontPersistence, AValueThatCannotBeConvertedLeavesTheFontUntouched) {
  Font f;
  Unusual(f);
  PropertyBag bag;
  bag.WriteString("FontName", "Courier");
  // The name is valid and only the size fails to convert. That the name stays and no change is
  // raised shows that the values are converted before the first one is applied.
  bag.WriteString("FontSize", "large");
  Recorder r(f.PropertyChanged);
  EXPECT_EQ(Catch([&] { fonts::ReadFont(f, "Font", bag); }).number, 13);
  EXPECT_EQ(f.Name(), "Liberation Serif");
  EXPECT_TRUE(r.names.empty());
}

TEST(FontCopy, CopiesBoldItalicNameAndSizeOnly) {
  Font source;
  source.SetName("Courier New");
  source.SetSize(14.5);
  source.SetBold(true);
  source.SetItalic(true);
  Font target;
  target.SetUnderline(true);
  target.SetStrikethrough(true);
  Recorder r(target.PropertyChanged);
  pages::CopyFont(source, target);
  // The names show that the copy runs through four lets in this order, so listeners of the target
  // hear of each. Weight is not among them: it travels only as bold or not bold.
  EXPECT_EQ(r.names, (Names{"Bold", "Italic", "Name", "Size"}));
  EXPECT_EQ(target.Name(), "Courier New");
  EXPECT_EQ(target.Size(), 14.5);
  EXPECT_TRUE(target.Bold() && target.Italic());
  EXPECT_TRUE(target.Underline() && target.Strikethrough());
  // The underline and strikethrough still differ between the two fonts. The comparison ignores the
  // same properties that the copy leaves alone, so a copy always ends in "no difference".
  EXPECT_FALSE(pages::FontsDiffer(source, target));
}

TEST(FontCopy, FontsDifferInBoldItalicNameOrSizeOnly) {
  struct Case {
    const char* name;
    void (*change)(Font&);
    bool differ;
  };
  // Weight 800 and kWeightBold both count as bold and compare equal. Names are compared with their
  // letter case, unlike bag keys, and sizes exactly: 100001 against 100000 is a difference.
  const Case cases[] = {
      {"nothing", [](Font&) {}, false},
      {"underline", [](Font& f) { f.SetUnderline(true); }, false},
      {"strikethrough", [](Font& f) { f.SetStrikethrough(true); }, false},
      {"weight within bold", [](Font& f) { f.SetWeight(800); }, false},
      {"bold", [](Font& f) { f.SetBold(false); }, true},
      {"italic", [](Font& f) { f.SetItalic(true); }, true},
      {"letter case of the name", [](Font& f) { f.SetName("arial"); }, true},
      {"size by a ten-thousandth", [](Font& f) { f.SetSizeTenThousandths(100001); }, true},
  };
  for (const Case& c : cases) {
    Font a, b;
    // Both start bold, so weight 800 stays on the same side of the threshold and clearing bold on
    // one of them makes a real difference.
    a.SetBold(true);
    b.SetBold(true);
    c.change(b);
    EXPECT_EQ(pages::FontsDiffer(a, b), c.differ) << c.name;
    // The answer must not depend on which font comes first.
    EXPECT_EQ(pages::FontsDiffer(b, a), c.differ) << c.name;
  }
}

}  // namespace
