// The tyre and the tyre set under the external tyre model, against the fake libraries: the switch by
// interface version, full use (state, file, path, dirtiness, validity and every query in the library slot,
// attached or detached), partial use (radius and vertical force, the loaded-radius component), validation
// when the event asks for the library, the generic library's rolling-resistance hook, and the tyre set's
// switch and tyre files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "TestSupport.h"

#include "../external/BridgeTestSupport.h"

#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "external/ModuleEventLinks.h"
#include "TestEngine.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "vehicle/TyreSet.h"

using testing_support::Table3dFromPages;

using bridge_test::EnvScope;
using bridge_test::FakeFolder;
using bridge_test::FakeProbe;
using bridge_test::Prefix;
using platform::DoubleArray;
using testing_support::ErrorNumberOf;
using testing_support::RaisedBy;
using velmora::ModuleEventLinks;
using testing_support::TestEngine;
using velmora::Tyre;
using velmora::TyreSet;

namespace {

/// Links of an event whose tyre set is `set`, as when that event is its engine's current event.
ModuleEventLinks CurrentEventLinksOf(const TyreSet& set) {
  ModuleEventLinks links;
  links.tyreSet = &set;
  links.isCurrent = [] { return true; };
  return links;
}

using CountFn = int32_t(const char*);

std::string Fixture(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / "tyre" / name).string();
}

class TyreExternal : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    if (!platform::IsRegularFile(FakeFolder("full") + "libXMTyre2.so"))
      GTEST_SKIP() << "The fake external libraries are not built in " << FakeFolder("full");
    engine_.SetProjectFolder(project.Path());
    for (const char* key : {"INIT", "ACCEPT", "REWRITE", "PROBLEM", "IDENT", "CHALLENGE"}) env.Unset(Prefix("XMTyre2") + key);
    for (const char* key : {"INIT", "ACCEPT", "IDENT", "RESULT_504", "HOOK_NOT_DOUBLE"}) env.Unset(Prefix("ExtGeneric") + key);
    values.polynomial = 0x8408u;
    values.modelLibrarySeed = 0x5EED1234u;
    values.chassisSeed = 0x0A0B0C0Du;
    bridge_test::ShareHandshake(env, values, values.chassisSeed);
    env.Set(Prefix("ExtGeneric") + "KIND", std::to_string(velmora::handshake::kChassisClientKind));
    env.Set(Prefix("ExtGeneric") + "CAPS", "0001");  // the rolling-resistance hook only
    sv = DoubleArray({1, 2});
    sv(1) = 1;
    sv(2) = 2;  // the fake adds the sum of the state vector, 3
  }

  /// Starts the libraries; the tyre library answers interface version 210, or 200 when asked.
  void Start(int32_t version) {
    if (version == 200) env.Set(Prefix("XMTyre2") + "ACCEPT", "INTERFACE_IDENT XMTYRE 2.0");
    engine_.SetExternal(std::make_unique<velmora::ExternalLibraries>(FakeFolder("full"), values));
    libs = &engine_.External();
    libs->InitAltModels(velmora::ExternalLibraries::HostIdentityText(2, 1, 3));
    ASSERT_EQ(libs->InterfaceVersion(velmora::eModelLibraryTyre), version);
  }

  /// How often the tyre library's function was called since start-up.
  int32_t Calls(const char* function) const {
    FakeProbe probe(FakeFolder("full") + "libXMTyre2.so");
    return probe.Get<CountFn>("FakeCallCount")(function);
  }

  /// The file path the library holds for a slot.
  std::string SlotPath(int32_t slot) { return libs->Tyre().GetFilepath(libs->ClientIdentifier(velmora::eModelLibraryTyre), slot); }

  EnvScope env;
  velmora::HandshakeValues values;
  velmora::ExternalLibraries* libs = nullptr;  // the engine's, started by Start
  testing_support::ScratchFolder project;
  DoubleArray sv;
};

/// A tyre whose own data pass every check.
void MakeValid(Tyre& t) {
  t.SetSpringRate(250);
  t.SetFEShapeFactorFixed(0.9);
  t.SetRollingRadius(330);
  t.SetLateralForceDataTable(Table3dFromPages({{{0, 2000, 6000}, {-10, 3000, 7000}, {0, 0, 0}, {10, -3000, -7000}}}));
}

}  // namespace

TEST_F(TyreExternal, TheSwitchFollowsTheInterfaceVersion) {
  // No library: the switch stays off.
  Tyre none;
  none.SetEnvironment(&engine_);
  none.SetAltTyreUse(true);
  EXPECT_FALSE(none.AltTyreUse());

  for (const int32_t version : {210, 200}) {
    SCOPED_TRACE(version);
    Start(version);
    Tyre t;
    t.SetEnvironment(&engine_);
    MakeValid(t);
    t.SetCorner(velmora::ePosFR);
    t.Refresh();
    t.SetAltTyreUse(true);
    EXPECT_TRUE(t.AltTyreUse());
    // Both uses hand the loaded radius over; only full use hands over the lateral queries.
    EXPECT_DOUBLE_EQ(t.LoadedRadius(20, 4000, 1, sv), version == 210 ? 289.2 : 288.2);
    double fy = 0, fx = 0;
    t.FindLatLongMaxForces(-10, 2000, 0, sv, fy, fx);
    EXPECT_DOUBLE_EQ(fy, version == 210 ? 3000 - 10 + 3 : 3000);
    t.SetAltTyreUse(false);
    EXPECT_FALSE(t.AltTyreUse());
    EXPECT_EQ(t.LoadedRadius(20, 2500, 1, sv), 320);
    env.Unset(Prefix("XMTyre2") + "ACCEPT");
  }
}

TEST_F(TyreExternal, FullUseHandsEveryQueryToTheLibrary) {
  Start(210);
  Tyre t;
  t.SetEnvironment(&engine_);
  t.SetCorner(velmora::ePosFR);
  t.SetSlipRatioFixed(0.05);
  t.SetAltTyreUse(true);
  EXPECT_DOUBLE_EQ(t.LoadedRadius(20, 4000, 1, sv), 300 - 20 + 0.2 + 1 + 5 + 3);
  EXPECT_DOUBLE_EQ(t.LoadedRadius(20, -50, 1, sv), 300 + 0.2 + 1 + 5 + 3);  // no negative load reaches it
  EXPECT_DOUBLE_EQ(t.TyreForce(20, 5, 1, sv), 1000 + 20 + 1 + 5 + 3);
  EXPECT_DOUBLE_EQ(t.TyreForce(-20, 5, 1, sv), 1000 + 1 + 5 + 3);
  const int32_t normalCalls = Calls("FindNormalLoadEx");
  EXPECT_EQ(t.TyreForce(20, 0, 1, sv), 0);
  EXPECT_EQ(t.TyreForce(20, -1, 1, sv), 0);
  EXPECT_EQ(Calls("FindNormalLoadEx"), normalCalls);  // no deflection, no call
  EXPECT_DOUBLE_EQ(t.FindRollingRadius(20, 4000, 1, sv), 305 + 0.2 - 4 + 1 + 5 + 3);
  EXPECT_DOUBLE_EQ(t.FindRollingResistance(20, 4000, 1, sv), 60 + 20 + 1 + 5 + 3);
  double fy = 0, fx = 0;
  EXPECT_EQ(t.FindLatLongMaxForces(2, 4000, 1, sv, fy, fx), velmora::eTyreStatusOk);
  EXPECT_DOUBLE_EQ(fy, 6000 + 2 + 1 + 3);
  EXPECT_DOUBLE_EQ(fx, 4800 + 5);
  EXPECT_DOUBLE_EQ(t.FindAligningTorque(2, 4000, 1, sv), 8 + 1 + 5 + 3);
  EXPECT_DOUBLE_EQ(t.SlipAngleMax(), 13.5);
  EXPECT_EQ(t.WheelSpeedWithSlip(50, 4000), 50);  // the slip is the library's
  // Refresh builds nothing, whatever the tyre's own tables.
  t.SetLateralForceDataTable(DoubleArray({0, 0}, {0, 2}, {0, 1}));
  EXPECT_EQ(ErrorNumberOf([&] { t.Refresh(); }), 0);
  EXPECT_FALSE(t.LateralMuTable().IsAllocated());
}

TEST_F(TyreExternal, FullUseStateFileAndDirtinessOfAnAttachedTyre) {
  Start(210);
  TyreSet set;
  set.SetEnvironment(&engine_);
  const ModuleEventLinks links = CurrentEventLinksOf(set);
  set.SetEventLinks(&links);
  set.SetAltTyreUse(true);
  Tyre& t = set.Tyres(velmora::ePosFL);
  ASSERT_FALSE(t.IsDetached());
  EXPECT_EQ(t.State(), "<n/a>");  // the slot holds none
  t.SetState("state A");
  EXPECT_EQ(t.State(), "state A");
  EXPECT_EQ(Calls("LetState"), 1);
  EXPECT_TRUE(t.IsDirty());  // the library's answer
  t.SetIsDirty(false);       // no effect
  EXPECT_TRUE(t.IsDirty());
  Tyre other;
  other.SetEnvironment(&engine_);
  MakeValid(other);
  EXPECT_TRUE(t.IsDifferent(other));

  const std::string path = project.File("fl.stt");
  ASSERT_TRUE(t.DataWrite(path));
  EXPECT_FALSE(t.IsDirty());
  EXPECT_FALSE(t.IsDifferent(other));  // the slot's dirtiness, whatever tyre it is compared with
  EXPECT_EQ(t.Filepath(), path);
  ASSERT_TRUE(t.DataRead(project.File("other.stt")));
  EXPECT_EQ(t.Filepath(), project.File("other.stt"));
  t.SetState("<n/a>");  // passed as no state
  EXPECT_EQ(t.State(), "<n/a>");

  std::string status = "untouched";
  EXPECT_TRUE(t.IsValid(status));
  EXPECT_EQ(status, "untouched");
  env.Set(Prefix("XMTyre2") + "PROBLEM", "Tread worn");
  EXPECT_FALSE(t.IsValid(status));
  EXPECT_EQ(status, "Tyre Data\r\n----------------\r\nTread worn (slot 4)");
}

TEST_F(TyreExternal, FullUseDetachedTyreKeepsItsStateUntilAttached) {
  Start(210);
  Tyre t;
  t.SetEnvironment(&engine_);
  t.SetCorner(velmora::ePosRL);
  t.SetAltTyreUse(true);
  ASSERT_TRUE(t.IsDetached());
  t.SetState("");
  EXPECT_EQ(t.State(), "<n/a>");
  t.SetState("detached state");
  EXPECT_EQ(t.State(), "detached state");
  EXPECT_EQ(Calls("LetState"), 0);
  t.SetIsDirty(true);  // no effect
  EXPECT_TRUE(t.IsDirty());  // its state differs from the (empty) external snapshot

  // A clone keeps the switches and carries the state as its saved text.
  std::unique_ptr<Tyre> clone = t.Clone();
  EXPECT_TRUE(clone->AltTyreUse());
  EXPECT_EQ(clone->State(), "detached state");
  EXPECT_EQ(clone->Corner(), velmora::ePosRL);
  EXPECT_FALSE(clone->IsDifferent(t));

  // Once attached, the saved state goes to the library slot.
  TyreSet set;
  set.SetEnvironment(&engine_);
  const ModuleEventLinks links = CurrentEventLinksOf(set);
  set.SetEventLinks(&links);
  set.SetAltTyreUse(true);
  set.SetTyres(velmora::ePosRL, std::move(clone));
  EXPECT_EQ(Calls("LetState"), 1);
  EXPECT_EQ(set.Tyres(velmora::ePosRL).State(), "detached state");

  // A detached tyre reading a file takes the slot's state as its own.
  Tyre reader;
  reader.SetEnvironment(&engine_);
  reader.SetCorner(velmora::ePosRL);
  reader.SetAltTyreUse(true);
  ASSERT_TRUE(reader.DataRead(project.File("rl.stt")));
  EXPECT_EQ(SlotPath(velmora::ePosRL), project.File("rl.stt"));
  EXPECT_EQ(reader.State(), "detached state");
  EXPECT_FALSE(reader.IsDirty());
  reader.SetState("edited");
  EXPECT_TRUE(reader.IsDirty());
  EXPECT_EQ(set.Tyres(velmora::ePosRL).State(), "detached state");  // the slot is not touched
}

TEST_F(TyreExternal, PartialUseHandsOverRadiusAndVerticalForceOnly) {
  Start(200);
  Tyre t;
  t.SetEnvironment(&engine_);
  MakeValid(t);
  t.SetCorner(velmora::ePosFL);
  t.SetRollingResistanceCoeff(0.015);
  t.SetIsFixedRollingRadius(false);
  t.SetAltTyreUse(true);
  EXPECT_DOUBLE_EQ(t.LoadedRadius(20, 4000, 1, sv), 300 - 20 + 0.2 + 4 + 3);
  EXPECT_DOUBLE_EQ(t.TyreForce(20, 5, 1, sv), 1000 + 20 + 4 + 3);
  EXPECT_EQ(t.RollingRadius(), 309);
  EXPECT_EQ(t.FindRollingRadius(20, 4000, 1, sv), 309);
  EXPECT_DOUBLE_EQ(t.FindRollingResistance(20, 4000, 1, sv), 60);
  EXPECT_NE(t.State().find("[RADIUS]\t309\r\n"), std::string::npos);

  // Refresh hands the loaded-radius component, a file title in the project folder, to the library slot.
  testing_support::WriteBytes(project.File("radius.STT"), "library data\r\n");
  t.SetLoadedRadiusComponentName("radius");
  t.Refresh();
  EXPECT_EQ(SlotPath(velmora::ePosFL), project.File("radius.STT"));
  EXPECT_TRUE(t.LateralMuTable().IsAllocated());  // the lateral data stay the tyre's own
  EXPECT_DOUBLE_EQ(t.LateralForce(-10, 2000, 0), 3000);

  // A name outside the project folder, or none, is not handed over.
  for (const char* name : {"../radius", "sub/radius", ""}) {
    SCOPED_TRACE(name);
    t.SetLoadedRadiusComponentName(name);
    const int32_t reads = Calls("DataRead");
    const platform::Error e = RaisedBy([&] { t.Refresh(); });
    EXPECT_EQ(e.Number(), velmora::err::kComponentFilesUnreadable);
    EXPECT_EQ(e.Source(), "Tyre.RefreshLateralForceData");
    EXPECT_EQ(e.Description(), "Alt tyre model");
    EXPECT_EQ(Calls("DataRead"), reads);
  }

  // A clone reads the file text, which switches external use off.
  EXPECT_FALSE(t.Clone()->AltTyreUse());
}

TEST_F(TyreExternal, ValidationWhenTheEventAsksForTheLibrary) {
  // The tyres read the switch of the event that wired their set; a tyre of no set reads none.
  TyreSet set;
  set.SetEnvironment(&engine_);
  ModuleEventLinks links;
  links.altTyreUse = true;
  set.SetEventLinks(&links);
  const std::string heading = "Tyre Data\r\n----------------\r\n";
  std::string status;
  Tyre alone;
  alone.SetEnvironment(&engine_);
  MakeValid(alone);
  EXPECT_TRUE(alone.IsValid(status)) << status;
  auto wired = std::make_unique<Tyre>();
  wired->SetEnvironment(&engine_);
  MakeValid(*wired);
  set.SetTyres(velmora::ePosFL, std::move(wired));
  EXPECT_FALSE(set.Tyres(velmora::ePosFL).IsValid(status));
  EXPECT_EQ(status, heading + "* External Tyre module is not available\r\n");

  // No library: the one line, nothing else examined.
  set.SetTyres(velmora::ePosFR, std::make_unique<Tyre>());
  Tyre& plain = set.Tyres(velmora::ePosFR);
  EXPECT_FALSE(plain.IsValid(status));
  EXPECT_EQ(status, heading + "* External Tyre module is not available\r\n");

  // A library that answers for none of the tyre's data does not make it valid.
  Start(210);
  EXPECT_FALSE(plain.IsValid(status));
  EXPECT_EQ(status.rfind(heading + "* Tyre spring rate must be greater than  0\r\n", 0), 0u) << status;
  set.SetTyres(velmora::ePosRL, std::make_unique<Tyre>());
  Tyre& valid = set.Tyres(velmora::ePosRL);
  MakeValid(valid);
  status = "untouched";
  EXPECT_TRUE(valid.IsValid(status));
  EXPECT_EQ(status, "untouched");
}

TEST_F(TyreExternal, ValidationUnderPartialUse) {
  Start(200);
  TyreSet set;
  set.SetEnvironment(&engine_);
  ModuleEventLinks links;
  links.altTyreUse = true;
  set.SetEventLinks(&links);
  Tyre& t = set.Tyres(velmora::ePosFL);
  MakeValid(t);
  t.SetCorner(velmora::ePosFL);
  t.SetAltTyreUse(true);
  t.SetFELossCoefficient(0.5);
  t.SetRollingRadius(0);  // neither is the tyre's to check under partial use
  std::string status;
  EXPECT_FALSE(t.IsValid(status));
  EXPECT_EQ(status, "Tyre Data\r\n----------------\r\n"
                    "* Loaded radius data file name must be provided when using alternative radius model.\r\n");
  t.SetLoadedRadiusComponentName("radius");
  t.SetSpringRate(0);  // the other checks run as usual
  env.Set(Prefix("XMTyre2") + "PROBLEM", "No radius data");
  EXPECT_FALSE(t.IsValid(status));
  EXPECT_EQ(status, "Tyre Data\r\n----------------\r\n* Tyre spring rate must be greater than  0\r\n"
                    "\r\nNo radius data (slot 4)");
  // Without a corner the library is not asked.
  t.SetCorner(0);
  EXPECT_FALSE(t.IsValid(status));
  EXPECT_EQ(status, "Tyre Data\r\n----------------\r\n* Tyre spring rate must be greater than  0\r\n");
}

TEST_F(TyreExternal, ValidationNeverRaises) {
  Start(210);
  Tyre t;
  t.SetEnvironment(&engine_);
  t.SetCorner(velmora::ePosFL);
  t.SetAltTyreUse(true);
  // The library's functions cannot be reached any more.
  engine_.SetExternal(std::make_unique<velmora::ExternalLibraries>(project.Path() + "no plug-ins/", values));
  std::string status;
  EXPECT_FALSE(t.IsValid(status));
  EXPECT_EQ(status.rfind("An error occurred while testing input data for validity\r\nError was: ", 0), 0u) << status;
}

TEST_F(TyreExternal, GenericRollingResistanceHook) {
  Start(210);
  velmora::ExtGeneric module(&libs->Generic());
  // The tyres reach the generic module of the event that wired their set.
  TyreSet set;
  set.SetEnvironment(&engine_);
  ModuleEventLinks links;
  links.generic = &module;
  set.SetEventLinks(&links);
  Tyre& t = set.Tyres(velmora::ePosRL);
  t.SetRollingResistanceCoeff(0.015);
  // Not in use: the tyre's own coefficient.
  EXPECT_DOUBLE_EQ(t.FindRollingResistance(30, 4000, -1, sv), 60);
  module.SetInUse(true);
  ASSERT_TRUE(module.RollingResistanceHookAvailable());
  EXPECT_DOUBLE_EQ(t.FindRollingResistance(30, 4000, -1, sv), 6000 + 30 + 4000 - 1 + 3);
  // A hook that answers nothing is reported, not taken as no resistance.
  env.Set(Prefix("ExtGeneric") + "RESULT_504", "7");
  const platform::Error e = RaisedBy([&] { t.FindRollingResistance(30, 4000, -1, sv); });
  EXPECT_EQ(e.Number(), velmora::err::kExternalDataIncompatible);
  EXPECT_EQ(e.Source(), "Tyre.FindRollingResistance");
  EXPECT_NE(e.Description().find("RL Tyre"), std::string::npos);
}

TEST_F(TyreExternal, TyreSetSwitchUnderFullUse) {
  Start(210);
  TyreSet set;
  set.SetEnvironment(&engine_);
  set.SetTyreComponentName(velmora::ePosFL, "front");
  set.Tyres(velmora::ePosFL).SetSpringRate(250);
  set.SetAltTyreUse(true);
  EXPECT_TRUE(set.AltTyreUse());
  EXPECT_TRUE(set.Tyres(velmora::ePosFL).AltTyreUse());
  EXPECT_EQ(set.TyreComponentName(velmora::ePosFL), "");  // the names were of the other kind of file
  EXPECT_FALSE(set.TyrePending(velmora::ePosFL));
  EXPECT_EQ(set.Tyres(velmora::ePosFL).SpringRate(), 0);
  EXPECT_FALSE(set.IsAltTyreActive());
  set.SetAltTyreReady(true);
  EXPECT_TRUE(set.IsAltTyreActive());

  // The tyre files are the library's: the title with ".stt".
  testing_support::WriteBytes(project.File("slick.STT"), "library data\r\n");
  set.SetTyreComponentName(velmora::ePosFL, "slick");
  set.SetTyreComponentName(velmora::ePosFR, "wet");
  set.Refresh();
  EXPECT_EQ(SlotPath(velmora::ePosFL), project.File("slick.STT"));
  EXPECT_EQ(SlotPath(velmora::ePosFR), project.File("wet.stt"));
  // A title that leaves the project folder never reaches the library.
  set.SetTyreComponentName(velmora::ePosRL, "../slick");
  const platform::Error e = RaisedBy([&] { set.Refresh(); });
  EXPECT_EQ(e.Number(), velmora::err::kComponentFilesUnreadable);
  EXPECT_NE(e.Description().find("\tRear Left Tyre file = " + project.File("../slick.stt") + "\r"), std::string::npos);
  EXPECT_EQ(SlotPath(velmora::ePosRL), "");

  // Reading a tyre-set file keeps the switch and marks every named corner pending.
  ASSERT_TRUE(set.DataRead(Fixture("tyreset-2.2.tyr")));
  EXPECT_TRUE(set.AltTyreUse());
  EXPECT_TRUE(set.Tyres(velmora::ePosRL).AltTyreUse());
  EXPECT_TRUE(set.TyrePending(velmora::ePosFL));
  EXPECT_TRUE(set.TyrePending(velmora::ePosRL));
  EXPECT_EQ(set.TyreComponentName(velmora::ePosRL), "rear");

  set.SetAltTyreUse(false);
  EXPECT_EQ(set.TyreComponentName(velmora::ePosRL), "");
  EXPECT_FALSE(set.Tyres(velmora::ePosRL).AltTyreUse());
}

TEST_F(TyreExternal, TyreSetSwitchUnderPartialUse) {
  Start(200);
  std::filesystem::copy_file(Fixture("tyre-2.3.td1"), project.File("rear.TD1"));
  TyreSet set;
  set.SetEnvironment(&engine_);
  set.SetTyreComponentName(velmora::ePosRL, "rear");
  set.Tyres(velmora::ePosRL).SetSpringRate(250);
  set.SetAltTyreUse(true);
  EXPECT_EQ(set.TyreComponentName(velmora::ePosRL), "rear");  // names and tyres stay
  EXPECT_TRUE(set.TyrePending(velmora::ePosRL));
  EXPECT_EQ(set.Tyres(velmora::ePosRL).SpringRate(), 250);
  EXPECT_TRUE(set.Tyres(velmora::ePosRL).AltTyreUse());
  set.Refresh();  // the tyre's own file, ".td1" in any letter case
  EXPECT_EQ(set.Tyres(velmora::ePosRL).Filepath(), project.File("rear.TD1"));
  EXPECT_EQ(set.Tyres(velmora::ePosRL).SpringRate(), 280);
}
