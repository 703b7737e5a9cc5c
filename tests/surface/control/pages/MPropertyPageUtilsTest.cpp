// Check values, number texts in both decimal separators, list selection, fonts and the tree state.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeWidget>
#include <cmath>

#include "PagesTestSupport.h"
#include "format/Font.h"
#include "control/pages/MPropertyPageUtils.h"
#include "platform/Error.h"

namespace U = bksurface::pages::MPropertyPageUtils;
using bksurface::pages::PageFont;
using pages_test::DecimalSeparator;

// Covers the helper functions for property pages, mostly by calling them with plain values and
// without a page. Number texts follow the decimal separator that a DecimalSeparator object sets,
// and what NumberBoxText writes, TextToDouble must read back. Font helpers move values between a
// Font and the smaller PageFont. TreeStateSave fills two variables that the caller hands to
// TreeStateRestore once the tree has been rebuilt. Tests that create widgets start the application
// first.
TEST(MPropertyPageUtils, CheckValuesGreyCountsAsTicked) {
  // This is no test for nonzero: 1 and 2 are true, 3 and -1 are false. The way back knows only 1
  // and 0, so a grey 2 would return as 1.
  const struct {
    int32_t value;
    bool expected;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {-1, false}};
  for (const auto& c : cases) EXPECT_EQ(U::CheckToBoolean(c.value), c.expected) << c.value;
  EXPECT_EQ(U::BooleanToCheck(true), 1);
  EXPECT_EQ(U::BooleanToCheck(false), 0);
}

TEST(MPropertyPageUtils, TextsReadInTheUsersDecimalSeparator) {
  // Ties go to the even neighbour on both sides of zero: 12.5 gives 12, 13.5 gives 14, -2.5 gives
  // -2. Blanks around the number and an exponent are accepted. The wrong separator spoils the
  // whole text, so "1,5" under a point is 0 and not 1.
  const struct {
    char separator;
    const char* text;
    double asDouble;
    double asLong;
  } cases[] = {
      {'.', "", 0.0, 0.0},          {'.', "abc", 0.0, 0.0},     {'.', "12.5", 12.5, 12.0},
      {'.', "13.5", 13.5, 14.0},    {'.', " -2.5 ", -2.5, -2.0}, {'.', "1E3", 1000.0, 1000.0},
      {'.', "1,5", 0.0, 0.0},       {',', "1,5", 1.5, 2.0},     {',', "12,5", 12.5, 12.0},
      {',', "1.5", 0.0, 0.0},       {',', "-3,5", -3.5, -4.0},
  };
  for (const auto& c : cases) {
    DecimalSeparator sep(c.separator);
    EXPECT_EQ(U::TextToDouble(QString::fromUtf8(c.text)), c.asDouble) << c.separator << " " << c.text;
    EXPECT_EQ(U::TextToLong(QString::fromUtf8(c.text)), c.asLong) << c.separator << " " << c.text;
  }
}

TEST(MPropertyPageUtils, WholeNumberOutsideThirtyTwoBitsIsAnOverflow) {
  DecimalSeparator sep('.');
  // Both limits of the range still pass; the text below is one above the upper limit.
  EXPECT_EQ(U::TextToLong("2147483647"), 2147483647.0);
  EXPECT_EQ(U::TextToLong("-2147483648"), -2147483648.0);
  try {
    U::TextToLong("2147483648");
    FAIL() << "no overflow";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), 6);
  }
}

TEST(MPropertyPageUtils, NumberBoxTextReadsBackAsTheSameValue) {
  // Fifteen digits would round these; the box must give the value back unchanged.
  const double values[] = {0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0 * 1e-300, 123456789.123456789, -0.7, 0.0, 1e15, 42.0};
  for (char separator : {'.', ','}) {
    DecimalSeparator sep(separator);
    for (double v : values) {
      const QString text = U::NumberBoxText(v);
      EXPECT_EQ(U::TextToDouble(text), v) << separator << " " << text.toStdString();
      // This also rules out grouping marks, which 123456789.123456789 would bring in if the text
      // were formatted with thousands separated.
      EXPECT_FALSE(text.contains(separator == '.' ? ',' : '.')) << text.toStdString();
    }
    // Values that fifteen digits hold keep their plain text.
    EXPECT_EQ(U::NumberBoxText(2.5), separator == '.' ? "2.5" : "2,5");
    EXPECT_EQ(U::NumberBoxText(42.0), "42");
  }
}

TEST(MPropertyPageUtils, ComboSelectByDataTakesTheFirstCarrierOrNone) {
  pages_test::App();
  QComboBox combo;
  combo.addItem("a", 10);
  combo.addItem("b", 20);
  combo.addItem("c", 20);
  combo.setCurrentIndex(0);
  EXPECT_TRUE(U::ComboSelectByData(combo, 20));
  EXPECT_EQ(combo.currentIndex(), 1);
  // A value that no item carries returns false and leaves the selection where it was instead of
  // clearing it.
  EXPECT_FALSE(U::ComboSelectByData(combo, 99));
  EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(MPropertyPageUtils, FontsCopyAndCompareFourAttributesOnly) {
  bksurface::Font source;
  source.SetName("Courier");
  source.SetSize(12.25);
  source.SetBold(true);
  source.SetUnderline(true);
  PageFont copy;
  U::CopyFont(source, copy);
  EXPECT_EQ(copy.name, "Courier");
  // The size is held as a whole number of ten-thousandths, 12.25 becoming 122500, so sizes compare
  // exactly.
  EXPECT_EQ(copy.sizeTenThousandths, 122500);
  EXPECT_TRUE(copy.bold);
  EXPECT_FALSE(copy.italic);
  bksurface::Font target;
  target.SetStrikethrough(true);
  U::CopyFont(copy, target);
  EXPECT_EQ(target.Name(), "Courier");
  EXPECT_EQ(target.SizeTenThousandths(), 122500);
  EXPECT_TRUE(target.Bold());
  EXPECT_FALSE(target.Underline());      // not copied
  EXPECT_TRUE(target.Strikethrough());   // left as it was

  PageFont a, b;
  EXPECT_FALSE(U::FontsDiffer(a, b));
  b.name = "arial";  // letter case counts
  EXPECT_TRUE(U::FontsDiffer(a, b));
  b = a;
  // One ten-thousandth is the smallest step a size can take, and even that counts as a difference.
  b.sizeTenThousandths += 1;
  EXPECT_TRUE(U::FontsDiffer(a, b));
}

TEST(MPropertyPageUtils, PickFontSetsButNeverClearsTheChangedFlag) {
  pages_test::ScriptedServices services;
  PageFont font;
  bool changed = false;
  services.fonts.push_back(std::nullopt);  // cancelled
  U::PickFont(services, font, changed, nullptr);
  EXPECT_FALSE(changed);
  services.fonts.push_back(font);  // the same font chosen
  U::PickFont(services, font, changed, nullptr);
  EXPECT_FALSE(changed);
  PageFont bigger = font;
  bigger.sizeTenThousandths = 140000;
  services.fonts.push_back(bigger);
  U::PickFont(services, font, changed, nullptr);
  EXPECT_TRUE(changed);
  EXPECT_EQ(font.sizeTenThousandths, 140000);
  // Picking the current font again must leave the flag set, since it may stand for an earlier
  // change that is still to be applied.
  services.fonts.push_back(font);
  U::PickFont(services, font, changed, nullptr);
  EXPECT_TRUE(changed);
}

namespace {
// A null parent makes a top-level node. The tree owns the items, so nobody deletes them here. The
// key is stored under kNodeKeyRole and also shown as text, which the checks read.
QTreeWidgetItem* Add(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& key) {
  auto* item = parent != nullptr ? new QTreeWidgetItem(parent, QStringList{key}) : new QTreeWidgetItem(&tree, QStringList{key});
  item->setData(0, U::kNodeKeyRole, key);
  return item;
}
}  // namespace

TEST(MPropertyPageUtils, TreeStateSurvivesARebuild) {
  pages_test::App();
  QTreeWidget tree;
  QSet<QString> collapsed{"stale"};
  QString selected = "kept";
  // Saving an empty tree drops the stale collapsed keys but keeps the selected key, so the
  // selection can still be restored once nodes exist.
  U::TreeStateSave(tree, collapsed, selected);  // an empty tree
  EXPECT_EQ(selected, "kept");
  EXPECT_TRUE(collapsed.isEmpty());

  auto build = [&tree] {
    // Clearing deletes the items, so pointers into the old tree are dead. Only keys can carry the
    // state across.
    tree.clear();
    auto* root = Add(tree, nullptr, "root");
    auto* a = Add(tree, root, "a");
    Add(tree, a, "a1");
    auto* b = Add(tree, root, "b");
    Add(tree, b, "b1");
  };
  build();
  // New tree items start collapsed in Qt. With an empty set the restore has to open them, or the
  // save below would list more than "b".
  U::TreeStateRestore(tree, {}, "a1");
  ASSERT_NE(tree.currentItem(), nullptr);
  EXPECT_EQ(tree.currentItem()->text(0), "a1");
  tree.topLevelItem(0)->child(1)->setExpanded(false);  // the user collapses b
  U::TreeStateSave(tree, collapsed, selected);
  EXPECT_EQ(selected, "a1");
  EXPECT_EQ(collapsed, QSet<QString>{"b"});
  build();
  U::TreeStateRestore(tree, collapsed, selected);
  EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
  EXPECT_TRUE(tree.topLevelItem(0)->child(0)->isExpanded());
  EXPECT_FALSE(tree.topLevelItem(0)->child(1)->isExpanded());
  EXPECT_EQ(tree.currentItem()->text(0), "a1");
  // A selected key that no node carries selects nothing.
  U::TreeStateRestore(tree, collapsed, "gone");
  EXPECT_EQ(tree.currentItem(), nullptr);
  EXPECT_FALSE(tree.topLevelItem(0)->child(1)->isExpanded());
}
