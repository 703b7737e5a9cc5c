// Helpers of the editor tests: the Qt application on the offscreen platform, choosers that answer from
// a script, and a fixture with a fresh engine, a recording host, the program's settings record and an
// editor environment over them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "OffscreenApplication.h"
#include "TestSupport.h"
#include "editors/framework/EditorEnvironment.h"
#include "external/EngineServices.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"
#include "shell/widgets/WindowServices.h"

namespace editor_testing {

/// Whether `text` shows `value` as the editors show a number of six significant digits: it reads as a
/// number within half a unit of the value's sixth significant digit (of its last whole digit, where the
/// whole part holds more), and holds no more significant digits than that.
inline ::testing::AssertionResult ShowsToSixDigits(const QString& text, double value) {
  bool read = false;
  const double shown = text.toDouble(&read);
  if (!read) return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" is not a number";
  const int wholeDigits = std::fabs(value) >= 1 ? static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1 : 0;
  const int last = std::max(wholeDigits, 6) - wholeDigits;  // the decimal place of the last digit kept
  const double tolerance = 0.5 * std::pow(10.0, -(value != 0 && wholeDigits == 0
                                                       ? 5 - static_cast<int>(std::floor(std::log10(std::fabs(value))))
                                                       : last));
  QString digits = text;
  digits.remove('-').remove('.');
  while (digits.startsWith('0') && digits.size() > 1) digits.remove(0, 1);
  if (std::fabs(shown - value) > tolerance * (1 + 1e-9) || digits.size() > std::max(wholeDigits, 6))
    return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" for " << value;
  return ::testing::AssertionSuccess();
}

/// The one Qt application of a test program, on the offscreen platform.
inline QApplication& App() { return testing_support::OffscreenApplication(); }

/// Choosers that answer from a script and record what they were asked.
class ScriptedWindows : public velmoraui::WindowServices {
public:
  std::deque<std::optional<std::string>> fileAnswers;  ///< next file dialog answers (none: cancel)
  std::vector<velmoraui::FileDialogRequest> fileRequests;
  std::deque<bool> warnAnswers;  ///< next frmWarn answers (default: No)
  std::vector<std::string> warnReports;
  std::vector<int32_t> helpIds;
  std::string clipboard;
  /// Drives a modal dialog in place of the user; answers its result (default: rejected).
  std::function<int(QDialog&)> onDialog;
  int dialogs = 0;

  std::optional<std::string> FileNameDialog(QWidget*, const velmoraui::FileDialogRequest& request) override {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
  bool WarnDialog(QWidget*, const std::string&, const std::string&, const std::string& report) override {
    warnReports.push_back(report);
    if (warnAnswers.empty()) return false;
    const bool answer = warnAnswers.front();
    warnAnswers.pop_front();
    return answer;
  }
  void HelpContextShow(QWidget*, int32_t id) override { helpIds.push_back(id); }
  std::string ClipboardText() override { return clipboard; }
  void SetClipboardText(const std::string& text) override { clipboard = text; }
  int ExecDialog(QDialog& dialog) override {
    ++dialogs;
    return onDialog ? onDialog(dialog) : QDialog::Rejected;
  }
};

/// A fresh engine with a scratch project folder, and an editor environment over recording parts.
class EditorTest : public ::testing::Test {
protected:
  EditorTest() : messages_(app_, host_), env_{messages_, app_, windows_, engine_, {}, {}, {}, {}, {}, {}} {
    App();
    engine_.SetProjectFolder(scratch_.Path());
    settings_ = std::make_unique<testing_support::EnvScope>("VELMORA_SETTINGS_DIR", scratch_.File("settings"));
    env_.projectFolder = [this] { return scratch_.Path(); };
    env_.resetUI = [this](bool) { ++resets_; };
    app_.AppMode = 4;
  }
  /// The prompts of the message boxes shown so far.
  std::vector<std::string> Prompts() const {
    std::vector<std::string> prompts;
    for (const auto& box : host_.boxes) prompts.push_back(box.prompt);
    return prompts;
  }
  /// Whether a message box's prompt contained the text.
  bool Shown(const std::string& text) const {
    for (const auto& box : host_.boxes)
      if (box.prompt.find(text) != std::string::npos) return true;
    return false;
  }

  testing_support::ScratchFolder scratch_;
  velmora::EngineServices engine_;  ///< the editors' engine services, before anything that keeps their address
  std::unique_ptr<testing_support::EnvScope> settings_;
  ui_testing::RecordingHost host_;
  velmoraui::AppSetting app_;
  velmoraui::MMessage messages_;
  ScriptedWindows windows_;
  velmoraui::editors::EditorEnvironment env_;
  int resets_ = 0;
};

}  // namespace editor_testing
