// The suspension's self-tests and those of the older rocker and camber tables, run against the
// reference files the build ships, and what a broken reference does to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "suspension/SuspLegacyCurves.h"
#include "suspension/Suspension.h"

using velmora::Suspension;

namespace {

// The engine's self-test folder, a scratch copy of the shipped reference files, is also the project
// folder of an engine state of its own, as the self-test runner sets it.
class SelfTestFolder {
public:
  // The folder is found from this source file's own path, four levels up and then down to
  // engine/selftest/reference, so the working directory doesn't matter. Tests may edit or delete
  // the copies while the reference files stay as they are.
  SelfTestFolder() {
    const std::filesystem::path reference =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "engine" /
        "selftest" / "reference";
    // The copy is flat and keeps each file's name, because the self-tests and the cases below look
    // files up by name. A subfolder here would make copy_file throw.
    for (const auto& entry : std::filesystem::directory_iterator(reference))
      std::filesystem::copy_file(entry.path(), dir_.File(entry.path().filename().string()));
    engine_.SetProjectFolder(dir_.Path());
  }
  /// The engine state the tested suspension is wired with.
  testing_support::TestEngine& Engine() noexcept { return engine_; }
  /// A self-test run on the folder, noting the reasons of failures into `reasons` (none: not noted).
  velmora::MLibDataClass::SelfTestRun Run(velmora::MLibDataClass::SelfTestReasons* reasons = nullptr) const {
    return velmora::MLibDataClass::SelfTestRun(dir_.Path(), std::string(), reasons);
  }
  std::string File(const std::string& name) const { return dir_.File(name); }
  const std::string& Path() const { return dir_.Path(); }

private:
  testing_support::TestEngine engine_;
  testing_support::ScratchFolder dir_;
  // The reference texts write numbers with a point, as in 280.2741, so the decimal separator is
  // held at '.' for as long as the folder object lives.
  testing_support::DecimalSeparatorScope dot_{'.'};
};

// The iteration order of a directory is unspecified, so the names are sorted to let two listings
// be compared with ==. Only names are compared: a file rewritten in place would not show.
std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(SuspensionSelfTests, EveryTestPassesAgainstTheShippedReferencesAndLeavesNoFileBehind) {
  SelfTestFolder folder;
  const std::vector<std::string> before = Files(folder.Path());
  bku::TestList failed, passed;
  Suspension s;
  s.SetEnvironment(&folder.Engine());
  s.TestsRun(folder.Run(), failed, passed);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(failed.empty()) << failed.front();
  // Order and repeats count in this comparison. Each serialisation name stands twice, and one of
  // the pair can fail without the other, as the legacy cases further down show.
  EXPECT_EQ(passed, (bku::TestList{"Suspension.SelfTest_ForceAntiRollBar", "Suspension.SelfTest_ForceCentreSpring",
                                   "Suspension.SelfTest_CalcRHSetupRefFromUser", "Suspension.SelfTest_SteerAngles",
                                   "SelfTest_Serialise_suspension.sus", "SelfTest_Serialise_suspension.sus",
                                   "SelfTest_Serialise_Suspension_Legacy", "SelfTest_Serialise_Suspension_Legacy"}));
  EXPECT_EQ(Files(folder.Path()), before) << "reading older files converts in memory and writes nothing";
}

TEST(SuspensionSelfTests, RockerAndCamberSamplesPassAgainstTheirReferences) {
  SelfTestFolder folder;
  bku::TestList failed, passed;
  velmora::SuspRocker::TestsRun(folder.Run(), failed, passed);
  // TestsRun adds to the lists it is given and doesn't clear them, so this call's two entries
  // follow the rocker's two.
  velmora::SuspCamber::TestsRun(folder.Run(), failed, passed);
  EXPECT_TRUE(failed.empty()) << failed.front();
  EXPECT_EQ(passed, (bku::TestList{"SelfTest_Serialise_rocker.roc", "SelfTest_Serialise_rocker.roc",
                                   "SelfTest_Serialise_Camber.cam", "SelfTest_Serialise_Camber.cam"}));
}

TEST(SuspensionSelfTests, ABrokenReferenceFailsItsOwnEntries) {
  // Each case swaps one piece of text in one file and names the entries that must then fail, in
  // order. A changed spring rate fails both entries of suspension.sus, while a changed legacy file
  // fails just one of the two legacy entries.
  const struct {
    const char* file;
    const char* from;
    const char* to;
    bku::TestList failed;
  } cases[] = {
      {"ref self test suspension.sus", "[K SPRING 6]\t280.2741", "[K SPRING 6]\t281",
       {"SelfTest_Serialise_suspension.sus", "SelfTest_Serialise_suspension.sus"}},
      {"ref self test suspension v3.3.sus", "[K ARB 1]\t50.0139106741528", "[K ARB 1]\t51",
       {"SelfTest_Serialise_Suspension_Legacy"}},
      {"ref self test suspension v3.2.sus", "[FIXED ROCKER 4]\t0\r\n[FIXED CAMBER 4]\t0",
       "[FIXED ROCKER 4]\t-1\r\n[FIXED CAMBER 4]\t-1", {"SelfTest_Serialise_Suspension_Legacy"}},
      {"ref self test suspvar RH.svr", "0\t-10.5\t0\t9.5", "0\t-10\t0\t9.5", {"Suspension.SelfTest_SteerAngles"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A new folder for each case keeps one case's edit out of the next.
    SelfTestFolder folder;
    const std::string text = testing_support::ReadBytes(folder.File(c.file));
    // Without a match, replace would get npos as its position and throw. The assertion also stops
    // the test when a reference no longer holds the text, so no case can run on an unedited file.
    ASSERT_NE(text.find(c.from), std::string::npos);
    testing_support::WriteBytes(folder.File(c.file), std::string(text).replace(text.find(c.from), std::strlen(c.from), c.to));
    bku::TestList failed, passed;
    Suspension s;
    s.SetEnvironment(&folder.Engine());
    s.TestsRun(folder.Run(), failed, passed);
    EXPECT_EQ(failed, c.failed);
    // A failing entry moves from one list to the other and is not dropped: the first case gives 2
    // failed and 6 passed, the same 8 as a full pass.
    EXPECT_EQ(passed.size() + failed.size(), 8u);
  }
  // A component file the samples name is missing: every test that reads it fails with the reason, the
  // others still pass.
  SelfTestFolder folder;
  std::filesystem::remove(folder.File("ref self test suspvar.svr"));
  bku::TestList failed, passed;
  velmora::MLibDataClass::SelfTestReasons reasons;
  {
    const velmora::MLibDataClass::SelfTestRun run = folder.Run(&reasons);
    Suspension s;
    s.SetEnvironment(&folder.Engine());
    // Number 0 means that nothing was raised: a missing component file is reported through the
    // lists and the reasons, not as an error to the caller.
    EXPECT_EQ(testing_support::Catch([&] { s.TestsRun(run, failed, passed); }).number, 0);
  }
  EXPECT_EQ(failed, (bku::TestList{"Suspension.SelfTest_SteerAngles", "SelfTest_Serialise_suspension.sus",
                                   "SelfTest_Serialise_suspension.sus", "SelfTest_Serialise_Suspension_Legacy"}));
  EXPECT_EQ(passed.size(), 4u) << "the three numeric tests and the legacy file that names no geometry";
  // The loop indexes both lists with one counter, so their lengths must agree before it starts.
  // Reasons come in the order of the failed entries.
  ASSERT_EQ(reasons.size(), failed.size());
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    EXPECT_EQ(reasons[i].first, failed[i]);
    EXPECT_NE(reasons[i].second.find("ref self test suspvar"), std::string::npos) << reasons[i].second;
  }
}

TEST(SuspensionSelfTests, TheBuildShipsTheReferenceFilesBesideTheEngine) {
  testing_support::DecimalSeparatorScope dot('.');
  const velmora::MLibDataClass::SelfTestRun run;  // on the shipped reference files
  const std::string shipped = run.Folder();
  testing_support::TestEngine engine;
  // The default run works on the shipped folder itself, so the engine's project folder must be the
  // same one for the component files named in the samples to be found.
  engine.SetProjectFolder(shipped);
  bku::TestList failed, passed;
  Suspension s;
  s.SetEnvironment(&engine);
  s.TestsRun(run, failed, passed);
  velmora::SuspRocker::TestsRun(run, failed, passed);
  velmora::SuspCamber::TestsRun(run, failed, passed);
  EXPECT_TRUE(failed.empty()) << shipped << ": " << failed.front();
  // The suspension gives 8 entries, the rocker 2 and the camber 2, all collected in the same list.
  EXPECT_EQ(passed.size(), 12u);
}
