// The engine with the external engine model standing in, against the fake XMEngine2 library of the
// bridge tests: scalar properties, lookups, files, dirtiness and validity from the library, the
// engine's own data kept in State, and the maximum-power rpm fetched once per Refresh.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "external/ExternalLibraries.h"
#include "external/ModuleEventLinks.h"
#include "TestEngine.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Engine.h"

using platform::DoubleArray;
using testing_support::RaisedBy;
using velmora::Engine;
using velmora::ExternalLibraries;
using testing_support::TestEngine;

namespace {

/// A folder of the fake libraries ("full" or "incomplete").
std::string FakeFolder(const std::string& name) { return std::string(VELMORA_FAKE_PLUGINS_DIR) + "/" + name + "/"; }

/// Sets and unsets environment variables while it lives.
class Environment {
public:
  Environment() = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }
  void Set(const std::string& name, const std::string& value) {
    Save(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    ::unsetenv(name.c_str());
  }

private:
  void Save(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

const char* const kPrefix = "VELMORA_FAKE_XMENGINE2_";

class EngineExternal : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    for (const char* key : {"INIT", "ACCEPT", "REWRITE", "PROBLEM", "IDENT", "CHALLENGE"}) env_.Unset(std::string(kPrefix) + key);
    env_.Set(std::string(kPrefix) + "POLYNOMIAL", std::to_string(values_.polynomial));
    env_.Set(std::string(kPrefix) + "SEED", std::to_string(values_.modelLibrarySeed));
    ASSERT_TRUE(std::filesystem::exists(folder_ + "libXMEngine2.so"))
        << "the fake libraries (target velmora_fake_plugins) are not built in " << folder_;
    engine_.SetExternal(std::make_unique<ExternalLibraries>(folder_, values_));
    ExternalLibraries& libraries = engine_.External();
    libraries.InitAltModels(ExternalLibraries::HostIdentityText(2, 1, 3));
    ASSERT_TRUE(libraries.Available(velmora::eModelLibraryEngine));
    eventLinks_.altEngineUse = true;
  }

  /// The links of an event that asks for the external engine model.
  velmora::ModuleEventLinks eventLinks_;

  /// How often the fake was called by that name.
  int32_t Calls(const char* function) {
    void* handle = dlopen((folder_ + "libXMEngine2.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    if (handle == nullptr) return -1;
    using CountFn = int32_t(const char*);
    auto* count = reinterpret_cast<CountFn*>(dlsym(handle, "FakeCallCount"));
    const int32_t n = count != nullptr ? count(function) : -1;
    dlclose(handle);
    return n;
  }

  Environment env_;
  velmora::HandshakeValues values_;
  std::string folder_ = FakeFolder("full");
};

}  // namespace

TEST_F(EngineExternal, ScalarPropertiesComeFromTheLibraryWhileInUse) {
  auto e = Engine::CreateSampleEngine();
  e->SetEnvironment(&engine_);
  e->SetAltEngineUse(true);
  EXPECT_DOUBLE_EQ(e->AirboxEfficiency(), 0.95);
  EXPECT_DOUBLE_EQ(e->InertiaEngine(), 0.12);
  EXPECT_NEAR(e->InertiaEngine(velmora::eUCRotationalInertia_kg_mm2), 120000, 1e-6);
  EXPECT_EQ(e->MaxRpm(), 9000);
  EXPECT_EQ(e->MinRpm(), 1000);
  EXPECT_DOUBLE_EQ(e->OutputModifier(), 1.05);
  // The torque factor takes the library's airbox efficiency and output modifier.
  EXPECT_DOUBLE_EQ(e->FindTorqueFactor(1.225, 40), (0.5 * 1.225 * 1600 * 0.95 + 101000) / 101000 * 1.05);
  // The lets and the tables stay the engine's own.
  e->SetMaxRpm(7000);
  EXPECT_EQ(e->MaxRpm(), 9000);
  EXPECT_EQ(e->RPMDataCount(), 3);
  e->SetAltEngineUse(false);
  EXPECT_EQ(e->MaxRpm(), 7000);
  EXPECT_DOUBLE_EQ(e->AirboxEfficiency(), 0.1);
}

// An engine module reaches the library of the engine state it was wired with, and none when it was wired
// with none: asked with the switch on, it says the library is not available instead of loading one.
TEST_F(EngineExternal, OnlyTheLibraryOfTheStateTheModuleWasWiredWithStandsIn) {
  auto e = Engine::CreateSampleEngine();
  e->SetAltEngineUse(true);
  const auto alone = testing_support::Catch([&] { e->MaxRpm(); });
  EXPECT_EQ(alone.number, velmora::err::kExternalModelNotAvailable);
  EXPECT_EQ(alone.description, "External Engine module is not available");
  EXPECT_EQ(Calls("GetMaxRpm"), 0);
  e->SetEnvironment(&engine_);
  EXPECT_EQ(e->MaxRpm(), 9000);
  EXPECT_EQ(Calls("GetMaxRpm"), 1);
}

TEST_F(EngineExternal, StateAndClonesKeepTheEnginesOwnValues) {
  auto e = Engine::CreateSampleEngine();
  e->SetEnvironment(&engine_);
  const std::string own = e->State();
  e->SetAltEngineUse(true);
  EXPECT_EQ(e->State(), own);
  auto clone = e->Clone();
  EXPECT_FALSE(clone->AltEngineUse());
  EXPECT_EQ(clone->MaxRpm(), 8500);
  EXPECT_DOUBLE_EQ(clone->AirboxEfficiency(), 0.1);
  EXPECT_DOUBLE_EQ(clone->InertiaEngine(), 0.00008);
  EXPECT_FALSE(clone->IsDifferent(*Engine::CreateSampleEngine()));
}

TEST_F(EngineExternal, LookupsGoToTheLibraryWithTheStateVector) {
  auto e = Engine::CreateSampleEngine();
  e->SetEnvironment(&engine_);
  e->SetAltEngineUse(true);
  DoubleArray sv(platform::Bounds{1, 3});
  sv(1) = 1;
  sv(2) = 2;
  sv(3) = 3;
  bool limiter = false;
  // The fake answers rpm x throttle / 100 plus the sum of the state vector; the map and page are not its.
  EXPECT_DOUBLE_EQ(e->FindEngineTorque(7, 3, 8000, 0.5, limiter, sv), 46);
  EXPECT_FALSE(limiter);
  EXPECT_DOUBLE_EQ(e->FindEngineTorque(0, 1, 9500, 1, limiter, sv), 101);
  EXPECT_TRUE(limiter);
  EXPECT_DOUBLE_EQ(e->FindEngineThrottle(7, 3, 5000, 100, sv), 8);
}

TEST_F(EngineExternal, MaxPowerRpmIsFetchedOncePerRefresh) {
  Engine e;
  e.SetEnvironment(&engine_);
  e.SetAltEngineUse(true);
  e.Refresh();
  const int32_t before = Calls("GetMaxPowerRpm");
  EXPECT_EQ(e.MaxPowerRpm(), 8500);
  EXPECT_EQ(e.MaxPowerRpmOfMap(3), 8500);  // the map is not the library's
  EXPECT_EQ(Calls("GetMaxPowerRpm"), before + 1);
  e.Refresh();
  EXPECT_EQ(e.MaxPowerRpm(), 8500);
  EXPECT_EQ(Calls("GetMaxPowerRpm"), before + 2);
}

TEST_F(EngineExternal, FilesAndPathAreTheLibrarys) {
  testing_support::ScratchFolder dir;
  auto e = Engine::CreateSampleEngine();
  e->SetEnvironment(&engine_);
  ASSERT_TRUE(e->DataWrite(dir.File("own.eng")));
  e->SetAltEngineUse(true);
  std::vector<std::string> seen;
  e->FilepathChanged.Subscribe([&](const std::string& path) { seen.push_back(path); });
  ASSERT_TRUE(e->DataRead(dir.File("model.xme")));
  EXPECT_EQ(e->Filepath(), dir.File("model.xme"));
  ASSERT_TRUE(e->DataWrite(dir.File("saved.xme")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("saved.xme")));  // the library writes its own file
  EXPECT_EQ(e->Filepath(), dir.File("saved.xme"));
  EXPECT_EQ(seen, (std::vector<std::string>{dir.File("model.xme"), dir.File("saved.xme")}));
  e->SetAltEngineUse(false);
  EXPECT_EQ(e->Filepath(), dir.File("own.eng"));  // the engine's own path and data are untouched
  EXPECT_FALSE(e->IsDirty());
}

TEST_F(EngineExternal, DirtinessAndComparisonAreTheLibrarys) {
  Engine e;
  e.SetEnvironment(&engine_);
  e.SetAltEngineUse(true);
  e.SetMaxRpm(8000);
  e.SetDescription("edited");
  EXPECT_FALSE(e.IsDirty());  // the fake's model is clean
  EXPECT_FALSE(e.IsDifferent(*Engine::CreateSampleEngine()));
  e.SetIsDirty(true);  // no effect while the library stands in
  e.SetAltEngineUse(false);
  e.SetMaxRpm(0);
  e.SetDescription("");
  EXPECT_FALSE(e.IsDirty());
}

TEST_F(EngineExternal, ValidityIsTheLibrarysProblemList) {
  Engine e;  // own data not valid
  e.SetEnvironment(&engine_);
  e.SetAltEngineUse(true);
  std::string status = "untouched";
  EXPECT_TRUE(e.IsValid(status));
  EXPECT_EQ(status, "untouched");
  env_.Set(std::string(kPrefix) + "PROBLEM", "* Model file is missing\r\n");
  EXPECT_FALSE(e.IsValid(status));
  EXPECT_EQ(status, "Engine Data\r\n-----------\r\n* Model file is missing\r\n");
}

TEST_F(EngineExternal, RefusedEngineIsValidatedOnItsOwnData) {
  // The event asks for the model, the library is there, but the engine's switch stayed off (the library
  // refused the engine's saved model): the engine runs on its own data, which are checked.
  Engine e;
  e.SetEnvironment(&engine_);
  e.SetEventLinks(&eventLinks_);
  std::string status;
  EXPECT_FALSE(e.IsValid(status));
  EXPECT_EQ(status.find("External Engine module"), std::string::npos);
  EXPECT_NE(status.find("* Max rpm must be greater than 0\r\n"), std::string::npos);
  auto sample = Engine::CreateSampleEngine();
  sample->SetEnvironment(&engine_);
  sample->SetEventLinks(&eventLinks_);
  EXPECT_TRUE(sample->IsValid());
}

TEST_F(EngineExternal, MaxPowerRpmFailureIsReportedAndRetried) {
  // Libraries from a folder that holds no engine library.
  engine_.SetExternal(std::make_unique<ExternalLibraries>(FakeFolder("incomplete"), values_));
  Engine e;
  e.SetEnvironment(&engine_);
  e.SetAltEngineUse(true);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const platform::Error error = RaisedBy([&] { (void)e.MaxPowerRpm(); });
    EXPECT_EQ(error.Number(), velmora::err::kExternalDataIncompatible);
    EXPECT_EQ(error.Source(), "Engine.MaxPowerRpm");
    EXPECT_EQ(error.Description().rfind("There was an error finding MaxPowerRPM, required for CVT option (error was: ", 0),
              0u)
        << error.Description();
    EXPECT_EQ(error.Description().back(), ')');
  }
}
