// The suspension data module of an event: the setup per corner and axle, the links to its geometry,
// bump rubber and inventory components, the strut and steering models it owns, the characteristics
// the vehicle solvers ask for, and the setup build that relates it to the car before a run.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/FieldAccess.h"
#include "foundation/MMaths.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

class CDSusStrut;
class Chassis;
class ExtGeneric;
class SuspBumpRubber;
class SuspInventory;
class SuspSteering;
class SuspVariable;
class TyreSet;

/// The car's suspension: positions are EPosition codes (axles F 1 and R 2, corners FL 4 to RR 7).
///
/// For the per-position data (travels, spring, strut length, velocity ratio, bump rubber) the axle
/// positions stand for the axle's centre element (third spring); for the per-axle data (anti-roll bar,
/// centre-spring droop gap, roll-centre height, compliance stiffnesses) for the axle itself. A position
/// or axis a property does not take raises error 381 "Invalid position argument" and stores nothing.
/// Values are held in internal units ([mm], [N], [N/mm], [N/deg], [N.m/deg], [deg]); `aeUnitsName` names
/// the unit of the value passed or answered (default: the internal unit).
class Suspension : public Component<Suspension> {
public:
  /// The file version written.
  static constexpr std::string_view kFileVersion = "SUSPENSION 3.9";

  using PositionTable = std::array<double, 8>;       ///< indexed by EPosition; 0 and 3 unused
  using PositionNames = std::array<std::string, 8>;  ///< indexed by EPosition
  using PositionFlags = std::array<bool, 8>;         ///< indexed by EPosition
  using AxisTable = std::array<PositionTable, 3>;    ///< [force axis 0..2][axle]

  /// What the suspension file holds, in internal units (names are bare file titles).
  struct Data {
    double antiDiveFixed = 0;
    double antiLiftFixed = 0;
    double antiRiseFixed = 0;
    double antiSquatFixed = 0;
    PositionTable arbTorsionalRate{};
    PositionTable arbRatio{};  ///< [deg per mm]
    PositionNames arbName;
    PositionNames bumpRubberComponentName;
    PositionTable bumpTravel{};
    AxisTable camberStiffnessForce{};
    PositionTable camberStiffnessMoment{};
    PositionTable camberSetup{};
    PositionTable damperPreload{};
    PositionTable droopTravel{};
    PositionTable droopGapCentre{};
    PositionTable verticalInstallationRate{};
    bool isFixedCharacteristics = true;
    double rackRatio = 1;  ///< [deg per mm]
    PositionTable rideHeightSetup{};
    PositionTable rollCentreHeightRef{};
    PositionTable springPreload{};
    PositionTable springRate{};
    PositionNames springName;
    PositionTable strutLengthSetup{};
    PositionNames suspVariableComponentName;
    std::string suspInventoryComponentName;
    AxisTable toeStiffnessForce{};
    PositionTable toeStiffnessMoment{};
    PositionTable velocityRatioFixed{0, 1, 1, 0, 0, 0, 0, 0};  ///< a centre element's is 1, a corner's 0
  };
  /// The per-position values with their units and positions, as the accessors, the file's fields and the
  /// sweep catalogue reach them. Axles are the centre elements' or the axles' own, as each property says.
  using PositionValue = IndexedQuantity<Data, double, 8>;
  using PositionName = IndexedQuantity<Data, std::string, 8>;
  static constexpr PositionValue kVelocityRatioFixed{&Data::velocityRatioFixed, {}, positions::AxleOrCorner};
  static constexpr PositionValue kRollCentreHeightRef{&Data::rollCentreHeightRef, {eUCDisplacement}, positions::Axle};
  static constexpr PositionName kARBName{&Data::arbName, {}, positions::Axle};
  /// Degrees per millimetre: per unit of the displacement class.
  static constexpr PositionValue kARBRatio{&Data::arbRatio, {eUCDisplacement, true}, positions::Axle};
  static constexpr PositionValue kARBTorsionalRate{&Data::arbTorsionalRate, {eUCTorsionalSpringRate}, positions::Axle};
  static constexpr PositionValue kBumpTravel{&Data::bumpTravel, {eUCDisplacement}, positions::AxleOrCorner};
  static constexpr PositionValue kDroopTravel{&Data::droopTravel, {eUCDisplacement}, positions::AxleOrCorner};
  static constexpr PositionValue kSpringRate{&Data::springRate, {eUCSpringRate}, positions::AxleOrCorner};
  static constexpr PositionName kSpringName{&Data::springName, {}, positions::AxleOrCorner};
  static constexpr PositionValue kStrutLengthSetup{&Data::strutLengthSetup, {eUCDisplacement}, positions::AxleOrCorner};
  /// Degrees, the angle class's one unit: its accessors take no unit.
  static constexpr PositionValue kCamberSetup{&Data::camberSetup, {eUCAngle}, positions::Corner};
  static constexpr PositionValue kDamperPreload{&Data::damperPreload, {eUCForce}, positions::Corner};
  static constexpr PositionValue kSpringPreload{&Data::springPreload, {eUCForce}, positions::Corner};
  static constexpr PositionValue kVerticalInstallationRate{&Data::verticalInstallationRate, {eUCSpringRate},
                                                           positions::Corner};
  /// FL, FR and RL: the rear right follows from the other three.
  static constexpr PositionValue kRideHeightSetup{&Data::rideHeightSetup, {eUCDisplacement},
                                                  positions::CornerButRearRight};
  static constexpr PositionValue kDroopGapCentre{&Data::droopGapCentre, {eUCDisplacement}, positions::Axle};
  /// The compliance stiffnesses of an axle: per force axis 0 to 2 and for the moment (axis 5).
  static constexpr UnitsRule kStiffnessForceUnits{eUCAngularSpringRate};
  static constexpr PositionValue kCamberStiffnessMoment{&Data::camberStiffnessMoment, {eUCTorsionalSpringRate},
                                                        positions::Axle};
  static constexpr PositionValue kToeStiffnessMoment{&Data::toeStiffnessMoment, {eUCTorsionalSpringRate},
                                                     positions::Axle};
  /// Degrees per millimetre: per unit of the displacement class.
  static constexpr Quantity<Data> kRackRatio{&Data::rackRatio, {eUCDisplacement, true}};
  /// The fixed anti-dive, anti-lift, anti-rise and anti-squat angles [deg]; their accessors take no unit.
  static constexpr Quantity<Data> kAntiDiveFixed{&Data::antiDiveFixed, {eUCAngle}};
  static constexpr Quantity<Data> kAntiLiftFixed{&Data::antiLiftFixed, {eUCAngle}};
  static constexpr Quantity<Data> kAntiRiseFixed{&Data::antiRiseFixed, {eUCAngle}};
  static constexpr Quantity<Data> kAntiSquatFixed{&Data::antiSquatFixed, {eUCAngle}};

  /// The suspension file's fields: the module's own, then 12 for each of corners 4 to 6 and 11 for
  /// corner 7, then 17 for each axle, and the spring and anti-roll bar names while an inventory is named.
  static const FieldList<Data>& Fields();

  /// A suspension at its defaults, in fixed-characteristics mode.
  Suspension();
  ~Suspension() override;

  /// "Suspension".
  const char* Name() const override { return "Suspension"; }

  // --- fixed characteristics ---------------------------------------------------------------------

  /// Front anti-dive angle [deg] (braking forces at the contact patch), with fixed characteristics.
  double AntiDiveFixed() const noexcept { return kAntiDiveFixed.Held(data_); }
  void SetAntiDiveFixed(double value) noexcept { kAntiDiveFixed.SetHeld(data_, value); }
  /// Front anti-lift angle [deg] (acceleration forces at the hub), with fixed characteristics.
  double AntiLiftFixed() const noexcept { return kAntiLiftFixed.Held(data_); }
  void SetAntiLiftFixed(double value) noexcept { kAntiLiftFixed.SetHeld(data_, value); }
  /// Rear anti-rise angle [deg] (braking forces at the contact patch), with fixed characteristics.
  double AntiRiseFixed() const noexcept { return kAntiRiseFixed.Held(data_); }
  void SetAntiRiseFixed(double value) noexcept { kAntiRiseFixed.SetHeld(data_, value); }
  /// Rear anti-squat angle [deg] (acceleration forces at the hub), with fixed characteristics.
  double AntiSquatFixed() const noexcept { return kAntiSquatFixed.Held(data_); }
  void SetAntiSquatFixed(double value) noexcept { kAntiSquatFixed.SetHeld(data_, value); }
  /// True: fixed values; false: the ride-height-dependent geometry tables of the corners.
  bool IsFixedCharacteristics() const noexcept { return data_.isFixedCharacteristics; }
  void SetIsFixedCharacteristics(bool value) noexcept { data_.isFixedCharacteristics = value; }
  /// Wheel displacement over spring displacement with fixed characteristics (axles and corners).
  double VelocityRatioFixed(int32_t anPosition) const;
  void SetVelocityRatioFixed(int32_t anPosition, double value);
  /// Roll-centre height [mm] above the reference plane on the centre line, of an axle (fixed characteristics).
  double RollCentreHeightRef(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetRollCentreHeightRef(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);

  // --- anti-roll bars ----------------------------------------------------------------------------

  /// Name of the axle's anti-roll bar in the inventory.
  const std::string& ARBName(int32_t anPosition) const;
  void SetARBName(int32_t anPosition, std::string value);
  /// No longer supported (error 380): the linear rate is replaced by ARBTorsionalRate with ARBRatio.
  double ARBRate(int32_t anPosition, int32_t aeUnitsName = eUCSpringRate_N_per_mm) const;
  /// No longer supported (error 380).
  void SetARBRate(int32_t anPosition, double value, int32_t aeUnitsName = eUCSpringRate_N_per_mm);
  /// Anti-roll bar motion ratio of an axle [deg of bar twist per mm of wheel travel], per unit of `aeUnitsName`.
  double ARBRatio(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetARBRatio(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Torsional rate of an axle's anti-roll bar [N.m/deg].
  double ARBTorsionalRate(int32_t anPosition, int32_t aeUnitsName = eUCTorsionalSpringRate_N_m_per_deg) const;
  void SetARBTorsionalRate(int32_t anPosition, double value,
                           int32_t aeUnitsName = eUCTorsionalSpringRate_N_m_per_deg);

  // --- per position --------------------------------------------------------------------------------

  /// Full bump travel [mm] from setup to the bump stop, ignoring the bump rubber.
  double BumpTravel(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetBumpTravel(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Full droop travel [mm] from setup to the droop stop, ignoring the bump rubber.
  double DroopTravel(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetDroopTravel(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Spring rate [N/mm] used without an inventory.
  double SpringRate(int32_t anPosition, int32_t aeUnitsName = eUCSpringRate_N_per_mm) const;
  void SetSpringRate(int32_t anPosition, double value, int32_t aeUnitsName = eUCSpringRate_N_per_mm);
  /// Name of the position's spring in the inventory.
  const std::string& SpringName(int32_t anPosition) const;
  void SetSpringName(int32_t anPosition, std::string value);
  /// Strut length at setup [mm].
  double StrutLengthSetup(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetStrutLengthSetup(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);

  // --- per corner ----------------------------------------------------------------------------------

  /// Camber angle at setup [deg].
  double CamberSetup(int32_t anPosition) const;
  void SetCamberSetup(int32_t anPosition, double value);
  /// Fixed extension force of the damper [N].
  double DamperPreload(int32_t anPosition, int32_t aeUnitsName = eUCForce_N) const;
  void SetDamperPreload(int32_t anPosition, double value, int32_t aeUnitsName = eUCForce_N);
  /// Spring force preloaded against the droop stop [N].
  double SpringPreload(int32_t anPosition, int32_t aeUnitsName = eUCForce_N) const;
  void SetSpringPreload(int32_t anPosition, double value, int32_t aeUnitsName = eUCForce_N);
  /// Vertical installation stiffness [N/mm] of the corner.
  double VerticalInstallationRate(int32_t anPosition, int32_t aeUnitsName = eUCSpringRate_N_per_mm) const;
  void SetVerticalInstallationRate(int32_t anPosition, double value, int32_t aeUnitsName = eUCSpringRate_N_per_mm);
  /// Ride height at setup [mm] of FL, FR or RL (RR follows from the other three).
  double RideHeightSetup(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetRideHeightSetup(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);

  // --- per axle ------------------------------------------------------------------------------------

  /// Gap [mm] between the axle's centre spring and its droop stop at full droop.
  double DroopGapCentre(int32_t anPosition, int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetDroopGapCentre(int32_t anPosition, double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Camber compliance stiffness [N/deg] of an axle for force axis 0, 1 or 2.
  double CamberStiffnessForce(int32_t anAxis, int32_t anPosition,
                              int32_t aeUnitsName = eUCAngularSpringRate_N_per_deg) const;
  void SetCamberStiffnessForce(int32_t anAxis, int32_t anPosition, double value,
                               int32_t aeUnitsName = eUCAngularSpringRate_N_per_deg);
  /// Camber compliance stiffness [N.m/deg] of an axle for the moment (axis 5).
  double CamberStiffnessMoment(int32_t anAxis, int32_t anPosition,
                               int32_t aeUnitsName = eUCTorsionalSpringRate_N_m_per_deg) const;
  void SetCamberStiffnessMoment(int32_t anAxis, int32_t anPosition, double value,
                                int32_t aeUnitsName = eUCTorsionalSpringRate_N_m_per_deg);
  /// Toe compliance stiffness [N/deg] of an axle for force axis 0, 1 or 2.
  double ToeStiffnessForce(int32_t anAxis, int32_t anPosition,
                           int32_t aeUnitsName = eUCAngularSpringRate_N_per_deg) const;
  void SetToeStiffnessForce(int32_t anAxis, int32_t anPosition, double value,
                            int32_t aeUnitsName = eUCAngularSpringRate_N_per_deg);
  /// Toe compliance stiffness [N.m/deg] of an axle for the moment (axis 5).
  double ToeStiffnessMoment(int32_t anAxis, int32_t anPosition,
                            int32_t aeUnitsName = eUCTorsionalSpringRate_N_m_per_deg) const;
  void SetToeStiffnessMoment(int32_t anAxis, int32_t anPosition, double value,
                             int32_t aeUnitsName = eUCTorsionalSpringRate_N_m_per_deg);

  // --- steering ------------------------------------------------------------------------------------

  /// Hand-wheel angle over rack travel [deg per mm], per unit of `aeUnitsName`.
  double RackRatio(int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetRackRatio(double value, int32_t aeUnitsName = eUCDisplacement_mm);

  // --- components ----------------------------------------------------------------------------------

  /// File title of the position's bump rubber (".rub" in the project folder).
  const std::string& BumpRubberComponentName(int32_t anPosition) const;
  /// Sets the title ("none" and " none" become empty); a changed title marks the rubber for reading.
  void SetBumpRubberComponentName(int32_t anPosition, const std::string& value);
  /// File title of the corner's geometry (".svr" in the project folder).
  const std::string& SuspVariableComponentName(int32_t anPosition) const;
  /// Sets the title ("none" and " none" become empty); a changed title marks the geometry for reading.
  void SetSuspVariableComponentName(int32_t anPosition, const std::string& value);
  /// File title of the inventory (".sin" in the project folder).
  const std::string& SuspInventoryComponentName() const noexcept { return data_.suspInventoryComponentName; }
  /// Sets the title ("none" and " none" become empty); a changed title marks the inventory for reading.
  void SetSuspInventoryComponentName(const std::string& value);
  /// The bump rubber of a position's strut (the object itself).
  SuspBumpRubber& BumpRubber(int32_t anPosition) const;
  /// The geometry component of a corner's strut (the object itself).
  velmora::SuspVariable& SuspVariable(int32_t anPosition) const;
  /// The inventory component (the object itself).
  velmora::SuspInventory& SuspInventory() const noexcept { return *inventory_; }

  /// Reads the changed components, copies the setup into the struts, resolves spring and anti-roll bar
  /// rates from the inventory and rebuilds the steering tables.
  void Refresh() override;

  // --- engine-internal -----------------------------------------------------------------------------

  /// Replaces the inventory component object.
  void SetSuspInventory(std::unique_ptr<velmora::SuspInventory> inventory);
  /// True when an inventory is named ("none" counts as no name).
  bool HasSuspInventory() const;
  /// The strut of a position 1 to 7 (the object itself).
  CDSusStrut& Strut(int32_t anPosition) const;
  /// The steering model (the object itself).
  SuspSteering& Steering() const noexcept { return *steering_; }
  /// Whether the position's bump rubber is to be read at the next component read.
  bool BumpRubberChanged(int32_t anPosition) const;
  void SetBumpRubberChanged(int32_t anPosition, bool value);
  /// Whether the corner's geometry is to be read at the next component read.
  bool SuspVariableChanged(int32_t anPosition) const;
  void SetSuspVariableChanged(int32_t anPosition, bool value);
  /// Whether the inventory is to be read at the next component read.
  bool SuspInventoryChanged() const noexcept { return suspInventoryChanged_; }
  void SetSuspInventoryChanged(bool value) noexcept { suspInventoryChanged_ = value; }
  /// While true, Refresh reads no component files.
  bool HoldComponentsRead() const noexcept { return holdComponentsRead_; }
  void SetHoldComponentsRead(bool value) noexcept { holdComponentsRead_ = value; }
  /// A kept read made with the same project folder and holding of the components' reads, whose component
  /// files still resolve to the same paths holding the same bytes.
  bool TakesKeptRead(const DataComponent& kept) const override;
  /// Loads every component marked for reading from the project folder; error 8004843A naming those that
  /// failed, after trying all of them.
  void ComponentsRead() { ComponentsRead(false); }
  /// Camber at setup minus the geometry's camber at the setup strut length [deg], set by the setup build.
  double CamberSetupOffset(int32_t anPosition) const;
  /// The anti-roll bar rate of an axle [N.m/deg] that Refresh resolved.
  double ARBTorsionalRateInUse(int32_t anPosition) const;
  /// The event's generic-library module whose hooks the anti-roll bar and centre-spring forces consult
  /// (nullptr: none).
  void SetExtGeneric(ExtGeneric* module) noexcept { extGeneric_ = module; }
  /// The chassis whose track widths the conversion of older suspension files uses (the chassis of the
  /// event that reads them; nullptr: none, a half track of 1000 mm). The owner calls it before reading;
  /// copies and clones keep it.
  void SetConversionChassis(const Chassis* chassis) noexcept { conversionChassis_ = chassis; }
  /// The chassis set by SetConversionChassis.
  const Chassis* ConversionChassis() const noexcept { return conversionChassis_; }
  /// Whether the corner's geometry was converted from older tables on reading and is kept in memory
  /// until the suspension is written (DataWrite then writes it under a title that replaces no file).
  bool SuspVariableUnsaved(int32_t anPosition) const;
  /// Appends "Suspension Module" when the module changed and one line per changed bump rubber and (with
  /// the geometry tables in use) geometry component; true when a component line was appended.
  bool ListDirtyComponents(std::string& asStatus) const;
  /// A copy with the same settings and pending-read flags, refreshed; its components are those its own
  /// refresh loads. Errors at any step are ignored.
  std::unique_ptr<DataComponent> CloneComponent() const override;
  /// Clone that also carries copies of the inventory, bump rubbers and geometry components; errors pass on.
  std::unique_ptr<Suspension> CloneAll() const;
  /// Writes the geometry converted from older tables, each under a title that replaces no file in the
  /// project folder, then the suspension file (which holds those titles). True on success.
  bool DataWrite(const std::string& asFilePath) override;

  // --- characteristics for the solvers (strut length and rack travel in [mm]) ------------------------

  /// Anti-dive angle [deg] of F, FL or FR.
  double AntiDive(int32_t anPosition, double strutLength, double rackTravel) const;
  /// Anti-lift angle [deg] of F, FL or FR.
  double AntiLift(int32_t anPosition, double strutLength, double rackTravel) const;
  /// Anti-rise angle [deg] of R, RL or RR.
  double AntiRise(int32_t anPosition, double strutLength, double rackTravel) const;
  /// Anti-squat angle [deg] of R, RL or RR.
  double AntiSquat(int32_t anPosition, double strutLength, double rackTravel) const;
  /// Anti-roll angle [deg] of an axle or corner.
  double AntiRoll(int32_t anPosition, double strutLength, double rackTravel) const;
  /// Kinematic camber [deg] of a corner.
  double CamberKinematic(double strutLength, double rackTravel, int32_t anPosition) const;
  /// Caster trail [mm] of a corner (0 with fixed characteristics).
  double CasterTrail(double strutLength, double rackTravel, int32_t anPosition) const;
  /// Kingpin offset [mm] of a corner (0 with fixed characteristics).
  double KingpinOffset(double strutLength, double rackTravel, int32_t anPosition) const;
  /// Wheel displacement over strut displacement of an axle centre element or corner.
  double VelRatio(double strutLength, double rackTravel, int32_t anPosition) const;
  /// Road-wheel angle per rack travel [deg/mm] of a side (ePosLH, else right); 1 with fixed characteristics.
  double SteeringRatio(int32_t side, double strutLength, double rackTravel) const;
  /// Deflection [mm] of a corner's installation under a force [N]; 0 without installation rate.
  double InstallationDeflection(double force, int32_t anPosition) const;
  /// Camber change [deg] of a corner from the compliance under forces [N] and a moment [N.m].
  double CamberCompliance(double forceX, double forceY, double forceZ, double moment, int32_t anPosition) const;
  /// Toe change [deg] of a corner from the compliance under forces [N] and a moment [N.m].
  double ToeCompliance(double forceX, double forceY, double forceZ, double moment, int32_t anPosition) const;
  /// Anti-roll bar force [N] at a corner for the wheel displacements [mm] of its axle (fixed characteristics)
  /// or the strut lengths [mm] and rack travel [mm] (geometry); `barInput` receives the bar twist [deg].
  /// A negative left strut length keeps the external generic model out.
  double ForceAntiRollBar(int32_t anPosition, double leftDisplacement, double rightDisplacement, double& barInput,
                          platform::DoubleArray& state, double leftStrutLength, double rightStrutLength,
                          double rackTravel) const;
  /// ForceAntiRollBar at one corner for one rack travel while its axle partner keeps one strut length,
  /// prepared for many strut lengths of the corner: the partner's bar input and the table searches are found
  /// once. The same values bit for bit; with fixed characteristics, the external generic model's hook, another
  /// partner length or a value that cannot be taken the short way, ForceAntiRollBar answers itself.
  class AntiRollBarLookup {
  public:
    AntiRollBarLookup(const Suspension& suspension, int32_t corner, double partnerStrutLength, double rackTravel);
    /// The corner's lookups prepared for a partner length still to be given (Rebind).
    AntiRollBarLookup(const Suspension& suspension, int32_t corner, double rackTravel);
    /// The same, `barRowsChecked`: the caller has found that the strut-length ordinates of the corner's bar input
    /// angle and bar ratio pages rise strictly (SuspVariable::PageRowsRise, nothing changed since).
    AntiRollBarLookup(const Suspension& suspension, int32_t corner, double rackTravel, bool barRowsChecked);
    /// The same, `barPagesShared` also: the caller has found that the bar ratio page holds the bar input angle
    /// page's ordinates, bit for bit (SuspVariable::PagesShareOrdinates, nothing changed since), so the rack travel
    /// is located once for both pages. Only with `barRowsChecked`.
    AntiRollBarLookup(const Suspension& suspension, int32_t corner, double rackTravel, bool barRowsChecked,
                      bool barPagesShared);
    /// A copy holds its own copy of the lookups its source holds, and shares those its source shares.
    AntiRollBarLookup(const AntiRollBarLookup& other);
    AntiRollBarLookup& operator=(const AntiRollBarLookup& other);
    /// The same lookup for another partner strut length [mm]. It shares this lookup's table searches (each
    /// search starts where the last one of either ended): it must not outlive this lookup.
    AntiRollBarLookup Rebind(double partnerStrutLength) const;
    /// As ForceAntiRollBar (corner and rack travel as prepared).
    double operator()(double leftDisplacement, double rightDisplacement, double& barInput,
                      platform::DoubleArray& state, double leftStrutLength, double rightStrutLength) const {
      return Force(ready_, partnerLength_, partnerInput_, leftDisplacement, rightDisplacement, barInput, state,
                   leftStrutLength, rightStrutLength);
    }
    /// What a lookup bound to a partner strut length holds of it: the length and the bar input angle there.
    struct Binding {
      bool ready = false;  ///< the tables answer at the length
      double length = 0;
      double input = 0;
    };
    /// This lookup bound to a partner strut length [mm] as Rebind binds it, without the lookup: the partner's
    /// lengths are looked up on a span of their own (each lookup starting where the last one of a partner ended).
    Binding Bind(double partnerStrutLength) const {
      Binding b;
      b.ready = fast_;
      b.length = partnerStrutLength;
      if (fast_) b.input = tables_->partner(partnerStrutLength);  // ARBInputAngle at the partner's length
      return b;
    }
    /// As the lookup Rebind gives for the binding's partner length.
    double operator()(const Binding& partner, double leftDisplacement, double rightDisplacement, double& barInput,
                      platform::DoubleArray& state, double leftStrutLength, double rightStrutLength) const {
      return Force(partner.ready, partner.length, partner.input, leftDisplacement, rightDisplacement, barInput, state,
                   leftStrutLength, rightStrutLength);
    }

  private:
    double Force(bool ready, double partnerLength, double partnerInput, double leftDisplacement,
                 double rightDisplacement, double& barInput, platform::DoubleArray& state, double leftStrutLength,
                 double rightStrutLength) const {
      const double partner = left_ ? rightStrutLength : leftStrutLength;
      if (ready && partner == partnerLength) {
        const double own = left_ ? leftStrutLength : rightStrutLength;
        double input = 0.0;
        double ratio = 0.0;
        tables_->own(own, input, ratio);
        const double in = left_ ? partnerInput - input : input - partnerInput;
        const double force = rate_ * in / ratio;
        if (ratio != 0.0 && std::isfinite(force)) {
          barInput = in;
          return left_ ? -force : force;
        }
      }
      return suspension_->ForceAntiRollBar(corner_, leftDisplacement, rightDisplacement, barInput, state,
                                           leftStrutLength, rightStrutLength, rackTravel_);
    }
    /// The geometry pages of the bar input angle and the bar ratio at the rack travel: the two together at the own
    /// corner's lengths (pages of one table, whose rows are searched once for both), and the input angle again at
    /// the partner's, each keeping the span of its own last lookup.
    struct Tables {
      MMaths::RowLookupPair own;  ///< input angle, ratio
      MMaths::RowLookup partner;
    };
    /// A lookup sharing `source`'s tables, bound to a partner length.
    AntiRollBarLookup(const AntiRollBarLookup& source, double partnerStrutLength);
    bool Owns() const noexcept { return tables_ == &own_; }

    const Suspension* suspension_;
    double partnerLength_;
    double rackTravel_;
    int32_t corner_;
    bool fast_ = false;   // the tables answer (geometry characteristics, no external hook)
    bool ready_ = false;  // fast, and a partner length is given
    bool left_ = false;
    double rate_ = 0;
    double partnerInput_ = 0;
    const Tables* tables_ = nullptr;  // &own_, or the tables of the lookup this one was bound from
    Tables own_;                      // unused in a lookup that shares another's
  };
  /// False when ForceCentreSpring of the axle answers 0 at once and leaves the deflection as it is (no velocity
  /// ratio, or neither spring nor bump rubber), whatever the compressions.
  bool CentreSpringEngages(int32_t anPosition) const;
  /// Force [N] of an axle's centre element at each wheel for the corner strut compressions [mm] from full
  /// droop (zero displacement at setup) and the other axle's spring deflection [mm]; `deflection` receives
  /// this centre spring's deflection [mm] (left as it is when the element takes no part).
  double ForceCentreSpring(int32_t anPosition, double leftCompression, double rightCompression,
                           double otherDeflection, bool atSetup, double& deflection) const;

  // --- setup build ---------------------------------------------------------------------------------

  /// Relates the suspension to the car in its setup state and builds every corner's strut tables. Any error
  /// leaves the struts as they were before the build (80048439, source "Suspension.Build"; a cancel passes
  /// through unchanged).
  void Build(const Chassis& chassis, const TyreSet& tyreSet, bool writeDumps);
  /// Sets each corner strut's ride height on the plane through the setup ride heights at the chassis's
  /// measurement points.
  void CalcRHSetupRefFromUser(const Chassis& chassis);
  /// The centre spring's setup force [N] per wheel of an axle; error 80048439 when it exceeds the axle's
  /// sprung weight.
  double CheckCentreDroopTravel(const Chassis& chassis, int32_t anPosition) const;
  /// Reduces a corner strut's droop travel to what the spring allows [mm], appending a note to `message`.
  void CheckCornerDroopTravel(double droopPossible, int32_t anPosition, std::string& message);

  // --- self-tests ----------------------------------------------------------------------------------

  /// The suspension's self-tests on this (new, default) suspension: the anti-roll bar, centre-spring,
  /// ride-height and steer-angle checks, then the file tests; each name goes to `failed` or `passed`. The
  /// component and reference files lie in the engine's self-test folder, which is the project folder.
  void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed);
  /// The sample suspension of the self-tests, entered in internal units.
  static std::unique_ptr<Suspension> CreateSampleSuspension();
  /// The same suspension entered in inches, pounds and lb.ft/deg.
  static std::unique_ptr<Suspension> CreateSampleSuspensionImperial();
  bool SelfTest_ForceAntiRollBar(const MLibDataClass::SelfTestRun& run);
  bool SelfTest_ForceCentreSpring(const MLibDataClass::SelfTestRun& run);
  bool SelfTest_CalcRHSetupRefFromUser(const MLibDataClass::SelfTestRun& run);
  bool SelfTest_SteerAngles(const MLibDataClass::SelfTestRun& run);
  void SelfTest_Serialise_Suspension_Legacy(const MLibDataClass::SelfTestRun& run, bku::TestList& failed,
                                            bku::TestList& passed);

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  /// Its text alone: only the older files' rocker and camber flags, which State never writes, read table files.
  bool StateLetReadsTextAlone() const override { return true; }
  /// Every object is alike once initialised: its links and pending flags are not in its text.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<Suspension>(); }
  /// A new suspension is reset: what its construction's Refresh builds (the struts' settings, the steering
  /// tables, the bar rates in use) no read takes from it.
  bool NewObjectIsReset() const override { return true; }
  std::vector<std::string> CompatibleVersions() const override {
    return {"SUSPENSION 2.0", "SUSPENSION 3.1", "SUSPENSION 3.2", "SUSPENSION 3.3", "SUSPENSION 3.4",
            "SUSPENSION 3.5", "SUSPENSION 3.6", "SUSPENSION 3.7", "SUSPENSION 3.8"};
  }
  void ResetData() override;
  /// Reads the text's version: older key numbers, names through their setters, the older anti-roll bar
  /// data and the conversion of older rocker and camber tables into geometry kept in memory.
  void ReadFields(const ReadContext& context) override;
  /// The component names compare without letter case, the geometry names only with the tables in use.
  bool DataDiffers(const DataComponent& other) const override;
  /// Any change of a name written to the file counts as unsaved, whatever IsDifferent says of it.
  bool DiffersFromSnapshot(const DataComponent& snapshot) const override;
  /// A file read loads the named components into the freshly read suspension.
  void ReadSubComponents() override;
  /// ComponentsRead; `shareReads`: every component is as made (those of a freshly read suspension), so that
  /// a component naming a file another one of its class took takes that read rather than reading it again.
  void ComponentsRead(bool shareReads);
  /// Takes the data of a freshly read suspension; from a file its components too, otherwise a changed
  /// name marks its component for reading.
  void TakeData(DataComponent&& other) override;
  std::unique_ptr<DataComponent> NewObject() const override;
  void Validate(std::string& problems) const override;
  /// A file read depends on its text, the project folder, whether the components' reads are held and the
  /// component files read (ReadSources); older files' table conversions and an inventory are read anew.
  bool KeepsReads() const override { return true; }
  /// A read whose component files were all taken from known bytes, with no inventory and nothing converted.
  bool ReadIsKeepable() const override;
  /// Copies what TakeData takes of a file read: the data, the flags of components still to be read, and new
  /// components that took the reads of the other's (its total strut's keep theirs, as TakeData leaves them).
  void CopyData(const DataComponent& other) override;

private:
  /// A suspension made to have a text read into it (NewObject while a ParseTargetScope lives): at its
  /// defaults, with new struts, steering and inventory, but not refreshed, and its struts make their
  /// components when first asked for. A read takes its data and the components it read from it, never
  /// what its construction's Refresh would have built.
  struct ReadTarget {};
  explicit Suspension(ReadTarget);
  /// Makes the struts of positions 1 to 7, the steering and the inventory anew; `readTarget`: struts that
  /// make their components when first asked for.
  void MakeParts(bool readTarget = false);

  double CompliancePart(const AxisTable& force, const PositionTable& moment, double forceX, double forceY,
                        double forceZ, double momentValue, int32_t anPosition) const;
  void BuildCorner(const Chassis& chassis, const TyreSet& tyreSet, int32_t corner, bool writeDumps,
                     std::string& message);

  /// What a file read took besides its text, for TakesKeptRead on its kept copies: set by the freshly read
  /// suspension's component reads and taken with the read.
  struct ReadSources {
    /// A component file read: its title and extension, the path they gave and the bytes its data came from.
    struct File {
      std::string title;
      const char* extension = "";
      std::string path;
      std::string bytes;
    };
    std::string folder;           // the project folder the components were looked for in
    bool componentsHeld = false;  // the components' reads were held: none was read
    bool complete = true;         // every file read is listed with its bytes
    std::vector<File> files;      // each path once
  };

  // Not data: state kept across reads.
  std::shared_ptr<const ReadSources> readSources_;
  bool holdComponentsRead_ = false;
  bool suspInventoryChanged_ = false;
  PositionFlags suspVariableChanged_{};
  PositionFlags bumpRubberChanged_{};
  PositionFlags suspVariableUnsaved_{};  // corners whose converted geometry waits for DataWrite
  bool componentsLoaded_ = false;        // set in a freshly read suspension whose components were read
  std::unique_ptr<velmora::SuspInventory> inventory_;
  std::array<std::unique_ptr<CDSusStrut>, 8> struts_;  // positions 1 to 7
  std::unique_ptr<SuspSteering> steering_;
  PositionTable camberSetupOffset_{};
  PositionTable arbTorsionalRateInUse_{};
  double antiRollFixed_ = 0;  // no property sets it
  ExtGeneric* extGeneric_ = nullptr;
  const Chassis* conversionChassis_ = nullptr;

  friend class Component<Suspension>;
  Data data_;
};

namespace MSuspension {
/// A suspension in fixed-characteristics mode, refreshed and built with the suspension test chassis and
/// the test tyre at every corner (read through the run's scratch folder): the fixture of the centre-spring
/// and the suspension mechanics self-tests.
std::unique_ptr<Suspension> CreateTestSuspension(const MLibDataClass::SelfTestRun& run);
}  // namespace MSuspension

}  // namespace velmora
