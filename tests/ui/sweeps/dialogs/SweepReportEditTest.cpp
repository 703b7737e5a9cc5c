// The report setup dialog: the enabling rules, validation in its order, the folder picker, the channel
// picker writing into the working setup, report setup files with the refusals that leave the dialog as
// it was, and the exchange of State texts with the close box counting as Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>

#include "SweepDialogTestSupport.h"
#include "sweeps/core/SweepReport.h"
#include "sweeps/dialogs/SweepDialogs.h"
#include "sweeps/dialogs/frmSweepChanList.h"
#include "sweeps/dialogs/frmSweepParamEdit.h"
#include "sweeps/dialogs/frmSweepReportEdit.h"

namespace {

using sweep_dialog_testing::Text;
using velmoraui::CSweepControl;
using velmoraui::CSweepReport;
using velmoraui::frmSweepParamEdit;
using velmoraui::SweepParamEditor;
using velmoraui::frmSweepChanList;
using velmoraui::frmSweepReportEdit;
using velmoraui::SweepReportEditor;

// Fixture with one editor shared by the dialogs a test opens. Open gives that editor a new State
// text, so Working() and WasCancelled() speak of the setup opened last, even while an earlier
// dialog is still alive.
class SweepReportEdit : public sweep_dialog_testing::SweepDialogTest {
protected:
  void SetUp() override {
    // The base goes first: it makes services_, which the editor is built on together with
    // channels_.
    SweepDialogTest::SetUp();
    editor_ = std::make_unique<SweepReportEditor>(*channels_, *services_);
  }
  void TearDown() override {
    // The editor goes before the base releases services_ and channels_, to which it was given
    // references.
    editor_.reset();
    SweepDialogTest::TearDown();
  }
  // Loads the text into the editor, then builds and shows the dialog over it. The state has to be
  // set first, because the boxes are expected to show it as the dialog opens. Events are processed
  // so that the window is really up before a test clicks in it.
  std::unique_ptr<frmSweepReportEdit> Open(const std::string& state) {
    editor_->SetState(state);
    auto dialog = std::make_unique<frmSweepReportEdit>(*editor_);
    dialog->show();
    QApplication::processEvents();
    return dialog;
  }
  // The State text of a report nobody has touched, made over the same channel catalogue as the
  // editor.
  std::string Default() const { return CSweepReport(channels_.get()).State(); }
  /// A picker script: adds the first available channel of the shown group and presses OK.
  static std::function<int(QDialog&)> PickFirst() {
    // The cast is unchecked, so this script may be queued only where the next dialog run is the
    // channel picker.
    return [](QDialog& d) {
      auto& picker = static_cast<frmSweepChanList&>(d);
      picker.Available()->setCurrentRow(0);
      QTest::mouseClick(picker.AddButton(), Qt::LeftButton);
      // Ticks the four metric boxes where the picker shows its metrics frame; with the frame
      // hidden the loop ends at once and only the channel is added.
      for (int k = 0; k < 4 && picker.MetricsFrame()->isVisible(); ++k)
        picker.MetricBox(k)->click();
      QTest::mouseClick(picker.OkButton(), Qt::LeftButton);
      // ExecDialog hands this value on when the dialog's own result is not Accepted.
      return QDialog::Accepted;
    };
  }
  std::unique_ptr<SweepReportEditor> editor_;
};

TEST_F(SweepReportEdit, EveryTextFitsAtTheDesktopFontAndAt125Percent) {
  // The dialog is made anew on each call, so every font size starts from the default setup.
  sweep_dialog_testing::ExpectTextsFit([this] { return std::unique_ptr<QWidget>(Open(Default())); }, "frmSweepReportEdit-fit");
}

TEST_F(SweepReportEdit, ADefaultSetupOpensWithItsOptionsDisabled) {
  auto dialog = Open(Default());
  EXPECT_EQ(dialog->windowTitle(), "Report Setup");
  EXPECT_TRUE(dialog->LaptimeBox()->isChecked());
  EXPECT_FALSE(dialog->SaveReportBox()->isChecked());
  EXPECT_FALSE(dialog->ReportFormatOption(0)->isEnabled());
  EXPECT_FALSE(dialog->ReportFormatOption(1)->isEnabled());
  EXPECT_FALSE(dialog->ResultsOption(0)->isEnabled());
  EXPECT_FALSE(dialog->SelectResultsButton()->isEnabled());
  EXPECT_FALSE(dialog->SelectMetricsButton()->isEnabled());
  EXPECT_TRUE(dialog->OkButton()->isDefault());
  sweep_dialog_testing::SavePicture(*dialog, "frmSweepReportEdit");
}

TEST_F(SweepReportEdit, EveryBoxAppliesItsEnablingRule) {
  auto dialog = Open(Default());
  // One click and what must be enabled after it. The formats follow the report box, the two
  // results options follow the results box, the channel button needs the results box and 'selected
  // channels' together, and the metrics button follows the metrics box alone.
  struct Step {
    QAbstractButton* click;
    bool formats, results, selectChannels, selectMetrics;
  };
  // The rows build on each other: each starts from what the row before left, and a second click on
  // a check box clears it. Rows cannot be reordered freely, since click() does nothing on a
  // disabled button and the results options are enabled only once the results box is ticked.
  const std::vector<Step> steps = {
      {dialog->SaveReportBox(), true, false, false, false},
      {dialog->SaveResultsBox(), true, true, true, false},    // a new setup exports selected channels
      {dialog->ResultsOption(0), true, true, false, false},   // full results
      {dialog->ResultsOption(1), true, true, true, false},    // selected channels again
      {dialog->MetricsBox(), true, true, true, true},
      {dialog->SaveResultsBox(), true, false, false, true},   // cleared: all three off
      {dialog->SaveReportBox(), false, false, false, true},
      {dialog->MetricsBox(), false, false, false, false},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Step& s = steps[i];
    s.click->click();
    EXPECT_EQ(dialog->ReportFormatOption(0)->isEnabled(), s.formats);
    EXPECT_EQ(dialog->ReportFormatOption(1)->isEnabled(), s.formats);
    EXPECT_EQ(dialog->ResultsOption(0)->isEnabled(), s.results);
    EXPECT_EQ(dialog->ResultsOption(1)->isEnabled(), s.results);
    EXPECT_EQ(dialog->SelectResultsButton()->isEnabled(), s.selectChannels);
    EXPECT_EQ(dialog->SelectMetricsButton()->isEnabled(), s.selectMetrics);
  }
  // The rules hold for a setup filled in as the dialog opens, too.
  CSweepReport r(channels_.get());
  // These values are set on a report rather than by clicks, so the enabling seen below must come
  // from filling the boxes.
  r.SetExportResults(true);
  r.SetExportAllChannels(false);
  r.SetSaveReportFile(true);
  auto filled = Open(r.State());
  EXPECT_TRUE(filled->ReportFormatOption(1)->isEnabled());
  EXPECT_TRUE(filled->ResultsOption(1)->isChecked());
  EXPECT_TRUE(filled->SelectResultsButton()->isEnabled());
}

TEST_F(SweepReportEdit, ValidationListsItsProblemsInOrderAndRefusesOk) {
  auto dialog = Open(Default());
  QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(editor_->WasCancelled()) << "with both save boxes clear an empty folder is accepted";

  // Opening again must also put WasCancelled() back to true: the OK above left it false, and the
  // refused OK below is expected to find it true.
  auto three = Open(Default());
  // Each click prepares a line of the message: either save box calls for a folder, 'selected
  // channels' for an export channel, and the metrics box for a metrics channel. The results box is
  // ticked before its option, which is disabled until then.
  three->SaveReportBox()->click();
  three->SaveResultsBox()->click();
  three->ResultsOption(1)->click();
  three->MetricsBox()->click();
  QTest::mouseClick(three->OkButton(), Qt::LeftButton);
  // One box lists all three problems. TakePrompts also empties the record, so the later check for
  // no boxes covers only the second OK.
  EXPECT_EQ(services_->TakePrompts(),
            std::vector<std::string>{"Invalid report setup:\r\n\r\n"
                                     "Output folder is required for saving result or report files\r\n"
                                     "No channels selected for 'Selected channels' run results output\r\n"
                                     "No channels selected for 'Channel metrics' reporting\r\n"});
  EXPECT_TRUE(three->isVisible());
  EXPECT_TRUE(editor_->WasCancelled());

  // A folder and one channel in each picker later, OK goes through.
  three->FolderBox()->setText("/tmp/out");
  // One script per picker, used in the order of the two clicks below. With none queued, ExecDialog
  // would reject the picker at once and nothing would be picked.
  services_->exec = {PickFirst(), PickFirst()};
  QTest::mouseClick(three->SelectResultsButton(), Qt::LeftButton);
  QTest::mouseClick(three->SelectMetricsButton(), Qt::LeftButton);
  EXPECT_EQ(services_->shown, (std::vector<std::string>{"frmSweepChanList", "frmSweepChanList"}));
  // The picked channels are in the working setup before the setup dialog's own OK is pressed.
  EXPECT_EQ(editor_->Working().ExportChannelsCount(), 1);
  EXPECT_EQ(editor_->Working().ReportChannelsCount(), 1);
  QTest::mouseClick(three->OkButton(), Qt::LeftButton);
  EXPECT_TRUE(services_->boxes.empty());
  EXPECT_FALSE(editor_->WasCancelled());
  EXPECT_EQ(editor_->Working().OutputFolder(), "/tmp/out");
  EXPECT_TRUE(editor_->Working().ExportResults());
  EXPECT_FALSE(editor_->Working().ExportAllChannels());
}

TEST_F(SweepReportEdit, TheFolderPickerReplacesTheFolderOnlyWhenOneIsChosen) {
  CSweepReport r(channels_.get());
  r.SetOutputFolder("/old/place");
  auto dialog = Open(r.State());
  // One answer is used per click: the first is a cancelled picker, the second a chosen folder.
  services_->folderAnswers = {std::nullopt, std::string("/new/place")};
  QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(Text(*dialog->FolderBox()), "/old/place");
  QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(Text(*dialog->FolderBox()), "/new/place");
  // The text "/new/place" has 10 characters, so the cursor stands at its end.
  EXPECT_EQ(dialog->FolderBox()->cursorPosition(), 10);
  EXPECT_EQ(services_->folderTitles, (std::vector<std::string>{"Output to folder", "Output to folder"}));
}

TEST_F(SweepReportEdit, AndTheParameterDialogRefuseToSaveOverAFileTheProgramReadsOrKeeps) {
  // SetUp installs no such rule, so the test connects the program's own. The lambda uses program_,
  // which is still there when TearDown releases the services.
  services_->SetOutputRefusal([this](const std::string& path) { return program_->OutputRefusal(path); });
  const std::string event = program_->Event()->Filepath();
  const std::string history = ProjectFolder() + "History/setup.srs";
  // The bytes are kept because the event file exists before and after; only its content can show
  // that nothing was written.
  const std::string before = testing_support::ReadBytes(event);
  // The report setup's Save and the parameter dialog's Save, each onto the event file and into the history.
  SweepParamEditor parameter(Params(), *services_);
  // Both saves take just a path, so one loop can put each dialog through the same two targets.
  const std::function<void(const std::string&)> saves[] = {
      [&](const std::string& path) {
        auto dialog = Open(Default());
        services_->fileAnswers = {path};
        QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
      },
      [&](const std::string& path) {
        CSweepControl d(&Params());
        d.SetParam(Params().Item("Fixed aero Cx"));
        // The range must be valid, here 1, 1.5 and 2: Save checks the dimension before it asks for
        // a file, and an invalid one would never reach the refusal tested here.
        d.SetRangeStart(1);
        d.SetRangeEnd(2);
        d.SetRangeStep(0.5);
        parameter.SetState(d.State());
        frmSweepParamEdit dialog(parameter);
        dialog.show();
        services_->fileAnswers = {path};
        QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
      }};
  for (const auto& save : saves) {
    for (const auto& [path, what] : {std::pair{event, "the event file"}, std::pair{history, "in the run history"}}) {
      SCOPED_TRACE(path);
      // Each save starts with an empty record, so the single box found afterwards is its own.
      services_->boxes.clear();
      save(path);
      ASSERT_EQ(services_->boxes.size(), 1u);
      // Searching backwards from position 0 matches only at the start, so this compares the
      // beginning of the prompt and leaves the rest open.
      EXPECT_EQ(services_->boxes[0].prompt.rfind("Nothing was saved: " + path + " is " + what, 0), 0u)
          << services_->boxes[0].prompt;
    }
    EXPECT_EQ(testing_support::ReadBytes(event), before);
    EXPECT_FALSE(std::filesystem::exists(history));
  }
}

TEST_F(SweepReportEdit, SetupFilesKeepTheChangedBoxesAndRefuseWhatTheyCannotRead) {
  auto dialog = Open(Default());
  dialog->FolderBox()->setText("/out");
  // Ticked before the format is chosen, because the format options are disabled without it.
  dialog->SaveReportBox()->click();
  dialog->ReportFormatOption(1)->click();
  dialog->GearChangeCountBox()->click();
  dialog->MaxTopGearRpmBox()->click();
  // The lap time box is ticked in a default setup, so this click clears it; the file has to carry
  // a cleared box as well as ticked ones.
  dialog->LaptimeBox()->click();
  dialog->UniqueSubFoldersBox()->click();
  const std::string file = home_.File("setup.srs");
  services_->fileAnswers = {file};
  QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
  ASSERT_EQ(services_->files.size(), 1u);
  EXPECT_TRUE(services_->files[0].save);
  EXPECT_EQ(services_->files[0].filter, "Sweep report setup files (*.srs)|*.srs");
  EXPECT_EQ(services_->files[0].folder, ProjectFolder());
  ASSERT_TRUE(std::filesystem::exists(file));

  // The shared editor is back at the default here, so the values checked after loading can come
  // only from the file.
  auto loaded = Open(Default());
  services_->fileAnswers = {file};
  QTest::mouseClick(loaded->LoadButton(), Qt::LeftButton);
  EXPECT_EQ(services_->files.back().folder, home_.File(""));
  EXPECT_EQ(Text(*loaded->FolderBox()), "/out");
  EXPECT_TRUE(loaded->SaveReportBox()->isChecked());
  EXPECT_TRUE(loaded->ReportFormatOption(1)->isChecked());
  EXPECT_TRUE(loaded->ReportFormatOption(1)->isEnabled());
  EXPECT_FALSE(loaded->LimiterTimeBox()->isChecked());
  EXPECT_TRUE(loaded->GearChangeCountBox()->isChecked());
  EXPECT_TRUE(loaded->MaxTopGearRpmBox()->isChecked());
  EXPECT_FALSE(loaded->LaptimeBox()->isChecked());
  EXPECT_TRUE(loaded->UniqueSubFoldersBox()->isChecked());
  // 6 is 2 + 4, two flags for the two special boxes ticked above.
  EXPECT_EQ(editor_->Working().ReportSpecials(), 6);
  EXPECT_TRUE(services_->boxes.empty());

  // Unreadable files: a message naming the file and the procedure; setup and boxes as they were.
  const std::string text = testing_support::ReadBytes(file);
  std::string badNumber = text;
  const std::size_t at = badNumber.find("[REPORT SPECIALS]\t");
  // Without the tag, at + 18 would wrap round to 17 and the edit would damage some other part of
  // the file.
  ASSERT_NE(at, std::string::npos) << text;
  // The tag and its tab are 18 characters long, so this replaces the single digit 6 after them
  // with a word.
  badNumber.replace(at + 18, 1, "six");
  const std::string corrupt = home_.File("corrupt.srs"), cut = home_.File("cut.srs"), other = home_.File("other.srs");
  testing_support::WriteBytes(corrupt, badNumber);
  // Five characters into the tag, the text ends with "[REPO".
  testing_support::WriteBytes(cut, text.substr(0, text.find("[REPORT SPECIALS]") + 5));  // ends inside a line
  testing_support::WriteBytes(other, "[FILEVERSION]\tSWEEPPARAM 1.0\r\n");
  // Typed after the good load, so the box differs from every file here and a failed load that
  // refilled it would show.
  loaded->FolderBox()->setText("/typed/not/saved");
  for (const std::string& path : {corrupt, cut, other, home_.File("none.srs")}) {
    SCOPED_TRACE(path);
    // Taken anew in each round, after the typing above, so the comparison covers the edit as well.
    const std::string before = editor_->State();
    services_->fileAnswers = {path};
    QTest::mouseClick(loaded->LoadButton(), Qt::LeftButton);
    ASSERT_EQ(services_->boxes.size(), 1u);
    const std::string& prompt = services_->boxes[0].prompt;
    EXPECT_EQ(prompt.rfind("Error ", 0), 0u) << prompt;
    EXPECT_NE(prompt.find(path), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("in procedure cmdLoad_Click of Form frmSweepReportEdit"), std::string::npos) << prompt;
    services_->boxes.clear();
    EXPECT_EQ(editor_->State(), before);
    EXPECT_EQ(Text(*loaded->FolderBox()), "/typed/not/saved");
    EXPECT_TRUE(loaded->GearChangeCountBox()->isChecked());
  }
}

TEST_F(SweepReportEdit, CancelEscapeAndTheCloseBoxDiscardEvenPickedChannels) {
  velmoraui::SweepDialogs dialogs(Params(), *channels_, *services_);
  const std::string start = Default();
  for (const char* how : {"cancel", "escape", "close", "ok"}) {
    SCOPED_TRACE(how);
    services_->exec.push_back([this, how = std::string(how)](QDialog& d) {
      auto& dialog = static_cast<frmSweepReportEdit&>(d);
      // Enables the button for the metrics channels, which would otherwise ignore the click.
      dialog.MetricsBox()->click();
      // ExecDialog has already taken this outer script off the queue, so the picker's script at
      // the front is the one used when the click below opens the picker inside this dialog.
      services_->exec.push_front(PickFirst());
      QTest::mouseClick(dialog.SelectMetricsButton(), Qt::LeftButton);
      if (how == "ok") QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
      if (how == "cancel") QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
      if (how == "escape") QTest::keyClick(&dialog, Qt::Key_Escape);
      if (how == "close") dialog.close();
      // Only OK can give an accepted result: ExecDialog prefers the dialog's own Accepted to this
      // value, and the other three ways leave it rejected.
      return QDialog::Rejected;
    });
    // Every round starts from the same text. OK comes last, after three discarded picks, and must
    // still find one channel only.
    const std::optional<std::string> result = dialogs.EditReport(nullptr, start);
    ASSERT_EQ(result.has_value(), std::string(how) == "ok");
    if (result) {
      CSweepReport back(channels_.get());
      back.SetState(*result);
      EXPECT_TRUE(back.ReportMetrics());
      EXPECT_EQ(back.ReportChannelsCount(), 1);
      // 15 is 1 + 2 + 4 + 8, one flag for each of the four metric boxes that PickFirst ticks.
      EXPECT_EQ(back.ReportMetricsList()[1], 15);
    }
  }
}

TEST_F(SweepReportEdit, HelpByButtonAndF1) {
  auto dialog = Open(Default());
  QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
  QTest::keyClick(dialog.get(), Qt::Key_F1);
  // Two entries show that the button and the key each asked once, for the same context.
  EXPECT_EQ(services_->help, (std::vector<int32_t>{1295, 1295}));
}

}  // namespace
