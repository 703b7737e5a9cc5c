// Helpers of the sweep dialogs' tests: the offscreen application with Liberation Sans pinned, services that
// record what a dialog asked (boxes, file and folder choosers, help, beeps) and answer as the test says, a
// program with the sample event open in a folder of the test's own, and the pictures left in the build tree.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../UiTestSupport.h"
#include "../../support/TextFit.h"
#include "../SweepTestSupport.h"
#include "OffscreenApplication.h"
#include "TestSupport.h"
#include "results/COutputChannels.h"
#include "shell/widgets/WindowServices.h"
#include "sweeps/core/SweepParams.h"
#include "sweeps/dialogs/SweepDialogServices.h"

namespace sweep_dialog_testing {

inline QApplication& App() {
  static QApplication* app = [] {
    QApplication* a = &testing_support::OffscreenApplication();
    QString family = "Liberation Sans";
    const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
      family = QFontDatabase::applicationFontFamilies(id).front();
    QApplication::setFont(QFont(family, 9));
    return a;
  }();
  return *app;
}

struct Box {
  std::string prompt;
  int style = 0;
};
struct FileAsked {
  bool save = false;
  std::string filter;
  std::string folder;
};

/// Services that record every question and answer from the test's scripts.
class FakeServices : public velmoraui::SweepDialogServices {
public:
  explicit FakeServices(std::function<std::string()> projectFolder)
      : SweepDialogServices(windows_, nullptr, std::move(projectFolder)) {}

  std::vector<Box> boxes;
  std::deque<int> boxAnswers;  ///< buttons answered in turn (none left: 1, OK)
  std::vector<FileAsked> files;
  std::deque<std::optional<std::string>> fileAnswers;  ///< none: cancelled
  std::vector<std::string> folderTitles;
  std::deque<std::optional<std::string>> folderAnswers;
  std::vector<int32_t> help;
  int beeps = 0;
  /// What a modal dialog does in place of the user (none: rejected at once); the dialogs shown, in order.
  std::deque<std::function<int(QDialog&)>> exec;
  std::vector<std::string> shown;

  int MessageShow(QWidget*, const std::string& prompt, int style, const std::string&) override {
    boxes.push_back({prompt, style});
    if (boxAnswers.empty()) return 1;
    const int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> ChooseFile(QWidget*, bool save, const std::string& filter,
                                        const std::string& folder) override {
    files.push_back({save, filter, folder});
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
  bool BrowseForFolder(QWidget*, const std::string& title, std::string& folder) override {
    folderTitles.push_back(title);
    if (folderAnswers.empty() || !folderAnswers.front()) {
      if (!folderAnswers.empty()) folderAnswers.pop_front();
      return false;
    }
    folder = *folderAnswers.front();
    folderAnswers.pop_front();
    return true;
  }
  void HelpContextShow(QWidget*, int32_t context) override { help.push_back(context); }
  void Beep() override { ++beeps; }
  int ExecDialog(QDialog& dialog) override {
    shown.push_back(dialog.objectName().toStdString());
    if (exec.empty()) return QDialog::Rejected;
    auto script = std::move(exec.front());
    exec.pop_front();
    dialog.show();
    QApplication::processEvents();
    const int result = script(dialog);
    if (dialog.isVisible()) dialog.hide();
    return dialog.result() == QDialog::Accepted ? QDialog::Accepted : result;
  }
  /// The prompts shown so far, and forgets them.
  std::vector<std::string> TakePrompts() {
    std::vector<std::string> out;
    for (const Box& b : boxes) out.push_back(b.prompt);
    boxes.clear();
    return out;
  }

private:
  velmoraui::WindowServices windows_;
};

/// The program started, the sample event copied into a folder of the test's own and opened, the channel
/// catalogue built over the engine, a settings store of the test's own and recording services.
class SweepDialogTest : public sweep_testing::SampleEventTest {
protected:
  void SetUp() override {
    App();
    ASSERT_NO_FATAL_FAILURE(SampleEventTest::SetUp());
    services_ = std::make_unique<FakeServices>([this] { return program_->Engine().ProjectFolder(); });
  }
  void TearDown() override {
    services_.reset();
    channels_.reset();
    ProgramTest::TearDown();
  }
  velmoraui::CSweepParams& Params() { return program_->SweepParams(); }
  std::string ProjectFolder() const { return services_->ProjectFolder(); }

  std::unique_ptr<FakeServices> services_;
};

/// Saves the dialog's picture as `<name>.png` in the build tree's sweep-pictures folder; the path.
inline std::string SavePicture(QWidget& window, const std::string& name) {
  const QString folder = QString::fromUtf8(VELMORA_SWEEP_PICTURES_DIR);
  QDir().mkpath(folder);
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  window.show();
  if (window.layout() != nullptr) window.layout()->activate();
  QApplication::processEvents();
  EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
  return path.toStdString();
}

/// Makes the dialog at the desktop's font and at 125 %, expecting every text on every page to fit; the
/// pictures are `<name>-100-<n>.png` and `<name>-125-<n>.png` in the sweep-pictures folder.
inline void ExpectTextsFit(const std::function<std::unique_ptr<QWidget>()>& make, const std::string& name) {
  ui_testing::ExpectTextsFitAtDesktopSizes(make, name, [](QWidget& w, const std::string& picture) {
    SavePicture(w, picture);
  });
}

/// Replaces a box's text as typed by the user, one key at a time.
inline void Type(QLineEdit& box, const QString& text) {
  box.setFocus();
  box.selectAll();
  QTest::keyClick(&box, Qt::Key_Delete);
  QTest::keyClicks(&box, text);
}

inline std::string Text(const QLineEdit& box) { return box.text().toStdString(); }

}  // namespace sweep_dialog_testing
