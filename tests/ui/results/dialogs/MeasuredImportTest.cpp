// The measured-data import: the four steps, imports only on "&Import", Enter and the file and format dialogs,
// the overlay import as the program hands it in (a fake here), "imported" set only by its true answer, the
// messages, the closing question, the settings and paths that are no regular file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <fstream>

#include "DialogTestSupport.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/MessageSink.h"
#include "platform/Settings.h"
#include "results/MeasuredImport.h"
#include "results/dialogs/frmImport.h"
#include "results/dialogs/frmImportFormat.h"
#include "shell/AppSetting.h"
#include "shell/widgets/DataGridView.h"
#include "utilities/CImportColumnData.h"

namespace {

using velmoraui::frmImport;
namespace measured = velmoraui::measured;

// Message box answers that tests queue in services_.boxAnswers before an action that asks a
// question.
constexpr int kYes = 6, kNo = 7;

// Declaration order matters here: dialog_ comes last because it is built from units_ and services_
// and its two callbacks read settings_ and the overlay members. Members are destroyed in reverse,
// so the dialog goes before everything it refers to.
class MeasuredImportTest : public ::testing::Test {
protected:
  MeasuredImportTest() {
    bku::CImportColumnData format;
    format.SetHeaderRow(1);
    format.SetFirstValueRow(2);
    format.SetDelimiter("\t");
    format.SettingsWriteToRegistry();
    good_ = Write("logged.asc", "Lap Distance\tSpeed\n0\t10\n5\t11\n10\t12\n");
  }
  // Binary mode keeps each "\n" a single byte. The stream is a temporary, so the file is closed
  // and complete before the path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = settings_.scratch_.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  /// Shows the dialog and runs `act` while it is shown; answers the dialog's result.
  int ShowWith(const std::function<void(frmImport&)>& act) {
    // This hook takes the place of the modal loop for every dialog run through windows_, so the
    // cast tells the import dialog from the format dialog it may open. It keeps only a reference
    // to act, which is good until ShowWith returns; each call therefore sets the hook anew.
    windows_.exec = [&act](QDialog& d) {
      if (auto* import = qobject_cast<frmImport*>(&d)) {
        act(*import);
        return d.result();
      }
      return static_cast<int>(QDialog::Rejected);  // the format dialog, closed at once
    };
    return dialog_.ShowModal();
  }

  QApplication& app_ = dialog_testing::App();
  dialog_testing::SettingsScope settings_;
  velmora::UnitsConverter units_;
  dialog_testing::FakeWindows windows_;
  dialog_testing::FakeServices services_{windows_};
  // One path for each call of the fake overlay import. Calls that throw are recorded too, because
  // the path is stored before the error is raised.
  std::vector<std::string> overlayCalls_;
  std::string lapDistanceSeen_;
  bool overlayAnswer_ = true;
  std::string overlayStatus_;
  bool overlayThrows_ = false;
  std::string good_;
  frmImport dialog_{units_, [this] { return settings_.scratch_.Path(); },
                    [this](const std::string& path, std::string& status) {
                      overlayCalls_.push_back(path);
                      // The overlay import reads the lap-distance column's name from the store.
                      lapDistanceSeen_ = platform::GetSetting(velmoraui::kSettingsApplication, measured::kSection,
                                                              measured::kKeyLapDistance, "");
                      // The throw comes before status is written, so the text a test then sees can
                      // only come from the error's description.
                      if (overlayThrows_) platform::Raise(9, "StartMain.ImportOverlayData", "Subscript out of range");
                      status = overlayStatus_;
                      return overlayAnswer_;
                    },
                    services_};
};

TEST_F(MeasuredImportTest, ImportsOnTheButtonNotWhileAPathIsTyped) {
  // Stored before the dialog is shown, because showing it is what brings the saved path into the
  // file box.
  measured::WriteSettings({good_, "Lap Distance"});
  ShowWith([&](frmImport& d) {
    // The stored name shows, nothing is imported yet.
    EXPECT_EQ(d.FileBox()->text().toStdString(), good_);
    EXPECT_EQ(d.UnitsLabel()->text().toStdString(), units_.UnitsName(velmora::eUCDistance));
    EXPECT_TRUE(overlayCalls_.empty());
    dialog_testing::Type(*d.FileBox(), QString::fromStdString(good_));
    EXPECT_TRUE(overlayCalls_.empty());
    dialog_testing::Type(*d.LapDistanceBox(), "Lap Distance");
    QTest::mouseClick(d.ImportButton(), Qt::LeftButton);
    // An ASSERT in this lambda leaves only the lambda, not the test; the checks after ShowWith
    // still run.
    ASSERT_EQ(overlayCalls_, std::vector<std::string>{good_});
    // The fake read this name from the store during its call, which proves that the dialog saves
    // the typed column name before it starts the overlay import.
    EXPECT_EQ(lapDistanceSeen_, "Lap Distance");
    EXPECT_TRUE(d.Imported());
    // Three lines of values stand below two heading rows. Row 1 holds the names from the file's
    // header line, so column 2 is "Speed", and column 0 holds the line numbers.
    EXPECT_EQ(d.Grid()->Rows(), 3 + 2);
    EXPECT_EQ(d.Grid()->Text(1, 2), "Speed");
    EXPECT_EQ(d.Grid()->Text(2, 0), "2") << "the first values stand on line 2";
    EXPECT_EQ(d.Grid()->CornerText(), "Row\n1");
    EXPECT_TRUE(services_.boxes.empty());
    // Enter imports too (the default button).
    dialog_testing::ShowNow(d);
    QTest::keyClick(d.FileBox(), Qt::Key_Return);
    EXPECT_EQ(overlayCalls_.size(), 2u);
    dialog_testing::SavePicture(d, "frmImport");
    QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(services_.boxes.empty());  // imported: no question
  // Shown again after a success and closed without a new attempt: no question either.
  ShowWith([&](frmImport& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  EXPECT_TRUE(services_.boxes.empty());
}

TEST_F(MeasuredImportTest, EveryTextFitsAtTheDesktopFontAndAt125Percent) {
  // The helper gets a function that makes the dialog and hands over ownership, so the fixture's
  // own dialog_ cannot serve here.
  dialog_testing::ExpectTextsFit(
      [this] {
        return std::unique_ptr<QWidget>(std::make_unique<frmImport>(
            units_, [] { return std::string("/home/engineer/velmora/single-seater/"); },
            [](const std::string&, std::string&) { return true; }, services_));
      },
      "frmImport-fit");
}

TEST_F(MeasuredImportTest, ImportedOnlyWhenTheOverlayImportAnswersTrue) {
  overlayAnswer_ = false;
  overlayStatus_ = "The lap distance column \"Lap Distance\" was not found";
  ShowWith([&](frmImport& d) {
    // setText and a direct Import() bypass typing and clicking; this test is about the outcome of
    // an import, not about what starts it.
    d.FileBox()->setText(QString::fromStdString(good_));
    d.Import();
    EXPECT_FALSE(d.Imported());
    ASSERT_EQ(services_.boxes.size(), 1u);
    EXPECT_EQ(services_.boxes[0].prompt, overlayStatus_);
    EXPECT_EQ(services_.boxes[0].style, platform::mb::kExclamation);
    // Closing asks; No keeps the dialog open with the settings already written.
    d.LapDistanceBox()->setText("Dist");
    dialog_testing::ShowNow(d);
    // The answer must be queued before the click, since the question is asked and answered while
    // the click is handled.
    services_.boxAnswers = {kNo};
    QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
    // One box from the failed import and one from closing.
    ASSERT_EQ(services_.boxes.size(), 2u);
    EXPECT_EQ(services_.boxes[1].prompt, "You have not successfully imported data (Step 4). Close anyway?");
    EXPECT_EQ(services_.boxes[1].style, platform::mb::kYesNo | platform::mb::kQuestion);
    EXPECT_TRUE(d.isVisible());
    // The column name was changed after the import attempt, so finding "Dist" in the store shows
    // that closing itself writes the settings, even when the answer is No.
    EXPECT_EQ(measured::ReadSettings().lapDistance, "Dist");
    EXPECT_EQ(measured::ReadSettings().fileName, good_);
    // A success followed by a failed attempt asks again.
    overlayAnswer_ = true;
    d.Import();
    EXPECT_TRUE(d.Imported());
    overlayAnswer_ = false;
    // With no status text from the overlay import the dialog has to fall back on its own general
    // message, checked below.
    overlayStatus_.clear();
    d.Import();
    EXPECT_FALSE(d.Imported());
    EXPECT_EQ(services_.boxes.back().prompt, "The measured data were not imported.");
    services_.boxAnswers = {kYes};
    QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  });
  // The last box is the closing question, so nothing more was told after the Yes.
  EXPECT_EQ(services_.boxes.back().prompt, measured::kCloseQuestion);
}

TEST_F(MeasuredImportTest, AFileThatCannotBeImportedIsToldAndNeverReachesTheOverlayImport) {
  ::mkfifo(settings_.scratch_.File("pipe").c_str(), 0600);
  const std::string cases[] = {settings_.scratch_.File("pipe"), "/dev/zero", settings_.scratch_.Path(),
                               settings_.scratch_.File("missing.asc"), Write("bad.asc", "Lap Distance\tSpeed\n")};
  ShowWith([&](frmImport& d) {
    for (const std::string& path : cases) {
      // Cleared for each path, so that boxes[0] below belongs to this attempt and exactly one
      // message per attempt is proved.
      services_.boxes.clear();
      d.FileBox()->setText(QString::fromStdString(path));
      d.Import();
      EXPECT_FALSE(d.Imported()) << path;
      ASSERT_EQ(services_.boxes.size(), 1u) << path;
      EXPECT_NE(services_.boxes[0].prompt.find(path), std::string::npos) << services_.boxes[0].prompt;
    }
    EXPECT_TRUE(overlayCalls_.empty());
    // An unexpected error of the overlay import is told with its description.
    overlayThrows_ = true;
    services_.boxes.clear();
    d.FileBox()->setText(QString::fromStdString(good_));
    d.Import();
    ASSERT_EQ(services_.boxes.size(), 1u);
    EXPECT_EQ(services_.boxes[0].prompt, measured::ImportErrorText("Subscript out of range"));
    EXPECT_FALSE(d.Imported());
    // The last attempt failed, so rejecting the dialog asks the closing question and needs an
    // answer.
    services_.boxAnswers = {kYes};
    d.reject();
  });
}

TEST_F(MeasuredImportTest, TheFileAndFormatDialogsImportAndTheFileDialogStartsInTheProjectFolder) {
  ShowWith([&](frmImport& d) {
    d.FileBox()->setText("logged.asc");  // no folder part
    // An empty optional stands for a cancelled file dialog.
    windows_.fileAnswers = {std::nullopt};
    QTest::mouseClick(d.BrowseButton(), Qt::LeftButton);
    ASSERT_EQ(windows_.fileRequests.size(), 1u);
    EXPECT_EQ(windows_.fileRequests[0].folder, settings_.scratch_.Path());
    EXPECT_EQ(windows_.fileRequests[0].filter, measured::kFileFilter);
    EXPECT_TRUE(overlayCalls_.empty());  // cancelled: nothing
    windows_.fileAnswers = {good_};
    QTest::mouseClick(d.BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(windows_.fileRequests[1].folder, settings_.scratch_.Path());
    EXPECT_EQ(d.FileBox()->text().toStdString(), good_);
    EXPECT_EQ(d.FileBox()->cursorPosition(), d.FileBox()->text().size());
    // Choosing a file imports at once; the import button was not pressed in this test.
    EXPECT_EQ(overlayCalls_.size(), 1u);
    // Leaving the format dialog always imports again, with the format it saved.
    const int before = windows_.execCount;
    QTest::mouseClick(d.FormatButton(), Qt::LeftButton);
    EXPECT_EQ(windows_.execCount, before + 1);
    EXPECT_EQ(overlayCalls_.size(), 2u);
    QTest::mouseClick(d.HelpButton(), Qt::LeftButton);
    EXPECT_EQ(windows_.helpIds, std::vector<int32_t>{1223});
    // The last import succeeded, so this closes without a question and no answer is queued.
    d.reject();
  });
}

TEST(MeasuredImportLogic, TheBrowseFolderIsTheBoxsFolderElseTheProjects) {
  // The folder keeps its closing slash, and a bare file name or an empty box falls back to the
  // project's folder.
  EXPECT_EQ(measured::BrowseFolder("/data/logs/a.asc", "/p/"), "/data/logs/");
  EXPECT_EQ(measured::BrowseFolder("a.asc", "/p/"), "/p/");
  EXPECT_EQ(measured::BrowseFolder("", "/p/"), "/p/");
}

}  // namespace
