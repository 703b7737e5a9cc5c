// MGenericDll: start-up, flags, the Call protocol, the numbered functions and the model hooks of the
// external generic library.
#include "external/MGenericDll.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/EngineErrors.h"
#include "platform/CodePage.h"
#include "platform/Error.h"

namespace velmora {

namespace {

// Drives the external generic library through one exported call whose argument array carries the
// function code in and the answers out. Start-up runs the library's Init, derives the client
// identifier from its challenge and switches on the flags that gate later calls. The numbered
// functions and the model hooks each fill an argument array and pass through CallGeneric, which
// clears the flag it was given when the library refuses or the call throws. Only another
// InitGeneric sets a cleared flag again. The hooks turn every failure into false, so their callers
// need no error handling.
constexpr const char* kGenericInterfaceIdent = "INTERFACE_IDENT EXTGENERIC 1.0";

// Each code is sent as element 0 of the array and is also the index into functionFlags_, which has
// 12 slots with slot 0 unused. A twelfth function therefore needs a larger array and a wider range
// in FunctionFlag.
constexpr int32_t kCodeEditDialog = 1;
constexpr int32_t kCodeDataRead = 2;
constexpr int32_t kCodeDataWrite = 3;
constexpr int32_t kCodeFilepath = 4;
constexpr int32_t kCodeIdent = 5;
constexpr int32_t kCodeCompatible = 6;
constexpr int32_t kCodeDirty = 7;
constexpr int32_t kCodeValid = 8;
constexpr int32_t kCodeDump = 9;
constexpr int32_t kCodeRunStart = 10;
constexpr int32_t kCodeRunComplete = 11;

/// The text answer of functions 4 and 9: element 1 when the library answered 0 with a text, else "".
std::string TextAnswer(int32_t result, const GenericCallArgs& args) {
  // The type is tested as well as the result, because the library may have replaced element 1 with
  // another kind of value, and Text would then raise.
  return result == 0 && args.IsText(1) ? args.Text(1) : std::string();
}

}  // namespace

// --- GenericCallArgs ------------------------------------------------------------------------------

GenericCallArgs::GenericCallArgs(int32_t code, int32_t count) {
  // The check comes before any element is touched, since the storage is a fixed array of
  // kMaxElements and element 0 must exist for the code.
  if (count < 1 || count > kMaxElements) platform::RaiseSubscriptOutOfRange();
  count_ = count;
  array_.lower = 0;
  array_.count = count;
  // The array points into this object's own storage, which is why copying is deleted: a copy would
  // point at the elements of the source.
  array_.items = items_.data();
  SetInt32(0, code);
}

GenericCallArgs::~GenericCallArgs() {
  // The loop runs over count_, not array_.count, because the library receives array_ and could
  // alter it. Clearing every element also frees the texts the library left as answers.
  for (int32_t i = 0; i < count_; ++i) Clear(i);
}

XmVariant& GenericCallArgs::Item(int32_t i) {
  if (i < 0 || i >= count_) platform::RaiseSubscriptOutOfRange();
  return items_[static_cast<std::size_t>(i)];
}

const XmVariant& GenericCallArgs::Item(int32_t i) const {
  if (i < 0 || i >= count_) platform::RaiseSubscriptOutOfRange();
  return items_[static_cast<std::size_t>(i)];
}

// Frees with free() because texts on both sides of the interface come from malloc; a null text is
// harmless there. Tables are not freed, as they only view the caller's data. The index is not
// checked, so the setters call Item first. The element ends as XM_EMPTY.
void GenericCallArgs::Clear(int32_t i) noexcept {
  XmVariant& item = items_[static_cast<std::size_t>(i)];
  if (item.type == XM_TEXT) std::free(item.value.text);
  item = XmVariant{};
}

void GenericCallArgs::SetDouble(int32_t i, double value) {
  XmVariant& item = Item(i);
  Clear(i);
  item.type = XM_DOUBLE;
  item.value.dbl = value;
}

void GenericCallArgs::SetInt16(int32_t i, int16_t value) {
  XmVariant& item = Item(i);
  Clear(i);
  item.type = XM_INT16;
  item.value.i16 = value;
}

void GenericCallArgs::SetInt32(int32_t i, int32_t value) {
  XmVariant& item = Item(i);
  Clear(i);
  item.type = XM_INT32;
  item.value.i32 = value;
}

void GenericCallArgs::SetText(int32_t i, std::string_view utf8) {
  XmVariant& item = Item(i);
  // The new text is made before the old one is released, so if making it throws, the element still
  // holds its former value.
  XmText text = xm::MakeText(utf8);
  Clear(i);
  item.type = XM_TEXT;
  item.value.text = text;
}

void GenericCallArgs::SetTable(int32_t i, platform::DoubleArray& table) {
  XmVariant& item = Item(i);
  Clear(i);
  // The table descriptor is kept in the slot of the same index, so the pointer in the element
  // stays valid as long as this object lives. Its data still belongs to the caller's table.
  tables_[static_cast<std::size_t>(i)] = xm::TableView(table);
  item.type = XM_DOUBLE_TABLE;
  item.value.table = &tables_[static_cast<std::size_t>(i)];
}

int32_t GenericCallArgs::Type(int32_t i) const { return Item(i).type; }

double GenericCallArgs::Double(int32_t i) const {
  const XmVariant& item = Item(i);
  if (item.type != XM_DOUBLE) platform::Raise(platform::err::kTypeMismatch, "GenericCallArgs.Double");
  return item.value.dbl;
}

std::string GenericCallArgs::Text(int32_t i) const {
  const XmVariant& item = Item(i);
  if (item.type != XM_TEXT) platform::Raise(platform::err::kTypeMismatch, "GenericCallArgs.Text");
  return xm::ReadText(item.value.text);
}

// --- MGenericDll: start-up and the call -----------------------------------------------------------

MGenericDll::MGenericDll(std::string folder) : file_("ExtGeneric", std::move(folder)) {}

std::string MGenericDll::StateName(int32_t state) {
  switch (state) {
    case kGenericStateAvailable:
      return "Initialised and available";
    case kGenericStateNotInitialised:
      return "Not yet initialised";
    case kGenericStateNotFound:
      return "DLL not found";
    case kGenericStateInitFailed:
      return "Initialisation failed";
    case kGenericStateUnknownClient:
      return "Unknown Client ID";
    case kGenericStateIncompatible:
      return "Incompatible with current interface";
    default:
      return "Unknown";
  }
}

bool MGenericDll::FunctionFlag(int32_t code) const noexcept {
  return code >= 1 && code <= 11 && functionFlags_[static_cast<std::size_t>(code)];
}

bool MGenericDll::CapabilityFlag(int32_t index) const noexcept {
  return index >= 1 && index <= 4 && capabilityFlags_[static_cast<std::size_t>(index)];
}

// Returns the flag's address rather than its value, so that CallGeneric can clear it in place. An
// unknown code gives null, which HookFlag and CallHook test before use.
bool* MGenericDll::HookFlagRef(int32_t code) noexcept {
  switch (code) {
    case kHookCentreSpring:
      return &hookFlags_[0];
    case kHookChassis:
      return &hookFlags_[1];
    case kHookAero:
      return &hookFlags_[2];
    case kHookAntiRollBar:
      return &hookFlags_[3];
    case kHookRollingResistance:
      return &hookFlags_[4];
    case kHookPowertrain:
      return &hookFlags_[5];
    default:
      return nullptr;
  }
}

bool MGenericDll::HookFlag(int32_t code) const noexcept {
  const bool* flag = const_cast<MGenericDll*>(this)->HookFlagRef(code);
  return flag != nullptr && *flag;
}

bool MGenericDll::InitGeneric(const std::string& hostText, XmResultsStateCallback resultsState,
                              XmEventCallback currentEvent, int32_t reserved) {
  // Everything is cleared first, so each early return below leaves all function and hook flags off
  // and the client identifier at 0.
  state_ = kGenericStateNotInitialised;
  functionFlags_.fill(false);
  capabilityFlags_.fill(false);
  hookFlags_.fill(false);
  clientKind_ = eGenericClientNone;
  clientIdentifier_ = 0;

  std::string challenge;
  // Kind and capabilities start at zero, so a library that fills in nothing is treated as an
  // unknown client without capabilities.
  int32_t kind = 0;
  int16_t capabilities[4] = {0, 0, 0, 0};
  bool started = false;
  // Anything thrown while binding or running Init ends in the not-found state. The converted host
  // text is a local, so its pointer is good only during the call.
  try {
    file_.Retry();
    XgInitFn* fn = init_.Get(file_);
    xm::TextArgument challengeText("");
    const std::string host = platform::Utf8ToCp1252(hostText);
    started = xm::IsTrue(fn(challengeText.Ref(), &kind, capabilities, host.c_str(), resultsState, currentEvent, reserved));
    challenge = challengeText.Value();
  } catch (...) {
    state_ = kGenericStateNotFound;
    return false;
  }
  // The library's four flags are indexed from 0, ours from 1, and any non-zero value counts as
  // true. They are recorded even when Init then reports failure.
  for (std::size_t i = 0; i < 4; ++i) capabilityFlags_[i + 1] = capabilities[i] != 0;
  if (!started) {
    state_ = kGenericStateInitFailed;
    return false;
  }

  // The seed depends on the client kind, so the kind must be recognised before the identifier can
  // be computed. An unknown kind returns here with no flag switched on.
  uint32_t seed = 0;
  switch (kind) {
    case eGenericClientCentreSpring:
      seed = values_.centreSpringSeed;
      break;
    case eGenericClientChassis:
      seed = values_.chassisSeed;
      break;
    case eGenericClientPowertrain:
      seed = values_.powertrainSeed;
      break;
    default:
      state_ = kGenericStateUnknownClient;
      return false;
  }
  crc_.BuildCRCTable(values_.polynomial);
  // The identifier is the checksum of the library's challenge text under that seed. It must be set
  // before the first Call, which passes it as its first argument.
  clientIdentifier_ = static_cast<int32_t>(crc_.ComputeCRC(challenge, seed));
  clientKind_ = static_cast<EGenericClientKind>(kind);
  std::fill(functionFlags_.begin() + 1, functionFlags_.end(), true);
  // A client gets only the hooks of its own kind, each switched by one capability. A chassis
  // client with capabilities -1, 0, -1, 0 gets hooks 501 and 503, while 502 and 504 stay off.
  switch (clientKind_) {
    case eGenericClientCentreSpring:
      *HookFlagRef(kHookCentreSpring) = capabilityFlags_[1];
      break;
    case eGenericClientChassis:
      *HookFlagRef(kHookChassis) = capabilityFlags_[1];
      *HookFlagRef(kHookAero) = capabilityFlags_[2];
      *HookFlagRef(kHookAntiRollBar) = capabilityFlags_[3];
      *HookFlagRef(kHookRollingResistance) = capabilityFlags_[4];
      break;
    case eGenericClientPowertrain:
      *HookFlagRef(kHookPowertrain) = capabilityFlags_[1];
      break;
    case eGenericClientNone:
      break;
  }
  state_ = kGenericStateAvailable;
  return true;
}

void MGenericDll::StartUp(const std::string& hostText, XmResultsStateCallback resultsState,
                          XmEventCallback currentEvent, int32_t reserved) {
  available_ = false;
  ident_.clear();
  interfaceVersion_ = 0;
  try {
    if (!InitGeneric(hostText, resultsState, currentEvent, reserved)) return;
    ident_ = AskIdent();
    // Availability rests on this answer alone; the identifier text just learnt may be one of the
    // fallback texts of AskIdent and does not prevent it.
    available_ = IsCompatible(kGenericInterfaceIdent);
    if (available_) interfaceVersion_ = 100;
  } catch (...) {
    // Start-up goes on; the library stays unavailable.
  }
}

// The flag is taken by reference so that a refusal disables just that function or hook. After a
// -999 the caller sees -999 once; the next call finds the flag false and gets -899 without
// reaching the library.
int32_t MGenericDll::CallGeneric(bool& flag, GenericCallArgs& args) {
  if (!flag) return kGenericNotCalled;
  int32_t result = 0;
  try {
    XgCallFn* fn = call_.Get(file_);
    result = fn(clientIdentifier_, &args.Array());
  } catch (...) {
    flag = false;
    return kGenericNotCalled;
  }
  switch (result) {
    case kGenericLastCall:
      flag = false;
      return kGenericLastCall;
    case -998:
    case -997:
    case -666:
      flag = false;
      return kGenericNotCalled;
    default:
      return result;
  }
}

// Indexes the flags without a range check, so the code must be 1 to 11. The same code must have
// been given to the argument array, because the library reads it from element 0.
int32_t MGenericDll::Call(int32_t code, GenericCallArgs& args) {
  return CallGeneric(functionFlags_[static_cast<std::size_t>(code)], args);
}

// --- numbered functions ---------------------------------------------------------------------------

void MGenericDll::RaiseEditDialog(std::string& filePath) {
  GenericCallArgs args(kCodeEditDialog, 2);
  args.SetText(1, filePath);
  if (Call(kCodeEditDialog, args) == 0 && args.IsText(1)) filePath = args.Text(1);
}

bool MGenericDll::DataRead(const std::string& filePath) {
  GenericCallArgs args(kCodeDataRead, 2);
  args.SetText(1, filePath);
  const int32_t result = Call(kCodeDataRead, args);
  // A last-call answer counts as success for this read, although it clears the flag. Reads after
  // it return false without reaching the library until the flags are set again.
  return result == 0 || result == kGenericLastCall;
}

bool MGenericDll::DataWrite(const std::string& filePath) {
  GenericCallArgs args(kCodeDataWrite, 2);
  args.SetText(1, filePath);
  const int32_t result = Call(kCodeDataWrite, args);
  return result == 0 || result == kGenericLastCall;
}

std::string MGenericDll::Filepath() {
  GenericCallArgs args(kCodeFilepath, 2);
  args.SetText(1, "");
  const int32_t result = Call(kCodeFilepath, args);
  return TextAnswer(result, args);
}

std::string MGenericDll::AskIdent() {
  GenericCallArgs args(kCodeIdent, 2);
  args.SetText(1, "");
  if (Call(kCodeIdent, args) != 0) return "No Ident";
  return args.IsText(1) ? args.Text(1) : std::string("Invalid Ident");
}

// Unlike DataRead, this takes -999 as a failure. Because that answer also clears the flag for code
// 6, later checks fail too, whatever the identifier.
bool MGenericDll::IsCompatible(const std::string& identifier) {
  GenericCallArgs args(kCodeCompatible, 2);
  args.SetText(1, identifier);
  const bool compatible = Call(kCodeCompatible, args) == 0;
  // Only states 0 and 5 are exchanged here, so a check made after a failed start-up keeps the
  // state that tells why it failed.
  if (!compatible && state_ == kGenericStateAvailable) state_ = kGenericStateIncompatible;
  if (compatible && state_ == kGenericStateIncompatible) state_ = kGenericStateAvailable;
  return compatible;
}

bool MGenericDll::IsDirty() {
  GenericCallArgs args(kCodeDirty, 1);
  // Only the answer 1 means unsaved changes, so a refused or failed call (-899) reads as not
  // dirty.
  return Call(kCodeDirty, args) == 1;
}

bool MGenericDll::IsValid(std::string& problem) {
  GenericCallArgs args(kCodeValid, 2);
  args.SetText(1, "");
  // Every answer but 1 passes as valid, including -899 for a call that was not made, and then the
  // problem text is left as it was.
  if (Call(kCodeValid, args) != 1) return true;
  problem = args.IsText(1) ? args.Text(1) : std::string();
  if (problem.empty()) problem = "(Problem not specified)";
  return false;
}

std::string MGenericDll::DumpText() {
  GenericCallArgs args(kCodeDump, 2);
  args.SetText(1, "");
  const int32_t result = Call(kCodeDump, args);
  return TextAnswer(result, args);
}

void MGenericDll::RunStart() {
  GenericCallArgs args(kCodeRunStart, 1);
  Call(kCodeRunStart, args);
}

void MGenericDll::RunComplete(platform::DoubleArray& results) {
  GenericCallArgs args(kCodeRunComplete, 2);
  args.SetTable(1, results);
  Call(kCodeRunComplete, args);
}

void MGenericDll::CheckCompatibleForEvent(const std::string& savedIdent) {
  if (!available_)
    platform::Raise(err::kExternalModelNotAvailable, "",
                    "External Generic module is required but not available: " + StateName());
  // An event that saved no identifier is switched on with the one the library gave at start-up.
  const std::string& ident = savedIdent.empty() ? ident_ : savedIdent;
  if (!IsCompatible(ident))
    platform::Raise(err::kExternalDataIncompatible, "",
                    "Saved Generic ident: \"" + ident + "\" is not valid for the current external Generic model.");
}

// --- model hooks ----------------------------------------------------------------------------------

bool MGenericDll::CallHook(int32_t code, GenericCallArgs& args, int32_t firstOutput, int32_t lastOutput) noexcept {
  try {
    bool* flag = HookFlagRef(code);
    // A wrong output type below returns false without clearing the flag, so the hook is tried
    // again next time. A refusal or an exception in the call switches it off.
    if (flag == nullptr || CallGeneric(*flag, args) != 0) return false;
    for (int32_t i = firstOutput; i <= lastOutput; ++i)
      if (!args.IsDouble(i)) return false;
    return true;
  } catch (...) {
    return false;
  }
}

bool MGenericDll::CallCentreSpringHook(double frontDeflection, double rearDeflection, double& frontForce,
                                       double& rearForce) {
  try {
    GenericCallArgs args(kHookCentreSpring, 3);
    args.SetDouble(1, frontDeflection);
    // Elements 1 and 2 carry the deflections in and the forces out, so the outputs are read from
    // the same places.
    args.SetDouble(2, rearDeflection);
    if (!CallHook(kHookCentreSpring, args, 1, 2)) return false;
    frontForce = args.Double(1);
    rearForce = args.Double(2);
    return true;
  } catch (...) {
    return false;
  }
}

bool MGenericDll::CallChassisHook(platform::DoubleArray& stateRow, std::array<double, 6>& loads) {
  try {
    GenericCallArgs args(kHookChassis, 7);
    args.SetTable(1, stateRow);
    // The answer places start as 16-bit zeros, not doubles. An element the library leaves alone
    // then fails the type check in CallHook, and the whole call returns false. Element 1 holds the
    // table and must be replaced too.
    for (int32_t i = 2; i <= 6; ++i) args.SetInt16(i, 0);
    if (!CallHook(kHookChassis, args, 1, 6)) return false;
    // The loads are copied only after all six have been found to be doubles, so the caller's array
    // is never half filled. Element 1 goes to loads[0] and element 6 to loads[5].
    for (int32_t i = 0; i < 6; ++i) loads[static_cast<std::size_t>(i)] = args.Double(i + 1);
    return true;
  } catch (...) {
    return false;
  }
}

bool MGenericDll::CallAeroHook(platform::DoubleArray& stateRow, double& dragDelta, double& downforceDelta,
                               double& balanceDelta) {
  try {
    GenericCallArgs args(kHookAero, 4);
    args.SetTable(1, stateRow);
    args.SetInt16(2, 0);
    args.SetInt16(3, 0);
    if (!CallHook(kHookAero, args, 1, 3)) return false;
    dragDelta = args.Double(1);
    downforceDelta = args.Double(2);
    balanceDelta = args.Double(3);
    return true;
  } catch (...) {
    return false;
  }
}

bool MGenericDll::CallAntiRollBarHook(int32_t position, double leftStrutLength, double rightStrutLength,
                                      double rackTravel, platform::DoubleArray& state, double& force) {
  try {
    GenericCallArgs args(kHookAntiRollBar, 6);
    args.SetInt32(1, position);
    // The position goes in as a 32-bit integer where the force comes out, so the library must
    // replace it with a double for the call to succeed.
    args.SetDouble(2, leftStrutLength);
    args.SetDouble(3, rightStrutLength);
    args.SetDouble(4, rackTravel);
    args.SetTable(5, state);
    if (!CallHook(kHookAntiRollBar, args, 1, 1)) return false;
    force = args.Double(1);
    return true;
  } catch (...) {
    return false;
  }
}

bool MGenericDll::CallRollingResistanceHook(int32_t corner, double speed, double load, double camber,
                                            platform::DoubleArray& state, double& resistance) {
  try {
    GenericCallArgs args(kHookRollingResistance, 6);
    // As with the anti-roll bar, the integer in element 1 is an input that the resistance must
    // replace as a double.
    args.SetInt32(1, corner);
    args.SetDouble(2, speed);
    args.SetDouble(3, load);
    args.SetDouble(4, camber);
    args.SetTable(5, state);
    if (!CallHook(kHookRollingResistance, args, 1, 1)) return false;
    resistance = args.Double(1);
    return true;
  } catch (...) {
    return false;
  }
}

bool MGenericDll::CallPowertrainHook(double frontThrust, double rearThrust, double brakeDemand,
                                     double brakingAuthorityMax, platform::DoubleArray& resultsRow,
                                     platform::DoubleArray& cornerBrakeForces, double& frontBrakePressure,
                                     double& rearBrakePressure, double& recoveryTorque) {
  try {
    // The cap applies to the local copy sent to the library: a demand of 9000 with a maximum of
    // 7500 goes out as 7500.
    if (brakeDemand > brakingAuthorityMax) brakeDemand = brakingAuthorityMax;
    GenericCallArgs args(kHookPowertrain, 8);
    args.SetDouble(1, frontThrust);
    args.SetDouble(2, rearThrust);
    args.SetDouble(3, brakeDemand);
    args.SetTable(4, resultsRow);
    for (int32_t i = 5; i <= 7; ++i) args.SetInt16(i, 0);
    if (!CallHook(kHookPowertrain, args, 1, 7)) return false;
    // The corner table must take positions 4 to 7 before anything is written to it.
    if (!cornerBrakeForces.Contains(4) || !cornerBrakeForces.Contains(7)) return false;
    // Answers 1 to 4 go to corner positions 4 to 7, so element 1 lands at 4 and element 4 at 7.
    // Elements 5 to 7 then give the two pressures and the recovery torque.
    for (int32_t corner = 4; corner <= 7; ++corner) cornerBrakeForces(corner) = args.Double(corner - 3);
    frontBrakePressure = args.Double(5);
    rearBrakePressure = args.Double(6);
    recoveryTorque = args.Double(7);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace velmora
