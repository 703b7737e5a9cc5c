// The main window's commands on the sample event and its dump: opening into another folder and failed
// openings that leave the program as it was, the dump's questions, the unsaved-changes question, saving,
// corner edits shared by file title, and the host dialog handing back another module that the next run uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainTestSupport.h"
#include "TestSupport.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "main/MainCommands.h"
#include "platform/MessageSink.h"
#include "results/COutputChannels.h"
#include "results/CRun.h"
#include "shell/CMRUFileList.h"
#include "vehicle/Aero.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace {

namespace fs = std::filesystem;
using main_testing::CopySample;
using velmoraui::EditOutcome;

using main_testing::RecordingEditors;

// Takes the place of the recent-files menu without a window: creating an item does nothing, and
// each caption shown is kept in order.
class RecordingMenu : public velmoraui::MruMenu {
public:
  std::vector<std::string> shown;
  void CreateItem(int32_t, bool) override {}
  void ShowItem(int32_t, const std::string& caption, const std::string&) override { shown.push_back(caption); }
};

/// The text with the value of one field replaced.
std::string WithField(std::string text, const std::string& key, const std::string& value) {
  // The tab belongs to the tag, so the key is matched as a whole field. With "[AERO]\taero.aro" at
  // 0, the tag has 7 characters and the line ends at 15, so the 8 characters from 7 are replaced.
  const std::string tag = "[" + key + "]\t";
  const std::size_t at = text.find(tag);
  // A missing field leaves the text as it was, without an error, so a caller with a wrong key
  // would test an unchanged file.
  if (at == std::string::npos) return text;
  // Stops at the first line end character of either kind, so the line ending itself is kept. On a
  // last line without one, the value runs to the end of the text.
  const std::size_t end = text.find_first_of("\r\n", at);
  return text.replace(at + tag.size(), end - at - tag.size(), value);
}

// The fixture of the command tests: the sample program, recording editors and a recent list. Its
// helpers write the files that an opened folder brings along and read back what the program then
// holds.
class Commands : public main_testing::SampleProgramTest {
protected:
  void SetUp() override {
    SampleProgramTest::SetUp();
    // A failed ASSERT in the base leaves only the base's SetUp, so without this the next lines
    // would use a program that was not built.
    if (HasFatalFailure()) return;
    recent_.Initialise(menu_, 4, false, "Test");
    commands_ = std::make_unique<velmoraui::MainCommands>(*program_, editors_, recent_, menu_);
  }
  // Asks the engine each time instead of keeping a reference, because the engine's event can be
  // replaced by another object during a test.
  velmora::SimEvent& Event() const { return *program_->Engine().SimEvent(); }
  // parent_path drops the last slash; it is put back because callers append file names directly.
  std::string Folder(const std::string& path) const { return fs::path(path).parent_path().string() + "/"; }
  std::string DistanceUnits() const { return program_->Units().UnitsName(velmora::eUCDistance); }
  // Channel AY serves as the probe for the display file: its colour tells which folder's
  // channel.dat was read last.
  int32_t ChannelColour() const { return program_->Channels().Item("AY")->Color(); }
  /// Writes a units file of the distance unit into a folder.
  static void WriteUnits(const std::string& folder, const std::string& distance) {
    // A converter of its own, so the file is written without changing the units the program is
    // using.
    velmora::UnitsConverter units;
    units.SetUnitsName(velmora::eUCDistance, distance);
    units.UnitsWrite(folder + "units.dat");
  }
  /// Writes the channel display file of a folder with channel AY in `colour`.
  void WriteChannelColour(const std::string& folder, int32_t colour) {
    // DataWrite takes no path and writes to the engine's project folder. The folder is therefore
    // switched for the write and put back afterwards, together with the colour, so the file is the
    // only thing left changed.
    const std::string project = program_->Engine().ProjectFolder();
    const int32_t before = ChannelColour();
    program_->Engine().SetProjectFolder(folder);
    program_->Channels().Item("AY")->SetColor(colour);
    program_->Channels().DataWrite(false);
    program_->Channels().Item("AY")->SetColor(before);
    program_->Engine().SetProjectFolder(project);
  }
  void AddHistoryRun() {
    // The run gets a clone of the event and not the engine's own, so later edits or openings do
    // not reach into the history.
    program_->History().AddRun(std::make_shared<velmoraui::CRun>(std::shared_ptr<velmora::SimEvent>(Event().CloneAll())),
                               false);
  }
  // Looks for a part of the prompt in all boxes since the last clear, so other boxes may come
  // before or after it.
  bool BoxWith(const std::string& text) const {
    for (const auto& b : host_.boxes)
      if (b.prompt.find(text) != std::string::npos) return true;
    return false;
  }

  RecordingEditors editors_;
  RecordingMenu menu_;
  velmoraui::CMRUFileList recent_;
  std::unique_ptr<velmoraui::MainCommands> commands_;
};

// Opens a second folder, then the same again, then the first one, and watches what each opening
// replaces.
TEST_F(Commands, AnEventOfAnotherFolderBringsItsUnitsChannelsAndHistoryTheHistoryOncePerFolder) {
  const std::string other = CopySample(home_.File("other/"));
  WriteUnits(Folder(other), "km");
  WriteChannelColour(Folder(other), 0x123456);
  // The sample must not use km already, or the check after opening would prove nothing.
  ASSERT_NE(DistanceUnits(), "km");
  ASSERT_TRUE(commands_->EventOpen(other));
  // equivalent compares the folders on disk, so a different spelling of the same path does not
  // fail.
  EXPECT_TRUE(fs::equivalent(program_->Engine().ProjectFolder(), Folder(other)));
  EXPECT_EQ(DistanceUnits(), "km");
  EXPECT_EQ(ChannelColour(), 0x123456);
  // File counts from 1, with the latest opened first.
  EXPECT_EQ(recent_.File(1), other);
  EXPECT_EQ(commands_->HistoryFolder(), program_->Engine().ProjectFolder());
  EXPECT_EQ(Event().Filepath(), other);

  // This run is held in memory only. Reading the folder's history again would lose it, so a count
  // of 1 after reopening shows that it was not read.
  AddHistoryRun();
  ASSERT_TRUE(commands_->EventOpen(other));
  EXPECT_EQ(program_->History().RunCount(), 1) << "the same folder's history is not read again";
  ASSERT_TRUE(commands_->EventOpen(eventFile_));
  EXPECT_EQ(program_->History().RunCount(), 0) << "another folder's history replaces the list";
  EXPECT_EQ(recent_.File(1), eventFile_);
  // Opening the first event moved it to the top and pushed the other down to 2.
  EXPECT_EQ(recent_.File(2), other);
}

// Each case fails for a different reason, and after each the whole state is compared with the
// values taken at the start, so a partial change left behind by one case shows there.
TEST_F(Commands, AnEventThatCannotBeOpenedLeavesFolderUnitsChannelsAndHistory) {
  // Opening the sample first makes its folder the project folder and the history's folder, which
  // are to survive the failures.
  ASSERT_TRUE(commands_->EventOpen(eventFile_));
  // One run in the history, so that a failed opening that cleared or reread it would show as 0.
  AddHistoryRun();
  const std::string project = program_->Engine().ProjectFolder();
  const std::string units = DistanceUnits();
  const int32_t colour = ChannelColour();
  const std::string bad = home_.File("bad/");
  CopySample(bad);
  // Units and colour differ from those in use, so reading the bad folder's files before the event
  // is accepted would be noticed below.
  WriteUnits(bad, "miles");
  WriteChannelColour(bad, 0x654321);
  const std::string event = testing_support::ReadBytes(bad + "sample.evt");
  struct Case {
    const char* name;
    std::string text;  ///< empty: no file at all
  };
  // In order: no file, a chassis file under an event's name, a module reached through "..", a
  // module with a full path, a module that does not exist, and a text that stops at "[LAP ", in
  // the middle of a tag. The full path points to a file that exists, so it is refused for its
  // form.
  const std::vector<Case> cases = {
      {"missing.evt", ""},
      {"chassis.evt", testing_support::ReadBytes(bad + "chassis.cha")},
      {"outside.evt", WithField(event, "AERO", "../sample/aero.aro")},
      {"absolute.evt", WithField(event, "AERO", bad + "aero.aro")},
      {"missingmodule.evt", WithField(event, "TRACK", "nowhere.trk")},
      {"cut.evt", event.substr(0, event.find("[LAP TYPE]") + 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.boxes.clear();
    if (!c.text.empty()) testing_support::WriteBytes(bad + c.name, c.text);
    EXPECT_FALSE(commands_->EventOpen(bad + c.name));
    EXPECT_TRUE(BoxWith("There was an error while opening the Event"));
    EXPECT_EQ(program_->Engine().ProjectFolder(), project) << "later saves and runs stay in the event's folder";
    EXPECT_EQ(DistanceUnits(), units);
    EXPECT_EQ(ChannelColour(), colour);
    EXPECT_EQ(program_->History().RunCount(), 1);
    EXPECT_EQ(Event().Filepath(), eventFile_);
    // The program's module reference must still point into the open event; one left on a half-read
    // event would dangle.
    EXPECT_EQ(program_->Modules().Aero(), &Event().AeroModule());
  }
}

// Follows one dump through opening, cancelling and three damaged forms. The damaged dumps are made
// from the text of the good one, so they differ only in the damage.
TEST_F(Commands, ADumpIsUnpackedBesideItsFileAfterTheQuestion) {
  const std::string dump = home_.File("dumps/sample.dmp");
  fs::create_directories(home_.File("dumps"));
  ASSERT_TRUE(Event().DataWriteDump(dump));
  // The unpack folder is the dump's own path without its extension.
  const std::string folder = home_.File("dumps/sample");

  commands_->FileOpen(dump);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt, "Dump data files will be unpacked to " + folder);
  // OK and Cancel, since nothing is at risk yet; the style is the plain information one.
  EXPECT_EQ(host_.boxes[0].style, platform::mb::kOkCancel | platform::mb::kInformation);
  EXPECT_EQ(Event().Filepath(), folder + "/sample.evt");
  EXPECT_TRUE(fs::equivalent(program_->Engine().ProjectFolder(), folder));

  // Again: the folder exists now; Cancel leaves the event as it is.
  ASSERT_TRUE(commands_->EventOpen(eventFile_));
  host_.boxes.clear();
  host_.answer = static_cast<int>(platform::MsgBoxResult::Cancel);
  commands_->FileOpen(dump);
  ASSERT_EQ(host_.boxes.size(), 1u);
  // The second sentence appears because the first opening left the folder behind.
  EXPECT_EQ(host_.boxes[0].prompt,
            "Dump data files will be unpacked to " + folder + "\r\n\r\nExisting files will be overwritten.");
  EXPECT_EQ(Event().Filepath(), eventFile_);

  // A dump cut short or doctored is refused before anything is unpacked, and the event stays open.
  host_.answer = 0;
  const std::string text = testing_support::ReadBytes(dump);
  const std::string cut = home_.File("dumps/cut.dmp");
  testing_support::WriteBytes(cut, text.substr(0, text.size() / 2));
  const std::string doctored = home_.File("dumps/doctored.DMP");
  // Puts one more file entry in front of the good text. From dumps/doctored, its name leads to
  // dumps/escape.evt, which is checked after the loop. The upper case extension is taken for a
  // dump too.
  testing_support::WriteBytes(doctored, "~!~ ../escape.evt\r\n" + text);
  for (const std::string& path : {cut, doctored}) {
    SCOPED_TRACE(path);
    host_.boxes.clear();
    commands_->FileOpen(path);
    EXPECT_TRUE(BoxWith("There was an error while opening the Event"));
    EXPECT_EQ(Event().Filepath(), eventFile_) << "saving still writes the open event's files";
    EXPECT_TRUE(fs::equivalent(program_->Engine().ProjectFolder(), Folder(eventFile_)));
  }
  EXPECT_FALSE(fs::exists(home_.File("dumps/escape.evt")));

  // A dump that unpacks but whose event then cannot be read leaves the open event's path as it was, so that
  // saving does not write it over the unpacked files.
  std::string bad = text;
  const std::size_t cl = bad.find("[CL]\t");
  // Without the field, replace would be called with npos and throw out_of_range; the ASSERT gives
  // a clear failure instead.
  ASSERT_NE(cl, std::string::npos);
  // Replaces tag and value up to the line end, so the dump's structure stays intact and the damage
  // shows only when the event is read.
  bad.replace(cl, bad.find_first_of("\r\n", cl) - cl, "[CL]\tnot a number");
  const std::string unreadable = home_.File("dumps/unreadable.dmp");
  testing_support::WriteBytes(unreadable, bad);
  host_.boxes.clear();
  commands_->FileOpen(unreadable);
  // Tells this case from the two before it: the files were written, so the failure came
  // afterwards, in reading them.
  EXPECT_TRUE(fs::exists(home_.File("dumps/unreadable/sample.evt"))) << "unpacked";
  EXPECT_TRUE(BoxWith("There was an error while opening the Event"));
  EXPECT_EQ(Event().Filepath(), eventFile_);
}

TEST_F(Commands, UnsavedChangesAreAskedAboutBeforeAnotherEventOpens) {
  const std::string other = CopySample(home_.File("other/"));
  // A changed description is enough to make the event dirty.
  Event().AeroModule().SetDescription("changed here");
  std::string dirty;
  // IsDirtyAll also fills `dirty` with the text that the question must contain word for word, so
  // the test does not fix how the modules are listed.
  ASSERT_TRUE(Event().IsDirtyAll(dirty));
  host_.answer = static_cast<int>(platform::MsgBoxResult::No);
  commands_->FileOpen(other);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt, "This event contains unsaved changes in the following:\r\n" + dirty +
                                       "\r\n\r\nProceed anyway?");
  EXPECT_EQ(host_.boxes[0].style, platform::mb::kYesNo | platform::mb::kExclamation);
  EXPECT_EQ(Event().Filepath(), eventFile_);
  // The event is still dirty after No, so the same call asks again and this time goes on.
  host_.answer = static_cast<int>(platform::MsgBoxResult::Yes);
  commands_->FileOpen(other);
  EXPECT_EQ(Event().Filepath(), other) << "any extension but DMP opens as an event";
}

// Three saves: into an empty folder, into one that holds files of the same names, and into one
// that does not exist.
TEST_F(Commands, SavingWritesTheEventUnitsAndChannelFilesAndListsThePath) {
  const std::string folder = home_.File("saved/");
  fs::create_directories(folder);
  const std::string path = folder + "saved.evt";
  commands_->EventSave(path);
  EXPECT_TRUE(fs::exists(path));
  // The units and channel files are looked for in the project folder as it stands after the save.
  EXPECT_TRUE(fs::exists(program_->Engine().ProjectFolder() + "units.dat"));
  EXPECT_TRUE(fs::exists(program_->Engine().ProjectFolder() + "channel.dat"));
  EXPECT_EQ(recent_.File(1), path);
  EXPECT_TRUE(host_.Called("ResetUI"));

  // Into a folder whose files of the same names would be overwritten: asked, and written only after Yes.
  ASSERT_TRUE(commands_->EventOpen(eventFile_));
  const std::string occupied = CopySample(home_.File("occupied/"));
  // The file's bytes before the save; the changed description below makes sure that a write would
  // alter them.
  const std::string aeroThere = testing_support::ReadBytes(Folder(occupied) + "aero.aro");
  Event().AeroModule().SetDescription("saved over the other folder's");
  // No comes first, while the file is still untouched. After Yes its bytes differ, and the check
  // for No could no longer hold.
  for (const int answer : {static_cast<int>(platform::MsgBoxResult::No), static_cast<int>(platform::MsgBoxResult::Yes)}) {
    SCOPED_TRACE(answer);
    host_.boxes.clear();
    host_.answer = answer;
    commands_->EventSave(occupied);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].style, platform::mb::kYesNo);
    const bool written = testing_support::ReadBytes(Folder(occupied) + "aero.aro") != aeroThere;
    EXPECT_EQ(written, answer == static_cast<int>(platform::MsgBoxResult::Yes));
  }
  host_.answer = 0;

  // A save that fails is raised again from the command, the main window enabled again.
  host_.calls.clear();
  const auto failure = testing_support::Catch([&] { commands_->EventSave(home_.File("no such folder/x.evt")); });
  // Two ways of failing are accepted: an error raised with the command's name as its source, or a
  // refusal without an error, which must then have shown a box.
  if (failure.number != 0) EXPECT_EQ(failure.source, "frmMain.EventSave");
  else EXPECT_FALSE(host_.boxes.empty()) << "a refused save says why";
  // Whichever way it failed, this must be the last call; otherwise the main window would stay
  // disabled.
  EXPECT_EQ(host_.calls.back(), "EventOpening off");
}

// First the full path, where one tyre is edited and the other of the same file follows, then three
// cases that each lack one condition for copying.
TEST_F(Commands, ACornerEditIsOfferedToTheCornersThatShareItsFile) {
  program_->App().CopyComponentEdits = true;
  velmora::TyreSet& set = Event().TyreSetModule();
  editors_.edit = [](velmora::DataComponent& tyre) {
    // Edits through the state text, as an editor would, by changing one field and loading the
    // whole state back.
    tyre.SetState(WithField(tyre.State(), "DESCRIPTION", "edited front left"));
    return EditOutcome{true, nullptr};
  };
  // The whole state is kept and not just the description, so any copied field would show.
  const std::string rearBefore = set.Tyres(6).State();
  host_.answer = static_cast<int>(platform::MsgBoxResult::Yes);
  commands_->RaiseInputTyre("FL Tyre", false);
  ASSERT_EQ(editors_.calls.size(), 1u);
  EXPECT_EQ(editors_.calls[0].object, &set.Tyres(4));
  EXPECT_EQ(editors_.calls[0].position, 4);
  EXPECT_EQ(editors_.calls[0].mode, velmoraui::eEditModePosition);
  ASSERT_EQ(host_.boxes.size(), 1u);
  // With a single other component the prompt says "this component"; with more it says "these
  // components".
  EXPECT_EQ(host_.boxes[0].prompt, "Copy changes to this component as well?\r\rFront Right\r");
  EXPECT_EQ(host_.boxes[0].title, set.Tyres(4).Name());
  EXPECT_EQ(set.Tyres(5).Description(), "edited front left");
  EXPECT_EQ(set.Tyres(6).State(), rearBefore) << "the rear tyres have another file";

  struct Case {
    bool copyEdits;
    bool edited;
    int answer;
  };
  // 6 is Yes and 7 is No. The first case has copying off, the second reports no edit, and the
  // third is asked and answered No. Only the third shows a box, and in none may the other rear
  // tyre change.
  for (const Case c : {Case{false, true, 6}, Case{true, false, 6}, Case{true, true, 7}}) {
    SCOPED_TRACE(std::to_string(c.copyEdits) + std::to_string(c.edited) + std::to_string(c.answer));
    program_->App().CopyComponentEdits = c.copyEdits;
    host_.answer = c.answer;
    host_.boxes.clear();
    const std::string before = set.Tyres(7).State();
    // Changes the tyre even where `edited` is false, so the offer is shown to follow what the
    // editor reports and not a comparison of the object.
    editors_.edit = [&](velmora::DataComponent& tyre) {
      tyre.SetState(WithField(tyre.State(), "DESCRIPTION", "edited rear left"));
      return EditOutcome{c.edited, nullptr};
    };
    commands_->RaiseInputTyre("RL Tyre", false);
    EXPECT_EQ(host_.boxes.size(), c.copyEdits && c.edited ? 1u : 0u);
    EXPECT_EQ(set.Tyres(7).State(), before);
  }
}

// Calls the shared routine directly with four loose tyres, as the sample event has no file common
// to all four corners.
TEST_F(Commands, SharedTitlesAreCountedAndCornersWithoutAFileShareNothing) {
  program_->App().CopyComponentEdits = true;
  host_.answer = static_cast<int>(platform::MsgBoxResult::Yes);
  // Reports an edit without making one; the report alone is enough for the offer.
  editors_.edit = [](velmora::DataComponent&) { return EditOutcome{true, nullptr}; };
  std::vector<std::unique_ptr<velmora::Tyre>> same;
  std::vector<std::unique_ptr<velmora::Tyre>> fileless;
  for (int i = 0; i < 4; ++i) {
    same.push_back(std::make_unique<velmora::Tyre>());
    ASSERT_TRUE(same.back()->DataRead(Folder(eventFile_) + "tyre-front.td1"));
    fileless.push_back(std::make_unique<velmora::Tyre>());
  }
  // The list runs in corner order from position 4, which gives the names: same[1] is "Front Right"
  // at 5, and same[3] is "Rear Right" at 7.
  commands_->RaiseInputMultipleComponent(4, *same[0], {same[0].get(), same[1].get(), same[2].get(), same[3].get()});
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt, "Copy changes to these components as well?\r\rFront Right\rRear Left\rRear Right\r");
  host_.boxes.clear();
  // These tyres were never read from a file, so all four titles are equal but empty. Without the
  // exception for empty titles, the other three would be offered.
  commands_->RaiseInputMultipleComponent(5, *fileless[1],
                                         {fileless[0].get(), fileless[1].get(), fileless[2].get(), fileless[3].get()});
  EXPECT_TRUE(host_.boxes.empty()) << "an empty file title matches nothing";
}

// Runs once with the event's aero, swaps the module through the editor and runs again. The halved
// drag shows that the new object reached the calculation and not just the event's references.
TEST_F(Commands, AnotherAeroFileOpenedInTheModuleEditorIsWhatTheNextRunUses) {
  // A second aero file of half the drag, and a run that balances one state at 30 m/s.
  const std::string folder = Folder(eventFile_);
  testing_support::WriteBytes(folder + "aero-low-drag.aro",
                              WithField(testing_support::ReadBytes(folder + "aero.aro"), "CD MOD", "50"));
  program_->App().AppMode = 2;
  velmora::SimEvent& event = Event();
  // Equal lower and upper limits for speed and lateral leave a single point, so result 1 is the
  // same state in both runs and can be compared.
  event.SetRPVariable(1);
  event.SetRPSpeedMin(30);
  event.SetRPSpeedMax(30);
  event.SetRPLatMin(0);
  event.SetRPLatMax(0);
  event.SetRPLatStep(1);
  event.SetRPLongMin(0);
  program_->DoRun();
  ASSERT_TRUE(program_->App().ResultsAvailable);
  const double dragBefore = program_->Results()(Channel("XA"), 1);
  // With zero drag the last check would compare 0 with 0 and pass whatever aero was used.
  ASSERT_NE(dragBefore, 0.0);

  velmora::Aero* opened = nullptr;
  editors_.edit = [&](velmora::DataComponent&) {
    auto aero = std::make_unique<velmora::Aero>();
    EXPECT_TRUE(aero->DataRead(folder + "aero-low-drag.aro"));
    // The plain pointer is taken before ownership moves into the outcome; it is used for comparing
    // identity, and the event owns the object afterwards.
    opened = aero.get();
    return EditOutcome{true, std::move(aero)};
  };
  // True edits the event's module; false would edit a new standalone component, which the event
  // would not take over.
  commands_->RaiseInputAero(true);
  ASSERT_EQ(editors_.calls.size(), 1u);
  EXPECT_EQ(editors_.calls[0].mode, velmoraui::eEditModeModule);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(&Event().AeroModule(), opened) << "the event holds what the user opened";
  EXPECT_EQ(program_->Modules().Aero(), opened) << "and the program's reference follows it";
  EXPECT_EQ(Event().AeroModuleName(), "aero-low-drag.aro");

  program_->DoRun();
  // Half the drag within 2 percent of the first value: from 1000, a result of 480 to 520 passes,
  // while the old file's 1000 does not.
  EXPECT_NEAR(program_->Results()(Channel("XA"), 1), dragBefore / 2, std::fabs(dragBefore) * 0.02)
      << "the run used the opened file's drag";
}

// Hands over a complete second event and checks that engine, program and module references all
// move to it together.
TEST_F(Commands, AnotherEventObjectHandedBackBecomesTheEnginesEvent) {
  const std::string other = CopySample(home_.File("other/"));
  // A shared owner keeps the old event alive while it is being replaced, so the reference passed
  // below stays valid during the call.
  std::shared_ptr<velmora::SimEvent> before = program_->Engine().SimEvent();
  auto opened = std::make_unique<velmora::SimEvent>(program_->Engine().Services());
  std::string status;
  ASSERT_TRUE(opened->DataReadAll(other, status)) << status;
  // Taken before the move, as `opened` is empty afterwards.
  velmora::SimEvent* raw = opened.get();
  commands_->TakeEditedObject(*before, std::move(opened));
  EXPECT_EQ(program_->Engine().SimEvent().get(), raw);
  EXPECT_EQ(program_->Event().get(), raw);
  EXPECT_EQ(program_->Modules().Aero(), &raw->AeroModule());
  EXPECT_EQ(program_->Modules().TyreSet(), &raw->TyreSetModule());
  // The same object, or none, changes nothing.
  commands_->TakeEditedObject(*raw, nullptr);
  EXPECT_EQ(program_->Engine().SimEvent().get(), raw);
}

// The three calls must open new components, separate from the event, in standalone mode and
// without a position.
TEST_F(Commands, TheDataMenuEditsNewComponentsStandalone) {
  commands_->RaiseInputAero(false);
  commands_->RaiseInputEngine(false);
  // The flag has the opposite sense here: true means standalone for a tyre, while false does for
  // aero and engine.
  commands_->RaiseInputTyre("FL Tyre", true);
  ASSERT_EQ(editors_.calls.size(), 3u);
  for (const auto& call : editors_.calls) {
    EXPECT_EQ(call.mode, velmoraui::eEditModeStandalone);
    EXPECT_EQ(call.position, 0);
    EXPECT_NE(call.object, static_cast<velmora::DataComponent*>(&Event().AeroModule()));
  }
  // The new aero carries the same name as the event's, so the address check above is what tells
  // the two apart.
  EXPECT_EQ(editors_.calls[0].name, Event().AeroModule().Name());
  // Not standalone, so the key has to name a corner; the count stays at the three calls made
  // before.
  commands_->RaiseInputTyre("XX Tyre", false);
  EXPECT_EQ(editors_.calls.size(), 3u) << "a key that names no corner edits nothing";
}

}  // namespace
