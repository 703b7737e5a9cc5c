// The engine's built-in self-tests: all pass against the shipped reference files, a wrong reference or
// a single wrong lookup result fails the test it belongs to, and the scratch files are removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "foundation/MLibDataClass.h"
#include "powertrain/Engine.h"

using platform::DoubleArray;
using velmora::Engine;
namespace MLibDataClass = velmora::MLibDataClass;

namespace {

const std::filesystem::path kReferences =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "engine" / "selftest" /
    "reference";

const char* const kReferenceFiles[] = {"ref self test Engine.eng", "ref Engine v2.0 old.eng", "ref Engine v2.0 new.eng"};

/// A scratch self-test folder holding the engine's reference files while it lives, and a self-test run on it.
class SelfTestFolder {
public:
  SelfTestFolder() {
    for (const char* name : kReferenceFiles)
      testing_support::WriteBytes(dir_.File(name), testing_support::ReadBytes((kReferences / name).string()));
  }
  SelfTestFolder(const SelfTestFolder&) = delete;
  SelfTestFolder& operator=(const SelfTestFolder&) = delete;

  std::string File(const std::string& name) const { return dir_.File(name); }
  const std::string& Path() const { return dir_.Path(); }
  const MLibDataClass::SelfTestRun& Run() const { return run_; }

private:
  testing_support::ScratchFolder dir_;
  MLibDataClass::SelfTestRun run_{dir_.Path()};
};

/// Replaces the first occurrence of `from` in a file.
void Edit(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = testing_support::ReadBytes(path);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  testing_support::WriteBytes(path, text);
}

std::size_t FileCount(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

}  // namespace

TEST(EngineSelfTests, AllPassAgainstTheShippedReferences) {
  SelfTestFolder folder;
  bku::TestList failed, passed;
  Engine::TestsRun(folder.Run(), failed, passed);
  EXPECT_TRUE(failed.empty()) << failed.front();
  const bku::TestList expected = {"Engine.SelfTest_FindEngineTorque", "Engine.SelfTest_FindEngineThrottle",
                                  "SelfTest_Serialise_Engine.eng", "SelfTest_Serialise_Engine.eng",
                                  "SelfTest_VersionUpgrade_Engine v2.0 old"};
  EXPECT_EQ(passed, expected);
  EXPECT_EQ(FileCount(folder.Path()), 3u);  // no scratch file is left behind
}

TEST(EngineSelfTests, AWrongReferenceFailsOnlyTheFileTestsThatReadIt) {
  {
    SelfTestFolder folder;
    Edit(folder.File("ref self test Engine.eng"), "8000\t-14\t220.9", "8000\t-14\t221.9");
    bku::TestList failed, passed;
    Engine::TestsRun(folder.Run(), failed, passed);
    EXPECT_EQ(failed, (bku::TestList{"SelfTest_Serialise_Engine.eng", "SelfTest_Serialise_Engine.eng"}));
    EXPECT_EQ(passed.size(), 3u);
  }
  {
    SelfTestFolder folder;
    Edit(folder.File("ref Engine v2.0 old.eng"), "7000\t-30\t170\t265", "7000\t-30\t170\t266");
    bku::TestList failed, passed;
    Engine::SelfTestFiles(folder.Run(), failed, passed);
    EXPECT_EQ(failed, (bku::TestList{"SelfTest_VersionUpgrade_Engine v2.0 old"}));
  }
}

TEST(EngineSelfTests, OldReferenceIsAVersionTwoPointZeroTableFile) {
  const std::string old = testing_support::ReadBytes((kReferences / "ref Engine v2.0 old.eng").string());
  EXPECT_NE(old.find("[FILEVERSION]\tENGINE 2.0\r\n"), std::string::npos);
  EXPECT_NE(old.find("[TORQUE DATA]\t\r\n"), std::string::npos);
  EXPECT_EQ(old.find("PAGE"), std::string::npos);
  Engine a, b;
  ASSERT_TRUE(a.DataRead((kReferences / "ref Engine v2.0 old.eng").string()));
  ASSERT_TRUE(b.DataRead((kReferences / "ref Engine v2.0 new.eng").string()));
  EXPECT_FALSE(a.IsDifferent(b));
  EXPECT_EQ(a.ThrottleDataCount(), 3);
  EXPECT_TRUE(a.IsValid());
}

TEST(EngineSelfTests, OneWrongLookupResultFailsItsTest) {
  // Each change moves the result of a few cases only; the rest still hold.
  auto torqueEngine = Engine::CreateSampleEngine();
  EXPECT_TRUE(Engine::TorqueCasesHold(*torqueEngine));
  DoubleArray m = torqueEngine->TorqueDataTables();
  m(1, 1, 2) = -10.7;  // closed throttle at 2000 rpm on page 2: the two cases there
  torqueEngine->SetTorqueDataTables(velmora::eUCTorque_N_m, m);
  EXPECT_FALSE(Engine::TorqueCasesHold(*torqueEngine));

  std::unique_ptr<Engine> throttleEngine;
  {
    SelfTestFolder folder;
    throttleEngine = Engine::CreateThrottleSampleEngine(folder.Run());
  }
  EXPECT_TRUE(Engine::ThrottleCasesHold(*throttleEngine));
  DoubleArray t = throttleEngine->TorqueDataTable();
  t(12, 2) = 940;  // full throttle at 6000 rpm: read by the case at 5550 rpm alone
  throttleEngine->SetTorqueDataTable(velmora::eUCTorque_N_m, t);
  EXPECT_FALSE(Engine::ThrottleCasesHold(*throttleEngine));
}

TEST(EngineSelfTests, ThrottleSampleEngineTripsThroughItsFile) {
  SelfTestFolder folder;
  const auto e = Engine::CreateThrottleSampleEngine(folder.Run());
  EXPECT_EQ(e->Filepath(), folder.File("TeXMEngine2.tst"));
  EXPECT_FALSE(std::filesystem::exists(folder.File("TeXMEngine2.tst")));
  EXPECT_EQ(e->RPMDataCount(), 18);
  EXPECT_EQ(e->MaxPowerRpm(), 6500);  // 6500 x 910 is the most power
  EXPECT_FALSE(e->IsDirty());
}
