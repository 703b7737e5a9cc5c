// The trim grid: its model alone (layout, colours, ticks, selection texts, resize) and the control in
// both modes (detail boxes, the resize dialog, an empty set), with a picture of each mode.
#include "EditorTestSupport.h"
#include "EditorPictures.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>

#include "editors/framework/NumberBox.h"
#include "editors/vehicle/AeroTrimGridModel.h"
#include "editors/vehicle/InputAeroTrimGrid.h"
#include "vehicle/AeroTrimSet.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;
using platform::Bounds;
using Item = velmora::AeroTrimSet::ItemRef;

/// A set with a front-by-rear grid named F1.. and R1..; the item (i, j) has Cx = i + j / 10 and is
/// available unless listed.
std::unique_ptr<velmora::AeroTrimSet> GridSet(int32_t nF, int32_t nR, std::vector<std::pair<int, int>> unavailable = {}) {
  auto set = std::make_unique<velmora::AeroTrimSet>();
  velmora::AeroTrimSet::ItemArray grid(Bounds{0, nF}, Bounds{0, nR});
  platform::StringArray front(Bounds{0, nF}), rear(Bounds{0, nR});
  for (int32_t i = 1; i <= nF; ++i) front(i) = "F" + std::to_string(i);
  for (int32_t j = 1; j <= nR; ++j) rear(j) = "R" + std::to_string(j);
  for (int32_t i = 1; i <= nF; ++i)
    for (int32_t j = 1; j <= nR; ++j) {
      auto item = std::make_shared<velmora::AeroTrimItem>();
      item->SetCx(i + j / 10.0);
      item->SetCzF(0.01 * i);
      item->SetCzR(0.02 * j);
      item->SetIsAvailable(std::find(unavailable.begin(), unavailable.end(), std::pair<int, int>{i, j}) ==
                           unavailable.end());
      grid(i, j) = std::move(item);
    }
  set->SetTrimGridNamesFront(front);
  set->SetTrimGridNamesRear(rear);
  set->SetTrimGridItems(grid);
  return set;
}

platform::StringArray Names(std::initializer_list<std::string> names) {
  platform::StringArray out(Bounds{0, static_cast<int32_t>(names.size())});
  int32_t i = 1;
  for (const std::string& n : names) out(i++) = n;
  return out;
}

std::vector<std::string> Elements(const platform::StringArray& a) {
  std::vector<std::string> out;
  for (int32_t i = a.LBound(); i <= a.UBound(); ++i) out.push_back(a(i));
  return out;
}

QVariant Role(const AeroTrimGridModel& m, int row, int column, int role) { return m.data(m.index(row, column), role); }

TEST(AeroTrimGridModel, LaysTheItemsOutFrontByRearBehindTwoTitleRowsAndColumns) {
  editor_testing::App();
  auto set = GridSet(2, 3);
  AeroTrimGridModel m;
  m.Load(*set);
  EXPECT_EQ(m.rowCount(), 4);
  EXPECT_EQ(m.columnCount(), 5);
  // The pair (2, 3) lies in row 3, column 4, and is the set's own item.
  EXPECT_EQ(m.Item(3, 4), set->TrimGridItems()(2, 3));
  EXPECT_EQ(m.Item(1, 4), nullptr);
  EXPECT_EQ(m.Item(4, 2), nullptr);
  EXPECT_EQ(Role(m, 0, 3, Qt::DisplayRole).toString(), "Rear Items");
  EXPECT_EQ(Role(m, 3, 0, Qt::DisplayRole).toString(), "Front Items");
  EXPECT_EQ(Role(m, 1, 4, Qt::DisplayRole).toString(), "R3");
  EXPECT_EQ(Role(m, 3, 1, Qt::DisplayRole).toString(), "F2");
  EXPECT_FALSE(Role(m, 3, 4, Qt::DisplayRole).isValid());
  // Edit mode has no check boxes.
  EXPECT_FALSE(Role(m, 2, 2, Qt::CheckStateRole).isValid());
  EXPECT_FALSE(m.flags(m.index(2, 2)).testFlag(Qt::ItemIsUserCheckable));
}

TEST(AeroTrimGridModel, ColoursShowAvailabilityAndTheCurrentCellInEditModeOnly) {
  editor_testing::App();
  auto set = GridSet(2, 2, {{1, 2}});
  AeroTrimGridModel m;
  m.Load(*set);
  m.SetCurrent(2, 2);
  const auto colour = [&m](int r, int c) { return Role(m, r, c, Qt::BackgroundRole).value<QColor>(); };
  EXPECT_EQ(colour(2, 2), QColor(0, 200, 0));
  EXPECT_EQ(colour(3, 2), QColor(200, 255, 200));
  EXPECT_EQ(colour(2, 3), QColor(255, 200, 200));
  m.SetCurrent(2, 3);
  EXPECT_EQ(colour(2, 3), QColor(255, 0, 0));
  EXPECT_EQ(colour(2, 2), QColor(200, 255, 200));
  for (const auto& [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) EXPECT_EQ(colour(r, c), AeroTrimGridModel::CornerColour());
  EXPECT_FALSE(Role(m, 1, 2, Qt::BackgroundRole).isValid());
  m.SetMode(eTrimGridSelection);
  m.Load(*set);
  m.SetCurrent(2, 3);
  EXPECT_EQ(colour(2, 3), QColor(255, 200, 200));
  EXPECT_EQ(colour(2, 2), QColor(200, 255, 200));
}

TEST(AeroTrimGridModel, ATickFollowsAnAvailableItemAndIsTakenBackOnAnUnavailableOne) {
  editor_testing::App();
  auto set = GridSet(2, 2, {{2, 1}});
  set->TrimGridItems()(1, 1)->SetIsSelected(true);
  AeroTrimGridModel m;
  m.SetMode(eTrimGridSelection);
  m.Load(*set);
  EXPECT_EQ(Role(m, 2, 2, Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(Role(m, 2, 3, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_TRUE(m.flags(m.index(2, 3)).testFlag(Qt::ItemIsUserCheckable));
  EXPECT_FALSE(m.flags(m.index(1, 3)).testFlag(Qt::ItemIsUserCheckable));
  QSignalSpy ticked(&m, &AeroTrimGridModel::cellTicked), refused(&m, &AeroTrimGridModel::tickRefused);

  EXPECT_TRUE(m.setData(m.index(2, 3), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(m.Ticked(2, 3));
  EXPECT_TRUE(set->TrimGridItems()(1, 2)->IsSelected());
  EXPECT_TRUE(m.setData(m.index(2, 2), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(set->TrimGridItems()(1, 1)->IsSelected());
  EXPECT_EQ(ticked.count(), 2);

  // The unavailable item (2, 1): the tick does not stay and its selection is not changed.
  EXPECT_FALSE(m.setData(m.index(3, 2), Qt::Checked, Qt::CheckStateRole));
  EXPECT_FALSE(m.Ticked(3, 2));
  EXPECT_FALSE(set->TrimGridItems()(2, 1)->IsSelected());
  EXPECT_EQ(refused.count(), 1);
  EXPECT_EQ(ticked.count(), 2);
  EXPECT_EQ(Elements(m.Selections()), (std::vector<std::string>{"", "F1~R2"}));
}

TEST(AeroTrimGridModel, SelectionTextsComeInRowOrderAndOnlyWellFormedOnesTick) {
  editor_testing::App();
  auto set = GridSet(2, 3);
  AeroTrimGridModel m;
  m.SetMode(eTrimGridSelection);
  m.Load(*set);
  // Given in the other order, they come back row by row.
  m.ApplySelections(Names({"F2~R1", "F1~R2"}));
  EXPECT_EQ(Elements(m.Selections()), (std::vector<std::string>{"", "F1~R2", "F2~R1"}));
  // Nothing is cleared by a let, and malformed or unknown texts are passed over.
  platform::StringArray odd(Bounds{0, 6});
  odd(0) = "F2~R3";  // element 0 counts too
  odd(1) = "F1R1";
  odd(2) = "F1~R1~R2";
  odd(3) = "F9~R1";
  odd(4) = "F1~r1";
  odd(5) = "~";
  odd(6) = "";
  m.ApplySelections(odd);
  EXPECT_EQ(Elements(m.Selections()), (std::vector<std::string>{"", "F1~R2", "F2~R1", "F2~R3"}));
  // Two rear columns of one name: the right-most is ticked.
  platform::StringArray rear = set->TrimGridNamesRear();
  rear(3) = "R1";
  set->SetTrimGridNamesRear(rear);
  AeroTrimGridModel twin;
  twin.SetMode(eTrimGridSelection);
  twin.Load(*set);
  twin.ApplySelections(Names({"F1~R1"}));
  EXPECT_FALSE(twin.Ticked(2, 2));
  EXPECT_TRUE(twin.Ticked(2, 4));
  // A selection of the model names the pairs as the set's selection does.
  std::string missing;
  EXPECT_TRUE(set->TrimGridSelect(twin.Selections(), missing)) << missing;
  EXPECT_TRUE(set->TrimGridItems()(1, 3)->IsSelected());
}

TEST(AeroTrimGridModel, ResizeKeepsTheTopLeftBlockAndRefusesCountsItCannotHold) {
  auto set = GridSet(2, 3);
  const auto before = set->TrimGridItems();
  ASSERT_TRUE(trimgrid::Resize(*set, 3, 2));
  const auto after = set->TrimGridItems();
  ASSERT_EQ(after.UBound(1), 3);
  ASSERT_EQ(after.UBound(2), 2);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(after(i, j), before(i, j)) << i << "," << j;
  for (int j = 1; j <= 2; ++j) {
    ASSERT_NE(after(3, j), nullptr);
    EXPECT_EQ(after(3, j)->Cx(), 0);
  }
  EXPECT_EQ(Elements(set->TrimGridNamesFront()), (std::vector<std::string>{"", "F1", "F2", ""}));
  EXPECT_EQ(Elements(set->TrimGridNamesRear()), (std::vector<std::string>{"", "R1", "R2"}));
  const std::string state = set->State();
  for (const auto& [f, r] : {std::pair{3, 2}, {0, 2}, {2, -1}, {1000000000, 1}, {1001, 1}, {500, 500}})
    EXPECT_FALSE(trimgrid::Resize(*set, f, r)) << f << " x " << r;
  EXPECT_EQ(set->State(), state);
  EXPECT_TRUE(trimgrid::CountsAllowed(1000, 100));
  EXPECT_FALSE(trimgrid::CountsAllowed(1000, 101));
}

class AeroTrimGridTest : public EditorTest {
protected:
  /// Answers the resize dialog with the two texts, pressing OK; a second answer is Cancel.
  void AnswerResize(const QString& front, const QString& rear) {
    windows_.onDialog = [front, rear](QDialog& dialog) {
      auto& d = dynamic_cast<frmResizeAeroTrimGrid&>(dialog);
      d.FrontBox().setText(front);
      d.RearBox().setText(rear);
      d.OkButton().click();
      return d.result();
    };
  }
};

TEST_F(AeroTrimGridTest, EditModeShowsAndStoresTheCurrentItem) {
  auto set = GridSet(2, 2, {{2, 2}});
  const Item item12 = set->TrimGridItems()(1, 2);
  item12->SetCzR(0.123456789012345678);
  InputAeroTrimGrid grid(env_);
  grid.resize(600, 260);
  grid.Initialise(eTrimGridEdit);
  grid.TrimGridDataGet(*set);
  // The first data cell is current and shown.
  EXPECT_EQ(grid.Model().CurrentRow(), 2);
  EXPECT_EQ(grid.FrontNameBox().text(), "F1");
  EXPECT_EQ(grid.CxBox().text(), "1.1");
  grid.SetCurrentCell(2, 3);
  EXPECT_EQ(grid.RearNameBox().text(), "R2");
  EXPECT_EQ(grid.CzrBox().text().toStdString(), "0.123457") << "six significant digits shown";
  EXPECT_TRUE(grid.AvailableBox().isChecked());
  EXPECT_TRUE(grid.ValueFrame().isEnabled());
  // Typing a value stores it; the boxes left alone give back their exact numbers.
  grid.CxBox().setText("2.5");
  EXPECT_EQ(item12->Cx(), 2.5);
  EXPECT_EQ(item12->CzR(), 0.123456789012345678);
  grid.CzfBox().setText("abc");
  EXPECT_EQ(item12->CzF(), 0);
  // Renaming names the row and the column.
  grid.FrontNameBox().setText("Low");
  grid.RearNameBox().setText("Gurney");
  EXPECT_EQ(grid.Model().FrontName(1), "Low");
  EXPECT_EQ(grid.Model().data(grid.Model().index(1, 3), Qt::DisplayRole).toString(), "Gurney");
  // The unavailable item: its value frame is disabled until it is made available.
  grid.SetCurrentCell(3, 3);
  EXPECT_FALSE(grid.AvailableBox().isChecked());
  EXPECT_FALSE(grid.ValueFrame().isEnabled());
  EXPECT_EQ(grid.Model().CellColour(3, 3), QColor(255, 0, 0));
  grid.AvailableBox().click();
  EXPECT_TRUE(set->TrimGridItems()(2, 2)->IsAvailable());
  EXPECT_TRUE(grid.ValueFrame().isEnabled());
  EXPECT_EQ(grid.Model().CellColour(3, 3), QColor(0, 200, 0));
  // Stored back: names and the same items.
  velmora::AeroTrimSet out;
  grid.TrimGridDataSet(out);
  EXPECT_EQ(Elements(out.TrimGridNamesFront()), (std::vector<std::string>{"", "Low", "F2"}));
  EXPECT_EQ(Elements(out.TrimGridNamesRear()), (std::vector<std::string>{"", "R1", "Gurney"}));
  EXPECT_EQ(out.TrimGridItems()(1, 2), item12);
  editor_testing::SaveEditorPicture(grid, "InputAeroTrimGrid-edit");
}

TEST_F(AeroTrimGridTest, SelectionModeRaisesSelectionChangedForAvailableCellsOnly) {
  auto set = GridSet(2, 3, {{2, 3}});
  InputAeroTrimGrid grid(env_);
  grid.resize(400, 160);
  grid.Initialise(eTrimGridSelection);
  grid.TrimGridDataGet(*set);
  grid.SetTrimGridSelections(Names({"F2~R1"}));
  int raised = 0;
  grid.SelectionChanged.Subscribe([&raised] { ++raised; });
  AeroTrimGridModel& m = grid.Model();
  EXPECT_TRUE(m.setData(m.index(2, 4), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(m.CurrentRow(), 2);
  EXPECT_EQ(m.CurrentColumn(), 4);
  EXPECT_FALSE(m.setData(m.index(3, 4), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(m.CurrentRow(), 3);
  EXPECT_EQ(Elements(grid.TrimGridSelections()), (std::vector<std::string>{"", "F1~R3", "F2~R1"}));
  // Selection mode leaves the names alone when it stores.
  velmora::AeroTrimSet out;
  grid.TrimGridDataSet(out);
  EXPECT_EQ(out.TrimGridNamesFront().UBound(), 0);
  EXPECT_EQ(out.TrimGridItems().UBound(2), 3);
  editor_testing::SaveEditorPicture(grid, "InputAeroTrimGrid-selection");
}

TEST_F(AeroTrimGridTest, ResizeDialogAnswersAndBadCounts) {
  auto set = GridSet(2, 3);
  InputAeroTrimGrid grid(env_);
  grid.TrimGridDataGet(*set);
  const std::string state = set->State();
  // Cancel, counts of 0, text, no change and a count beyond what a grid holds all leave the set as it was.
  windows_.onDialog = [](QDialog&) { return QDialog::Rejected; };
  EXPECT_FALSE(grid.TrimGridResize(*set));
  for (const auto& [f, r] : {std::pair<QString, QString>{"0", "3"}, {"two", "3"}, {"2", "3"}, {"1000000000", "2"}}) {
    AnswerResize(f, r);
    EXPECT_FALSE(grid.TrimGridResize(*set)) << f.toStdString();
  }
  EXPECT_EQ(set->State(), state);
  EXPECT_TRUE(Shown("A trim grid holds at most 1000 front and rear items and 100000 items in all."));
  // The dialog showed the counts it was given.
  QString shownFront;
  windows_.onDialog = [&shownFront](QDialog& dialog) {
    shownFront = dynamic_cast<frmResizeAeroTrimGrid&>(dialog).FrontBox().text();
    return QDialog::Rejected;
  };
  grid.TrimGridResize(*set);
  EXPECT_EQ(shownFront, "2");
  AnswerResize("3", "2");
  EXPECT_TRUE(grid.TrimGridResize(*set));
  grid.TrimGridDataGet(*set);
  EXPECT_EQ(grid.Model().rowCount(), 5);
  EXPECT_EQ(grid.Model().columnCount(), 4);
}

TEST_F(AeroTrimGridTest, AnEmptySetShowsOnlyTheFixedCellsWithTheDetailsDisabled) {
  velmora::AeroTrimSet set;
  InputAeroTrimGrid grid(env_);
  grid.Initialise(eTrimGridEdit);
  grid.TrimGridDataGet(set);
  EXPECT_EQ(grid.Model().rowCount(), 2);
  EXPECT_EQ(grid.Model().columnCount(), 2);
  EXPECT_FALSE(grid.ValueFrame().isEnabled());
  EXPECT_FALSE(grid.AvailableBox().isEnabled());
  EXPECT_TRUE(grid.FrontNameBox().isEnabled());
  // Typing a name without a cell changes nothing.
  grid.FrontNameBox().setText("x");
  EXPECT_EQ(grid.Model().FrontCount(), 0);
  EXPECT_EQ(Elements(grid.TrimGridSelections()), (std::vector<std::string>{""}));
}

}  // namespace
