// The suspension inventory editor: the group kept alone (name order, exact values of items left alone,
// added values as typed, repeated names), and the editor in the host: the sorted list in the user's
// units and format, Add, replace and Delete with their messages, group switches that keep the edits,
// units changed between two openings, Cancel, and every text of both groups whole at the default font and
// at 1.25 times it.
#include "EditorTestSupport.h"
#include "TextFit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "editors/framework/frmInput.h"
#include "editors/vehicle/InputSuspInventory.h"
#include "editors/vehicle/InventoryGroup.h"
#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "suspension/SuspInventory.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;
using velmora::SuspInventory;

// Builds an inventory array with bounds 0 to n and fills it from slot 1, since the pre-increment
// skips slot 0: three pairs give bounds 0 to 3 with the items in slots 1, 2 and 3. The order of
// the list is kept.
velmora::InventoryItemArray Items(const std::vector<std::pair<std::string, double>>& list) {
  velmora::InventoryItemArray items(platform::Bounds{0, static_cast<int32_t>(list.size())});
  int32_t k = 0;
  for (const auto& [name, value] : list) {
    auto item = std::make_shared<velmora::InventoryItem>();
    item->SetName(name);
    item->SetValue(value);
    items(++k) = item;
  }
  return items;
}

// Walks slots 1 to UBound and copies name and value into plain pairs, so one comparison checks the
// order, the count and the exact doubles.
std::vector<std::pair<std::string, double>> Listed(const velmora::InventoryItemArray& items) {
  std::vector<std::pair<std::string, double>> list;
  for (int32_t i = 1; i <= items.UBound(1); ++i) list.emplace_back(items(i)->Name(), items(i)->Value());
  return list;
}

// Load gets a formatter and Store a reader. An entry nobody touched must return its loaded double,
// 90.123, although its text was rounded to "90.1".
TEST(InventoryGroupAlone, KeepsExactValuesTheInventorysOrderAndEveryRepeatedItem) {
  InventoryGroup group;
  group.Load(Items({{"soft", 90.123}, {"Hard", 150}, {"soft", 80}, {"medium", 120}}),
             [](double v) { return platform::FormatNumber(v, "0.0"); });
  ASSERT_EQ(group.Entries().size(), 4u);
  EXPECT_EQ(group.Entries()[0].text, "90.1");
  EXPECT_EQ(group.RepeatedNames(), std::vector<std::string>{"soft"});
  // The reader counts its calls and doubles its result, which makes a value that went through text
  // differ from one that was kept: "1" would come back as 2.
  int reads = 0;
  const auto read = [&reads](const std::string& text) {
    ++reads;
    return std::stod(text) * 2;
  };
  EXPECT_EQ(Listed(group.Store(read)),
            (std::vector<std::pair<std::string, double>>{{"soft", 90.123}, {"Hard", 150}, {"soft", 80}, {"medium", 120}}));
  EXPECT_EQ(reads, 0) << "items left alone are not read from their text";

  // Both refusals must leave the group as it was; neither name turns up in the list stored below.
  EXPECT_EQ(group.Add("", "1"), InventoryGroup::AddResult::EmptyName);
  EXPECT_EQ(group.Add("12.5", "1"), InventoryGroup::AddResult::NumericName);
  EXPECT_EQ(group.Add("soft", "95.5678"), InventoryGroup::AddResult::Added);  // replaces the first "soft"
  // std::stod throws on "abc", so the 0 expected below means that text which is no number has to
  // end as 0 without the exception leaving Store.
  EXPECT_EQ(group.Add("extra", "abc"), InventoryGroup::AddResult::Added);
  EXPECT_EQ(group.Add("SOFT", "7"), InventoryGroup::AddResult::Added);  // another name: the case differs
  // The new "soft" takes the place of the 90.123 entry but goes to the end, which leaves the 80
  // entry as the first "soft". Just the three added entries show the reader at work: 95.5678 is
  // doubled, "7" becomes 14, while 150, 80 and 120 are unchanged.
  EXPECT_EQ(Listed(group.Store(read)), (std::vector<std::pair<std::string, double>>{{"Hard", 150},
                                                                                     {"soft", 80},
                                                                                     {"medium", 120},
                                                                                     {"soft", 95.5678 * 2},
                                                                                     {"extra", 0},
                                                                                     {"SOFT", 14}}));
  // Two "soft" entries are left at this point, 80 and 95.5678. Removing the one found leaves a
  // single "soft", and "SOFT" does not count as its repeat.
  group.RemoveAt(*group.Find("soft"));
  EXPECT_TRUE(group.RepeatedNames().empty());
}

class InventoryTest : public EditorTest {
protected:
  // The springs are given out of name order, so that sorting in the list can be told from the
  // order in store. Fixing the spring rate unit lets the tests compare literal texts such as
  // "90.1".
  InventoryTest() : dialog_(env_) {
    inventory_.SetSpringInventoryItems(Items({{"S90", 90.123}, {"S120", 120}, {"A100", 100}}));
    inventory_.SetARBInventoryItems(Items({{"B1", 50.25}}));
    env_.Units().SetUnits(velmora::eUCSpringRate, velmora::eUCSpringRate_N_per_mm);
    windows_.warnAnswers.assign(8, true);  // use the data anyway
  }
  // Prepares the dialog on inventory_ and hands out the editor it made. A function that returns a
  // reference cannot use ASSERT_TRUE, so a failed Prepare is reported by EXPECT_TRUE.
  InputSuspInventory& Open() {
    EXPECT_TRUE(dialog_.Prepare(inventory_, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputSuspInventory*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  // The dialog's working copy, to be asked for after Open. Tests call DataSet first, because that
  // moves the edits from the controls into the copy.
  SuspInventory& Copy() { return *dynamic_cast<SuspInventory*>(dialog_.EditCopy()); }
  static void Group(InputSuspInventory& e, int group) {
    e.GroupList().setCurrentIndex(group);
    // QComboBox emits activated just for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand once the new index is in place.
    emit e.GroupList().activated(group);
  }
  static void Add(InputSuspInventory& e, const QString& name, const QString& value) {
    e.ItemName().setText(name);
    e.ItemValue().setText(value);
    e.AddButton().click();
  }

  SuspInventory inventory_;
  // Declared after inventory_ and therefore destroyed before it, so the inventory outlives the
  // dialog prepared on it.
  frmInput dialog_;
};

TEST_F(InventoryTest, TheListIsSortedInTheUsersFormatAndOkKeepsEveryValueExactly) {
  const auto before = inventory_.State();
  InputSuspInventory& e = Open();
  // Names sort as text, not by their number: "S120" precedes "S90" because '1' comes before '9'.
  EXPECT_EQ(e.Rows(), (std::vector<std::pair<std::string, std::string>>{{"A100", "100.0"}, {"S120", "120.0"}, {"S90", "90.1"}}));
  EXPECT_EQ(e.ItemName().text(), "A100");  // the first item in list order
  EXPECT_EQ(e.ItemUnits().text().toStdString(), env_.Units().UnitsName(velmora::eUCSpringRate));
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputSuspInventory-springs"), 1);
  dialog_.OkClicked();
  // OK counts as an edit even when no item was touched, so the unchanged state has to be checked
  // separately.
  ASSERT_TRUE(dialog_.WasEdited());
  EXPECT_EQ(inventory_.State(), before);
  // Slot 1 still holds S90: sorting the rows does not reorder the stored items.
  EXPECT_EQ(inventory_.SpringInventoryItems()(1)->Value(), 90.123);
}

TEST_F(InventoryTest, AddReplacesAnItemOfTheSameNameAndRefusesBadNames) {
  InputSuspInventory& e = Open();
  Add(e, "S200", "200.456");
  Add(e, "S200", "210.789");
  Add(e, "", "5");
  EXPECT_TRUE(Shown("Cannot add an item without a description"));
  Add(e, "42", "5");
  EXPECT_TRUE(Shown("Name must not be just a number"));
  Add(e, "S0", "lots");
  const auto rows = e.Rows();
  // Three loaded items plus S200 and S0. The second S200 replaced the first, and the two refused
  // names added nothing. In name order the rows are A100, S0, S120, S200, S90, hence the indices 1
  // and 3 below.
  ASSERT_EQ(rows.size(), 5u);
  // An added value keeps its typed digits, while loaded ones are shown to one decimal.
  EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"S200", "210.789"}));
  EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"S0", "0"}));
  EXPECT_EQ(e.ItemName().text(), "S0");
  ASSERT_TRUE(e.DataSet());
  // The copy keeps the loaded order with the additions after it, whatever order the rows are shown
  // in.
  EXPECT_EQ(Listed(Copy().SpringInventoryItems()), (std::vector<std::pair<std::string, double>>{
                                                      {"S90", 90.123}, {"S120", 120}, {"A100", 100}, {"S200", 210.789}, {"S0", 0}}));
}

TEST_F(InventoryTest, DeleteNeedsASelectionAndRemovesTheSelectedItems) {
  InputSuspInventory& e = Open();
  e.ItemList().selectionModel()->clearSelection();
  e.DeleteButton().click();
  EXPECT_TRUE(Shown("No item has been selected to delete"));
  // The two rows lie on either side of S120, so removing one must not make the other deletion hit
  // the wrong item.
  e.SelectRows({"A100", "S90"});
  e.DeleteButton().click();
  EXPECT_EQ(e.Rows(), (std::vector<std::pair<std::string, std::string>>{{"S120", "120.0"}}));
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Listed(Copy().SpringInventoryItems()), (std::vector<std::pair<std::string, double>>{{"S120", 120}}));
}

TEST_F(InventoryTest, SwitchingGroupsKeepsTheEditsOfTheGroupLeft) {
  InputSuspInventory& e = Open();
  Add(e, "S150", "150");
  Group(e, InputSuspInventory::kBars);
  // The bar unit is not set by the fixture, so the expected text comes from the converter instead
  // of a literal.
  EXPECT_EQ(e.Rows(), (std::vector<std::pair<std::string, std::string>>{
                          {"B1", env_.Units().CExtStr(platform::Variant(50.25), velmora::eUCTorsionalSpringRate)}}));
  EXPECT_EQ(e.ItemUnits().text().toStdString(), env_.Units().UnitsName(velmora::eUCTorsionalSpringRate));
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputSuspInventory-bars"), 1);
  Add(e, "B2", "75");
  Group(e, InputSuspInventory::kSprings);
  EXPECT_EQ(e.Rows().size(), 4u);
  // The springs are in view here, yet DataSet has to store both groups, including B2 from the one
  // left.
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Listed(Copy().ARBInventoryItems()), (std::vector<std::pair<std::string, double>>{{"B1", 50.25}, {"B2", 75}}));
  EXPECT_EQ(Copy().SpringInventoryItems().UBound(1), 4);
}

TEST_F(InventoryTest, UnitsChangedBetweenOpeningsShowNewUnitsAndKeepTheValues) {
  const auto before = inventory_.State();
  env_.Units().SetUnits(velmora::eUCSpringRate, velmora::eUCSpringRate_lb_per_in);
  // Made before Open, so that the editor is built and laid out under the larger font.
  editor_testing::ScaledFont larger(1.25);
  InputSuspInventory& e = Open();
  EXPECT_EQ(e.Rows()[1].second, env_.Units().CExtStr(platform::Variant(120.0), velmora::eUCSpringRate));
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputSuspInventory-springs-imperial-larger"), 1);
  Add(e, "L500", "500");
  ASSERT_TRUE(e.DataSet());
  const auto stored = Listed(Copy().SpringInventoryItems());
  // The typed 500 is in lb/in and must be stored in internal units, hence a conversion and a
  // tolerance. S90, left alone, is compared exactly.
  EXPECT_NEAR(stored[3].second, env_.Units().CIntVal(500.0, velmora::eUCSpringRate), 1e-12);
  EXPECT_EQ(stored[0].second, 90.123);
  host_.answer = 6;
  EXPECT_TRUE(dialog_.CloseRequested());
  // L500 had already reached the working copy, but closing this way must not carry it into
  // inventory_.
  EXPECT_EQ(inventory_.State(), before);
}

TEST_F(InventoryTest, AGroupWithARepeatedNameOpensWithEveryItemAndNamesIt) {
  inventory_.SetSpringInventoryItems(Items({{"S90", 90}, {"S90", 95}, {"S80", 80}}));
  InputSuspInventory& e = Open();
  EXPECT_TRUE(Shown("\tS90\r\n"));
  EXPECT_EQ(e.Rows().size(), 3u);
  dialog_.OkClicked();
  // Repeats are reported, not merged: OK gives back both S90 items with their own values and in
  // their old order.
  EXPECT_EQ(Listed(inventory_.SpringInventoryItems()),
            (std::vector<std::pair<std::string, double>>{{"S90", 90}, {"S90", 95}, {"S80", 80}}));
}

}  // namespace
