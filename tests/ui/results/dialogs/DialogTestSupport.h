// Helpers of the results dialogs' tests: the offscreen application with Liberation Sans pinned, services that
// record what a dialog asked (boxes, reports, colours, beeps, help, file dialogs, modal showing) and answer
// as the test says, a settings store of the test's own and the pictures left in the build tree.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../support/TextFit.h"
#include "../GraphTestSupport.h"
#include "TestSupport.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "shell/widgets/WindowServices.h"

namespace dialog_testing {

struct Box {
  std::string prompt;
  int style = 0;
  std::string title;
};
struct ReportSeen {
  std::string source;
  std::string condition;
  int32_t severity = 0;
};

class FakeWindows : public velmoraui::WindowServices {
public:
  std::vector<int32_t> helpIds;
  std::vector<velmoraui::FileDialogRequest> fileRequests;
  std::deque<std::optional<std::string>> fileAnswers;  ///< none: cancelled
  /// What a modal dialog does in place of the user (none: reject at once).
  std::function<int(QDialog&)> exec;
  int execCount = 0;

  void HelpContextShow(QWidget*, int32_t id) override { helpIds.push_back(id); }
  std::optional<std::string> FileNameDialog(QWidget*, const velmoraui::FileDialogRequest& request) override {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
  std::optional<velmoraui::FileDialogChoice> ChooseFile(QWidget* owner,
                                                        const velmoraui::FileDialogRequest& request) override {
    auto path = FileNameDialog(owner, request);
    if (!path) return std::nullopt;
    return velmoraui::FileDialogChoice{*path, 1};
  }
  int ExecDialog(QDialog& dialog) override {
    ++execCount;
    return exec ? exec(dialog) : QDialog::Rejected;
  }
};

class FakeServices : public velmoraui::ResultsDialogServices {
public:
  explicit FakeServices(FakeWindows& windows) : ResultsDialogServices(windows) {}
  std::vector<Box> boxes;
  std::deque<int> boxAnswers;  ///< buttons answered in turn (none left: 1, OK)
  std::vector<ReportSeen> reports;
  std::deque<std::optional<int32_t>> colours;
  std::vector<int32_t> colourInitial;
  int beeps = 0;

  int MessageShow(QWidget*, const std::string& prompt, int style, const std::string& title) override {
    boxes.push_back({prompt, style, title});
    if (boxAnswers.empty()) return 1;
    const int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
  }
  void Report(QWidget*, const std::string& source, const std::string& condition, int32_t severity) override {
    reports.push_back({source, condition, severity});
  }
  std::optional<int32_t> ChooseColour(QWidget*, int32_t initial) override {
    colourInitial.push_back(initial);
    if (colours.empty()) return std::nullopt;
    auto c = colours.front();
    colours.pop_front();
    return c;
  }
  void Beep() override { ++beeps; }
};

inline QApplication& App() { return results_testing::TestApplication(); }

/// Saves the dialog's picture as `<name>.png` in the build tree's dialog-pictures folder; the path.
inline std::string SavePicture(QWidget& window, const std::string& name) {
  const QString folder = QString::fromUtf8(VELMORA_DIALOG_PICTURES_DIR);
  QDir().mkpath(folder);
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  window.ensurePolished();
  QApplication::processEvents();
  if (window.layout() != nullptr) window.layout()->activate();
  EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
  return path.toStdString();
}

/// Makes the dialog at the desktop's font and at 125 %, expecting every text on every page to fit; the
/// pictures are `<name>-100-<n>.png` and `<name>-125-<n>.png` in the dialog-pictures folder.
inline void ExpectTextsFit(const std::function<std::unique_ptr<QWidget>()>& make, const std::string& name) {
  ui_testing::ExpectTextsFitAtDesktopSizes(make, name, [](QWidget& w, const std::string& picture) {
    SavePicture(w, picture);
  });
}

inline void ShowNow(QWidget& window) {
  window.show();
  if (window.layout() != nullptr) window.layout()->activate();
  QApplication::processEvents();
}

/// Replaces a box's text as typed by the user, one key at a time.
inline void Type(QLineEdit& box, const QString& text) {
  box.setFocus();
  box.selectAll();
  QTest::keyClick(&box, Qt::Key_Delete);
  QTest::keyClicks(&box, text);
}

/// A settings store of the test's own.
class SettingsScope {
public:
  SettingsScope() : env_("VELMORA_SETTINGS_DIR", scratch_.File("settings")) {}
  testing_support::ScratchFolder scratch_;

private:
  testing_support::EnvScope env_;
};

}  // namespace dialog_testing
