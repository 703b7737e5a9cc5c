// The program started with the sample event open from a project folder of the test, and a channel
// catalogue built on the engine's channels: the set-up of the run record's and the run history's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../UiTestSupport.h"
#include "EventFiles.h"
#include "results/COutputChannels.h"

namespace results_testing {

class EventProgramTest : public ui_testing::ProgramTest {
protected:
  /// A fixture that adds to this set-up returns first when it failed (HasFatalFailure).
  void SetUp() override {
    ProgramTest::SetUp();
    Started();
    std::filesystem::create_directories(project_);
    eventFile_ = testing_support::WriteEventFiles(project_);
    ASSERT_TRUE(program_->EventOpen(eventFile_));
    channels_ = std::make_unique<velmoraui::COutputChannels>(program_->Units(),
                                                             [this] { return program_->Engine().ProjectFolder(); });
    channels_->Init(program_->Engine().Channels());
  }
  /// The engine index of a channel of the catalogue.
  int32_t Index(const char* shortName) const { return channels_->Item(shortName)->Index(); }

  std::string project_ = home_.File("project/");
  std::string eventFile_;
  std::unique_ptr<velmoraui::COutputChannels> channels_;
};

}  // namespace results_testing
