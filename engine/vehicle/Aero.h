// Aero: the aerodynamic data module of an event. It describes the car's aerodynamics by fixed
// coefficients or by its aero map over front and rear ride height, adds the deltas of the selected
// trims, the front wing and the wind-tunnel offsets, scales by four modifiers, and answers the
// coefficient and force queries of every vehicle state; or hands them to the external aero model.
// Also its ".aro" file, which names its two component files, comparison and validation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/FieldAccess.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

class Chassis;
class Environment;
class ExtGeneric;
class ExternalLibraries;

/// The six coefficients of a vehicle state, filled by FindAeroCoeffs and read by FindAeroForces.
struct AeroCoeffs {
  /// Drag coefficient.
  double Cx = 0;
  /// Total downforce coefficient, CzF + CzR.
  double Cz = 0;
  /// Rear downforce coefficient.
  double CzR = 0;
  /// Front downforce coefficient.
  double CzF = 0;
  /// Front share of Cz [%].
  double Balance = 0;
  /// Cz / Cx.
  double LiftDrag = 0;
};

/// A force record of six elements; the aero forces fill element 1 (Fx, drag [N]) and 3 (Fz, downforce [N]).
struct AeroForces {
  /// Element 1: drag [N], signed with the air speed.
  double Fx = 0;
  /// Element 2 (not written by the aero forces).
  double Fy = 0;
  /// Element 3: downforce [N].
  double Fz = 0;
  /// Element 4 (not written by the aero forces).
  double Mx = 0;
  /// Element 5 (not written by the aero forces).
  double My = 0;
  /// Element 6 (not written by the aero forces).
  double Mz = 0;
};

/// What the aero module reaches of its event: set by the event, copied by Clone.
struct AeroEventLinks {
  /// The event's environment (air density for the forces).
  const Environment* environment = nullptr;
  /// The event's chassis (front track for the external model's ride-height input).
  const Chassis* chassis = nullptr;
  /// The event's generic-library module (the aero hook).
  const ExtGeneric* generic = nullptr;
  /// The event's own switch for the external aero model (asked by the validity check).
  std::function<bool()> eventAltAeroUse;
};

/// The aerodynamic data module. Its properties take no units argument: coefficients, factors and
/// offsets are dimensionless, `FixedBalance` is in [%], `RefArea` in [m2] and `FrontWingAngle` in [deg].
/// Lets, State let and DataRead never refresh: the offsets and the components describe what the last
/// Refresh found. While the external aero model is in use (AltAeroUse) the file, path, dirtiness,
/// validity and coefficient queries go to the external library.
class Aero : public Component<Aero> {
public:
  /// The file version written.
  static constexpr std::string_view kFileVersion = "AERO 2.1";
  /// The warning written to the run log, once per Refresh, when a lookup clamps a ride height.
  static constexpr std::string_view kClipWarning =
      "Front or rear ride height has gone outside the limits of the aero data. Aero values will be clipped.";
  /// The external model's identifier that takes the packed ride-height input instead of the state vector.
  static constexpr std::string_view kRideHeightInputIdent = "XAeroRH1";

  /// What the aero file holds (in the module's units; the modifiers as factors).
  struct Data {
    bool isFixedAero = true;
    double fixedCz = 0;
    double fixedCx = 0;
    double fixedBalance = 0;  ///< [%]
    double refArea = 0;       ///< [m2]
    double downforceModifier = 1;
    double downforceModifierFront = 1;
    double downforceModifierRear = 1;
    double dragModifier = 1;
    double wtOffsetCx = 0;
    double wtOffsetCzf = 0;
    double wtOffsetCzr = 0;
    double frontWingAngle = 0;  ///< [deg]
    std::string aeroVariableName;
    std::string aeroTrimSetName;
    platform::StringArray trimListSelections{platform::Bounds{0, 0}};
    platform::StringArray trimGridSelections{platform::Bounds{0, 0}};
  };
  /// The aero file's fields.
  static const FieldList<Data>& Fields();
  /// The modifiers, held as factors and shown in percent, as their accessors, the file's fields and the
  /// sweep catalogue reach them; the accessors take no unit.
  static constexpr Quantity<Data> kDownforceModifier{&Data::downforceModifier, {eUCScalar_percent}};
  static constexpr Quantity<Data> kDownforceModifierFront{&Data::downforceModifierFront, {eUCScalar_percent}};
  static constexpr Quantity<Data> kDownforceModifierRear{&Data::downforceModifierRear, {eUCScalar_percent}};
  static constexpr Quantity<Data> kDragModifier{&Data::dragModifier, {eUCScalar_percent}};
  /// The fixed coefficients and the wind-tunnel offsets, held and given as they are, and the front wing
  /// angle [deg], whose accessors take no unit.
  static constexpr Quantity<Data> kFixedCz{&Data::fixedCz};
  static constexpr Quantity<Data> kFixedCx{&Data::fixedCx};
  static constexpr Quantity<Data> kWTOffsetCx{&Data::wtOffsetCx};
  static constexpr Quantity<Data> kWTOffsetCzf{&Data::wtOffsetCzf};
  static constexpr Quantity<Data> kWTOffsetCzr{&Data::wtOffsetCzr};
  static constexpr Quantity<Data> kFrontWingAngle{&Data::frontWingAngle, {eUCAngle}};

  /// A fixed-aero module with empty components, refreshed.
  Aero();

  /// "Aero".
  const char* Name() const override { return "Aero"; }

  // --- data --------------------------------------------------------------------------------------

  /// True: fixed coefficients; false: the aero map.
  bool IsFixedAero() const noexcept { return data_.isFixedAero; }
  void SetIsFixedAero(bool value) noexcept { data_.isFixedAero = value; }
  /// Downforce coefficient of fixed aero (positive values give downforce).
  double FixedCz() const noexcept { return kFixedCz.Held(data_); }
  void SetFixedCz(double value) noexcept { kFixedCz.SetHeld(data_, value); }
  /// Drag coefficient of fixed aero.
  double FixedCx() const noexcept { return kFixedCx.Held(data_); }
  void SetFixedCx(double value) noexcept { kFixedCx.SetHeld(data_, value); }
  /// Front share of the downforce of fixed aero [%].
  double FixedBalance() const noexcept { return data_.fixedBalance; }
  void SetFixedBalance(double value) noexcept { data_.fixedBalance = value; }
  /// Reference area [m2]; answers 1 while the external model is in use (the stored value stays).
  double RefArea() const noexcept { return altAeroUse_ ? 1.0 : data_.refArea; }
  void SetRefArea(double value) noexcept { data_.refArea = value; }
  /// Factor on the front and rear downforce coefficients.
  double DownforceModifier() const noexcept { return kDownforceModifier.Held(data_); }
  void SetDownforceModifier(double value) noexcept { kDownforceModifier.SetHeld(data_, value); }
  /// Factor on the front downforce coefficient.
  double DownforceModifierFront() const noexcept { return kDownforceModifierFront.Held(data_); }
  void SetDownforceModifierFront(double value) noexcept { kDownforceModifierFront.SetHeld(data_, value); }
  /// Factor on the rear downforce coefficient.
  double DownforceModifierRear() const noexcept { return kDownforceModifierRear.Held(data_); }
  void SetDownforceModifierRear(double value) noexcept { kDownforceModifierRear.SetHeld(data_, value); }
  /// Factor on the drag coefficient.
  double DragModifier() const noexcept { return kDragModifier.Held(data_); }
  void SetDragModifier(double value) noexcept { kDragModifier.SetHeld(data_, value); }
  /// Wind-tunnel offset of the drag coefficient.
  double WTOffsetCx() const noexcept { return kWTOffsetCx.Held(data_); }
  void SetWTOffsetCx(double value) noexcept { kWTOffsetCx.SetHeld(data_, value); }
  /// Wind-tunnel offset of the front downforce coefficient.
  double WTOffsetCzf() const noexcept { return kWTOffsetCzf.Held(data_); }
  void SetWTOffsetCzf(double value) noexcept { kWTOffsetCzf.SetHeld(data_, value); }
  /// Wind-tunnel offset of the rear downforce coefficient.
  double WTOffsetCzr() const noexcept { return kWTOffsetCzr.Held(data_); }
  void SetWTOffsetCzr(double value) noexcept { kWTOffsetCzr.SetHeld(data_, value); }
  /// Front wing angle [deg], handed to the aero map for its front-wing deltas.
  double FrontWingAngle() const noexcept { return kFrontWingAngle.Held(data_); }
  void SetFrontWingAngle(double value) noexcept { kFrontWingAngle.SetHeld(data_, value); }
  /// File title (no folder, no extension) of the aero map in the project folder.
  const std::string& AeroVariableComponentName() const noexcept { return data_.aeroVariableName; }
  /// Stores the aero map's file title ("none", " none" and a lone CR store ""); a change marks the map
  /// pending, so that the next Refresh reads it.
  void SetAeroVariableComponentName(const std::string& value);
  /// File title of the trim set in the project folder.
  const std::string& AeroTrimSetComponentName() const noexcept { return data_.aeroTrimSetName; }
  /// Stores the trim set's file title as SetAeroVariableComponentName does, marking the trim set pending.
  void SetAeroTrimSetComponentName(const std::string& value);
  /// A copy of the names of the selected trim-list items (at 1..n; element 0 holds nothing).
  platform::StringArray AeroTrimListSelections() const { return data_.trimListSelections; }
  /// Stores a copy of a 1-D array of trim-list names, indexed from 0 (elements below 0 are dropped);
  /// error 9 (source "Aero.AeroTrimListSelections") for an array without bounds.
  void SetAeroTrimListSelections(const platform::StringArray& selections);
  /// A copy of the selected trim-grid cells, each "front~rear" (at 1..n; element 0 holds nothing).
  platform::StringArray AeroTrimGridSelections() const { return data_.trimGridSelections; }
  /// As SetAeroTrimListSelections for the grid selections (source "Aero.AeroTrimGridSelections").
  void SetAeroTrimGridSelections(const platform::StringArray& selections);

  /// The owned aero map.
  velmora::AeroVariable& AeroVariable() noexcept { return *aeroVariable_; }
  const velmora::AeroVariable& AeroVariable() const noexcept { return *aeroVariable_; }
  /// The owned trim set.
  velmora::AeroTrimSet& AeroTrimSet() noexcept { return *aeroTrimSet_; }
  const velmora::AeroTrimSet& AeroTrimSet() const noexcept { return *aeroTrimSet_; }

  /// Combined drag-coefficient offset (trims, front wing, wind tunnel) of the last Refresh.
  double OffsetCx() const noexcept { return offsetCx_; }
  /// Combined front downforce-coefficient offset of the last Refresh.
  double OffsetCzf() const noexcept { return offsetCzf_; }
  /// Combined rear downforce-coefficient offset of the last Refresh.
  double OffsetCzr() const noexcept { return offsetCzr_; }

  // --- component contract ------------------------------------------------------------------------

  /// A copy of the module with copies of both components carrying their data, its pending flags and
  /// links, refreshed (pending component files are read then), with this module's dirtiness; the
  /// external model is not in use in the copy.
  std::unique_ptr<Aero> Clone() const;
  /// Clone, for callers that hold the component as a DataComponent.
  std::unique_ptr<DataComponent> CloneComponent() const override { return Clone(); }
  /// The same as Clone.
  std::unique_ptr<Aero> CloneAll() const { return Clone(); }
  /// Reads the aero file (the external library reads it while in use); the caller refreshes afterwards.
  bool DataRead(const std::string& asFilePath) override;
  /// Writes the aero file (the external library writes it while in use); the components are not written.
  bool DataWrite(const std::string& asFilePath) override;
  /// The path of the aero file (the external library's while in use).
  std::string Filepath() const override;
  /// Errors of a text taken in name the aero's read ("Aero.DataRead"), as its file reads do.
  std::string StateLetErrorSource() const override { return "Aero.DataRead"; }
  /// Whether the module differs from another (the external library's dirtiness while in use).
  bool IsDifferent(const DataComponent& aoRefObject) const override;
  /// Whether the module has unsaved changes (the external library's dirtiness while in use).
  bool IsDirty() const override;
  /// Marks the module changed or clean; no effect while the external model is in use.
  void SetIsDirty(bool abDirty) override;
  /// Reads the pending component files, applies the trim selections and forms the offsets. Does
  /// nothing while the external model is in use. Raises 8004843A (source "Aero.ComponentsRead") when a
  /// component file cannot be read.
  void Refresh() override;

  // --- engine-internal operations ----------------------------------------------------------------

  /// Replaces the trim set (CloneAll and the event's copy).
  void SetAeroTrimSet(std::unique_ptr<velmora::AeroTrimSet> trimSet);
  /// Replaces the aero map.
  void SetAeroVariable(std::unique_ptr<velmora::AeroVariable> map);
  /// Wires the module and its aero map to the converter.
  void SetUnits(const UnitsConverter* units) noexcept override;
  /// Whether the trim set's file title changed since its file was last read.
  bool AeroTrimSetPending() const noexcept { return aeroTrimSetPending_; }
  void SetAeroTrimSetPending(bool value) noexcept { aeroTrimSetPending_ = value; }
  /// Whether the aero map's file title changed since its file was last read.
  bool AeroVariablePending() const noexcept { return aeroVariablePending_; }
  void SetAeroVariablePending(bool value) noexcept { aeroVariablePending_ = value; }
  /// True only when the external model is in use and accepted the ambient conditions.
  bool AltAeroReady() const noexcept { return altAeroReady_ && altAeroUse_; }
  /// Stores whether the external model accepted the ambient conditions (set by the event).
  void SetAltAeroReady(bool value) noexcept { altAeroReady_ = value; }
  /// Whether the external aero model replaces the internal data (set by the event).
  bool AltAeroUse() const noexcept { return altAeroUse_; }
  void SetAltAeroUse(bool value) noexcept { altAeroUse_ = value; }
  /// Sets what the module reaches of its event.
  void SetEventLinks(AeroEventLinks links) { links_ = std::move(links); }
  /// What the module reaches of its event.
  const AeroEventLinks& EventLinks() const noexcept { return links_; }

  /// Drag and downforce [N] for the coefficients at an air speed [m/s]: fills elements 1 and 3.
  /// Air density from the external model while it is ready, else the event's environment [kg/m3].
  void FindAeroForces(const AeroCoeffs& coeffs, double arAirSpeed, AeroForces& forces) const;
  /// Reads the pending component files (the aero map ".EXT", the trim set ".TRM", by file title in the
  /// project folder, whatever the letter case of the extension); each pending flag is cleared even when
  /// its read fails. Raises 8004843A listing every file that failed.
  void ComponentsRead();
  /// The six coefficients at a front and a rear ride height [mm] and air speed [m/s], with the track
  /// segment's front downforce, rear downforce and drag offsets; `stateVector` is the state's row of
  /// result-channel values. Balance and LiftDrag keep the caller's values when their denominator is 0.
  /// The internal model allocates nothing; the first clamped map lookup after a Refresh writes the clip
  /// warning to the run log.
  void FindAeroCoeffs(double arFrontRideHeight, double arRearRideHeight, double arAirSpeed, double arSegmentOffsetCzf,
                      double arSegmentOffsetCzr, double arSegmentOffsetCx, platform::DoubleArray& stateVector,
                      AeroCoeffs& coeffs);
  /// Appends "Aero Module", "Aero Variable Component" (variable aero only) and "Aero Trim Component",
  /// each with CR LF, for what has unsaved changes.
  void IsDirtyAll(std::string& asDirtyList) const;

  /// Whether an external model's identifier asks for the packed ride-height input (exact comparison).
  static bool UsesRideHeightInput(std::string_view ident) noexcept { return ident == kRideHeightInputIdent; }
  /// The packed input of that model, elements 0 to 5 of `packed` (sized 0..5 here when it is not):
  /// ride height F and R [mm] (channels 126, 127), slip angle R [deg] (138), front roll [deg] (channel 62
  /// [mm] over the front track [mm], as an angle), steer angle [deg] (131) and the air speed [m/s].
  static void PackRideHeightInput(const platform::DoubleArray& stateVector, double arAirSpeed, double arFrontTrack,
                                  platform::DoubleArray& packed);

  // --- self-tests ----------------------------------------------------------------------------------

  /// The module's self-test: the sample aero written and read back through "aero.aro"; the name goes to
  /// `failed` or `passed`. Neither reads nor changes this module.
  void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const;
  /// The sample aero module: variable aero naming the components "ref self test ext aero" and
  /// "ref self test trm aero" (not read), with fixed values and modifiers set.
  static std::unique_ptr<Aero> CreateSampleAero();

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  /// Every object is alike once initialised: the external model's switch, which its text follows, is off.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<Aero>(); }
  std::vector<std::string> CompatibleVersions() const override { return {"AERO 2.0"}; }
  void ResetData() override;
  /// The declared fields, "REFAREA" as RefArea answers (1 while the external model is in use).
  void WriteFields(bku::CFileStream& stream) const override;
  /// Not while the external model is in use ("REFAREA" is then its own).
  bool WritesDataAlone() const override { return !altAeroUse_; }
  /// The declared fields; the component names are stored as their lets store them ("none" as "").
  void ReadFields(const ReadContext& context) override;
  /// The declared comparison, "REFAREA" as RefArea answers.
  bool DataDiffers(const DataComponent& other) const override;
  void Validate(std::string& problems) const override;
  /// Takes the file data of another module: the components, links, external switches and offsets stay;
  /// a changed component name marks that component pending, and a text read from a file marks each
  /// component that does not already hold, unchanged, the file its name gives.
  void TakeData(DataComponent&& other) override;

private:
  friend class Component<Aero>;
  /// Whether the component holds the file of the project folder that the title names, as read from it.
  bool HoldsComponentFile(const DataComponent& component, const std::string& title, const char* extension) const;
  /// The external libraries of the engine the module was wired with (80048435 when it was wired with none).
  ExternalLibraries& Libraries() const;
  void LogClipWarning();

  Data data_;
  // Components and event.
  std::unique_ptr<velmora::AeroVariable> aeroVariable_;
  std::unique_ptr<velmora::AeroTrimSet> aeroTrimSet_;
  AeroEventLinks links_;
  // External model switches, set by the event.
  bool altAeroUse_ = false;
  bool altAeroReady_ = false;
  // Pending component reads and the clip warning.
  bool aeroVariablePending_ = false;
  bool aeroTrimSetPending_ = false;
  bool clipWarningLogged_ = false;
  bool readFromFile_ = false;  // set on the object a file's text was read into
  // Offsets of the last Refresh.
  double offsetCx_ = 0;
  double offsetCzf_ = 0;
  double offsetCzr_ = 0;
  // The external model's packed input, kept to allocate nothing per query.
  platform::DoubleArray packedInput_;
};

}  // namespace velmora
