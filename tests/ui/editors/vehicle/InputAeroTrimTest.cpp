// The trim set editor in the host: the sorted list over its own model, add, replace and delete with their
// refusals, values kept as read or as typed, a list with repeated names, the grid tab's resize, and
// every text fitting on both tabs and in the resize dialog at two fonts.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"
#include "AeroEditorsSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include "editors/framework/NumberBox.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/AeroTrimGridModel.h"
#include "editors/vehicle/AeroTrimListModel.h"
#include "editors/vehicle/InputAeroTrim.h"
#include "editors/vehicle/InputAeroTrimGrid.h"
#include "vehicle/AeroTrimSet.h"

namespace {

using namespace velmoraui::editors;
using namespace aero_testing;
using editor_testing::EditorTest;

// Runs the trim set editor inside its host dialog on small sets built for each test. Open hands a
// set to dialog_, which gives the editor a separate edit copy. The tests work boxes, buttons and
// tabs, then call DataSet to move what the editor holds into that copy before they read it through
// Copy. The set itself takes the result only on EditCommit, so comparing State strings shows
// whether an edit reached the copy, the set or neither.
class AeroTrimEditorTest : public EditorTest {
protected:
  AeroTrimEditorTest() : dialog_(env_) {}

  // Prepare is checked with EXPECT_TRUE because GoogleTest's ASSERT macros return void and cannot
  // be used in a function that returns a reference. The reference belongs to the current opening,
  // so a test that opens again takes a new one.
  InputAeroTrim& Open(velmora::AeroTrimSet& set) {
    EXPECT_TRUE(dialog_.Prepare(set, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputAeroTrim*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  velmora::AeroTrimSet& Copy() { return *dynamic_cast<velmora::AeroTrimSet*>(dialog_.EditCopy()); }
  /// The list's rows as shown: name and the three value texts.
  static std::vector<std::vector<std::string>> Rows(InputAeroTrim& e) {
    std::vector<std::vector<std::string>> rows;
    // ListRow turns a position in the sorted view into a row of the model, so the result comes in
    // the order the user sees, not in the model's own order.
    for (int k = 0; k < e.ListCount(); ++k) {
      const TrimListEntry& entry = e.ListModel().Entry(e.ListRow(k));
      rows.push_back({entry.name, entry.shown[0], entry.shown[1], entry.shown[2]});
    }
    return rows;
  }
  // Only fills the boxes, with value boxes 0, 1 and 2 standing for CzF, CzR and Cx. The list does
  // not change until the test clicks AddButton.
  static void Fill(InputAeroTrim& e, const QString& name, const QString& czf, const QString& czr, const QString& cx) {
    e.NameBox().setText(name);
    e.ValueBox(0).setText(czf);
    e.ValueBox(1).setText(czr);
    e.ValueBox(2).setText(cx);
  }
  // Reads the set's own order, counting from 1, where Rows reads the order on screen.
  static std::vector<std::string> ListNames(const velmora::AeroTrimSet& set) {
    std::vector<std::string> names;
    const auto items = set.TrimListItems();
    for (int32_t i = 1; i <= set.TrimListCount(); ++i) names.push_back(items(i)->Name());
    return names;
  }

  frmInput dialog_;
};

TEST_F(AeroTrimEditorTest, TheListIsSortedAndKeepsTheFileOrderAndValuesWhenNotEdited) {
  // The set's order is wing, Flap, dive and the expected view is dive, Flap, wing. The capital F
  // shows that case is ignored: a plain character comparison would put Flap first.
  auto set = Trims({Item("wing", 0.123456789, 0, 0), Item("Flap", 0.5, 0.25, 0.01), Item("dive", -1, 2, 3)});
  const std::string before = set->State();
  InputAeroTrim& e = Open(*set);
  EXPECT_EQ(Rows(e), (std::vector<std::vector<std::string>>{
                         {"dive", "-1", "2", "3"}, {"Flap", "0.5", "0.25", "0.01"}, {"wing", "0.123456789", "0", "0"}}));
  // The first item in sorted order is shown in the boxes.
  EXPECT_EQ(e.NameBox().text(), "dive");
  EXPECT_EQ(e.ValueBox(1).text(), "2");
  e.ShowItem(2);
  EXPECT_EQ(e.ValueBox(0).text(), "0.123456789");
  ASSERT_TRUE(e.DataSet());
  // Equal states mean the sorted view did not leak into the stored order and 0.123456789 lost no
  // digits on its way through the editor.
  EXPECT_EQ(Copy().State(), before);
  EXPECT_TRUE(dialog_.EditCommit());
  EXPECT_EQ(set->State(), before);
}

TEST_F(AeroTrimEditorTest, AddReplacesByNameAndKeepsTheTypedValue) {
  auto set = Trims({Item("flap", 0.5, 0.25, 0.01), Item("wing", 0.1, 0, 0)});
  InputAeroTrim& e = Open(*set);
  Fill(e, "flap", "0.12346", "", "1,5x");
  e.AddButton().click();
  // One flap remains, shown in the "0.0000" form; a text that is no number stays as typed.
  EXPECT_EQ(Rows(e), (std::vector<std::vector<std::string>>{{"flap", "0.1235", "0.0000", "1,5x"},
                                                            {"wing", "0.1", "0", "0"}}));
  EXPECT_EQ(e.List().selectionModel()->selectedRows().size(), 1);
  // A name that starts with digits is accepted as long as it is not wholly a number, unlike the
  // plain "12" refused in the next test.
  Fill(e, "12a", "1", "2", "3");
  e.AddButton().click();
  ASSERT_TRUE(e.DataSet());
  // 12a was added last but is stored first, so here the edited list reaches the copy in name
  // order.
  EXPECT_EQ(ListNames(Copy()), (std::vector<std::string>{"12a", "flap", "wing"}));
  const auto items = Copy().TrimListItems();
  EXPECT_EQ(items(2)->CzF(), 0.12346);  // as typed, not as shown
  // The empty text and "1,5x" both become 0 when stored, although the list goes on showing "1,5x"
  // as typed.
  EXPECT_EQ(items(2)->CzR(), 0);
  EXPECT_EQ(items(2)->Cx(), 0);
  EXPECT_EQ(items(1)->Cx(), 3);
}

TEST_F(AeroTrimEditorTest, RefusalsOfAddAndDelete) {
  auto set = Trims({Item("flap", 0.5, 0.25, 0.01)});
  const std::string before = set->State();
  InputAeroTrim& e = Open(*set);
  const struct {
    const char* name;
    const char* message;
  } refused[] = {{"", "Cannot add a trim item without a description"},
                 {"12", "Name must not be just a number"},
                 {" 1.5 ", "Name must not be just a number"}};
  for (const auto& r : refused) {
    // Emptied for each case so that Prompts holds only the message this click produced.
    host_.boxes.clear();
    Fill(e, r.name, "1", "1", "1");
    e.AddButton().click();
    // An ASSERT, because the next line reads boxes[0] and needs the one prompt to be there.
    ASSERT_EQ(Prompts(), (std::vector<std::string>{r.message})) << r.name;
    EXPECT_EQ(host_.boxes[0].style, 48);
  }
  host_.boxes.clear();
  // Delete works on the selection, so it has to be empty for the refusal to appear.
  e.SelectRows({});
  e.DeleteButton().click();
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"No trim item has been selected to delete"}));
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().State(), before);
}

TEST_F(AeroTrimEditorTest, AListWithRepeatedNamesOpensWholeAndDeletesOnlyTheChosenOne) {
  auto written = Trims({Item("flap", 0.1, 0, 0), Item("wing", 0.2, 0, 0), Item("flap", 0.3, 0, 0)});
  ASSERT_TRUE(written->DataWrite(scratch_.File("twice.trm")));
  velmora::AeroTrimSet set;
  ASSERT_TRUE(set.DataRead(scratch_.File("twice.trm")));
  const std::string before = set.State();
  InputAeroTrim& e = Open(set);
  EXPECT_EQ(e.ListCount(), 3);
  EXPECT_TRUE(Shown("more than one item of each of these names:\r\tflap\r"));
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().State(), before);
  // Rows 0 and 1 are the two flaps (sorted, stable); delete the second.
  ASSERT_EQ(e.ListModel().Entry(e.ListRow(1)).name, "flap");
  // Read before the delete, because afterwards row 1 is a different item.
  const double gone = e.ListModel().Entry(e.ListRow(1)).values[0];
  e.SelectRows({1});
  e.DeleteButton().click();
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(ListNames(Copy()), (std::vector<std::string>{"flap", "wing"}));
  // Deleting by name would have removed both flaps, and deleting the first match would have left
  // the item whose value is in gone. Only removal by row passes both checks.
  EXPECT_NE(Copy().TrimListItems()(1)->CzF(), gone);
}

TEST_F(AeroTrimEditorTest, TheGridTabOffersResizeWhichKeepsWhatWasTyped) {
  auto set = Trims({Item("flap", 0.5, 0.25, 0.01)});
  InputAeroTrim& e = Open(*set);
  EXPECT_FALSE(dialog_.MenuAction("edit")->isVisible());
  e.Tabs().setCurrentIndex(1);
  EXPECT_TRUE(dialog_.MenuAction("edit")->isVisible());
  e.Tabs().setCurrentIndex(0);
  EXPECT_FALSE(dialog_.MenuAction("edit")->isVisible());
  Fill(e, "wing", "0.2", "0", "0");
  e.AddButton().click();
  e.DescriptionBox().setPlainText("typed");
  // Plays the user in the resize dialog: it types 3 front and 1 rear, presses OK and returns the
  // dialog's result. It has to be in place before the resize action opens that dialog.
  windows_.onDialog = [](QDialog& dialog) {
    auto& d = dynamic_cast<frmResizeAeroTrimGrid&>(dialog);
    d.FrontBox().setText("3");
    d.RearBox().setText("1");
    d.OkButton().click();
    return d.result();
  };
  e.Action(eActionResize);
  // The grid model has two rows and two columns beyond the items: 3 front gives 3 + 2 = 5 rows and
  // 1 rear gives 1 + 2 = 3 columns.
  EXPECT_EQ(e.Grid().Model().rowCount(), 5);
  EXPECT_EQ(e.Grid().Model().columnCount(), 3);
  // The added wing had not been stored with DataSet when the resize ran, so a resize that reloaded
  // the list from the copy would lose it.
  EXPECT_EQ(e.ListCount(), 2);
  EXPECT_EQ(e.DescriptionBox().toPlainText(), "typed");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().TrimGridItems().UBound(1), 3);
  EXPECT_EQ(Copy().TrimGridItems().UBound(2), 1);
  // Element 0 is unused, Low and High keep places 1 and 2, and the new third front position starts
  // with an empty name.
  EXPECT_EQ(Elements(Copy().TrimGridNamesFront()), (std::vector<std::string>{"", "Low", "High", ""}));
  EXPECT_EQ(Copy().Description(), "typed");
  // The grid's own edits reach the set's items.
  e.Grid().SetCurrentCell(2, 2);
  e.Grid().FrontNameBox().setText("Mid");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().TrimGridNamesFront()(1), "Mid");
}

TEST_F(AeroTrimEditorTest, CancelAfterEditsLeavesTheTrimSetAsItWas) {
  auto set = Trims({Item("flap", 0.5, 0.25, 0.01), Item("wing", 0.1, 0, 0)});
  const std::string before = set->State();
  InputAeroTrim& e = Open(*set);
  Fill(e, "skirt", "1", "2", "3");
  e.AddButton().click();
  // Sorted, the list is now flap, skirt, wing, so row 0 is flap, an item the set had from the
  // start.
  e.SelectRows({0});
  e.DeleteButton().click();
  e.Tabs().setCurrentIndex(1);
  e.Grid().SetCurrentCell(2, 2);
  e.Grid().CzfBox().setText("9");
  e.Grid().AvailableBox().click();
  e.Grid().RearNameBox().setText("Changed");
  // Answer 6 is Yes to losing the changes, so the close request goes through.
  host_.answer = 6;
  EXPECT_TRUE(dialog_.CloseRequested());
  EXPECT_FALSE(dialog_.WasEdited());
  EXPECT_EQ(set->State(), before);
  // Grid cell (2, 2) is item (1, 1), the one given 9 and switched by the clicks above. Looking at
  // it directly shows the edits stayed off the original's grid items.
  EXPECT_EQ(set->TrimGridItems()(1, 1)->CzF(), 0.1);
  EXPECT_TRUE(set->TrimGridItems()(1, 1)->IsAvailable());
}

TEST_F(AeroTrimEditorTest, PicturesAndEveryTextFitsAtTheDefaultFontAndALargerOne) {
  auto set = Trims({Item("flap", 0.5, 0.25, 0.01), Item("Gurney", 0.05, 0.01, 0.002), Item("dive plane", 0.1, 0, 0.004)});
  set->SetDescription("Trim options");
  Open(*set);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputAeroTrim"), 2);
  dialog_.reject();
  // Created before Open so that the editor is laid out with the larger font, and kept alive while
  // the texts are measured.
  editor_testing::ScaledFont larger(1.25);
  InputAeroTrim& e = Open(*set);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputAeroTrim-larger-font"), 2);
  // The list's columns keep their shares of its width, whatever it was laid out to.
  const QTreeView& list = e.List();
  // Both shares are cut to whole pixels: a list 419 wide gives 419 / 2.1 = 199.5, so 199 here, and
  // 419 / 6 = 69 for a value column.
  EXPECT_EQ(list.columnWidth(0), static_cast<int>(list.width() / 2.1));
  EXPECT_EQ(list.columnWidth(3), list.width() / 6);
  // The resize dialog, at the larger font too.
  frmResizeAeroTrimGrid resize(env_, &e);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(resize, "frmResizeAeroTrimGrid-larger-font"), 1);
}

}  // namespace
