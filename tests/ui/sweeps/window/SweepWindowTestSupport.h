// Helpers of the sweep window's tests: the program with the sample event, and a sweep window whose
// message boxes, file dialogs, setup dialogs, graph and runs are answered by the test. A run does not
// start the engine: it answers good data and a lap time of its own, so that a sweep of many runs is quick.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPixmap>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../UiTestSupport.h"
#include "OffscreenApplication.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "platform/MessageSink.h"
#include "results/COutputChannels.h"
#include "session/StartMain.h"
#include "sweeps/core/SweepProgram.h"
#include "sweeps/window/frmSweep.h"

namespace sweep_testing {

namespace fs = std::filesystem;

inline QApplication& App() {
  QApplication& app = testing_support::OffscreenApplication();
  static const bool pinned = [] {
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"})
      QFontDatabase::addApplicationFont(QString("/usr/share/fonts/truetype/liberation2/") + file);
    QApplication::setFont(QFont("Liberation Sans", 9));
    return true;
  }();
  (void)pinned;
  return app;
}

/// Saves a picture of the widget as `<name>.png` in the pictures folder; the path.
inline std::string SavePicture(QWidget& widget, const std::string& name) {
  const QString folder = QString::fromUtf8(VELMORA_SWEEP_PICTURES_DIR);
  QDir().mkpath(folder);
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  QApplication::processEvents();
  const QPixmap picture = widget.grab();
  EXPECT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(path)) << path.toStdString();
  return path.toStdString();
}

struct Box {
  std::string prompt;
  int style = 0;
  std::string title;
};

struct FileAsk {
  int32_t kind = 0;
  std::string filter;
  std::string folder;
};

/// The graph in the test's place: records what the report draws on it ("plot <X name> / <Y name> <points>",
/// "clear", "reset") and what the window asks of it ("copy", "save <path>").
class RecordingGraph final : public velmoraui::SweepGraphTarget {
public:
  std::vector<std::string> calls;
  void DisplayPlot(const platform::DoubleArray& data, const platform::VariantArray& info, int32_t, bool) override {
    calls.push_back("plot " + info(1, 1).ToString() + " / " + info(2, 1).ToString() + " " + std::to_string(data.UBound(2)));
  }
  void Clear() override { calls.push_back("clear"); }
  void Reset() override { calls.push_back("reset"); }
  /// The last call, "" without one.
  std::string Last() const { return calls.empty() ? std::string() : calls.back(); }
};

class SweepWindowTest : public ui_testing::ProgramTest {
protected:
  void SetUp() override {
    App();
    ProgramTest::SetUp();
    Started();
    fs::create_directories(home_.File("event"));
    fs::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", home_.File("event"), fs::copy_options::recursive);
    ASSERT_TRUE(program_->EventOpen(home_.File("event/sample.evt")));
    channels_ = std::make_unique<velmoraui::COutputChannels>(program_->Units(),
                                                             [this] { return program_->Engine().ProjectFolder(); });
    channels_->Init(program_->Engine().Channels());
    results_ = platform::DoubleArray(platform::Bounds{0, 400}, platform::Bounds{0, 1});
  }
  void TearDown() override {
    window_.reset();
    graphWidget_ = nullptr;
    ProgramTest::TearDown();
  }

  velmoraui::SweepWindowHooks Hooks() {
    velmoraui::SweepWindowHooks h;
    h.message = [this](const std::string& prompt, int style, const std::string& title) {
      boxes_.push_back({prompt, style, title});
      if (onBox_ && window_) onBox_(*window_);
      if (!answers_.empty()) {
        const int a = answers_.front();
        answers_.pop_front();
        return a;
      }
      return static_cast<int>(platform::DefaultButton(style));
    };
    h.chooseFile = [this](int32_t kind, const std::string& filter, const std::string& folder) -> std::optional<std::string> {
      fileAsks_.push_back({kind, filter, folder});
      if (files_.empty()) return std::nullopt;
      auto f = files_.front();
      files_.pop_front();
      return f;
    };
    h.help = [this](int32_t id) { helps_.push_back(id); };
    h.clipboardText = [this](const std::string& text) { clipboard_ = text; };
    h.editParameter = [this](QWidget*, int32_t slot, const std::string& state) -> std::optional<std::string> {
      editAsks_.push_back(slot);
      if (!editParameter_) return std::nullopt;
      return editParameter_(slot, state);
    };
    h.editReport = [this](QWidget*, const std::string& state) -> std::optional<std::string> {
      ++reportAsks_;
      if (!editReport_) return std::nullopt;
      return editReport_(state);
    };
    h.runHooks = [this] {
      velmoraui::SweepRunHooks r = velmoraui::ProgramSweepHooks(*program_, *channels_);
      // The runs are the fake's below: none is made on lap workers.
      r.workers = {};
      r.run = [this] {
        ++runs_;
        program_->App().Running = true;
        const bool ok = onRun_ ? onRun_(*window_) : true;
        program_->App().Running = false;
        return ok;
      };
      r.dataGood = [] { return true; };
      r.lapTime = [this] { return 60.0 + runs_; };
      r.cancelEngine = [this] { ++engineCancels_; };
      r.report.lapTime = r.lapTime;
      r.report.results = [this] { return results_; };
      r.report.exportRun = [](const std::string&, const std::vector<int32_t>*) {};
      return r;
    };
    h.sweepRunning = [this] { return program_->App().Sweeping; };
    h.runInProgress = [this] { return program_->App().Running; };
    h.projectFolder = [this] { return program_->Engine().ProjectFolder(); };
    h.outputRefusal = [this](const std::string& path) { return program_->OutputRefusal(path); };
    graphWidget_ = new QLabel("graph");
    h.graph.widget = graphWidget_;
    h.graph.target = &graph_;
    h.graph.copy = [this] { graph_.calls.push_back("copy"); };
    h.graph.savePicture = [this](const std::string& path) {
      graph_.calls.push_back("save " + path);
      return true;
    };
    return h;
  }
  /// The window, made (and its settings file read) on first use.
  velmoraui::frmSweep& Window() {
    if (!window_) window_ = std::make_unique<velmoraui::frmSweep>(&program_->SweepParams(), channels_.get(), Hooks());
    return *window_;
  }
  velmoraui::frmSweep& Shown() {
    velmoraui::frmSweep& w = Window();
    w.show();
    QApplication::processEvents();
    return w;
  }
  /// A range dimension in a slot of the window's set-up.
  void Range(int32_t slot, const char* name, double start, double end, double step) {
    velmoraui::CSweepControl& d = Window().Setup().Slot(slot);
    d.SetParam(program_->SweepParams().Item(name));
    d.SetRangeStart(start);
    d.SetRangeEnd(end);
    d.SetRangeStep(step);
  }
  /// Two dimensions of 5 and 3 values.
  void FiveByThree() {
    Range(1, "Fixed aero Cz", 3.0, 3.8, 0.2);
    Range(2, "Min time in gear", 0.1, 0.3, 0.1);
    Window().SetDimensionCount(2);
  }
  std::vector<std::string> Prompts() const {
    std::vector<std::string> out;
    for (const Box& b : boxes_) out.push_back(b.prompt);
    return out;
  }

  std::unique_ptr<velmoraui::COutputChannels> channels_;
  std::unique_ptr<velmoraui::frmSweep> window_;
  QLabel* graphWidget_ = nullptr;  // owned by the window
  platform::DoubleArray results_;
  std::vector<Box> boxes_;
  std::deque<int> answers_;
  std::vector<FileAsk> fileAsks_;
  std::deque<std::optional<std::string>> files_;
  std::vector<int32_t> helps_;
  std::string clipboard_;
  std::vector<int32_t> editAsks_;
  int reportAsks_ = 0;
  std::function<std::optional<std::string>(int32_t, const std::string&)> editParameter_;
  std::function<std::optional<std::string>(const std::string&)> editReport_;
  /// While a message box is up, before it is answered.
  std::function<void(velmoraui::frmSweep&)> onBox_;
  /// Inside each run, as the engine's cancel poll would let the user in; answers whether the run ended well.
  std::function<bool(velmoraui::frmSweep&)> onRun_;
  int runs_ = 0;
  int engineCancels_ = 0;
  RecordingGraph graph_;
};

}  // namespace sweep_testing
