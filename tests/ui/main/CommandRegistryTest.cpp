// The main window's command registry without windows: the hook ahead of every command, a failing command's
// one message by the window's convention (none for an abandoned refresh), names compared exactly, a name
// held once, and a command's state as the command state gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "TestSupport.h"
#include "main/CommandRegistry.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"

namespace {

using velmoraui::Command;
using velmoraui::CommandRegistry;

class CommandRegistryTest : public ::testing::Test {
protected:
  CommandRegistryTest() {
    registry_.Add({"mnuGo", "&Go", "Ctrl+G", false, [this] { ran_.push_back("mnuGo"); }});
    registry_.Add({"mnuGraph", "&Graphs", "Ctrl+H", true, [this] { ran_.push_back("mnuGraph"); }});
  }

  velmoraui::AppSetting app_;
  ui_testing::RecordingHost host_;
  velmoraui::MMessage messages_{app_, host_};
  CommandRegistry registry_{[this]() -> velmoraui::MMessage& { return messages_; }};
  std::vector<std::string> ran_;
};

TEST_F(CommandRegistryTest, TheHookSeesEveryNameFirstAndAHandledCommandRunsNoFurther) {
  std::vector<std::string> hooked;
  registry_.SetHook([&](const std::string& name) {
    hooked.push_back(name);
    return name == "mnuGraph";
  });
  for (const char* name : {"mnuGo", "mnuGraph", "mnuNoSuch", "mnugo", ""}) registry_.Run(name);
  EXPECT_EQ(hooked, (std::vector<std::string>{"mnuGo", "mnuGraph", "mnuNoSuch", "mnugo", ""}));
  EXPECT_EQ(ran_, std::vector<std::string>{"mnuGo"}) << "names are compared exactly; unknown ones run nothing";
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(CommandRegistryTest, AFailingCommandIsShownOnceAsAFailureOfItsClickProcedure) {
  struct Case {
    const char* name;
    int32_t number;
    const char* shown;  // none: nothing is shown
  };
  const Case cases[] = {
      {"mnuFOpenCar", 13, "Error 13 (Type mismatch) in procedure mnuFOpenCar_Click of Form frmMain"},
      {"mnuETrack", 91, "Error 91 (No track) in procedure mnuETrack_Click of Form frmMain"},
      // The display refresh reported its failure before it abandoned the command.
      {"mnuVChannels", velmoraui::kAbandonError, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.boxes.clear();
    const std::string description = c.number == 13 ? "Type mismatch" : "No track";
    registry_.Add({c.name, "", "", false, [&c, description] { platform::Raise(c.number, "Somewhere", description); }});
    registry_.Run(c.name);
    if (c.shown == nullptr) {
      EXPECT_TRUE(host_.boxes.empty());
      continue;
    }
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].prompt, c.shown);
    EXPECT_EQ(host_.boxes[0].style, platform::mb::kExclamation);
  }
  // The next command runs as if nothing had failed.
  registry_.Run("mnuGo");
  EXPECT_EQ(ran_, std::vector<std::string>{"mnuGo"});
}

TEST_F(CommandRegistryTest, ANameIsHeldOnceInTheOrderAddedAndItsStateIsTheCommandStates) {
  const testing_support::Raised twice =
      testing_support::Catch([this] { registry_.Add({"mnuGo", "Again", "", false, [] {}}); });
  EXPECT_EQ(twice.number, 457);
  EXPECT_NE(twice.description.find("mnuGo"), std::string::npos);
  ASSERT_EQ(registry_.Commands().size(), 2u) << "nothing was added";
  EXPECT_EQ(registry_.Commands()[0].caption, "&Go");
  EXPECT_EQ(registry_.Commands()[1].name, "mnuGraph");
  EXPECT_EQ(registry_.Find("mnuGraph"), &registry_.Commands()[1]);
  EXPECT_EQ(registry_.Find("MNUGRAPH"), nullptr);

  // A command's entry is the command state's for its name, whatever the state says.
  velmoraui::CommandInputs in;
  in.results = true;
  in.currentView = velmoraui::eViewTables;
  const velmoraui::CommandState state = velmoraui::CommandStateOf(in);
  const Command& graph = *registry_.Find("mnuGraph");
  EXPECT_EQ(graph.StateIn(state), state.Entry("mnuGraph"));
  EXPECT_TRUE(graph.StateIn(state).enabled);
  EXPECT_FALSE(graph.StateIn(state).checked) << "tables are shown";
  in.running = true;
  EXPECT_FALSE(graph.StateIn(velmoraui::CommandStateOf(in)).enabled);
  const Command stranger{"mnuNoSuch", "", "", false, [] {}};
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { stranger.StateIn(state); }), 5);
}

}  // namespace
