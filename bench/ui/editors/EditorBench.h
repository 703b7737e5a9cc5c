// What the editors' benchmarks share: a program host that answers Yes and shows nothing, a clipboard of
// its own, and an editor environment over them with engine services of their own.
#pragma once

#include <optional>
#include <string>

#include "OffscreenApplication.h"
#include "editors/framework/EditorEnvironment.h"
#include "external/EngineServices.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"
#include "shell/ShellHost.h"
#include "shell/widgets/WindowServices.h"

namespace editor_bench {

/// Answers Yes to every message box and shows nothing else.
class YesHost : public velmoraui::ShellHost {
public:
  // 6 is the Yes answer; it comes back at once with no box opened, so a benchmark never stops to
  // wait for a click.
  int ShowMessageBox(const std::string&, int, const std::string&) override { return 6; }
  void CloseSplash() override {}
  void MessageNotShown(const std::string&, const std::string&) override {}
  void RunLogLine(const std::string&, int32_t) override {}
  int ScreenColourDepth() override { return 32; }
  void ShowSplash(int32_t) override {}
  void EnableEnergyMenu() override {}
  void LoadMainWindow() override {}
  void EnableAutoRunTimer() override {}
  void EventLoadedRefresh() override {}
  void OpenRecentFile(int32_t) override {}
  void SetHelpFile() override {}
  void WaitForSplash() override {}
  void ShowMainWindow() override {}
  std::optional<velmoraui::WindowPlacement> MainWindowPlacement() override { return std::nullopt; }
  void ResetUI(bool) override {}
  void ResetStatusBar() override {}
  void StatusMessage(const std::string&) override {}
  void ClearRunLog() override {}
  void ShowLapTime(const velmoraui::LapTimeReadout&) override {}
  bool DataValidityCheck(velmora::SimEvent&) override { return false; }
  void EventOpening(bool) override {}
  void EventFolderOpened(const std::string&) override {}
  void ProgressShow() override {}
  void ProgressUnload() override {}
  void ProgressDisplayProgress(double) override {}
  void ProgressDisplayStatus(const std::string&) override {}
  void SweepDisplayRunStatus(const std::string&) override {}
};

// Keeps the clipboard in a plain string, so a copy or paste made through these services neither
// reads nor changes the desktop's clipboard.
class FixedClipboard : public velmoraui::WindowServices {
public:
  // Public so that a benchmark can place the text to paste directly, as the grid's paste benchmark
  // does before its loop.
  std::string text;
  std::string ClipboardText() override { return text; }
  void SetClipboardText(const std::string& t) override { text = t; }
};

// The member order matters: messages is built from app and host, and env from messages, app,
// windows and engine, so each must be declared after what it uses. Destruction runs the other way,
// env first.
struct Bench {
  // The project folder callback returns an empty path; a benchmark that needs files replaces
  // env.projectFolder and also calls engine.SetProjectFolder, as the aero offset one does. The
  // application call runs after the members are constructed, so create widgets only once a Bench
  // exists.
  Bench() : messages(app, host), env{messages, app, windows, engine, [] { return std::string(); }, {}, {}, {}, {}, {}} { testing_support::OffscreenApplication(); }
  YesHost host;
  velmoraui::AppSetting app;
  velmoraui::MMessage messages;
  FixedClipboard windows;
  velmora::EngineServices engine;
  velmoraui::editors::EditorEnvironment env;
};

}  // namespace editor_bench
