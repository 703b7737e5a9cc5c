// ExternalLibraries: binding and engine-wide state of the external model libraries XMAero2, XMEngine2
// and XMTyre2 (the generic library ExtGeneric is reached through MGenericDll): loading by absolute
// path from the one plug-in folder, functions bound by name at their first call, a typed wrapper per
// library function, the start-up handshake, the callbacks handed to the libraries and the checks
// made when an event switches a library on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "external/ExternalModelAbi.h"
#include "foundation/MHandshakeCrc.h"
#include "platform/SafeArray.h"

namespace velmora {

class MGenericDll;

/// Settings key (application "Velmora2", section "Settings") that names the folder of the external model libraries.
inline constexpr const char* kExternalModelFolderKey = "ExternalModelFolder";

/// The folder the external model libraries load from, ending in "/": the folder of the settings key when
/// one is set (it must be absolute; a relative one gives "", so nothing loads), else the engine library's folder.
/// Never the process's library search path, the working folder or the project folder.
std::string ExternalModelFolder();

/// One external library file, "lib" + base name + ".so" in one folder, loaded by its absolute path with
/// RTLD_NOW | RTLD_LOCAL at its first use. A load that failed is not tried again until Retry.
class ExternalLibraryFile {
public:
  /// A library by its base name ("XMAero2"); an empty folder means ExternalModelFolder() at first use.
  explicit ExternalLibraryFile(std::string baseName, std::string folder = {});
  ~ExternalLibraryFile();
  ExternalLibraryFile(const ExternalLibraryFile&) = delete;
  ExternalLibraryFile& operator=(const ExternalLibraryFile&) = delete;

  /// The base name ("XMAero2").
  const std::string& BaseName() const noexcept { return baseName_; }
  /// The file name, "lib" + base name + ".so".
  std::string FileName() const { return "lib" + baseName_ + ".so"; }
  /// The absolute path the library loads from ("" when there is no usable folder).
  std::string Path();
  /// Sets the folder; a library already loaded from another folder is unloaded.
  void SetFolder(std::string folder);
  /// The address of an exported function, loading the library first when needed. Raises 53 "File not found: "
  /// and the file name when the file is missing, 48 "Error in loading DLL" when it does not load, 453 "Can't find DLL
  /// entry point " and the name " in " the file when it lacks the function; the source is "<base name>.<function>".
  void* Bind(const char* functionName);
  /// Whether the library is loaded.
  bool IsLoaded() const noexcept { return handle_ != nullptr; }
  /// Forgets a failed load, so that the next use tries again; a loaded library stays loaded.
  void Retry() noexcept { loadFailed_ = false; }
  /// Unloads the library; bound functions bind again at their next call.
  void Unload() noexcept;
  /// Changes whenever the library is loaded anew, so that bound functions know to bind again.
  uint32_t Generation() const noexcept { return generation_; }

private:
  std::string baseName_;
  std::string folder_;
  bool folderResolved_ = false;
  void* handle_ = nullptr;
  bool loadFailed_ = false;
  uint32_t generation_ = 0;
};

/// A function of an external library, bound by its exported name at its first call.
template <class Fn>
class BoundFunction {
public:
  /// A function by its exported name.
  explicit constexpr BoundFunction(const char* name) noexcept : name_(name) {}
  /// The function, bound now when not yet bound (raises as ExternalLibraryFile::Bind).
  Fn* Get(ExternalLibraryFile& file) {
    if (fn_ == nullptr || generation_ != file.Generation()) {
      fn_ = reinterpret_cast<Fn*>(file.Bind(name_));
      generation_ = file.Generation();
    }
    return fn_;
  }
  /// The exported name.
  const char* Name() const noexcept { return name_; }

private:
  const char* name_;
  Fn* fn_ = nullptr;
  uint32_t generation_ = 0;
};

/// Conversions of values crossing to and from the libraries.
namespace xm {
/// A view of a table for one call: the same bounds over the same storage (rank 0 for an unallocated table).
XmDoubleTable TableView(platform::DoubleArray& table) noexcept;
/// A text made with malloc holding the Windows-1252 bytes of a UTF-8 text.
XmText MakeText(std::string_view utf8);
/// The UTF-8 text of a text a library handed over; the text is freed.
std::string TakeText(XmText text);
/// The UTF-8 text of a text the caller keeps (NULL is "").
std::string ReadText(const char* text);
/// A text passed by reference: made from a UTF-8 text, read back after the call, freed at the end.
class TextArgument {
public:
  explicit TextArgument(std::string_view utf8) : text_(MakeText(utf8)) {}
  ~TextArgument();
  TextArgument(const TextArgument&) = delete;
  TextArgument& operator=(const TextArgument&) = delete;
  /// The reference handed to the library.
  XmText* Ref() noexcept { return &text_; }
  /// The text as the library left it, in UTF-8.
  std::string Value() const { return ReadText(text_); }

private:
  XmText text_;
};
/// The flag of a 16-bit answer: any non-zero value is true.
inline bool IsTrue(int16_t flag) noexcept { return flag != 0; }
}  // namespace xm

/// The functions that the aero, engine and tyre libraries share: start-up, identification,
/// compatibility, the end of a run, the ambient conditions and the edit dialog. Every call but Init
/// passes the client identifier first; each raises the binding errors of ExternalLibraryFile::Bind.
class ModelLibrary {
public:
  /// A library by its base name, loaded from `folder` (empty: ExternalModelFolder()).
  explicit ModelLibrary(std::string baseName, std::string folder = {}) : file_(std::move(baseName), std::move(folder)) {}
  /// The library file.
  ExternalLibraryFile& File() noexcept { return file_; }

  /// Init: true when the library started; `challenge` becomes the text the library left in it.
  bool Init(std::string& challenge, XmResultsStateCallback resultsState, int32_t reserved);
  /// GetIdent: the library's identifier text.
  std::string GetIdent(int32_t client);
  /// GetIsCompatible: whether the library accepts `identifier`; the library may rewrite it.
  bool GetIsCompatible(int32_t client, std::string& identifier);
  /// RunComplete with results state 0 (channel by state).
  void RunComplete(int32_t client, platform::DoubleArray& results);
  /// InitEnvironment with relative humidity, pressure [mbar], temperature [deg C], wind speed [m/s] and wind
  /// direction; the library's whole-number answer.
  int32_t InitEnvironment(int32_t client, double humidity, double pressure, double temperature, double windSpeed,
                          double windDirection);
  /// RaiseEditDialog: the library's edit dialog; it may replace the file path.
  void RaiseEditDialog(int32_t client, std::string& filePath);

protected:
  ExternalLibraryFile file_;

private:
  BoundFunction<XmInitFn> init_{"Init"};
  BoundFunction<XmGetIdentFn> getIdent_{"GetIdent"};
  BoundFunction<XmGetIsCompatibleFn> getIsCompatible_{"GetIsCompatible"};
  BoundFunction<XmRunCompleteFn> runComplete_{"RunComplete"};
  BoundFunction<XmInitEnvironmentFn> initEnvironment_{"InitEnvironment"};
  BoundFunction<XmRaiseEditDialogFn> raiseEditDialog_{"RaiseEditDialog"};
};

/// The model-data functions that the aero and engine libraries share.
class ModelDataLibrary : public ModelLibrary {
public:
  using ModelLibrary::ModelLibrary;
  /// DataRead: true when the model read the file.
  bool DataRead(int32_t client, const std::string& filePath);
  /// DataWrite: true when the model wrote the file.
  bool DataWrite(int32_t client, const std::string& filePath);
  /// GetFilepath: the model's file path.
  std::string GetFilepath(int32_t client);
  /// GetIsDirty: true when the model holds unsaved changes.
  bool GetIsDirty(int32_t client);
  /// GetIsValid: the library's flag; `status` receives its problem list (passed in empty).
  bool GetIsValid(int32_t client, std::string& status);
  /// GetState: the model's state text.
  std::string GetState(int32_t client);

private:
  BoundFunction<XmDataFileFn> dataRead_{"DataRead"};
  BoundFunction<XmDataFileFn> dataWrite_{"DataWrite"};
  BoundFunction<XmGetTextFn> getFilepath_{"GetFilepath"};
  BoundFunction<XmGetFlagFn> getIsDirty_{"GetIsDirty"};
  BoundFunction<XmGetIsValidFn> getIsValid_{"GetIsValid"};
  BoundFunction<XmGetTextFn> getState_{"GetState"};
};

/// The external aero model library.
class XMAero2 : public ModelDataLibrary {
public:
  /// The library "libXMAero2.so" in `folder` (empty: ExternalModelFolder()).
  explicit XMAero2(std::string folder = {}) : ModelDataLibrary("XMAero2", std::move(folder)) {}
  /// FindAeroCoeffs: the front and rear downforce and the drag coefficients for the input array (by reference).
  void FindAeroCoeffs(int32_t client, platform::DoubleArray& input, double& czf, double& czr, double& cx);
  /// GetDensity: the air density [kg/m3].
  double GetDensity(int32_t client);

private:
  BoundFunction<XmFindAeroCoeffsFn> findAeroCoeffs_{"FindAeroCoeffs"};
  BoundFunction<XmGetDoubleFn> getDensity_{"GetDensity"};
};

/// The external engine model library.
class XMEngine2 : public ModelDataLibrary {
public:
  /// The library "libXMEngine2.so" in `folder` (empty: ExternalModelFolder()).
  explicit XMEngine2(std::string folder = {}) : ModelDataLibrary("XMEngine2", std::move(folder)) {}
  /// FindEngineThrottle: the throttle [fraction] giving `torque` [N.m] at `rpm`.
  double FindEngineThrottle(int32_t client, platform::DoubleArray& stateVector, double rpm, double torque);
  /// FindEngineTorque: the mapped torque [N.m] at `rpm` and `throttle` [fraction]; the library may set `revLimiter`.
  double FindEngineTorque(int32_t client, platform::DoubleArray& stateVector, double rpm, double throttle,
                          bool& revLimiter);
  /// GetAirboxEfficiency [fraction].
  double GetAirboxEfficiency(int32_t client);
  /// GetInertiaEngine [kg.m2].
  double GetInertiaEngine(int32_t client);
  /// GetMaxPowerRpm [rpm].
  int32_t GetMaxPowerRpm(int32_t client);
  /// GetMaxRpm [rpm].
  int32_t GetMaxRpm(int32_t client);
  /// GetMinRpm [rpm].
  int32_t GetMinRpm(int32_t client);
  /// GetOutputModifier: the torque factor.
  double GetOutputModifier(int32_t client);

private:
  BoundFunction<XmFindEngineThrottleFn> findEngineThrottle_{"FindEngineThrottle"};
  BoundFunction<XmFindEngineTorqueFn> findEngineTorque_{"FindEngineTorque"};
  BoundFunction<XmGetDoubleFn> getAirboxEfficiency_{"GetAirboxEfficiency"};
  BoundFunction<XmGetDoubleFn> getInertiaEngine_{"GetInertiaEngine"};
  BoundFunction<XmGetLongFn> getMaxPowerRpm_{"GetMaxPowerRpm"};
  BoundFunction<XmGetLongFn> getMaxRpm_{"GetMaxRpm"};
  BoundFunction<XmGetLongFn> getMinRpm_{"GetMinRpm"};
  BoundFunction<XmGetDoubleFn> getOutputModifier_{"GetOutputModifier"};
};

/// The external tyre model library. Its model calls name the tyre's corner (slot 4 to 7) after the client.
class XMTyre2 : public ModelLibrary {
public:
  /// The library "libXMTyre2.so" in `folder` (empty: ExternalModelFolder()).
  explicit XMTyre2(std::string folder = {}) : ModelLibrary("XMTyre2", std::move(folder)) {}
  /// DataRead: true when the slot was loaded from the file.
  bool DataRead(int32_t client, int32_t slot, const std::string& filePath);
  /// DataWrite: true when the file was written.
  bool DataWrite(int32_t client, int32_t slot, const std::string& filePath);
  /// GetFilepath: the slot's file path.
  std::string GetFilepath(int32_t client, int32_t slot);
  /// GetIsDirty: true when the slot holds unsaved changes.
  bool GetIsDirty(int32_t client, int32_t slot);
  /// GetIsValid: the library's flag; `status` receives the slot's problem list (passed in empty).
  bool GetIsValid(int32_t client, int32_t slot, std::string& status);
  /// GetState: the slot's state text ("" for none).
  std::string GetState(int32_t client, int32_t slot);
  /// LetState: loads a state text into the slot.
  void LetState(int32_t client, int32_t slot, const std::string& state);
  /// FindAligningTorque [N.m] at slip angle [deg], vertical load [N] and camber [deg].
  double FindAligningTorque(int32_t client, int32_t slot, double slipAngle, double load, double camber,
                            platform::DoubleArray& stateVector);
  /// FindLatLongMaxForces: fills the lateral and longitudinal force [N]; the library's code.
  int32_t FindLatLongMaxForces(int32_t client, int32_t slot, double slipAngle, double load, double camber,
                               platform::DoubleArray& stateVector, double& lateralForce, double& longitudinalForce);
  /// FindLoadedRadius [mm] at speed [m/s] and vertical load [N] (interface 200).
  double FindLoadedRadius(int32_t client, int32_t slot, double speed, double load, platform::DoubleArray& stateVector);
  /// FindLoadedRadiusEx [mm] at speed [m/s], vertical load [N] and camber [deg] (interface 210 and later).
  double FindLoadedRadiusEx(int32_t client, int32_t slot, double speed, double load, double camber,
                            platform::DoubleArray& stateVector);
  /// FindNormalForce [N] at speed [m/s] and deflection [mm] (interface 200).
  double FindNormalForce(int32_t client, int32_t slot, double speed, double deflection,
                         platform::DoubleArray& stateVector);
  /// FindNormalLoadEx [N] at speed [m/s], deflection [mm] and camber [deg] (interface 210 and later).
  double FindNormalLoadEx(int32_t client, int32_t slot, double speed, double deflection, double camber,
                          platform::DoubleArray& stateVector);
  /// FindRollingRadius [mm] at speed [m/s], vertical load [N] and camber [deg].
  double FindRollingRadius(int32_t client, int32_t slot, double speed, double load, double camber,
                           platform::DoubleArray& stateVector);
  /// FindRollingResistance [N] at speed [m/s], vertical load [N] and camber [deg].
  double FindRollingResistance(int32_t client, int32_t slot, double speed, double load, double camber,
                               platform::DoubleArray& stateVector);
  /// GetRollingRadius [mm].
  double GetRollingRadius(int32_t client, int32_t slot);
  /// GetSlipAngleMax [deg].
  double GetSlipAngleMax(int32_t client, int32_t slot);
  /// RaiseComponentEditDialog for a corner position (0 for the tyre set).
  void RaiseComponentEditDialog(int32_t client, int32_t position);

private:
  BoundFunction<XmSlotDataFileFn> dataRead_{"DataRead"};
  BoundFunction<XmSlotDataFileFn> dataWrite_{"DataWrite"};
  BoundFunction<XmSlotGetTextFn> getFilepath_{"GetFilepath"};
  BoundFunction<XmSlotGetFlagFn> getIsDirty_{"GetIsDirty"};
  BoundFunction<XmSlotGetIsValidFn> getIsValid_{"GetIsValid"};
  BoundFunction<XmSlotGetTextFn> getState_{"GetState"};
  BoundFunction<XmSlotLetStateFn> letState_{"LetState"};
  BoundFunction<XmTyreQueryFn> findAligningTorque_{"FindAligningTorque"};
  BoundFunction<XmFindLatLongMaxForcesFn> findLatLongMaxForces_{"FindLatLongMaxForces"};
  BoundFunction<XmTyreQueryNoCamberFn> findLoadedRadius_{"FindLoadedRadius"};
  BoundFunction<XmTyreQueryFn> findLoadedRadiusEx_{"FindLoadedRadiusEx"};
  BoundFunction<XmTyreQueryNoCamberFn> findNormalForce_{"FindNormalForce"};
  BoundFunction<XmTyreQueryFn> findNormalLoadEx_{"FindNormalLoadEx"};
  BoundFunction<XmTyreQueryFn> findRollingRadius_{"FindRollingRadius"};
  BoundFunction<XmTyreQueryFn> findRollingResistance_{"FindRollingResistance"};
  BoundFunction<XmSlotGetDoubleFn> getRollingRadius_{"GetRollingRadius"};
  BoundFunction<XmSlotGetDoubleFn> getSlipAngleMax_{"GetSlipAngleMax"};
  BoundFunction<XmRaiseComponentEditDialogFn> raiseComponentEditDialog_{"RaiseComponentEditDialog"};
};

/// The three model libraries.
enum EModelLibrary : int32_t { eModelLibraryAero = 0, eModelLibraryEngine = 1, eModelLibraryTyre = 2 };

/// What the engine knows of one model library after start-up.
struct ModelLibraryState {
  /// The library answered the handshake and accepted the engine's interface identifier.
  bool available = false;
  /// Passed first on every later call to the library.
  int32_t clientIdentifier = 0;
  /// What GetIdent returned.
  std::string ident;
  /// 200 for aero; 220 or 210 for engine; 210 or 200 for tyre; 0 otherwise.
  int32_t interfaceVersion = 0;
};

/// The engine-wide state of the external libraries: the three model libraries with what start-up
/// learnt of them, the generic library (MGenericDll), the checksum table and the callbacks' hooks.
/// Build one per engine; tests build fresh ones.
class ExternalLibraries {
public:
  /// Libraries from ExternalModelFolder(), handshake values from the settings store (LoadHandshakeValues).
  ExternalLibraries();
  /// Libraries from `folder` with the given handshake values.
  ExternalLibraries(std::string folder, const HandshakeValues& values);
  ~ExternalLibraries();
  ExternalLibraries(const ExternalLibraries&) = delete;
  ExternalLibraries& operator=(const ExternalLibraries&) = delete;

  /// The host identity text: "VELMORA_IDENT VelmoraCalc " and the engine version major.minor.revision.
  static std::string HostIdentityText(int32_t major, int32_t minor, int32_t revision);
  /// The text the generic library receives: the host identity without "VELMORA_IDENT ".
  static std::string GenericHostText(const std::string& hostIdentity);

  /// Start-up of the libraries (challenge, client identifiers, identification, compatibility) for the
  /// host identity text. Never raises: a missing, failing or refusing library is only left unavailable.
  /// Makes this object the one the callbacks reach.
  void InitAltModels(const std::string& hostIdentity);

  /// The aero library.
  XMAero2& Aero() noexcept { return aero_; }
  /// The engine library.
  XMEngine2& Engine() noexcept { return engine_; }
  /// The tyre library.
  XMTyre2& Tyre() noexcept { return tyre_; }
  /// A model library by kind.
  ModelLibrary& Library(EModelLibrary library);
  /// The generic library.
  MGenericDll& Generic() noexcept { return *generic_; }
  /// The generic library, for reading its state.
  const MGenericDll& Generic() const noexcept { return *generic_; }

  /// What start-up learnt of a model library.
  const ModelLibraryState& State(EModelLibrary library) const;
  /// Whether a model library is available.
  bool Available(EModelLibrary library) const { return State(library).available; }
  /// The client identifier of a model library.
  int32_t ClientIdentifier(EModelLibrary library) const { return State(library).clientIdentifier; }
  /// The identifier text of a model library.
  const std::string& Ident(EModelLibrary library) const { return State(library).ident; }
  /// The interface version of a model library.
  int32_t InterfaceVersion(EModelLibrary library) const { return State(library).interfaceVersion; }

  /// The check when an event switches a model library on: error 80048435 when the library is not available,
  /// 80048436 when it refuses `savedIdent` (which the library may rewrite); no source of their own. An empty
  /// `savedIdent` (the event saved none) is checked as the library's own identifier, which it then holds.
  void CheckCompatibleForEvent(EModelLibrary library, std::string& savedIdent);
  /// Tells a model library that the run is complete, with results state 0.
  void RunComplete(EModelLibrary library, platform::DoubleArray& results);

  /// Sets what the results-state callback reads: a function giving results state 0 (channel by state), or
  /// nullptr while there is none. Until it is set the callback answers error 9 and copies nothing.
  void SetResultsStateHook(std::function<const platform::DoubleArray*()> hook) { resultsHook_ = std::move(hook); }
  /// Sets what the event callback answers: the current event as an opaque handle. Until then it answers nullptr.
  void SetCurrentEventHook(std::function<void*()> hook) { eventHook_ = std::move(hook); }
  /// Makes this object the one the callbacks reach (InitAltModels does it).
  void MakeCallbackTarget() noexcept;
  /// The results-state callback handed to the libraries.
  static XmResultsStateCallback ResultsStateCallback() noexcept;
  /// The event callback handed to the generic library.
  static XmEventCallback SimEventCallback() noexcept;
  /// The callback's copy: state index + offset (wrapped once over the end of the lap) of `results` into
  /// `row` for channels 1 to the row's upper bound. Answers 0, or the number of the error that stopped
  /// it (9 when there are no results, or the state or a channel is out of range). Never raises.
  static int32_t CopyResultsState(const platform::DoubleArray* results, int32_t index, int32_t offset,
                                  XmDoubleTable* row) noexcept;

private:
  friend struct ExternalLibrariesCallbacks;
  void StartModel(EModelLibrary library, std::string& challenge, const std::string& hostIdentity);

  XMAero2 aero_;
  XMEngine2 engine_;
  XMTyre2 tyre_;
  std::unique_ptr<MGenericDll> generic_;
  ModelLibraryState states_[3];
  std::optional<HandshakeValues> values_;
  MHandshakeCrc crc_;
  std::function<const platform::DoubleArray*()> resultsHook_;
  std::function<void*()> eventHook_;
};

}  // namespace velmora
