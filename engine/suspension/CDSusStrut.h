// The strut model of one suspension position: its setup values, its bump rubber and geometry
// components, and the strut tables (strut force, wheel force and hub position over strut length and
// rack travel) that the setup build makes and the vertical solver reads.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MMaths.h"
#include "platform/SafeArray.h"

namespace velmora {

class Suspension;
class SuspBumpRubber;
class SuspVariable;

/// Pages of the strut table.
enum EStrutTablePage : int32_t {
  eStrutPageStrutForce = 1,   ///< strut force [N]
  eStrutPageWheelForce = 2,   ///< wheel force [N] = strut force / velocity ratio
  eStrutPageHubPosition = 3,  ///< hub position [mm]
};

/// One position's strut (lengths, travels and hub positions in [mm], forces in [N], rates in [N/mm]).
///
/// A strut is shortest at full bump and longest at full droop; compression is measured from full droop.
/// The lookups hold values at the table edges (the three per-rack lookups extend linearly) and
/// allocate nothing; they must not be used before the first BuildStrutTable.
class CDSusStrut {
public:
  /// The tables and values a build produces; a build makes a new set and takes it on success only.
  struct Tables {
    double springForceAtFullDroop = 0;  ///< spring force at full droop [N]
    double velocityRatioFixed = 1;      ///< fixed velocity ratio
    double hubPositionOffset = 0;       ///< hub height at setup - setup reference ride height - hub position at setup [mm]
    double hubPositionSetup = 0;        ///< hub position at the setup strut length and zero rack travel [mm]
    platform::DoubleArray strut;        ///< [0..nStrut][0..nRack][1..3]
    platform::DoubleArray rackTravels;  ///< [0..nRack - 1] rack-travel ordinates [mm]
    platform::DoubleArray wheelForceFullBump;  ///< per rack point [N]
    platform::DoubleArray hubFullBump;         ///< per rack point [mm]
    platform::DoubleArray hubFullDroop;        ///< per rack point [mm]
    platform::DoubleArray hubToStrut;          ///< [0..nHub][0..nRack]: strut length at a hub position
    int32_t nStrut = 0;                        ///< number of strut points
    int32_t nRack = 0;                         ///< number of rack points
    int32_t nHub = 0;                          ///< number of hub rows of the hub-to-strut table
    int32_t zeroRackColumn = 0;                ///< the rack column whose ordinate is 0
    bool strutRowsRise = false;                ///< the strut lengths of the strut table rise strictly
    bool hubRowsRise = false;                  ///< the hub positions of the hub-to-strut table rise strictly
    bool hubEndsChecked = false;  ///< rack travels and the full-bump and full-droop hub positions all hold 0 to nRack - 1
  };

  /// What a setup build changes in a strut, kept so that a failed build can be undone.
  struct BuildState {
    double droopTravel = 0;         ///< [mm]
    double rideHeightSetupRef = 0;  ///< [mm]
    double rideHeightStatic = 0;    ///< [mm]
    double centreTravelRef = 0;     ///< [mm]
    Tables tables;                  ///< the strut tables
  };

  /// A strut with a new bump rubber and geometry component, fixed velocity ratio 1, everything else 0.
  CDSusStrut();
  /// As CDSusStrut(), but each component is made when it is first asked for (a new one made then is what
  /// one made now would be): the struts of a suspension made to have a text read into it, which asks for
  /// few of its fourteen components.
  struct ComponentsWhenAsked {};
  explicit CDSusStrut(ComponentsWhenAsked);
  ~CDSusStrut();
  CDSusStrut(const CDSusStrut&) = delete;
  CDSusStrut& operator=(const CDSusStrut&) = delete;

  /// Builds the strut tables from the geometry, spring, damper preload and bump rubber: strut points every
  /// 1 mm from full bump to full droop at each rack point of the geometry. On any error (80048439, source
  /// "CDSusStrut.BuildStrutTable") the tables in use stay as they were.
  /// @param suspension the owning suspension (velocity ratios)
  /// @param hubHeightSetup hub height above the ground at setup [mm]
  /// @param springForceAtFullDroop spring force at full droop [N]
  /// @param velocityRatioFixed fixed velocity ratio
  /// @param writeDump write "VST-<position>.txt" into the diagnostics folder
  void BuildStrutTable(const Suspension& suspension, double hubHeightSetup, double springForceAtFullDroop,
                       double velocityRatioFixed, bool writeDump);

  /// Strut force [N] at a strut length [mm]: damper preload, spring and bump rubber; held at full bump.
  double StrutForce(double strutLength) const;
  /// Spring force [N] at a compression [mm] from full droop.
  double SpringForce(double compression) const noexcept { return compression * springRate_ + tables_.springForceAtFullDroop; }
  /// The damper preload force [N] that is part of every strut force.
  double PreloadForce() const noexcept { return damperPreload_; }
  /// Wheel force [N] at a strut length [mm] and rack travel [mm], held at the table edges.
  double WheelForce(double strutLength, double rackTravel) const;
  /// Wheel force [N] at full bump for a rack travel [mm].
  double WheelForceFullBump(double rackTravel) const;
  /// Hub position [mm] at full bump for a rack travel [mm].
  double HubPositionFullBump(double rackTravel) const;
  /// Hub position [mm] at full droop for a rack travel [mm].
  double HubPositionFullDroop(double rackTravel) const;
  /// HubPositionFullDroop and HubPositionFullBump at one rack travel [mm], bit for bit, their rack travel located once
  /// on tables whose bounds the build has checked.
  void HubPositionsFull(double rackTravel, double& droop, double& bump) const;
  /// The strut length [mm] that puts the hub at a hub position [mm] for a rack travel [mm].
  double StrutLengthAtHubPosition(double hubPosition, double rackTravel) const;
  /// WheelForce at one rack travel [mm], prepared for many strut lengths (the same values bit for bit). Reads
  /// the tables in place: it must outlive no build.
  MMaths::RowLookup WheelForceLookup(double rackTravel) const {
    return MMaths::RowLookup(tables_.strut, eStrutPageWheelForce, rackTravel, tables_.nStrut, tables_.nRack,
                             tables_.strutRowsRise);
  }
  /// StrutLengthAtHubPosition at one rack travel, prepared for many hub positions (the same values bit for bit).
  class StrutLengthLookup {
  public:
    StrutLengthLookup(const CDSusStrut& strut, double rackTravel)
        : strut_(&strut), rackTravel_(rackTravel), fixed_(strut.isFixedCharacteristics_) {
      if (!fixed_) {
        const Tables& t = strut.tables_;
        table_ = MMaths::RowLookup(t.hubToStrut, 0, rackTravel, t.nHub, t.nRack, t.hubRowsRise);
      }
    }
    /// Strut length [mm] at a hub position [mm].
    double operator()(double hubPosition) const {
      return fixed_ ? strut_->StrutLengthAtHubPosition(hubPosition, rackTravel_) : table_(hubPosition);
    }
    /// The same, leaving the row span of the last lookup in place: for a lookup aside from a walk.
    double Aside(double hubPosition) const {
      return fixed_ ? strut_->StrutLengthAtHubPosition(hubPosition, rackTravel_) : table_.Aside(hubPosition);
    }

  private:
    const CDSusStrut* strut_;
    double rackTravel_;
    bool fixed_;
    MMaths::RowLookup table_;
  };
  /// Strut length at full droop [mm].
  double StrutLengthMax() const noexcept { return strutLengthSetup_ + droopTravel_; }
  /// Offset [mm] from the strut table's hub positions to ride height.
  double RideHeightOffset() const noexcept { return tables_.hubPositionOffset; }
  /// Spring force at full droop [N] of the last build.
  double SpringForceAtFullDroop() const noexcept { return tables_.springForceAtFullDroop; }
  /// Fixed velocity ratio of the last build (1 before it).
  double VelocityRatioFixed() const noexcept { return tables_.velocityRatioFixed; }
  /// Hub position [mm] at the setup strut length and zero rack travel, of the last build.
  double HubPositionSetup() const noexcept { return tables_.hubPositionSetup; }
  /// The tables of the last build.
  const Tables& StrutTables() const noexcept { return tables_; }

  /// The position served.
  int32_t Position() const noexcept { return position_; }
  /// Sets the position served, and that of the bump rubber and geometry component.
  void SetPosition(int32_t anPosition);
  /// The bump rubber component itself.
  SuspBumpRubber& BumpRubber() const { return *SharedBumpRubber(); }
  /// The bump rubber component as shared.
  const std::shared_ptr<SuspBumpRubber>& SharedBumpRubber() const {
    if (!bumpRubber_) [[unlikely]]
      MakeBumpRubber();
    return bumpRubber_;
  }
  /// Replaces the bump rubber component (it takes the strut's position; none: a new one).
  void SetBumpRubber(std::shared_ptr<SuspBumpRubber> rubber);
  /// The geometry component itself.
  velmora::SuspVariable& SuspVariable() const { return *SharedSuspVariable(); }
  /// The geometry component as shared (the steering model keeps it).
  const std::shared_ptr<velmora::SuspVariable>& SharedSuspVariable() const {
    if (!suspVariable_) [[unlikely]]
      MakeSuspVariable();
    return suspVariable_;
  }
  /// Replaces the geometry component (it takes the strut's position; none: a new one).
  void SetSuspVariable(std::shared_ptr<velmora::SuspVariable> geometry);
  /// Takes the bump rubber and the geometry of another strut, as SetBumpRubber and SetSuspVariable with its
  /// shared components would; a component the other has not made yet is a new one here too.
  void TakeComponents(const CDSusStrut& other);

  /// Travel from setup to full bump [mm].
  double BumpTravel() const noexcept { return bumpTravel_; }
  void SetBumpTravel(double value) noexcept { bumpTravel_ = value; }
  /// Travel from setup to full droop [mm].
  double DroopTravel() const noexcept { return droopTravel_; }
  void SetDroopTravel(double value) noexcept { droopTravel_ = value; }
  /// True: fixed velocity ratio, no geometry tables.
  bool IsFixedCharacteristics() const noexcept { return isFixedCharacteristics_; }
  void SetIsFixedCharacteristics(bool value) noexcept { isFixedCharacteristics_ = value; }
  /// Spring rate in use [N/mm].
  double SpringRate() const noexcept { return springRate_; }
  void SetSpringRate(double value) noexcept { springRate_ = value; }
  /// Damper preload (extension force) [N].
  double DamperPreload() const noexcept { return damperPreload_; }
  void SetDamperPreload(double value) noexcept { damperPreload_ = value; }
  /// Spring preload against the droop stop [N].
  double SpringPreload() const noexcept { return springPreload_; }
  void SetSpringPreload(double value) noexcept { springPreload_ = value; }
  /// Ride height on the setup reference plane [mm].
  double RideHeightSetupRef() const noexcept { return rideHeightSetupRef_; }
  void SetRideHeightSetupRef(double value) noexcept { rideHeightSetupRef_ = value; }
  /// Setup ride height as the user gave it [mm].
  double RideHeightSetup() const noexcept { return rideHeightSetup_; }
  void SetRideHeightSetup(double value) noexcept { rideHeightSetup_ = value; }
  /// Ride height in the static state [mm].
  double RideHeightStatic() const noexcept { return rideHeightStatic_; }
  void SetRideHeightStatic(double value) noexcept { rideHeightStatic_ = value; }
  /// Corners: strut length at full droop - setup strut length [mm]; axle struts: the mean of their corners'.
  double CentreTravelRef() const noexcept { return centreTravelRef_; }
  void SetCentreTravelRef(double value) noexcept { centreTravelRef_ = value; }
  /// Strut length at setup [mm].
  double StrutLengthSetup() const noexcept { return strutLengthSetup_; }
  void SetStrutLengthSetup(double value) noexcept { strutLengthSetup_ = value; }

  /// What a setup build changes, for undoing a failed build.
  BuildState SaveBuildState() const;
  /// Puts back what SaveBuildState kept.
  void RestoreBuildState(BuildState state) noexcept;

private:
  double StrutForceWith(double strutLength, double springForceAtFullDroop) const;
  void BuildRackTravelData(const platform::DoubleArray& geometry, Tables& t) const;
  void CalcSetupPoint(const Suspension& suspension, const platform::DoubleArray& geometry, double hubHeightSetup,
                      Tables& t) const;
  void BuildStrutRackTable(const Suspension& suspension, const platform::DoubleArray& geometry, Tables& t) const;
  void BuildHubStrutTable(const platform::DoubleArray& geometry, Tables& t) const;
  void WriteStrutTableFile(const Suspension& suspension, const Tables& t) const;
  double PerRack(const platform::DoubleArray& values, double rackTravel) const;
  void MakeBumpRubber() const;
  void MakeSuspVariable() const;

  mutable std::shared_ptr<SuspBumpRubber> bumpRubber_;  // none: a new one, made when first asked for
  double bumpTravel_ = 0;
  double droopTravel_ = 0;
  bool isFixedCharacteristics_ = false;
  double springRate_ = 0;
  double damperPreload_ = 0;
  double springPreload_ = 0;
  double rideHeightSetupRef_ = 0;
  mutable std::shared_ptr<velmora::SuspVariable> suspVariable_;  // as bumpRubber_
  double strutLengthSetup_ = 0;
  int32_t position_ = 0;
  double rideHeightSetup_ = 0;
  double rideHeightStatic_ = 0;
  double centreTravelRef_ = 0;
  Tables tables_;
};

}  // namespace velmora
