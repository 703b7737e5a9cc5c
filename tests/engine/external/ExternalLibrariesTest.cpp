// The model-library bridge against fake libraries: the full handshake (challenge chain, client
// identifiers, identification, compatibility and interface versions), refusals and fallbacks, missing
// functions and libraries, the plug-in folder, the event's compatibility checks, the typed calls and
// the results-state callback.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BridgeTestSupport.h"
#include "TestSupport.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "platform/Error.h"
#include "platform/Settings.h"

using bridge_test::EnvScope;
using bridge_test::FakeFolder;
using bridge_test::FakeProbe;
using bridge_test::Prefix;
using platform::Bounds;
using platform::DoubleArray;
using velmora::ExternalLibraries;
using velmora::HandshakeValues;

namespace {

using TextFn = const char*();
using LongFn = int32_t();
using CountFn = int32_t(const char*);
using RankFn = int32_t();
using SumFn = double();
using ResultsFn = void(int32_t, int32_t, int32_t, int32_t, double*, int32_t*);

// These tests run the engine's bridge to external model libraries against fakes whose behaviour is
// set through environment variables. The fixture gives the fakes and the bridge the same handshake
// values; a test then builds ExternalLibraries on a plug-in folder, and InitAltModels loads the
// libraries, passes the challenge from one to the next and settles identifiers and versions. After
// that the typed wrappers can be called with each library's client identifier. FakeProbe reaches
// the copy already loaded in the process, which lets a test compare what the engine reports with
// what the library saw.
const char* const kModelNames[] = {"XMAero2", "XMEngine2", "XMTyre2"};

/// Handshake values unlike the protocol's defaults, so that a test sees the values it hands over used.
HandshakeValues TestValues() {
  // The four seeds also differ from one another, so using the seed of another kind by mistake
  // would break the handshake.
  HandshakeValues v;
  v.polynomial = 0x8408u;
  v.modelLibrarySeed = 0xC0FFEE11u;
  v.centreSpringSeed = 0x01020304u;
  v.chassisSeed = 0x0A0B0C0Du;
  v.powertrainSeed = 0x7F7F0001u;
  return v;
}

// The folder must end in a separator, as none is added here: "/x/full/" and "XMAero2" give
// "/x/full/libXMAero2.so".
std::string LibraryPath(const std::string& folder, const std::string& name) { return folder + "lib" + name + ".so"; }

/// Runs `body` and returns the platform::Error it raised (number 0 when it raised none).
template <class Body>
platform::Error RaisedBy(Body body) {
  // Only platform::Error is turned into a result; another exception passes through and fails the
  // test. The number 0 therefore means that the body ran to its end.
  try {
    body();
  } catch (const platform::Error& e) {
    return e;
  }
  return platform::Error(0, "", "");
}

// Brings the fakes to a known state before each test. The variables are put back when the fixture
// goes, which is after the libraries made inside the test body have been destroyed.
class ModelHandshake : public ::testing::Test {
protected:
  void SetUp() override {
    // Variables left in the surrounding environment, such as VELMORA_FAKE_XMAERO2_ACCEPT, would
    // change how a fake answers, so they are removed first.
    for (const char* name : kModelNames)
      for (const char* key : {"INIT", "ACCEPT", "REWRITE", "PROBLEM", "IDENT", "CHALLENGE"}) env.Unset(Prefix(name) + key);
    // The generic fake gets the chassis seed because the next line makes it declare the chassis
    // kind; the two must match or its handshake fails.
    bridge_test::ShareHandshake(env, values, values.chassisSeed);
    env.Set(Prefix("ExtGeneric") + "KIND", std::to_string(velmora::handshake::kChassisClientKind));
  }

  EnvScope env;
  HandshakeValues values = TestValues();
  const std::string full = FakeFolder("full");
  const std::string host = ExternalLibraries::HostIdentityText(2, 1, 3);
};

TEST_F(ModelHandshake, FullHandshakeWithEveryLibrary) {
  ExternalLibraries libs(full, values);
  libs.InitAltModels(host);

  // A version is the interface number times 100, so XMAERO 2.0 gives 200, XMENGINE 2.2 gives 220
  // and XMTYRE 2.1 gives 210.
  const int32_t expectedVersions[] = {200, 220, 210};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(kModelNames[k]);
    // The cast works because kModelNames stands in the order of the enum: aero, engine, tyre.
    const auto lib = static_cast<velmora::EModelLibrary>(k);
    // The probe opens with RTLD_NOLOAD and so cannot load the library itself. ASSERT is needed
    // below because Get returns null for a library that is not loaded, and its result is called at
    // once.
    FakeProbe probe(LibraryPath(full, kModelNames[k]));
    ASSERT_TRUE(probe.Loaded());  // loaded from the plug-in folder, by that path
    EXPECT_TRUE(libs.Available(lib));
    EXPECT_EQ(libs.InterfaceVersion(lib), expectedVersions[k]);
    EXPECT_EQ(libs.Ident(lib), std::string(kModelNames[k]) + " fake 1.0");
    // The library's own bitwise checksum of its challenge agrees with the engine's client identifier.
    EXPECT_EQ(libs.ClientIdentifier(lib), probe.Get<LongFn>("FakeExpectedClient")());
    EXPECT_EQ(probe.Get<LongFn>("FakeLastClient")(), libs.ClientIdentifier(lib));
    EXPECT_EQ(probe.Get<LongFn>("FakeReserved")(), 0);
  }
  // The three fakes share one polynomial and one seed, so it is the differing challenge texts that
  // give them different identifiers.
  EXPECT_NE(libs.ClientIdentifier(velmora::eModelLibraryAero), libs.ClientIdentifier(velmora::eModelLibraryEngine));

  // One challenge runs through the three libraries in order, as Windows-1252 bytes.
  FakeProbe aero(LibraryPath(full, "XMAero2"));
  FakeProbe engine(LibraryPath(full, "XMEngine2"));
  FakeProbe tyre(LibraryPath(full, "XMTyre2"));
  // The first library starts from an empty challenge and each one adds its own part. The byte B0
  // is the degree sign in Windows-1252; in UTF-8 it would arrive as the two bytes C2 B0.
  EXPECT_STREQ(aero.Get<TextFn>("FakeChallengeIn")(), "");
  EXPECT_STREQ(engine.Get<TextFn>("FakeChallengeIn")(), "[XMAero2\xB0]");
  EXPECT_STREQ(tyre.Get<TextFn>("FakeChallengeIn")(), "[XMAero2\xB0][XMEngine2\xB0]");

  // The fakes record the questions put to them, joined by a bar. The engine library at interface
  // 2.2 is asked a second one, whether it accepts this host; aero and tyre are not.
  EXPECT_STREQ(aero.Get<TextFn>("FakeCompatibleQueries")(), "INTERFACE_IDENT XMAERO 2.0");
  EXPECT_STREQ(engine.Get<TextFn>("FakeCompatibleQueries")(),
               "INTERFACE_IDENT XMENGINE 2.2|VELMORA_IDENT VelmoraCalc 2.1.3");
  EXPECT_STREQ(tyre.Get<TextFn>("FakeCompatibleQueries")(), "INTERFACE_IDENT XMTYRE 2.1");

  const velmora::MGenericDll& generic = libs.Generic();
  EXPECT_TRUE(generic.Available());
  EXPECT_EQ(generic.InterfaceVersion(), 100);
  EXPECT_EQ(generic.StateName(), "Initialised and available");
  EXPECT_EQ(generic.Ident(), "ExtGeneric fake 1.0");
  FakeProbe genericProbe(LibraryPath(full, "ExtGeneric"));
  // The generic library receives the host's name and version without the VELMORA_IDENT key that
  // the engine library is sent.
  EXPECT_STREQ(genericProbe.Get<TextFn>("FakeGenericHostText")(), "VelmoraCalc 2.1.3");
}

TEST_F(ModelHandshake, RefusalsAndFallbacksOfTheInterfaceIdentifiers) {
  struct Case {
    const char* accepted;  // what every model library accepts
    bool available[3];
    int32_t versions[3];
  };
  // All three libraries get the same list and each is asked only about its own interface. In the
  // second row the engine falls back to 2.1, which needs no host check, and the tyre to 2.0, while
  // aero finds nothing it accepts. In the first row accepting 2.2 ends the search, so the refused
  // host leads to no fallback.
  const Case cases[] = {
      // An engine library of 2.2 that refuses the host identity stays unavailable but reports 220.
      {"INTERFACE_IDENT XMENGINE 2.2", {false, false, false}, {0, 220, 0}},
      {"INTERFACE_IDENT XMENGINE 2.1|INTERFACE_IDENT XMTYRE 2.0", {false, true, true}, {0, 210, 200}},
      {"INTERFACE_IDENT XMAERO 2.0|INTERFACE_IDENT XMTYRE 2.1", {true, false, true}, {200, 0, 210}},
      {"INTERFACE_IDENT XMAERO 1.0", {false, false, false}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accepted);
    // The scope belongs to one pass, so each case starts from the fixture's settings; the
    // libraries below are made anew so that the handshake runs again.
    EnvScope local;
    for (const char* name : kModelNames) local.Set(Prefix(name) + "ACCEPT", c.accepted);
    ExternalLibraries libs(full, values);
    libs.InitAltModels(host);
    for (int k = 0; k < 3; ++k) {
      const auto lib = static_cast<velmora::EModelLibrary>(k);
      EXPECT_EQ(libs.Available(lib), c.available[k]) << kModelNames[k];
      EXPECT_EQ(libs.InterfaceVersion(lib), c.versions[k]) << kModelNames[k];
    }
  }
  // The fallbacks are asked only after the first identifier was refused.
  EnvScope local;
  local.Set(Prefix("XMTyre2") + "ACCEPT", "INTERFACE_IDENT XMTYRE 2.0");
  ExternalLibraries libs(full, values);
  libs.InitAltModels(host);
  FakeProbe tyre(LibraryPath(full, "XMTyre2"));
  // The recorded order shows that 2.1 is tried before 2.0; asking the other way round would settle
  // for the older interface in a library that supports both.
  EXPECT_STREQ(tyre.Get<TextFn>("FakeCompatibleQueries")(), "INTERFACE_IDENT XMTYRE 2.1|INTERFACE_IDENT XMTYRE 2.0");
}

TEST_F(ModelHandshake, LibraryThatDeclinesToStartIsSkippedAndPassesTheChallengeOn) {
  env.Set(Prefix("XMEngine2") + "INIT", "0");
  ExternalLibraries libs(full, values);
  libs.InitAltModels(host);
  EXPECT_FALSE(libs.Available(velmora::eModelLibraryEngine));
  // A library that declined has no identifier to be called with, so 0 and an empty text stand in
  // the engine, and the count below shows that GetIdent was not even tried.
  EXPECT_EQ(libs.ClientIdentifier(velmora::eModelLibraryEngine), 0);
  EXPECT_EQ(libs.Ident(velmora::eModelLibraryEngine), "");
  FakeProbe engine(LibraryPath(full, "XMEngine2"));
  EXPECT_EQ(engine.Get<CountFn>("FakeCallCount")("GetIdent"), 0);
  FakeProbe tyre(LibraryPath(full, "XMTyre2"));
  // The challenge reaches the tyre library as the aero library left it, with no part from the
  // engine library; otherwise the tyre identifier would be computed over a text the library never
  // received.
  EXPECT_STREQ(tyre.Get<TextFn>("FakeChallengeIn")(), "[XMAero2\xB0]");
  EXPECT_TRUE(libs.Available(velmora::eModelLibraryTyre));
}

TEST_F(ModelHandshake, ClientIdentifierFromAnotherSeedIsRefused) {
  // Flipping the lowest bit turns C0FFEE11 into C0FFEE10, so even the smallest difference in the
  // seed has to be noticed.
  env.Set(Prefix("XMAero2") + "SEED", std::to_string(values.modelLibrarySeed ^ 1u));
  // Here the seed is right and the polynomial is the protocol's default, which differs from the
  // test's value, so each of the two is checked separately.
  env.Set(Prefix("XMTyre2") + "POLYNOMIAL", std::to_string(velmora::handshake::kPolynomial));
  ExternalLibraries libs(full, values);
  libs.InitAltModels(host);
  EXPECT_FALSE(libs.Available(velmora::eModelLibraryAero));
  // The text the library answered is kept although the library is refused, so a caller must look
  // at Available and not at whether Ident is filled.
  EXPECT_EQ(libs.Ident(velmora::eModelLibraryAero), "unknown client");
  EXPECT_FALSE(libs.Available(velmora::eModelLibraryTyre));
  EXPECT_TRUE(libs.Available(velmora::eModelLibraryEngine));
}

TEST_F(ModelHandshake, MissingFunctionsAndLibrariesOnlyMakeThoseUnavailable) {
  const std::string incomplete = FakeFolder("incomplete");
  ExternalLibraries libs(incomplete, values);
  // Start-up absorbs whatever is missing and records it as unavailable, since a program without
  // external models must still start. The direct calls further down do raise.
  ASSERT_NO_THROW(libs.InitAltModels(host));

  // The aero library started and named itself, but lacks GetIsCompatible.
  EXPECT_FALSE(libs.Available(velmora::eModelLibraryAero));
  EXPECT_EQ(libs.InterfaceVersion(velmora::eModelLibraryAero), 0);
  EXPECT_EQ(libs.Ident(velmora::eModelLibraryAero), "XMAero2 fake 1.0");
  std::string ident = "x";
  // The wrapper is called past the availability check to see the error for an absent function: it
  // names the function and the file, and its source is the library and function joined by a dot.
  const platform::Error missingFunction =
      RaisedBy([&] { libs.Aero().GetIsCompatible(libs.ClientIdentifier(velmora::eModelLibraryAero), ident); });
  EXPECT_EQ(missingFunction.Number(), 453);
  EXPECT_EQ(missingFunction.Description(), "Can't find DLL entry point GetIsCompatible in libXMAero2.so");
  EXPECT_EQ(missingFunction.Source(), "XMAero2.GetIsCompatible");

  // No engine or tyre library in the folder.
  for (const auto lib : {velmora::eModelLibraryEngine, velmora::eModelLibraryTyre}) {
    EXPECT_FALSE(libs.Available(lib));
    EXPECT_EQ(libs.InterfaceVersion(lib), 0);
  }
  // With no file at all the error is a different one, and its text gives the file name without the
  // folder that was searched.
  const platform::Error missingFile = RaisedBy([&] { libs.Engine().GetIdent(0); });
  EXPECT_EQ(missingFile.Number(), platform::err::kFileNotFound);
  EXPECT_EQ(missingFile.Description(), "File not found: libXMEngine2.so");

  // The generic library started but cannot be called: no identifier, and incompatible.
  const velmora::MGenericDll& generic = libs.Generic();
  EXPECT_FALSE(generic.Available());
  EXPECT_EQ(generic.Ident(), "No Ident");
  EXPECT_EQ(generic.InterfaceVersion(), 0);
  // The state name separates a library that was found but cannot be used from one that is absent,
  // which reads "DLL not found" in the next test.
  EXPECT_EQ(generic.StateName(), "Incompatible with current interface");
}

TEST_F(ModelHandshake, NoLibraryAtAll) {
  testing_support::ScratchFolder empty;
  ExternalLibraries libs(empty.Path(), values);
  ASSERT_NO_THROW(libs.InitAltModels(host));
  for (int k = 0; k < 3; ++k) {
    const auto lib = static_cast<velmora::EModelLibrary>(k);
    EXPECT_FALSE(libs.Available(lib));
    EXPECT_EQ(libs.InterfaceVersion(lib), 0);
  }
  EXPECT_FALSE(libs.Generic().Available());
  EXPECT_EQ(libs.Generic().InterfaceVersion(), 0);
  EXPECT_EQ(libs.Generic().StateName(), "DLL not found");
  // A library placed in the folder after a failed load is found at the next start-up only.
  EXPECT_EQ(RaisedBy([&] { libs.Aero().GetIdent(0); }).Number(), platform::err::kFileNotFound);
}

/// Points the settings store at a scratch folder while it lives.
class SettingsScope {
public:
  // The folder member is declared before the environment member, so its path exists when the
  // variable is set, and on the way out the variable is put back before the folder goes.
  SettingsScope() { env_.Set("VELMORA_SETTINGS_DIR", folder_.Path()); }

private:
  testing_support::ScratchFolder folder_;
  EnvScope env_;
};

TEST_F(ModelHandshake, PluginFolderAndHandshakeValuesFromTheSettings) {
  SettingsScope settings;
  // With nothing saved in the fresh settings folder, the plug-in folder is the one the engine
  // library lies in.
  EXPECT_EQ(velmora::ExternalModelFolder(), velmora::EngineLibraryFolder());

  // A relative folder would be looked up from the working folder: nothing loads instead.
  platform::SaveSetting("Velmora2", "Settings", velmora::kExternalModelFolderKey, "plugins");
  EXPECT_EQ(velmora::ExternalModelFolder(), "");
  {
    // Built without arguments, the object works from the settings. An empty folder must not shrink
    // to a bare file name, because dlopen would then look for it along the system's own search
    // path.
    ExternalLibraries libs;
    libs.InitAltModels(host);
    EXPECT_FALSE(libs.Available(velmora::eModelLibraryAero));
    EXPECT_EQ(libs.Generic().StateName(), "DLL not found");
  }

  std::string folder = full;
  folder.pop_back();  // the trailing separator is added
  platform::SaveSetting("Velmora2", "Settings", velmora::kExternalModelFolderKey, folder);
  EXPECT_EQ(velmora::ExternalModelFolder(), full);
  // The numbers are saved as decimal text and must equal those SetUp gave the fakes. Of the
  // generic seeds only the chassis one is needed, as that is the kind the fake declares.
  platform::SaveSetting("Velmora2", "Settings", "HandshakePolynomial", std::to_string(values.polynomial));
  platform::SaveSetting("Velmora2", "Settings", "HandshakeSeed", std::to_string(values.modelLibrarySeed));
  platform::SaveSetting("Velmora2", "Settings", "HandshakeSeedChassis", std::to_string(values.chassisSeed));
  // This object is made after the settings are saved and after the earlier one has left its block,
  // so it starts with the new folder and values.
  ExternalLibraries libs;
  libs.InitAltModels(host);
  EXPECT_TRUE(libs.Available(velmora::eModelLibraryAero));
  EXPECT_TRUE(libs.Available(velmora::eModelLibraryTyre));
  EXPECT_TRUE(libs.Generic().Available());
  EXPECT_TRUE(FakeProbe(LibraryPath(full, "XMAero2")).Loaded());
}

TEST_F(ModelHandshake, EventSwitchChecks) {
  EnvScope local;
  // The list holds "good" as a saved identifier next to the interface names. It offers engine
  // interface 2.1, because accepting 2.2 would also require the host identity, which is not in the
  // list.
  for (const char* name : kModelNames)
    local.Set(Prefix(name) + "ACCEPT",
              "INTERFACE_IDENT XMAERO 2.0|INTERFACE_IDENT XMENGINE 2.1|INTERFACE_IDENT XMTYRE 2.1|good");
  ExternalLibraries libs(full, values);
  libs.InitAltModels(host);

  // The identifier is passed as a variable since the check may change it; here the library accepts
  // it and leaves it as it was.
  std::string saved = "good";
  EXPECT_NO_THROW(libs.CheckCompatibleForEvent(velmora::eModelLibraryEngine, saved));
  EXPECT_EQ(saved, "good");

  struct Case {
    velmora::EModelLibrary library;
    const char* refused;
  };
  // The aero text puts the identifier in quotation marks and the other two do not, so the three
  // messages cannot be built from one pattern.
  const Case cases[] = {
      {velmora::eModelLibraryAero, "Saved Aero ident: \"old\" is not valid for the current external Aero model."},
      {velmora::eModelLibraryEngine, "Saved Engine ident: old is not valid for the current external Engine model."},
      {velmora::eModelLibraryTyre, "Saved Tyre ident: old is not valid for the current external Tyre model."},
  };
  for (const Case& c : cases) {
    std::string old = "old";
    const platform::Error e = RaisedBy([&] { libs.CheckCompatibleForEvent(c.library, old); });
    EXPECT_EQ(e.Number(), velmora::err::kExternalDataIncompatible);
    EXPECT_EQ(e.Description(), c.refused);
    EXPECT_EQ(e.Source(), "");
  }

  // An event that saved no identifier is checked with the one the library gave at start-up.
  local.Set(Prefix("XMAero2") + "ACCEPT", "INTERFACE_IDENT XMAERO 2.0|XMAero2 fake 1.0");
  saved.clear();
  EXPECT_NO_THROW(libs.CheckCompatibleForEvent(velmora::eModelLibraryAero, saved));
  // The identifier used in place of the empty one is handed back, so the event can save it from
  // then on.
  EXPECT_EQ(saved, "XMAero2 fake 1.0");
  saved.clear();
  // The engine's list does not contain its own start-up identifier, so the substitute is refused,
  // and the message quotes the substitute rather than an empty text.
  const platform::Error unsaved = RaisedBy([&] { libs.CheckCompatibleForEvent(velmora::eModelLibraryEngine, saved); });
  EXPECT_EQ(unsaved.Description(),
            "Saved Engine ident: XMEngine2 fake 1.0 is not valid for the current external Engine model.");

  // The library may rewrite the identifier it accepts.
  local.Set(Prefix("XMTyre2") + "REWRITE", "good \xB0 v2");
  saved = "good";
  libs.CheckCompatibleForEvent(velmora::eModelLibraryTyre, saved);
  EXPECT_EQ(saved, "good \xC2\xB0 v2");

  testing_support::ScratchFolder empty;
  // With no library present the error number differs from that of a refused identifier, so a
  // caller can tell a missing model from unsuitable saved data.
  ExternalLibraries none(empty.Path(), values);
  none.InitAltModels(host);
  const char* unavailable[] = {"External Aero module is required but not available",
                               "External Engine module is not available", "External Tyre module is not available"};
  for (int k = 0; k < 3; ++k) {
    std::string any = "good";
    const platform::Error e =
        RaisedBy([&] { none.CheckCompatibleForEvent(static_cast<velmora::EModelLibrary>(k), any); });
    EXPECT_EQ(e.Number(), velmora::err::kExternalModelNotAvailable);
    EXPECT_EQ(e.Description(), unavailable[k]);
  }
}

TEST_F(ModelHandshake, AeroAndEngineCallsCarryTheirValues) {
  ExternalLibraries libs(full, values);
  libs.InitAltModels(host);
  const int32_t aeroId = libs.ClientIdentifier(velmora::eModelLibraryAero);
  velmora::XMAero2& aero = libs.Aero();

  // The table holds 1 to 6 at the indexes 0 to 5. The first coefficient returned is their sum, 21,
  // which shows that the whole table crossed, including element 0.
  DoubleArray input(Bounds{0, 5});
  for (int32_t i = 0; i <= 5; ++i) input(i) = i + 1.0;
  double czf = 0, czr = 0, cx = 0;
  aero.FindAeroCoeffs(aeroId, input, czf, czr, cx);
  EXPECT_DOUBLE_EQ(czf, 21.0);
  EXPECT_DOUBLE_EQ(czr, 6.0);
  EXPECT_DOUBLE_EQ(cx, 0.0);
  EXPECT_DOUBLE_EQ(input(0), -1.0);  // the library wrote into the caller's table
  EXPECT_DOUBLE_EQ(aero.GetDensity(aeroId), 1.225);

  // The literal is split because a hex escape takes every hex digit that follows: written
  // together, the 1 would become part of the escape. The path also checks that a character outside
  // ASCII survives the trip in both directions.
  const std::string path = "/data/Kurs \xC2\xB0" "1.aro";
  EXPECT_TRUE(aero.DataRead(aeroId, path));
  EXPECT_EQ(aero.GetFilepath(aeroId), path);
  EXPECT_EQ(aero.GetState(aeroId), "state of " + path + " at 25\xC2\xB0" "C");
  std::string status;
  EXPECT_TRUE(aero.GetIsValid(aeroId, status));
  EXPECT_EQ(status, "");
  EXPECT_FALSE(aero.GetIsDirty(aeroId));
  EXPECT_EQ(aero.InitEnvironment(aeroId, 50.0, 1013.0, 25.0, 2.0, 90.0), 1180);
  std::string edited = "/data/a.aro";
  aero.RaiseEditDialog(aeroId, edited);
  EXPECT_EQ(edited, "/data/a.aro.edited");

  {
    // The problem text is set for this block alone, so the engine calls after it run against a
    // library without one.
    EnvScope local;
    local.Set(Prefix("XMEngine2") + "PROBLEM", "* map missing");
    const int32_t engineId = libs.ClientIdentifier(velmora::eModelLibraryEngine);
    std::string problems;
    EXPECT_FALSE(libs.Engine().GetIsValid(engineId, problems));
    EXPECT_EQ(problems, "* map missing");
  }

  const int32_t engineId = libs.ClientIdentifier(velmora::eModelLibraryEngine);
  velmora::XMEngine2& engine = libs.Engine();
  DoubleArray row(Bounds{1, 3});
  row(1) = 1.0;
  row(2) = 2.0;
  row(3) = 3.0;
  bool revLimiter = false;
  // Both torques fit rpm * throttle / 100 plus the row's sum of 6: 8000 * 0.5 / 100 + 6 = 46, and
  // 10000 * 1 / 100 + 6 = 106. The row starts at index 1, so a bridge that assumed 0 would give
  // another sum.
  EXPECT_DOUBLE_EQ(engine.FindEngineTorque(engineId, row, 8000.0, 0.5, revLimiter), 46.0);
  EXPECT_FALSE(revLimiter);
  // 10000 rpm lies above the 9000 the library names as its maximum and 8000 does not, so the flag
  // has to change between the two calls.
  EXPECT_DOUBLE_EQ(engine.FindEngineTorque(engineId, row, 10000.0, 1.0, revLimiter), 106.0);
  EXPECT_TRUE(revLimiter);
  EXPECT_DOUBLE_EQ(engine.FindEngineThrottle(engineId, row, 5000.0, 100.0), 8.0);
  EXPECT_DOUBLE_EQ(engine.GetAirboxEfficiency(engineId), 0.95);
  EXPECT_DOUBLE_EQ(engine.GetInertiaEngine(engineId), 0.12);
  EXPECT_DOUBLE_EQ(engine.GetOutputModifier(engineId), 1.05);
  EXPECT_EQ(engine.GetMaxPowerRpm(engineId), 8500);
  EXPECT_EQ(engine.GetMaxRpm(engineId), 9000);
  EXPECT_EQ(engine.GetMinRpm(engineId), 1000);

  // End of run: results state 0 crosses whole.
  DoubleArray results(Bounds{0, 2}, Bounds{1, 4});
  for (int32_t c = 0; c <= 2; ++c)
    for (int32_t s = 1; s <= 4; ++s) results(c, s) = c * 10.0 + s;
  libs.RunComplete(velmora::eModelLibraryEngine, results);
  FakeProbe probe(LibraryPath(full, "XMEngine2"));
  EXPECT_EQ(probe.Get<RankFn>("FakeRunCompleteRank")(), 2);
  EXPECT_DOUBLE_EQ(probe.Get<SumFn>("FakeRunCompleteSum")(), 150.0);
}

TEST_F(ModelHandshake, TyreCallsNameTheirSlot) {
  ExternalLibraries libs(full, values);
  libs.InitAltModels(host);
  const int32_t id = libs.ClientIdentifier(velmora::eModelLibraryTyre);
  velmora::XMTyre2& tyre = libs.Tyre();
  DoubleArray sv(Bounds{0, 1});
  sv(0) = 0.5;
  sv(1) = 0.25;  // the fakes add the table's sum, 0.75, to every answer

  using Query = double (velmora::XMTyre2::*)(int32_t, int32_t, double, double, double, DoubleArray&);
  struct Case {
    const char* name;
    Query query;
    double expected;  // at slot 5 with first 10, second 4000, camber -2
  };
  // Each expected value contains the slot 5, the camber -2 and the table sum 0.75, so a swapped or
  // dropped argument shows. For the aligning torque that is 40 - 2 + 5 + 0.75 = 43.75.
  const Case cases[] = {
      {"FindAligningTorque", &velmora::XMTyre2::FindAligningTorque, 10 * 4000 / 1000.0 - 2 + 5 + 0.75},
      {"FindLoadedRadiusEx", &velmora::XMTyre2::FindLoadedRadiusEx, 300 - 20 + 0.1 - 2 + 5 + 0.75},
      {"FindNormalLoadEx", &velmora::XMTyre2::FindNormalLoadEx, 4000 * 200.0 + 10 - 2 + 5 + 0.75},
      {"FindRollingRadius", &velmora::XMTyre2::FindRollingRadius, 305 + 0.1 - 4 - 2 + 5 + 0.75},
      {"FindRollingResistance", &velmora::XMTyre2::FindRollingResistance, 60 + 10 - 2 + 5 + 0.75},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ((tyre.*c.query)(id, 5, 10.0, 4000.0, -2.0, sv), c.expected) << c.name;
  // This form takes no camber, so that term is gone, and the other slot number, 6, shows that the
  // slot is passed on and not fixed: 300 - 20 + 0.1 + 6 + 0.75 = 286.85.
  EXPECT_DOUBLE_EQ(tyre.FindLoadedRadius(id, 6, 10.0, 4000.0, sv), 300 - 20 + 0.1 + 6 + 0.75);
  EXPECT_DOUBLE_EQ(tyre.FindNormalForce(id, 6, 10.0, 2.0, sv), 400 + 10 + 6 + 0.75);
  EXPECT_DOUBLE_EQ(tyre.GetRollingRadius(id, 7), 312.0);
  EXPECT_DOUBLE_EQ(tyre.GetSlipAngleMax(id, 4), 12.5);

  double fy = 0, fx = 0;
  // The return value is a status and the two forces come back through the references, 3002.75 and
  // 2404; the slot number appears only in the second.
  EXPECT_EQ(tyre.FindLatLongMaxForces(id, 4, 3.0, 2000.0, -1.0, sv, fy, fx), 1);
  EXPECT_DOUBLE_EQ(fy, 3000 + 3 - 1 + 0.75);
  EXPECT_DOUBLE_EQ(fx, 2400 + 4);

  // Slots keep their own state; the empty text means none.
  EXPECT_EQ(tyre.GetState(id, 4), "");
  tyre.LetState(id, 4, "rear \xC2\xB5 state");
  EXPECT_EQ(tyre.GetState(id, 4), "rear \xC2\xB5 state");
  EXPECT_EQ(tyre.GetState(id, 5), "");
  // Setting a state marks that slot as changed, and writing it to a file clears the mark and
  // records the path; slot 5 keeps an empty path throughout.
  EXPECT_TRUE(tyre.GetIsDirty(id, 4));
  EXPECT_TRUE(tyre.DataWrite(id, 4, "/t/fl.tyr"));
  EXPECT_FALSE(tyre.GetIsDirty(id, 4));
  EXPECT_EQ(tyre.GetFilepath(id, 4), "/t/fl.tyr");
  EXPECT_EQ(tyre.GetFilepath(id, 5), "");

  EnvScope local;
  // The slot number in the answer shows which tyre the library was asked about.
  local.Set(Prefix("XMTyre2") + "PROBLEM", "* worn");
  std::string status;
  EXPECT_FALSE(tyre.GetIsValid(id, 7, status));
  EXPECT_EQ(status, "* worn (slot 7)");

  tyre.RaiseComponentEditDialog(id, 6);
  FakeProbe probe(LibraryPath(full, "XMTyre2"));
  EXPECT_EQ(probe.Get<LongFn>("FakeEditPosition")(), 6);
}

// --- the results-state callback ---------------------------------------------------------------

/// Results state 0 of channels 0 to `channels` and states 1 to `states`: value = channel * 1000 + state.
DoubleArray Results(int32_t channels, int32_t states) {
  // Below 1000 states each value tells its origin: 3009 can only be channel 3 at state 9, so a
  // wrong row or column is recognised from the number.
  DoubleArray r(Bounds{0, channels}, Bounds{1, states});
  for (int32_t c = 0; c <= channels; ++c)
    for (int32_t s = 1; s <= states; ++s) r(c, s) = c * 1000.0 + s;
  return r;
}

TEST(ResultsStateCallback, CopiesOneWrappedState) {
  const DoubleArray results = Results(5, 120);
  struct Case {
    int32_t index;
    int32_t offset;
    int32_t lower;
    int32_t count;
    int32_t error;
    int32_t state;  // the state copied (0: none)
  };
  // The state is index + offset, moved once by the number of states when it falls outside 1 to
  // 120: 1 - 1 = 0 becomes 120, and 120 + 1 = 121 becomes 1. With 200 + 50 = 250 one step leaves
  // 130, and with 1 - 121 = -120 it leaves 0, so both end in error 9.
  const Case cases[] = {
      {1, -1, 1, 5, 0, 120},   // wraps below the start of the lap
      {120, 1, 1, 5, 0, 1},    // wraps over the end
      {60, 3, 1, 5, 0, 63},
      {1, -121, 1, 5, 9, 0},   // 0 after the wrap: still out of range
      {200, 50, 1, 5, 9, 0},   // one wrap only
      {10, 0, 1, 6, 9, 10},    // a row longer than the channels: copied up to the last channel, then 9
      {10, 0, 0, 4, 0, 10},    // element 0 of the row is not touched
      {10, 0, 2, 3, 9, 0},     // the row lacks element 1
      {10, 0, 1, 0, 0, 0},     // an empty row copies nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.offset << " row from " << c.lower);
    // No result is negative, so -7 marks an element that was not written. For the empty row data()
    // may be null, which must not count as missing storage.
    std::vector<double> data(static_cast<std::size_t>(c.count), -7.0);
    XmDoubleTable row{};
    row.rank = 1;
    row.lower[0] = c.lower;
    row.count[0] = c.count;
    row.data = data.data();
    EXPECT_EQ(ExternalLibraries::CopyResultsState(&results, c.index, c.offset, &row), c.error);
    for (int32_t i = 0; i < c.count; ++i) {
      const int32_t channel = c.lower + i;
      // Error 9 does not mean that nothing was written: in the row of six, channels 1 to 5 are
      // expected to be filled although the call reports the missing sixth.
      const bool copied = c.state != 0 && channel >= 1 && channel <= 5;
      EXPECT_EQ(data[static_cast<std::size_t>(i)], copied ? channel * 1000.0 + c.state : -7.0) << channel;
    }
  }
  XmDoubleTable row{};
  // Without results the answer is an error number and not an exception, because the caller on the
  // other side is the library.
  EXPECT_EQ(ExternalLibraries::CopyResultsState(nullptr, 1, 0, &row), 9);
  row.rank = 1;
  row.lower[0] = 1;
  row.count[0] = 1;
  EXPECT_EQ(ExternalLibraries::CopyResultsState(&results, 1, 0, &row), 9);  // no storage behind the row
}

TEST_F(ModelHandshake, CallbacksForwardToTheHooksOnceSet) {
  ExternalLibraries libs(full, values);
  libs.InitAltModels(host);
  FakeProbe aero(LibraryPath(full, "XMAero2"));
  FakeProbe generic(LibraryPath(full, "ExtGeneric"));
  // These exports make the fakes call the functions the engine gave them at start-up, so the whole
  // path from library to engine and back is run.
  auto* callResults = aero.Get<ResultsFn>("FakeCallResultsState");
  auto* currentEvent = generic.Get<void*()>("FakeGenericCurrentEvent");

  double row[3] = {0, 0, 0};
  // The error starts at -1, a value the callback is not expected to give, so the 9 below shows
  // that the callback wrote it.
  int32_t error = -1;
  callResults(2, 0, 1, 3, row, &error);
  EXPECT_EQ(error, 9);  // no results yet
  EXPECT_EQ(currentEvent(), nullptr);

  // The hooks keep references to these two locals, which therefore have to live through each call
  // that follows.
  const DoubleArray results = Results(3, 10);
  int event = 0;
  libs.SetResultsStateHook([&results] { return &results; });
  libs.SetCurrentEventHook([&event]() -> void* { return &event; });
  // With 10 states, 2 - 3 = -1 wraps to 9, so channel 1 gives 1009 and channel 3 gives 3009.
  callResults(2, -3, 1, 3, row, &error);
  EXPECT_EQ(error, 0);
  EXPECT_DOUBLE_EQ(row[0], 1009.0);
  EXPECT_DOUBLE_EQ(row[2], 3009.0);
  EXPECT_EQ(currentEvent(), &event);

  // The new hook takes the place of the first. Its exception has to be caught inside the bridge,
  // since the library's side of the call has no means to handle it, so only the error number
  // crosses.
  libs.SetResultsStateHook([]() -> const DoubleArray* { throw platform::Error(70, "Hook", "busy"); });
  callResults(2, 0, 1, 3, row, &error);
  EXPECT_EQ(error, 70);  // reported, never raised into the library
}

TEST(ExternalLibraries, HostIdentity) {
  EXPECT_EQ(ExternalLibraries::HostIdentityText(2, 0, 11), "VELMORA_IDENT VelmoraCalc 2.0.11");
  // The host text is made from the identity by dropping its first word, so both libraries are told
  // the same name and version.
  EXPECT_EQ(ExternalLibraries::GenericHostText("VELMORA_IDENT VelmoraCalc 2.0.11"), "VelmoraCalc 2.0.11");
}

}  // namespace
