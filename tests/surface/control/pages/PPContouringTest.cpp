// The contouring page: the level list shown sorted in the Z axis' format, Add, Edit, Delete and
// Clear All, and a manual Apply that keeps each level's value, colours and line.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <random>
#include <string>
#include <vector>

#include "PagesTestSupport.h"
#include "control/pages/SubPages.h"

using namespace bksurface;
using namespace bksurface::pages;
using pages_test::Find;

namespace {

// Drives the contouring page through its real widgets, without showing it, against a control whose
// levels are known. The list in the page and the contours in the control are two stores: clicks on
// Add, Edit, Delete and Clear All change the list, and DataSet carries it over to the control.
// That is why texts() and values() can differ until an apply. Init must bind the page before it is
// used, and scripted answers must be queued before the click that asks for them.
struct Fixture {
  std::unique_ptr<Surface> s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  // Built from services, so it is declared after it: members are destroyed in reverse order, and
  // the page goes before the services and the control.
  PPContouring page{services};

  Fixture(std::initializer_list<double> levels) {
    Contouring& c = s->Contouring();
    // Manual mode comes first, then the levels a new control may hold are dropped, so the contours
    // are exactly the values given.
    c.SetAutoSetContoursType(bkcAutoSetOff);
    c.Contours().RemoveAll();
    for (double v : levels) c.Contours().Add(v, -1, -1);
  }
  /// The Z axis' own label format (the master format is not used then).
  void zFormat(const char* format) {
    s->Axes().SetUseMasterProperties(false);
    s->Axes().ZAxis().SetLabelsFormat(format);
  }
  QListWidget* list() { return Find<QListWidget>(page, "lstContourLevels"); }
  QStringList texts() {
    QStringList t;
    for (int i = 0; i < list()->count(); ++i) t << list()->item(i)->text();
    return t;
  }
  // The full values stored in the control, where texts() gives the formatted or typed entries of
  // the list.
  std::vector<double> values() {
    std::vector<double> v;
    for (int32_t i = 0; i < s->Contouring().Contours().Count(); ++i) v.push_back(s->Contouring().Contours().Item(i)->Value());
    return v;
  }
  // Qt ignores click() on a disabled button, so a test has to check the outcome, not just make the
  // click.
  void click(const char* name) { Find<QPushButton>(page, name)->click(); }
};

}  // namespace

TEST(PPContouring, LevelsAreListedAscendingInTheZAxisFormat) {
  pages_test::App();
  Fixture f{10, 2, 5};
  f.zFormat("");
  f.page.Init(*f.s);
  // The order is numeric: sorted as text, "10" would come before "2".
  EXPECT_EQ(f.texts(), (QStringList{"2", "5", "10"}));
  f.zFormat("0.0");
  // DataGet loads the list from the control again, which is what brings in the new format.
  f.page.DataGet();
  EXPECT_EQ(f.texts(), (QStringList{"2.0", "5.0", "10.0"}));
  EXPECT_TRUE(Find<QRadioButton>(f.page, "optAutoIntervalOff")->isChecked());
}

TEST(PPContouring, ShellSortOrdersAnyInput) {
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(-100.0, 100.0);
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 13u, 14u, 40u, 41u, 200u}) {
    std::vector<double> v(n);
    for (double& x : v) x = std::round(uniform(random));  // repeats too
    std::vector<double> expected = v;
    std::sort(expected.begin(), expected.end());
    PPContouring::SortValues(v);
    EXPECT_EQ(v, expected) << n;
  }
}

TEST(PPContouring, ManualApplyKeepsFullValuesColoursAndLinesOfTheLevelsThatStay) {
  pages_test::App();
  Fixture f{1.27, 3.0, 5.0};
  Contours& contours = f.s->Contouring().Contours();
  // Only the 1.27 level gets its own look; if DataSet rebuilt it with default settings, the checks
  // on the kept contour would fail.
  contours.Item(0)->SetColor(0x0000FF);
  contours.Item(0)->SetColorBelow(0x00FF00);
  contours.Item(0)->SetLineDrawStyle(bkcDrawStyleDash);
  contours.Item(0)->SetLineWidth(3);
  f.zFormat("0.0");
  f.page.Init(*f.s);
  EXPECT_EQ(f.texts(), (QStringList{"1.3", "3.0", "5.0"}));
  // Delete 3.0, add 4 by hand.
  f.list()->setCurrentRow(1);
  f.click("cmdDelete");
  f.services.answers = {"4"};
  f.click("cmdAdd");
  // A new entry stands at the end with its text as typed; it is sorted and formatted only once
  // DataSet has run.
  EXPECT_EQ(f.texts(), (QStringList{"1.3", "5.0", "4"}));
  f.page.DataSet();
  // 1.27 is listed as 1.3, so reading the level back from its text would store 1.3 here.
  EXPECT_EQ(f.values(), (std::vector<double>{1.27, 4.0, 5.0}));
  const Contour& kept = *contours.Item(0);
  EXPECT_EQ(kept.Color(), 0x0000FF);
  EXPECT_EQ(kept.ColorBelow(), 0x00FF00);
  EXPECT_EQ(kept.LineDrawStyle(), bkcDrawStyleDash);
  EXPECT_EQ(kept.LineWidth(), 3);
  EXPECT_EQ(f.texts(), (QStringList{"1.3", "4.0", "5.0"}));
  // Applying again without edits stores the same levels.
  f.page.DataSet();
  EXPECT_EQ(f.values(), (std::vector<double>{1.27, 4.0, 5.0}));
}

TEST(PPContouring, AddAndEditRefuseDuplicatesAndNonNumbers) {
  pages_test::App();
  for (char separator : {'.', ','}) {
    // Declared before the fixture, so the separator stays in force until the page is gone and is
    // then reset for the next pass.
    pages_test::DecimalSeparator sep(separator);
    Fixture f{2, 5, 10};
    f.zFormat("0.0");
    f.page.Init(*f.s);
    const QString seven = separator == '.' ? "7.5" : "7,5";
    // One answer per click: 5 equals the listed 5.0 in value though not in text, abc is no number,
    // and only the fourth answer is added.
    f.services.answers = {"5", "abc", "", seven};
    for (int i = 0; i < 4; ++i) f.click("cmdAdd");
    const QString five = separator == '.' ? "5.0" : "5,0";
    EXPECT_EQ(f.texts(), (QStringList{separator == '.' ? "2.0" : "2,0", five, separator == '.' ? "10.0" : "10,0", seven}));
    EXPECT_EQ(f.services.prompts.front(), "Add: Enter new contour level value []");
    // Edit the first entry to a value already listed: nothing changes; to a new one: moved to the end.
    f.list()->setCurrentRow(0);
    f.services.answers = {"10"};
    f.click("cmdEdit");
    EXPECT_EQ(f.list()->count(), 4);
    // The prompt offers the value 2, not the formatted entry 2.0.
    EXPECT_EQ(f.services.prompts.back(), "Edit: Enter new contour level value [2]");
    f.list()->setCurrentRow(0);
    f.services.answers = {"1"};
    f.click("cmdEdit");
    EXPECT_EQ(f.texts().last(), "1");
    f.page.DataSet();
    // Before the apply the entries stand as 5, 10, 7.5, 1, because the edited one moved to the
    // end; the control gets them ascending.
    EXPECT_EQ(f.values(), (std::vector<double>{1.0, 5.0, 7.5, 10.0}));
  }
}

TEST(PPContouring, DeleteSelectsTheEntryBeforeAndEmptiesDisableTheButtons) {
  pages_test::App();
  Fixture f{1, 2, 3};
  f.zFormat("");
  f.page.Init(*f.s);
  f.list()->setCurrentRow(0);
  f.click("cmdDelete");
  EXPECT_EQ(f.texts(), (QStringList{"2", "3"}));
  // Row 0 has no entry before it, so the selection stays on row 0, which now holds 2.
  EXPECT_EQ(f.list()->currentRow(), 0);
  f.list()->setCurrentRow(1);
  f.click("cmdDelete");
  EXPECT_EQ(f.list()->currentRow(), 0);
  f.click("cmdDelete");
  EXPECT_EQ(f.list()->count(), 0);
  EXPECT_FALSE(Find<QPushButton>(f.page, "cmdDelete")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(f.page, "cmdEdit")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(f.page, "cmdAdd")->isEnabled());
  // An empty list in manual mode removes every contour.
  f.page.DataSet();
  EXPECT_EQ(f.s->Contouring().Contours().Count(), 0);
}

TEST(PPContouring, AutomaticTypesLeaveTheContoursAlone) {
  pages_test::App();
  Fixture f{1, 2, 3};
  f.page.Init(*f.s);
  // Clears the list while the type is still manual; once an automatic type is chosen the button is
  // disabled and a click would do nothing.
  f.click("cmdClearAll");
  // setChecked emits toggled but not clicked, so the enabling has to follow the state of the
  // button.
  Find<QRadioButton>(f.page, "optAutoIntervalByInterval")->setChecked(true);
  EXPECT_FALSE(f.list()->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(f.page, "cmdAdd")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(f.page, "cmdClearAll")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>(f.page, "txtAutoInterval")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(f.page, "txtAutoIntervalCount")->isEnabled());
  pages_test::Type(Find<QLineEdit>(f.page, "txtAutoInterval"), "0.5");
  f.page.DataSet();
  EXPECT_EQ(f.s->Contouring().AutoSetContoursType(), bkcAutoSetByInterval);
  EXPECT_EQ(f.s->Contouring().AutoSetInterval(), 0.5);
}

// Each box bound to a declared setting applies that setting only; the levels stay under an automatic type.
TEST(PPContouring, EachBoxAppliesItsOwnSettingOnly) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  s->Contouring().SetAutoSetContoursType(bkcAutoSetByIntervalCount);
  using C = pages_test::BoundCase<PPContouring>;
  const auto text = [](double v) { return std::to_string(v); };
  const std::vector<C> cases = {
      {"chkBlend", pages_test::Flip<PPContouring>("chkBlend"),
       [text](const Surface& x) { return text(x.Contouring().InterpolateColors()); }},
      {"txtAutoInterval", pages_test::Typed<PPContouring>("txtAutoInterval", "0.25"),
       [text](const Surface& x) { return text(x.Contouring().AutoSetInterval()); }},
      {"txtAutoIntervalCount", pages_test::Typed<PPContouring>("txtAutoIntervalCount", "17"),
       [text](const Surface& x) { return text(x.Contouring().AutoSetIntervalCount()); }},
      {"the levels", nullptr,
       [](const Surface& x) {
         // Levels, colour map type and automatic type are joined in one text, so a change to one
         // of them by another box's apply shows.
         std::string levels;
         for (int32_t i = 0; i < x.Contouring().Contours().Count(); ++i)
           levels += std::to_string(x.Contouring().Contours().Item(i)->Value()) + ";";
         return levels + std::to_string(x.Contouring().ColorMapType()) + ";" +
                std::to_string(x.Contouring().AutoSetContoursType());
       }},
  };
  // Each case gets a new page but the same control, so earlier edits stay applied and the helper
  // reads the old values anew.
  pages_test::ExpectEachBoxOnlyItsOwn(*s, cases, [&s](PPContouring& page) { page.Init(*s); });
}
