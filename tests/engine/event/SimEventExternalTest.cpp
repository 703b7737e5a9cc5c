// The event's external-library switches against the fake libraries of the bridge tests: switching on
// with the saved identifier, refusals, the ambient conditions handed over, the engine's current-event
// links; and an event whose libraries are missing still opening and editing with its switches off.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EventFiles.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "external/EngineContext.h"
#include "foundation/EngineErrors.h"
#include "foundation/MHandshakeCrc.h"
#include "platform/Error.h"
#include "powertrain/Engine.h"
#include "track/Environment.h"
#include "utilities/CFileStream.h"
#include "vehicle/Aero.h"
#include "vehicle/TyreSet.h"

using namespace velmora;
using testing_support::Catch;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

std::string FakeFolder() { return std::string(VELMORA_FAKE_PLUGINS_DIR) + "/full/"; }

class EventExternal : public ::testing::Test {
protected:
  velmora::EngineContext engine_;  // the test's own engine state

  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(FakeFolder() + "libXMAero2.so")) << "the fake libraries are not built";
    values_.polynomial = 0xEDB88320u;
    values_.modelLibrarySeed = 0x2468ACE1u;
    values_.chassisSeed = 0x0A0B0C0Du;
  }

  void Env(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<testing_support::EnvScope>(name.c_str(), value));
  }

  /// Starts the four fake libraries; each model library answers with the identifier "<name> fake".
  void Start() {
    for (const char* name : {"XMAERO2", "XMENGINE2", "XMTYRE2"}) {
      Env(std::string("VELMORA_FAKE_") + name + "_POLYNOMIAL", std::to_string(values_.polynomial));
      Env(std::string("VELMORA_FAKE_") + name + "_SEED", std::to_string(values_.modelLibrarySeed));
      Env(std::string("VELMORA_FAKE_") + name + "_IDENT", std::string(name) + " fake");
    }
    Env("VELMORA_FAKE_EXTGENERIC_POLYNOMIAL", std::to_string(values_.polynomial));
    Env("VELMORA_FAKE_EXTGENERIC_SEED", std::to_string(values_.chassisSeed));
    Env("VELMORA_FAKE_EXTGENERIC_KIND", std::to_string(handshake::kChassisClientKind));
    Env("VELMORA_FAKE_EXTGENERIC_CAPS", "1111");
    engine_.SetExternal(std::make_unique<ExternalLibraries>(FakeFolder(), values_));
    engine_.External().InitAltModels(ExternalLibraries::HostIdentityText(2, 1, 0));
    ASSERT_TRUE(engine_.External().Available(eModelLibraryAero));
    ASSERT_TRUE(engine_.External().Available(eModelLibraryEngine));
    ASSERT_TRUE(engine_.External().Available(eModelLibraryTyre));
    ASSERT_TRUE(engine_.External().Generic().Available());
  }

  HandshakeValues values_;
  std::vector<std::unique_ptr<testing_support::EnvScope>> env_;
};

std::string FieldOf(const std::string& text, const std::string& name) {
  bku::CFileStream fs;
  fs.SetContents(text);
  return fs.FieldExists(name) ? fs.GetFieldString(name).ToString() : "<absent>";
}

TEST_F(EventExternal, SwitchingOnSavesTheLibrarysIdentifierAndSwitchesTheModule) {
  Start();
  SimEvent e{engine_};
  e.SetAltAeroUse(true);
  e.SetAltEngineUse(true);
  e.SetAltTyreUse(true);
  e.SetExtGenericUse(true);
  EXPECT_TRUE(e.AeroModule().AltAeroUse());
  EXPECT_TRUE(e.EngineModule().AltEngineUse());
  EXPECT_TRUE(e.TyreSetModule().AltTyreUse());
  EXPECT_TRUE(e.ExtGenericModule().InUse());
  EXPECT_EQ(e.AltAeroIdent(), "XMAERO2 fake");
  EXPECT_EQ(e.AltTyreIdent(), "XMTYRE2 fake");
  const std::string text = e.State();
  EXPECT_EQ(FieldOf(text, "AERO IDENT"), "XMAERO2 fake");
  EXPECT_EQ(FieldOf(text, "GENERIC IDENT"), "ExtGeneric fake 1.0");
  EXPECT_EQ(FieldOf(text, "USE EXTERNAL ENGINE DLL"), "-1");
  // Read back, the switches are decided again with the libraries.
  SimEvent read{engine_};
  read.SetState(text);
  EXPECT_TRUE(read.AltAeroUse() && read.AltEngineUse() && read.AltTyreUse() && read.ExtGenericUse());
  EXPECT_EQ(read.SwitchNotice(), "");
  std::string status;
  EXPECT_FALSE(read.IsDifferent(e, status));
  e.SetAltAeroUse(false);
  EXPECT_FALSE(e.AeroModule().AltAeroUse());
  EXPECT_EQ(e.AltAeroIdent(), "XMAERO2 fake") << "switching off keeps the identifier";
}

TEST_F(EventExternal, ALibraryThatRefusesTheSavedIdentifierLeavesTheSwitchOff) {
  Env("VELMORA_FAKE_XMAERO2_ACCEPT", "INTERFACE_IDENT XMAERO 2.0|XMAERO2 fake");
  Env("VELMORA_FAKE_XMENGINE2_ACCEPT", "INTERFACE_IDENT XMENGINE 2.2|" +
                                           ExternalLibraries::HostIdentityText(2, 1, 0) + "|XMENGINE2 fake");
  Start();
  SimEvent e{engine_};
  const std::string old = "[DEC SEP]\t.\r\n[FILEVERSION]\tEVENT 2.2\r\n[AERO IDENT]\told aero\r\n[ENGINE IDENT]\told engine\r\n";
  e.SetState(old);
  const auto aero = Catch([&] { e.SetAltAeroUse(true); });
  EXPECT_EQ(aero.number, err::kExternalDataIncompatible);
  EXPECT_EQ(aero.description, "Saved Aero ident: \"old aero\" is not valid for the current external Aero model.");
  const auto engine = Catch([&] { e.SetAltEngineUse(true); });
  EXPECT_EQ(engine.description, "Saved Engine ident: old engine is not valid for the current external Engine model.");
  EXPECT_FALSE(e.AltAeroUse() || e.AltEngineUse());
  EXPECT_FALSE(e.AeroModule().AltAeroUse() || e.EngineModule().AltEngineUse());
}

TEST_F(EventExternal, AltRefreshHandsTheAmbientConditionsToTheModelsInUse) {
  Start();
  SimEvent e{engine_};
  e.EnvironmentModule().SetTemperature(25);
  e.SetAltAeroUse(true);
  e.SetAltEngineUse(true);
  e.AltRefresh();
  EXPECT_TRUE(e.AeroModule().AltAeroReady());
  EXPECT_TRUE(e.EngineModule().AltEngineReady());
  EXPECT_FALSE(e.TyreSetModule().IsAltTyreActive()) << "the tyre model is not in use";
  e.SetAltAeroUse(false);
  e.AltRefresh();
  EXPECT_FALSE(e.AeroModule().AltAeroReady()) << "the ready flags are cleared first";
}

TEST_F(EventExternal, AnEventsSwitchesAreItsModulesLinks) {
  Start();
  auto e = std::make_shared<SimEvent>(engine_);
  engine_.SetCurrentEvent(e);
  e->BecameCurrent();
  const ModuleEventLinks& links = e->ModuleLinks();
  e->SetAltEngineUse(true);
  EXPECT_TRUE(links.altEngineUse);
  e->SetAltTyreUse(true);
  EXPECT_TRUE(links.altTyreUse);
  e->SetAltEngineUse(false);
  EXPECT_FALSE(links.altEngineUse);
  SimEvent other{engine_};
  other.SetAltTyreUse(false);
  EXPECT_TRUE(links.altTyreUse) << "another event's switch is not this event's";
  // An event that is not current follows its own switches.
  other.SetAltEngineUse(true);
  EXPECT_TRUE(other.ModuleLinks().altEngineUse);
  EXPECT_FALSE(links.altEngineUse);
}

TEST_F(EventExternal, AnEventWhoseLibrariesAreMissingOpensAndEditsWithItsSwitchesOff) {
  ScratchFolder folder;
  std::string path;
  {
    Start();
    SimEvent written{engine_};
    path = testing_support::WriteEventFiles(folder.Path(), {}, &written);
    written.SetAltAeroUse(true);
    written.SetAltTyreUse(true);
    ASSERT_TRUE(written.DataWrite(path));
  }
  EngineContext withoutLibraries;  // an engine state whose start-up found no library
  SimEvent e{withoutLibraries};
  std::string status;
  EXPECT_FALSE(e.DataReadAll(path, status)) << "the switches left off are reported";
  EXPECT_NE(status.find("External Aero module is required but not available"), std::string::npos) << status;
  EXPECT_NE(status.find("External Tyre module is not available"), std::string::npos) << status;
  EXPECT_EQ(e.Filepath(), path) << "the event is open nevertheless";
  EXPECT_EQ(e.ChassisModule().Filepath(), folder.File(testing_support::EventFileNames::kChassis));
  EXPECT_FALSE(e.AltAeroUse() || e.AltTyreUse());
  EXPECT_FALSE(e.AeroModule().AltAeroUse());
  std::string dirty;
  EXPECT_EQ(Catch([&] { e.IsDirtyAll(dirty); }).number, 0) << "the shutdown check never raises for it";
  EXPECT_EQ(Catch([&] { e.IsDirty(); }).number, 0);
  e.SetRPSpeedMax(44);
  EXPECT_TRUE(e.IsDirty());
  const std::unique_ptr<SimEvent> copy = e.CloneAll();
  EXPECT_DOUBLE_EQ(copy->RPSpeedMax(), 44);
}

}  // namespace
