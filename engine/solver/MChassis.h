// The chassis mechanics of one trial attitude of the vertical model: corner ride heights moved by a
// heave, roll and pitch increment, and the loads on the car at that attitude (sprung and unsprung
// weight and inertia, aero, the external generic model) with the jacking forces of the links.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "solver/CornerState.h"
#include "solver/StateRow.h"
#include "solver/VerticalContext.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"

namespace velmora::MChassis {

/// The eight scalar inputs of a trial's loads. Speeds [m/s], accelerations [m/s²] in the car's axes,
/// angles [deg], rack travel [mm].
struct TrialInputs {
  double headWind = 0.0;
  double speed = 0.0;
  double ax = 0.0;
  double ay = 0.0;
  double gradient = 0.0;
  double bank = 0.0;
  double normalAccel = 0.0;
  double rackTravel = 0.0;
};

/// What the loads of one state's trial attitudes share, found on the first trial that asks and answered again
/// while its inputs are the same bit for bit: the weight and inertia forces of the sprung mass and of the four
/// unsprung masses (bank, grade and accelerations), and each corner's anti-geometry angles from the suspension
/// at its strut length and the rack travel, and the aero offsets of the state's segment. Inputs that differ in any
/// bit take them again. A trial's attitude (ride heights, roll and pitch) is never kept.
struct TrialKeep {
  /// The mass loads' inputs: bank, gradient, ax, ay, normal acceleration.
  bool massKnown = false;
  std::array<double, 5> massInputs{};
  double sprungFx = 0.0, sprungFy = 0.0, sprungFz = 0.0;
  LoadSet unsprung;
  PositionValues unsprungFz{};
  /// The anti-geometry inputs: the strut lengths FL..RR and the rack travel; `links` the lookups taken at them
  /// (anti-roll, anti-lift, anti-dive, anti-squat, anti-rise, by corner), `linkKnown` which were taken.
  std::array<double, 5> linkInputs{};
  std::array<bool, 5> linkKnown{};
  std::array<PositionValues, 5> links{};
  /// The segment (its QSEG channel's bits) whose aero offsets CzF, CzR and Cx `offsets` holds.
  bool offsetsKnown = false;
  uint64_t offsetsSegment = 0;
  std::array<double, 3> offsets{};
};

/// Each corner's anti-geometry pages and velocity ratio page prepared for lookups at any strut length and rack
/// travel, for the corners the state's lookups hold no page of (a corner whose geometry moves with the rack travel):
/// every angle and ratio is the suspension's own, bit for bit. The owner of the vertical context keeps it across
/// states and clears it whenever it takes the context again; each page is prepared on its first asking, of the
/// tables as they stand then.
class LinkPageKeep {
public:
  /// Forgets every prepared page.
  void Clear() noexcept {
    made_ = {};
    ratioMade_ = {};
  }
  /// The anti-geometry angle [deg] of a kind (TrialKeep's order: anti-roll, anti-lift, anti-dive, anti-squat,
  /// anti-rise) at a corner (4 to 7) of a suspension without fixed characteristics, at a strut length and rack
  /// travel [mm], as the suspension's lookup of that kind gives it.
  double Angle(const Suspension& suspension, int32_t corner, std::size_t kind, double strutLength, double rackTravel);
  /// The velocity ratio at a corner (4 to 7) of a suspension without fixed characteristics, at a strut length and
  /// rack travel [mm], as Suspension::VelRatio gives it.
  double VelocityRatio(const Suspension& suspension, int32_t corner, double strutLength, double rackTravel) {
    const auto i = static_cast<std::size_t>(corner - ePosFL);
    if (!ratioMade_[i]) {
      ratios_[i] = suspension.SuspVariable(corner).VelocityRatioLookup();
      ratioMade_[i] = true;
    }
    return ratios_[i](strutLength, rackTravel);
  }

private:
  std::array<std::array<bool, 5>, 4> made_{};  // by corner and kind
  std::array<std::array<SuspVariable::PageCells, 5>, 4> pages_{};
  std::array<bool, 4> ratioMade_{};  // by corner
  std::array<SuspVariable::RatioLookup, 4> ratios_{};
};

/// The per-corner tables a trial's link loads read (corners 4 to 7).
struct TrialTables {
  const PositionValues* strutLength = nullptr;  ///< Strut lengths [mm]
  const PositionValues* forceX = nullptr;       ///< Longitudinal tyre forces, drive and braking [N]
  const PositionValues* forceY = nullptr;       ///< Lateral tyre forces [N]
  const PositionValues* braking = nullptr;      ///< Braking part of the longitudinal forces [N]
  /// What the state's trials share (nullptr: every trial finds it); the state owns it.
  TrialKeep* keep = nullptr;
};

/// Moves the four corner ride heights by a heave [mm] (down positive), a roll and a pitch increment
/// [rad]; both axles take the roll angle measured on the front corners. Sets the axle entries to their
/// corners' means and the T entry to the ride height under the centre of mass before the move.
void DisplaceCorners(const VerticalContext& c, double heave, double roll, double pitch, CornerStateSet& set);

/// The loads on the car at the set's attitude: fills `loads`, the link loads (`ForceLink`), unsprung
/// loads (`ForceUnspr`) and anti-geometry angles of the corners, and the chassis-load channels of the row.
void CalcChassisLoads(const VerticalContext& c, const TrialInputs& in, const TrialTables& t, CornerStateSet& set,
                      LoadSet& loads, StateRow& row);

/// Weight and inertia of the sprung mass.
void CalcSprungMassLoads(const VerticalContext& c, double bank, double gradient, double ax, double ay,
                         double normalAccel, const CornerStateSet& set, LoadSet& loads);
/// Weight and inertia of the four unsprung masses; each corner's vertical part goes to its `ForceUnspr`.
void CalcUnsprungMassLoads(const VerticalContext& c, double bank, double gradient, double ax, double ay,
                           double normalAccel, CornerStateSet& set, LoadSet& loads);
/// Aero loads at the air speed [m/s], roll angle [rad] and corner ride heights [mm]; writes the aero channels.
void CalcAeroLoads(const VerticalContext& c, double airSpeed, double roll, const CornerStateSet& set, LoadSet& loads,
                   StateRow& row);
/// Loads of the external generic model; zero without it or when its call fails.
void CalcGenericLoads(const VerticalContext& c, LoadSet& loads, StateRow& row);
/// Jacking forces of the links through the anti-geometry of every corner.
void CalcLinkLoads(const VerticalContext& c, double rackTravel, const TrialTables& t, CornerStateSet& set);
/// Height [mm] of an axle's roll centre (1 front, 2 rear) for the axle ride heights [mm].
double RollCentreHeight(const VerticalContext& c, double front, double rear, int32_t axle);
/// Height [mm] of the sprung mass's centre of gravity for the axle ride heights [mm].
double SprungCGHeight(const VerticalContext& c, double front, double rear);

}  // namespace velmora::MChassis
