// MGenericDll: the engine-wide state and call protocol of the external generic library ExtGeneric:
// its start-up (challenge, client kind, capabilities), the function and hook flags that a refusal
// clears for good, the numbered functions 1 to 11 and the model hooks 401 to 601.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "external/ExternalLibraries.h"
#include "external/ExternalModelAbi.h"
#include "foundation/MHandshakeCrc.h"
#include "platform/SafeArray.h"

namespace velmora {

/// State of the generic library: initialised and available.
inline constexpr int32_t kGenericStateAvailable = 0;
/// State: not yet initialised.
inline constexpr int32_t kGenericStateNotInitialised = 1;
/// State: the call of Init failed (library or function missing, or an error inside it).
inline constexpr int32_t kGenericStateNotFound = 2;
/// State: Init returned false.
inline constexpr int32_t kGenericStateInitFailed = 3;
/// State: Init declared a client kind that is none of the three.
inline constexpr int32_t kGenericStateUnknownClient = 4;
/// State: a compatibility check failed while available.
inline constexpr int32_t kGenericStateIncompatible = 5;

/// Result of a call that was not made, or that failed or was refused.
inline constexpr int32_t kGenericNotCalled = -899;
/// Result code by which the library answers a call and asks never to be called with that code again.
inline constexpr int32_t kGenericLastCall = -999;

/// The kinds of client the generic library may declare itself, by their protocol codes.
enum EGenericClientKind : int32_t {
  eGenericClientNone = 0,
  eGenericClientCentreSpring = handshake::kCentreSpringClientKind,
  eGenericClientChassis = handshake::kChassisClientKind,
  eGenericClientPowertrain = handshake::kPowertrainClientKind
};

/// Hook code: axle centre spring.
inline constexpr int32_t kHookCentreSpring = 401;
/// Hook code: chassis loads.
inline constexpr int32_t kHookChassis = 501;
/// Hook code: aero coefficient deltas.
inline constexpr int32_t kHookAero = 502;
/// Hook code: anti-roll bar force.
inline constexpr int32_t kHookAntiRollBar = 503;
/// Hook code: tyre rolling resistance.
inline constexpr int32_t kHookRollingResistance = 504;
/// Hook code: powertrain brake forces and recovery.
inline constexpr int32_t kHookPowertrain = 601;

/// The argument array of one Call: `count` elements from 0 (at most kMaxElements), element 0 the function
/// code, the others empty until set. Texts it holds are freed with it; tables are views of the caller's
/// tables, which must outlive the call. Builds nothing on the heap but texts.
class GenericCallArgs {
public:
  /// The most elements an array holds.
  static constexpr int32_t kMaxElements = 8;
  /// An array of `count` elements whose element 0 is `code`.
  GenericCallArgs(int32_t code, int32_t count);
  ~GenericCallArgs();
  GenericCallArgs(const GenericCallArgs&) = delete;
  GenericCallArgs& operator=(const GenericCallArgs&) = delete;

  /// Sets element `i` to a double.
  void SetDouble(int32_t i, double value);
  /// Sets element `i` to a 16-bit integer.
  void SetInt16(int32_t i, int16_t value);
  /// Sets element `i` to a 32-bit integer.
  void SetInt32(int32_t i, int32_t value);
  /// Sets element `i` to a text (UTF-8 here, Windows-1252 in the array).
  void SetText(int32_t i, std::string_view utf8);
  /// Sets element `i` to a view of a table of doubles (passed by reference).
  void SetTable(int32_t i, platform::DoubleArray& table);
  /// The XmVariantType of element `i`.
  int32_t Type(int32_t i) const;
  /// Whether element `i` holds a double.
  bool IsDouble(int32_t i) const { return Type(i) == XM_DOUBLE; }
  /// Whether element `i` holds a text.
  bool IsText(int32_t i) const { return Type(i) == XM_TEXT; }
  /// The double of element `i` (error 13 when it holds none).
  double Double(int32_t i) const;
  /// The text of element `i` in UTF-8 (error 13 when it holds none).
  std::string Text(int32_t i) const;
  /// The array handed to the library.
  XmVariantArray& Array() noexcept { return array_; }
  /// The number of elements.
  int32_t Count() const noexcept { return count_; }

private:
  XmVariant& Item(int32_t i);
  const XmVariant& Item(int32_t i) const;
  void Clear(int32_t i) noexcept;

  std::array<XmVariant, kMaxElements> items_{};
  std::array<XmDoubleTable, kMaxElements> tables_{};
  XmVariantArray array_{};
  int32_t count_ = 0;
};

/// The generic library: binding, start-up, state, flags and the call protocol. One per engine.
class MGenericDll {
public:
  /// The library "libExtGeneric.so" in `folder` (empty: ExternalModelFolder()).
  explicit MGenericDll(std::string folder = {});
  MGenericDll(const MGenericDll&) = delete;
  MGenericDll& operator=(const MGenericDll&) = delete;

  /// The library file.
  ExternalLibraryFile& File() noexcept { return file_; }
  /// The handshake values (polynomial and client seeds) the start-up uses.
  void SetHandshakeValues(const HandshakeValues& values) noexcept { values_ = values; }

  /// Start-up: resets state, flags and availability, calls the library's Init and, for a known client kind,
  /// computes the client identifier and sets the function flags and the kind's hook flags. True when the
  /// library is initialised (state 0); otherwise state 2, 3 or 4 and false. Never raises.
  bool InitGeneric(const std::string& hostText, XmResultsStateCallback resultsState, XmEventCallback currentEvent,
                   int32_t reserved);
  /// The engine's start-up of the library: InitGeneric, then the identifier (code 5) and the compatibility
  /// with "INTERFACE_IDENT EXTGENERIC 1.0" (code 6); available and interface version 100 when compatible.
  void StartUp(const std::string& hostText, XmResultsStateCallback resultsState, XmEventCallback currentEvent,
               int32_t reserved);
  /// One Call with the client identifier, unless `flag` is false (-899). An error in the call or the codes
  /// -999, -998, -997 and -666 clear `flag` for good; -999 is answered as -999, the other refusals and
  /// errors as -899; any other code is returned unchanged.
  int32_t CallGeneric(bool& flag, GenericCallArgs& args);

  /// The state, 0 to 5.
  int32_t State() const noexcept { return state_; }
  /// The text of the present state.
  std::string StateName() const { return StateName(state_); }
  /// The text of a state: "Initialised and available", "Not yet initialised", "DLL not found",
  /// "Initialisation failed", "Unknown Client ID", "Incompatible with current interface", else "Unknown".
  static std::string StateName(int32_t state);
  /// The client identifier passed first on every Call.
  int32_t ClientIdentifier() const noexcept { return clientIdentifier_; }
  /// The client kind the library declared (none until a known one).
  EGenericClientKind ClientKind() const noexcept { return clientKind_; }
  /// Whether the engine may still call function `code` (1 to 11); false for any other code.
  bool FunctionFlag(int32_t code) const noexcept;
  /// Capability flag `index` (1 to 4) as the library filled it in Init; false for any other index.
  bool CapabilityFlag(int32_t index) const noexcept;
  /// Whether the engine may call hook `code` (401, 501, 502, 503, 504, 601); false for any other code.
  bool HookFlag(int32_t code) const noexcept;
  /// The library started and accepted the engine's interface identifier.
  bool Available() const noexcept { return available_; }
  /// The identifier text learnt at start-up.
  const std::string& Ident() const noexcept { return ident_; }
  /// 100 when compatible, else 0.
  int32_t InterfaceVersion() const noexcept { return interfaceVersion_; }

  // --- numbered functions ---
  /// Code 1, edit dialog: `filePath` becomes the library's text when it answers 0 with a text.
  void RaiseEditDialog(std::string& filePath);
  /// Code 2, data read: true when the library answers 0 or -999.
  bool DataRead(const std::string& filePath);
  /// Code 3, data write: true when the library answers 0 or -999.
  bool DataWrite(const std::string& filePath);
  /// Code 4, file path: the library's text when it answers 0 with a text, else "".
  std::string Filepath();
  /// Code 5, identifier: the library's text when it answers 0 with a text; "Invalid Ident" for 0 without
  /// one; "No Ident" for any other answer.
  std::string AskIdent();
  /// Code 6, compatibility with an identifier: true when the library answers 0. A failure while available
  /// makes the state 5; a success in state 5 makes it 0 again.
  bool IsCompatible(const std::string& identifier);
  /// Code 7, dirty: true when the library answers 1.
  bool IsDirty();
  /// Code 8, validity: false when the library answers 1, with `problem` := its text ("(Problem not
  /// specified)" when that is empty or no text); any other answer is valid.
  bool IsValid(std::string& problem);
  /// Code 9, dump text: the library's text when it answers 0 with a text, else "".
  std::string DumpText();
  /// Code 10, run start.
  void RunStart();
  /// Code 11, run complete, with results state 0.
  void RunComplete(platform::DoubleArray& results);
  /// The check when an event switches the library on: error 80048435 (with the state text) when it is not
  /// available, 80048436 when it refuses `savedIdent` (code 6); no source of their own. An empty `savedIdent`
  /// (the event saved none) is checked as the library's own identifier.
  void CheckCompatibleForEvent(const std::string& savedIdent);

  // --- model hooks: true only when the library answers 0 and every output is a double; outputs are
  // left unchanged otherwise; errors are absorbed ---
  /// Hook 401: the front and rear centre-spring forces for the front and rear deflections.
  bool CallCentreSpringHook(double frontDeflection, double rearDeflection, double& frontForce, double& rearForce);
  /// Hook 501: the six generic chassis loads Fx, Fy, Fz, Mx, My, Mz for the state row.
  bool CallChassisHook(platform::DoubleArray& stateRow, std::array<double, 6>& loads);
  /// Hook 502: the drag, downforce-coefficient and balance [%] deltas for the state row.
  bool CallAeroHook(platform::DoubleArray& stateRow, double& dragDelta, double& downforceDelta, double& balanceDelta);
  /// Hook 503: the anti-roll bar force at an axle position for the strut lengths and rack travel.
  bool CallAntiRollBarHook(int32_t position, double leftStrutLength, double rightStrutLength, double rackTravel,
                           platform::DoubleArray& state, double& force);
  /// Hook 504: the rolling resistance [N] of a corner at speed [m/s], vertical load [N] and camber [deg].
  bool CallRollingResistanceHook(int32_t corner, double speed, double load, double camber,
                                 platform::DoubleArray& state, double& resistance);
  /// Hook 601: from the front and rear engine thrusts and the brake demand [N] (first capped at
  /// `brakingAuthorityMax` [N]), the corner brake forces (into positions 4 to 7 of `cornerBrakeForces`),
  /// the front and rear brake pressures and the recovery torque.
  bool CallPowertrainHook(double frontThrust, double rearThrust, double brakeDemand, double brakingAuthorityMax,
                          platform::DoubleArray& resultsRow, platform::DoubleArray& cornerBrakeForces,
                          double& frontBrakePressure, double& rearBrakePressure, double& recoveryTorque);

private:
  int32_t Call(int32_t code, GenericCallArgs& args);
  bool* HookFlagRef(int32_t code) noexcept;
  bool CallHook(int32_t code, GenericCallArgs& args, int32_t firstOutput, int32_t lastOutput) noexcept;

  ExternalLibraryFile file_;
  BoundFunction<XgInitFn> init_{"Init"};
  BoundFunction<XgCallFn> call_{"Call"};
  HandshakeValues values_{};
  MHandshakeCrc crc_;
  int32_t state_ = kGenericStateNotInitialised;
  int32_t clientIdentifier_ = 0;
  EGenericClientKind clientKind_ = eGenericClientNone;
  std::array<bool, 12> functionFlags_{};  // index 1 to 11
  std::array<bool, 5> capabilityFlags_{};  // index 1 to 4
  std::array<bool, 6> hookFlags_{};       // 401, 501, 502, 503, 504, 601
  bool available_ = false;
  std::string ident_;
  int32_t interfaceVersion_ = 0;
};

}  // namespace velmora
