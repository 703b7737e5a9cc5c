// Opening an event with its module files and saving it with them: the files of a whole event read
// into the modules, the run mode deciding which modules take part, bad module files refused with the
// current event left whole, and saving with its questions, its honest failures and its copies of
// components not yet read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EventFiles.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "utilities/CFileStream.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

using namespace velmora;
using testing_support::EventFileNames;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

// Writes a whole event into a scratch folder, then opens it, spoils it or saves it elsewhere, and
// checks the status text, the files on disk and the event in memory. SetUp has the builder write
// the files and fill written_, which serves as the reference for what was written. DataReadAll is
// followed by Refresh wherever a test needs the components below the modules. The failure tests
// take a snapshot before the call and compare it afterwards, since a refused open or save must
// leave the event in use as it was. Project folder and run mode belong to engine_, so they are
// shared by the events of one test.
class EventOpenSave : public ::testing::Test {
protected:
  void SetUp() override {
    eventPath_ = testing_support::WriteEventFiles(folder_.Path(), {}, &written_);
  }

  /// Replaces one field's line of a file written by the builder.
  void EditField(const std::string& file, const std::string& name, const std::string& value) {
    // The file is parsed, one field is set and the whole text is written back, so the file differs
    // from a good one just in the field under test.
    bku::CFileStream fs;
    fs.SetContents(ReadBytes(folder_.File(file)));
    fs.AddField(name, platform::Variant(value));
    WriteBytes(folder_.File(file), fs.GetContents());
  }

  testing_support::TestEngine engine_;  // the test's own engine state
  ScratchFolder folder_;
  // Built from engine_, so it has to be declared after it: members are constructed in the order of
  // their declaration.
  SimEvent written_{engine_};
  std::string eventPath_;
};

TEST_F(EventOpenSave, AWholeEventOpensWithEveryModuleFromItsFolder) {
  ScratchFolder elsewhere;
  // Starts the project folder somewhere else, so that finding it at the event's folder later
  // proves that the opening moved it.
  engine_.SetProjectFolder(elsewhere.Path());
  SimEvent e{engine_};
  std::vector<std::string> messages;
  // Records the status messages and ignores the other events; the overrides are there because the
  // engine may call them too.
  struct Sink : EngineEventTarget {
    std::vector<std::string>* out;
    void RaiseLogMessage(const std::string&, bku::ELogAction) override {}
    void RaiseRunOver(const std::string&) override {}
    void RaiseStatusMessage(const std::string& s) override { out->push_back(s); }
    void RaiseTrackPosition(int32_t) override {}
    void RaiseRunProgress(double) override {}
  } sink;
  // The pointer has no initial value, so it is set before the engine gets the sink and can raise a
  // message through it.
  sink.out = &messages;
  engine_.SetEntryObject(&sink);
  // Starts with text in it, so that the empty status below shows that a successful open clears
  // what an earlier call left.
  std::string status = "stale";
  ASSERT_TRUE(e.DataReadAll(eventPath_, status)) << status;
  engine_.SetEntryObject(nullptr);
  EXPECT_EQ(status, "");
  EXPECT_EQ(messages, (std::vector<std::string>{"Opening Event...", "Finished opening Event"}));
  EXPECT_EQ(engine_.ProjectFolder(), folder_.Path());
  EXPECT_EQ(e.Filepath(), eventPath_);
  EXPECT_EQ(e.TrackModule().Filepath(), folder_.File(EventFileNames::kTrack));
  // The event keeps the bare file name while the module itself keeps the full path, as the track's
  // check above shows.
  EXPECT_EQ(e.ChassisModuleName(), EventFileNames::kChassis);
  EXPECT_FALSE(e.IsDirty());
  // The modules hold the data written; their components are read by the refresh that follows an open.
  e.Refresh();
  std::string differences;
  EXPECT_FALSE(e.IsDifferentAll(written_, differences)) << differences;
  EXPECT_EQ(e.AeroModule().EventLinks().chassis, &e.ChassisModule()) << "the new modules are wired to this event";
  // Addresses are compared, since links to another event's modules could hold equal values and
  // still be wrong.
  EXPECT_EQ(e.TyreSetModule().EventLinks(), &e.ModuleLinks());
  EXPECT_EQ(e.EngineModule().EventLinks(), &e.ModuleLinks());
  std::string dirty;
  EXPECT_FALSE(e.IsDirtyAll(dirty)) << dirty;
}

TEST_F(EventOpenSave, TheRunModeDecidesWhetherTheLapModulesAreRead) {
  // The same folder without its track serves both halves: the default run mode needs the file and
  // fails, the sweep does not ask for it.
  std::filesystem::remove(folder_.File(EventFileNames::kTrack));
  SimEvent lap{engine_};
  std::string status;
  EXPECT_FALSE(lap.DataReadAll(eventPath_, status));
  EXPECT_NE(status.find(std::string(EventFileNames::kTrack) + "\r\n(Error: "), std::string::npos) << status;
  EXPECT_NE(status.find("All files in an Event must be present in the same folder as that Event."), std::string::npos);
  // The run mode is set on the engine and not on an event, so it is changed before the second
  // event opens.
  engine_.SetRunMode(2);
  SimEvent sweep{engine_};
  EXPECT_TRUE(sweep.DataReadAll(eventPath_, status)) << status;
  EXPECT_EQ(sweep.TrackModule().Filepath(), "") << "the sweep leaves the track unread";
}

TEST_F(EventOpenSave, TheHintToGatherTheFilesComesOnlyForAMissingOne) {
  // A module that is there but holds text where a number belongs is named with its field; the hint
  // that files must lie in the event's folder would send the user looking for a file that is there.
  EditField(EventFileNames::kChassis, "WHEELBASE", "abc");
  SimEvent e{engine_};
  std::string status;
  EXPECT_FALSE(e.DataReadAll(eventPath_, status));
  // The status gives the file name, a line break and then the error, so searching for both
  // together ties the error to its file.
  EXPECT_NE(status.find(std::string(EventFileNames::kChassis) + "\r\n(Error: "), std::string::npos) << status;
  EXPECT_NE(status.find("\"WHEELBASE\" holds \"abc\""), std::string::npos) << status;
  EXPECT_NE(status.find(folder_.File(EventFileNames::kChassis)), std::string::npos) << status;
  EXPECT_EQ(status.find("All files in an Event must be present"), std::string::npos) << status;
  // With a missing module besides, the hint is back.
  std::filesystem::remove(folder_.File(EventFileNames::kGearbox));
  // The chassis is still spoiled, so one missing file among other errors is enough to bring the
  // hint.
  EXPECT_FALSE(e.DataReadAll(eventPath_, status));
  EXPECT_NE(status.find("All files in an Event must be present in the same folder as that Event."), std::string::npos)
      << status;
}

TEST_F(EventOpenSave, BadModuleFilesAreRefusedAndTheOpenEventStaysWhole) {
  SimEvent e{engine_};
  std::string status;
  // The event is opened once from good files, so each case below has a complete event that a
  // failed open could damage.
  ASSERT_TRUE(e.DataReadAll(eventPath_, status)) << status;
  ScratchFolder outside;
  const std::string outsideChassis = outside.File("stolen.cha");
  // The copy outside is a valid chassis file, so when the event names it by its absolute path the
  // refusal comes from where it lies and not from what it holds.
  WriteBytes(outsideChassis, ReadBytes(folder_.File(EventFileNames::kChassis)));
  struct Case {
    const char* what;
    std::function<void()> spoil;
    // A text the status must contain. It is a file name in most rows, but the empty name and the
    // cut file are recognised by other words of the message. The pointer is not owned, so
    // outsideChassis has to outlive the table.
    const char* module;  // the module's file name the status names
  };
  const Case cases[] = {
      {"a missing module file", [&] { EditField(EventFileNames::kEvent, "GEARBOX", "absent.gbx"); }, "absent.gbx"},
      {"a module file of another type",
       [&] {
         WriteBytes(folder_.File("wrong.aro"), ReadBytes(folder_.File(EventFileNames::kChassis)));
         EditField(EventFileNames::kEvent, "AERO", "wrong.aro");
       },
       "wrong.aro"},
      {"a module file of an unknown version", [&] { EditField(EventFileNames::kEngine, "FILEVERSION", "ENGINE 9.9"); },
       EventFileNames::kEngine},
      {"a module file outside the event's folder, by a relative name",
       [&] { EditField(EventFileNames::kEvent, "CHASSIS", "../" + outside.Path() + "stolen.cha"); }, "stolen.cha"},
      {"a module file outside the event's folder, by an absolute name",
       [&] { EditField(EventFileNames::kEvent, "CHASSIS", outsideChassis); }, outsideChassis.c_str()},
      {"a module file with a value that is no number", [&] { EditField(EventFileNames::kTrack, "RESOLUTION", "fine"); },
       EventFileNames::kTrack},
      {"an empty module name", [&] { EditField(EventFileNames::kEvent, "GEARBOX", ""); },
       "(Gearbox module: the event names no file for it under \"GEARBOX\")"},
      {"a module naming the event file itself", [&] { EditField(EventFileNames::kEvent, "TRACK", EventFileNames::kEvent); },
       EventFileNames::kEvent},
      {"a module file cut inside a key",
       [&] {
         const std::string chassis = ReadBytes(folder_.File(EventFileNames::kChassis));
         // The search finds the line break and bracket that open the last key. These take three
         // characters, so adding 5 keeps two letters of the key: a last line [LENGTH] would end
         // the file as [LE.
         WriteBytes(folder_.File(EventFileNames::kChassis), chassis.substr(0, chassis.rfind("\r\n[") + 5));
       },
       "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes the good files again before each case, so that the damage of one case does not carry
    // over into the next.
    testing_support::WriteEventFiles(folder_.Path());
    c.spoil();
    const std::string before = e.State();
    const std::string chassisBefore = e.ChassisModule().State();
    // The address is kept as well as the contents, because modules replaced by equal new ones
    // would leave pointers held elsewhere dangling.
    Track* track = &e.TrackModule();
    const int32_t segments = track->SegmentCount();
    // Uses a folder other than the event's, so that a project folder left behind by the failed
    // open can be told from one put back.
    engine_.SetProjectFolder(outside.Path());
    EXPECT_FALSE(e.DataReadAll(eventPath_, status));
    EXPECT_NE(status.find(c.module), std::string::npos) << status;
    // The event file is named besides the module, so the user can see which event asked for the
    // bad file.
    EXPECT_NE(status.find("Event file: " + eventPath_), std::string::npos) << status;
    EXPECT_EQ(e.State(), before);
    EXPECT_EQ(e.ChassisModule().State(), chassisBefore);
    EXPECT_EQ(&e.TrackModule(), track) << "the modules are the same objects";
    EXPECT_EQ(e.TrackModule().SegmentCount(), segments);
    EXPECT_EQ(engine_.ProjectFolder(), outside.Path()) << "the project folder is put back";
  }
}

// A module file the user may not read is reported as unreadable, not as a file without a version.
TEST_F(EventOpenSave, AModuleFileThatCannotBeReadSaysSo) {
  // A superuser can read a file whatever its mode, and then there would be no refusal to check.
  VELMORA_SKIP_UNLESS_PERMISSIONS_BIND();
  ::chmod(folder_.File(EventFileNames::kGearbox).c_str(), 0);
  SimEvent e{engine_};
  std::string status;
  // An EXPECT and not an ASSERT, so that the test goes on to restore the file's mode even when
  // this fails.
  EXPECT_FALSE(e.DataReadAll(eventPath_, status));
  ::chmod(folder_.File(EventFileNames::kGearbox).c_str(), 0644);
  EXPECT_NE(status.find("File \"" + folder_.File(EventFileNames::kGearbox) + "\" cannot be read (Permission denied)"),
            std::string::npos)
      << status;
  // This message would mean that the unreadable file had been taken for an empty one.
  EXPECT_EQ(status.find("No file version available"), std::string::npos) << status;
}

TEST_F(EventOpenSave, AnEventFileThatCannotBeReadIsReportedByName) {
  SimEvent e{engine_};
  // Marks the event, so that the last check can tell whether the failed open replaced or reset it.
  e.SetDescription("open before");
  std::string status;
  EXPECT_FALSE(e.DataReadAll(folder_.File("missing.evt"), status));
  // rfind with position 0 can match at the start only, so this asks whether the status begins with
  // the text.
  EXPECT_EQ(status.rfind("The following file could not be found or could not be read successfully:\r" +
                             folder_.File("missing.evt"),
                         0),
            0u)
      << status;
  EXPECT_EQ(e.Description(), "open before");
}

TEST_F(EventOpenSave, SavingAModuleWithoutAFileNameIsRefused) {
  SimEvent e{engine_};
  std::string status;
  ASSERT_TRUE(e.DataReadAll(eventPath_, status));
  // The new chassis was never read from a file or written to one, so it has no path to take a name
  // from.
  e.SetChassisModule(std::make_unique<Chassis>());
  ScratchFolder target;
  // Starts as the opposite of the expected answer, so that the check proves the call set it.
  bool optional = true;
  EXPECT_FALSE(e.DataWriteAll(target.File("saved.evt"), false, status, optional));
  // False marks a plain refusal; true, as in the next test, marks a question that the caller can
  // answer by calling again with replacement allowed.
  EXPECT_FALSE(optional);
  EXPECT_NE(status.find("have no file names so the Event cannot be saved:\r\n\r\nChassis\r\n"), std::string::npos)
      << status;
  // The names are checked before the first write, so a refused save leaves no half of an event
  // behind.
  EXPECT_TRUE(std::filesystem::is_empty(target.Path())) << "nothing is written";
}

TEST_F(EventOpenSave, SavingIntoAnotherFolderAsksBeforeReplacingFilesAndCopiesTheRest) {
  SimEvent e{engine_};
  std::string status;
  ASSERT_TRUE(e.DataReadAll(eventPath_, status));
  e.Refresh();
  ScratchFolder target;
  // Just one of the target files exists, so the status can be checked both for naming it and for
  // leaving out the others.
  WriteBytes(target.File(EventFileNames::kAero), "someone else's aero");
  bool optional = false;
  // The false withholds leave to replace files. The call then has to stop with the question before
  // writing, which the untouched aero file and the absent event file confirm.
  EXPECT_FALSE(e.DataWriteAll(target.File("saved.evt"), false, status, optional));
  EXPECT_TRUE(optional);
  EXPECT_NE(status.find(target.File(EventFileNames::kAero) + "\r\n"), std::string::npos) << status;
  EXPECT_EQ(status.find(target.File(EventFileNames::kChassis)), std::string::npos) << "only files that exist are listed";
  EXPECT_EQ(ReadBytes(target.File(EventFileNames::kAero)), "someone else's aero");
  EXPECT_FALSE(std::filesystem::exists(target.File("saved.evt")));

  // The same call with leave to replace is the caller's yes to the question and carries the save
  // through.
  ASSERT_TRUE(e.DataWriteAll(target.File("saved.evt"), true, status, optional)) << status;
  EXPECT_EQ(e.Filepath(), target.File("saved.evt"));
  // The event now lives in the target folder, so the engine's project folder and the modules'
  // paths move with it while the bare names stay the same.
  EXPECT_EQ(engine_.ProjectFolder(), target.Path());
  for (const char* name : {EventFileNames::kAero, EventFileNames::kChassis, EventFileNames::kEngine,
                           EventFileNames::kTrack, EventFileNames::kTyreSet, EventFileNames::kTyre})
    EXPECT_TRUE(std::filesystem::exists(target.File(name))) << name;
  EXPECT_NE(ReadBytes(target.File(EventFileNames::kAero)), "someone else's aero");
  EXPECT_EQ(e.AeroModuleName(), EventFileNames::kAero);
  EXPECT_EQ(e.AeroModule().Filepath(), target.File(EventFileNames::kAero));
  std::string dirty;
  EXPECT_FALSE(e.IsDirtyAll(dirty)) << dirty;
  // Reading the copy into a second event checks the files themselves; the first event would look
  // right even if a file had been written badly.
  SimEvent reopened{engine_};
  ASSERT_TRUE(reopened.DataReadAll(target.File("saved.evt"), status)) << status;
  // Both events have had their components read by now, so the comparison covers those and not just
  // the modules.
  reopened.Refresh();
  std::string differences;
  EXPECT_FALSE(reopened.IsDifferentAll(e, differences)) << differences;
}

TEST_F(EventOpenSave, AFileThatAlreadyIsTheTargetAndHoldsNoChangesIsNotWrittenAgain) {
  SimEvent e{engine_};
  std::string status;
  ASSERT_TRUE(e.DataReadAll(eventPath_, status));
  const std::string chassis = folder_.File(EventFileNames::kChassis);
  // The mark is added on disk behind the event's back. The chassis in memory knows nothing of it,
  // so any write would wipe it out, and its survival proves that none took place.
  const std::string onDisk = ReadBytes(chassis) + "\r\n[MARK]\tuntouched\r\n";
  WriteBytes(chassis, onDisk);
  // Nothing to write counts as success, so the caller need not tell a skipped file from a written
  // one.
  EXPECT_TRUE(e.ObjectWrite(e.ChassisModule(), chassis));
  EXPECT_EQ(ReadBytes(chassis), onDisk);
  // The edit gives the module an unsaved change. The same call must now write, and the mark
  // disappears from the file.
  e.ChassisModule().SetWheelbase(e.ChassisModule().Wheelbase() + 10);
  EXPECT_TRUE(e.ObjectWrite(e.ChassisModule(), chassis));
  EXPECT_NE(ReadBytes(chassis), onDisk);
}

TEST_F(EventOpenSave, AFailedWriteIsReportedAndTheEventFileIsNotWritten) {
  SimEvent e{engine_};
  std::string status;
  ASSERT_TRUE(e.DataReadAll(eventPath_, status));
  e.Refresh();
  ScratchFolder target;
  std::filesystem::create_directory(target.File(EventFileNames::kGearbox));  // a folder where the file should go
  bool optional = true;
  // Replacement is allowed here, so the refusal has to come from the failed write and not from the
  // question about existing files.
  EXPECT_FALSE(e.DataWriteAll(target.File("saved.evt"), true, status, optional));
  EXPECT_FALSE(optional);
  EXPECT_NE(status.find(target.File(EventFileNames::kGearbox)), std::string::npos) << status;
  // The event file must not appear when a module fails, or it would name files that were not all
  // saved.
  EXPECT_FALSE(std::filesystem::exists(target.File("saved.evt")));
  EXPECT_EQ(e.Filepath(), eventPath_) << "the event still names the file it came from";

  ScratchFolder second;
  // Now the event's own path is blocked and the modules' paths are free, so it is the last part of
  // the save that fails. The event must still keep its old path.
  std::filesystem::create_directory(second.File("saved.evt"));
  EXPECT_FALSE(e.DataWriteAll(second.File("saved.evt"), true, status, optional));
  EXPECT_NE(status.find(second.File("saved.evt")), std::string::npos) << status;
  EXPECT_EQ(e.Filepath(), eventPath_);
}

TEST_F(EventOpenSave, AComponentNotYetReadIsCopiedFromItsFile) {
  // A geometry file named while the suspension works with fixed values is never read; saving the event
  // elsewhere still takes it along.
  SimEvent e{engine_};
  std::string status;
  ASSERT_TRUE(e.DataReadAll(eventPath_, status));
  // Holds no more than a version and a description, which is enough because the file is meant to
  // be copied and not read.
  const std::string geometry = "[DEC SEP]\t.\r\n[FILEVERSION]\tSUSPVAR 2.2\r\n[DESCRIPTION]\tfront geometry\r\n";
  WriteBytes(folder_.File("front.svr"), geometry);
  // The component is named without an extension, while the file on disk is front.svr.
  e.SuspensionModule().SetSuspVariableComponentName(ePosFL, "front");
  e.Refresh();
  // The component still counts as changed after the refresh, meaning that its file has not been
  // read. If it had been, the rest of the test would check an ordinary write and not a copy.
  ASSERT_TRUE(e.SuspensionModule().SuspVariableChanged(ePosFL)) << "fixed characteristics leave it unread";
  ScratchFolder target;
  bool optional = false;
  ASSERT_TRUE(e.DataWriteAll(target.File("saved.evt"), false, status, optional)) << status;
  // The bytes must match exactly. Writing the component from memory would lose the description,
  // which was never read.
  EXPECT_EQ(ReadBytes(target.File("front.svr")), geometry);
}

TEST_F(EventOpenSave, SavingTakesTheComponentsTheModulesName) {
  ScratchFolder source;
  testing_support::EventFileOptions options;
  // Asks the builder for an aero map, so that the aero module names a component file of its own to
  // be taken along.
  options.aeroMapPoints = 6;
  const std::string path = testing_support::WriteEventFiles(source.Path(), options);
  SimEvent e{engine_};
  std::string status;
  ASSERT_TRUE(e.DataReadAll(path, status)) << status;
  e.Refresh();
  EXPECT_EQ(e.AeroModule().AeroVariable().Filepath(), source.File(EventFileNames::kAeroMap));
  // An edit of a component in memory is saved with the event.
  e.TyreSetModule().Tyres(ePosRL).SetRollingResistanceCoeff(0.0321);
  ScratchFolder target;
  bool optional = false;
  ASSERT_TRUE(e.DataWriteAll(target.File("copy.evt"), false, status, optional)) << status;
  EXPECT_TRUE(std::filesystem::exists(target.File(EventFileNames::kAeroMap)));
  // The component's path must follow the save like a module's path, or a later save would go back
  // to the source folder.
  EXPECT_EQ(e.AeroModule().AeroVariable().Filepath(), target.File(EventFileNames::kAeroMap));
  Tyre saved;
  // A separate tyre reads the saved file directly, so the value compared is the one on disk and
  // not the one still in memory.
  ASSERT_TRUE(saved.DataRead(target.File(EventFileNames::kTyre)));
  EXPECT_DOUBLE_EQ(saved.RollingResistanceCoeff(), 0.0321);
}

}  // namespace

TEST_F(EventOpenSave, TheSuspensionConvertsWithItsOwnEventsChassis) {
  // Whichever way an event comes to hold its modules (made, opened, copied), its suspension's
  // older-file conversions use that event's chassis and never another event's.
  SimEvent made{engine_};
  // Compares addresses, because two chassis can hold equal values and still belong to different
  // events.
  EXPECT_EQ(made.SuspensionModule().ConversionChassis(), &made.ChassisModule());
  SimEvent opened{engine_};
  std::string status;
  ASSERT_TRUE(opened.DataReadAll(eventPath_, status)) << status;
  // The suspension must be tied to the chassis that the event holds after opening, not to the one
  // it was made with.
  EXPECT_EQ(opened.SuspensionModule().ConversionChassis(), &opened.ChassisModule());
  std::unique_ptr<SimEvent> copy = opened.CloneAll();
  EXPECT_EQ(copy->SuspensionModule().ConversionChassis(), &copy->ChassisModule());
  // A copy still tied to the original's chassis would convert with the wrong data once the two
  // differ, and would be left with a dangling pointer if the original went first.
  EXPECT_NE(copy->SuspensionModule().ConversionChassis(), &opened.ChassisModule());
}
