// A click on the event tree's nodes over the sample event: which object opens in the host dialog, in which
// mode and at which position, the bump rubbers' list of six for the copy offer, the keys that open nothing,
// and nothing at all while a run, auto run or sweep is going on. Also the description label's caption and
// where the track map's cursor goes for a plot's X channel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainTestSupport.h"
#include "main/ControlEvents.h"
#include "main/MainCommands.h"
#include "platform/MessageSink.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "shell/CMRUFileList.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace {

namespace fs = std::filesystem;
using velmoraui::EditOutcome;

using main_testing::NoMenu;
using main_testing::RecordingEditors;

// Builds the commands over the sample program with editors that record each call, so a click can
// be checked by object, mode and position without a window.
class EventTreeCommands : public main_testing::SampleProgramTest {
protected:
  void SetUp() override {
    SampleProgramTest::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function only. Without this check
    // the lines below would run with a program that may not be there.
    if (HasFatalFailure()) return;
    recent_.Initialise(menu_, 4, false, "Test");
    // The commands are made last, once the program is loaded and the recent list is initialised,
    // as they are given both.
    commands_ = std::make_unique<velmoraui::MainCommands>(*program_, editors_, recent_, menu_);
  }
  velmora::SimEvent& Event() const { return *program_->Engine().SimEvent(); }

  // Declared before commands_, which is built with these objects. Members are destroyed in reverse
  // order, so commands_ goes first, while they still exist.
  RecordingEditors editors_;
  NoMenu menu_;
  velmoraui::CMRUFileList recent_;
  std::unique_ptr<velmoraui::MainCommands> commands_;
};

// Goes through the node keys that open something. Objects are compared by address, so an editor
// given a copy, or the neighbouring corner's object, would fail.
TEST_F(EventTreeCommands, EachNodeKeyOpensItsObjectInItsModeAtItsPosition) {
  velmora::SimEvent& event = Event();
  velmora::Suspension& suspension = event.SuspensionModule();
  velmora::TyreSet& tyres = event.TyreSetModule();
  struct Case {
    const char* key;
    const velmora::DataComponent* object;
    int32_t mode;
    // 0 for objects that have no place on the car. Otherwise 4 to 7 are front left, front right,
    // rear left and rear right, and 1 and 2 the front and rear axle, the same numbers the
    // accessors take.
    int32_t position;
  };
  // Whole modules are expected in the first mode. Parts of a module are expected in the second,
  // even those without a corner, such as AeroVariable at position 0.
  const int32_t module = velmoraui::eEditModeModule;
  const int32_t component = velmoraui::eEditModePosition;
  const Case cases[] = {
      {"Event", &event, module, 0},
      {"Aero", &event.AeroModule(), module, 0},
      {"AeroVariable", &event.AeroModule().AeroVariable(), component, 0},
      {"AeroTrimSet", &event.AeroModule().AeroTrimSet(), component, 0},
      {"Chassis", &event.ChassisModule(), module, 0},
      {"Energy", &event.EnergyModule(), module, 0},
      {"Engine", &event.EngineModule(), module, 0},
      {"Environment", &event.EnvironmentModule(), module, 0},
      {"Gearbox", &event.GearboxModule(), module, 0},
      {"Suspension", &suspension, module, 0},
      {"SuspInventory", &suspension.SuspInventory(), component, 0},
      {"FL SuspVariable", &suspension.SuspVariable(4), component, 4},
      {"FR SuspVariable", &suspension.SuspVariable(5), component, 5},
      {"RL SuspVariable", &suspension.SuspVariable(6), component, 6},
      {"RR SuspVariable", &suspension.SuspVariable(7), component, 7},
      {"FL BumpRubber", &suspension.BumpRubber(4), component, 4},
      {"FR BumpRubber", &suspension.BumpRubber(5), component, 5},
      {"RL BumpRubber", &suspension.BumpRubber(6), component, 6},
      {"RR BumpRubber", &suspension.BumpRubber(7), component, 7},
      {"F BumpRubber", &suspension.BumpRubber(1), component, 1},
      {"R BumpRubber", &suspension.BumpRubber(2), component, 2},
      {"Track", &event.TrackModule(), module, 0},
      {"TyreSet", &tyres, module, 0},
      {"FL Tyre", &tyres.Tyres(4), component, 4},
      {"FR Tyre", &tyres.Tyres(5), component, 5},
      {"RL Tyre", &tyres.Tyres(6), component, 6},
      {"RR Tyre", &tyres.Tyres(7), component, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The recorder adds to its list, so it is emptied before each click; exactly one call must
    // follow.
    editors_.calls.clear();
    commands_->NodeClick(c.key);
    // Stops the test when nothing was opened, since calls[0] is read next.
    ASSERT_EQ(editors_.calls.size(), 1u);
    EXPECT_EQ(editors_.calls[0].object, c.object);
    EXPECT_EQ(editors_.calls[0].mode, c.mode);
    EXPECT_EQ(editors_.calls[0].position, c.position);
  }
  // No click may raise a message box. The first box's prompt is printed on failure, and the
  // condition keeps boxes[0] from being read when the list is empty.
  EXPECT_TRUE(host_.boxes.empty()) << (host_.boxes.empty() ? "" : host_.boxes[0].prompt);
}

TEST_F(EventTreeCommands, KeysNotInTheTableAndTheGenericLibraryUnusedOpenNothing) {
  // A condition of the test: the ExtGeneric key is expected to open nothing because the sample
  // event does not use the generic library.
  ASSERT_FALSE(Event().ExtGenericUse());
  // Folder nodes, other cases, near misses and a corner the suspension variables do not have.
  for (const char* key : {"ExtGeneric", "", "Modules", "event", "chassis", "fl Tyre", "FL  Tyre", "FL Tyre ",
                          "F SuspVariable", "T BumpRubber", "Tyre", "AeroMap"}) {
    SCOPED_TRACE(key);
    // The host already has calls from the set-up, so the count is compared before and after the
    // click instead of expecting an empty list.
    const std::size_t before = host_.calls.size();
    // Keys must match exactly: "event" fails by case, and "FL  Tyre" and "FL Tyre " by one space
    // too many. "F SuspVariable" fails although "F BumpRubber" exists, because the suspension
    // variables have no axle position.
    commands_->NodeClick(key);
    EXPECT_TRUE(editors_.calls.empty());
    EXPECT_EQ(host_.calls.size(), before) << "nothing changed, nothing reset";
  }
  EXPECT_TRUE(host_.boxes.empty()) << (host_.boxes.empty() ? "" : host_.boxes[0].prompt);
}

// Sets each busy flag in turn and clicks seven keys of modules, parts and corners. The editor list
// is never cleared, so an editor opened by any of them would be seen.
TEST_F(EventTreeCommands, NothingOpensWhileTheEngineIsBusy) {
  struct Busy {
    const char* what;
    bool velmoraui::AppSetting::*flag;
  };
  const Busy states[] = {{"a run", &velmoraui::AppSetting::Running},
                         {"an auto run", &velmoraui::AppSetting::AutoRunning},
                         {"a sweep", &velmoraui::AppSetting::Sweeping}};
  for (const Busy& b : states) {
    SCOPED_TRACE(b.what);
    program_->App().*b.flag = true;
    EXPECT_FALSE(commands_->EditingAllowed());
    for (const char* key : {"Event", "Aero", "Engine", "Chassis", "AeroVariable", "FR BumpRubber", "FL Tyre"})
      commands_->NodeClick(key);
    EXPECT_TRUE(editors_.calls.empty());
    // Cleared before the next state, so each flag is shown to block by itself and the last checks
    // start from an idle program.
    program_->App().*b.flag = false;
  }
  // The counterpart: the same fixture opens an editor once the flags are off, which shows that the
  // empty list above came from the flags.
  EXPECT_TRUE(commands_->EditingAllowed());
  commands_->NodeClick("Chassis");
  EXPECT_EQ(editors_.calls.size(), 1u) << "after the run the tree opens editors again";
}

// The offer goes by file and not by axle or side, so the test first gives the axle rubbers the
// files that the corners use.
TEST_F(EventTreeCommands, ABumpRubberEditIsOfferedToTheOtherFiveThatShareItsFile) {
  velmora::Suspension& suspension = Event().SuspensionModule();
  const std::string folder = fs::path(eventFile_).parent_path().string() + "/";
  // The front axle's rubber of the same file as the front corners', the rear axle's of the rear corners'.
  ASSERT_TRUE(suspension.BumpRubber(1).DataRead(folder + "bump-rubber-front.rub"));
  ASSERT_TRUE(suspension.BumpRubber(2).DataRead(folder + "bump-rubber-rear.rub"));
  // With this setting off there would be no question; with the answer Yes, the edit is copied to
  // the components the question names.
  program_->App().CopyComponentEdits = true;
  host_.answer = static_cast<int>(platform::MsgBoxResult::Yes);
  // Changes the rubber in place and reports an edit. The null second value means that no other
  // object is handed back to replace it.
  editors_.edit = [](velmora::DataComponent& rubber) {
    rubber.SetDescription("edited rubber");
    return EditOutcome{true, nullptr};
  };
  struct Case {
    const char* key;
    int32_t position;
    // The prompt names the others in the order they are offered and leaves out the one edited. For
    // FR, position 5, these are 4 and then 1: "Front Left", "Front".
    const char* offered;
    std::vector<int32_t> copied;
    // Positions that must keep their text. Editing FR leaves 6, 7 and 2 alone, because they come
    // from the rear file.
    std::vector<int32_t> kept;
  };
  const Case cases[] = {
      {"FR BumpRubber", 5, "Copy changes to these components as well?\r\rFront Left\rFront\r", {4, 1}, {6, 7, 2}},
      {"R BumpRubber", 2, "Copy changes to these components as well?\r\rRear Left\rRear Right\r", {6, 7}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    host_.boxes.clear();
    editors_.calls.clear();
    // Puts all six back to one text, so the copies of the first case cannot pass for copies of the
    // second.
    for (int32_t p : {1, 2, 4, 5, 6, 7}) suspension.BumpRubber(p).SetDescription("as read");
    commands_->NodeClick(c.key);
    ASSERT_EQ(editors_.calls.size(), 1u);
    EXPECT_EQ(editors_.calls[0].position, c.position);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].prompt, c.offered);
    for (int32_t p : c.copied) EXPECT_EQ(suspension.BumpRubber(p).Description(), "edited rubber") << p;
    for (int32_t p : c.kept) EXPECT_EQ(suspension.BumpRubber(p).Description(), "as read") << p;
  }
}

// Two functions that need no program, so this is a plain test without the fixture.
TEST(ControlEvents, TheDescriptionCaptionAndTheTrackCursorDistance) {
  struct Caption {
    const char* description;
    const char* caption;
  };
  // An empty description gives no brackets at all. A single space is not trimmed and gives " [ ]",
  // and brackets in the text are not escaped, so "[x]" becomes " [[x]]".
  for (const Caption c : {Caption{"", ""}, Caption{"Monaco low downforce", " [Monaco low downforce]"},
                          Caption{" ", " [ ]"}, Caption{"[x]", " [[x]]"}}) {
    EXPECT_EQ(velmoraui::DescriptionCaption(c.description), c.caption) << c.description;
  }
  struct Cursor {
    const char* xChannel;
    double x;
    double distance;
  };
  // Only the exact name "LDIS" passes x through as the distance. Another channel, another case or
  // a trailing space gives 0, the same value as LDIS at its start.
  for (const Cursor c : {Cursor{"LDIS", 1234.5, 1234.5}, Cursor{"LDIS", 0, 0}, Cursor{"QTIS", 61.2, 0},
                         Cursor{"ldis", 100, 0}, Cursor{"LDIS ", 100, 0}, Cursor{"", 100, 0}}) {
    // Exact comparison of doubles holds here because x is expected back unchanged, not calculated.
    EXPECT_EQ(velmoraui::TrackCursorDistance(c.xChannel, c.x), c.distance) << c.xChannel << " " << c.x;
  }
}

}  // namespace
