// The event's external-library switches against the fake libraries of the bridge tests: switching on
// with the saved identifier, refusals, the ambient conditions handed over, the engine's current-event
// links; and an event whose libraries are missing still opening and editing with its switches off.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "EventFiles.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "TestEngine.h"
#include "foundation/EngineErrors.h"
#include "foundation/MHandshakeCrc.h"
#include "platform/Error.h"
#include "foundation/DataComponent.h"
#include "foundation/Positions.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "utilities/CFileStream.h"
#include "vehicle/Aero.h"
#include "vehicle/TyreSet.h"

using namespace velmora;
using testing_support::Catch;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

// The trailing slash is part of the contract: SetUp appends a library's file name straight to this
// string, and Start passes the same string on as the folder of the libraries.
std::string FakeFolder() { return std::string(VELMORA_FAKE_PLUGINS_DIR) + "/full/"; }

// Members are destroyed in reverse order of declaration, so the environment scopes end first and
// engine_ last. Events local to a test body are gone before either, which matters because they are
// constructed on engine_. Keep engine_ the first member.
class EventExternal : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so an unbuilt fake is reported
    // here once instead of as a string of puzzling failures further on.
    ASSERT_TRUE(std::filesystem::exists(FakeFolder() + "libXMAero2.so")) << "the fake libraries are not built";
    // These numbers reach both sides of the handshake: Start exports them to the fakes as decimal
    // text and passes the same values_ to ExternalLibraries. The three model libraries share one
    // seed and the generic library has its own.
    values_.polynomial = 0xEDB88320u;
    values_.modelLibrarySeed = 0x2468ACE1u;
    values_.chassisSeed = 0x0A0B0C0Du;
  }

  // The scope object is kept in env_ rather than on the stack, so the variable outlives this call
  // and stays set until the fixture is destroyed.
  void Env(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<testing_support::EnvScope>(name.c_str(), value));
  }

  /// Starts the four fake libraries; each model library answers with the identifier "<name> fake".
  void Start() {
    for (const char* name : {"XMAERO2", "XMENGINE2", "XMTYRE2"}) {
      Env(std::string("VELMORA_FAKE_") + name + "_POLYNOMIAL", std::to_string(values_.polynomial));
      Env(std::string("VELMORA_FAKE_") + name + "_SEED", std::to_string(values_.modelLibrarySeed));
      // The tests compare this text literally, for example "XMAERO2 fake", so a change here must
      // be followed in their expectations.
      Env(std::string("VELMORA_FAKE_") + name + "_IDENT", std::string(name) + " fake");
    }
    Env("VELMORA_FAKE_EXTGENERIC_POLYNOMIAL", std::to_string(values_.polynomial));
    Env("VELMORA_FAKE_EXTGENERIC_SEED", std::to_string(values_.chassisSeed));
    Env("VELMORA_FAKE_EXTGENERIC_KIND", std::to_string(handshake::kChassisClientKind));
    Env("VELMORA_FAKE_EXTGENERIC_CAPS", "1111");
    // The environment is complete before the libraries object exists, so a fake finds its settings
    // whenever it reads them. For the same reason a test that needs further variables sets them
    // before it calls Start.
    engine_.SetExternal(std::make_unique<ExternalLibraries>(FakeFolder(), values_));
    // The refusal test builds its accepted text from the same three arguments, so the two calls
    // must stay in step.
    engine_.External().InitAltModels(ExternalLibraries::HostIdentityText(2, 1, 0));
    // A failed ASSERT in a helper returns from Start only; the calling test goes on, with the
    // failure already recorded.
    ASSERT_TRUE(engine_.External().Available(eModelLibraryAero));
    ASSERT_TRUE(engine_.External().Available(eModelLibraryEngine));
    ASSERT_TRUE(engine_.External().Available(eModelLibraryTyre));
    ASSERT_TRUE(engine_.External().Generic().Available());
  }

  HandshakeValues values_;
  std::vector<std::unique_ptr<testing_support::EnvScope>> env_;
};

// The marker "<absent>" keeps a field that is missing apart from one that is present but empty,
// which a plain empty string would not. A fresh stream for every lookup means no position or state
// carries over from an earlier one.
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
  // The modules are asked here rather than the event, to show that the event's setter reached
  // them.
  EXPECT_TRUE(e.AeroModule().AltAeroUse());
  EXPECT_TRUE(e.EngineModule().AltEngineUse());
  EXPECT_TRUE(e.TyreSetModule().AltTyreUse());
  EXPECT_TRUE(e.ExtGenericModule().InUse());
  EXPECT_EQ(e.AltAeroIdent(), "XMAERO2 fake");
  EXPECT_EQ(e.AltTyreIdent(), "XMTYRE2 fake");
  // The text is taken while the four switches are on, since the second event below is filled from
  // it and must come up with the same switches.
  const std::string text = e.State();
  EXPECT_EQ(FieldOf(text, "AERO IDENT"), "XMAERO2 fake");
  EXPECT_EQ(FieldOf(text, "GENERIC IDENT"), "ExtGeneric fake 1.0");
  // A switch that is on is written as -1, not as 1 or a word.
  EXPECT_EQ(FieldOf(text, "USE EXTERNAL ENGINE DLL"), "-1");
  // Read back, the switches are decided again with the libraries.
  SimEvent read{engine_};
  read.SetState(text);
  EXPECT_TRUE(read.AltAeroUse() && read.AltEngineUse() && read.AltTyreUse() && read.ExtGenericUse());
  EXPECT_EQ(read.SwitchNotice(), "");
  std::string status;
  // This comparison has to come before the aero switch is turned off below, as that changes e but
  // not the event read back.
  EXPECT_FALSE(read.IsDifferent(e, status));
  e.SetAltAeroUse(false);
  EXPECT_FALSE(e.AeroModule().AltAeroUse());
  EXPECT_EQ(e.AltAeroIdent(), "XMAERO2 fake") << "switching off keeps the identifier";
}

TEST_F(EventExternal, ALibraryThatRefusesTheSavedIdentifierLeavesTheSwitchOff) {
  // Neither list contains the identifiers saved further down, "old aero" and "old engine", and the
  // refusals rest on that. Both do contain the library's own identifier, and the engine's also
  // holds the host identity text that Start passes to InitAltModels.
  Env("VELMORA_FAKE_XMAERO2_ACCEPT", "INTERFACE_IDENT XMAERO 2.0|XMAERO2 fake");
  Env("VELMORA_FAKE_XMENGINE2_ACCEPT", "INTERFACE_IDENT XMENGINE 2.2|" +
                                           ExternalLibraries::HostIdentityText(2, 1, 0) + "|XMENGINE2 fake");
  Start();
  SimEvent e{engine_};
  // A minimal event text: a tab parts name from value and CRLF ends a line. It sets the saved
  // identifiers without touching a switch, so the refusal comes from the setters below and not
  // from SetState.
  const std::string old = "[DEC SEP]\t.\r\n[FILEVERSION]\tEVENT 2.2\r\n[AERO IDENT]\told aero\r\n[ENGINE IDENT]\told engine\r\n";
  e.SetState(old);
  const auto aero = Catch([&] { e.SetAltAeroUse(true); });
  EXPECT_EQ(aero.number, err::kExternalDataIncompatible);
  // The match is exact, including the quotation marks around the saved identifier, which the
  // engine's message does not have.
  EXPECT_EQ(aero.description, "Saved Aero ident: \"old aero\" is not valid for the current external Aero model.");
  const auto engine = Catch([&] { e.SetAltEngineUse(true); });
  EXPECT_EQ(engine.description, "Saved Engine ident: old engine is not valid for the current external Engine model.");
  // After the raise, both the event and its modules must still be off; a setter that changed one
  // before asking the library would fail one of these two checks.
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
  // The first refresh left the aero model ready, so a false flag now can only come from this
  // second call or from the switching off, not from a flag that was never set.
  e.AltRefresh();
  EXPECT_FALSE(e.AeroModule().AltAeroReady()) << "the ready flags are cleared first";
}

TEST_F(EventExternal, AnEventsSwitchesAreItsModulesLinks) {
  Start();
  auto e = std::make_shared<SimEvent>(engine_);
  // The event is made the engine's current one first and told so afterwards; the links examined
  // below are those in force after both steps.
  engine_.SetCurrentEvent(e);
  e->BecameCurrent();
  // A reference is kept rather than a copy, so the later expectations read the links as they stand
  // after each switch.
  const ModuleEventLinks& links = e->ModuleLinks();
  e->SetAltEngineUse(true);
  EXPECT_TRUE(links.altEngineUse);
  e->SetAltTyreUse(true);
  EXPECT_TRUE(links.altTyreUse);
  e->SetAltEngineUse(false);
  EXPECT_FALSE(links.altEngineUse);
  SimEvent other{engine_};
  // The event in use has its tyre switch on at this point, so a setter that wrote to the current
  // event's links would turn it off and be caught.
  other.SetAltTyreUse(false);
  EXPECT_TRUE(links.altTyreUse) << "another event's switch is not this event's";
  // An event that is not current follows its own switches.
  other.SetAltEngineUse(true);
  // The opposite direction to the tyre check: the other event's engine switch goes on while the
  // current event's is off, and the two links must differ.
  EXPECT_TRUE(other.ModuleLinks().altEngineUse);
  EXPECT_FALSE(links.altEngineUse);
}

TEST_F(EventExternal, AnEventWhoseLibrariesAreMissingOpensAndEditsWithItsSwitchesOff) {
  ScratchFolder folder;
  std::string path;
  {
    Start();
    SimEvent written{engine_};
    // The files are written before the switches are set, so the event file has to be written again
    // below for it to carry them. The block then ends, and with it the writing event, before
    // anything is read.
    path = testing_support::WriteEventFiles(folder.Path(), {}, &written);
    written.SetAltAeroUse(true);
    written.SetAltTyreUse(true);
    ASSERT_TRUE(written.DataWrite(path));
  }
  // The fixture's engine_ still has its libraries; this separate state has had none set on it, so
  // the same files meet an engine that cannot honour the switches.
  testing_support::TestEngine withoutLibraries;  // an engine state whose start-up found no library
  SimEvent e{withoutLibraries};
  std::string status;
  // False does not mean that the open failed: the path and chassis checks below show that the
  // files were read, and status carries the reasons.
  EXPECT_FALSE(e.DataReadAll(path, status)) << "the switches left off are reported";
  EXPECT_NE(status.find("External Aero module is required but not available"), std::string::npos) << status;
  EXPECT_NE(status.find("External Tyre module is not available"), std::string::npos) << status;
  EXPECT_EQ(e.Filepath(), path) << "the event is open nevertheless";
  EXPECT_EQ(e.ChassisModule().Filepath(), folder.File(testing_support::EventFileNames::kChassis));
  EXPECT_FALSE(e.AltAeroUse() || e.AltTyreUse());
  EXPECT_FALSE(e.AeroModule().AltAeroUse());
  std::string dirty;
  // Catch gives number 0 when nothing was raised, so this checks for the absence of an error and
  // not the answer of the call.
  EXPECT_EQ(Catch([&] { e.IsDirtyAll(dirty); }).number, 0) << "the shutdown check never raises for it";
  EXPECT_EQ(Catch([&] { e.IsDirty(); }).number, 0);
  e.SetRPSpeedMax(44);
  EXPECT_TRUE(e.IsDirty());
  // The edit was never saved, so the 44 found in the copy must come from the event in memory and
  // not from its file.
  const std::unique_ptr<SimEvent> copy = e.CloneAll();
  EXPECT_DOUBLE_EQ(copy->RPSpeedMax(), 44);
}

/// All an event holds that its Initialise decides: its own and every module's and component's text, the
/// unsaved changes and pending reads, the reports and what the modules' Refresh derives.
std::string Portrait(const SimEvent& e) {
  std::string out = e.State() + "\n--- notice " + e.SwitchNotice();
  std::string dirty;
  e.IsDirtyAll(dirty);
  std::string valid;
  e.IsValidAll(valid);
  out += "\n--- dirty " + dirty + std::to_string(e.IsDirty()) + "\n--- valid " + valid;
  // The label and path before the text let a failed comparison of two portraits show which
  // component differs.
  const auto add = [&](const char* name, const DataComponent& c) {
    out += std::string("\n--- ") + name + " " + c.Filepath() + " " + c.Description() + " dirty " +
           std::to_string(c.IsDirty()) + "\n" + c.State();
  };
  // std::to_string prints a double with six decimals, so derived values about 1e-9 apart normally
  // read the same here.
  const auto number = [&](const char* name, double v) { out += std::string("\n") + name + " " + std::to_string(v); };
  add("aero", e.AeroModule());
  add("aero map", e.AeroModule().AeroVariable());
  add("aero trims", e.AeroModule().AeroTrimSet());
  // Two flags share one number: 1 is the map alone, 2 the trims alone and 3 both.
  number("aero pending", e.AeroModule().AeroVariablePending() + 2 * e.AeroModule().AeroTrimSetPending());
  number("aero alt", e.AeroModule().AltAeroUse());
  add("chassis", e.ChassisModule());
  // The loop relies on the four corner positions being consecutive values from ePosFL to ePosRR.
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    number("grid mass", e.ChassisModule().TotalMassGrid(p));
    number("sprung mass", e.ChassisModule().SprungMassGrid(p));
  }
  number("front share", e.ChassisModule().MassPropFrontGrid());
  add("energy", e.EnergyModule());
  add("engine", e.EngineModule());
  number("engine alt", e.EngineModule().AltEngineUse());
  add("environment", e.EnvironmentModule());
  add("gearbox", e.GearboxModule());
  for (int32_t gear = 0; gear <= 10; ++gear) number("ratio", e.GearboxModule().Ratio(gear));
  const Suspension& s = e.SuspensionModule();
  add("suspension", s);
  number("inventory changed", s.SuspInventoryChanged());
  // Struts and bump rubbers are read at the two axle positions as well as the four corners, so the
  // positions are listed by name instead of being counted through.
  for (const int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR}) {
    const CDSusStrut& strut = s.Strut(p);
    for (const double v : {strut.SpringRate(), strut.BumpTravel(), strut.DroopTravel(), strut.RideHeightSetup(),
                           strut.RideHeightStatic(), strut.StrutLengthSetup(), strut.HubPositionSetup(),
                           strut.SpringForceAtFullDroop(), strut.VelocityRatioFixed()})
      number("strut", v);
    add("bump rubber", s.BumpRubber(p));
    number("bump rubber changed", s.BumpRubberChanged(p));
  }
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    add("geometry", s.SuspVariable(p));
    number("geometry changed", s.SuspVariableChanged(p));
    number("camber offset", s.CamberSetupOffset(p));
  }
  for (const int32_t p : {ePosF, ePosR}) number("bar", s.ARBTorsionalRateInUse(p));
  add("track", e.TrackModule());
  number("segments", e.TrackModule().SegmentCount());
  number("length", e.TrackModule().TrackLength());
  add("tyre set", e.TyreSetModule());
  number("tyre alt", e.TyreSetModule().AltTyreUse());
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    add("tyre", e.TyreSetModule().Tyres(p));
    number("tyre pending", e.TyreSetModule().TyrePending(p));
  }
  return out;
}

// A new event's modules are made before the event wires them to its engine state; they are not
// initialised again once wired. Whatever that state holds (a project folder of module and component
// files, a lap run, the external libraries with their full interfaces), a new event must be what
// Initialise leaves it, and so must an event made to be read into (whose modules an open's file read
// initialised again, taking their snapshots, before they were read): the same text, derived values and
// reports, refreshed alike, and the same unsaved changes after each edit of a module that an open may
// leave unread.
TEST_F(EventExternal, ANewEventIsWhatItsInitialiseLeavesItWhateverItsEngineStateHolds) {
  ScratchFolder folder;
  testing_support::WriteEventFiles(folder.Path(), {});
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  // The cases run in this order on the one engine_, and nothing is undone between them. The third
  // therefore has the project folder and run mode of the second as well as the libraries;
  // reordering them changes what is tested.
  const std::vector<Case> cases{
      {"a plain engine state", [] {}},
      {"a project folder of the event's files, in a lap run",
       [&] {
         engine_.SetProjectFolder(folder.Path());
         engine_.SetRunMode(4);
       }},
      {"the external libraries started", [&] { Start(); }},
  };
  struct Edit {
    const char* name;
    std::function<void(SimEvent&)> apply;
  };
  const std::vector<Edit> edits{
      {"none", [](SimEvent&) {}},
      {"the event's own", [](SimEvent& e) { e.SetRPSpeedMax(44); }},
      {"the suspension's", [](SimEvent& e) { e.SuspensionModule().SetSpringRate(ePosFL, 123456); }},
      {"the track's, below its compared decimals",
       [](SimEvent& e) { e.TrackModule().SetTrackLengthOfficial(e.TrackModule().TrackLengthOfficial() + 1e-9); }},
      {"the track's", [](SimEvent& e) { e.TrackModule().SetTrackLengthOfficial(e.TrackModule().TrackLengthOfficial() + 1); }},
      {"the gearbox's", [](SimEvent& e) { e.GearboxModule().SetFinalDriveTeethIn(7); }},
      {"the environment's, below its compared decimals",
       [](SimEvent& e) { e.EnvironmentModule().SetTemperature(e.EnvironmentModule().Temperature() + 1e-9); }},
      {"the environment's", [](SimEvent& e) { e.EnvironmentModule().SetTemperature(e.EnvironmentModule().Temperature() + 1); }},
      {"the tyre set's", [](SimEvent& e) { e.TyreSetModule().SetGripModifierGlobal(0.5); }},
      {"the chassis's", [](SimEvent& e) { e.ChassisModule().SetTotalMassSetup(ePosFL, 200); }},
      {"the energy system's", [](SimEvent& e) { e.EnergyModule().SetDescription("edited"); }},
      {"the engine's", [](SimEvent& e) { e.EngineModule().SetDescription("edited"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    for (const bool readInto : {false, true}) {
      SCOPED_TRACE(readInto ? "made to be read into" : "made for use");
      std::unique_ptr<SimEvent> made;
      std::unique_ptr<SimEvent> initialised;
      const auto make = [&] {
        {
          // The optional lets one block serve both variants: the scope begins only when readInto
          // is set and ends at the closing brace. Both events are thus constructed inside it,
          // while Initialise runs after it has ended.
          std::optional<DataComponent::ParseTargetScope> scope;
          if (readInto) scope.emplace();
          made = std::make_unique<SimEvent>(engine_);
          initialised = std::make_unique<SimEvent>(engine_);
        }
        initialised->Initialise();
      };
      make();
      EXPECT_EQ(Portrait(*made), Portrait(*initialised));
      EXPECT_FALSE(made->IsDirty());
      // Both are refreshed, so a difference that shows only now lies in state the first portrait
      // did not print.
      made->Refresh();
      initialised->Refresh();
      EXPECT_EQ(Portrait(*made), Portrait(*initialised)) << "after a Refresh";
      int dirty = 0;
      for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // A fresh pair for every edit keeps edits from adding up and leaves the Refresh above out
        // of the comparison.
        make();
        edit.apply(*made);
        edit.apply(*initialised);
        std::string madeDirty;
        std::string initialisedDirty;
        made->IsDirtyAll(madeDirty);
        initialised->IsDirtyAll(initialisedDirty);
        // The portrait contains this text too; comparing it alone first gives a short failure
        // message for the commonest question, which changes were noticed.
        EXPECT_EQ(madeDirty, initialisedDirty);
        EXPECT_EQ(Portrait(*made), Portrait(*initialised));
        // The negation yields 0 or 1, so this counts the edits after which the event reported
        // unsaved changes.
        dirty += !madeDirty.empty();
      }
      // Without this count, two events that both reported nothing would pass each comparison. Of
      // the twelve edits, "none" and the two of 1e-9 are not expected to count, and the threshold
      // of 8 sits below the remaining nine.
      EXPECT_GE(dirty, 8) << "the edits that count were seen";
    }
  }
}

}  // namespace
