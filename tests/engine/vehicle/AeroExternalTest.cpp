// The aero module with the external libraries, against the fake libraries of the bridge tests: the
// external aero model's coefficients (state vector or packed ride-height input), density, file,
// dirtiness and validity, the event's switch, and the generic library's aero deltas.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "TestEngine.h"
#include "foundation/EngineErrors.h"
#include "foundation/MHandshakeCrc.h"
#include "platform/Error.h"
#include "track/Environment.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"

using namespace velmora;
using platform::Bounds;

namespace {

/// The folder of the complete fake libraries.
std::string FakeFolder() { return std::string(VELMORA_FAKE_PLUGINS_DIR) + "/full/"; }

constexpr uint32_t kPolynomial = 0xEDB88320u;  // its top bit is set, so that each checksum step can be undone

/// The seed from which the checksum of `text` comes out 0: the checksum run backwards from 0.
uint32_t SeedGivingZero(const std::string& text) {
  uint32_t crc = 0;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? ((crc ^ kPolynomial) << 1) | 1u : crc << 1;
    crc ^= static_cast<unsigned char>(*it);
  }
  return crc;
}

/// Reaches a test-only export of a fake the engine has loaded.
template <class Fn>
Fn* FakeExport(const std::string& library, const char* name) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  void* address = dlsym(handle, name);
  dlclose(handle);  // the engine keeps its own reference
  return reinterpret_cast<Fn*>(address);
}

class AeroExternal : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(folder_ + "libXMAero2.so"))
        << "the fake libraries of the bridge tests are not built in " << folder_;
    values_.polynomial = kPolynomial;
    values_.modelLibrarySeed = 0x2468ACE1u;
    values_.chassisSeed = 0x0A0B0C0Du;
    chassis_.SetTrack(ePosF, 1600);
    links_ = {&environment_, &chassis_, &generic_, {}};
  }

  void Env(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<testing_support::EnvScope>(name.c_str(), value));
  }

  /// Starts the libraries from the fake folder, the aero library answering to `ident`.
  void Start(const std::string& ident = "fake aero") {
    for (const char* name : {"XMAERO2", "XMENGINE2", "XMTYRE2"}) {
      Env(std::string("VELMORA_FAKE_") + name + "_POLYNOMIAL", std::to_string(values_.polynomial));
      Env(std::string("VELMORA_FAKE_") + name + "_SEED", std::to_string(values_.modelLibrarySeed));
    }
    Env("VELMORA_FAKE_XMAERO2_IDENT", ident);
    Env("VELMORA_FAKE_EXTGENERIC_POLYNOMIAL", std::to_string(values_.polynomial));
    Env("VELMORA_FAKE_EXTGENERIC_SEED", std::to_string(values_.chassisSeed));
    Env("VELMORA_FAKE_EXTGENERIC_KIND", std::to_string(handshake::kChassisClientKind));
    Env("VELMORA_FAKE_EXTGENERIC_CAPS", "1111");
    engine_.SetExternal(std::make_unique<ExternalLibraries>(folder_, values_));
    libraries_ = &engine_.External();
    libraries_->InitAltModels(ExternalLibraries::HostIdentityText(2, 1, 0));
    ASSERT_TRUE(libraries_->Available(eModelLibraryAero));
    ASSERT_TRUE(libraries_->Generic().Available());
    generic_.SetLibrary(&libraries_->Generic());
  }

  int32_t AeroCalls(const char* function) {
    auto* count = FakeExport<int32_t(const char*)>(folder_ + "libXMAero2.so", "FakeCallCount");
    return count != nullptr ? count(function) : -1;
  }

  /// A state vector of channels 0 to 298 whose elements sum to `sum`.
  platform::DoubleArray State(double sum = 0) {
    platform::DoubleArray s(Bounds{0, 298});
    s(10) = sum;
    return s;
  }

  testing_support::DecimalSeparatorScope dot_{'.'};
  testing_support::ScratchFolder dir_;
  std::vector<std::unique_ptr<testing_support::EnvScope>> env_;
  const std::string folder_ = FakeFolder();
  HandshakeValues values_;
  ExternalLibraries* libraries_ = nullptr;  // the engine's, started by Start
  Environment environment_;
  Chassis chassis_;
  ExtGeneric generic_;
  AeroEventLinks links_;
};

}  // namespace

TEST_F(AeroExternal, TheModelTakesTheStateVectorAndItsCoefficientsAreScaled) {
  Start();
  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetEventLinks(links_);
  generic_.SetInUse(true);  // the generic library's deltas do not apply to the external model
  aero.SetWTOffsetCzf(0.5);
  aero.SetDownforceModifierFront(2);
  aero.Refresh();
  aero.SetAltAeroUse(true);
  platform::DoubleArray state = State(7);
  AeroCoeffs c;
  const int32_t identsBefore = AeroCalls("GetIdent");
  aero.FindAeroCoeffs(30, 40, 50, 0, 0, 0.25, state, c);
  // The fake answers front = sum of the input, rear = its element count, drag = its lower bound, and
  // writes -1 into the input's first element.
  EXPECT_DOUBLE_EQ(c.CzF, (0.5 + 7) * 2);
  EXPECT_DOUBLE_EQ(c.CzR, 299);
  EXPECT_DOUBLE_EQ(c.Cx, 0.25);
  EXPECT_DOUBLE_EQ(c.Cz, 15 + 299);
  EXPECT_EQ(state(0), -1) << "the state vector itself is handed over";
  aero.FindAeroCoeffs(30, 40, 50, 0, 0, 0, state, c);
  EXPECT_EQ(AeroCalls("GetIdent"), identsBefore + 2) << "the ident is asked on every call";
  EXPECT_EQ(AeroCalls("FindAeroCoeffs"), 2);
}

TEST_F(AeroExternal, TheRideHeightModelTakesItsPackedInput) {
  // The ident is asked with 0: a seed that makes the aero library's client identifier 0 lets the fake answer it.
  const std::string challenge = "aero zero";
  Env("VELMORA_FAKE_XMAERO2_CHALLENGE", challenge);
  values_.modelLibrarySeed = SeedGivingZero(challenge);
  MHandshakeCrc crc;
  crc.BuildCRCTable(kPolynomial);
  ASSERT_EQ(crc.ComputeCRC(challenge, values_.modelLibrarySeed), 0u);
  Start("XAeroRH1");
  ASSERT_EQ(libraries_->ClientIdentifier(eModelLibraryAero), 0);

  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetEventLinks(links_);
  aero.SetAltAeroUse(true);
  platform::DoubleArray state = State();
  state(126) = 30;
  state(127) = 45;
  state(138) = 1.5;
  state(62) = 8;
  state(131) = 3;
  AeroCoeffs c;
  aero.FindAeroCoeffs(31, 46, 50, 0, 0, 0, state, c);
  const double roll = 8.0 / 1600 / 0.017453293;
  EXPECT_NEAR(c.CzF, 30 + 45 + 1.5 + roll + 3 + 50, 1e-9);
  EXPECT_EQ(c.CzR, 6);
  EXPECT_EQ(c.Cx, 0);
  EXPECT_EQ(state(126), 30) << "the packed input is an array of its own";

  platform::DoubleArray packed;
  Aero::PackRideHeightInput(state, 50, 1600, packed);
  ASSERT_EQ(packed.LBound(), 0);
  ASSERT_EQ(packed.UBound(), 5);
  EXPECT_EQ(packed(1), 45);
  EXPECT_NEAR(packed(3), roll, 1e-12);
  EXPECT_EQ(packed(5), 50);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { Aero::PackRideHeightInput(state, 50, 0, packed); }),
            platform::err::kDivisionByZero);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { Aero::PackRideHeightInput(platform::DoubleArray(Bounds{0, 130}), 50, 1, packed); }),
            platform::err::kSubscriptOutOfRange);

  // Without the event's chassis the packed input cannot be made.
  aero.SetEventLinks({&environment_, nullptr, nullptr, {}});
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { aero.FindAeroCoeffs(0, 0, 0, 0, 0, 0, state, c); }), 91);
}

TEST_F(AeroExternal, OnlyTheExactIdentTakesThePackedInput) {
  EXPECT_TRUE(Aero::UsesRideHeightInput("XAeroRH1"));
  for (const char* other : {"xaerorh1", "XAeroRH1 ", "XAeroRH", ""}) EXPECT_FALSE(Aero::UsesRideHeightInput(other)) << other;
  const std::string challenge = "aero zero";
  Env("VELMORA_FAKE_XMAERO2_CHALLENGE", challenge);
  values_.modelLibrarySeed = SeedGivingZero(challenge);
  Start("xaerorh1");
  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetEventLinks(links_);
  aero.SetAltAeroUse(true);
  platform::DoubleArray state = State();
  AeroCoeffs c;
  aero.FindAeroCoeffs(0, 0, 50, 0, 0, 0, state, c);
  EXPECT_EQ(c.CzR, 299);
}

TEST_F(AeroExternal, TheIdentIsAskedWithZeroNotTheClientIdentifier) {
  // With an ordinary client identifier the fake answers the ident asked with 0 as an unknown client.
  Start("XAeroRH1");
  ASSERT_NE(libraries_->ClientIdentifier(eModelLibraryAero), 0);
  EXPECT_EQ(libraries_->Ident(eModelLibraryAero), "XAeroRH1");
  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetEventLinks(links_);
  aero.SetAltAeroUse(true);
  platform::DoubleArray state = State();
  AeroCoeffs c;
  aero.FindAeroCoeffs(0, 0, 50, 0, 0, 0, state, c);
  EXPECT_EQ(c.CzR, 299);
}

TEST_F(AeroExternal, DensityFromTheModelOnlyWhileItIsReady) {
  Start();
  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetEventLinks(links_);
  aero.SetRefArea(2);
  const AeroCoeffs c{1, 2, 1, 1, 50, 2};
  AeroForces f;
  aero.SetAltAeroReady(true);  // ready without being in use counts for nothing
  EXPECT_FALSE(aero.AltAeroReady());
  aero.FindAeroForces(c, 10, f);
  EXPECT_NEAR(f.Fx, 2 * 0.5 * environment_.Density() * 100, 1e-9);
  aero.SetAltAeroUse(true);
  EXPECT_TRUE(aero.AltAeroReady());
  EXPECT_EQ(aero.RefArea(), 1) << "the model's coefficients are coefficient-area products";
  aero.FindAeroForces(c, -10, f);
  EXPECT_NEAR(f.Fx, -1 * 0.5 * 1.225 * 100, 1e-12);
  EXPECT_NEAR(f.Fz, 2 * 0.5 * 1.225 * 100, 1e-12);
  aero.SetAltAeroReady(false);
  aero.FindAeroForces(c, 10, f);
  EXPECT_NEAR(f.Fz, 2 * 0.5 * environment_.Density() * 100, 1e-9);
  aero.SetAltAeroUse(false);
  EXPECT_EQ(aero.RefArea(), 2);
}

TEST_F(AeroExternal, FileDirtinessAndValidityGoToTheModel) {
  Start();
  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetDescription("internal");
  aero.SetWTOffsetCx(0.2);
  aero.Refresh();
  aero.SetIsDirty(false);
  aero.SetAltAeroUse(true);
  std::vector<std::string> announced;
  aero.FilepathChanged.Subscribe([&](const std::string& p) { announced.push_back(p); });
  ASSERT_TRUE(aero.DataRead("/models/aero model.xa"));
  EXPECT_EQ(aero.Filepath(), "/models/aero model.xa");
  ASSERT_TRUE(aero.DataWrite(dir_.File("saved.xa")));
  EXPECT_EQ(aero.Filepath(), dir_.File("saved.xa"));
  EXPECT_EQ(announced, (std::vector<std::string>{"/models/aero model.xa", dir_.File("saved.xa")}));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("saved.xa"))) << "the model writes its own file";
  EXPECT_EQ(aero.Description(), "internal");
  EXPECT_EQ(AeroCalls("DataRead"), 1);

  EXPECT_FALSE(aero.IsDirty());
  Aero other;
  other.SetEnvironment(&engine_);
  other.SetDescription("different");
  EXPECT_FALSE(aero.IsDifferent(other)) << "the model's dirtiness, not the other module";
  aero.SetIsDirty(true);  // no effect while the model is in use
  EXPECT_NE(aero.State().find("[REFAREA]\t1\r\n"), std::string::npos);

  // Refresh leaves everything as it was while the model is in use.
  aero.SetWTOffsetCx(5);
  aero.SetAeroVariableComponentName("no such map");
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { aero.Refresh(); }), 0);
  EXPECT_EQ(aero.OffsetCx(), 0.2);
  EXPECT_TRUE(aero.AeroVariablePending());

  std::string status = "as passed";
  EXPECT_TRUE(aero.IsValid(status));
  EXPECT_EQ(status, "as passed");
  {
    testing_support::EnvScope problem("VELMORA_FAKE_XMAERO2_PROBLEM", "* map file missing\r\n");
    EXPECT_FALSE(aero.IsValid(status));
    EXPECT_EQ(status, "Aero Data\r\n----------------\r\n* map file missing\r\n");
  }
  aero.SetAltAeroUse(false);
  aero.SetWTOffsetCx(0.2);
  aero.SetAeroVariableComponentName("");
  EXPECT_FALSE(aero.IsDirty()) << "the dirty mark let while the model was in use was dropped";
  EXPECT_EQ(aero.Filepath(), "");
}

TEST_F(AeroExternal, TheEventsSwitchWithoutTheModuleInUse) {
  Aero aero;  // RefArea 0 and drag 0: invalid for the internal model
  aero.SetEnvironment(&engine_);
  aero.SetEventLinks({nullptr, nullptr, nullptr, [] { return true; }});
  std::string status;
  EXPECT_FALSE(aero.IsValid(status));
  EXPECT_EQ(status, "Aero Data\r\n----------------\r\n* External Aero module is not available\r\n");
  Start();
  status = "as passed";
  EXPECT_TRUE(aero.IsValid(status)) << "no other test runs";
  EXPECT_EQ(status, "as passed");
  aero.SetEventLinks({nullptr, nullptr, nullptr, [] { return false; }});
  EXPECT_FALSE(aero.IsValid(status));
  EXPECT_NE(status.find("* Ref area must be greater than  0\r\n"), std::string::npos);
}

TEST_F(AeroExternal, TheGenericLibrarysDeltasApplyToTheInternalModel) {
  Start();
  Aero aero;
  aero.SetEnvironment(&engine_);
  aero.SetEventLinks(links_);
  aero.SetFixedCz(2);
  aero.SetFixedCx(1);
  aero.SetFixedBalance(40);
  aero.Refresh();
  const auto coeffs = [&](double sum) {
    platform::DoubleArray state = State(sum);
    AeroCoeffs c;
    aero.FindAeroCoeffs(0, 0, 50, 0, 0, 0, state, c);
    return c;
  };
  // Not in use: no deltas.
  EXPECT_NEAR(coeffs(0.1).CzF, 0.8, 1e-12);
  // The fake's deltas for a state summing to s: drag s, downforce 2 s, balance 3 s.
  generic_.SetInUse(true);
  const AeroCoeffs c = coeffs(0.1);
  EXPECT_NEAR(c.Cx, 1.1, 1e-12);
  EXPECT_NEAR(c.CzF, 40.3 * 2.2 / 100, 1e-12);
  EXPECT_NEAR(c.CzR, 2.2 - 40.3 * 2.2 / 100, 1e-12);
  {
    // A call whose outputs are not all numbers leaves the coefficients without deltas.
    testing_support::EnvScope notDouble("VELMORA_FAKE_EXTGENERIC_HOOK_NOT_DOUBLE", "502");
    EXPECT_NEAR(coeffs(0.1).Cx, 1, 1e-12);
  }
  {
    // A refusal leaves them without deltas and switches the hook off for good.
    testing_support::EnvScope refuse("VELMORA_FAKE_EXTGENERIC_RESULT_502", "-999");
    EXPECT_NEAR(coeffs(0.1).Cx, 1, 1e-12);
  }
  EXPECT_FALSE(generic_.AeroHookAvailable());
  EXPECT_NEAR(coeffs(0.1).Cx, 1, 1e-12);
}
