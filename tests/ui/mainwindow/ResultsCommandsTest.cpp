// The main window's commands on the results, offscreen: the export dialog (base, step in display units,
// file types, remembered settings, current view or all channels), Import, Print, Copy, Save View As, the run
// history's entries, the run-mode switch, About, the recent files and the shortcuts, and the host dialog
// handing back what the user opened. File dialogs, modal dialogs and message boxes are answered by the
// test; the export dialog leaves its picture in mainwindow-pictures/ of the build tree.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../support/TextFit.h"
#include "../UiTestSupport.h"
#include "MainWindowTestSupport.h"
#include "OffscreenApplication.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "editors/framework/frmInput.h"
#include "event/SimEvent.h"
#include "control/EngineSession.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "mainwindow/WindowedHost.h"
#include "mainwindow/frmExport.h"
#include "mainwindow/frmMain.h"
#include "platform/Settings.h"
#include "results/COutputChannel.h"
#include "results/COutputChannels.h"
#include "results/CRun.h"
#include "results/dialogs/frmImport.h"
#include "results/dialogs/frmPrint.h"
#include "results/view/CViewManager.h"
#include "results/view/ProgramViews.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraHistory.h"
#include "results/view/VelmoraTable.h"
#include "session/StartMain.h"
#include "shell/CMRUFileList.h"
#include "shell/widgets/ShellWindows.h"
#include "shell/widgets/WindowServices.h"
#include "shell/widgets/frmAbout.h"

namespace {

namespace fs = std::filesystem;
using mainwindow_testing::CopySample;
using mainwindow_testing::RememberRecent;
using velmoraui::frmExport;
using velmoraui::frmMain;

/// The user's part: file dialogs answered from a script (none: cancel), modal dialogs run by the test (none:
/// closed at once), help topics recorded.
class ScriptedWindows final : public velmoraui::WindowServices {
public:
  // Taken from the front, one per ChooseFile call, so a test queues its answers in the order the
  // dialogs will ask. A queued nullopt cancels just as an empty queue does.
  std::deque<std::optional<velmoraui::FileDialogChoice>> answers;
  // Each request is recorded, a cancelled one too. Nothing here clears the list, so a test that
  // counts requests clears it first.
  std::vector<velmoraui::FileDialogRequest> requests;
  // Stands in for the dialog's own event loop: it gets the dialog, may click or fill it, and
  // returns the code the command sees as the dialog's result.
  std::function<int(QDialog&)> exec;
  std::vector<std::string> shown;  ///< the class of every modal dialog
  std::vector<int32_t> helps;
  // The request is recorded before the queue is looked at, which lets a test leave the queue empty
  // and still check which folder, name and filter were proposed.
  std::optional<velmoraui::FileDialogChoice> ChooseFile(QWidget*, const velmoraui::FileDialogRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // The name comes from Qt's meta-object, so it carries the namespace, as in
  // "velmoraui::frmPrint". It is noted before the handler runs, so dialogs the handler ignores are
  // listed too.
  int ExecDialog(QDialog& dialog) override {
    shown.emplace_back(dialog.metaObject()->className());
    return exec ? exec(dialog) : QDialog::Rejected;
  }
  void HelpContextShow(QWidget*, int32_t id) override { helps.push_back(id); }
};

// Copies the array into a vector that gtest can compare and print. An unallocated array gives an
// empty vector and its bounds are not asked for; otherwise the loop follows the array's own lower
// bound, whatever that is.
std::vector<int32_t> Indices(const platform::LongArray& a) {
  std::vector<int32_t> v;
  if (!a.IsAllocated()) return v;
  for (int32_t i = a.LBound(); i <= a.UBound(); ++i) v.push_back(a(i));
  return v;
}

class ResultsCommandsTest : public mainwindow_testing::MainWindowFixture<ScriptedWindows> {
protected:
  /// Starts the program on a copy of the sample event; the splash is closed soon after it shows.
  void StartWithSample() {
    // The copy has to exist and be on the recent list before Main runs: no file is passed in the
    // arguments, and the assertion below expects the program to have loaded this one. The splash
    // closer is likewise armed before Main.
    event_ = CopySample(home_.File("project/"));
    RememberRecent(event_);
    CloseSplashSoon();
    // An ASSERT in a helper returns from that helper alone. The tests therefore wrap these helpers
    // in ASSERT_NO_FATAL_FAILURE, without which they would go on with a program that did not
    // start.
    ASSERT_EQ(program_->Main(ui_testing::Arguments({})), std::nullopt);
    ASSERT_EQ(program_->Event()->Filepath(), event_);
    // Message boxes from the start are dropped here, so that a test's count of boxes covers its
    // own actions.
    boxes_.clear();
  }
  /// Runs the sample lap through Run, Go.
  void RunSample() {
    // The run is started by the menu entry and then waited for. Events are processed once more
    // before returning, so updates still queued at the end of the run are done when the test looks
    // at the window.
    Trigger("mnuGo");
    WaitForRunEnd();
    ASSERT_TRUE(program_->App().ResultsAvailable);
    QApplication::processEvents();
    boxes_.clear();
  }
  // Queues one file choice. The filter index counts from 1: with the export filter, 1 is the CSV
  // type and 2 the Toolbox type.
  void Answer(const std::string& path, int32_t filterIndex = 1) {
    windows_->answers.push_back(velmoraui::FileDialogChoice{path, filterIndex});
  }
  std::string Status() const { return Main().Panel("status")->text().toStdString(); }
  /// An export dialog over the program's parts, exporting through `exporter`.
  std::unique_ptr<frmExport> ExportDialog(velmoraui::ResultsExporter& exporter) {
    // The lambda keeps the pointer to the views and asks for the current one when it is called, so
    // a tab or kind changed after the dialog was built still counts. The dialog holds on to
    // `exporter`, which must outlive it.
    velmoraui::ProgramViews* views = Main().Views();
    return std::make_unique<frmExport>(
        velmoraui::ExportContext{program_->App(), program_->Units(), program_->Channels(), exporter,
                                 program_->Messages(), *windows_, [views] { return views->CurrentViewMgr(); },
                                 [this](const std::string& text) { Main().StatusMessage(text); },
                                 [this](const std::string& path) { return program_->OutputRefusal(path); }});
  }
  // The widget is shown first and stays shown afterwards; a test that needs it hidden has to close
  // it itself.
  void SavePicture(QWidget& widget, const std::string& name) {
    widget.show();
    Picture(widget, name);
  }

  // Path of the copied sample event, which the tests compare with the loaded event's path to see
  // whether a command replaced it.
  std::string event_;
};

// --- the export dialog --------------------------------------------------------------------------------------

TEST_F(ResultsCommandsTest, TheExportDialogsTextsFitAtTheDesktopFontAndAt125Percent) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  // The exporter records into this vector, so the vector is declared first and thereby outlives
  // it.
  std::vector<ui_testing::RecordingExporter::Call> calls;
  ui_testing::RecordingExporter exporter(calls);
  program_->App().ExportBase = 2;  // the step box and its units shown
  // A factory is passed instead of a finished dialog, so the check can build a fresh one for each
  // size it tries.
  ui_testing::ExpectTextsFitAtDesktopSizes([&] { return std::unique_ptr<QWidget>(ExportDialog(exporter)); }, "frmExport-fit",
                                           [this](QWidget& w, const std::string& name) { Picture(w, name); });
}

TEST_F(ResultsCommandsTest, TheExportDialogOpensOnTheRememberedBaseWithItsStepInDisplayUnits) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  velmoraui::AppSetting& app = program_->App();
  // The kilometre is a display unit. The settings stay in base units, so the 1500 set below means
  // metres and has to appear in the field as 1.5.
  program_->Units().SetUnits(velmora::eUCDistance, velmora::eUCDistance_km);
  app.ExportStepTime = 0.25;
  app.ExportStepDistance = 1500;
  std::vector<ui_testing::RecordingExporter::Call> calls;
  ui_testing::RecordingExporter exporter(calls);
  struct Case {
    int32_t base;
    const char* option;  ///< the option chosen, none for ""
    bool stepEnabled;
    std::string units;
  };
  // Base 7 stands for a remembered value that matches no option: no button is checked, the step is
  // disabled, and the dialog reports base 0.
  const Case cases[] = {{0, "optSegmentBase", false, ""},
                        {1, "optTimeBase", true, program_->Units().UnitsName(velmora::eUCTime)},
                        {2, "optDistanceBase", true, "km"},
                        {7, "", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    app.ExportBase = c.base;
    const auto dialog = ExportDialog(exporter);
    // Compares all three buttons with the one expected name, so a second checked button fails as
    // well; for the empty name none may be checked.
    for (QRadioButton* option : {dialog->SegmentOption(), dialog->TimeOption(), dialog->DistanceOption()})
      EXPECT_EQ(option->isChecked(), option->objectName() == c.option) << option->objectName().toStdString();
    EXPECT_EQ(dialog->ExportBaseGet(), c.base == 7 ? 0 : c.base);
    EXPECT_EQ(dialog->StepField()->isEnabled(), c.stepEnabled);
    EXPECT_EQ(dialog->StepLabel()->isEnabled(), c.stepEnabled);
    EXPECT_EQ(dialog->StepUnitsLabel()->text().toStdString(), c.units);
    // The time text is compared with the program's own conversion of 0.25, since this test sets no
    // time unit. The distance is compared as a number, so the count of decimals shown does not
    // matter.
    if (c.base == 1) {
      EXPECT_EQ(dialog->StepField()->text().toStdString(),
                program_->Units().CExtStr(platform::Variant(0.25), velmora::eUCTime));
    } else if (c.base == 2) {
      EXPECT_EQ(dialog->StepField()->text().toDouble(), 1.5) << "1500 m shown in kilometres";
    } else {
      EXPECT_TRUE(dialog->StepField()->text().isEmpty());
    }
  }

  // Choosing a base refills the field from that base's step: a step typed for another base is dropped.
  app.ExportBase = 1;
  // Opened on the time base, the dialog gets a 9 typed as a time step. Switching to distance must
  // show 1500 m as 1.5, not the 9.
  const auto dialog = ExportDialog(exporter);
  dialog->StepField()->setText("9");
  dialog->DistanceOption()->setChecked(true);
  EXPECT_EQ(dialog->StepField()->text().toDouble(), 1.5);
  dialog->SegmentOption()->setChecked(true);
  EXPECT_FALSE(dialog->StepField()->isEnabled());
  EXPECT_TRUE(dialog->StepField()->text().isEmpty());
  // Coming back from the segment base, which emptied and disabled the field, makes it editable
  // again; the 0.5 typed next is the value exported below.
  dialog->DistanceOption()->setChecked(true);
  dialog->StepField()->setText("0.5");
  SavePicture(*dialog, "export-dialog");

  // 0.5 km reaches the engine as 500 m, and is remembered in metres.
  Answer(home_.File("distance.csv"));
  // The argument chooses the channels: true exports all of them, false those of the current view.
  // The result is true when the export was carried out.
  EXPECT_TRUE(dialog->ExportRun(true));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].base, 2);
  // The display unit is undone on the way out: 0.5 km times 1000 gives the step of 500, both in
  // the exporter's call and in the setting.
  EXPECT_DOUBLE_EQ(calls[0].step, 500);
  EXPECT_DOUBLE_EQ(app.ExportStepDistance, 500);
  EXPECT_EQ(app.ExportBase, 2);
  EXPECT_DOUBLE_EQ(app.ExportStepTime, 0.25) << "the other base's step stays";
  EXPECT_EQ(Status(), "Finished exporting data");

  // The segment base passes the step 0 and changes no step.
  calls.clear();
  // The same dialog exports a second time, so this also shows that the 0.5 typed earlier does not
  // leak into an export without a step.
  dialog->SegmentOption()->setChecked(true);
  Answer(home_.File("segments.csv"));
  EXPECT_TRUE(dialog->ExportRun(true));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].base, 0);
  EXPECT_EQ(calls[0].step, 0);
  EXPECT_DOUBLE_EQ(app.ExportStepDistance, 500);

  // Help, by its button and by F1.
  QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
  QTest::keyClick(dialog.get(), Qt::Key_F1);
  EXPECT_EQ(windows_->helps, (std::vector<int32_t>{1227, 1227}));
  EXPECT_TRUE(boxes_.empty()) << Boxes();

  // Escape cancels: the dialog closes, nothing is exported or remembered.
  calls.clear();
  // Set to time again, so that the distance option picked in the dialog differs from the setting.
  // If Escape stored the choice, the check at the end would find 2 in place of 1.
  app.ExportBase = 1;
  const auto cancelled = ExportDialog(exporter);
  cancelled->show();
  cancelled->DistanceOption()->setChecked(true);
  QTest::keyClick(cancelled.get(), Qt::Key_Escape);
  EXPECT_EQ(cancelled->result(), QDialog::Rejected);
  EXPECT_FALSE(cancelled->isVisible());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(app.ExportBase, 1);
  EXPECT_TRUE(cancelled->CurrentViewButton()->isDefault()) << "Enter exports the current view";
}

TEST_F(ResultsCommandsTest, TheFileDialogStartsFromTheRememberedFileAndItsTypeIsRemembered) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  velmoraui::AppSetting& app = program_->App();
  std::vector<ui_testing::RecordingExporter::Call> calls;
  ui_testing::RecordingExporter exporter(calls);
  const std::string folder = home_.File("exports/");
  fs::create_directories(folder);
  // The remembered path is split for the request: the folder with its trailing slash, and the name
  // without its extension, so "last run.csv" is proposed as "last run".
  app.ExportFile = folder + "last run.csv";
  app.ExportFormat = 1;
  app.ExportBase = 0;
  struct Case {
    bool csvAsTxt;
    const char* filter;
  };
  // The setting changes the pattern of the first type and not its label. With it on, both types
  // end in .txt, and the index alone tells them apart.
  for (const Case& c : {Case{false, "CSV files (*.csv)|*.csv|Toolbox ASCII files (*.txt)|*.txt"},
                        Case{true, "CSV files (*.txt)|*.txt|Toolbox ASCII files (*.txt)|*.txt"}}) {
    SCOPED_TRACE(c.csvAsTxt);
    app.ExportCsvAsTxt = c.csvAsTxt;
    windows_->requests.clear();
    const auto dialog = ExportDialog(exporter);
    // No answer is queued, so the file dialog counts as cancelled and ExportRun returns false. The
    // request it made can still be read.
    EXPECT_FALSE(dialog->ExportRun(false)) << "cancelled";
    ASSERT_EQ(windows_->requests.size(), 1u);
    const velmoraui::FileDialogRequest& r = windows_->requests[0];
    EXPECT_EQ(r.kind, velmoraui::eFileDialogExport);
    EXPECT_EQ(r.filter, c.filter);
    EXPECT_EQ(r.folder, folder);
    EXPECT_EQ(r.fileName, "last run");
    EXPECT_EQ(r.filterIndex, 1);
  }
  // The cancel exported nothing and changed nothing.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(app.ExportFile, folder + "last run.csv");
  // The progress text appears after a file has been chosen, so a cancelled choice must not leave
  // it in the status bar.
  EXPECT_NE(Status(), "Exporting data...");

  // The Toolbox type: format 2, first choice next time.
  const auto dialog = ExportDialog(exporter);
  // Filter index 2 becomes the export format 2, and is in turn the index proposed by the next
  // dialog.
  Answer(folder + "toolbox.txt", 2);
  EXPECT_TRUE(dialog->ExportRun(true));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].format, 2);
  EXPECT_EQ(app.ExportFormat, 2);
  EXPECT_EQ(app.ExportFile, folder + "toolbox.txt");
  windows_->requests.clear();
  // Cancelled on purpose: the request is all this dialog is opened for.
  EXPECT_FALSE(ExportDialog(exporter)->ExportRun(true));
  ASSERT_EQ(windows_->requests.size(), 1u);
  EXPECT_EQ(windows_->requests[0].filterIndex, 2);
  EXPECT_EQ(windows_->requests[0].fileName, "toolbox");

  // A name typed without an extension takes the one of the type it was chosen under, as Save View As does.
  struct Bare {
    bool csvAsTxt;
    std::string typed;
    int32_t type;
    std::string exported;
  };
  // Edge cases of the extension rule: "lap." counts as having none, "lap.dat" keeps its foreign
  // one, and the dot in the folder "run.v2" is not taken for one. Type 1 gives .csv, or .txt when
  // CSV files are written as text.
  const Bare bare[] = {{false, folder + "lap", 1, folder + "lap.csv"},
                       {false, folder + "lap", 2, folder + "lap.txt"},
                       {true, folder + "lap", 1, folder + "lap.txt"},
                       {false, folder + "lap.", 1, folder + "lap.csv"},
                       {false, folder + "lap.dat", 1, folder + "lap.dat"},
                       {false, folder + "run.v2/lap", 1, folder + "run.v2/lap.csv"}};
  for (const Bare& b : bare) {
    SCOPED_TRACE(b.typed + " as type " + std::to_string(b.type));
    app.ExportCsvAsTxt = b.csvAsTxt;
    calls.clear();
    Answer(b.typed, b.type);
    // A new dialog is built for each name, so each one starts from the settings the export before
    // it left. The recording exporter notes the path it is given, so the folder "run.v2" need not
    // exist.
    EXPECT_TRUE(ExportDialog(exporter)->ExportRun(true));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, b.exported);
    EXPECT_EQ(app.ExportFile, b.exported) << "the next dialog proposes the file written";
  }
}

TEST_F(ResultsCommandsTest, AStepThatIsNoNumberAboveZeroIsRefusedAndNothingIsExported) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  velmoraui::AppSetting& app = program_->App();
  std::vector<ui_testing::RecordingExporter::Call> calls;
  ui_testing::RecordingExporter exporter(calls);
  // Both steps start from valid values, so a refused text that still reached the settings would
  // show up in the last two checks.
  app.ExportStepTime = 0.1;
  app.ExportStepDistance = 1;
  struct Case {
    const char* text;
    int32_t base;
    bool all;
  };
  // Apart from plain text and the empty field, the list has zero, negatives, and "nan", which a
  // number parser may accept although it is not above zero. Both bases and both buttons are
  // covered.
  const Case cases[] = {{"abc", 1, true}, {"0", 1, false}, {"-1", 2, true}, {"", 2, false}, {"nan", 1, true},
                        {"-0.001", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" all " + (c.all ? "yes" : "no"));
    boxes_.clear();
    app.ExportBase = c.base;
    const auto dialog = ExportDialog(exporter);
    dialog->StepField()->setText(c.text);
    // A file is offered each time, so the refusal cannot be mistaken for a cancelled file dialog,
    // which also returns false.
    Answer(home_.File("refused.csv"));
    EXPECT_FALSE(dialog->ExportRun(c.all));
    EXPECT_TRUE(calls.empty()) << "the engine is not asked";
    EXPECT_FALSE(fs::exists(home_.File("refused.csv")));
    // Exactly one box: the failure may not be reported a second time on its way up from the
    // dialog.
    ASSERT_EQ(boxes_.size(), 1u) << Boxes();
    EXPECT_NE(boxes_[0].prompt.find("Export operation failed"), std::string::npos) << boxes_[0].prompt;
    EXPECT_NE(boxes_[0].prompt.find("Reported from frmMain.mnuExport_Click"), std::string::npos) << boxes_[0].prompt;
    EXPECT_NE(boxes_[0].prompt.find("export step"), std::string::npos) << "it names the field: " << boxes_[0].prompt;
    EXPECT_EQ(Status(), "Exporting data...") << "never Finished after a failure";
    EXPECT_DOUBLE_EQ(app.ExportStepTime, 0.1);
    EXPECT_DOUBLE_EQ(app.ExportStepDistance, 1);
  }
}

TEST_F(ResultsCommandsTest, TheCurrentViewExportsItsKnownBuiltInChannelsInViewOrder) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  velmoraui::COutputChannels& channels = program_->Channels();
  // The short name is read back from the channel instead of being assumed, and the indices below
  // come from the catalogue, so the test does not depend on the order of the channels.
  const std::shared_ptr<velmoraui::COutputChannel> imported = channels.CreateImportedChannel("Measured speed");
  ASSERT_TRUE(channels.Exists(imported->ShortName()));
  const std::string measured = imported->ShortName();
  const int32_t sp = channels.Item("SP")->Index();
  const int32_t ldis = channels.Item("LDIS")->Index();
  const int32_t qtis = channels.Item("QTIS")->Index();
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<int32_t> expected;
  };
  // Traced for the first case: the three imported slots are skipped and SP, LDIS and QTIS keep
  // their order. In the third, the empty slot 1 ends the list after QTIS, so SP in slot 2 is not
  // exported.
  const Case cases[] = {
      {"imported channels first, between and last", {measured, "SP", measured, "LDIS", "QTIS", measured}, {sp, ldis, qtis}},
      {"a name the catalogue does not know", {"LDIS", "NO SUCH CHANNEL", "SP"}, {ldis, sp}},
      {"the first empty slot ends the view", {"QTIS", "", "SP"}, {qtis}},
      {"only imported channels", {measured}, {}},
      {"no channel at all", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh set of slots for each case; those beyond the case's names stay empty and so end the
    // view.
    velmoraui::ViewSlots names;
    for (std::size_t i = 0; i < c.names.size(); ++i) names[i] = c.names[i];
    EXPECT_EQ(Indices(velmoraui::ExportChannelIndices(names, channels)), c.expected);
  }

  // Through the dialog: the current tab of the current kind, not the first.
  std::vector<ui_testing::RecordingExporter::Call> calls;
  ui_testing::RecordingExporter exporter(calls);
  program_->App().ExportBase = 0;
  // The added tab becomes the current one and gets channels of its own. Exporting the first tab by
  // mistake would then give other indices than QTIS followed by SP.
  velmoraui::CViewManager& plots = Main().Views()->Plots();
  plots.ViewAdd();
  velmoraui::ViewSlots names;
  names[0] = measured;
  names[1] = "QTIS";
  names[2] = "SP";
  plots.CurrentView().SetChannelNames(names);
  program_->App().CurrentView = velmoraui::eViewPlots;
  Answer(home_.File("view.csv"));
  EXPECT_TRUE(ExportDialog(exporter)->ExportRun(false));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].channels, (std::vector<int32_t>{qtis, sp}));
  EXPECT_EQ(Status(), "Finished exporting data");

  // A view without an exportable channel writes nothing and says so.
  names = velmoraui::ViewSlots{};
  names[0] = measured;
  plots.CurrentView().SetChannelNames(names);
  calls.clear();
  // The export above left "Finished exporting data" in the status bar; it is wiped so that the
  // last check speaks for this export alone.
  Main().StatusMessage("");
  Answer(home_.File("nothing.csv"));
  EXPECT_FALSE(ExportDialog(exporter)->ExportRun(false));
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(fs::exists(home_.File("nothing.csv")));
  ASSERT_EQ(boxes_.size(), 1u) << Boxes();
  EXPECT_NE(boxes_[0].prompt.find("Nothing was exported to " + home_.File("nothing.csv")), std::string::npos)
      << boxes_[0].prompt;
  EXPECT_NE(Status(), "Finished exporting data");
}

TEST_F(ResultsCommandsTest, FileExportWritesTheRunAndReportsAFailureOnceByItsCommand) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  ASSERT_NO_FATAL_FAILURE(RunSample());
  velmoraui::AppSetting& app = program_->App();
  // A time base with a valid step, so the failures below come from the path and not from a refused
  // step.
  app.ExportBase = 1;
  app.ExportStepTime = 1;
  // The dialog's buttons as the user clicks them: the dialog closes after either.
  bool closed = false;
  // Installs the handler for the next dialogs. `all` is captured by copy because the parameter is
  // gone when `click` returns; `closed` and the window script are captured by reference and live
  // as long as the test.
  const auto click = [&](bool all) {
    windows_->exec = [&, all](QDialog& d) {
      auto* dialog = qobject_cast<frmExport*>(&d);
      if (dialog == nullptr) return 0;
      QTest::mouseClick(all ? dialog->AllChannelsButton() : dialog->CurrentViewButton(), Qt::LeftButton);
      // Accepted is expected after a failed export as well: the dialog closes either way, and the
      // message box tells the two apart.
      closed = d.result() == QDialog::Accepted;
      return d.result();
    };
  };
  struct Case {
    const char* what;
    bool all;
    std::string path;
    std::string message;  ///< empty: written
  };
  // The folder is not created anywhere in the test, so opening the file for writing has to fail.
  const std::string missing = home_.File("no such folder/run.csv");
  const Case cases[] = {
      {"all channels", true, home_.File("all.csv"), ""},
      {"the current view", false, home_.File("view.csv"), ""},
      {"all channels into a missing folder", true, missing, "Export operation failed"},
      {"the current view into a missing folder", false, missing, "in procedure ExportView of Form frmExport"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    closed = false;
    click(c.all);
    Answer(c.path);
    Trigger("mnuFExport");
    EXPECT_TRUE(closed);
    if (c.message.empty()) {
      EXPECT_TRUE(boxes_.empty()) << Boxes();
      ASSERT_TRUE(fs::exists(c.path));
      const std::string text = testing_support::ReadBytes(c.path);
      // Searching backwards from position 0 can match at the very start alone, so a result of 0
      // means the text begins with the comment mark.
      EXPECT_EQ(text.rfind("' ", 0), 0u) << "comment lines first";
      EXPECT_EQ(Status(), "Finished exporting data");
    } else {
      ASSERT_EQ(boxes_.size(), 1u) << Boxes();
      EXPECT_NE(boxes_[0].prompt.find(c.message), std::string::npos) << boxes_[0].prompt;
      EXPECT_FALSE(fs::exists(c.path));
      // The program was not left in the state of a finished export: each case starts with whatever
      // the last one wrote to the status bar, so a failure has to replace that text too.
      EXPECT_NE(Status(), "Finished exporting data");
      EXPECT_TRUE(Main().isVisible()) << "the program goes on";
    }
  }
  // The toolbar's button runs the same command.
  EXPECT_EQ(Main().ToolbarAction("export"), Main().Action("mnuFExport"));
}

TEST_F(ResultsCommandsTest, ExportAndSaveViewAsRefuseAFileTheProgramReadsOrKeepsNamingItBeforeWritingAnything) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  ASSERT_NO_FATAL_FAILURE(RunSample());
  const std::string project = program_->Engine().ProjectFolder();
  const std::string settings = platform::SettingsFolder();
  // The settings folder is created so that a refusal there cannot be confused with a failure
  // caused by a folder that does not exist.
  fs::create_directories(settings);
  // Known content, to be compared byte for byte after the refused export. The temporary stream is
  // closed at the end of the statement, so the bytes are on file before the command runs.
  std::ofstream(project + "units.dat", std::ios::binary) << "units as kept\n";
  struct Case {
    std::string path;
    std::string what;
  };
  // Files the run reads, files kept beside the event, and anything in the history or the settings folder;
  // a path spelt otherwise names the kept file by its own path too.
  const Case cases[] = {
      {event_, "the event file"},
      {project + "aero.aro", "the aero module file"},
      {project + "tyre-front.td1", "a tyre file"},
      {project + "units.dat", "the project's units file"},
      {project + "./channel.dat", "the project's channel display file " + project + "channel.dat"},
      {project + "sweepsettings.dat", "the project's sweep settings"},
      {project + "log.txt", "the run log"},
      {project + "History/lap.csv", "in the run history"},
      {settings + "/lap.csv", "in the settings folder"},
  };
  // Tells an absent file (nullopt) from an empty one. A refused export may therefore neither
  // change a kept file nor create one that was not there.
  const auto bytes = [](const std::string& path) {
    return fs::exists(path) ? std::optional<std::string>(testing_support::ReadBytes(path)) : std::nullopt;
  };
  // Runs the export through the button for all channels. A dialog of another class is left
  // untouched, and its own result is returned.
  windows_->exec = [](QDialog& d) {
    if (auto* dialog = qobject_cast<frmExport*>(&d)) QTest::mouseClick(dialog->AllChannelsButton(), Qt::LeftButton);
    return d.result();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<std::string> before = bytes(c.path);
    boxes_.clear();
    Answer(c.path);
    Trigger("mnuFExport");
    ASSERT_EQ(boxes_.size(), 1u) << Boxes();
    // Compared as a prefix, so the message may go on with advice. For "./channel.dat" the path
    // comes first as typed, and then the kept file by its plain path.
    EXPECT_EQ(boxes_[0].prompt.rfind("Nothing was exported: " + c.path + " is " + c.what, 0), 0u) << boxes_[0].prompt;
    EXPECT_EQ(bytes(c.path), before) << "nothing written";
    EXPECT_NE(Status(), "Finished exporting data");
  }
  // Save View As: the table's files end in ".csv", so only the folders can be named.
  Main().Registry().Run("mnuTable");
  QApplication::processEvents();
  // Picked by position: 7 is the history folder and 8 the settings folder. A case inserted ahead
  // of them in the table shifts these numbers.
  for (const Case& c : {cases[7], cases[8]}) {
    SCOPED_TRACE(c.path);
    boxes_.clear();
    Answer(c.path);
    Trigger("mnuFSaveViewAs");
    ASSERT_EQ(boxes_.size(), 1u) << Boxes();
    EXPECT_EQ(boxes_[0].prompt.rfind("Nothing was saved: " + c.path + " is " + c.what, 0), 0u) << boxes_[0].prompt;
    EXPECT_FALSE(fs::exists(c.path));
  }
  // Beside them a file of the user's own is written as ever.
  boxes_.clear();
  // The counterpart to the refusals: a file in the project folder that the program does not use
  // itself is not refused.
  Answer(project + "lap table.csv");
  Trigger("mnuFSaveViewAs");
  EXPECT_TRUE(boxes_.empty()) << Boxes();
  EXPECT_TRUE(fs::exists(project + "lap table.csv"));
}

// --- the other results commands ----------------------------------------------------------------------------

TEST_F(ResultsCommandsTest, CopyPutsTheCurrentTabOfTheCurrentKindOnTheClipboard) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  ASSERT_NO_FATAL_FAILURE(RunSample());
  velmoraui::CViewManager& plots = Main().Views()->Plots();
  // The second tab shows a single channel, so its picture can be told from that of the first.
  velmoraui::ViewSlots names;
  names[0] = "QTIS";
  plots.ViewAdd().SetChannelNames(names);
  QApplication::processEvents();
  // The tab has just been added; it is refreshed, with events handled before and after, so that
  // its picture is settled before it is copied and compared.
  Main().Views()->RefreshDisplay(300);
  QApplication::processEvents();
  ASSERT_EQ(plots.CurrentViewIndex(), 1);
  velmoraui::VelmoraGraph* current = Main().Views()->CurrentPlot();
  auto* first = qobject_cast<velmoraui::VelmoraGraph*>(plots.View(0).DisplayControl());
  ASSERT_NE(current, first);
  // Text is put on the clipboard first, so an image found there afterwards can have come from the
  // Copy command alone.
  QApplication::clipboard()->setText("before");
  Trigger("mnuEditCopy");
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  // QImage treats images of different pixel formats as unequal, so the graph's picture is first
  // converted to the format the clipboard handed back.
  EXPECT_EQ(copied, current->Picture().convertToFormat(copied.format()));
  EXPECT_NE(copied, first->Picture().convertToFormat(copied.format()));

  // Tables: the current table's text.
  Main().Registry().Run("mnuTable");
  QApplication::processEvents();
  Trigger("mnuEditCopy");
  velmoraui::VelmoraTable* table = Main().Views()->CurrentTable();
  ASSERT_NE(table, nullptr);
  // Checked on its own, since two empty strings would satisfy the comparison that follows.
  EXPECT_FALSE(table->CopyText().empty());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), table->CopyText());
}

TEST_F(ResultsCommandsTest, SaveViewAsSavesWhatIsShownAsTheViewOffersIt) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  ASSERT_NO_FATAL_FAILURE(RunSample());
  const std::string folder = home_.File("views/");
  fs::create_directories(folder);
  struct Case {
    const char* what;
    const char* kind;  ///< the View command
    std::string path;
    int32_t filterIndex;
    std::string written;  ///< empty: nothing written
    const char* head;     ///< how the file begins
    std::string message;
  };
  // A bare name takes the ending of the chosen type, and "table.CSV" passes with its capitals
  // unchanged. "plot.txt" is refused because a plot is saved as PNG or PDF, and the last case
  // fails because "gone" is not created.
  const Case cases[] = {
      {"a plot, bare name, PNG type", "mnuGraph", folder + "plot", 1, folder + "plot.png", "\x89PNG", ""},
      {"a plot, bare name, PDF type", "mnuGraph", folder + "plot", 2, folder + "plot.pdf", "%PDF", ""},
      {"a table as CSV", "mnuTable", folder + "table.CSV", 1, folder + "table.CSV", "", ""},
      {"a report as PDF", "mnuReport", folder + "report", 1, folder + "report.pdf", "%PDF", ""},
      {"a plot under another ending", "mnuGraph", folder + "plot.txt", 1, "", "", "ends otherwise"},
      {"a report into a missing folder", "mnuReport", folder + "gone/report.pdf", 1, "", "", "could not be saved to"},
  };
  // The expected filter for each kind of view; a kind that is neither plot nor table is taken as
  // the report, which offers PDF.
  const auto filterFor = [](const std::string& kind) {
    return kind == "mnuGraph" ? "PNG files (*.png)|*.png|PDF files (*.pdf)|*.pdf"
                              : kind == "mnuTable" ? "CSV files (*.csv)|*.csv" : "PDF files (*.pdf)|*.pdf";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    windows_->requests.clear();
    Main().Registry().Run(c.kind);
    QApplication::processEvents();
    Answer(c.path, c.filterIndex);
    Trigger("mnuFSaveViewAs");
    ASSERT_EQ(windows_->requests.size(), 1u);
    EXPECT_EQ(windows_->requests[0].filter, filterFor(c.kind));
    if (c.message.empty()) {
      EXPECT_TRUE(boxes_.empty()) << Boxes();
      ASSERT_TRUE(fs::exists(c.written));
      const std::string text = testing_support::ReadBytes(c.written);
      // PNG and PDF files are known by their first bytes, so the content has to match the ending
      // and not just carry it. The table's empty head matches any text; the size check below it is
      // what rules out an empty file.
      EXPECT_EQ(text.rfind(c.head, 0), 0u) << text.substr(0, 8);
      EXPECT_GT(text.size(), 20u);
      // Removed again, so that no later case finds a file written by an earlier one.
      fs::remove(c.written);
    } else {
      ASSERT_EQ(boxes_.size(), 1u) << Boxes();
      EXPECT_NE(boxes_[0].prompt.find(c.message), std::string::npos) << boxes_[0].prompt;
      EXPECT_NE(boxes_[0].prompt.find(c.path), std::string::npos) << "it names the file";
      EXPECT_FALSE(fs::exists(c.path));
    }
  }
  // A table's file holds the table's rows.
  Main().Registry().Run("mnuTable");
  QApplication::processEvents();
  Answer(folder + "rows.csv");
  Trigger("mnuFSaveViewAs");
  EXPECT_NE(testing_support::ReadBytes(folder + "rows.csv").find(','), std::string::npos);
}

TEST_F(ResultsCommandsTest, SwitchingTheRunModeDropsTheShownResults) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  ASSERT_NO_FATAL_FAILURE(RunSample());
  EXPECT_TRUE(Main().PlotTabs().isVisible());
  // The numbers in the entries' names are not the mode values: mnuAeroType2 goes with mode 4, in
  // which the sample starts, and mnuAeroType1 with mode 2.
  EXPECT_TRUE(Main().Action("mnuAeroType2")->isChecked());
  Trigger("mnuAeroType1");
  EXPECT_EQ(program_->App().AppMode, 2);
  EXPECT_EQ(program_->Engine().RunMode(), 2);
  EXPECT_FALSE(program_->App().ResultsAvailable);
  EXPECT_FALSE(Main().PlotTabs().isVisible()) << "the view tabs go until the next run";
  // The last two are whole menus; the others are single entries of the File menu. All of them need
  // results to work on.
  for (const char* entry : {"mnuFImport", "mnuFExport", "mnuFPrint", "mnuFSaveViewAs", "mnuView", "mnuEdit"})
    EXPECT_FALSE(Main().Action(entry)->isEnabled()) << entry;
  EXPECT_TRUE(Main().Action("mnuAeroType1")->isChecked());
  EXPECT_FALSE(Main().Action("mnuAeroType2")->isChecked());
  EXPECT_FALSE(Main().Action("mnuETrack")->isVisible()) << "the lap-mode modules follow the mode";
  // Back in mode 4, the setting, the engine and the module entries must agree again. The dropped
  // results are not expected to return.
  Trigger("mnuAeroType2");
  EXPECT_EQ(program_->App().AppMode, 4);
  EXPECT_EQ(program_->Engine().RunMode(), 4);
  EXPECT_TRUE(Main().Action("mnuETrack")->isVisible());
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(ResultsCommandsTest, TheHistoryEntriesRemoveRunsAndRemoveAllDeletesTheirFolders) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  // Switched on before the first run, since the test expects a stored folder for each of the
  // three.
  program_->App().SaveHistoryToDisk = true;
  ASSERT_NO_FATAL_FAILURE(RunSample());
  ASSERT_NO_FATAL_FAILURE(RunSample());
  ASSERT_NO_FATAL_FAILURE(RunSample());
  velmoraui::VelmoraHistory& history = Main().History();
  ASSERT_EQ(history.RunCount(), 3);
  const fs::path stored = fs::path(program_->Engine().ProjectFolder()) / "History";
  // Counts the folders directly under History and ignores loose files. If History itself is gone
  // the count is 0, so removing everything may delete it or leave it empty.
  const auto folders = [&stored] {
    int n = 0;
    if (fs::exists(stored))
      for (const auto& entry : fs::directory_iterator(stored)) n += entry.is_directory() ? 1 : 0;
    return n;
  };
  ASSERT_EQ(folders(), 3);

  history.Grid().setCurrentIndex(history.Grid().model()->index(0, 0));
  Main().ResetUI(false);
  // Holding the pointer keeps the run alive after its removal. Its address therefore cannot be
  // reused by another run, which makes the comparison below reliable.
  const std::shared_ptr<velmoraui::CRun> selected = history.SelectedRun();
  ASSERT_NE(selected, nullptr);
  Trigger("mnuDataHistoryRemoveRun");
  ASSERT_EQ(history.RunCount(), 2);
  // The history counts its runs from 1, so after one removal the two left are numbers 1 and 2.
  for (int32_t number = 1; number <= 2; ++number)
    EXPECT_NE(program_->History().Run(number), selected) << "the selected run is the one removed";

  Trigger("mnuDataHistoryRemoveAllRuns");
  EXPECT_EQ(history.RunCount(), 0);
  EXPECT_EQ(folders(), 0) << "deleted at once, without a question";
  EXPECT_TRUE(boxes_.empty()) << Boxes();
  EXPECT_FALSE(Main().Action("mnuDataHistoryRemoveAllRuns")->isEnabled());
}

/// The bytes the heap has handed out and not had back (mmapped blocks included).
std::size_t HeapInUse() {
  // Both figures are needed: uordblks covers the blocks inside the heap's arenas, while large
  // blocks such as a run's results may be mapped separately and appear in hblkhd.
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

/// The process's resident memory [bytes], from /proc/self/status.
std::size_t Resident() {
  std::ifstream status("/proc/self/status");
  // The line reads like "VmRSS:   2048 kB". Six characters are skipped, stoull passes over the
  // blanks and stops at the unit, and 2048 * 1024 gives 2097152 bytes. Should the line not be
  // found, the result is 0.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return static_cast<std::size_t>(std::stoull(line.substr(6))) * 1024;
  return 0;
}

TEST_F(ResultsCommandsTest, RemovingRunsGivesWhatTheHistoryHeldBackToTheSystem) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  // Runs of 298 channels by 4000 states: 9.5 MB of results each.
  constexpr int32_t kStates = 4000;
  // Both array ranges start at 0 and include their upper bound: 299 * 4001 * 8 = 9570392 bytes.
  constexpr std::size_t kRunBytes = 299u * (kStates + 1) * sizeof(double);
  int lap = 0;
  // Replaces the simulation by a starter that writes results of a known size into the engine's
  // session. `lap` is captured by reference and has to live as long as runs are started.
  program_->SetRunStarter([this, &lap] {
    velmora::EngineSession& engine = program_->Engine().Session();
    platform::DoubleArray results(platform::Bounds{0, 298}, platform::Bounds{0, kStates});
    ++lap;
    // Each value depends on the run, the state and the channel: run 1, state 1000, channel 5 gives
    // 1 + 1 + 5 = 7. Writing nearly the whole array also makes its pages resident, which the
    // memory check below relies on.
    for (int32_t k = 1; k <= kStates; ++k)
      for (int32_t ch = 1; ch <= 298; ++ch) results(ch, k) = lap + 0.001 * k + ch;
    // The session gets its results by assignment before the data is marked good, and RunSample
    // then asserts that results are available.
    engine.ResultsState0() = results;
    engine.SetDataGood(true);
  });
  ASSERT_NO_FATAL_FAILURE(RunSample());
  // Taken after one run, so that it includes what a single run leaves behind for good: shown
  // results, reference and the engine's own arrays.
  const std::size_t heapAtFirst = HeapInUse();
  constexpr int kRuns = 16;
  // Starts at 1 because the run above was the first, giving 16 in all.
  for (int i = 1; i < kRuns; ++i) ASSERT_NO_FATAL_FAILURE(RunSample());
  ASSERT_EQ(Main().History().RunCount(), kRuns);
  const std::size_t heapFull = HeapInUse(), residentFull = Resident();
  // Fifteen runs were added since the first measurement; 14 * 9570392, about 134 MB, is demanded,
  // which leaves one run of slack. Without this check, the drop measured later would prove little.
  ASSERT_GT(heapFull, heapAtFirst + (kRuns - 2) * kRunBytes) << "the history holds every run";

  Trigger("mnuDataHistoryRemoveAllRuns");
  ASSERT_EQ(Main().History().RunCount(), 0);
  // What stays is what the first run left: the results shown and the reference, the engine's own.
  const std::size_t heapAfter = HeapInUse(), residentAfter = Resident();
  // At most two runs' worth, about 19 MB, may remain above the first measurement.
  EXPECT_LT(heapAfter, heapAtFirst + 2 * kRunBytes) << "the runs are freed, none kept alive elsewhere";
  // Freed memory can stay with the allocator, so the resident size is checked separately. It has
  // to fall by more than 12 runs, about 115 MB, with four runs allowed for what is kept and for
  // scatter.
  EXPECT_LT(residentAfter + (kRuns - 4) * kRunBytes, residentFull) << "and their memory is the system's again";

  // A run removed alone is freed: nothing else holds it.
  for (int i = 0; i < 6; ++i) ASSERT_NO_FATAL_FAILURE(RunSample());
  velmoraui::VelmoraHistory& history = Main().History();
  history.Grid().setCurrentIndex(history.Grid().model()->index(0, 0));
  Main().ResetUI(false);
  // A weak pointer watches the run without keeping it alive; the shared pointer returned by
  // SelectedRun is gone at the end of this statement.
  std::weak_ptr<velmoraui::CRun> removed = history.SelectedRun();
  ASSERT_FALSE(removed.expired());
  Trigger("mnuDataHistoryRemoveRun");
  ASSERT_EQ(history.RunCount(), 5);
  // Events still queued are handled first, so that a pending update is not what keeps the run
  // alive.
  QApplication::processEvents();
  EXPECT_TRUE(removed.expired());
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(ResultsCommandsTest, ImportPrintAndAboutShowTheirWindowsOverTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  ASSERT_NO_FATAL_FAILURE(RunSample());
  // Import: the measured-data dialog, kept from one opening to the next.
  std::vector<const QDialog*> imports;
  // Notes the address of each import dialog and closes it by returning 0, the value of
  // QDialog::Rejected.
  windows_->exec = [&](QDialog& d) {
    if (qobject_cast<velmoraui::frmImport*>(&d) != nullptr) imports.push_back(&d);
    return 0;
  };
  Trigger("mnuFImport");
  Trigger("mnuFImport");
  ASSERT_EQ(imports.size(), 2u);
  // The same address twice means that the second command reused the first dialog instead of
  // building another.
  EXPECT_EQ(imports[0], imports[1]);
  EXPECT_EQ(imports[0]->parentWidget(), &Main());

  // Print: the preview of the current view, which can save itself as PDF.
  const std::string pdf = home_.File("printed.pdf");
  bool saved = false;
  windows_->exec = [&](QDialog& d) {
    // The PDF is written while the handler runs, when the preview is certain to exist; the dialog
    // is not touched after Trigger returns.
    if (auto* print = qobject_cast<velmoraui::frmPrint*>(&d)) saved = print->SavePdf(pdf);
    return 0;
  };
  Trigger("mnuFPrint");
  EXPECT_TRUE(saved);
  EXPECT_TRUE(fs::exists(pdf));
  // The full list in order: each command opened exactly one dialog, and nothing else came up
  // between them.
  EXPECT_EQ(windows_->shown, (std::vector<std::string>{"velmoraui::frmImport", "velmoraui::frmImport",
                                                       "velmoraui::frmPrint"}));

  // About: shown at once, closable by the user, over the main window.
  Trigger("mnuHelpAbout");
  velmoraui::frmAbout* about = host_->Windows().About();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->IsLoaded());
  EXPECT_TRUE(about->CanBeDismissed());
  EXPECT_FALSE(about->Timer().isActive()) << "no minimum display time";
  QTest::keyClick(about, Qt::Key_Escape);
  EXPECT_FALSE(about->IsLoaded());
  EXPECT_TRUE(boxes_.empty()) << Boxes();
}

TEST_F(ResultsCommandsTest, AMeasuredFileThatCannotBeLaidOverTheLapIsToldOnceByTheImportDialog) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  ASSERT_NO_FATAL_FAILURE(RunSample());
  // As the importer reads by default: eight comment lines, the header, a units line, TAB between values.
  const auto measured = [&](const std::string& name, const std::string& distanceHeader) {
    std::string text;
    for (int i = 1; i <= 8; ++i) text += "comment " + std::to_string(i) + "\r\n";
    text += distanceHeader + "\tMeasured speed\r\nunits\r\n";
    for (int i = 0; i < 50; ++i) text += std::to_string(i * 100) + "\t" + std::to_string(40 + i % 7) + "\r\n";
    const std::string path = home_.File(name);
    testing_support::WriteBytes(path, text);
    return path;
  };
  struct Case {
    const char* what;
    std::string path;
    bool imported;
    std::string message;
  };
  // Both files are written while this table is built. The refused one is imported first, so the
  // imported channels counted later belong to the usable lap.
  const Case cases[] = {
      {"no lap distance column", measured("nodistance.asc", "Odometer"), false,
       "Import could not find a Lap Distance channel called: Lap Distance"},
      {"a usable lap", measured("lap.asc", "Lap Distance"), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    bool done = false;
    // Captures this turn's `c` and `done` by reference, so it is good for this turn alone; the
    // next one installs its own handler before it triggers the command.
    windows_->exec = [&](QDialog& d) {
      auto* import = qobject_cast<velmoraui::frmImport*>(&d);
      if (import == nullptr) return 0;
      import->FileBox()->setText(QString::fromStdString(c.path));
      import->Import();
      // Read inside the handler, straight after the import, as the command itself does not report
      // whether anything was imported.
      done = import->Imported();
      return 0;
    };
    Trigger("mnuFImport");
    EXPECT_EQ(done, c.imported);
    if (c.message.empty()) {
      EXPECT_TRUE(boxes_.empty()) << Boxes();
      int imported = 0;
      for (const auto& channel : program_->Channels()) imported += channel->IsImported() ? 1 : 0;
      EXPECT_GT(imported, 0) << "the measured channels are laid over the results";
    } else {
      ASSERT_EQ(boxes_.size(), 1u) << "told once: " << Boxes();
      EXPECT_NE(boxes_[0].prompt.find(c.message), std::string::npos) << boxes_[0].prompt;
    }
  }
}

// --- files and the host dialog -----------------------------------------------------------------------------

TEST_F(ResultsCommandsTest, ARecentFileThatIsGoneAndASaveIntoAReadOnlyFolderAreEachReportedOnce) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  // The folder "gone" is not created, so the entry points to a file that cannot be opened.
  const std::string gone = home_.File("gone/sample.evt");
  Main().RecentFileAdd(gone);
  // Entries count from 1, and the file just added stands first, ahead of the sample remembered at
  // the start.
  Main().OpenRecentFile(1);
  ASSERT_EQ(boxes_.size(), 1u) << Boxes();
  EXPECT_NE(boxes_[0].prompt.find("There was an error while opening the Event"), std::string::npos) << Boxes();
  EXPECT_EQ(program_->Event()->Filepath(), event_) << "the event as it was";
  EXPECT_TRUE(Main().isVisible());

  // A folder the user may not write to (as the superuser, one the system refuses).
  fs::path readOnly = home_.File("read only");
  fs::create_directories(readOnly);
  // Replaces all permissions with read and search for the owner, so files can be looked up in the
  // folder but not created.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  // Permission bits do not hold back the superuser, for whom access() still reports the folder as
  // writable. /sys is used then, because the kernel refuses new files there even to that user.
  if (::access(readOnly.c_str(), W_OK) == 0) readOnly = "/sys";
  for (const char* name : {"saved.evt", "saved.dmp"}) {
    SCOPED_TRACE(name);
    boxes_.clear();
    const std::string path = (readOnly / name).string();
    // The answer carries a full path, so the save fails on writing and not on a cancelled dialog.
    // The event must keep its old path afterwards, or a later plain save would go to the refused
    // place.
    Answer(path);
    Trigger("mnuFSaveCarAs");
    ASSERT_EQ(boxes_.size(), 1u) << Boxes();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(program_->Event()->Filepath(), event_);
  }
  // The folder's path is spelt out again because `readOnly` may by now be /sys. Write permission
  // is given back so that the test's folder can be cleaned up.
  fs::permissions(home_.File("read only"), fs::perms::owner_all, fs::perm_options::replace);
}

TEST_F(ResultsCommandsTest, TheShortcutsAreTheDesignedOnesAndNoKeyRunsTwoCommands) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  const std::pair<const char*, const char*> keys[] = {
      {"mnuFOpenCar", "Ctrl+O"},   {"mnuFSaveCar", "Ctrl+S"}, {"mnuFSaveCarAs", "Ctrl+Shift+S"},
      {"mnuFImport", "Ctrl+I"},    {"mnuFExport", "Ctrl+E"},  {"mnuFPrint", "Ctrl+P"},
      {"mnuExit", "Ctrl+Q"},       {"mnuEditCopy", "Ctrl+C"}, {"mnuGo", "Ctrl+G"},
      {"mnuGraph", "Ctrl+H"},      {"mnuTable", "Ctrl+T"},    {"mnuReport", "Ctrl+R"},
      {"mnuVChannels", "Ctrl+L"},  {"mnuHTopics", "F1"}};
  for (const auto& [entry, key] : keys) EXPECT_EQ(Main().Action(entry)->shortcut(), QKeySequence(key)) << entry;
  std::set<QString> seen;
  // The search goes through all descendants of the window. An action shared by menu and toolbar is
  // one object and counts once; two different actions with one key make the second insert fail.
  for (QAction* action : Main().findChildren<QAction*>()) {
    if (action->shortcut().isEmpty()) continue;
    EXPECT_TRUE(seen.insert(action->shortcut().toString()).second) << action->shortcut().toString().toStdString();
  }
}

TEST_F(ResultsCommandsTest, TheHostDialogHandsBackTheEventTheUserOpenedInModuleMode) {
  ASSERT_NO_FATAL_FAILURE(StartWithSample());
  // A second copy in another folder, so the two events differ in their path although their content
  // is the same.
  const std::string other = CopySample(home_.File("other/"));
  // Installs a handler that opens the other event inside the host dialog and then confirms or
  // cancels. `ok` is captured by copy, since the parameter ends with the call.
  const auto openAnd = [&](bool ok) {
    windows_->exec = [&, ok](QDialog& d) {
      auto* input = dynamic_cast<velmoraui::editors::frmInput*>(&d);
      if (input == nullptr) return 0;
      // Queued right before FileOpen, which takes it as the user's choice of file.
      Answer(other);
      input->FileOpen();
      if (ok) input->OkClicked();
      else input->reject();
      return d.result();
    };
  };
  // Cancel after opening: the event stays the one loaded.
  openAnd(false);
  Trigger("mnuEEvent");
  EXPECT_EQ(program_->Event()->Filepath(), event_);
  // OK: the opened event is the program's from now on, and the window shows it.
  openAnd(true);
  Trigger("mnuEEvent");
  EXPECT_TRUE(boxes_.empty()) << Boxes();
  EXPECT_EQ(program_->Event()->Filepath(), other);
  // These compare the event objects themselves, not their paths: program, engine and modules have
  // to share one event, or edits made in a module would not reach the run.
  EXPECT_EQ(program_->Engine().SimEvent(), program_->Event()) << "the engine runs what the user opened";
  EXPECT_EQ(program_->Modules().event, program_->Event().get());
}

}  // namespace
