// The self-test run and the current event's external tyre model: an event whose tyres the external
// library holds keeps its switch and its tyres through a run, since switching the library off and on
// again would start its tyres afresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "event/SimEvent.h"
#include "external/ExternalLibraries.h"
#include "TestEngine.h"
#include "foundation/MHandshakeCrc.h"
#include "foundation/Positions.h"
#include "selftest/EngineSelfTests.h"
#include "vehicle/TyreSet.h"

using namespace velmora;

namespace {

// The trailing slash matters: SetUp appends the library's file name straight onto this text.
std::string FakeFolder() { return std::string(VELMORA_FAKE_PLUGINS_DIR) + "/full/"; }

class SelfTestsWithExternalTyres : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  // The environment variables are set before the libraries object is built, so they are in place
  // whenever a fake reads them. Polynomial and seed come from the same `values` on both sides;
  // chassisSeed goes to the host side alone. A fatal assertion here keeps the test body from
  // running.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(FakeFolder() + "libXMTyre2.so")) << "the fake libraries are not built";
    HandshakeValues values;
    values.polynomial = 0xEDB88320u;
    values.modelLibrarySeed = 0x2468ACE1u;
    values.chassisSeed = 0x0A0B0C0Du;
    for (const char* name : {"XMAERO2", "XMENGINE2", "XMTYRE2"}) {
      // Written in decimal: 0xEDB88320 becomes "3988292384".
      Env(std::string("VELMORA_FAKE_") + name + "_POLYNOMIAL", std::to_string(values.polynomial));
      Env(std::string("VELMORA_FAKE_") + name + "_SEED", std::to_string(values.modelLibrarySeed));
      Env(std::string("VELMORA_FAKE_") + name + "_IDENT", std::string(name) + " fake");
    }
    engine_.SetExternal(std::make_unique<ExternalLibraries>(FakeFolder(), values));
    engine_.External().InitAltModels(ExternalLibraries::HostIdentityText(2, 1, 0));
    ASSERT_TRUE(engine_.External().Available(eModelLibraryTyre));
  }

  // The scope object is kept in env_ so that it lasts as long as the fixture; a local one would
  // end with this call.
  void Env(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<testing_support::EnvScope>(name.c_str(), value));
  }

  std::vector<std::unique_ptr<testing_support::EnvScope>> env_;
};

TEST_F(SelfTestsWithExternalTyres, TheCurrentEventKeepsItsSwitchAndItsTyres) {
  auto event = std::make_shared<SimEvent>(engine_);
  engine_.SetCurrentEvent(event);
  event->BecameCurrent();
  event->SetAltTyreUse(true);
  ASSERT_TRUE(event->AltTyreUse());
  for (int32_t corner = ePosFL; corner <= ePosRR; ++corner)
    event->TyreSetModule().SetTyreComponentName(corner, "external tyre " + std::to_string(corner));
  // Taken after the names are set and before the run, so that the later comparison shows what the
  // run itself changed.
  const std::string before = event->TyreSetModule().State();

  MTestRunner::SelfTestOutcome outcome;
  // A failed self test does not end the test here, so the state checks below still report. The
  // message asks empty() first because front() on an empty list is undefined.
  EXPECT_TRUE(MTestRunner::RunSelfTests(engine_, engine_.CurrentEvent(), false, outcome))
      << (outcome.failed.empty() ? "" : outcome.failed.front());

  EXPECT_TRUE(event->AltTyreUse());
  EXPECT_TRUE(event->ModuleLinks().altTyreUse);
  EXPECT_EQ(event->TyreSetModule().State(), before) << "the tyres the library holds were not started afresh";
  EXPECT_EQ(event->TyreSetModule().TyreComponentName(ePosRR), "external tyre 7");
}

}  // namespace
