// A fake external model library for the bridge tests: XMAero2, XMEngine2 or XMTyre2 by its build
// definition. It answers the start-up handshake by the protocol and checks the client identifier of
// every later call. Environment variables VELMORA_FAKE_<NAME>_... shape it:
//   INIT=0            Init answers false
//   CHALLENGE         appended to the challenge it receives (default "[<name>°]", with a Windows-1252 byte)
//   POLYNOMIAL, SEED  the handshake values it expects the engine to use
//   IDENT             its identifier text
//   ACCEPT            '|'-separated identifiers GetIsCompatible accepts (unset: every one)
//   REWRITE           the text an accepted identifier is rewritten to
//   PROBLEM           the problem list GetIsValid reports (unset: valid)
//   EDIT              how RaiseEditDialog changes the path: "inplace:<n>" writes a path of n characters into
//                     the text it was given, "fill:<n>" n bytes without a terminator; unset: ".edited" appended
// Test-only exports (Fake...) tell a test what the library saw.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>

#include "FakeSupport.h"

#if defined(FAKE_AERO)
#define FAKE_NAME "XMAero2"
#define FAKE_ENV "VELMORA_FAKE_XMAERO2_"
#elif defined(FAKE_ENGINE)
#define FAKE_NAME "XMEngine2"
#define FAKE_ENV "VELMORA_FAKE_XMENGINE2_"
#elif defined(FAKE_TYRE)
#define FAKE_NAME "XMTyre2"
#define FAKE_ENV "VELMORA_FAKE_XMTYRE2_"
#else
#error "define FAKE_AERO, FAKE_ENGINE or FAKE_TYRE"
#endif

namespace {

std::string gChallengeIn;
std::string gChallengeOut;
std::string gQueries;
std::map<std::string, int> gCalls;
XmResultsStateCallback gResultsState = nullptr;
int32_t gLastClient = 0;
int32_t gReserved = -1;
std::map<int32_t, std::string> gPaths;
std::map<int32_t, std::string> gStates;
std::map<int32_t, bool> gDirty;
int32_t gEditPosition = -1;
std::string gEditPath;
double gRunCompleteSum = 0.0;
int32_t gRunCompleteRank = 0;

uint32_t ExpectedClient() {
  return fake::Checksum(gChallengeOut, fake::EnvNumber(FAKE_ENV, "SEED", 0), fake::EnvNumber(FAKE_ENV, "POLYNOMIAL", 0));
}

/// Counts the call and checks that the client identifier is the one the handshake gives.
bool Known(const char* function, int32_t client) {
  ++gCalls[function];
  gLastClient = client;
  return static_cast<uint32_t>(client) == ExpectedClient();
}

}  // namespace

extern "C" {

// --- handshake and end of run -------------------------------------------------------------------

int16_t Init(XmText* challenge, XmResultsStateCallback resultsState, int32_t reserved) {
  // Every start-up begins a new session of records.
  gCalls.clear();
  gQueries.clear();
  gPaths.clear();
  gStates.clear();
  gDirty.clear();
  gEditPosition = -1;
  ++gCalls["Init"];
  gChallengeIn = fake::TextOf(*challenge);
  gResultsState = resultsState;
  gReserved = reserved;
  if (fake::Env(FAKE_ENV, "INIT") == "0") return XM_FALSE;
  gChallengeOut = gChallengeIn + fake::Env(FAKE_ENV, "CHALLENGE", std::string("[") + FAKE_NAME + "\xB0]");
  fake::ReplaceText(challenge, gChallengeOut);
  return XM_TRUE;
}

XmText GetIdent(int32_t client) {
  if (!Known("GetIdent", client)) return fake::NewText("unknown client");
  return fake::NewText(fake::Env(FAKE_ENV, "IDENT", std::string(FAKE_NAME) + " fake 1.0"));
}

#if !defined(FAKE_OMIT_GETISCOMPATIBLE)
int16_t GetIsCompatible(int32_t client, XmText* identifier) {
  const std::string asked = fake::TextOf(*identifier);
  gQueries += (gQueries.empty() ? "" : "|") + asked;
  if (!Known("GetIsCompatible", client) || !fake::InList(FAKE_ENV, "ACCEPT", asked)) return XM_FALSE;
  if (fake::HasEnv(FAKE_ENV, "REWRITE")) fake::ReplaceText(identifier, fake::Env(FAKE_ENV, "REWRITE"));
  return XM_TRUE;
}
#endif

int16_t RunComplete(int32_t client, XmDoubleTable* results) {
  if (!Known("RunComplete", client)) return XM_FALSE;
  gRunCompleteRank = results->rank;
  gRunCompleteSum = fake::TableSum(results);
  return XM_TRUE;
}

int32_t InitEnvironment(int32_t client, double humidity, double pressure, double temperature, double windSpeed,
                        double windDirection) {
  if (!Known("InitEnvironment", client)) return -1;
  return static_cast<int32_t>(humidity + pressure + temperature + windSpeed + windDirection);
}

#if !defined(FAKE_OMIT_EDIT)
int16_t RaiseEditDialog(int32_t client, XmText* filePath) {
  if (!Known("RaiseEditDialog", client)) return XM_FALSE;
  gEditPath = fake::TextOf(*filePath);
  const std::string mode = fake::Env(FAKE_ENV, "EDIT");
  if (mode.rfind("inplace:", 0) == 0) {
    // Writes a path of n characters into the text it was given, trusting it to have room for a path.
    const std::size_t n = std::strtoul(mode.c_str() + 8, nullptr, 10);
    std::memset(*filePath, 'p', n);
    (*filePath)[0] = '/';
    (*filePath)[n] = '\0';
  } else if (mode.rfind("fill:", 0) == 0) {
    // Fills n bytes of the text without a terminator.
    const std::size_t n = std::strtoul(mode.c_str() + 5, nullptr, 10);
    std::memset(*filePath, 'f', n);
  } else {
    fake::ReplaceText(filePath, fake::TextOf(*filePath) + ".edited");
  }
  return XM_TRUE;
}
#endif

// --- model data ---------------------------------------------------------------------------------

#if defined(FAKE_AERO) || defined(FAKE_ENGINE)

int16_t DataRead(int32_t client, const char* filePath) {
  if (!Known("DataRead", client)) return XM_FALSE;
  gPaths[0] = fake::TextOf(filePath);
  return XM_TRUE;
}

int16_t DataWrite(int32_t client, const char* filePath) {
  if (!Known("DataWrite", client)) return XM_FALSE;
  gPaths[0] = fake::TextOf(filePath);
  gDirty[0] = false;
  return XM_TRUE;
}

XmText GetFilepath(int32_t client) { return Known("GetFilepath", client) ? fake::NewText(gPaths[0]) : nullptr; }

int16_t GetIsDirty(int32_t client) { return Known("GetIsDirty", client) && gDirty[0] ? XM_TRUE : XM_FALSE; }

int16_t GetIsValid(int32_t client, XmText* status) {
  if (!Known("GetIsValid", client)) return XM_FALSE;
  if (!fake::HasEnv(FAKE_ENV, "PROBLEM")) return XM_TRUE;
  fake::ReplaceText(status, fake::Env(FAKE_ENV, "PROBLEM"));
  return XM_FALSE;
}

XmText GetState(int32_t client) {
  return Known("GetState", client) ? fake::NewText("state of " + gPaths[0] + " at 25\xB0" "C") : nullptr;
}

#endif

#if defined(FAKE_AERO)

int16_t FindAeroCoeffs(int32_t client, XmDoubleTable* input, double* czf, double* czr, double* cx) {
  if (!Known("FindAeroCoeffs", client)) return XM_FALSE;
  *czf = fake::TableSum(input);
  *czr = input->count[0];
  *cx = input->lower[0];
  if (input->rank > 0 && input->data != nullptr) input->data[0] = -1.0;  // written back through the reference
  return XM_TRUE;
}

double GetDensity(int32_t client) { return Known("GetDensity", client) ? 1.225 : -1.0; }

#endif

#if defined(FAKE_ENGINE)

double FindEngineTorque(int32_t client, XmDoubleTable* stateVector, double rpm, double throttle, int16_t* revLimiter) {
  if (!Known("FindEngineTorque", client)) return -1.0;
  if (rpm > 9000.0) *revLimiter = XM_TRUE;
  return rpm * throttle / 100.0 + fake::TableSum(stateVector);
}

double FindEngineThrottle(int32_t client, XmDoubleTable* stateVector, double rpm, double torque) {
  if (!Known("FindEngineThrottle", client)) return -1.0;
  return torque / (rpm / 100.0) + fake::TableSum(stateVector);
}

double GetAirboxEfficiency(int32_t client) { return Known("GetAirboxEfficiency", client) ? 0.95 : -1.0; }
double GetInertiaEngine(int32_t client) { return Known("GetInertiaEngine", client) ? 0.12 : -1.0; }
int32_t GetMaxPowerRpm(int32_t client) { return Known("GetMaxPowerRpm", client) ? 8500 : -1; }
int32_t GetMaxRpm(int32_t client) { return Known("GetMaxRpm", client) ? 9000 : -1; }
int32_t GetMinRpm(int32_t client) { return Known("GetMinRpm", client) ? 1000 : -1; }
double GetOutputModifier(int32_t client) { return Known("GetOutputModifier", client) ? 1.05 : -1.0; }

#endif

#if defined(FAKE_TYRE)

int16_t DataRead(int32_t client, int32_t slot, const char* filePath) {
  if (!Known("DataRead", client)) return XM_FALSE;
  gPaths[slot] = fake::TextOf(filePath);
  return XM_TRUE;
}

int16_t DataWrite(int32_t client, int32_t slot, const char* filePath) {
  if (!Known("DataWrite", client)) return XM_FALSE;
  gPaths[slot] = fake::TextOf(filePath);
  gDirty[slot] = false;
  return XM_TRUE;
}

XmText GetFilepath(int32_t client, int32_t slot) {
  return Known("GetFilepath", client) ? fake::NewText(gPaths[slot]) : nullptr;
}

int16_t GetIsDirty(int32_t client, int32_t slot) {
  return Known("GetIsDirty", client) && gDirty[slot] ? XM_TRUE : XM_FALSE;
}

int16_t GetIsValid(int32_t client, int32_t slot, XmText* status) {
  if (!Known("GetIsValid", client)) return XM_FALSE;
  if (!fake::HasEnv(FAKE_ENV, "PROBLEM")) return XM_TRUE;
  fake::ReplaceText(status, fake::Env(FAKE_ENV, "PROBLEM") + " (slot " + std::to_string(slot) + ")");
  return XM_FALSE;
}

XmText GetState(int32_t client, int32_t slot) {
  if (!Known("GetState", client) || gStates[slot].empty()) return nullptr;
  return fake::NewText(gStates[slot]);
}

void LetState(int32_t client, int32_t slot, const char* state) {
  if (!Known("LetState", client)) return;
  gStates[slot] = fake::TextOf(state);
  gDirty[slot] = true;
}

double FindAligningTorque(int32_t client, int32_t slot, double slipAngle, double load, double camber,
                          XmDoubleTable* stateVector) {
  if (!Known("FindAligningTorque", client)) return -1.0;
  return slipAngle * load / 1000.0 + camber + slot + fake::TableSum(stateVector);
}

int32_t FindLatLongMaxForces(int32_t client, int32_t slot, double slipAngle, double load, double camber,
                             XmDoubleTable* stateVector, double* lateralForce, double* longitudinalForce) {
  if (!Known("FindLatLongMaxForces", client)) return -1;
  *lateralForce = load * 1.5 + slipAngle + camber + fake::TableSum(stateVector);
  *longitudinalForce = load * 1.2 + slot;
  return 1;
}

double FindLoadedRadius(int32_t client, int32_t slot, double speed, double load, XmDoubleTable* stateVector) {
  if (!Known("FindLoadedRadius", client)) return -1.0;
  return 300.0 - load / 200.0 + speed / 100.0 + slot + fake::TableSum(stateVector);
}

double FindLoadedRadiusEx(int32_t client, int32_t slot, double speed, double load, double camber,
                          XmDoubleTable* stateVector) {
  if (!Known("FindLoadedRadiusEx", client)) return -1.0;
  return 300.0 - load / 200.0 + speed / 100.0 + camber + slot + fake::TableSum(stateVector);
}

double FindNormalForce(int32_t client, int32_t slot, double speed, double deflection, XmDoubleTable* stateVector) {
  if (!Known("FindNormalForce", client)) return -1.0;
  return deflection * 200.0 + speed + slot + fake::TableSum(stateVector);
}

double FindNormalLoadEx(int32_t client, int32_t slot, double speed, double deflection, double camber,
                        XmDoubleTable* stateVector) {
  if (!Known("FindNormalLoadEx", client)) return -1.0;
  return deflection * 200.0 + speed + camber + slot + fake::TableSum(stateVector);
}

double FindRollingRadius(int32_t client, int32_t slot, double speed, double load, double camber,
                         XmDoubleTable* stateVector) {
  if (!Known("FindRollingRadius", client)) return -1.0;
  return 305.0 + speed / 100.0 - load / 1000.0 + camber + slot + fake::TableSum(stateVector);
}

double FindRollingResistance(int32_t client, int32_t slot, double speed, double load, double camber,
                             XmDoubleTable* stateVector) {
  if (!Known("FindRollingResistance", client)) return -1.0;
  return load * 0.015 + speed + camber + slot + fake::TableSum(stateVector);
}

double GetRollingRadius(int32_t client, int32_t slot) { return Known("GetRollingRadius", client) ? 305.0 + slot : -1.0; }
double GetSlipAngleMax(int32_t client, int32_t slot) { return Known("GetSlipAngleMax", client) ? 8.5 + slot : -1.0; }

#if !defined(FAKE_OMIT_EDIT)
int16_t RaiseComponentEditDialog(int32_t client, int32_t position) {
  if (!Known("RaiseComponentEditDialog", client)) return XM_FALSE;
  gEditPosition = position;
  return XM_TRUE;
}
#endif

#endif

// --- test-only exports --------------------------------------------------------------------------

/// The challenge text Init received.
const char* FakeChallengeIn(void) { return gChallengeIn.c_str(); }
/// The client identifier the handshake gives, by this library's own reckoning.
int32_t FakeExpectedClient(void) { return static_cast<int32_t>(ExpectedClient()); }
/// The client identifier of the last call.
int32_t FakeLastClient(void) { return gLastClient; }
/// The reserved argument Init received.
int32_t FakeReserved(void) { return gReserved; }
/// How often a function was called.
int32_t FakeCallCount(const char* function) { return gCalls[function]; }
/// The identifiers GetIsCompatible was asked, in order, '|'-separated.
const char* FakeCompatibleQueries(void) { return gQueries.c_str(); }
/// The rank and element sum of the table RunComplete received.
int32_t FakeRunCompleteRank(void) { return gRunCompleteRank; }
double FakeRunCompleteSum(void) { return gRunCompleteSum; }
/// The path RaiseEditDialog received last.
const char* FakeEditPath(void) { return gEditPath.c_str(); }
/// The corner position RaiseComponentEditDialog received (-1 before).
int32_t FakeEditPosition(void) { return gEditPosition; }
/// Calls the results-state callback Init received with a row of `count` elements from `lower`.
void FakeCallResultsState(int32_t index, int32_t offset, int32_t lower, int32_t count, double* out,
                          int32_t* errorNumber) {
  fake::CallResultsState(gResultsState, index, offset, lower, count, out, errorNumber);
}

}  // extern "C"

// The exports must have exactly the types of the protocol.
static_assert(std::is_same_v<decltype(Init), XmInitFn>);
static_assert(std::is_same_v<decltype(GetIdent), XmGetIdentFn>);
static_assert(std::is_same_v<decltype(RunComplete), XmRunCompleteFn>);
static_assert(std::is_same_v<decltype(InitEnvironment), XmInitEnvironmentFn>);
#if !defined(FAKE_OMIT_EDIT)
static_assert(std::is_same_v<decltype(RaiseEditDialog), XmRaiseEditDialogFn>);
#endif
#if !defined(FAKE_OMIT_GETISCOMPATIBLE)
static_assert(std::is_same_v<decltype(GetIsCompatible), XmGetIsCompatibleFn>);
#endif
#if defined(FAKE_AERO) || defined(FAKE_ENGINE)
static_assert(std::is_same_v<decltype(DataRead), XmDataFileFn>);
static_assert(std::is_same_v<decltype(DataWrite), XmDataFileFn>);
static_assert(std::is_same_v<decltype(GetFilepath), XmGetTextFn>);
static_assert(std::is_same_v<decltype(GetIsDirty), XmGetFlagFn>);
static_assert(std::is_same_v<decltype(GetIsValid), XmGetIsValidFn>);
static_assert(std::is_same_v<decltype(GetState), XmGetTextFn>);
#endif
#if defined(FAKE_AERO)
static_assert(std::is_same_v<decltype(FindAeroCoeffs), XmFindAeroCoeffsFn>);
static_assert(std::is_same_v<decltype(GetDensity), XmGetDoubleFn>);
#endif
#if defined(FAKE_ENGINE)
static_assert(std::is_same_v<decltype(FindEngineTorque), XmFindEngineTorqueFn>);
static_assert(std::is_same_v<decltype(FindEngineThrottle), XmFindEngineThrottleFn>);
static_assert(std::is_same_v<decltype(GetMaxRpm), XmGetLongFn>);
static_assert(std::is_same_v<decltype(GetInertiaEngine), XmGetDoubleFn>);
#endif
#if defined(FAKE_TYRE)
static_assert(std::is_same_v<decltype(DataRead), XmSlotDataFileFn>);
static_assert(std::is_same_v<decltype(GetState), XmSlotGetTextFn>);
static_assert(std::is_same_v<decltype(LetState), XmSlotLetStateFn>);
static_assert(std::is_same_v<decltype(GetIsValid), XmSlotGetIsValidFn>);
static_assert(std::is_same_v<decltype(FindAligningTorque), XmTyreQueryFn>);
static_assert(std::is_same_v<decltype(FindLoadedRadius), XmTyreQueryNoCamberFn>);
static_assert(std::is_same_v<decltype(FindLatLongMaxForces), XmFindLatLongMaxForcesFn>);
static_assert(std::is_same_v<decltype(GetSlipAngleMax), XmSlotGetDoubleFn>);
#if !defined(FAKE_OMIT_EDIT)
static_assert(std::is_same_v<decltype(RaiseComponentEditDialog), XmRaiseComponentEditDialogFn>);
#endif
#endif
