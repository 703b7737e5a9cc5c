// The channel selection dialog and its logic: the lists, Add's refusals, the X channel choice, the group
// shown first, and Apply writing the view whole or not at all.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "../ChannelTestSupport.h"
#include "DialogTestSupport.h"
#include "platform/Settings.h"
#include "results/ChannelSelection.h"
#include "results/dialogs/frmParamList.h"
#include "results/view/CViewManager.h"
#include "results/view/VelmoraGraph.h"
#include "shell/AppSetting.h"

namespace {

using velmoraui::CView;
using velmoraui::frmParamList;
namespace selection = velmoraui::selection;

// Drives the channel selection dialog through its widgets over a built catalogue, one plot and one
// view, then checks what arrived in the view, the plot, the settings store and the recording
// services. A test prepares view_, plot_ or the store first and calls Dialog() after, since the
// dialog takes its starting state from them when it is made. Apply carries the choices back to
// view_ and plot_ and asks for a refresh through the callback, which lands in refreshes_. The last
// test calls the selection functions directly, without a dialog.
class ChannelSelectionTest : public ::testing::Test {
protected:

  // The callback holds this and the dialog works on view_ and plot_ themselves, so a dialog must
  // be gone before the fixture is; tests keep it in a local, which sees to that.
  std::unique_ptr<frmParamList> Dialog(int16_t kind = velmoraui::eViewPlots) {
    return std::make_unique<frmParamList>(catalogue_, view_, kind, &plot_,
                                          [this](int16_t request) { refreshes_.push_back(request); }, services_);
  }
  /// The short names of the valid channels of a group, in catalogue order.
  std::vector<std::string> ValidOf(int32_t group) const {
    // Groups are numbered from 0 here, like the rows of the group box, so a combo index can be
    // passed in as it is.
    std::vector<std::string> names;
    for (const auto& c : catalogue_)
      if (c->Group() == group && c->IsValid()) names.push_back(c->ShortName());
    return names;
  }
  static std::vector<std::string> Texts(const QListWidget& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i) texts.push_back(list.item(i)->text().toStdString());
    return texts;
  }
  // Sets the current row and the selected state, which Qt keeps apart, so the row counts as
  // highlighted whichever of the two is looked at. The row must exist, as item() returns null past
  // the end.
  static void Highlight(QListWidget& list, int row) {
    list.setCurrentRow(row);
    list.item(row)->setSelected(true);
  }

  // Members are built in this order: the application has to exist before any widget, and the
  // test's own settings store before a dialog reads or saves anything.
  QApplication& app_ = dialog_testing::App();
  dialog_testing::SettingsScope settings_;
  results_testing::CatalogueHarness harness_;
  // Refers to what harness_ hands out, so harness_ must stay declared above it, and plot_ below
  // both.
  velmoraui::COutputChannels& catalogue_ = harness_.Built();
  velmoraui::VelmoraGraph plot_{catalogue_, harness_.units};
  CView view_{"View 1", nullptr};
  dialog_testing::FakeWindows windows_;
  dialog_testing::FakeServices services_{windows_};
  std::vector<int16_t> refreshes_;
};

TEST_F(ChannelSelectionTest, ShowsTheViewsKnownValidChannelsAndApplyWritesThemInOrder) {
  // Slots 0, 2 and 5 are filled, with gaps and one unknown name, so that the list of two entries
  // shows both being skipped.
  velmoraui::ViewSlots names;
  names[0] = "AY";
  names[2] = "NOSUCH";  // a channel the catalogue does not hold
  names[5] = "SP";
  view_.SetChannelNames(names);
  view_.SetOrdinateChannel("");
  auto dialog = Dialog();
  dialog_testing::ShowNow(*dialog);
  EXPECT_EQ(dialog->windowTitle(), "Select Channels");
  ASSERT_EQ(dialog->Selected()->count(), 2);
  const auto ay = catalogue_.Item("AY"), sp = catalogue_.Item("SP");
  EXPECT_EQ(dialog->Selected()->item(0)->text().toStdString(), ay->LongName() + "\t" + ay->ShortName());
  EXPECT_EQ(dialog->Selected()->item(1)->data(Qt::UserRole).toInt(), sp->Index());
  // An empty X channel is distance, and the user field shows "LDIS" with "Add >" disabled.
  EXPECT_TRUE(dialog->XOption(selection::eXDistance)->isChecked());
  EXPECT_EQ(dialog->UserXBox()->text(), "LDIS");
  EXPECT_FALSE(dialog->UserXBox()->isEnabled());
  EXPECT_FALSE(dialog->AddXButton()->isEnabled());
  // isVisible() is false for a child of a window not yet shown, which is why the dialog is shown
  // before this check.
  EXPECT_TRUE(dialog->OverlayBox()->isVisible());
  EXPECT_TRUE(dialog->OkButton()->isDefault());
  dialog_testing::SavePicture(*dialog, "frmParamList");

  // Apply writes the list closed up: "SP" moves from slot 5 to slot 1, "NOSUCH" drops out, and the
  // empty X channel becomes the explicit "LDIS".
  QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
  velmoraui::ViewSlots expected;
  expected[0] = ay->ShortName();
  expected[1] = sp->ShortName();
  EXPECT_EQ(view_.ChannelNames(), expected);
  EXPECT_EQ(view_.OrdinateChannel(), "LDIS");
  // Comparing the whole vector also proves that one Apply makes a single request.
  EXPECT_EQ(refreshes_, std::vector<int16_t>{300});
  EXPECT_TRUE(dialog->isVisible());  // Apply keeps the dialog open
}

TEST_F(ChannelSelectionTest, EveryTextFitsForPlotsAndTablesAtTheDesktopFontAndAt125Percent) {
  // The init capture copies kind, because C++17 does not let a lambda capture a structured binding
  // by name.
  for (const auto& [kind, name] : {std::pair{velmoraui::eViewPlots, "frmParamList-plot-fit"},
                                   std::pair{velmoraui::eViewTables, "frmParamList-table-fit"}})
    dialog_testing::ExpectTextsFit([this, kind = kind] { return std::unique_ptr<QWidget>(Dialog(kind)); }, name);
}

TEST_F(ChannelSelectionTest, AddRefusesDuplicatesAFullListAndNoHighlightWithABeep) {
  auto dialog = Dialog();
  dialog->Groups()->setCurrentIndex(1);
  ASSERT_GE(dialog->Available()->count(), 2);
  // Starts from an empty list, so that the counts below depend on the clicks alone.
  dialog->Selected()->clear();
  // Nothing highlighted.
  dialog->Available()->clearSelection();
  // clearSelection() leaves the current row in place, so that is taken away as well.
  dialog->Available()->setCurrentRow(-1);
  QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
  EXPECT_EQ(services_.beeps, 1);
  Highlight(*dialog->Available(), 0);
  const int before = dialog->Selected()->count();
  QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->Selected()->count(), before + 1);
  QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);  // the same channel again
  EXPECT_EQ(dialog->Selected()->count(), before + 1);
  EXPECT_EQ(services_.beeps, 2);
  EXPECT_TRUE(dialog->Available()->item(0)->isSelected());  // the highlight stays

  // Fill to 40 from every group, then one more beeps; removing one lets the next in.
  int added = dialog->Selected()->count();
  // A row already in the list is refused and does not raise added: row 0 of group 1 went in above,
  // so its click here only beeps. Both loops stop at the 40th entry, leaving the group that
  // supplied it on show.
  for (int g = 0; g <= 9 && added < 40; ++g) {
    dialog->Groups()->setCurrentIndex(g);
    for (int r = 0; r < dialog->Available()->count() && added < 40; ++r) {
      Highlight(*dialog->Available(), r);
      const int n = dialog->Selected()->count();
      QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
      if (dialog->Selected()->count() > n) ++added;
    }
  }
  ASSERT_EQ(dialog->Selected()->count(), 40);
  // The refused duplicates above have beeped too, so later checks count from here.
  const int beeps = services_.beeps;
  // A channel not yet selected.
  int fresh = -1;
  // The channel tried next must be new to the list; otherwise the beep could come from the
  // duplicate check and would prove nothing about the limit of 40.
  for (int r = 0; r < dialog->Available()->count() && fresh < 0; ++r) {
    bool inList = false;
    for (int s = 0; s < 40; ++s)
      inList |= dialog->Selected()->item(s)->data(Qt::UserRole) == dialog->Available()->item(r)->data(Qt::UserRole);
    if (!inList) fresh = r;
  }
  ASSERT_GE(fresh, 0);
  Highlight(*dialog->Available(), fresh);
  QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->Selected()->count(), 40);
  EXPECT_EQ(services_.beeps, beeps + 1);

  // Removing entries 1 and 3 keeps the order of the rest.
  std::vector<std::string> rest = Texts(*dialog->Selected());
  // The higher position goes first, because erasing 1 would move entry 3 to 2. From A B C D E this
  // leaves A C E.
  rest.erase(rest.begin() + 3);
  rest.erase(rest.begin() + 1);
  dialog->Selected()->clearSelection();
  dialog->Selected()->item(1)->setSelected(true);
  dialog->Selected()->item(3)->setSelected(true);
  QTest::mouseClick(dialog->RemoveButton(), Qt::LeftButton);
  EXPECT_EQ(Texts(*dialog->Selected()), rest);
  // The channel refused at 40 is still highlighted, so with two entries removed the same click now
  // succeeds: 38 and 1 make 39, with no further beep.
  QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->Selected()->count(), 39);
  EXPECT_EQ(services_.beeps, beeps + 1);
}

TEST_F(ChannelSelectionTest, TheXChannelChoicesAndTheOverlayOnPlotsOnly) {
  // A user X channel opens with its option, the name in the disabled field and "Add >" enabled; Apply keeps it.
  view_.SetOrdinateChannel("AY");
  // Starts as true, so that clearing the box in the dialog is a change Apply has to carry to the
  // plot.
  plot_.SetShowOverlayPlot(true);
  {
    auto dialog = Dialog();
    EXPECT_TRUE(dialog->XOption(selection::eXUser)->isChecked());
    EXPECT_EQ(dialog->UserXBox()->text(), "AY");
    EXPECT_TRUE(dialog->AddXButton()->isEnabled());
    EXPECT_TRUE(dialog->OverlayBox()->isChecked());
    dialog->OverlayBox()->setChecked(false);
    ASSERT_TRUE(dialog->SelectionApply());
    EXPECT_EQ(view_.OrdinateChannel(), "AY");
    EXPECT_FALSE(plot_.ShowOverlayPlot());
    // Add X copies the highlighted channel's short name; Time writes "QTIS".
    dialog->Groups()->setCurrentIndex(1);
    Highlight(*dialog->Available(), 0);
    dialog->AddXButton()->click();
    // The item data is the channel's index, and the catalogue is asked for it as decimal text,
    // where other calls pass a short name.
    const int index = dialog->Available()->item(0)->data(Qt::UserRole).toInt();
    EXPECT_EQ(dialog->UserXBox()->text().toStdString(), catalogue_.Item(std::to_string(index))->ShortName());
    dialog->XOption(selection::eXTime)->click();
    EXPECT_FALSE(dialog->AddXButton()->isEnabled());
    ASSERT_TRUE(dialog->SelectionApply());
    // The name left in the user field is not written once another option is chosen.
    EXPECT_EQ(view_.OrdinateChannel(), "QTIS");
  }
  // A table shows neither the X frame nor the overlay box, keeps its X channel and leaves the overlay alone.
  view_.SetOrdinateChannel("");
  plot_.SetShowOverlayPlot(true);
  auto table = Dialog(velmoraui::eViewTables);
  dialog_testing::ShowNow(*table);
  EXPECT_FALSE(table->XFrame()->isVisible());
  EXPECT_FALSE(table->OverlayBox()->isVisible());
  // The hidden box is cleared on purpose: the plot's overlay staying on shows that Apply does not
  // read the box for a table.
  table->OverlayBox()->setChecked(false);
  ASSERT_TRUE(table->SelectionApply());
  EXPECT_TRUE(plot_.ShowOverlayPlot());
  // The empty X channel is written out as "LDIS" for a table too, although its X frame is hidden.
  EXPECT_EQ(view_.OrdinateChannel(), "LDIS");
  dialog_testing::SavePicture(*table, "frmParamList-table");
}

TEST_F(ChannelSelectionTest, TheGroupShownFirstFollowsTheStoredLastGroup) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    int32_t index;
  };
  // The store counts groups from 1 and the box from 0, so "3" gives index 2. "2.6" rounds to 3 and
  // also gives 2. "11" and "many" fall back to index 1, while "0" gives -1, which is no group and
  // an empty list.
  for (const Case& c : {Case{nullptr, 1}, Case{"3", 2}, Case{"2.6", 2}, Case{"11", 1}, Case{"many", 1}, Case{"0", -1},
                        Case{"1", 0}, Case{"10", 9}}) {
    // Clears what the case before stored; without this the cases would not be independent of each
    // other.
    platform::DeleteSetting(velmoraui::kSettingsApplication, selection::kSection);
    if (c.stored != nullptr) platform::SaveSetting(velmoraui::kSettingsApplication, selection::kSection, "LastGroup", c.stored);
    auto dialog = Dialog();
    EXPECT_EQ(dialog->Groups()->currentIndex(), c.index) << (c.stored ? c.stored : "(none)");
    if (c.index < 0) {
      EXPECT_EQ(dialog->Available()->count(), 0);
    } else {
      EXPECT_EQ(dialog->Available()->count(), static_cast<int>(ValidOf(c.index).size()));
    }
  }
  // The second group by default is "Chassis & General"; its list is sorted by text.
  platform::DeleteSetting(velmoraui::kSettingsApplication, selection::kSection);
  auto dialog = Dialog();
  EXPECT_EQ(dialog->Groups()->currentText(), "Chassis & General");
  const auto texts = Texts(*dialog->Available());
  EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
  // Apply stores the group shown.
  dialog->Groups()->setCurrentIndex(4);
  ASSERT_TRUE(dialog->SelectionApply());
  // Index 4 is stored as "5", which the next opening turns back into 4.
  EXPECT_EQ(platform::GetSetting(velmoraui::kSettingsApplication, selection::kSection, "LastGroup", ""), "5");
}

TEST_F(ChannelSelectionTest, ApplyWritesNothingWhenAChannelHasGoneAndReportsIt) {
  const auto imported = catalogue_.CreateImportedChannel("Logged Speed");
  velmoraui::ViewSlots names;
  names[0] = "SP";
  names[1] = imported->ShortName();
  view_.SetChannelNames(names);
  view_.SetOrdinateChannel("QTIS");
  auto dialog = Dialog();
  ASSERT_EQ(dialog->Selected()->count(), 2);
  // Removed after the dialog has listed it, so Apply meets an entry whose channel no longer
  // exists.
  catalogue_.RemoveChannel(imported->ShortName());
  // Changes the X choice as well, so that "QTIS" surviving below shows the X channel is not
  // written ahead of the failing list.
  dialog->XOption(selection::eXDistance)->click();
  EXPECT_FALSE(dialog->SelectionApply());
  EXPECT_EQ(view_.ChannelNames(), names);
  EXPECT_EQ(view_.OrdinateChannel(), "QTIS");
  EXPECT_TRUE(refreshes_.empty());
  ASSERT_EQ(services_.reports.size(), 1u);
  EXPECT_NE(services_.reports[0].condition.find("left as it was"), std::string::npos);
  // A later opening shows only the channels the catalogue still has.
  auto again = Dialog();
  // The view still names both channels, since nothing was written; the opening filters out the one
  // removed.
  EXPECT_EQ(again->Selected()->count(), 1);
}

TEST_F(ChannelSelectionTest, CancelWritesNothingAndF1OpensTheHelpTopic) {
  const velmoraui::ViewSlots before = view_.ChannelNames();
  auto dialog = Dialog();
  dialog->Groups()->setCurrentIndex(1);
  Highlight(*dialog->Available(), 0);
  QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
  // The key goes to a child list, so the help must work wherever the focus is, not just on the
  // dialog itself.
  QTest::keyClick(dialog->Available(), Qt::Key_F1);
  EXPECT_EQ(windows_.helpIds, std::vector<int32_t>{1219});
  QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
  EXPECT_EQ(windows_.helpIds.size(), 2u);
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(view_.ChannelNames(), before);
  EXPECT_TRUE(refreshes_.empty());
  // Cancel leaves neither a window position nor the last group in the store, though a group was
  // set above.
  EXPECT_FALSE(platform::HasSetting(velmoraui::kProgramTitle, "frmParamList", "Left"));
  EXPECT_FALSE(platform::HasSetting(velmoraui::kSettingsApplication, selection::kSection, "LastGroup"));
}

TEST(ChannelSelectionLogic, StoredGroupTextsAndAddOutcomes) {
  EXPECT_EQ(selection::GroupIndexOf("2"), 1);
  EXPECT_EQ(selection::GroupIndexOf("3.5"), 3);  // half to even: 4, less 1
  // A negative number falls back to index 1, the same as an empty text.
  EXPECT_EQ(selection::GroupIndexOf("-1"), 1);
  EXPECT_EQ(selection::GroupIndexOf(""), 1);
  std::vector<selection::ChannelEntry> list;
  const selection::ChannelEntry a{5, "A\ta"};
  EXPECT_EQ(selection::AddChannel(list, nullptr), selection::eNothingHighlighted);
  EXPECT_EQ(selection::AddChannel(list, &a), selection::eAdded);
  EXPECT_EQ(selection::AddChannel(list, &a), selection::eAlreadySelected);
  // Indexes 100 to 138 join the first entry to make 40. They share the text "x", so an equal text
  // alone does not make a duplicate.
  for (int i = 0; i < 39; ++i) {
    const selection::ChannelEntry e{100 + i, "x"};
    EXPECT_EQ(selection::AddChannel(list, &e), selection::eAdded);
  }
  // Its index is not in the list, so being full is the one reason left for refusing it.
  const selection::ChannelEntry late{999, "late"};
  EXPECT_EQ(selection::AddChannel(list, &late), selection::eListFull);
  EXPECT_EQ(list.size(), 40u);
}

}  // namespace
