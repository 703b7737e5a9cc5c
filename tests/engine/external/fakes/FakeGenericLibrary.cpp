// A fake external generic library (ExtGeneric) for the bridge tests. It answers Init by the protocol
// and every Call whose client identifier matches its own reckoning; a call from any other client is
// refused with -666. Environment variables VELMORA_FAKE_EXTGENERIC_... shape it:
//   INIT=0            Init answers false
//   KIND              the client kind code it declares
//   CAPS              capability flags 1 to 4 as four characters '0' or '1' (default "0000")
//   CHALLENGE         its challenge text (default "generic°challenge", with a Windows-1252 byte)
//   POLYNOMIAL, SEED  the handshake values it expects the engine to use
//   IDENT             its identifier (code 5); IDENT_NOT_TEXT=1 answers 0 without a text
//   ACCEPT            '|'-separated identifiers code 6 accepts (unset: every one)
//   RESULT_<code>     the result code it answers for a function or hook code
//   FILEPATH          the answer of code 4; EDITED the path code 1 answers (default: path + ".edited")
//   DIRTY=1           code 7 answers 1
//   PROBLEM           code 8 answers 1 with this text; PROBLEM_NOT_TEXT=1 puts a double there instead
//   DUMP              the answer of code 9
//   HOOK_NOT_DOUBLE   a hook code whose last output it leaves as a 16-bit integer
// Test-only exports (FakeGeneric...) tell a test what the library saw.
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>

#include "FakeSupport.h"

#define FAKE_ENV "VELMORA_FAKE_EXTGENERIC_"

namespace {

std::string gChallengeOut;
std::string gHostText;
std::map<int32_t, int> gCalls;
XmResultsStateCallback gResultsState = nullptr;
XmEventCallback gCurrentEvent = nullptr;
int32_t gLastClient = 0;
std::string gLastText;
double gLastTableSum = 0.0;
int32_t gLastTableRank = 0;

uint32_t ExpectedClient() {
  return fake::Checksum(gChallengeOut, fake::EnvNumber(FAKE_ENV, "SEED", 0), fake::EnvNumber(FAKE_ENV, "POLYNOMIAL", 0));
}

[[maybe_unused]] XmVariant& At(XmVariantArray* args, int32_t i) { return args->items[i - args->lower]; }

[[maybe_unused]] void PutDouble(XmVariantArray* args, int32_t i, double value) {
  XmVariant& item = At(args, i);
  if (item.type == XM_TEXT) std::free(item.value.text);
  item.type = XM_DOUBLE;
  item.value.dbl = value;
}

[[maybe_unused]] void PutText(XmVariantArray* args, int32_t i, const std::string& text) {
  XmVariant& item = At(args, i);
  if (item.type == XM_TEXT) std::free(item.value.text);
  item.type = XM_TEXT;
  item.value.text = fake::NewText(text);
}

[[maybe_unused]] double NumberAt(XmVariantArray* args, int32_t i) {
  const XmVariant& item = At(args, i);
  switch (item.type) {
    case XM_DOUBLE:
      return item.value.dbl;
    case XM_INT32:
      return item.value.i32;
    case XM_INT16:
      return item.value.i16;
    case XM_DOUBLE_TABLE:
      return fake::TableSum(item.value.table);
    default:
      return 0.0;
  }
}

/// Notes what element 1 carried in: its text, or the rank and sum of its table.
[[maybe_unused]] void Record(XmVariantArray* args) {
  if (args->count < 2) return;
  const XmVariant& item = At(args, 1);
  if (item.type == XM_TEXT) gLastText = fake::TextOf(item.value.text);
  if (item.type == XM_DOUBLE_TABLE) {
    gLastTableRank = item.value.table->rank;
    gLastTableSum = fake::TableSum(item.value.table);
  }
}

/// Puts the hook's outputs 1 to `last`, leaving the last a 16-bit integer when so configured.
[[maybe_unused]] void PutOutputs(XmVariantArray* args, int32_t code, const double* values, int32_t last) {
  for (int32_t i = 1; i <= last; ++i) PutDouble(args, i, values[i - 1]);
  if (fake::Env(FAKE_ENV, "HOOK_NOT_DOUBLE") == std::to_string(code)) {
    At(args, last).type = XM_INT16;
    At(args, last).value.i16 = 0;
  }
}

}  // namespace

extern "C" {

int16_t Init(XmText* challenge, int32_t* clientKind, int16_t* capabilities, const char* hostIdentity,
             XmResultsStateCallback resultsState, XmEventCallback currentEvent, int32_t reserved) {
  (void)reserved;
  // Every start-up begins a new session of records.
  gCalls.clear();
  gLastText.clear();
  gLastTableRank = 0;
  gLastTableSum = 0.0;
  gHostText = fake::TextOf(hostIdentity);
  gResultsState = resultsState;
  gCurrentEvent = currentEvent;
  if (!fake::TextOf(*challenge).empty()) return XM_FALSE;  // the protocol hands in an empty challenge
  gChallengeOut = fake::Env(FAKE_ENV, "CHALLENGE", "generic\xB0" "challenge");
  fake::ReplaceText(challenge, gChallengeOut);
  *clientKind = static_cast<int32_t>(fake::EnvNumber(FAKE_ENV, "KIND", 0));
  const std::string caps = fake::Env(FAKE_ENV, "CAPS", "0000");
  for (std::size_t i = 0; i < 4; ++i) capabilities[i] = i < caps.size() && caps[i] == '1' ? XM_TRUE : XM_FALSE;
  return fake::Env(FAKE_ENV, "INIT") == "0" ? XM_FALSE : XM_TRUE;
}

#if !defined(FAKE_OMIT_CALL)
int32_t Call(int32_t client, XmVariantArray* args) {
  const int32_t code = At(args, 0).value.i32;
  ++gCalls[code];
  gLastClient = client;
  Record(args);
  if (static_cast<uint32_t>(client) != ExpectedClient()) return -666;
  int32_t natural = 0;
  switch (code) {
    case 1:
      PutText(args, 1, fake::Env(FAKE_ENV, "EDITED", gLastText + ".edited"));
      break;
    case 4:
      PutText(args, 1, fake::Env(FAKE_ENV, "FILEPATH", "/fake/generic.gen"));
      break;
    case 5:
      if (fake::Env(FAKE_ENV, "IDENT_NOT_TEXT") == "1") PutDouble(args, 1, 5.0);
      else PutText(args, 1, fake::Env(FAKE_ENV, "IDENT", "ExtGeneric fake 1.0"));
      break;
    case 6:
      if (!fake::InList(FAKE_ENV, "ACCEPT", gLastText)) natural = 1;
      break;
    case 7:
      natural = fake::Env(FAKE_ENV, "DIRTY") == "1" ? 1 : 0;
      break;
    case 8:
      if (!fake::HasEnv(FAKE_ENV, "PROBLEM")) break;
      if (fake::Env(FAKE_ENV, "PROBLEM_NOT_TEXT") == "1") PutDouble(args, 1, 8.0);
      else PutText(args, 1, fake::Env(FAKE_ENV, "PROBLEM"));
      natural = 1;
      break;
    case 9:
      PutText(args, 1, fake::Env(FAKE_ENV, "DUMP", "generic dump"));
      break;
    case 401: {
      const double out[] = {NumberAt(args, 1) * 2.0, NumberAt(args, 2) * 3.0};
      PutOutputs(args, code, out, 2);
      break;
    }
    case 501: {
      const double sum = NumberAt(args, 1);
      const double out[] = {sum + 1, sum + 2, sum + 3, sum + 4, sum + 5, sum + 6};
      PutOutputs(args, code, out, 6);
      break;
    }
    case 502: {
      const double sum = NumberAt(args, 1);
      const double out[] = {sum, sum * 2.0, sum * 3.0};
      PutOutputs(args, code, out, 3);
      break;
    }
    case 503:
    case 504: {
      const double out[] = {NumberAt(args, 1) * 1000.0 + NumberAt(args, 2) + NumberAt(args, 3) + NumberAt(args, 4) +
                            NumberAt(args, 5)};
      PutOutputs(args, code, out, 1);
      break;
    }
    case 601: {
      const double demand = NumberAt(args, 3);
      const double out[] = {demand * 0.1, demand * 0.2, demand * 0.3, demand * 0.4,
                            NumberAt(args, 1), NumberAt(args, 2), NumberAt(args, 4)};
      PutOutputs(args, code, out, 7);
      break;
    }
    default:
      break;
  }
  const std::string resultKey = "RESULT_" + std::to_string(code);
  if (!fake::HasEnv(FAKE_ENV, resultKey.c_str())) return natural;
  return static_cast<int32_t>(fake::EnvNumber(FAKE_ENV, resultKey.c_str(), 0));
}
#endif

// --- test-only exports --------------------------------------------------------------------------

/// How often Call was asked a code.
int32_t FakeGenericCallCount(int32_t code) { return gCalls[code]; }
/// The client identifier of the last Call.
int32_t FakeGenericLastClient(void) { return gLastClient; }
/// The client identifier the handshake gives, by this library's own reckoning.
int32_t FakeGenericExpectedClient(void) { return static_cast<int32_t>(ExpectedClient()); }
/// The host text Init received.
const char* FakeGenericHostText(void) { return gHostText.c_str(); }
/// The text element 1 carried into the last Call that had one.
const char* FakeGenericLastText(void) { return gLastText.c_str(); }
/// The rank and element sum of the last table element 1 carried in.
int32_t FakeGenericLastTableRank(void) { return gLastTableRank; }
double FakeGenericLastTableSum(void) { return gLastTableSum; }
/// What the event callback answers.
void* FakeGenericCurrentEvent(void) { return gCurrentEvent != nullptr ? gCurrentEvent() : nullptr; }
/// Calls the results-state callback Init received with a row of `count` elements from `lower`.
void FakeGenericCallResultsState(int32_t index, int32_t offset, int32_t lower, int32_t count, double* out,
                                 int32_t* errorNumber) {
  fake::CallResultsState(gResultsState, index, offset, lower, count, out, errorNumber);
}

}  // extern "C"

static_assert(std::is_same_v<decltype(Init), XgInitFn>);
#if !defined(FAKE_OMIT_CALL)
static_assert(std::is_same_v<decltype(Call), XgCallFn>);
#endif
