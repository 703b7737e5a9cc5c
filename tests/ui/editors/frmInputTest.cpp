// The host dialog with the bump rubber editor: captions, menus by mode, the commit of the clone (all or
// nothing), the uncommitted-changes question, New, Open and Save on the clone, and values that round-trip
// through the controls in every units system and decimal separator.
#include "EditorTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include "editors/framework/EditorTable.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/IInputUI.h"
#include "editors/framework/InputSuspBumpRubber.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "foundation/UnitsClasses.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/Suspension.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

// The members are destroyed in reverse order of declaration, so the dialog goes before the rubber
// it was prepared with. Keep rubber_ ahead of dialog_. env_, windows_, host_, scratch_, engine_
// and resets_ come from EditorTest, and the tests read what the dialog did out of them.
class HostTest : public EditorTest {
protected:
  HostTest() : rubber_(velmora::SuspBumpRubber::CreateSampleMetric()), dialog_(env_) {}

  // Dereferences the cast without a check, so it may be called only after Prepare has succeeded
  // with the bump rubber editor.
  InputSuspBumpRubber& Editor() { return *dynamic_cast<InputSuspBumpRubber*>(dialog_.Editor()); }
  // Needs an open dialog: after a commit EditCopy() is null, and this dereference would be
  // undefined. Tests that look at the result after OK read rubber_ instead.
  velmora::SuspBumpRubber& Copy() { return *dynamic_cast<velmora::SuspBumpRubber*>(dialog_.EditCopy()); }
  /// Writes the sample rubber to a file of the title and reads it back into the reference object.
  std::string SavedRubber(const std::string& title) {
    // These are EXPECT and not ASSERT because GoogleTest's ASSERT macros return from the function
    // without a value, which does not compile in one that returns a string.
    const std::string path = scratch_.File(title + ".rub");
    EXPECT_TRUE(rubber_->DataWrite(path));
    EXPECT_TRUE(rubber_->DataRead(path));
    return path;
  }

  std::unique_ptr<velmora::SuspBumpRubber> rubber_;
  frmInput dialog_;
};

TEST_F(HostTest, CaptionNamesTheEditorThePositionAndTheFileTitle) {
  const std::string path = SavedRubber("Soft");
  // Position 0 adds no position part to the caption, while 4 and 2 put "Front Left" and "Rear"
  // between the editor's name and the file title.
  const struct {
    int32_t position;
    const char* caption;
  } cases[] = {{0, "Bump Rubber Component - [Soft]"}, {4, "Bump Rubber Component - Front Left - [Soft]"},
               {2, "Bump Rubber Component - Rear - [Soft]"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(dialog_.Prepare(*rubber_, c.position, eInputModePosition));
    EXPECT_EQ(dialog_.windowTitle().toStdString(), c.caption);
    // Each pass ends by closing, so the next Prepare starts from a closed dialog. Nothing was
    // typed, so the close goes through.
    EXPECT_TRUE(dialog_.CloseRequested());
  }
  // An object that was neither written nor read has no file title, and the caption falls back to
  // "Untitled".
  velmora::SuspBumpRubber untitled;
  ASSERT_TRUE(dialog_.Prepare(untitled, 0, eInputModeStandalone));
  EXPECT_EQ(dialog_.windowTitle().toStdString(), "Bump Rubber Component - [Untitled]");
  EXPECT_EQ(dialog_.HelpContextId(), 1194);
  // The click must hand on the same topic number that HelpContextId gives; windows_ records it
  // instead of opening help.
  dialog_.HelpClicked();
  EXPECT_EQ(windows_.helpIds, std::vector<int32_t>{1194});
}

TEST_F(HostTest, MenusFollowTheModeAndTheEditorsTableState) {
  // One row for each mode. Position mode offers OK without Open or Save As, module mode adds these
  // two, and standalone mode has no OK at all: there the cancel button reads "Close" and New
  // becomes available.
  const struct {
    int32_t mode;
    bool ok, open, saveAs, fileNew;
    const char* cancel;
  } cases[] = {{eInputModePosition, true, false, false, false, "Cancel"},
               {eInputModeModule, true, true, true, false, "Cancel"},
               {eInputModeStandalone, false, true, true, true, "Close"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(dialog_.Prepare(*rubber_, 0, c.mode));
    // A Qt widget reports isVisible() as true only when its window is shown too, so without this
    // call the OK button would look hidden in every mode.
    dialog_.show();
    EXPECT_EQ(dialog_.OkButton().isVisible(), c.ok);
    EXPECT_EQ(dialog_.CancelButton().text().toStdString(), c.cancel);
    EXPECT_EQ(dialog_.MenuAction("open")->isEnabled(), c.open);
    EXPECT_EQ(dialog_.MenuAction("saveas")->isEnabled(), c.saveAs);
    EXPECT_EQ(dialog_.MenuAction("new")->isEnabled(), c.fileNew);
    EXPECT_EQ(dialog_.ToolbarButton("new")->isEnabled(), c.fileNew);
    // Save has no column in the table because it is enabled in all three modes.
    EXPECT_TRUE(dialog_.MenuAction("save")->isEnabled());
    // The bump rubber editor offers its table: the Edit menu and the table buttons, no import, no options.
    EXPECT_TRUE(dialog_.MenuAction("edit")->isVisible());
    for (const char* key : {"copy", "paste", "resize", "edit_separator", "resize_separator"})
      EXPECT_TRUE(dialog_.ToolbarButton(key)->isVisible()) << key;
    EXPECT_FALSE(dialog_.ToolbarButton("import")->isVisible());
    EXPECT_FALSE(dialog_.MenuAction("import")->isVisible());
    EXPECT_FALSE(dialog_.MenuAction("options")->isVisible());
    EXPECT_TRUE(dialog_.CloseRequested());
  }
}

TEST_F(HostTest, OkLeavesTheStateByteForByteInEveryUnitsSystemAndDecimalSeparator) {
  // The imperial sample: its values are not round numbers in any unit.
  rubber_ = velmora::SuspBumpRubber::CreateSampleImperial();
  rubber_->SetDescription("front; 2nd batch");
  // Comes after the new sample and its description are in place, so that the file and the object
  // read back from it both hold them.
  SavedRubber("sample");
  for (const char separator : {'.', ','}) {
    for (const int32_t displacement : {velmora::eUCDisplacement_mm, velmora::eUCDisplacement_in}) {
      for (const int32_t force : {velmora::eUCForce_N, velmora::eUCForce_lb}) {
        SCOPED_TRACE(std::string(1, separator) + " " + std::to_string(displacement) + " " + std::to_string(force));
        // Stands before Prepare and lives to the end of the pass, so the controls are filled and
        // read back under the same separator.
        testing_support::DecimalSeparatorScope scope(separator);
        // Taken before the units are switched, so the comparison after OK covers the change of
        // units as well as the trip through the controls.
        const std::string before = rubber_->State();
        engine_.Units().SetUnits(velmora::eUCDisplacement, displacement);
        engine_.Units().SetUnits(velmora::eUCForce, force);
        ASSERT_TRUE(dialog_.Prepare(*rubber_, 4, eInputModePosition));
        // Filling the controls must not count as a change, even where a value has no short text in
        // the current unit.
        EXPECT_FALSE(dialog_.HasUncommittedChanges());
        dialog_.OkClicked();
        EXPECT_TRUE(dialog_.WasEdited());
        EXPECT_EQ(dialog_.EditCopy(), nullptr) << "the dialog closed";
        // Compares the whole state and not single values: if the text shown in a box were parsed
        // back in place of an untouched value, rounding would show up here.
        EXPECT_EQ(rubber_->State(), before);
        EXPECT_FALSE(rubber_->IsDirty());
      }
    }
  }
  EXPECT_TRUE(host_.boxes.empty()) << Prompts().front();
  // Two separators, two displacement units and two force units make 2 * 2 * 2 = 8 commits, with
  // one reset counted for each, also when the commit changes no value.
  EXPECT_EQ(resets_, 8);
}

TEST_F(HostTest, TypedValuesAreTakenInTheCurrentUnits) {
  SavedRubber("soft");
  // Units and separator are both set before Prepare, since the editor fills its label and boxes
  // while opening.
  engine_.Units().SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_in);
  testing_support::DecimalSeparatorScope scope(',');
  ASSERT_TRUE(dialog_.Prepare(*rubber_, 0, eInputModeModule));
  EXPECT_EQ(Editor().UnitsLabel()->text().toStdString(), engine_.Units().UnitsName(velmora::eUCDisplacement));
  // The comma is the decimal separator here, so this is 2.5 in, and 2.5 * 25.4 = 63.5 mm is what
  // the reference must hold after OK.
  Editor().HeightBox()->setText("2,5");
  GridModel& grid = Editor().ForceDisplacementGrid()->Model();
  // Row 3 is the first pair after the origin: force in column 0, displacement in column 1.
  ASSERT_TRUE(grid.setData(grid.index(3, 1), "0,1", Qt::EditRole));
  // Nothing has reached the reference up to this point. OK moves the entries from the controls
  // into the copy and then commits the copy.
  dialog_.OkClicked();
  // GoogleTest evaluates the streamed message only when the check fails. front() is therefore
  // reached only with a report in the list, and the same pattern is used for other lists in these
  // tests.
  EXPECT_TRUE(windows_.warnReports.empty()) << windows_.warnReports.front();
  EXPECT_DOUBLE_EQ(rubber_->FreeHeight(velmora::eUCDisplacement_mm), 63.5);
  // The cell typed at grid row 3, column 1 arrives as table entry (1, 1): 0.1 in * 25.4 = 2.54 mm.
  EXPECT_DOUBLE_EQ(rubber_->ForceDisplacementTable()(1, 1), 2.54);
  EXPECT_TRUE(rubber_->IsDirty()) << "the commit carries the copy's dirtiness";

  // Text that is no number is stored as 0.
  ASSERT_TRUE(dialog_.Prepare(*rubber_, 0, eInputModeModule));
  Editor().HeightBox()->setText("soft");
  // Queues the answer to the validity report before OK raises it. With a refusal the dialog would
  // stay open and the reference would keep its 63.5 mm.
  windows_.warnAnswers = {true};  // a free height of 0 is a problem: use it anyway
  dialog_.OkClicked();
  EXPECT_EQ(rubber_->FreeHeight(), 0);
}

TEST_F(HostTest, LeavingAsksExactlyWhenTheCopyDiffers) {
  SavedRubber("soft");
  // Untouched: no question.
  ASSERT_TRUE(dialog_.Prepare(*rubber_, 0, eInputModeModule));
  EXPECT_TRUE(dialog_.CloseRequested());
  EXPECT_TRUE(host_.boxes.empty());
  // A typed change: the question; No keeps the dialog open, Yes leaves without committing.
  const std::string before = rubber_->State();
  // The close above ended the first session, so the dialog has to be prepared again before
  // anything can be typed.
  ASSERT_TRUE(dialog_.Prepare(*rubber_, 0, eInputModeModule));
  Editor().CommentBox()->setPlainText("changed");
  host_.answer = 7;
  EXPECT_FALSE(dialog_.CloseRequested());
  // Exactly one box: the untouched close earlier in the test added none, and the refused close
  // asked once.
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt,
            "This Bump Rubber Component data contains uncommitted changes which will be lost if you proceed.\r\r"
            "Proceed anyway?");
  EXPECT_EQ(host_.boxes[0].style, 4 + 48);
  host_.answer = 6;
  EXPECT_TRUE(dialog_.CloseRequested());
  // Yes on this question throws the typed comment away, so the reference must equal the state
  // taken before the dialog opened, and WasEdited must stay false.
  EXPECT_EQ(rubber_->State(), before);
  EXPECT_FALSE(dialog_.WasEdited());
}

TEST_F(HostTest, SaveReplacesTheReferenceOnlyInStandaloneMode) {
  const std::string path = SavedRubber("soft");
  for (const int32_t mode : {eInputModeModule, eInputModeStandalone}) {
    SCOPED_TRACE(mode);
    host_.boxes.clear();
    // Yes lets the close go through in module mode, where the question is still expected after
    // saving.
    host_.answer = 6;
    ASSERT_TRUE(dialog_.Prepare(*rubber_, 0, mode));
    Editor().HeightBox()->setText("77");
    dialog_.FileSave();
    // The temporary only tests whether the file can be read; the lambda then reads it again into a
    // named object to get the height. If reading fails the value is -1, which shows up as a
    // mismatch with 77.
    EXPECT_DOUBLE_EQ(velmora::SuspBumpRubber().DataRead(path) ? [&] {
      velmora::SuspBumpRubber saved;
      saved.DataRead(path);
      return saved.FreeHeight();
    }() : -1.0, 77.0);
    EXPECT_TRUE(dialog_.CloseRequested());
    // After Save in standalone mode the reference equals the copy and there is nothing left to ask
    // about. In module mode the file holds 77 but the reference does not, so the copy still
    // differs from it.
    EXPECT_EQ(host_.boxes.size(), mode == eInputModeStandalone ? 0u : 1u) << "mode 0 and 1 still ask until OK";
    // Puts both the reference and the file back to 5. Otherwise the second pass would find 77
    // already in the file, and its own Save would prove nothing.
    rubber_->SetFreeHeight(5);
    rubber_->DataWrite(path);
  }
}

TEST_F(HostTest, SaveWithoutFileIsSaveAsAndAFailedWriteIsReported) {
  velmora::SuspBumpRubber untitled;
  ASSERT_TRUE(dialog_.Prepare(untitled, 0, eInputModeStandalone));
  // Two answers, since two saves follow in this test: FileSave here and FileSaveAs further down.
  windows_.warnAnswers = {true, true};  // a rubber without pairs is saved anyway
  windows_.fileAnswers.push_back(scratch_.File("new.rub"));
  dialog_.FileSave();
  ASSERT_EQ(windows_.fileRequests.size(), 1u);
  EXPECT_EQ(windows_.fileRequests[0].kind, velmoraui::eFileDialogSaveAs);
  EXPECT_EQ(windows_.fileRequests[0].filter, "BUMP RUBBER files (*.RUB)|*.rub");
  // The dialog is offered the scratch folder as its starting folder, although the object itself
  // has no path to take one from.
  EXPECT_EQ(windows_.fileRequests[0].folder, scratch_.Path());
  EXPECT_TRUE(std::filesystem::exists(scratch_.File("new.rub")));
  // A successful Save As gives the copy its title, and the caption follows without another
  // Prepare.
  EXPECT_EQ(dialog_.windowTitle().toStdString(), "Bump Rubber Component - [new]");
  // A path that cannot be written: reported, never silent.
  windows_.fileAnswers.push_back(scratch_.File("no such folder/x.rub"));
  dialog_.FileSaveAs();
  EXPECT_TRUE(Shown("There was an error while saving data")) << (Prompts().empty() ? "" : Prompts().back());
  // The failed write must not move the copy to the path it could not write, so the title of the
  // last good save stays.
  EXPECT_EQ(dialog_.windowTitle().toStdString(), "Bump Rubber Component - [new]");
}

TEST_F(HostTest, OpenReadsIntoAFreshCopyAndRefusedFilesLeaveTheCopyAsItWas) {
  SavedRubber("soft");
  velmora::SuspBumpRubber other;
  other.SetFreeHeight(99);
  other.SetDescription("other");
  ASSERT_TRUE(other.DataWrite(scratch_.File("hard.rub")));
  // A well-formed file of another component: it can be opened, but its content is not a bump
  // rubber.
  velmora::Chassis::CreateSampleChassis()->DataWrite(scratch_.File("chassis.cha"));
  testing_support::WriteBytes(scratch_.File("wrong version.rub"), "[FILE VERSION]\r\nBUMPRUBBER 9.9\r\n");
  const std::string full = testing_support::ReadBytes(scratch_.File("soft.rub"));
  // "[TABLE 4]" has 9 characters, so cutting 12 after its start ends the file 3 characters past
  // the marker. The header and the earlier parts are intact, and the reading fails only after
  // values have been taken in.
  testing_support::WriteBytes(scratch_.File("truncated.rub"), full.substr(0, full.find("[TABLE 4]") + 12));

  ASSERT_TRUE(dialog_.Prepare(*rubber_, 0, eInputModeModule));
  Editor().CommentBox()->setPlainText("typed before");
  // Moves the typed comment from the control into the copy. The state compared for each refused
  // file then contains an entry that exists in no file, and a partly read copy cannot pass for the
  // old one.
  ASSERT_TRUE(Editor().DataSet());
  host_.answer = 6;  // proceed past the question
  // Each file with the start of the message it must give. For the truncated file the text stops
  // before the part that tells opening from reading, so either message is accepted.
  const struct {
    std::string file;
    const char* condition;
  } refused[] = {{"chassis.cha", "There was an error while reading data."},
                 {"wrong version.rub", "There was an error while reading data."},
                 {"missing.rub", "There was an error while opening the file"},
                 {"truncated.rub", "There was an error while"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.file);
    // Cleared for each file, so that a message left over from the one before does not satisfy this
    // check.
    host_.boxes.clear();
    windows_.fileAnswers.push_back(scratch_.File(c.file));
    const std::string copyBefore = Copy().State();
    dialog_.FileOpen();
    EXPECT_TRUE(Shown(c.condition)) << (Prompts().empty() ? "no message" : Prompts().back());
    // Checks the copy and the control separately, because a failed Open could spoil either of them
    // while leaving the other whole.
    EXPECT_EQ(Copy().State(), copyBefore);
    EXPECT_EQ(Editor().CommentBox()->toPlainText().toStdString(), "typed before");
  }
  windows_.fileAnswers.push_back(scratch_.File("hard.rub"));
  dialog_.FileOpen();
  // After a good Open the copy, the box and the caption must all show the new file; a copy
  // replaced without refreshing the controls would fail on the box.
  EXPECT_EQ(Copy().FreeHeight(), 99);
  EXPECT_EQ(Editor().HeightBox()->text().toStdString(), "99");
  EXPECT_EQ(dialog_.windowTitle().toStdString(), "Bump Rubber Component - [hard]");
  EXPECT_EQ(windows_.fileRequests.back().kind, velmoraui::eFileDialogOpen);
}

TEST_F(HostTest, NewStartsFromDefaultsAfterTheQuestion) {
  SavedRubber("soft");
  ASSERT_TRUE(dialog_.Prepare(*rubber_, 0, eInputModeStandalone));
  Editor().HeightBox()->setText("12");
  // No first, then Yes on the same entries: the refused New must leave "12" in place for the
  // second call to discard.
  host_.answer = 7;
  dialog_.FileNew();
  EXPECT_EQ(Editor().HeightBox()->text().toStdString(), "12") << "No keeps the entries";
  host_.answer = 6;
  dialog_.FileNew();
  EXPECT_EQ(Copy().FreeHeight(), 0);
  EXPECT_EQ(Copy().PointCount(), 0);
  EXPECT_EQ(Editor().HeightBox()->text().toStdString(), "0");
  // Drops the questions asked by the two calls to New, so the list shows only what the close
  // itself asks.
  host_.boxes.clear();
  EXPECT_TRUE(dialog_.CloseRequested());
  EXPECT_TRUE(host_.boxes.empty()) << "in mode 2 the reference became the new copy";
}

TEST_F(HostTest, ValidityProblemsOnOkAskAndNoKeepsTheDialogOpen) {
  SavedRubber("soft");
  ASSERT_TRUE(dialog_.Prepare(*rubber_, 0, eInputModeModule));
  Editor().HeightBox()->setText("-5");
  std::string status;
  // Asks the component itself whether -5 is a problem. Should its rules accept the value, OK would
  // have nothing to report and the test is skipped instead of failing.
  velmora::SuspBumpRubber probe;
  probe.SetFreeHeight(-5);
  if (probe.IsValid(status)) GTEST_SKIP() << "a negative free height is valid";
  // Refusing the report ends OK without a commit. The copy and the typed -5 survive, so the second
  // OK below raises the same report again without any retyping.
  windows_.warnAnswers = {false};
  dialog_.OkClicked();
  EXPECT_FALSE(dialog_.WasEdited());
  EXPECT_NE(dialog_.EditCopy(), nullptr);
  ASSERT_EQ(windows_.warnReports.size(), 1u);
  windows_.warnAnswers = {true};
  dialog_.OkClicked();
  EXPECT_TRUE(dialog_.WasEdited());
  // A value with a known problem is committed unchanged once the user accepts it; it is neither
  // clamped nor reset.
  EXPECT_EQ(rubber_->FreeHeight(), -5);
}

TEST_F(HostTest, AnObjectWithoutABuiltEditorGivesTheProcedureReportAndNoDialog) {
  velmora::Chassis chassis;
  RegisterEditor("VelmoraUI.InputChassis", nullptr);  // as when its editor is not built
  windows_.onDialog = [](QDialog&) -> int { ADD_FAILURE() << "no dialog may be shown"; return 0; };
  dialog_.Raise(chassis, 0, eInputModeModule);
  ASSERT_EQ(host_.boxes.size(), 1u);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the prompt
  // starts with this text. The words between the brackets are left open.
  EXPECT_EQ(host_.boxes[0].prompt.rfind("Error 429 (", 0), 0u) << host_.boxes[0].prompt;
  EXPECT_NE(host_.boxes[0].prompt.find(") in procedure Raise of Form frmInput"), std::string::npos);
  EXPECT_EQ(host_.boxes[0].style, 0);
  EXPECT_FALSE(dialog_.WasEdited());
  // An empty toolbar shows that opening stopped before the dialog's commands were built, so no
  // half-built dialog is left behind.
  EXPECT_EQ(dialog_.Toolbar().actions().size(), 0);
}

TEST_F(HostTest, RaiseShowsModallyAndTheCommitIsReadAfterwards) {
  SavedRubber("soft");
  // Runs in place of the modal loop and plays the user: it types and presses OK while Raise is
  // still waiting. Its result is what Raise sees as the dialog's answer.
  windows_.onDialog = [this](QDialog& shown) {
    EXPECT_EQ(&shown, &dialog_);
    Editor().HeightBox()->setText("31");
    dialog_.OkClicked();
    return static_cast<int>(QDialog::Accepted);
  };
  dialog_.Raise(*rubber_, 6, eInputModePosition);
  EXPECT_EQ(windows_.dialogs, 1);
  EXPECT_TRUE(dialog_.WasEdited());
  // Read after Raise has returned, as a caller would do: WasEdited tells whether there was a
  // commit, and the reference already holds the values.
  EXPECT_EQ(rubber_->FreeHeight(), 31);
}

TEST_F(HostTest, TableCommandsReachTheEditorsGridAndTextBoxesKeepCtrlCAndV) {
  SavedRubber("soft");
  ASSERT_TRUE(dialog_.Prepare(*rubber_, 0, eInputModeModule));
  dialog_.MenuAction("copy")->trigger();
  const std::string copied = windows_.clipboard;
  // Lines are separated by a single '\r' with none after the last, so separators + 1 is the number
  // of lines. The table must give one line more than the rubber has points.
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\r') + 1, rubber_->PointCount() + 1);
  // Ctrl+C in the free height box copies the box's text, not the table.
  dialog_.show();
  // Keyboard focus takes effect only in the active window; without this the box might not be the
  // one that answers the keys.
  QApplication::setActiveWindow(&dialog_);
  NumberBox* box = Editor().HeightBox();
  box->setFocus();
  box->selectAll();
  // A marker for the clipboard that the table commands use. The text box works with Qt's own
  // clipboard, so if the dialog took Ctrl+C for the table, this text would be overwritten.
  windows_.clipboard = "untouched";
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), box->text());
  EXPECT_EQ(windows_.clipboard, "untouched");
  QApplication::clipboard()->setText("42");
  // With the text selected the paste replaces it; without a selection "42" would be inserted into
  // the old number.
  box->selectAll();
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box->text().toStdString(), "42");
  EXPECT_EQ(host_.boxes.size(), 0u) << "no paste question: the table was not pasted";
  // A picture of the dialog and of the chart, and the table as CSV.
  const QImage picture = dialog_.grab().toImage();
  EXPECT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(QString::fromStdString(scratch_.File("frmInput.png"))));
  EXPECT_TRUE(Editor().Chart()->SavePng(QString::fromStdString(scratch_.File("chart.png"))));
  EXPECT_EQ(Editor().Chart()->Title().toStdString(), "Force v. Displacement");
  const std::string csv = Editor().ForceDisplacementGrid()->TableCsv();
  EXPECT_EQ(csv.rfind("Force,Displacement\n", 0), 0u) << csv;
  // The box now holds 42 and no longer matches the reference, so the close asks and needs a Yes.
  host_.answer = 6;
  dialog_.CloseRequested();
}

/// A stand-in suspension editor for the commit tests: its DataSet names a bump rubber file.
class RubberNamingEditor : public QWidget, public IInputUI {
public:
  // Static because the dialog creates the editor through the registered factory and the test has
  // no instance at hand when it sets the name.
  static inline std::string rubberName;
  void Action(int32_t) override {}
  bool DataGet() override { return true; }
  // The name goes into the copy only here, when the dialog collects the entries, and DataSet
  // itself succeeds even when no such file exists. The failure thus comes later, in the commit.
  bool DataSet() override {
    suspension_->SetBumpRubberComponentName(velmora::ePosFL, rubberName);
    return true;
  }
  // Keeps a plain pointer to the dialog's object without owning it. An object of another type
  // gives null, which DataSet would dereference, so this editor belongs to suspensions alone.
  void EditObjectSet(velmora::DataComponent& o) override { suspension_ = dynamic_cast<velmora::Suspension*>(&o); }
  QWidget* Extender() override { return this; }
  std::string FileSpec() const override { return "SUS files (*.SUS)|*.sus"; }
  void Init(frmInput&, velmora::DataComponent& o) override { EditObjectSet(o); }
  std::string Name() const override { return "Suspension Module"; }
  std::unique_ptr<velmora::DataComponent> NewObject() const override { return std::make_unique<velmora::Suspension>(); }
  void Refresh() override {}

private:
  velmora::Suspension* suspension_ = nullptr;
};

TEST_F(HostTest, ACommitWhoseRefreshFailsLeavesTheLiveModuleAsItWasAndIsReported) {
  RegisterEditor("VelmoraUI.InputSuspension", [] { return std::make_unique<RubberNamingEditor>(); });
  velmora::Suspension suspension;
  // Set before Prepare, because component names are resolved to files through the engine services.
  suspension.SetEnvironment(&engine_);
  const std::string before = suspension.State();
  RubberNamingEditor::rubberName = "missing rubber";
  ASSERT_TRUE(dialog_.Prepare(suspension, 0, eInputModeModule));
  // One answer for each of the two OK clicks below, the failing one and the one that succeeds.
  windows_.warnAnswers = {true, true};  // a default suspension has its problems: use it anyway
  dialog_.OkClicked();
  EXPECT_FALSE(dialog_.WasEdited());
  EXPECT_NE(dialog_.EditCopy(), nullptr) << "the dialog stays open";
  // State, component name and dirty flag are checked one by one: a commit that set the name and
  // then failed on the file would leave a trace in at least one of them.
  EXPECT_EQ(suspension.State(), before);
  EXPECT_EQ(suspension.BumpRubberComponentName(velmora::ePosFL), "");
  EXPECT_FALSE(suspension.IsDirty());
  EXPECT_TRUE(Shown("There was an error while committing the changes")) << (Prompts().empty() ? "" : Prompts().back());
  // With the file there, the same commit goes through whole.
  velmora::SuspBumpRubber::CreateSampleMetric()->DataWrite(scratch_.File("missing rubber.rub"));
  dialog_.OkClicked();
  EXPECT_TRUE(dialog_.WasEdited());
  EXPECT_EQ(suspension.BumpRubberComponentName(velmora::ePosFL), "missing rubber");
  // The name alone is not enough: the points prove that the commit also loaded the named file into
  // the live module.
  EXPECT_EQ(suspension.BumpRubber(velmora::ePosFL).PointCount(), velmora::SuspBumpRubber::CreateSampleMetric()->PointCount());
  EXPECT_TRUE(suspension.IsDirty());
  RegisterEditor("VelmoraUI.InputSuspension", nullptr);
}

/// A stand-in editor whose answers the test sets: what DataGet and DataSet return, the menu state it
/// asks for, and the table commands it received.
class ScriptedEditor : public QWidget, public IInputUI {
public:
  // These settings are shared by all instances and keep their values between tests, so the
  // ScriptedHostTest constructor puts them back before each one.
  static inline bool dataGet = true;
  static inline bool dataSet = true;
  static inline int32_t uiState = 0;  ///< -1: never calls RefreshUI
  static inline std::vector<int32_t> actions;
  void Action(int32_t code) override { actions.push_back(code); }
  bool DataGet() override { return dataGet; }
  bool DataSet() override { return dataSet; }
  void EditObjectSet(velmora::DataComponent&) override {}
  QWidget* Extender() override { return this; }
  std::string FileSpec() const override { return "TRACK files (*.TRK)|*.trk"; }
  // Called while the dialog opens, so uiState has to be set before Prepare; a change made
  // afterwards has no effect on the menus.
  void Init(frmInput& host, velmora::DataComponent&) override {
    if (uiState >= 0) host.RefreshUI(uiState);
  }
  std::string Name() const override { return "Stand-in"; }
  std::unique_ptr<velmora::DataComponent> NewObject() const override { return nullptr; }
  void Refresh() override {}
};

class ScriptedHostTest : public HostTest {
protected:
  ScriptedHostTest() {
    ScriptedEditor::dataGet = ScriptedEditor::dataSet = true;
    ScriptedEditor::uiState = 0;
    ScriptedEditor::actions.clear();
    for (const char* id : {"VelmoraUI.InputTrack", "VelmoraUI.InputTyre", "VelmoraUI.InputChassis"})
      RegisterEditor(id, [] { return std::make_unique<ScriptedEditor>(); });
  }
  ~ScriptedHostTest() override {
    for (const char* id : {"VelmoraUI.InputTrack", "VelmoraUI.InputTyre", "VelmoraUI.InputChassis"})
      RegisterEditor(id, nullptr);
  }
};

TEST_F(ScriptedHostTest, ImportAsksFirstOnATrackAndStartsAtOnceOnATyre) {
  velmora::Track track;
  ScriptedEditor::uiState = 5;
  ASSERT_TRUE(dialog_.Prepare(track, 0, eInputModeModule));
  EXPECT_TRUE(dialog_.MenuAction("import")->isVisible());
  EXPECT_EQ(dialog_.MenuAction("import")->text().toStdString(), "&Import Track...");
  EXPECT_EQ(dialog_.ToolbarButton("import")->toolTip().toStdString(), "Import Track");
  EXPECT_TRUE(dialog_.ToolbarButton("import")->isVisible());
  EXPECT_TRUE(dialog_.MenuAction("options")->isVisible()) << "state 5 shows the Options menu";
  host_.answer = 7;
  dialog_.FileImport();
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt, "Discard all current entries and start with a blank form?");
  EXPECT_EQ(host_.boxes[0].title, "New Track");
  EXPECT_TRUE(ScriptedEditor::actions.empty()) << "No ends the command";
  host_.answer = 6;
  // Goes through the toolbar while the refused attempt used the menu command directly. The list
  // then holds exactly one import, so the refusal sent nothing and the button sends it once.
  dialog_.ToolbarButtonClick("import");
  EXPECT_EQ(ScriptedEditor::actions, std::vector<int32_t>{eActionImport});
  dialog_.MenuAction("columns")->trigger();
  EXPECT_EQ(ScriptedEditor::actions.back(), eActionSelectColumns);
  EXPECT_TRUE(dialog_.CloseRequested());

  velmora::Tyre tyre;
  tyre.SetEnvironment(&engine_);
  ScriptedEditor::uiState = -1;
  // The second half reuses the same recorders, so both are emptied before the tyre is opened.
  ScriptedEditor::actions.clear();
  host_.boxes.clear();
  ASSERT_TRUE(dialog_.Prepare(tyre, 4, eInputModePosition));
  EXPECT_EQ(dialog_.MenuAction("import")->text().toStdString(), "&Import Tyre Model...");
  dialog_.FileImport();
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(ScriptedEditor::actions, std::vector<int32_t>{eActionImport});
  // An editor that never asks for menus leaves them hidden.
  EXPECT_FALSE(dialog_.MenuAction("edit")->isVisible());
  EXPECT_FALSE(dialog_.ToolbarButton("copy")->isVisible());
}

TEST_F(ScriptedHostTest, ADataGetThatFailsEndsTheOpeningAndADataSetThatFailsIsReportedOnClose) {
  velmora::Chassis chassis;
  // The editor refuses to fill its controls, so Prepare returns false, reports an error under the
  // name of Raise and leaves no copy behind.
  ScriptedEditor::dataGet = false;
  EXPECT_FALSE(dialog_.Prepare(chassis, 0, eInputModeModule));
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_NE(host_.boxes[0].prompt.find("in procedure Raise of Form frmInput"), std::string::npos);
  EXPECT_EQ(dialog_.EditCopy(), nullptr);

  host_.boxes.clear();
  ScriptedEditor::dataGet = true;
  ASSERT_TRUE(dialog_.Prepare(chassis, 0, eInputModeModule));
  // Switched only after Prepare, so the dialog is properly open and the failure is met by OK, Save
  // and the close in turn.
  ScriptedEditor::dataSet = false;
  dialog_.OkClicked();
  EXPECT_FALSE(dialog_.WasEdited());
  EXPECT_NE(dialog_.EditCopy(), nullptr) << "a DataSet that fails keeps the dialog open";
  EXPECT_TRUE(host_.boxes.empty()) << "without a message from the dialog";
  // The chassis has no file, so Save asks for one. The path is valid, which means that the missing
  // file afterwards is due to DataSet failing before anything is written.
  windows_.fileAnswers.push_back(scratch_.File("chassis.cha"));
  dialog_.FileSave();
  EXPECT_TRUE(Shown("There was an error while saving data"));
  EXPECT_FALSE(std::filesystem::exists(scratch_.File("chassis.cha")));
  EXPECT_TRUE(dialog_.CloseRequested()) << "the close report, then the dialog closes without the question";
  EXPECT_TRUE(Shown("There was an error while cancelling the form"));
}

TEST_F(ScriptedHostTest, HelpShowsTheTopicOfTheEditorsRow) {
  velmora::Track track;
  ASSERT_TRUE(dialog_.Prepare(track, 0, eInputModeModule));
  dialog_.show();
  // Help is reached in two ways, by the F1 key and by the help command, and each must record the
  // topic once, which makes two equal entries.
  QTest::keyClick(&dialog_, Qt::Key_F1);
  dialog_.HelpClicked();
  EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{1187, 1187}));
  EXPECT_TRUE(dialog_.CloseRequested());
}

TEST(EditorRows, TheFirstMatchingInterfaceWinsAndEveryRowHasItsIdentity) {
  editor_testing::App();  // an editor is a widget: the test may run alone, before any fixture made the application
  const auto& rows = EditorRows();
  ASSERT_EQ(rows.size(), 17u);
  const auto rubberRow = std::find_if(rows.begin(), rows.end(), [](const EditorRow& row) {
    return std::string(row.controlName) == "InputSuspBumpRubber";
  });
  ASSERT_NE(rubberRow, rows.end());
  velmora::SuspBumpRubber rubber;
  // Compares addresses: the lookup must return the entry of the table itself and not a copy or
  // another row that would also match.
  EXPECT_EQ(EditorRowFor(rubber), &*rubberRow);
  velmora::Chassis chassis;
  EXPECT_EQ(EditorRowFor(chassis)->helpContextId, 1173);
  for (const EditorRow& row : rows) {
    EXPECT_NE(std::string(row.fileSpec).find('|'), std::string::npos) << row.controlName;
    // Holds in both directions: the Aero and Suspension rows must have cloneAll set and every
    // other row must not.
    EXPECT_EQ(row.cloneAll, std::string(row.interfaceName) == "Aero" || std::string(row.interfaceName) == "Suspension");
  }
  // The same number that the dialog shows as "Error 429" when it is raised for an object without a
  // registered editor.
  EXPECT_EQ(testing_support::ErrorNumberOf([] { CreateEditor("VelmoraUI.InputNotBuilt"); }), 429);
  // The suspension's copy takes its components with it, sharing nothing with the module.
  velmora::EngineServices engine;  // the services whose project folder the copy reads its components from
  velmora::Suspension suspension;
  suspension.SetEnvironment(&engine);
  // Gives the front left rubber points of its own, so that equal point counts after cloning mean
  // the component was really copied.
  suspension.BumpRubber(velmora::ePosFL).SetState(velmora::SuspBumpRubber::CreateSampleMetric()->State());
  std::unique_ptr<velmora::DataComponent> copy = CloneForEditing(suspension);
  auto& copied = dynamic_cast<velmora::Suspension&>(*copy);
  EXPECT_EQ(copied.BumpRubber(velmora::ePosFL).PointCount(), suspension.BumpRubber(velmora::ePosFL).PointCount());
  // Changes the copy and then looks at the module: if the two shared the component, the height of
  // 1 would appear in both.
  copied.BumpRubber(velmora::ePosFL).SetFreeHeight(1);
  EXPECT_NE(suspension.BumpRubber(velmora::ePosFL).FreeHeight(), 1);
  EXPECT_NE(CreateEditor("VelmoraUI.InputSuspBumpRubber"), nullptr);
}

}  // namespace
