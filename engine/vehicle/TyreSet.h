// The tyre module of an event: four tyres by corner, read from the project folder when their file
// names change, with the grip modifiers, toe-in and cornering drag the lap solver applies, its
// ".tyr" file, and the external tyre model switch it passes to its tyres.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/DataComponent.h"
#include "foundation/FieldAccess.h"
#include "foundation/Positions.h"
#include "vehicle/Tyre.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

struct ModuleEventLinks;

/// The event's tyre set: one Tyre per corner (EPosition 4 to 7), each named in the file by a file title in
/// the project folder. State let and TyreComponentName let only mark corners pending; the next Refresh reads
/// the pending tyre files (".td1", or ".stt" under full external use) and sets the tyres' sides.
class TyreSet : public Component<TyreSet> {
public:
  /// The file version written (no other version is read).
  static constexpr std::string_view kFileVersion = "TYRESET 2.2";

  /// What the tyre-set file holds: modifiers and drag as fractions, toe-in [deg] and tyre file titles of
  /// the corners 4 to 7.
  struct Data {
    double corneringDragFactor = 0;
    double gripModifierGlobal = 1;
    std::array<double, 2> gripModifierAxle{1, 1};  ///< front, rear
    std::array<double, 4> toeIn{};
    std::array<std::string, 4> tyreComponentName;
  };
  /// The tyre-set file's fields.
  static const FieldList<Data>& Fields();
  /// Cornering drag and the overall grip modifier, held as fractions and shown in percent, as their
  /// accessors, the file's fields and the sweep catalogue reach them; the accessors take no unit.
  static constexpr Quantity<Data> kCorneringDragFactor{&Data::corneringDragFactor, {eUCScalar_percent}};
  static constexpr Quantity<Data> kGripModifierGlobal{&Data::gripModifierGlobal, {eUCScalar_percent}};
  /// The axles' grip modifiers (F, R) and the corners' toe-in (FL to RR), as their accessors reach them.
  static constexpr IndexedQuantity<Data, double, 2> kGripModifierAxle{
      &Data::gripModifierAxle, {eUCScalar_percent}, positions::Axle, RaiseInvalidPosition, "", nullptr, 1};
  static constexpr IndexedQuantity<Data, double, 4> kToeIn{&Data::toeIn, {eUCAngle}, positions::Corner,
                                                           RaiseInvalidPosition, "", nullptr, 4};

  /// A tyre set at its defaults with four new tyres.
  TyreSet();
  ~TyreSet() override;

  /// "TyreSet".
  const char* Name() const override { return "TyreSet"; }

  /// A copy with this set's switch, data, pending flags and dirtiness whose tyres are clones of this set's
  /// tyres (pending tyre files are read by its Refresh); never raises.
  std::unique_ptr<TyreSet> Clone() const;
  /// Clone, for callers that hold the component as a DataComponent.
  std::unique_ptr<DataComponent> CloneComponent() const override { return Clone(); }
  /// Reads the pending tyre files (unless initialising) and gives the tyres their sides.
  void Refresh() override;

  // --- properties -------------------------------------------------------------------------------

  /// Drag added in corners (fraction).
  double CorneringDragFactor() const noexcept { return kCorneringDragFactor.Held(data_); }
  void SetCorneringDragFactor(double value) noexcept { kCorneringDragFactor.SetHeld(data_, value); }
  /// Grip factor of an axle (1 front, 2 rear); error 381 for another position.
  double GripModifierAxle(int32_t anPosition) const;
  void SetGripModifierAxle(int32_t anPosition, double value);
  /// Grip factor of the whole car.
  double GripModifierGlobal() const noexcept { return kGripModifierGlobal.Held(data_); }
  void SetGripModifierGlobal(double value) noexcept { kGripModifierGlobal.SetHeld(data_, value); }
  /// Toe-in [deg] of a corner (4 to 7); error 381 for another position.
  double ToeIn(int32_t anPosition) const;
  void SetToeIn(int32_t anPosition, double value);
  /// File title of a corner's tyre (4 to 7), with "none", " none" and a lone CR read as ""; error 381 otherwise.
  std::string TyreComponentName(int32_t anPosition) const;
  /// Sets the file title of a corner's tyre and marks the corner pending when it changes; error 381 for another position.
  void SetTyreComponentName(int32_t anPosition, const std::string& value);
  /// The tyre of a corner (4 to 7); error 9 for another index.
  Tyre& Tyres(int32_t anIndex);
  const Tyre& Tyres(int32_t anIndex) const;
  /// Puts a tyre at a corner (4 to 7; error 9 otherwise): this set owns it, its corner is set, its external
  /// state synchronised; it is neither read nor refreshed.
  void SetTyres(int32_t anIndex, std::unique_ptr<Tyre> aoTyre);

  // --- engine-internal ----------------------------------------------------------------------------

  /// The links of the event that wired this set (none until an event wires it; a copy is unwired). The
  /// event keeps them alive while the set is its module.
  const ModuleEventLinks* EventLinks() const noexcept { return eventLinks_; }
  void SetEventLinks(const ModuleEventLinks* links) noexcept { eventLinks_ = links; }
  /// Wires the set and its tyres (and every tyre placed later) to the converter.
  void SetUnits(const UnitsConverter* units) noexcept override;
  /// Wires the tyre set and its tyres (every tyre it places) to an environment.
  void SetEnvironment(ComponentEnvironment* environment) noexcept override;
  /// Whether the event uses the external tyre model for this set.
  bool AltTyreUse() const noexcept { return altTyreUse_; }
  /// Switches the external tyre model and passes the switch to the tyres; with interface version 210 or later a
  /// change re-initialises the tyres and empties their names.
  void SetAltTyreUse(bool abUse);
  /// The library accepted the event's environment.
  void SetAltTyreReady(bool abReady) noexcept { altTyreReady_ = abReady; }
  /// The external tyre model is in use and ready.
  bool IsAltTyreActive() const noexcept { return altTyreReady_ && altTyreUse_; }
  /// Whether a corner's (4 to 7) tyre file waits to be read; error 9 for another corner.
  bool TyrePending(int32_t anPosition) const;
  void SetTyrePending(int32_t anPosition, bool value);
  /// Reads every pending tyre file; error 8004843A listing each file that failed (every tried flag is cleared).
  void ComponentsRead();
  /// Appends "Tyreset Module" when the set is dirty and one line per dirty tyre; true when a tyre is dirty.
  bool IsDirtyAll(std::string& asText) const;

  // --- self-tests ----------------------------------------------------------------------------------

  /// The set's self-test: the sample set written and read back through "tyreset.tyr"; the name goes to
  /// `failed` or `passed`. Neither reads nor changes this set.
  void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const;
  /// The sample tyre set: modifiers, toe-in and the four tyre names "sampletyreLF" to "sampletyreRR" (not read).
  static std::unique_ptr<TyreSet> CreateSampleTyreSet();

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  /// Every object is alike once initialised: its pending flags and links are not in its text.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<TyreSet>(); }
  void ResetData() override;
  /// The declared fields, noting whether the text comes from a file.
  void ReadFields(const ReadContext& context) override;
  /// Takes the data of a freshly read tyre set: a file read starts from four new tyres; a tyre name that
  /// changes marks its corner pending.
  void TakeData(DataComponent&& other) override;
  void Validate(std::string& problems) const override;

private:
  const ModuleEventLinks* eventLinks_ = nullptr;
  static std::size_t CornerIndex(int32_t anPosition);  // error 381 outside 4 to 7
  static std::size_t TyreIndex(int32_t anIndex);       // error 9 outside 4 to 7
  void PlaceTyre(std::size_t index, std::unique_ptr<Tyre> tyre);

  friend class Component<TyreSet>;
  Data data_;
  std::array<bool, 4> tyrePending_{};             // corners 4 to 7
  std::array<std::unique_ptr<Tyre>, 4> tyres_;    // corners 4 to 7

  bool altTyreUse_ = false;
  bool altTyreReady_ = false;
  bool isInitialising_ = false;  // set by ResetData: the Refresh of Initialise reads no tyre file
  bool readFromFile_ = false;    // of a freshly read object: its text came from a file
};

}  // namespace velmora
