// The channel properties dialog and its edit: rows of a group, edits of every group kept until Apply or OK,
// Cancel changing nothing, a cell that is no number refusing the whole commit, colours, the Same as list and
// its links.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "../ChannelTestSupport.h"
#include "DialogTestSupport.h"
#include "platform/NumberText.h"
#include "platform/Settings.h"
#include "results/ChannelPropertiesEdit.h"
#include "results/dialogs/frmChannelProperties.h"
#include "shell/AppSetting.h"

namespace {

using velmoraui::ChannelPropertiesModel;
using velmoraui::frmChannelProperties;

class ChannelPropertiesDialogTest : public ::testing::Test {
protected:
  std::unique_ptr<frmChannelProperties> Dialog() {
    return std::make_unique<frmChannelProperties>(catalogue_, autoColours_, [this] { ++zoomResets_; }, services_);
  }
  /// The row of a short name in the grid shown; -1 when none.
  static int RowOf(frmChannelProperties& d, const std::string& shortName) {
    for (int r = 0; r < d.Model().rowCount(); ++r)
      if (d.Model().RowAt(r)->shortName == shortName) return r;
    return -1;
  }
  static void Set(frmChannelProperties& d, int row, int column, const QVariant& value, int role = Qt::EditRole) {
    ASSERT_TRUE(d.Model().setData(d.Model().index(row, column), value, role));
  }
  /// A snapshot of every channel's display properties.
  struct Props {
    bool autoScale;
    double min, max;
    int32_t colour;
    std::string sameAs;
    bool operator==(const Props&) const = default;
  };
  std::vector<Props> Snapshot() const {
    std::vector<Props> all;
    for (const auto& c : catalogue_) all.push_back({c->AutoScale(), c->Min(), c->Max(), c->Color(), c->SameAs()});
    return all;
  }
  /// The first valid channel of a group (catalogue order).
  std::string FirstOf(int32_t group) const {
    for (const auto& c : catalogue_)
      if (c->Group() == group && c->IsValid()) return c->ShortName();
    return {};
  }

  QApplication& app_ = dialog_testing::App();
  dialog_testing::SettingsScope settings_;
  results_testing::CatalogueHarness harness_;
  velmoraui::COutputChannels& catalogue_ = harness_.Built();
  bool autoColours_ = true;
  int zoomResets_ = 0;
  dialog_testing::FakeWindows windows_;
  dialog_testing::FakeServices services_{windows_};
};

TEST_F(ChannelPropertiesDialogTest, ShowsTheGroupsValidChannelsSortedWithTheSameAsListOfEveryChannel) {
  auto dialog = Dialog();
  dialog_testing::ShowNow(*dialog);
  EXPECT_EQ(dialog->windowTitle(), "Channel Properties");
  EXPECT_EQ(dialog->Groups()->currentIndex(), 1);
  std::vector<std::string> expected;
  for (const auto& c : catalogue_)
    if (c->Group() == 1 && c->IsValid()) expected.push_back(c->ShortName());
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> shown;
  for (int r = 0; r < dialog->Model().rowCount(); ++r) shown.push_back(dialog->Model().RowAt(r)->shortName);
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(dialog->Grid()->isColumnHidden(ChannelPropertiesModel::kIndex));
  EXPECT_EQ(dialog->Model().headerData(ChannelPropertiesModel::kSameAs, Qt::Horizontal, Qt::DisplayRole), "Same as");
  EXPECT_TRUE(dialog->AutoOption()->isChecked());
  // A channel's row: Min and Max formatted with its format, a colour never 0, its index in the hidden column.
  const auto sp = catalogue_.Item("SP");
  const int row = RowOf(*dialog, sp->ShortName());
  ASSERT_GE(row, 0);
  EXPECT_EQ(dialog->Model().data(dialog->Model().index(row, ChannelPropertiesModel::kMin), Qt::DisplayRole).toString().toStdString(),
            platform::FormatNumber(sp->Min(), sp->Frmt()));
  EXPECT_EQ(dialog->Model().data(dialog->Model().index(row, ChannelPropertiesModel::kIndex), Qt::DisplayRole).toInt(),
            sp->Index());
  dialog_testing::SavePicture(*dialog, "frmChannelProperties");

  // The Same as list: "none" first, then every channel of the catalogue, valid or not.
  ASSERT_EQ(dialog->SameAsEntries().size(), static_cast<std::size_t>(catalogue_.Count()) + 1);
  EXPECT_EQ(dialog->SameAsEntries()[0].longName, "none");
  EXPECT_EQ(dialog->SameAsEntries()[1].shortName, catalogue_.At(1)->ShortName());

  // Opening on the group of imported channels, which has none, shows the header only and still has the list.
  platform::SaveSetting(velmoraui::kSettingsApplication, "frmChannelProperties", "LastGroup", "8");
  auto empty = Dialog();
  EXPECT_EQ(empty->Groups()->currentIndex(), 7);
  EXPECT_EQ(empty->Model().rowCount(), 0);
  EXPECT_EQ(empty->SameAsEntries().size(), static_cast<std::size_t>(catalogue_.Count()) + 1);
}

TEST_F(ChannelPropertiesDialogTest, EveryTextFitsAtTheDesktopFontAndAt125Percent) {
  // The group of the most channels, their names, units and formatted scales in view.
  platform::SaveSetting(velmoraui::kSettingsApplication, "frmChannelProperties", "LastGroup", "1");
  dialog_testing::ExpectTextsFit([this] { return std::unique_ptr<QWidget>(Dialog()); }, "frmChannelProperties-fit");
}

TEST_F(ChannelPropertiesDialogTest, CancelChangesNothingEvenInGroupsLeftEarlierAndStoresThePosition) {
  const auto before = Snapshot();
  auto dialog = Dialog();
  Set(*dialog, 0, ChannelPropertiesModel::kMin, "-123");
  dialog->Groups()->setCurrentIndex(0);  // leaving the group keeps its edits in the dialog only
  Set(*dialog, 0, ChannelPropertiesModel::kMax, "456");
  QTest::mouseClick(dialog->AllOnButton(), Qt::LeftButton);
  dialog->ManualOption()->setChecked(true);
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(autoColours_);
  EXPECT_EQ(zoomResets_, 0);
  EXPECT_TRUE(platform::HasSetting(velmoraui::kProgramTitle, "frmChannelProperties", "Left"));
}

TEST_F(ChannelPropertiesDialogTest, OkCommitsTheEditsOfEveryGroupVisitedAsDoubles) {
  // A channel left untouched keeps its exact scale, whatever its format rounds it to.
  std::string untouchedName;
  {
    auto peek = Dialog();
    untouchedName = peek->Model().RowAt(1)->shortName;
  }
  const auto untouched = catalogue_.Item(untouchedName);
  untouched->SetMin(0.123456789);
  auto dialog = Dialog();
  const std::string first = dialog->Model().RowAt(0)->shortName;
  // Typed as a user types into the cell.
  dialog->Grid()->setCurrentIndex(dialog->Model().index(0, ChannelPropertiesModel::kMin));
  dialog->Grid()->edit(dialog->Model().index(0, ChannelPropertiesModel::kMin));
  auto* editor = dialog->Grid()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, platform::NumberText(0.1).c_str());
  dialog->Grid()->setCurrentIndex(dialog->Model().index(0, ChannelPropertiesModel::kMax));  // leaves the cell
  Set(*dialog, 0, ChannelPropertiesModel::kMax, QString::fromStdString(platform::NumberText(1e-7)));
  dialog->Groups()->setCurrentIndex(4);
  const std::string other = dialog->Model().RowAt(0)->shortName;
  QTest::mouseClick(dialog->AllOnButton(), Qt::LeftButton);
  dialog->ManualOption()->setChecked(true);
  dialog->Groups()->setCurrentIndex(3);
  dialog->Groups()->setCurrentIndex(4);
  QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(catalogue_.Item(first)->Min(), 0.1);  // a double, not the nearest single
  EXPECT_EQ(catalogue_.Item(first)->Max(), 1e-7);
  for (const auto& c : catalogue_) {
    if (c->Group() == 4 && c->IsValid()) {
      EXPECT_TRUE(c->AutoScale()) << c->ShortName();
    }
  }
  EXPECT_TRUE(catalogue_.Item(other)->AutoScale());
  EXPECT_DOUBLE_EQ(untouched->Min(), 0.123456789);
  EXPECT_FALSE(autoColours_);
  EXPECT_EQ(zoomResets_, 1);
  EXPECT_EQ(platform::GetSetting(velmoraui::kSettingsApplication, "frmChannelProperties", "LastGroup", ""), "5");
}

TEST_F(ChannelPropertiesDialogTest, ACellThatIsNoNumberRefusesTheWholeCommitNamingTheChannel) {
  for (const char* bad : {"abc", "", "1.2.3", "5x"}) {
    const auto before = Snapshot();
    zoomResets_ = 0;
    auto dialog = Dialog();
    Set(*dialog, 0, ChannelPropertiesModel::kMin, "7");
    QTest::mouseClick(dialog->AllOnButton(), Qt::LeftButton);
    dialog->Groups()->setCurrentIndex(4);
    const std::string name = dialog->Model().RowAt(0)->shortName;
    Set(*dialog, 0, ChannelPropertiesModel::kMax, bad);
    services_.reports.clear();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->result() != QDialog::Accepted) << bad;
    EXPECT_EQ(Snapshot(), before) << bad;  // not even the rows above the bad cell
    EXPECT_EQ(zoomResets_, 0);
    ASSERT_EQ(services_.reports.size(), 1u) << bad;
    EXPECT_NE(services_.reports[0].condition.find("The Max of channel " + name), std::string::npos)
        << services_.reports[0].condition;
    // The edits stay for the user to mend, and then the commit goes through.
    EXPECT_EQ(dialog->Model().RowAt(0)->maxText, bad);
    Set(*dialog, 0, ChannelPropertiesModel::kMax, "8");
    EXPECT_TRUE(dialog->PropertiesApply());
    EXPECT_EQ(catalogue_.Item(name)->Max(), 8);
  }
}

TEST_F(ChannelPropertiesDialogTest, ColoursAreChosenInTheColourDialogAndBlackIsStoredAsOne) {
  auto dialog = Dialog();
  const std::string name = dialog->Model().RowAt(0)->shortName;
  const int32_t old = catalogue_.Item(name)->Color();
  services_.colours = {std::nullopt, 0, 0x00FF00};
  dialog->ColourPick(0);  // cancelled
  EXPECT_EQ(dialog->Model().RowAt(0)->colour, velmoraui::properties::StoredColour(old));
  EXPECT_EQ(services_.colourInitial.back(), velmoraui::properties::StoredColour(old));
  // A click on the Colour cell opens the dialog too.
  dialog_testing::ShowNow(*dialog);
  const QRect cell = dialog->Grid()->visualRect(dialog->Model().index(0, ChannelPropertiesModel::kColour));
  QTest::mouseClick(dialog->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(dialog->Model().RowAt(0)->colour, 1);
  ASSERT_TRUE(dialog->PropertiesApply());
  EXPECT_EQ(catalogue_.Item(name)->Color(), 1);
  dialog->ColourPick(0);
  ASSERT_TRUE(dialog->PropertiesApply());
  EXPECT_EQ(catalogue_.Item(name)->Color(), 0x00FF00);
}

TEST_F(ChannelPropertiesDialogTest, SameAsLinksTheScalesAndALinkToItselfIsWarnedAndCleared) {
  auto dialog = Dialog();
  dialog_testing::ShowNow(*dialog);
  ASSERT_GE(dialog->Model().rowCount(), 3);
  const std::string a = dialog->Model().RowAt(0)->shortName, b = dialog->Model().RowAt(1)->shortName,
                    c = dialog->Model().RowAt(2)->shortName;
  Set(*dialog, 1, ChannelPropertiesModel::kMin, "-5");
  Set(*dialog, 1, ChannelPropertiesModel::kMax, "15");
  // Row 0 takes row 1's scale: chosen from the drop-down list, written in any case.
  const QModelIndex cell = dialog->Model().index(0, ChannelPropertiesModel::kSameAs);
  dialog->Grid()->setCurrentIndex(cell);
  dialog->Grid()->edit(cell);
  auto* combo = dialog->Grid()->findChild<QComboBox*>("cboSameAs");
  ASSERT_NE(combo, nullptr);
  int at = -1;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).toStdString() == b) at = i;
  ASSERT_GT(at, 0);
  combo->setCurrentIndex(at);
  dialog->Grid()->setCurrentIndex(dialog->Model().index(1, ChannelPropertiesModel::kName));
  EXPECT_EQ(dialog->Model().RowAt(0)->sameAs, b);
  Set(*dialog, 2, ChannelPropertiesModel::kSameAs, QString::fromStdString(" " + c + " "));  // itself
  services_.reports.clear();
  EXPECT_TRUE(dialog->PropertiesApply());
  ASSERT_EQ(services_.reports.size(), 1u);
  EXPECT_EQ(services_.reports[0].source, "Channels");
  EXPECT_EQ(catalogue_.Item(c)->SameAs(), "");
  EXPECT_EQ(catalogue_.Item(a)->Min(), -5);
  EXPECT_EQ(catalogue_.Item(a)->Max(), 15);
  // The refill shows the linked channel's scale.
  const int rowA = RowOf(*dialog, a);
  EXPECT_EQ(dialog->Model().RowAt(rowA)->min, -5);
  EXPECT_EQ(dialog->Model().RowAt(rowA)->sameAs, catalogue_.Item(a)->SameAs());

  // Delete or Backspace empties the Same as cell, and so does "none".
  dialog->Grid()->setFocus();
  dialog->Grid()->setCurrentIndex(dialog->Model().index(rowA, ChannelPropertiesModel::kSameAs));
  QTest::keyClick(dialog->Grid(), Qt::Key_Delete);
  EXPECT_EQ(dialog->Model().RowAt(rowA)->sameAs, "");
  Set(*dialog, rowA, ChannelPropertiesModel::kSameAs, QString::fromStdString(b));
  QTest::keyClick(dialog->Grid(), Qt::Key_Backspace);
  EXPECT_EQ(dialog->Model().RowAt(rowA)->sameAs, "");
  Set(*dialog, rowA, ChannelPropertiesModel::kSameAs, QString::fromStdString(b));
  dialog->Grid()->edit(dialog->Model().index(rowA, ChannelPropertiesModel::kSameAs));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the first cell's editor is gone
  combo = dialog->Grid()->findChild<QComboBox*>("cboSameAs");
  ASSERT_NE(combo, nullptr);
  combo->setCurrentIndex(0);
  dialog->Grid()->setCurrentIndex(dialog->Model().index(rowA, ChannelPropertiesModel::kName));
  EXPECT_TRUE(dialog->PropertiesApply());
  EXPECT_EQ(catalogue_.Item(a)->SameAs(), "");
}

TEST_F(ChannelPropertiesDialogTest, HelpOpensItsTopicByButtonAndF1) {
  auto dialog = Dialog();
  QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
  QTest::keyClick(dialog->Grid(), Qt::Key_F1);
  EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{1236, 1236}));
}

}  // namespace
