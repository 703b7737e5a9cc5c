// Helpers of the program's tests: a host that records what the program asks of its windows, a fixture
// with its own settings store and engine folders, and a runner that starts the built program.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "control/SimControl.h"
#include "external/EngineServices.h"
#include "platform/MessageSink.h"
#include "shell/ResultsExporter.h"
#include "shell/ShellHost.h"
#include "shell/StartMain.h"

extern char** environ;

namespace ui_testing {

/// Records every request to the windows; message boxes answer `answer` (0: the style's default button).
class RecordingHost : public velmoraui::ShellHost {
public:
  struct Box {
    std::string prompt;
    int style = 0;
    std::string title;
  };
  std::vector<Box> boxes;
  std::vector<std::string> calls;  ///< the names of the calls, in order
  std::vector<std::string> statuses;
  std::vector<velmoraui::LapTimeReadout> readouts;
  std::vector<Box> notShown;  ///< reports and message boxes that were only logged (style 0)
  std::vector<std::pair<std::string, int32_t>> runLog;  ///< the run log's lines with their levels
  int answer = 0;
  int colourDepth = 32;
  bool declineRun = false;
  std::optional<velmoraui::WindowPlacement> placement;

  int ShowMessageBox(const std::string& prompt, int style, const std::string& title) override {
    boxes.push_back({prompt, style, title});
    calls.push_back("ShowMessageBox");
    return answer != 0 ? answer : static_cast<int>(platform::DefaultButton(style));
  }
  void CloseSplash() override { calls.push_back("CloseSplash"); }
  void MessageNotShown(const std::string& title, const std::string& text) override {
    notShown.push_back({text, 0, title});
  }
  void RunLogLine(const std::string& line, int32_t level) override { runLog.emplace_back(line, level); }
  int ScreenColourDepth() override { calls.push_back("ScreenColourDepth"); return colourDepth; }
  void ShowSplash(int32_t ms) override { calls.push_back("ShowSplash " + std::to_string(ms)); }
  void EnableEnergyMenu() override { calls.push_back("EnableEnergyMenu"); }
  void LoadMainWindow() override { calls.push_back("LoadMainWindow"); }
  void EnableAutoRunTimer() override { calls.push_back("EnableAutoRunTimer"); }
  void EventLoadedRefresh() override { calls.push_back("EventLoadedRefresh"); }
  void OpenRecentFile(int32_t i) override { calls.push_back("OpenRecentFile " + std::to_string(i)); }
  void SetHelpFile() override { calls.push_back("SetHelpFile"); }
  void WaitForSplash() override { calls.push_back("WaitForSplash"); }
  void ShowMainWindow() override { calls.push_back("ShowMainWindow"); }
  std::optional<velmoraui::WindowPlacement> MainWindowPlacement() override { return placement; }
  void ResetUI(bool) override { calls.push_back("ResetUI"); }
  void ResetStatusBar() override { calls.push_back("ResetStatusBar"); }
  void StatusMessage(const std::string& text) override { statuses.push_back(text); }
  void ClearRunLog() override { calls.push_back("ClearRunLog"); }
  void ShowLapTime(const velmoraui::LapTimeReadout& r) override { readouts.push_back(r); }
  bool DataValidityCheck(velmora::SimEvent&) override {
    calls.push_back("DataValidityCheck");
    return declineRun;
  }
  void EventOpening(bool opening) override { calls.push_back(opening ? "EventOpening on" : "EventOpening off"); }
  void EventFolderOpened(const std::string&) override { calls.push_back("EventFolderOpened"); }
  void ProgressShow() override { calls.push_back("ProgressShow"); }
  void ProgressUnload() override { calls.push_back("ProgressUnload"); }
  void ProgressDisplayProgress(double) override {}
  void ProgressDisplayStatus(const std::string& text) override { statuses.push_back(text); }
  void SweepDisplayRunStatus(const std::string& text) override { statuses.push_back("sweep: " + text); }

  bool Called(const std::string& name) const {
    for (const std::string& c : calls)
      if (c == name) return true;
    return false;
  }
};

/// Records every export and writes a small file where the engine would write its export.
class RecordingExporter : public velmoraui::ResultsExporter {
public:
  struct Call {
    std::string path;
    bool formatted = false;
    bool header = false;
    int32_t format = 0, base = 0;
    double step = 0;
    std::vector<int32_t> channels;  ///< the channels of an export of chosen channels, in order
  };
  explicit RecordingExporter(std::vector<Call>& calls) : calls_(calls) {}
  void ExportAll(const std::string& path, bool withHeader) override {
    calls_.push_back({path, false, withHeader, 0, 0, 0, {}});
    testing_support::WriteBytes(path, "exported");
  }
  void ExportAllFormatted(const std::string& path, int32_t format, int32_t base, double step) override {
    calls_.push_back({path, true, false, format, base, step, {}});
    testing_support::WriteBytes(path, "exported");
  }
  void ExportFormatted(const std::string& path, const platform::LongArray& channels, int32_t format, int32_t base,
                       double step) override {
    Call call{path, true, false, format, base, step, {}};
    for (int32_t i = channels.LBound(); i <= channels.UBound(); ++i) call.channels.push_back(channels(i));
    calls_.push_back(std::move(call));
    testing_support::WriteBytes(path, "exported");
  }

private:
  std::vector<Call>& calls_;
};

/// A fresh engine, settings store and engine base folder for every test.
class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override { std::filesystem::create_directories(home_.File("data")); }
  void TearDown() override { program_.reset(); }
  /// The program with its engine started (Init), its settings read from the (empty) store.
  velmoraui::StartMain& Started() {
    program_ = std::make_unique<velmoraui::StartMain>(host_);
    program_->Init();
    program_->AppSettingsGet();
    return *program_;
  }
  /// The text of the start-up log.
  std::string LogText() const {
    return testing_support::ReadBytes(program_->Engine().DiagnosticsFolder() + velmoraui::kStartupLogName);
  }

  testing_support::ScratchFolder home_;
  testing_support::EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  testing_support::EnvScope data_{"XDG_DATA_HOME", home_.File("data")};
  RecordingHost host_;
  std::unique_ptr<velmoraui::StartMain> program_;
};

/// The arguments as the start-up reads them: element 0 empty, the arguments from 1.
inline platform::Variant Arguments(const std::vector<std::string>& args) {
  std::vector<platform::Variant> items(1);
  for (const std::string& a : args) items.emplace_back(a);
  return platform::Variant(platform::VariantArray::FromVector(std::move(items), 0));
}

#ifdef VELMORA_UI_PROGRAM
/// How a run of the built program ended.
struct ProgramRun {
  int exitStatus = -1;  ///< the exit status, -1 when it did not exit normally
  std::string out;      ///< standard output
  std::string err;      ///< standard error
  std::string log;      ///< "log ui startup.txt"
};

/// Starts the built program with the arguments in a clean environment of its own (no display, no Qt
/// platform, settings and engine folders under `home`) and waits for it to end. `envChanges` change that
/// environment: "NAME=value" sets a variable, "NAME" alone removes it.
inline ProgramRun RunProgram(const std::string& home, const std::vector<std::string>& args,
                             const std::vector<std::string>& envChanges = {}) {
  const std::string program = VELMORA_UI_PROGRAM;
  std::filesystem::create_directories(home + "data");  // the engine's base folder lies under it
  std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "data",
                                  "XDG_CONFIG_HOME=" + home + "config", "VELMORA_SETTINGS_DIR=" + home + "settings",
                                  "LC_ALL=C", "PATH=/usr/bin:/bin"};
  for (const std::string& change : envChanges) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);

  const std::string outPath = home + "stdout.txt";
  const std::string errPath = home + "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ProgramRun run;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "could not start " << program;
    return run;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.out = testing_support::ReadBytes(outPath);
  run.err = testing_support::ReadBytes(errPath);
  run.log = testing_support::ReadBytes(home + "data/Brisken Design/Velmora/Diagnostics/" + velmoraui::kStartupLogName);
  return run;
}

#endif

/// Whether the lines appear in the text in this order.
inline ::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = text.find(line, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "\"" << line << "\" missing (or out of order) in:\n" << text;
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ui_testing
