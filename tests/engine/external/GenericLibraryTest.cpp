// The generic library against its fake: start-up states, client kinds and hook flags, the call
// protocol's refusal codes, the numbered functions, the model hooks, the event's compatibility
// check, and the event's proxy ExtGeneric.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "BridgeTestSupport.h"
#include "TestSupport.h"
#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"

using bridge_test::EnvScope;
using bridge_test::FakeFolder;
using bridge_test::FakeProbe;
using platform::Bounds;
using platform::DoubleArray;
using velmora::ExtGeneric;
using velmora::HandshakeValues;
using velmora::MGenericDll;
namespace handshake = velmora::handshake;

namespace {

// Every variable that steers the fake is this prefix plus a key. RESULT_ followed by a function's
// code, as in RESULT_7, sets what that numbered function returns.
const std::string kPrefix = bridge_test::Prefix("ExtGeneric");

using CountFn = int32_t(int32_t);

// The three seeds differ, so a client worked out from the wrong kind's seed cannot match by
// chance. The same values reach the library wrapper through Start and the fake through Declare;
// both sides must agree or start-up fails.
HandshakeValues TestValues() {
  HandshakeValues v;
  v.polynomial = 0x8408u;
  v.centreSpringSeed = 0x11111111u;
  v.chassisSeed = 0x22222222u;
  v.powertrainSeed = 0x33333333u;
  return v;
}

// Returns the caught error by value so that a test can check its number, description and source
// one by one. If the body raises nothing, the result carries number 0 and empty texts, which fails
// a check for a real error number. Exceptions of other types pass through.
template <class Body>
platform::Error RaisedBy(Body body) {
  try {
    body();
  } catch (const platform::Error& e) {
    return e;
  }
  return platform::Error(0, "", "");
}

class GenericLibrary : public ::testing::Test {
protected:
  // Clears the listed settings first, so values inherited from the surrounding process cannot
  // change an answer. RESULT_ variables are not in the list; tests set those in scopes of their
  // own.
  void SetUp() override {
    for (const char* key : {"INIT", "CAPS", "CHALLENGE", "IDENT", "IDENT_NOT_TEXT", "ACCEPT", "FILEPATH", "EDITED",
                            "DIRTY", "PROBLEM", "PROBLEM_NOT_TEXT", "DUMP", "HOOK_NOT_DOUBLE"})
      env.Unset(kPrefix + key);
    // The default is a chassis client with all four capabilities. A test that needs another kind
    // calls Declare again before Start, because the kind is taken up at start-up.
    Declare(handshake::kChassisClientKind, values.chassisSeed, "1111");
  }

  /// The kind, the seed the fake expects and the capability flags it declares.
  void Declare(int32_t kind, uint32_t seed, const std::string& caps) {
    env.Set(kPrefix + "KIND", std::to_string(kind));
    env.Set(kPrefix + "POLYNOMIAL", std::to_string(values.polynomial));
    env.Set(kPrefix + "SEED", std::to_string(seed));
    env.Set(kPrefix + "CAPS", caps);
  }

  /// A generic library from the fake folder, started.
  void Start(MGenericDll& generic) {
    // The values go in before StartUp, whose outcome depends on the client worked out from them.
    generic.SetHandshakeValues(values);
    generic.StartUp("VelmoraCalc 2.1.3", velmora::ExternalLibraries::ResultsStateCallback(),
                    velmora::ExternalLibraries::SimEventCallback(), 0);
  }

  // Reads the fake's own counter, so it shows whether a call really reached the library and not
  // just what the wrapper answered. Tests that start several libraries in a loop expect small
  // absolute counts, so they rely on counting afresh for each one.
  int32_t Calls(int32_t code) const {
    FakeProbe probe(path);
    return probe.Get<CountFn>("FakeGenericCallCount")(code);
  }

  EnvScope env;
  HandshakeValues values = TestValues();
  const std::string folder = FakeFolder("full");
  // Built from folder, so it must stay declared after it: members are initialised in declaration
  // order.
  const std::string path = folder + "libExtGeneric.so";
};

TEST_F(GenericLibrary, StartUpStates) {
  struct Case {
    const char* init;
    int32_t kind;
    int32_t state;
    const char* text;
  };
  // One row for success, one where the library itself reports failure, and one with a client kind
  // outside the known three.
  const Case cases[] = {
      {"1", handshake::kChassisClientKind, 0, "Initialised and available"},
      {"0", handshake::kChassisClientKind, 3, "Initialisation failed"},
      {"1", 12345, 4, "Unknown Client ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EnvScope local;
    // Overrides just these two settings; seed and capabilities stay as SetUp declared them, so the
    // state can be traced to INIT or KIND alone.
    local.Set(kPrefix + "INIT", c.init).Set(kPrefix + "KIND", std::to_string(c.kind));
    MGenericDll generic(folder);
    Start(generic);
    EXPECT_EQ(generic.State(), c.state);
    EXPECT_EQ(generic.StateName(), c.text);
    EXPECT_EQ(generic.Available(), c.state == 0);
    EXPECT_EQ(generic.InterfaceVersion(), c.state == 0 ? 100 : 0);
    // All eleven function flags follow the start-up state together: all on at state 0, all off
    // otherwise.
    for (int32_t code = 1; code <= 11; ++code) EXPECT_EQ(generic.FunctionFlag(code), c.state == 0) << code;
  }
  // An empty folder holds no library file, which gives the not-found state rather than an
  // exception.
  testing_support::ScratchFolder empty;
  MGenericDll missing(empty.Path());
  Start(missing);
  EXPECT_EQ(missing.State(), velmora::kGenericStateNotFound);
  EXPECT_EQ(missing.StateName(), "DLL not found");
  // The form with an argument translates any state number, and one without a text gives "Unknown".
  // The form without an argument describes the object's own state, here one that was never
  // started.
  EXPECT_EQ(MGenericDll::StateName(6), "Unknown");
  EXPECT_EQ(MGenericDll().StateName(), "Not yet initialised");
}

TEST_F(GenericLibrary, ClientKindDecidesSeedAndHooks) {
  struct Case {
    int32_t kind;
    uint32_t seed;
    const char* caps;
    std::array<bool, 6> hooks;  // 401, 501, 502, 503, 504, 601
  };
  // For the chassis kind, capability i governs hook 500 + i: "1011" gives 501, 503 and 504 but not
  // 502. The powertrain kind offers 601 according to the first flag, so "0111" leaves it without a
  // hook. The centre-spring kind offers none of the 500 hooks even with all flags set.
  const Case cases[] = {
      {handshake::kCentreSpringClientKind, values.centreSpringSeed, "1111", {true, false, false, false, false, false}},
      {handshake::kChassisClientKind, values.chassisSeed, "1011", {false, true, false, true, true, false}},
      {handshake::kChassisClientKind, values.chassisSeed, "0101", {false, false, true, false, true, false}},
      {handshake::kPowertrainClientKind, values.powertrainSeed, "1000", {false, false, false, false, false, true}},
      {handshake::kPowertrainClientKind, values.powertrainSeed, "0111", {false, false, false, false, false, false}},
  };
  // Same order as the hooks array in each case; the loop below pairs them by index.
  const int32_t hookCodes[] = {401, 501, 502, 503, 504, 601};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.caps);
    Declare(c.kind, c.seed, c.caps);
    MGenericDll generic(folder);
    Start(generic);
    ASSERT_TRUE(generic.Available());
    EXPECT_EQ(static_cast<int32_t>(generic.ClientKind()), c.kind);
    FakeProbe probe(path);
    // Compares with the number the fake expects instead of a written constant, so the check holds
    // for whichever seed the case declared.
    EXPECT_EQ(generic.ClientIdentifier(), probe.Get<int32_t()>("FakeGenericExpectedClient")());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(generic.HookFlag(hookCodes[i]), c.hooks[static_cast<std::size_t>(i)]) << hookCodes[i];
    // Capability numbers start at 1 and string positions at 0. The flags are reported as declared,
    // even those that the client kind turns into no hook.
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(generic.CapabilityFlag(i), c.caps[i - 1] == '1');
  }
  // A seed of another kind gives a client the library does not know: it refuses every call.
  Declare(handshake::kChassisClientKind, values.powertrainSeed, "1111");
  MGenericDll generic(folder);
  Start(generic);
  EXPECT_FALSE(generic.Available());
  EXPECT_EQ(generic.Ident(), "No Ident");
  EXPECT_FALSE(generic.FunctionFlag(5));
}

TEST_F(GenericLibrary, RefusalCodesSwitchAFunctionOffForGood) {
  struct Case {
    int32_t returned;
    bool stillCalled;
  };
  // The four negative codes switch the function off after one call. Plain results, zero or not,
  // leave it on, so the second IsDirty reaches the library again.
  const Case cases[] = {{-998, false}, {-997, false}, {-666, false}, {-999, false}, {5, true}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.returned);
    EnvScope local;
    local.Set(kPrefix + "RESULT_7", std::to_string(c.returned));
    MGenericDll generic(folder);
    Start(generic);
    // The answer is false in every case, since DIRTY is not set. What tells the cases apart is the
    // call count and the function flag below.
    EXPECT_FALSE(generic.IsDirty());
    EXPECT_FALSE(generic.IsDirty());
    EXPECT_EQ(Calls(7), c.stillCalled ? 2 : 1);
    EXPECT_EQ(generic.FunctionFlag(7), c.stillCalled);
  }
  // -999 answers the call and switches the function off: this read succeeds, later ones fail unasked.
  EnvScope local;
  local.Set(kPrefix + "RESULT_2", "-999");
  MGenericDll generic(folder);
  Start(generic);
  ExtGeneric module(&generic);
  module.SetInUse(true);
  std::vector<std::string> raised;
  module.FilepathChanged.Subscribe([&raised](const std::string& p) { raised.push_back(p); });
  EXPECT_TRUE(module.DataRead("/g/a.gen"));
  EXPECT_FALSE(module.DataRead("/g/b.gen"));
  // The listener hears of the successful read only; the failed one must not announce a new path.
  EXPECT_EQ(raised, std::vector<std::string>{"/g/a.gen"});
  EXPECT_EQ(Calls(2), 1);

  // A function that has been switched off behaves as an unanswered call: validity says valid.
  local.Set(kPrefix + "RESULT_8", "-998").Set(kPrefix + "PROBLEM", "* broken");
  std::string problem;
  // The problem text would make the data invalid if the call were answered. With -998 it is
  // ignored, and the second check does not ask again.
  EXPECT_TRUE(generic.IsValid(problem));
  EXPECT_TRUE(generic.IsValid(problem));
  EXPECT_EQ(Calls(8), 1);
}

TEST_F(GenericLibrary, NumberedFunctionsReadTheirAnswers) {
  MGenericDll generic(folder);
  Start(generic);
  FakeProbe probe(path);
  auto* lastText = probe.Get<const char*()>("FakeGenericLastText");

  EXPECT_EQ(generic.Filepath(), "/fake/generic.gen");
  EXPECT_EQ(generic.DumpText(), "generic dump");
  // The micro sign is two bytes in UTF-8, C2 B5, and the single byte B5 in Windows-1252. The dot
  // after it also ends the hex escape; a hex digit there would be read as part of it.
  EXPECT_TRUE(generic.DataWrite("/g/\xC2\xB5.gen"));
  EXPECT_STREQ(lastText(), "/g/\xB5.gen");  // crossed as Windows-1252
  std::string edited = "/g/e.gen";
  generic.RaiseEditDialog(edited);
  EXPECT_EQ(edited, "/g/e.gen.edited");

  {
    EnvScope local;
    // A non-zero result means the dialog's answer is dropped and the caller's path stays as it
    // was.
    local.Set(kPrefix + "RESULT_1", "1");
    std::string kept = "/g/k.gen";
    generic.RaiseEditDialog(kept);
    EXPECT_EQ(kept, "/g/k.gen");
  }
  {
    EnvScope local;
    local.Set(kPrefix + "IDENT_NOT_TEXT", "1");
    // AskIdent asks the library afresh, so settings changed after start-up show in its answer.
    EXPECT_EQ(generic.AskIdent(), "Invalid Ident");
    local.Set(kPrefix + "RESULT_5", "3");
    // IDENT_NOT_TEXT is still set here, so this also shows that the return code is judged before
    // the type of the answer.
    EXPECT_EQ(generic.AskIdent(), "No Ident");
    local.Set(kPrefix + "RESULT_4", "2");
    EXPECT_EQ(generic.Filepath(), "");
  }
  {
    EnvScope local;
    local.Set(kPrefix + "DIRTY", "1");
    EXPECT_TRUE(generic.IsDirty());
  }

  struct ValidityCase {
    const char* problem;
    bool notText;
    const char* expected;
  };
  const ValidityCase validity[] = {
      {"* bad map", false, "* bad map"}, {"", false, "(Problem not specified)"}, {"x", true, "(Problem not specified)"}};
  for (const ValidityCase& v : validity) {
    EnvScope local;
    local.Set(kPrefix + "PROBLEM", v.problem);
    if (v.notText) local.Set(kPrefix + "PROBLEM_NOT_TEXT", "1");
    std::string problem;
    EXPECT_FALSE(generic.IsValid(problem));
    EXPECT_EQ(problem, v.expected);
  }

  // Two rows by three columns with a single non-zero cell: the rank of 2 and the sum of 4.5 show
  // that the whole table crossed with its shape.
  DoubleArray results(Bounds{0, 1}, Bounds{1, 3});
  results(1, 2) = 4.5;
  generic.RunStart();
  generic.RunComplete(results);
  EXPECT_EQ(probe.Get<CountFn>("FakeGenericCallCount")(10), 1);
  EXPECT_EQ(probe.Get<int32_t()>("FakeGenericLastTableRank")(), 2);
  EXPECT_DOUBLE_EQ(probe.Get<double()>("FakeGenericLastTableSum")(), 4.5);
}

TEST_F(GenericLibrary, CompatibilityMovesBetweenAvailableAndIncompatible) {
  // The accepted text is the interface identifier, a bar and the saved identifier, so "saved one"
  // passes and "old" is refused.
  env.Set(kPrefix + "ACCEPT", "INTERFACE_IDENT EXTGENERIC 1.0|saved one");
  MGenericDll generic(folder);
  Start(generic);
  ASSERT_EQ(generic.State(), 0);

  const platform::Error refused = RaisedBy([&] { generic.CheckCompatibleForEvent("old"); });
  EXPECT_EQ(refused.Number(), velmora::err::kExternalDataIncompatible);
  EXPECT_EQ(refused.Description(), "Saved Generic ident: \"old\" is not valid for the current external Generic model.");
  EXPECT_EQ(refused.Source(), "");
  EXPECT_EQ(generic.StateName(), "Incompatible with current interface");
  EXPECT_TRUE(generic.Available());  // availability is start-up's verdict

  // A refusal is not final: an accepted identifier brings the state back from incompatible to 0.
  EXPECT_NO_THROW(generic.CheckCompatibleForEvent("saved one"));
  EXPECT_EQ(generic.State(), 0);

  // An event that saved no identifier is checked with the one the library gave at start-up.
  const platform::Error unsaved = RaisedBy([&] { generic.CheckCompatibleForEvent(""); });
  EXPECT_EQ(unsaved.Description(),
            "Saved Generic ident: \"ExtGeneric fake 1.0\" is not valid for the current external Generic model.");
  env.Set(kPrefix + "ACCEPT", "INTERFACE_IDENT EXTGENERIC 1.0|ExtGeneric fake 1.0");
  EXPECT_NO_THROW(generic.CheckCompatibleForEvent(""));
  EXPECT_EQ(generic.State(), 0);

  testing_support::ScratchFolder empty;
  MGenericDll missing(empty.Path());
  Start(missing);
  // Without a library the check raises a different error number, and the description ends with the
  // text of the start-up state.
  const platform::Error unavailable = RaisedBy([&] { missing.CheckCompatibleForEvent("saved one"); });
  EXPECT_EQ(unavailable.Number(), velmora::err::kExternalModelNotAvailable);
  EXPECT_EQ(unavailable.Description(), "External Generic module is required but not available: DLL not found");
}

TEST_F(GenericLibrary, HooksReturnOutputsOnlyWhenAllAreDoubles) {
  MGenericDll generic(folder);
  Start(generic);
  DoubleArray state(Bounds{1, 2});
  state(1) = 1.0;
  state(2) = 2.0;  // table sum 3

  std::array<double, 6> loads{};
  ASSERT_TRUE(generic.CallChassisHook(state, loads));
  // The fake answers load i with the table sum plus i: 3 + 1 = 4 up to 3 + 6 = 9, so swapped
  // outputs would show.
  EXPECT_EQ(loads, (std::array<double, 6>{4, 5, 6, 7, 8, 9}));
  double drag = 0, downforce = 0, balance = 0;
  ASSERT_TRUE(generic.CallAeroHook(state, drag, downforce, balance));
  // The three outputs are one, two and three times the table sum of 3.
  EXPECT_DOUBLE_EQ(drag, 3.0);
  EXPECT_DOUBLE_EQ(downforce, 6.0);
  EXPECT_DOUBLE_EQ(balance, 9.0);
  double force = 0;
  ASSERT_TRUE(generic.CallAntiRollBarHook(2, 10.0, 20.0, 0.5, state, force));
  // The first argument counts a thousandfold and the rest are added, here 2033.5, so a lost
  // argument changes the sum. The rolling-resistance check below is built the same way.
  EXPECT_DOUBLE_EQ(force, 2000 + 10 + 20 + 0.5 + 3);
  double resistance = 0;
  ASSERT_TRUE(generic.CallRollingResistanceHook(6, 30.0, 4000.0, -1.0, state, resistance));
  EXPECT_DOUBLE_EQ(resistance, 6000 + 30 + 4000 - 1 + 3);

  // Hooks the kind does not offer are never called.
  double front = 0, rear = 0;
  EXPECT_FALSE(generic.CallCentreSpringHook(1.0, 2.0, front, rear));
  EXPECT_EQ(Calls(401), 0);

  // An output that is no double: false and the outputs stay as they were.
  {
    EnvScope local;
    local.Set(kPrefix + "HOOK_NOT_DOUBLE", "502");
    // A value the fake would not return, so an output that was written by mistake is noticed.
    drag = downforce = balance = -5.0;
    EXPECT_FALSE(generic.CallAeroHook(state, drag, downforce, balance));
    EXPECT_EQ(drag, -5.0);
    EXPECT_EQ(balance, -5.0);
    // A wrongly typed output fails this one call but is no refusal, so the hook stays on.
    EXPECT_TRUE(generic.HookFlag(502));
  }
  // A refusal switches the hook off.
  EnvScope local;
  local.Set(kPrefix + "RESULT_503", "-997");
  // The successful call above has already been counted, so the check is on the difference: one
  // more call for the refusal and none for the attempt after it.
  const int32_t before = Calls(503);
  EXPECT_FALSE(generic.CallAntiRollBarHook(1, 0, 0, 0, state, force));
  EXPECT_FALSE(generic.HookFlag(503));
  EXPECT_FALSE(generic.CallAntiRollBarHook(1, 0, 0, 0, state, force));
  EXPECT_EQ(Calls(503), before + 1);
}

TEST_F(GenericLibrary, CentreSpringAndPowertrainHooks) {
  Declare(handshake::kCentreSpringClientKind, values.centreSpringSeed, "1000");
  {
    // The inner block ends this library's life before one of another kind is started from the same
    // folder.
    MGenericDll generic(folder);
    Start(generic);
    double front = 0, rear = 0;
    ASSERT_TRUE(generic.CallCentreSpringHook(1.5, -2.0, front, rear));
    // The factors differ, 2 x 1.5 = 3 in front and 3 x -2 = -6 at the rear, so exchanged arguments
    // or outputs would fail.
    EXPECT_DOUBLE_EQ(front, 3.0);
    EXPECT_DOUBLE_EQ(rear, -6.0);
  }

  Declare(handshake::kPowertrainClientKind, values.powertrainSeed, "1000");
  MGenericDll generic(folder);
  Start(generic);
  DoubleArray row(Bounds{0, 1});
  row(0) = 7.0;
  row(1) = 1.0;
  DoubleArray corners(Bounds{1, 7});
  double pF = 0, pR = 0, torque = 0;
  // The brake demand is capped at the braking authority before the library sees it.
  ASSERT_TRUE(generic.CallPowertrainHook(100.0, 200.0, 5000.0, 1000.0, row, corners, pF, pR, torque));
  EXPECT_DOUBLE_EQ(corners(4), 100.0);
  EXPECT_DOUBLE_EQ(corners(5), 200.0);
  EXPECT_DOUBLE_EQ(corners(6), 300.0);
  EXPECT_DOUBLE_EQ(corners(7), 400.0);
  // Positions outside 4 to 7 keep their contents.
  EXPECT_DOUBLE_EQ(corners(1), 0.0);
  EXPECT_DOUBLE_EQ(pF, 100.0);
  EXPECT_DOUBLE_EQ(pR, 200.0);
  EXPECT_DOUBLE_EQ(torque, 8.0);
  ASSERT_TRUE(generic.CallPowertrainHook(0.0, 0.0, 500.0, 1000.0, row, corners, pF, pR, torque));
  EXPECT_DOUBLE_EQ(corners(7), 200.0);

  // A corner table without all of positions 4 to 7 is left alone.
  DoubleArray front(Bounds{4, 5});
  // A marker value: the rejected call must leave the scalar outputs alone as well as the table.
  pF = -1.0;
  EXPECT_FALSE(generic.CallPowertrainHook(1.0, 1.0, 1.0, 10.0, row, front, pF, pR, torque));
  EXPECT_EQ(front(4), 0.0);
  EXPECT_EQ(pF, -1.0);
}

TEST_F(GenericLibrary, ExtGenericAnswersAsUnusedUntilSwitchedOn) {
  MGenericDll generic(folder);
  Start(generic);
  ExtGeneric module(&generic);
  EXPECT_EQ(module.Name(), "ExtGeneric");
  EXPECT_FALSE(module.InUse());
  EXPECT_FALSE(module.DataRead("/g/a.gen"));
  EXPECT_FALSE(module.DataWrite("/g/a.gen"));
  EXPECT_TRUE(module.Filepath().IsEmpty());
  EXPECT_FALSE(module.IsDirty());
  // An unused module counts as valid and must not touch the caller's status text.
  std::string status = "untouched";
  EXPECT_TRUE(module.IsValid(status));
  EXPECT_EQ(status, "untouched");
  std::string edited = "/g/a.gen";
  module.RaiseEditDialog(edited);
  EXPECT_EQ(edited, "/g/a.gen");
  EXPECT_FALSE(module.ChassisHookAvailable());
  // No count can be negative, so a sum of zero proves that none of these functions was called: the
  // module answered by itself.
  EXPECT_EQ(Calls(2) + Calls(3) + Calls(4) + Calls(7) + Calls(8) + Calls(1), 0);

  module.SetInUse(true);
  EXPECT_TRUE(module.ChassisHookAvailable());
  EXPECT_TRUE(module.AeroHookAvailable());
  // Being in use is not enough: the chassis client offers no powertrain hook.
  EXPECT_FALSE(module.PowertrainHookAvailable());
  EXPECT_EQ(module.Filepath().StringRef(), "/fake/generic.gen");
  module.RaiseEditDialog(edited);
  EXPECT_EQ(edited, "/g/a.gen.edited");
  EXPECT_TRUE(module.DataWrite("/g/w.gen"));

  // Initialise takes the module out of use again, although the library behind it stays started.
  module.Initialise();
  EXPECT_FALSE(module.InUse());
  module.SetDescription("kept");
  EXPECT_EQ(module.Description(), "kept");
}

TEST_F(GenericLibrary, ExtGenericValidityReport) {
  MGenericDll generic(folder);
  Start(generic);
  ExtGeneric module(&generic);
  module.SetInUse(true);
  {
    // The problem is set in this inner scope so that it is gone for the check after it, which
    // expects valid data.
    EnvScope local;
    local.Set(kPrefix + "PROBLEM", "");
    std::string status;
    EXPECT_FALSE(module.IsValid(status));
    EXPECT_EQ(status, "ExtGeneric Data\r\n----------------\r\n(Problem not specified)");
  }
  std::string status;
  EXPECT_TRUE(module.IsValid(status));

  // The event wants the library, but it is not there.
  testing_support::ScratchFolder empty;
  MGenericDll missing(empty.Path());
  Start(missing);
  ExtGeneric orphan(&missing);
  // SetInUse is never called on this module; the event's query alone makes the missing library a
  // fault, and a query answering false makes the same module valid.
  orphan.SetEventUseQuery([] { return true; });
  EXPECT_FALSE(orphan.IsValid(status));
  // This line ends with a line break, while a problem text from the library is appended without
  // one.
  EXPECT_EQ(status, "ExtGeneric Data\r\n----------------\r\n* External Generic module is not available: DLL not found\r\n");
  orphan.SetEventUseQuery([] { return false; });
  EXPECT_TRUE(orphan.IsValid(status));
}

TEST_F(GenericLibrary, ExtGenericPassesErrorsOnWithItsSource) {
  MGenericDll generic(folder);
  Start(generic);
  ExtGeneric module(&generic);
  module.SetInUse(true);
  // The listener's number and description must arrive unchanged, while its source "Listener" is
  // replaced by the name of the module's method.
  module.FilepathChanged.Subscribe([](const std::string&) { platform::Raise(75, "Listener", "cannot follow"); });
  // Both reading and writing announce the path, so the one listener makes both calls fail. The
  // lambdas hold module by reference and run within the loop, while it is still alive.
  for (const auto& [name, call] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
           {"ExtGeneric.DataRead", [&] { module.DataRead("/g/a.gen"); }},
           {"ExtGeneric.DataWrite", [&] { module.DataWrite("/g/a.gen"); }}}) {
    const platform::Error e = RaisedBy(call);
    EXPECT_EQ(e.Number(), 75);
    EXPECT_EQ(e.Description(), "cannot follow");
    EXPECT_EQ(e.Source(), name);
  }
}

}  // namespace
