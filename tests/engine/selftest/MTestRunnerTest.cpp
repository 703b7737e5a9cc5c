// The engine's self-test run: the order of its entries and the names they file against the shipped
// reference files, each entry failing by name when one of its reference values is broken, missing
// reference files and folders failing their tests by name while the run goes on, the scratch files
// kept out of the reference folder, the engine's services left as the run found it, and the runs of two
// engines side by side kept apart.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/MLibDataClass.h"
#include "foundation/UnitsClasses.h"
#include "selftest/EngineSelfTests.h"

using namespace velmora;
using testing_support::EnvScope;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

// The names of the files of a folder, sorted.
std::set<std::string> Listing(const std::string& folder) {
  // With an error code passed in, a folder that cannot be opened gives an empty set and no
  // exception. A missing folder and an empty one therefore look the same to the caller.
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
  return names;
}

// How many times a name stands in a collection.
std::size_t Count(const bku::TestList& list, const std::string& name) {
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), name));
}

// A copy of the shipped reference folder that the engine's self-tests use while it lives.
class ReferenceCopy {
public:
  // The shipped folder has to be read from the engine before the engine is pointed at the copy.
  // File names are appended to it directly, so that path must end in a separator. The engine is
  // kept by reference and has to outlive this object.
  explicit ReferenceCopy(velmora::EngineServices& engine) : engine_(engine) {
    shipped_ = engine_.SelfTestFolder();
    for (const std::string& name : Listing(shipped_)) std::filesystem::copy_file(shipped_ + name, dir_.File(name));
    engine_.SetSelfTestFolder(dir_.Path());
  }
  // The body of a destructor runs before the members are destroyed, so the engine has let go of
  // the copy by the time `dir_` goes. A later ReferenceCopy on the same engine takes whatever
  // folder is set here as its shipped one.
  ~ReferenceCopy() { engine_.SetSelfTestFolder(""); }
  // A second object for the same folder would reset the engine in its destructor while the first
  // one was still in use.
  ReferenceCopy(const ReferenceCopy&) = delete;
  ReferenceCopy& operator=(const ReferenceCopy&) = delete;

  std::string File(const std::string& name) const { return dir_.File(name); }
  std::string Path() const { return dir_.Path(); }
  const std::string& Shipped() const { return shipped_; }
  /// Replaces one text of a reference file (which must hold it once).
  void Edit(const std::string& name, const std::string& from, const std::string& to) const {
    // The assertions end this function only, not the test that called it. The test is marked as
    // failed but goes on with the file unedited.
    std::string text = ReadBytes(File(name));
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << name;
    // Searching again from one past the first match finds a second one even if it overlaps.
    // Without this check an edit could hit a different value from the one the test means to break.
    ASSERT_EQ(text.find(from, at + 1), std::string::npos) << from << " stands twice in " << name;
    text.replace(at, from.size(), to);
    WriteBytes(File(name), text);
  }

private:
  velmora::EngineServices& engine_;
  ScratchFolder dir_;
  std::string shipped_;
};

class SelfTestRun : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture object for each test, so a folder or unit set on this engine
  // does not reach the next test.
  testing_support::TestEngine engine_;  // the test's own engine state

  };

// The owners of the names, in the order of the entries; file tests are owned by their entry.
const char* const kEntryOrder[] = {"MHandshakeCrc", "MMaths", "UnitsConverter", "aero.aro", "ext aero", "chassis.cha",
                                   "Engine", "Environment", "gearbox.gbx", "Suspension", "MSuspension.", "MCarXY.", "Track", "tyreset.tyr",
                                   "suspvar.svr", "Camber.cam", "rocker.roc", "Tyre."};

// The first position at which a name holding `owner` stands.
std::size_t FirstOf(const bku::TestList& names, const std::string& owner) {
  // Matches the owner anywhere inside a name, and gives the size of the list when nothing matches.
  // The caller tests for that value before it uses the position.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].find(owner) != std::string::npos) return i;
  return names.size();
}

TEST_F(SelfTestRun, EveryTestPassesAgainstTheShippedReferencesInTheOrderOfTheEntries) {
  // Taken before the first run, so that a file left behind by either run shows in the comparison
  // at the end.
  const std::set<std::string> before = Listing(engine_.SelfTestFolder());
  MTestRunner::SelfTestOutcome outcome;
  EXPECT_TRUE(MTestRunner::RunSelfTests(engine_, engine_.CurrentEvent(), false, outcome));
  // The same outcome object is passed to both runs. The counts of one and two below hold only if
  // the second run starts its lists afresh and does not add to those of the first.
  EXPECT_TRUE(MTestRunner::RunSelfTests(engine_, engine_.CurrentEvent(), true, outcome))
      << "tests passed, so requiring them changes nothing";
  // The message is built only when the assertion fails, so `front()` is not reached on an empty
  // list.
  ASSERT_TRUE(outcome.failed.empty()) << outcome.failed.front() << ": "
                                      << (outcome.reasons.empty() ? "" : outcome.reasons.front().second);
  EXPECT_TRUE(outcome.reasons.empty());
  const bku::TestList& passed = outcome.passed;
  std::size_t previous = 0;
  for (const char* owner : kEntryOrder) {
    const std::size_t at = FirstOf(passed, owner);
    ASSERT_LT(at, passed.size()) << owner << " filed nothing";
    // Equal positions are allowed because one owner can be part of another: a name that holds
    // "MSuspension." also holds "Suspension", so both may be found at the same place.
    EXPECT_GE(at, previous) << owner << " comes after the entry before it";
    previous = at;
  }
  // A test run on two samples files its name twice; the older track versions once each.
  for (const char* name : {"SelfTest_Serialise_Track.trk", "SelfTest_Serialise_tyre.td1", "SelfTest_Serialise_suspvar.svr",
                           "SelfTest_Serialise_Track_Legacy"})
    EXPECT_EQ(Count(passed, name), 2u) << name;
  for (const char* name : {"SelfTest_Serialise_aero.aro", "SelfTest_Serialise_gearbox.gbx", "SelfTest_Serialise_tyreset.tyr",
                           "SelfTest_Serialise_tyre2.td1", "SelfTest_VersionUpgrade_SuspVariable v1.0",
                           "SelfTest_VersionUpgrade_SuspVariable v1.1"})
    EXPECT_EQ(Count(passed, name), 1u) << name;
  // The tyre's numeric tests come in their order before its file tests, which end the run.
  const bku::TestList tyre = {"Tyre.SelfTest_LateralMuSAE",  "Tyre.SelfTest_LongitudinalForceMaxCombined",
                              "Tyre.SelfTest_FEScaleFactor", "Tyre.SelfTest_LateralMuMaxSAE",
                              "Tyre.SelfTest_LoadedRadius",  "Tyre.SelfTest_TyreForce",
                              "SelfTest_Serialise_tyre.td1", "SelfTest_Serialise_tyre.td1",
                              "SelfTest_Serialise_tyre2.td1"};
  // Guards the next line, where stepping back nine names from the end of a shorter list would be
  // undefined.
  ASSERT_GE(passed.size(), tyre.size());
  EXPECT_EQ(bku::TestList(passed.end() - static_cast<std::ptrdiff_t>(tyre.size()), passed.end()), tyre);
  EXPECT_EQ(Listing(engine_.SelfTestFolder()), before) << "the run writes nothing into the reference folder";
}

// Shows that each reference file is really compared: a test that ignored its file would still pass
// after the edit. Every case breaks one value in a fresh copy and expects exactly the listed names
// to fail.
TEST_F(SelfTestRun, EachEntryFailsByNameWhenOneOfItsReferenceValuesIsBroken) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    bku::TestList failed;  // in the order filed
  };
  // Many of the texts end in a carriage return so that they match a complete value; "[CL]\t3\r"
  // cannot match a line holding 3.5. A name stands twice where the test runs on two samples
  // against the same file. Each text must occur exactly once in its file, or Edit fails the test.
  const Case cases[] = {
      {"ref self test aero.aro", "[CL]\t3\r", "[CL]\t3.5\r", {"SelfTest_Serialise_aero.aro"}},
      {"ref self test ext aero.ext", "[FWingAngleRef]\t2.1\r", "[FWingAngleRef]\t2.6\r", {"SelfTest_Serialise_ext aero.ext"}},
      {"ref self test chassis.cha", "[WHEELBASE]\t2178.1\r", "[WHEELBASE]\t2179.1\r",
       {"SelfTest_Serialise_chassis.cha", "SelfTest_Serialise_chassis.cha"}},
      {"ref self test Engine.eng", "[MAX RPM]\t8500\r", "[MAX RPM]\t8600\r",
       {"SelfTest_Serialise_Engine.eng", "SelfTest_Serialise_Engine.eng"}},
      {"ref self test Environment.env", "[TEMPERATURE]\t15\r", "[TEMPERATURE]\t16\r",
       {"SelfTest_Serialise_Environment.env", "SelfTest_Serialise_Environment.env"}},
      {"ref self test gearbox.gbx", "[CHANGE DELAY]\t0.2\r", "[CHANGE DELAY]\t0.3\r", {"SelfTest_Serialise_gearbox.gbx"}},
      {"ref self test suspension.sus", "[K SPRING 4]\t315.2838\r", "[K SPRING 4]\t316\r",
       {"SelfTest_Serialise_suspension.sus", "SelfTest_Serialise_suspension.sus"}},
      {"self test VST-Rear Left.txt", "\t16663.7\t", "\t16663.8\t", {"MSuspension.SelfTest_BuildVirtualStrut"}},
      {"ref self test Track.trk", "572.01", "573.01", {"SelfTest_Serialise_Track.trk", "SelfTest_Serialise_Track.trk"}},
      {"ref self test track v2.5.trk", "572.01", "573.01", {"SelfTest_Serialise_Track_Legacy"}},
      {"ref self test track v2.6.trk", "\t200\t2\r", "\t200\t3\r", {"SelfTest_Serialise_Track_Legacy"}},
      {"ref self test tyreset.tyr", "[GRIP MOD]\t99\r", "[GRIP MOD]\t98\r", {"SelfTest_Serialise_tyreset.tyr"}},
      {"ref self test suspvar.svr", "260.2\t3\t4\r", "260.2\t3.1\t4\r",
       {"SelfTest_Serialise_suspvar.svr", "SelfTest_Serialise_suspvar.svr"}},
      {"ref SuspVariable v1.0.svr", "263.4\t1.2\t-1.5", "263.4\t1.2\t-1.6", {"SelfTest_VersionUpgrade_SuspVariable v1.0"}},
      {"ref SuspVariable v2.0.svr", "[STEERING TABLE]\t\r\n-20\t-9.5", "[STEERING TABLE]\t\r\n-20\t-9",
       {"SelfTest_VersionUpgrade_SuspVariable v1.1"}},
      {"ref self test Camber.cam", "[ITEM 2]\t260.3\t-0.9\r", "[ITEM 2]\t260.3\t-0.95\r",
       {"SelfTest_Serialise_Camber.cam", "SelfTest_Serialise_Camber.cam"}},
      {"ref self test rocker.roc", "[ITEM 2]\t263.4\t1.02\r", "[ITEM 2]\t263.4\t1.03\r",
       {"SelfTest_Serialise_rocker.roc", "SelfTest_Serialise_rocker.roc"}},
      {"ref self test tyre.td1", "[LOSS COEFF]\t-0.22\r", "[LOSS COEFF]\t-0.23\r",
       {"SelfTest_Serialise_tyre.td1", "SelfTest_Serialise_tyre.td1"}},
      {"ref self test tyre2.td1", "[LOSS COEFF]\t-0.22\r", "[LOSS COEFF]\t-0.23\r", {"SelfTest_Serialise_tyre2.td1"}},
  };
  // A run on an unedited copy gives the number of tests that every broken run must reach too.
  MTestRunner::SelfTestOutcome good;
  {
    // The inner block ends this copy before the loop makes its own. If it were still alive, the
    // copies in the loop would be taken from it and not from the shipped folder.
    const ReferenceCopy folder(engine_);
    ASSERT_TRUE(MTestRunner::RunSelfTests(engine_, engine_.CurrentEvent(), false, good));
  }
  for (const Case& c : cases) {
    // Adds the file name to every failure in this pass, as all the cases share the same lines
    // below.
    SCOPED_TRACE(c.file);
    const ReferenceCopy folder(engine_);
    folder.Edit(c.file, c.from, c.to);
    MTestRunner::SelfTestOutcome outcome;
    EXPECT_FALSE(MTestRunner::RunSelfTests(engine_, engine_.CurrentEvent(), false, outcome));
    EXPECT_EQ(outcome.failed, c.failed);
    // A broken value moves names from passed to failed and must not change the sum. A run that
    // stopped at the first failure would come out short.
    EXPECT_EQ(outcome.passed.size() + outcome.failed.size(), good.passed.size()) << "every other test still runs";
    // Ends the test here if there is no reason at all, since `front()` on an empty list is
    // undefined.
    ASSERT_FALSE(outcome.reasons.empty());
    // The reasons are kept in the order of the failures, so the first reason belongs to the first
    // failed name.
    EXPECT_EQ(outcome.reasons.front().first, c.failed.front());
  }
}

TEST_F(SelfTestRun, AMissingReferenceFileFailsItsTestsByNameAndTheRunGoesOn) {
  const ReferenceCopy folder(engine_);
  // The older track versions are read under one shared name, once for each file. Removing the 2.6
  // file must therefore fail that name once and leave the pass from the 2.5 file standing.
  std::filesystem::remove(folder.File("ref self test track v2.6.trk"));
  MTestRunner::SelfTestOutcome outcome;
  EXPECT_FALSE(MTestRunner::RunSelfTests(engine_, engine_.CurrentEvent(), false, outcome));
  EXPECT_EQ(outcome.failed, bku::TestList{"SelfTest_Serialise_Track_Legacy"});
  EXPECT_EQ(Count(outcome.passed, "SelfTest_Serialise_Track_Legacy"), 1u) << "the version 2.5 file was still read";
  // The tyre entry is the last of the run, so its final file test passing shows that the failure
  // in the track entry did not end the run.
  EXPECT_EQ(outcome.passed.back(), "SelfTest_Serialise_tyre2.td1") << "the entries after the track still ran";
  ASSERT_EQ(outcome.reasons.size(), 1u);
  EXPECT_EQ(outcome.reasons[0].first, "SelfTest_Serialise_Track_Legacy");
  // The name of the failed test does not tell which of the two track files was at fault, so the
  // reason has to give the file along with the error.
  EXPECT_NE(outcome.reasons[0].second.find("error 53"), std::string::npos) << outcome.reasons[0].second;
  EXPECT_NE(outcome.reasons[0].second.find("ref self test track v2.6.trk"), std::string::npos);
}

TEST_F(SelfTestRun, AMissingSelfTestFolderFailsEveryTestThatReadsAReferenceAndNothingElse) {
  ScratchFolder dir;
  // The folder is named inside a scratch folder but not created. The slash at the end is needed
  // because file names are appended to the path directly.
  const std::string missing = dir.File("no such folder/");
  engine_.SetSelfTestFolder(missing);
  MTestRunner::SelfTestOutcome outcome;
  const bool result = MTestRunner::RunSelfTests(engine_, engine_.CurrentEvent(), false, outcome);
  EXPECT_FALSE(result);
  EXPECT_FALSE(std::filesystem::exists(missing)) << "the run makes no reference folder";
  // Every failure names the file that was missing; the numeric tests need no file and still pass.
  EXPECT_EQ(outcome.reasons.size(), outcome.failed.size());
  // Holding the missing path shows that each failure came from looking in this folder and not from
  // some other fault in the test.
  for (const auto& [name, reason] : outcome.reasons) EXPECT_NE(reason.find(missing), std::string::npos) << name << ": " << reason;
  for (const char* name : {"MHandshakeCrc.test_ComputeCRC", "UnitsConverter.test_ConversionFactors", "Tyre.SelfTest_LateralMuSAE",
                           "Tyre.SelfTest_LoadedRadius", "Environment.SelfTest_PressureAndAltitude"})
    EXPECT_EQ(Count(outcome.passed, name), 1u) << name;
  for (const char* name : {"SelfTest_Serialise_aero.aro", "SelfTest_Serialise_gearbox.gbx", "SelfTest_Serialise_tyreset.tyr",
                           "SelfTest_Serialise_tyre2.td1", "SelfTest_VersionUpgrade_SuspVariable v1.0"})
    EXPECT_EQ(Count(outcome.failed, name), 1u) << name;
  for (const char* name : {"SelfTest_Serialise_Track.trk", "SelfTest_Serialise_Track_Legacy", "SelfTest_Serialise_tyre.td1",
                           "SelfTest_Serialise_suspvar.svr"})
    EXPECT_EQ(Count(outcome.failed, name), 2u) << name;
}

TEST_F(SelfTestRun, AReadOnlyReferenceFolderChangesNothingSinceScratchFilesGoElsewhere) {
  // Root may write into a folder whatever its mode, so where permissions do not bind the chmod
  // below would prove nothing.
  VELMORA_SKIP_UNLESS_PERMISSIONS_BIND();
  const ReferenceCopy folder(engine_);
  const std::set<std::string> before = Listing(folder.Path());
  // Mode 0555 leaves reading and entering allowed but forbids creating or removing files, so a
  // scratch file put here would make its test fail.
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
  MTestRunner::SelfTestOutcome outcome;
  // The result is kept and checked only after the folder is writable again. While the mode is 0555
  // the files in it cannot be deleted, and the copy could not be cleaned up.
  const bool result = MTestRunner::RunSelfTests(engine_, engine_.CurrentEvent(), false, outcome);
  ::chmod(folder.Path().c_str(), 0755);
  EXPECT_TRUE(result) << (outcome.failed.empty() ? "" : outcome.failed.front());
  EXPECT_EQ(Listing(folder.Path()), before);
}

TEST_F(SelfTestRun, TheScratchFilesOfARunGoToAFolderOfItsOwnWhichIsRemoved) {
  const ReferenceCopy folder(engine_);
  // A temporary folder of this test's own, so that self-test runs of other programs at the same time
  // cannot leave or take scratch folders in what it lists.
  const ScratchFolder privateTemp;
  // On POSIX systems `temp_directory_path` looks at TMPDIR first, so this moves the scratch
  // folders of the run. Locals are destroyed in reverse order, so the old setting is back before
  // the folder it points to goes.
  const EnvScope tmpdir("TMPDIR", privateTemp.Path());
  const std::string temp = std::filesystem::temp_directory_path().string();
  // If the setting had no effect, the listings below would look at the shared temporary folder, so
  // the test stops here.
  ASSERT_EQ(std::filesystem::path(temp), std::filesystem::path(privateTemp.Path()));
  // Lists only folders with the prefix the self-test run uses. Called once before the run and once
  // after, so a folder left behind shows as a difference.
  const auto scratchFolders = [&] {
    std::set<std::string> names;
    for (const std::string& name : Listing(temp))
      if (name.rfind("velmora-selftest-", 0) == 0) names.insert(name);
    return names;
  };
  const std::set<std::string> before = Listing(folder.Path());
  const std::set<std::string> scratchBefore = scratchFolders();
  MTestRunner::SelfTestOutcome outcome;
  EXPECT_TRUE(MTestRunner::RunSelfTests(engine_, engine_.CurrentEvent(), false, outcome));
  EXPECT_EQ(Listing(folder.Path()), before) << "no \"try self test\", \"FEMaxForce.tst\" or other scratch file is left";
  EXPECT_EQ(scratchFolders(), scratchBefore) << "the run's scratch folder is removed";
  // The scratch folder of the run is separate from the reference folder, and using it must not
  // change the engine's own setting.
  EXPECT_EQ(engine_.SelfTestFolder(), folder.Path()) << "the run leaves the engine's reference folder as it was";
}

// Every service is first given a state a new engine would not have: a project folder, an open log
// with text in it and chosen units. A run that merely reset the engine to its defaults would then
// be noticed.
TEST_F(SelfTestRun, TheEngineIsLeftAsTheRunFoundIt) {
  ScratchFolder project;
  testing_support::TestEngine& engine = engine_;
  engine.SetProjectFolder(project.Path());
  // The file gets its text before the log is opened on it, so the check at the end can tell
  // whether the log was emptied or added to.
  WriteBytes(project.File("log.txt"), "the last run's log\r\n");
  engine.RunLog().Initialise(project.File("log.txt"), 1000, true, true, platform::Variant("run log"));
  engine.Units().SetUnits(eUCSpeed, eUCSpeed_m_per_s);
  // Picks whichever of feet and metres is not in use at present, so the setting is a real change
  // whatever the default is. Had a fixed unit been the default, a reset would look the same as a
  // restore.
  const int32_t otherDistance = engine.Units().Units(eUCDistance) == eUCDistance_ft ? eUCDistance_m : eUCDistance_ft;
  engine.Units().SetUnits(eUCDistance, otherDistance);
  const std::string projectFolder = engine.ProjectFolder();

  // This call leaves out the outcome and uses the return value alone.
  EXPECT_TRUE(MTestRunner::RunSelfTests(engine_, engine_.CurrentEvent(), false));

  EXPECT_EQ(engine.ProjectFolder(), projectFolder);
  EXPECT_EQ(engine.RunLog().Filepath(), project.File("log.txt"));
  EXPECT_TRUE(engine.RunLog().LogDiagnostics());
  // Compares the bytes, as the path and the diagnostics switch could be right on a log that had
  // been opened anew and lost its text.
  EXPECT_EQ(ReadBytes(project.File("log.txt")), "the last run's log\r\n");
  EXPECT_EQ(engine.Units().Units(eUCSpeed), eUCSpeed_m_per_s);
  EXPECT_EQ(engine.Units().Units(eUCDistance), otherDistance);
  // The log is the only file in the project folder, so the run has not put any output of its own
  // there.
  EXPECT_EQ(Listing(project.Path()), std::set<std::string>{"log.txt"});
}

TEST_F(SelfTestRun, TwoEnginesSideBySideRunOnTheirOwnReferenceFoldersScratchFoldersAndReasons) {
  // Both are set up before either runs, so that a folder one engine set could not be the other's.
  const ReferenceCopy folder(engine_);
  testing_support::TestEngine other;
  ScratchFolder dir;
  const std::string missing = dir.File("no references/");
  other.SetSelfTestFolder(missing);
  // A temporary engine made after the other two were redirected. If the folder were shared between
  // engines, it would show one of theirs here.
  EXPECT_EQ(testing_support::TestEngine().SelfTestFolder(), MLibDataClass::DefaultSelfTestFolder())
      << "a third engine keeps the default";
  MTestRunner::SelfTestOutcome good, bad;
  // Both flags start with the opposite of the expected result, so a thread that did not store its
  // result would fail the test.
  bool goodPassed = false, badPassed = true;
  // Each thread writes to its own flag and its own outcome, so no lock is needed here. Both are
  // joined before anything is read.
  std::thread first([&] { goodPassed = MTestRunner::RunSelfTests(engine_, nullptr, false, good); });
  std::thread second([&] { badPassed = MTestRunner::RunSelfTests(other, nullptr, false, bad); });
  first.join();
  second.join();
  EXPECT_TRUE(goodPassed) << (good.failed.empty() ? "" : good.failed.front());
  EXPECT_TRUE(good.reasons.empty()) << "no reason of the other run is noted here";
  EXPECT_FALSE(badPassed);
  ASSERT_FALSE(bad.reasons.empty());
  EXPECT_EQ(bad.reasons.size(), bad.failed.size());
  for (const auto& [name, reason] : bad.reasons) {
    // Checked from both sides: each reason names the folder of its own engine, and none mentions
    // the folder of the engine running beside it.
    EXPECT_NE(reason.find(missing), std::string::npos) << name << ": " << reason;
    EXPECT_EQ(reason.find(folder.Path()), std::string::npos) << name << ": " << reason;
  }
  // The good run has no failures, so its passed names alone are the full number of tests, which
  // the other run must reach with passes and failures together.
  EXPECT_EQ(good.passed.size(), bad.passed.size() + bad.failed.size()) << "both ran every test";
  EXPECT_EQ(engine_.SelfTestFolder(), folder.Path());
  EXPECT_EQ(other.SelfTestFolder(), missing);
}

}  // namespace
