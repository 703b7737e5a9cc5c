// The channel and metric picker: the group shown first from "LastGroup", Add's refusals, the tri-state
// metric boxes, reordering, OK's question about channels without metrics, the channels it drops named
// before the lists are written, and the written lists of 40 slots.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "SweepDialogTestSupport.h"
#include "platform/Settings.h"
#include "sweeps/core/SweepReport.h"
#include "sweeps/dialogs/frmSweepChanList.h"
#include "sweeps/dialogs/frmSweepReportEdit.h"

namespace {

using velmoraui::frmSweepChanList;
using velmoraui::SweepReportEditor;

// Each test gets its own SweepReportEditor, built on the base fixture's channels_ and services_. A
// picker loads its chosen channels from that editor and writes them back on OK, so the tests
// compare the widgets with the editor's lists. Mode 1 works on the export list, mode 2 on the
// report list together with its metric bits.
class SweepChanList : public sweep_dialog_testing::SweepDialogTest {
protected:
  void SetUp() override {
    // The base goes first because channels_ and services_ are dereferenced on the next line.
    SweepDialogTest::SetUp();
    report_ = std::make_unique<SweepReportEditor>(*channels_, *services_);
  }
  void TearDown() override {
    // Released before the base teardown, since the editor was built on the base's objects. Pickers
    // are locals of the test bodies, so they are already gone by this point.
    report_.reset();
    SweepDialogTest::TearDown();
  }
  // The caller owns the picker. It is shown and its events are run so that visibility, layout and
  // selection can be tested as on screen.
  std::unique_ptr<frmSweepChanList> Open(int mode) {
    auto picker = std::make_unique<frmSweepChanList>(*report_, mode);
    picker->show();
    QApplication::processEvents();
    return picker;
  }
  /// Valid channels of the catalogue (short names), in catalogue order.
  std::vector<std::string> Valid() const {
    // Validity follows the engine's run mode, so a test that changes the mode has to do so before
    // it calls this or Invalid().
    std::vector<std::string> names;
    for (const auto& c : *channels_)
      if (c->IsValid()) names.push_back(c->ShortName());
    return names;
  }
  // Gives the first channel that is not valid, or an empty string when there is none; the caller
  // has to check for that.
  std::string Invalid() const {
    for (const auto& c : *channels_)
      if (!c->IsValid()) return c->ShortName();
    return std::string();
  }
  // The text of a list row: short name, tab, long name. Tests get the short name back by cutting
  // at the tab.
  static std::string Entry(const velmoraui::COutputChannel& c) { return c.ShortName() + "\t" + c.LongName(); }
  static void Select(QListWidget& list, std::initializer_list<int> rows) {
    list.clearSelection();
    for (int r : rows) {
      // The Select flag adds the row to the selection; the plain call could replace the rows
      // picked before it. The last row given also becomes the current one.
      list.setCurrentRow(r, QItemSelectionModel::Select);
    }
  }
  // A null pointer deletes the whole section, which is the "never stored" case, while "" stores an
  // empty value. The group test needs to tell the two apart.
  static void SetLastGroup(const char* value) {
    if (value == nullptr)
      platform::DeleteSetting(frmSweepChanList::kSettingsApplication, frmSweepChanList::kSettingsSection);
    else
      platform::SaveSetting(frmSweepChanList::kSettingsApplication, frmSweepChanList::kSettingsSection, "LastGroup",
                            value);
  }
  std::unique_ptr<SweepReportEditor> report_;
};

TEST_F(SweepChanList, EveryTextFitsInBothModesAtTheDesktopFontAndAt125Percent) {
  // The helper is given a function that opens a dialog, not a finished one. The capture is written
  // mode = mode because a lambda could not capture a structured binding by its plain name before
  // C++20.
  for (const auto& [mode, name] : {std::pair{1, "frmSweepChanList-channels-fit"}, std::pair{2, "frmSweepChanList-metrics-fit"}})
    sweep_dialog_testing::ExpectTextsFit([this, mode = mode] { return std::unique_ptr<QWidget>(Open(mode)); }, name);
  // Every group's entries whole in the list, at 125 % too: no entry runs past its edge.
  const ui_testing::DesktopFont larger(1.25);
  // Opened only once the 1.25 font object exists, so that the picker is built and laid out with
  // the larger font.
  auto picker = Open(1);
  QListWidget& list = *picker->Available();
  for (int g = 0; g < picker->Groups()->count(); ++g) {
    picker->Groups()->setCurrentIndex(g);
    // Qt sends activated() only when a user chooses an entry, not for setCurrentIndex(), so the
    // tests emit it themselves after each change of group.
    emit picker->Groups()->activated(g);
    QApplication::processEvents();
    // The width each row asks for is compared with the viewport, which leaves out the frame and
    // any scroll bar beside the list.
    for (int row = 0; row < list.count(); ++row)
      EXPECT_LE(list.sizeHintForIndex(list.model()->index(row, 0)).width(), list.viewport()->width())
          << "group " << g << ": " << list.item(row)->text().toStdString();
  }
}

TEST_F(SweepChanList, TheGroupShownFirstComesFromLastGroup) {
  struct Case {
    const char* stored;  // none: never stored
    int position;
  };
  // The setting counts from 1 and the combo box from 0, so "3" gives position 2 and "10" the last
  // one, 9. Values outside the range, text and an empty value fall back to position 1. "0" is not
  // treated as out of range: it gives -1, no group at all.
  const std::vector<Case> cases = {{nullptr, 1}, {"3", 2}, {"10", 9}, {"11", 1}, {"-1", 1},
                                   {"word", 1},  {"", 1},  {"0", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored == nullptr ? "(none)" : c.stored);
    SetLastGroup(c.stored);
    // The group is chosen while the picker opens, so each case needs a new picker after its value
    // is stored.
    auto picker = Open(1);
    ASSERT_EQ(picker->Groups()->count(), 10);
    EXPECT_EQ(picker->Groups()->currentIndex(), c.position);
    if (c.position == 1) {
      EXPECT_EQ(picker->Groups()->currentText(), "Chassis & General");
    }
    // With no group current there is nothing to list, so the picker opens with an empty list
    // instead of falling back.
    if (c.position < 0) {
      EXPECT_EQ(picker->Available()->count(), 0);
    }
  }
  // OK writes the group shown as its position plus 1.
  SetLastGroup(nullptr);
  auto picker = Open(1);
  picker->Groups()->setCurrentIndex(4);
  emit picker->Groups()->activated(4);
  QTest::mouseClick(picker->OkButton(), Qt::LeftButton);
  EXPECT_EQ(platform::GetSetting(frmSweepChanList::kSettingsApplication, frmSweepChanList::kSettingsSection,
                                 "LastGroup", ""),
            "5");
  // Cancel writes nothing.
  auto cancelled = Open(1);
  // The stored "5" comes back as position 4, which shows that reading and writing use the same
  // offset of one.
  EXPECT_EQ(cancelled->Groups()->currentIndex(), 4);
  // Position 7 would be stored as "8", so the "5" still found below proves that Cancel left the
  // setting alone.
  cancelled->Groups()->setCurrentIndex(7);
  emit cancelled->Groups()->activated(7);
  QTest::mouseClick(cancelled->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(platform::GetSetting(frmSweepChanList::kSettingsApplication, frmSweepChanList::kSettingsSection,
                                 "LastGroup", ""),
            "5");
}

TEST_F(SweepChanList, TheAvailableListHoldsTheGroupsValidChannelsSortedByShortName) {
  auto picker = Open(1);
  EXPECT_EQ(picker->windowTitle(), "Select Channels");
  EXPECT_FALSE(picker->MetricsFrame()->isVisible());
  // The combo position is also the group number that the channels carry, which is why g serves for
  // both.
  for (int g : {0, 1, 6}) {
    SCOPED_TRACE(g);
    picker->Groups()->setCurrentIndex(g);
    emit picker->Groups()->activated(g);
    std::vector<std::string> expected;
    for (const auto& c : *channels_)
      if (c->Group() == g && c->IsValid()) expected.push_back(Entry(*c));
    // Whole entries are compared, as QString does it: case-sensitive, by code unit. The tab sorts
    // before printable characters, so a short name comes ahead of a longer one that begins with
    // it.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
      return QString::fromStdString(a) < QString::fromStdString(b);
    });
    // An assertion that stops the test, because the loop below indexes expected by list row.
    ASSERT_EQ(picker->Available()->count(), static_cast<int>(expected.size()));
    for (int i = 0; i < picker->Available()->count(); ++i) {
      const std::string& entry = expected[static_cast<std::size_t>(i)];
      EXPECT_EQ(picker->Available()->item(i)->text().toStdString(), entry);
      // In the available list the user data is the channel's catalogue index. In the selected list
      // of mode 2 the same role holds the metric bits instead.
      EXPECT_EQ(picker->Available()->item(i)->data(Qt::UserRole).toInt(),
                channels_->Item(entry.substr(0, entry.find('\t')))->Index());
    }
  }
  sweep_dialog_testing::SavePicture(*picker, "frmSweepChanList-channels");
}

TEST_F(SweepChanList, AddRefusesADuplicateAFullListAndNoCurrentChannelWithABeep) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    // Both modes share one services_ object, so the count starts again for each round.
    services_->beeps = 0;
    auto picker = Open(mode);
    // Row -1 leaves no current item, so Add has nothing to take and the count goes from 0 to 1.
    picker->Available()->setCurrentRow(-1);
    QTest::mouseClick(picker->AddButton(), Qt::LeftButton);
    EXPECT_EQ(services_->beeps, 1);
    EXPECT_EQ(picker->Selected()->count(), 0);
    picker->Available()->setCurrentRow(0);
    QTest::mouseClick(picker->AddButton(), Qt::LeftButton);
    // The same row is still current, so this click is the duplicate: one entry stays and the count
    // reaches 2.
    QTest::mouseClick(picker->AddButton(), Qt::LeftButton);
    EXPECT_EQ(picker->Selected()->count(), 1);
    EXPECT_EQ(services_->beeps, 2);
    // Up to 40 from every group; the 41st beeps.
    for (int g = 0; g <= 9 && picker->Selected()->count() < 40; ++g) {
      picker->Groups()->setCurrentIndex(g);
      emit picker->Groups()->activated(g);
      for (int i = 0; i < picker->Available()->count() && picker->Selected()->count() < 40; ++i) {
        picker->Available()->setCurrentRow(i);
        QTest::mouseClick(picker->AddButton(), Qt::LeftButton);
      }
    }
    ASSERT_EQ(picker->Selected()->count(), 40);
    // Taken afresh because the filling loop can meet the entry added earlier and beep for it as a
    // duplicate.
    const int beeps = services_->beeps;
    // The next candidate must not be in the list yet. Otherwise the beep could come from the
    // duplicate check and would prove nothing about the limit of 40.
    bool found = false;
    for (int g = 0; g <= 9 && !found; ++g) {
      picker->Groups()->setCurrentIndex(g);
      emit picker->Groups()->activated(g);
      for (int i = 0; i < picker->Available()->count() && !found; ++i) {
        const auto text = picker->Available()->item(i)->text();
        if (picker->Selected()->findItems(text, Qt::MatchExactly).isEmpty()) {
          // Both loops end here with this group and row still current, ready for the click on Add
          // below.
          picker->Available()->setCurrentRow(i);
          found = true;
        }
      }
    }
    ASSERT_TRUE(found) << "the sample has more than 40 valid channels";
    QTest::mouseClick(picker->AddButton(), Qt::LeftButton);
    EXPECT_EQ(picker->Selected()->count(), 40);
    EXPECT_EQ(services_->beeps, beeps + 1);
  }
}

TEST_F(SweepChanList, TheMetricBoxesShowAndSetTheSelectedEntriesSets) {
  const std::vector<std::string> valid = Valid();
  ASSERT_GE(valid.size(), 3u);
  // The lists have 41 elements because slots run from 1 to 40 and element 0 stays unused. Names
  // and bits are parallel: the same slot describes the same channel.
  std::vector<std::string> names(41);
  std::vector<int32_t> bits(41, 0);
  names[1] = valid[0];
  bits[1] = 1;
  names[2] = valid[1];
  bits[2] = 3;
  names[3] = valid[2];
  bits[3] = 12;
  report_->SetReportChannelsList(names);
  report_->SetReportMetricsList(bits);
  auto picker = Open(2);
  EXPECT_EQ(picker->windowTitle(), "Select Metrics");
  EXPECT_TRUE(picker->MetricsFrame()->isVisible());
  ASSERT_EQ(picker->Selected()->count(), 3);
  // Row 1 is slot 2, so it carries the bits 3.
  EXPECT_EQ(picker->Selected()->item(1)->data(Qt::UserRole).toInt(), 3);

  struct Case {
    std::initializer_list<int> rows;
    Qt::CheckState min, max, mean, sd;
  };
  // The bits are 1 for Min, 2 for Max, 4 for Mean and 8 for SD. Rows 0 and 1 hold 1 and 3: both
  // have Min, so it is checked, but only one has Max, so it is partial. With row 2 (12 = 4 + 8)
  // added, no bit is common to all three and every box turns partial.
  const std::vector<Case> cases = {
      {{0, 1}, Qt::Checked, Qt::PartiallyChecked, Qt::Unchecked, Qt::Unchecked},
      {{2}, Qt::Unchecked, Qt::Unchecked, Qt::Checked, Qt::Checked},
      {{0, 1, 2}, Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::PartiallyChecked},
      {{}, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows.size()) + " selected");
    Select(*picker->Selected(), c.rows);
    EXPECT_EQ(picker->MetricBox(0)->checkState(), c.min);
    EXPECT_EQ(picker->MetricBox(1)->checkState(), c.max);
    EXPECT_EQ(picker->MetricBox(2)->checkState(), c.mean);
    EXPECT_EQ(picker->MetricBox(3)->checkState(), c.sd);
  }
  // Ticking the grey "Max" of sets 1 and 3 gives both the bit; the third entry keeps its set.
  Select(*picker->Selected(), {0, 1});
  // A click moves a partially checked box on to checked. The bit is then or-ed into each selected
  // entry: 1 | 2 gives 3, and 3 | 2 stays 3.
  picker->MetricBox(1)->click();
  EXPECT_EQ(picker->MetricBox(1)->checkState(), Qt::Checked);
  EXPECT_EQ(picker->Selected()->item(0)->data(Qt::UserRole).toInt(), 3);
  EXPECT_EQ(picker->Selected()->item(1)->data(Qt::UserRole).toInt(), 3);
  EXPECT_EQ(picker->Selected()->item(2)->data(Qt::UserRole).toInt(), 12);
  // Clearing "Min" takes the bit from both.
  picker->MetricBox(0)->click();
  // Both sets were 3, and taking away bit 1 leaves 2.
  EXPECT_EQ(picker->Selected()->item(0)->data(Qt::UserRole).toInt(), 2);
  EXPECT_EQ(picker->Selected()->item(1)->data(Qt::UserRole).toInt(), 2);
  sweep_dialog_testing::SavePicture(*picker, "frmSweepChanList-metrics");

  // A channel added is the only one selected, with every box clear.
  picker->Available()->setCurrentRow(0);
  QTest::mouseClick(picker->AddButton(), Qt::LeftButton);
  // Rows 0 and 1 were selected until now; Add has to drop them, or the next tick would change
  // their sets as well.
  ASSERT_EQ(picker->Selected()->selectedItems().size(), 1);
  EXPECT_EQ(picker->Selected()->selectedItems()[0], picker->Selected()->item(picker->Selected()->count() - 1));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(picker->MetricBox(k)->checkState(), Qt::Unchecked);
}

TEST_F(SweepChanList, UpAndDownMoveOneEntryOnly) {
  std::vector<std::string> names(41);
  const std::vector<std::string> valid = Valid();
  for (int i = 0; i < 3; ++i) names[static_cast<std::size_t>(i + 1)] = valid[static_cast<std::size_t>(i)];
  report_->SetExportChannelsList(names);
  auto picker = Open(1);
  ASSERT_EQ(picker->Selected()->count(), 3);
  // Nothing is selected after loading, so there is no entry to move.
  EXPECT_FALSE(picker->UpButton()->isEnabled());
  EXPECT_FALSE(picker->DownButton()->isEnabled());
  Select(*picker->Selected(), {0});
  EXPECT_FALSE(picker->UpButton()->isEnabled());
  EXPECT_TRUE(picker->DownButton()->isEnabled());
  QTest::mouseClick(picker->DownButton(), Qt::LeftButton);
  // The selection travels with the moved entry, so a second click carries the same channel
  // further.
  EXPECT_EQ(picker->Selected()->currentRow(), 1);
  EXPECT_TRUE(picker->UpButton()->isEnabled());
  QTest::mouseClick(picker->DownButton(), Qt::LeftButton);
  EXPECT_FALSE(picker->DownButton()->isEnabled()) << "the last entry goes no further";
  // Neither row is blocked by an end of the list in both directions; it is the selection of two
  // entries that disables both buttons.
  Select(*picker->Selected(), {0, 1});
  EXPECT_FALSE(picker->UpButton()->isEnabled());
  EXPECT_FALSE(picker->DownButton()->isEnabled());
  QTest::mouseClick(picker->OkButton(), Qt::LeftButton);
  const std::vector<std::string> written = report_->ExportChannelsList();
  ASSERT_EQ(written.size(), 41u);
  // Channels 0, 1, 2 became 1, 0, 2 after the first click and 1, 2, 0 after the second. Rows 0 to
  // 2 are written to slots 1 to 3.
  EXPECT_EQ(written[1], valid[1]);
  EXPECT_EQ(written[2], valid[2]);
  EXPECT_EQ(written[3], valid[0]);
  for (std::size_t i = 4; i <= 40; ++i) EXPECT_EQ(written[i], "") << i;
}

TEST_F(SweepChanList, OkAsksAboutChannelsWithoutMetricsAndNoKeepsEverything) {
  const std::vector<std::string> valid = Valid();
  std::vector<std::string> names(41);
  std::vector<int32_t> bits(41, 0);
  names[1] = valid[0];
  // This channel has a metric, so only the one added below, whose set is empty, may appear in the
  // question.
  bits[1] = 4;
  report_->SetReportChannelsList(names);
  report_->SetReportMetricsList(bits);
  auto picker = Open(2);
  // The first available row must not be the channel already chosen, since Add would refuse it and
  // there would be no row 1 to read.
  picker->Available()->setCurrentRow(0);
  QTest::mouseClick(picker->AddButton(), Qt::LeftButton);
  const std::string added = picker->Selected()->item(1)->text().toStdString();
  // 7 is the answer No and 6, used further down, is Yes.
  services_->boxAnswers = {7};
  QTest::mouseClick(picker->OkButton(), Qt::LeftButton);
  ASSERT_EQ(services_->boxes.size(), 1u);
  EXPECT_EQ(services_->boxes[0].prompt,
            "The following chosen channels have no metrics selected:\r\n" + added + "\r\n\r\nProceed anyway?");
  EXPECT_EQ(services_->boxes[0].style, 4 + 48);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(report_->ReportChannelsList(), names) << "No writes nothing";

  // The picker stayed open with its entries, so OK can be pressed again without choosing anything
  // anew.
  services_->boxAnswers = {6};
  QTest::mouseClick(picker->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(picker->isVisible());
  const std::vector<std::string> written = report_->ReportChannelsList();
  EXPECT_EQ(written[1], valid[0]);
  // Only the part before the tab is stored, and the channel keeps its empty set of 0.
  EXPECT_EQ(written[2], added.substr(0, added.find('\t')));
  EXPECT_EQ(report_->ReportMetricsList()[1], 4);
  EXPECT_EQ(report_->ReportMetricsList()[2], 0);
}

TEST_F(SweepChanList, ChannelsThatAreGoneOrNotValidAreNamedBeforeOkDropsThem) {
  program_->Engine().SetRunMode(2);  // a run mode in which some channels mean nothing
  const std::string invalid = Invalid();
  ASSERT_FALSE(invalid.empty()) << "the run mode leaves some channels not valid";
  // Read after the run mode was changed, so valid[0] is a channel that the picker will keep.
  const std::vector<std::string> valid = Valid();
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> names(41);
    std::vector<int32_t> bits(41, 0);
    // The used slots 2, 5 and 7 have gaps between them. Only slot 5 survives, so loading has to
    // skip blanks as well as drop the two others.
    names[2] = "NOSUCH";
    names[5] = valid[0];
    names[7] = invalid;
    bits[2] = 1;
    bits[5] = 2;
    bits[7] = 4;
    report_->SetExportChannelsList(names);
    report_->SetReportChannelsList(names);
    report_->SetReportMetricsList(bits);
    auto picker = Open(mode);
    ASSERT_EQ(picker->Selected()->count(), 1);
    // The dropped names keep slot order: slot 2 before slot 7.
    EXPECT_EQ(picker->Dropped(), (std::vector<std::string>{"NOSUCH", invalid}));
    EXPECT_TRUE(services_->boxes.empty()) << "nothing is said until OK";

    // Cancel writes nothing and says nothing.
    QTest::mouseClick(picker->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(services_->boxes.empty());
    // The list still has its gaps and both unusable names, so opening the picker alone changes
    // nothing in the editor.
    EXPECT_EQ(mode == 1 ? report_->ExportChannelsList() : report_->ReportChannelsList(), names);

    auto again = Open(mode);
    QTest::mouseClick(again->OkButton(), Qt::LeftButton);
    // Exactly one box in mode 2 too: the kept channel has the bits 2, so the question about
    // channels without metrics does not come up.
    ASSERT_EQ(services_->boxes.size(), 1u);
    EXPECT_NE(services_->boxes[0].prompt.find("NOSUCH\r\n"), std::string::npos) << services_->boxes[0].prompt;
    EXPECT_NE(services_->boxes[0].prompt.find(invalid + "\r\n"), std::string::npos);
    EXPECT_EQ(services_->boxes[0].prompt.find(valid[0]), std::string::npos);
    // The second round begins by expecting no boxes, and services_ is shared by both.
    services_->boxes.clear();
    std::vector<std::string> expected(41);
    // The entries are packed on writing, so the channel from slot 5 lands in slot 1.
    expected[1] = valid[0];
    EXPECT_EQ(mode == 1 ? report_->ExportChannelsList() : report_->ReportChannelsList(), expected);
    if (mode == 2) {
      std::vector<int32_t> expectedBits(41, 0);
      // The bits move along with their channel, from slot 5 to slot 1; had they stayed behind, the
      // two lists would no longer match.
      expectedBits[1] = 2;
      EXPECT_EQ(report_->ReportMetricsList(), expectedBits);
    }
  }
}

TEST_F(SweepChanList, RemoveTakesEverySelectedEntryAndHelpFollowsTheMode) {
  std::vector<std::string> names(41);
  const std::vector<std::string> valid = Valid();
  for (int i = 0; i < 4; ++i) names[static_cast<std::size_t>(i + 1)] = valid[static_cast<std::size_t>(i)];
  report_->SetExportChannelsList(names);
  auto picker = Open(1);
  // Rows that are not next to each other: once row 0 is gone, the old row 2 is row 1. Removing by
  // stale row numbers would take the wrong channel, so the test expects the second and fourth to
  // remain.
  Select(*picker->Selected(), {0, 2});
  QTest::mouseClick(picker->RemoveButton(), Qt::LeftButton);
  ASSERT_EQ(picker->Selected()->count(), 2);
  EXPECT_EQ(picker->Selected()->item(0)->text().toStdString(), Entry(*channels_->Item(valid[1])));
  EXPECT_EQ(picker->Selected()->item(1)->text().toStdString(), Entry(*channels_->Item(valid[3])));
  QTest::mouseClick(picker->HelpButton(), Qt::LeftButton);
  auto metrics = Open(2);
  QTest::keyClick(metrics.get(), Qt::Key_F1);
  // Mode 1 asks for topic 1296 by the button and mode 2 for 1297 by F1, so both ways to the help
  // are covered.
  EXPECT_EQ(services_->help, (std::vector<int32_t>{1296, 1297}));
}

}  // namespace
