// The sweep parameter dialog: group and parameter choice, the range boxes with the step or the count found
// automatically (bad input included), the module and component lists, validation, parameter files, help,
// and the exchange of State texts with the close box counting as Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>

#include "SweepDialogTestSupport.h"
#include "platform/NumberText.h"
#include "sweeps/core/SweepControl.h"
#include "sweeps/dialogs/SweepDialogs.h"
#include "sweeps/dialogs/frmSweepParamEdit.h"

namespace {

using sweep_dialog_testing::Text;
using sweep_dialog_testing::Type;
using velmoraui::CSweepControl;
using velmoraui::frmSweepParamEdit;
using velmoraui::SweepParamEditor;

class SweepParamEdit : public sweep_dialog_testing::SweepDialogTest {
protected:
  void SetUp() override {
    SweepDialogTest::SetUp();
    editor_ = std::make_unique<SweepParamEditor>(Params(), *services_);
  }
  void TearDown() override {
    editor_.reset();
    SweepDialogTest::TearDown();
  }
  /// A dimension of the parameter with a range, as its State text.
  std::string RangeState(const char* name, double start, double end, double step) {
    CSweepControl d(&Params());
    d.SetParam(Params().Item(name));
    d.SetRangeStart(start);
    d.SetRangeEnd(end);
    d.SetRangeStep(step);
    return d.State();
  }
  std::unique_ptr<frmSweepParamEdit> Open(const std::string& state) {
    editor_->SetState(state);
    auto dialog = std::make_unique<frmSweepParamEdit>(*editor_);
    dialog->show();
    QApplication::processEvents();
    return dialog;
  }
  static void Choose(QComboBox& combo, int index) {
    combo.setCurrentIndex(index);
    emit combo.activated(index);
  }
  CSweepControl& D() { return editor_->Working(); }
  std::unique_ptr<SweepParamEditor> editor_;
};

TEST_F(SweepParamEdit, EveryTextFitsAtTheDesktopFontAndAt125Percent) {
  const std::string state = RangeState("Fixed aero Cx", 0.85, 1.05, 0.05);
  sweep_dialog_testing::ExpectTextsFit([&] { return std::unique_ptr<QWidget>(Open(state)); }, "frmSweepParamEdit-fit");
}

TEST_F(SweepParamEdit, OpeningWithoutAParameterShowsNothingAndOkExplains) {
  auto dialog = Open(CSweepControl(&Params()).State());
  EXPECT_EQ(dialog->windowTitle(), "Sweep Parameter");
  EXPECT_EQ(dialog->GroupCombo()->count(), 8);
  EXPECT_EQ(dialog->GroupCombo()->itemText(6), "Environment");
  EXPECT_EQ(dialog->GroupCombo()->currentIndex(), -1);
  EXPECT_EQ(dialog->ParamCombo()->currentIndex(), -1);
  EXPECT_FALSE(dialog->RangePanel()->isVisible());
  EXPECT_FALSE(dialog->FilePanel()->isVisible());
  EXPECT_FALSE(dialog->ComponentPanel()->isVisible());
  EXPECT_EQ(dialog->HelpContext(), 1288);
  EXPECT_TRUE(dialog->OkButton()->isDefault());
  sweep_dialog_testing::SavePicture(*dialog, "frmSweepParamEdit-empty");

  QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  EXPECT_EQ(services_->TakePrompts(), std::vector<std::string>{"Sweep settings are invalid:\r\nParameter not set!\r\n"});
  EXPECT_TRUE(dialog->isVisible()) << "an invalid dimension keeps the dialog open";
  EXPECT_TRUE(editor_->WasCancelled());
}

TEST_F(SweepParamEdit, AGroupMakesItsFirstParameterTheSweptOneAndAnotherParameterResetsTheRange) {
  auto dialog = Open(RangeState("Fixed aero Cx", 1, 2, 0.5));
  EXPECT_EQ(dialog->GroupCombo()->currentText(), "Aero");
  EXPECT_EQ(dialog->ParamCombo()->currentText(), "Fixed aero Cx");
  EXPECT_EQ(Text(*dialog->CountBox()), "3");
  EXPECT_TRUE(dialog->RangePanel()->isVisible());
  EXPECT_EQ(dialog->HelpContext(), 1289);
  sweep_dialog_testing::SavePicture(*dialog, "frmSweepParamEdit-range");

  // The same parameter again keeps the range.
  Choose(*dialog->ParamCombo(), dialog->ParamCombo()->findText("Fixed aero Cx"));
  EXPECT_EQ(D().Count(), 3);
  EXPECT_DOUBLE_EQ(D().RangeEnd(), 2);

  // Another one starts afresh: start 0, end 0, step 0, count 1, the count found automatically.
  Choose(*dialog->ParamCombo(), dialog->ParamCombo()->findText("Fixed aero Cz"));
  EXPECT_EQ(D().Param()->Name(), "Fixed aero Cz");
  EXPECT_EQ(Text(*dialog->StartBox()), "0");
  EXPECT_EQ(Text(*dialog->EndBox()), "0");
  EXPECT_EQ(Text(*dialog->StepBox()), "0");
  EXPECT_EQ(Text(*dialog->CountBox()), "1");
  EXPECT_TRUE(dialog->CountOption()->isChecked());
  EXPECT_FALSE(dialog->CountBox()->isEnabled());
  EXPECT_TRUE(dialog->StepBox()->isEnabled());

  // Choosing the Track group sweeps its first parameter at once: its module file, on the file panel.
  Choose(*dialog->GroupCombo(), 7);
  ASSERT_NE(D().Param(), nullptr);
  EXPECT_EQ(D().Param()->Name(), "Track module file");
  EXPECT_EQ(D().SweepType(), velmoraui::eSweepTypeModuleFiles);
  EXPECT_TRUE(dialog->FilePanel()->isVisible());
  EXPECT_FALSE(dialog->RangePanel()->isVisible());
  EXPECT_EQ(dialog->HelpContext(), 1291);
}

TEST_F(SweepParamEdit, TheCountOrTheStepFollowsTheOtherBoxes) {
  auto dialog = Open(RangeState("Fixed aero Cx", 0, 0, 0));
  Type(*dialog->EndBox(), "10");
  Type(*dialog->StepBox(), "3");
  EXPECT_EQ(Text(*dialog->CountBox()), "5") << "three whole steps and a rest of 1, more than 5 % of 3";
  dialog->StepOption()->click();
  EXPECT_TRUE(D().RangeAutoStep());
  EXPECT_EQ(Text(*dialog->StepBox()), "2.5");
  EXPECT_FALSE(dialog->StepBox()->isEnabled());
  EXPECT_FALSE(dialog->StepLabel()->isEnabled());
  EXPECT_FALSE(dialog->UnitsLabel(2)->isEnabled());
  EXPECT_TRUE(dialog->CountBox()->isEnabled());
  Type(*dialog->CountBox(), "11");
  EXPECT_EQ(Text(*dialog->StepBox()), "1");
  Type(*dialog->StartBox(), "5");
  EXPECT_EQ(Text(*dialog->StepBox()), "0.5") << "with the step automatic, start and end rewrite the step";

  // Counts of 0, below 0 and words leave the count, and the step box shows the unchanged step.
  for (const char* typed : {"0", "-4", "many", "1e300", "3000000000", "2,5e3x"}) {
    SCOPED_TRACE(typed);
    dialog->CountBox()->setText(typed);
    EXPECT_EQ(D().Count(), 11);
    EXPECT_EQ(Text(*dialog->StepBox()), "0.5");
  }
  EXPECT_TRUE(services_->boxes.empty());
}

TEST_F(SweepParamEdit, BadNumbersInTheRangeBoxes) {
  // With the count found automatically each box is read as a number, a word counting as 0.
  struct Case {
    const char* box;  // "start", "end" or "step"
    const char* typed;
    double start, end, step;
    int32_t count;
  };
  const std::vector<Case> cases = {
      {"end", "word", 0, 0, 1, 1},      {"step", "word", 0, 10, 0, 1}, {"start", "-5", -5, 10, 1, 16},
      {"step", "-2", 0, 10, 2, 6},      {"end", "-3", 0, -3, -1, 4},   {"start", "1e3x", 0, 10, 1, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.typed);
    auto dialog = Open(RangeState("Fixed aero Cx", 0, 10, 1));
    QLineEdit* box = std::string(c.box) == "start" ? dialog->StartBox()
                     : std::string(c.box) == "end" ? dialog->EndBox()
                                                   : dialog->StepBox();
    Type(*box, c.typed);
    EXPECT_DOUBLE_EQ(D().RangeStart(), c.start);
    EXPECT_DOUBLE_EQ(D().RangeEnd(), c.end);
    EXPECT_DOUBLE_EQ(D().RangeStep(), c.step);
    EXPECT_EQ(D().Count(), c.count);
    EXPECT_EQ(Text(*dialog->CountBox()), std::to_string(c.count));
    EXPECT_TRUE(services_->boxes.empty());
  }

  // A step box holding a word: step 0 and count 1; the automatic step then rewrites the box.
  auto dialog = Open(RangeState("Fixed aero Cx", 0, 10, 1));
  Type(*dialog->StepBox(), "word");
  dialog->StepOption()->click();
  EXPECT_EQ(Text(*dialog->StepBox()), "0");
  EXPECT_EQ(D().Count(), 1);
}

// A step typed against the way from start to end is refused by OK and Save: the dimension would turn it round
// and sweep the other way than the box says. A falling range with a falling step is a range like any other,
// and so is a step the dialog works out itself.
TEST_F(SweepParamEdit, AStepTypedAgainstTheRangeIsRefused) {
  const std::string wrong = "Sweep settings are invalid:\r\nStep size has wrong sign for range\r\n";
  struct Case {
    const char *start, *end, *step;  // the step typed; none: the count typed with the step automatic
    const char* count;
    bool accepted;
    std::vector<double> values;  // those swept when accepted
  };
  const std::vector<Case> cases = {
      {"0", "10", "2", nullptr, true, {0, 2, 4, 6, 8, 10}},
      {"0", "10", "-2", nullptr, false, {}},
      {"10", "0", "2", nullptr, false, {}},
      {"10", "0", "-2.5", nullptr, true, {10, 7.5, 5, 2.5, 0}},
      {"0", "1", "-3", nullptr, false, {}},  // the dimension's own refusal, said once
      {"10", "0", nullptr, "3", true, {10, 5, 0}},
      {"5", "5", "0", nullptr, true, {5}},  // a single value with no step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " to " + c.end + (c.step ? std::string(" step ") + c.step : std::string(" count ") + c.count));
    services_->boxes.clear();
    auto dialog = Open(RangeState("Wind tunnel offset Cx", 0, 10, 1));
    if (c.count != nullptr) dialog->StepOption()->click();
    Type(*dialog->StartBox(), c.start);
    Type(*dialog->EndBox(), c.end);
    Type(c.step ? *dialog->StepBox() : *dialog->CountBox(), c.step ? c.step : c.count);
    // Save first: refused without a file dialog, or written.
    const std::string path = ProjectFolder() + "/typed.spm";
    services_->fileAnswers.push_back(path);
    std::filesystem::remove(path);
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    EXPECT_EQ(std::filesystem::exists(path), c.accepted);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    if (c.accepted) {
      EXPECT_TRUE(services_->boxes.empty());
      EXPECT_FALSE(editor_->WasCancelled());
      std::vector<double> values;
      for (int32_t i = 1; i <= D().Count(); ++i) values.push_back(D().StepValue(i).ToDouble());
      EXPECT_EQ(values, c.values);
    } else {
      EXPECT_EQ(services_->TakePrompts(), (std::vector<std::string>{wrong, wrong}));
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_TRUE(editor_->WasCancelled());
    }
    services_->fileAnswers.clear();
  }
}

TEST_F(SweepParamEdit, TheRangeIsShownToItsFieldsDecimalsAndRefusedOutsideItsCheck) {
  // "Min time in gear" is declared to three decimals: the boxes show them, the dimension keeps its numbers.
  {
    auto dialog = Open(RangeState("Min time in gear", 0.2, 0.3, 0.05));
    EXPECT_EQ(Text(*dialog->StartBox()), "0.200");
    EXPECT_EQ(Text(*dialog->EndBox()), "0.300");
    EXPECT_EQ(Text(*dialog->StepBox()), "0.050");
    EXPECT_EQ(Text(*dialog->CountBox()), "3");
    dialog->StepOption()->click();
    Type(*dialog->CountBox(), "4");
    EXPECT_EQ(Text(*dialog->StepBox()), "0.0333333") << "a step the field's decimals would cut, at six digits";
    EXPECT_DOUBLE_EQ(D().RangeStep(), 0.1 / 3);
  }
  // The wheelbase must be greater than 0, the front braking greater than 0 % and at most 100 %: a start or an
  // end beyond is refused by Ok and by Save, naming the field; the dialog stays open.
  struct Case {
    const char* name;
    double start, end, step;
    const char* problem;  // "" when accepted
  };
  const std::vector<Case> cases = {
      {"Wheelbase", -1, 2, 1, "\"Wheelbase\" (WHEELBASE) must be greater than 0: the start is -1\r\n"},
      {"Wheelbase", 3, 0, 1.5, "\"Wheelbase\" (WHEELBASE) must be greater than 0: the end is 0\r\n"},
      {"Wheelbase", 2, 3, 0.5, ""},
      {"% front braking", 50, 110, 20,
       "\"% front braking\" (PF BRAKING) must be greater than 0 and at most 100: the end is 110\r\n"},
      {"% front braking", 40, 100, 20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.start) + " to " + std::to_string(c.end));
    services_->boxes.clear();
    auto dialog = Open(RangeState(c.name, c.start, c.end, c.step));
    const std::string path = ProjectFolder() + "/checked.spm";
    std::filesystem::remove(path);
    services_->fileAnswers.push_back(path);
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    if (*c.problem == '\0') {
      EXPECT_TRUE(services_->boxes.empty());
      EXPECT_TRUE(std::filesystem::exists(path));
      EXPECT_FALSE(editor_->WasCancelled());
    } else {
      const std::string refusal = std::string("Sweep settings are invalid:\r\n") + c.problem;
      EXPECT_EQ(services_->TakePrompts(), (std::vector<std::string>{refusal, refusal}));
      EXPECT_FALSE(std::filesystem::exists(path));
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_TRUE(editor_->WasCancelled());
    }
    services_->fileAnswers.clear();
  }
}

TEST_F(SweepParamEdit, ARangeTooLongForACountIsShownAndTheDimensionStaysAsItWas) {
  // 1e300 values do not fit a count: the edit is refused with a message, the dimension and its boxes as
  // they were; the dialog goes on.
  for (const char* box : {"end", "start"}) {
    SCOPED_TRACE(box);
    auto dialog = Open(RangeState("Fixed aero Cx", 0, 10, 1));
    const std::string before = D().State();
    QLineEdit* target = std::string(box) == "end" ? dialog->EndBox() : dialog->StartBox();
    const std::string shown = Text(*target);
    target->setText("1e300");
    ASSERT_EQ(services_->boxes.size(), 1u);
    EXPECT_EQ(services_->boxes[0].prompt.rfind("Error 6 (", 0), 0u) << services_->boxes[0].prompt;
    EXPECT_NE(services_->boxes[0].prompt.find("of Form frmSweepParamEdit"), std::string::npos);
    services_->boxes.clear();
    EXPECT_EQ(D().State(), before);
    EXPECT_EQ(Text(*target), shown);
    EXPECT_EQ(Text(*dialog->CountBox()), "11");
    EXPECT_TRUE(dialog->isVisible());
  }
  // The same number is fine while the step is found from the count.
  auto dialog = Open(RangeState("Fixed aero Cx", 0, 10, 1));
  dialog->StepOption()->click();
  dialog->EndBox()->setText("1e300");
  EXPECT_TRUE(services_->boxes.empty());
  EXPECT_DOUBLE_EQ(D().RangeStep(), 1e299);
  // Switching back finds 11 values of 1e299 each: that fits.
  dialog->CountOption()->click();
  EXPECT_EQ(D().Count(), 11);
  EXPECT_TRUE(services_->boxes.empty());
}

TEST_F(SweepParamEdit, ADecimalCommaIsReadByTheUsersNumberFormat) {
  struct Case {
    char separator;
    const char* typed;
    double end;
  };
  // The other separator makes no number, which counts as 0.
  const std::vector<Case> cases = {{'.', "2.5", 2.5}, {',', "2,5", 2.5}, {',', "2.5", 0}, {'.', "2,5", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.separator) + " " + c.typed);
    platform::SetUserDecimalSeparator(c.separator);
    auto dialog = Open(RangeState("Fixed aero Cx", 0, 10, 1));
    Type(*dialog->EndBox(), c.typed);
    EXPECT_DOUBLE_EQ(D().RangeEnd(), c.end);
  }
  platform::SetUserDecimalSeparator('\0');
}

TEST_F(SweepParamEdit, ModuleFilesAreAddedAndRemovedByPosition) {
  CSweepControl d(&Params());
  d.SetParam(Params().Item("Aero module file"));
  auto dialog = Open(d.State());
  EXPECT_EQ(dialog->HelpContext(), 1291);
  const std::string a = ProjectFolder() + "aero.aro", b = "/elsewhere/other.aro";
  services_->fileAnswers = {a, a, b, std::nullopt};
  for (int i = 0; i < 4; ++i) QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
  ASSERT_EQ(services_->files.size(), 4u);
  EXPECT_EQ(services_->files[0].filter, "Aero module files (*.aro)|*.aro");
  EXPECT_FALSE(services_->files[0].save);
  EXPECT_EQ(services_->files[0].folder, ProjectFolder());
  EXPECT_EQ(services_->files[3].folder, "/elsewhere/") << "the folder of the file added last";
  ASSERT_EQ(D().Count(), 3) << "the same file twice is listed twice; a cancel adds nothing";
  EXPECT_EQ(D().StringItem(1), a);
  EXPECT_EQ(D().StringItem(3), b);
  ASSERT_EQ(dialog->FileList()->count(), 3);
  EXPECT_EQ(dialog->FileList()->item(2)->text(), "other.aro");
  sweep_dialog_testing::SavePicture(*dialog, "frmSweepParamEdit-files");

  dialog->FileList()->setCurrentRow(-1);
  QTest::mouseClick(dialog->RemoveButton(), Qt::LeftButton);
  EXPECT_EQ(D().Count(), 3) << "nothing current, nothing removed";
  dialog->FileList()->setCurrentRow(1);
  QTest::mouseClick(dialog->RemoveButton(), Qt::LeftButton);
  ASSERT_EQ(D().Count(), 2);
  EXPECT_EQ(D().StringItem(2), b);
  EXPECT_EQ(dialog->FileList()->item(1)->text(), "other.aro");

  // The remembered folder lasts for the next opening of the dialog.
  auto again = Open(d.State());
  QTest::mouseClick(again->AddButton(), Qt::LeftButton);
  EXPECT_EQ(services_->files.back().folder, "/elsewhere/");
}

TEST_F(SweepParamEdit, ComponentsAreTickedAndMissingOnesAreNamedThenDropped) {
  CSweepControl d(&Params());
  d.SetParam(Params().Item("Bump rubber component FL"));
  d.StringAdd("BUMP-RUBBER-REAR", 0);
  d.StringAdd("gone-one", 0);
  d.StringAdd("gone-two", 0);
  auto dialog = Open(d.State());
  EXPECT_EQ(dialog->HelpContext(), 1290);
  ASSERT_EQ(dialog->ComponentList()->count(), 2);
  EXPECT_EQ(dialog->ComponentList()->item(0)->text(), "bump-rubber-front");
  EXPECT_EQ(dialog->ComponentList()->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(dialog->ComponentList()->item(1)->checkState(), Qt::Checked) << "matched without regard to case";
  const std::vector<std::string> expected = {
      "Could not find component file: gone-one which is specified in the Sweep Parameter data setup form.\r\r"
      "Select a different file from those available or move the file to the current project folder.",
      "Could not find component file: gone-two which is specified in the Sweep Parameter data setup form.\r\r"
      "Select a different file from those available or move the file to the current project folder."};
  EXPECT_EQ(services_->TakePrompts(), expected);
  sweep_dialog_testing::SavePicture(*dialog, "frmSweepParamEdit-components");

  dialog->ComponentList()->item(0)->setCheckState(Qt::Checked);
  QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(editor_->WasCancelled());
  ASSERT_EQ(D().Count(), 2);
  EXPECT_EQ(D().StringItem(1), "bump-rubber-front");
  EXPECT_EQ(D().StringItem(2), "bump-rubber-rear");

  // Nothing ticked fails with the dimension's own line.
  auto none = Open(D().State());
  for (int i = 0; i < none->ComponentList()->count(); ++i) none->ComponentList()->item(i)->setCheckState(Qt::Unchecked);
  QTest::mouseClick(none->OkButton(), Qt::LeftButton);
  EXPECT_EQ(services_->TakePrompts(), std::vector<std::string>{"Sweep settings are invalid:\r\nNo files in list\r\n"});
  EXPECT_TRUE(none->isVisible());
}

TEST_F(SweepParamEdit, ParameterFilesSaveLoadAndRefuseWhatTheyCannotRead) {
  auto dialog = Open(RangeState("Fixed aero Cx", 1, 3, 0.5));
  const std::string file = home_.File("range.spm");
  services_->fileAnswers = {file};
  QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
  ASSERT_EQ(services_->files.size(), 1u);
  EXPECT_TRUE(services_->files[0].save);
  EXPECT_EQ(services_->files[0].filter, "Sweep parameter files (*.spm)|*.spm");
  EXPECT_EQ(services_->files[0].folder, ProjectFolder());
  ASSERT_TRUE(std::filesystem::exists(file));

  // Loading it over a module-file dimension switches group, parameter and panel.
  CSweepControl other(&Params());
  other.SetParam(Params().Item("Track module file"));
  auto loaded = Open(other.State());
  services_->fileAnswers = {file};
  QTest::mouseClick(loaded->LoadButton(), Qt::LeftButton);
  EXPECT_EQ(services_->files.back().folder, home_.File("")) << "the folder of the file saved last";
  EXPECT_EQ(loaded->ParamCombo()->currentText(), "Fixed aero Cx");
  EXPECT_TRUE(loaded->RangePanel()->isVisible());
  EXPECT_EQ(Text(*loaded->CountBox()), "5");
  EXPECT_TRUE(services_->boxes.empty());

  // Unreadable files: a message naming the file, the dimension and the dialog unchanged.
  const std::string corrupt = home_.File("corrupt.spm");
  const std::string cut = home_.File("cut.spm");
  const std::string text = testing_support::ReadBytes(file);
  std::string badCount = text;
  const std::size_t at = badCount.find("[RANGE STEP]\t");
  ASSERT_NE(at, std::string::npos) << text;
  badCount.replace(at + 13, 3, "lots");
  testing_support::WriteBytes(corrupt, badCount);
  testing_support::WriteBytes(cut, text.substr(0, text.find("aero Cx")));  // ends inside a line
  struct Case {
    std::string path;
    const char* number;
  };
  for (const Case& c : std::vector<Case>{{corrupt, "Error 13 ("}, {cut, "Error "}, {home_.File("none.spm"), "Error 53 ("}}) {
    SCOPED_TRACE(c.path);
    const std::string before = D().State();
    const std::string count = Text(*loaded->CountBox());
    services_->fileAnswers = {c.path};
    QTest::mouseClick(loaded->LoadButton(), Qt::LeftButton);
    ASSERT_EQ(services_->boxes.size(), 1u);
    const std::string& prompt = services_->boxes[0].prompt;
    EXPECT_EQ(prompt.rfind(c.number, 0), 0u) << prompt;
    EXPECT_NE(prompt.find(c.path), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("in procedure cmdLoad_Click of Form frmSweepParamEdit"), std::string::npos) << prompt;
    services_->boxes.clear();
    EXPECT_EQ(D().State(), before);
    EXPECT_EQ(Text(*loaded->CountBox()), count);
  }

  // A readable file with an invalid dimension is shown with its problems, and loaded.
  CSweepControl empty(&Params());
  empty.SetParam(Params().Item("Aero module file"));
  const std::string invalid = home_.File("invalid.spm");
  ASSERT_TRUE(empty.DataWrite(invalid));
  services_->fileAnswers = {invalid};
  QTest::mouseClick(loaded->LoadButton(), Qt::LeftButton);
  EXPECT_EQ(services_->TakePrompts(), std::vector<std::string>{"Invalid parameter file:\r\n\r\nNo files in list\r\n"});
  EXPECT_EQ(loaded->ParamCombo()->currentText(), "Aero module file");
  EXPECT_TRUE(loaded->FilePanel()->isVisible());

  // Save validates first: nothing is asked or written for an invalid dimension.
  const std::size_t asked = services_->files.size();
  QTest::mouseClick(loaded->SaveButton(), Qt::LeftButton);
  EXPECT_EQ(services_->files.size(), asked);
  EXPECT_EQ(services_->TakePrompts(), std::vector<std::string>{"Sweep settings are invalid:\r\nNo files in list\r\n"});
}

TEST_F(SweepParamEdit, TheStateComesBackOnlyFromAValidOk) {
  velmoraui::SweepDialogs dialogs(Params(), *channels_, *services_);
  const std::string start = RangeState("Wind tunnel offset Cx", 0, 10, 1);
  // How the user leaves: OK after an edit, Cancel, Escape and the close box after the same edit.
  struct Case {
    const char* how;
    bool kept;
  };
  for (const Case& c : std::vector<Case>{{"ok", true}, {"cancel", false}, {"escape", false}, {"close", false}}) {
    SCOPED_TRACE(c.how);
    services_->exec.push_back([how = std::string(c.how)](QDialog& d) {
      auto& dialog = static_cast<frmSweepParamEdit&>(d);
      Type(*dialog.EndBox(), "20");
      if (how == "ok") QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
      if (how == "cancel") QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
      if (how == "escape") QTest::keyClick(&dialog, Qt::Key_Escape);
      if (how == "close") dialog.close();
      return QDialog::Rejected;
    });
    const std::optional<std::string> result = dialogs.EditParameter(nullptr, start);
    EXPECT_EQ(dialogs.Parameter().WasCancelled(), !c.kept);
    ASSERT_EQ(result.has_value(), c.kept);
    if (c.kept) {
      CSweepControl back(&Params());
      back.SetState(*result);
      EXPECT_DOUBLE_EQ(back.RangeEnd(), 20);
      EXPECT_EQ(back.Count(), 21);
    }
  }
  EXPECT_EQ(services_->shown, std::vector<std::string>(4, "frmSweepParamEdit"));

  // A text that cannot be read is shown and nothing opens.
  EXPECT_FALSE(dialogs.EditParameter(nullptr, "not a dimension").has_value());
  EXPECT_EQ(services_->shown.size(), 4u);
  ASSERT_EQ(services_->boxes.size(), 1u);
  EXPECT_EQ(services_->boxes[0].prompt.rfind("Error ", 0), 0u);
}

TEST_F(SweepParamEdit, HelpByButtonAndF1) {
  auto dialog = Open(RangeState("Fixed aero Cx", 0, 10, 1));
  QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
  QTest::keyClick(dialog->StartBox(), Qt::Key_F1);
  EXPECT_EQ(services_->help, (std::vector<int32_t>{1289, 1289}));
}

}  // namespace
