// The sweep tests' program: started on a fresh home, with its result channels catalogued from the engine,
// and, for the tests that run laps, the sample event copied into a folder of the test's own and opened.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../UiTestSupport.h"
#include "control/SimControl.h"
#include "results/COutputChannels.h"

namespace sweep_testing {

class ChannelsTest : public ui_testing::ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Started();
    CatalogueChannels();
  }
  /// Builds the channel catalogue over the engine's channels.
  void CatalogueChannels() {
    channels_ = std::make_unique<velmoraui::COutputChannels>(program_->Units(),
                                                             [this] { return program_->Engine().ProjectFolder(); });
    channels_->Init(program_->Engine().Channels());
  }

  std::unique_ptr<velmoraui::COutputChannels> channels_;
};

/// The program started on a copy of the sample event in event/ of the home, the channels catalogued after.
class SampleEventTest : public ChannelsTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Started();
    namespace fs = std::filesystem;
    fs::create_directories(home_.File("event"));
    fs::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", home_.File("event"), fs::copy_options::recursive);
    ASSERT_TRUE(program_->EventOpen(home_.File("event/sample.evt")));
    CatalogueChannels();
  }
};

}  // namespace sweep_testing
