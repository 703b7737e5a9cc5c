// The program started with a copy of the sample event open from a project folder of the test, and a run
// starter that fills the engine's results with a lap of a chosen length without running the solver.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/DataChannel.h"
#include "foundation/DataChannels.h"
#include "main/MainCommands.h"
#include "shell/CMRUFileList.h"

namespace main_testing {

namespace fs = std::filesystem;

/// The host dialog as a test drives it: records every opening and does what `edit` does.
class RecordingEditors : public velmoraui::EditorHost {
public:
  struct Call {
    velmora::DataComponent* object;
    int32_t position;
    int32_t mode;
    std::string name;
  };
  std::vector<Call> calls;
  std::function<velmoraui::EditOutcome(velmora::DataComponent&)> edit;

  velmoraui::EditOutcome Raise(velmora::DataComponent& object, int32_t position, int32_t mode) override {
    calls.push_back({&object, position, mode, object.Name()});
    return edit ? edit(object) : velmoraui::EditOutcome{};
  }
};

/// A recent-files menu that shows nothing.
class NoMenu : public velmoraui::MruMenu {
public:
  void CreateItem(int32_t, bool) override {}
  void ShowItem(int32_t, const std::string&, const std::string&) override {}
};

/// Copies the sample event's files into `folder` (made when missing); the event file's path.
inline std::string CopySample(const std::string& folder) {
  fs::create_directories(folder);
  fs::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", folder,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return (fs::path(folder) / "sample.evt").string();
}

class SampleProgramTest : public ui_testing::ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Started();
    eventFile_ = CopySample(project_);
    ASSERT_TRUE(program_->EventOpen(eventFile_));
    host_.boxes.clear();
  }

  /// The engine index of a channel.
  int32_t Channel(const char* name) const {
    return program_->Engine().Channels().Item(platform::Variant(std::string(name)))->Index();
  }

  /// Runs through the program's run routine on results of `states` states whose lap distance rises
  /// evenly to `lapLength` [m] (all 0 for a lap of length 0).
  void RunLap(double lapLength, int32_t states = 100) {
    program_->SetRunStarter([this, lapLength, states] {
      velmora::EngineSession& engine = program_->Engine().Session();
      platform::DoubleArray results(platform::Bounds{0, 298}, platform::Bounds{0, states});
      for (int32_t k = 1; k <= states; ++k) {
        results(Channel("LDIS"), k) = lapLength * k / states;
        results(Channel("QTIS"), k) = 0.02 * k;
        results(Channel("AY"), k) = 40.0 + k;
      }
      engine.ResultsState0() = results;
      engine.SetDataGood(true);
    });
    program_->DoRun();
  }

  std::string project_ = home_.File("project/");
  std::string eventFile_;
};

}  // namespace main_testing
