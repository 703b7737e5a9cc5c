// The main window's tests' shared part: the offscreen application with Liberation Sans pinned, a copy of
// the sample event, the recent-files list written ahead of a start, and a fixture that builds the windowed
// program on a scratch home with the test's window services, records every message box and command, and
// leaves pictures in mainwindow-pictures/ of the build tree.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenApplication.h"
#include "TestSupport.h"
#include "mainwindow/WindowedHost.h"
#include "mainwindow/frmMain.h"
#include "platform/MessageSink.h"
#include "shell/CMRUFileList.h"
#include "shell/StartMain.h"
#include "shell/widgets/ShellWindows.h"

namespace mainwindow_testing {

inline QApplication& App() { return testing_support::LiberationSansApplication(); }

/// A menu the recent-files list can write itself into without a window.
class NoMenu final : public velmoraui::MruMenu {
public:
  void CreateItem(int32_t, bool) override {}
  void ShowItem(int32_t, const std::string&, const std::string&) override {}
};

/// Copies the sample event's folder into `folder`; the event file's path.
inline std::string CopySample(const std::string& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  fs::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", folder,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return (fs::path(folder) / "sample.evt").string();
}

/// Writes `path` into the recent-files list the program reads at start-up.
inline void RememberRecent(const std::string& path) {
  NoMenu menu;
  velmoraui::CMRUFileList list;
  list.Initialise(menu, 8, true, std::string());
  list.AddFile(path);
  list.ListWrite();
}

/// The windowed program over a scratch home, its window services a `Services` the test scripts
/// (`windows_`). Message boxes are recorded and answered with `answer_` (0: the box's default button);
/// commands are recorded, and swallowed when `swallow_` is set (the log is never opened in another program).
template <class Services>
class MainWindowFixture : public ::testing::Test {
protected:
  struct Box {
    std::string prompt;
    int style = 0;
  };

  void SetUp() override {
    App();
    std::filesystem::create_directories(home_.File("data"));
    host_ = std::make_unique<velmoraui::WindowedHost>();
    program_ = std::make_unique<velmoraui::StartMain>(*host_);
    auto windows = std::make_unique<Services>();
    windows_ = windows.get();
    ASSERT_TRUE(host_->SetServices(std::move(windows)));
    host_->SetProgram(*program_);
    host_->SetColourDepth([this] { return depth_; });
    host_->Windows().SetMessageBoxShower([this](QWidget*, const std::string& prompt, int style, const std::string&) {
      boxes_.push_back({prompt, style});
      return answer_ != 0 ? answer_ : static_cast<int>(platform::DefaultButton(style));
    });
    host_->Main()->Registry().SetHook([this](const std::string& name) {
      commands_.push_back(name);
      return swallow_ || name == "mnuShowLog";
    });
  }
  void TearDown() override {
    splashCloser_.reset();
    host_->Release();
    program_.reset();
    host_.reset();
  }

  /// Closes the splash soon after it shows (its own timer would take 3 s), calling `atSplash` first.
  void CloseSplashSoon(std::function<void()> atSplash = {}) {
    splashCloser_ = std::make_unique<QTimer>();
    splashCloser_->setSingleShot(true);
    QObject::connect(splashCloser_.get(), &QTimer::timeout, [this, atSplash] {
      if (atSplash) atSplash();
      host_->Windows().CloseSplash();
    });
    splashCloser_->start(20);
  }
  velmoraui::frmMain& Main() const { return *host_->Main(); }

  /// Runs a menu entry as the user does: its action, which must be enabled.
  void Trigger(const std::string& entry) {
    QAction* action = Main().Action(entry);
    ASSERT_NE(action, nullptr) << entry;
    ASSERT_TRUE(action->isEnabled()) << entry;
    action->trigger();
  }
  /// Lets the window's messages run until the run Go started has ended (Go returns while it runs).
  void WaitForRunEnd() {
    QElapsedTimer clock;
    clock.start();
    while (program_->App().Running && clock.elapsed() < 60000)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(program_->App().Running) << "the run did not end";
  }
  std::string Boxes() const {
    std::string all;
    for (const Box& b : boxes_) all += "[" + b.prompt + "] ";
    return all;
  }
  /// Saves the widget's picture as `<name>.png` in mainwindow-pictures/ of the build tree.
  void Picture(QWidget& widget, const std::string& name) {
    const QString folder = QString::fromUtf8(VELMORA_MAINWINDOW_PICTURES_DIR);
    QDir().mkpath(folder);
    QApplication::processEvents();
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
  }

  testing_support::ScratchFolder home_;
  testing_support::EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  testing_support::EnvScope data_{"XDG_DATA_HOME", home_.File("data")};
  std::unique_ptr<velmoraui::WindowedHost> host_;
  std::unique_ptr<velmoraui::StartMain> program_;
  Services* windows_ = nullptr;
  std::vector<Box> boxes_;
  std::vector<std::string> commands_;
  int answer_ = 0;
  int depth_ = 32;
  bool swallow_ = false;
  std::unique_ptr<QTimer> splashCloser_;
};

}  // namespace mainwindow_testing
