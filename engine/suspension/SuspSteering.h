// The steering model of the suspension: from the corners' steering tables, the rack travel for a
// mean front steer angle, each wheel's road-wheel steer angle, the hand-wheel angle and the steering
// ratio that the planar solver asks for.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MMaths.h"
#include "foundation/Positions.h"
#include "platform/SafeArray.h"

namespace velmora {

class Suspension;
class SuspVariable;

/// Steering tables of the car (strut length and rack travel in [mm], angles in [deg]).
///
/// Until the first build the counts are 0: the steering ratio is 1 and the other lookups pass their
/// argument through. The lookups hold values at the table edges and allocate nothing.
class SuspSteering {
public:
  /// Rebuilds the tables from the corners' geometry components of the suspension.
  void BuildSteeringTables(const Suspension& suspension);
  /// Hand-wheel angle [deg] for a rack travel [mm].
  double HandWheelAngle(double rackTravel) const noexcept { return rackTravel * rackRatio_; }
  /// The rack travel [mm] that gives a mean front steer angle [deg] at a strut length [mm]; `clipped` is set
  /// when the angle lies outside the grid of steer angles.
  double RackTravelForSteer(double strutLength, double meanSteerAngle, bool& clipped) const;
  /// Road-wheel steer angle [deg] of a corner at a strut length [mm] and rack travel [mm]; `clipped` is set
  /// when the rack travel lies outside the corner's steering table; 0 for a position that is no corner.
  double WheelSteerAngle(int32_t corner, double strutLength, double rackTravel, bool& clipped) const;
  /// Road-wheel angle per rack travel [deg/mm] of the left (ePosLH) or right side at a strut length [mm] and
  /// rack travel [mm].
  double SteeringRatio(int32_t side, double strutLength, double rackTravel) const;
  /// SteeringRatio of a side at one rack travel [mm], prepared for many strut lengths: its answers bit for bit
  /// where the tables have 2 or more columns (with fewer the ratio is 1, which this does not answer). Reads the
  /// table in place: it must outlive no build.
  /// `rowsChecked`: the caller has found with SteeringRatioRowsRise that the side's strut-length ordinates rise
  /// strictly, and no build has come since.
  MMaths::RowLookup SteeringRatioLookup(int32_t side, double rackTravel, bool rowsChecked = false) const {
    return MMaths::RowLookup(side == ePosLH ? leftRatio_ : rightRatio_, 0, rackTravel, nRows_, nCols_, rowsChecked);
  }
  /// Whether the strut-length ordinates of a side's steering-ratio table are finite and rise strictly.
  bool SteeringRatioRowsRise(int32_t side) const {
    return MMaths::RowsRise(side == ePosLH ? leftRatio_ : rightRatio_, 0, nRows_);
  }
  /// A side's steering-ratio table prepared for lookups at any strut length and rack travel (with at least two
  /// rack columns, where SteeringRatio reads the table): bit for bit SteeringRatio's values where it serves.
  /// Reads the table in place: it must outlive no build.
  MMaths::CellLookup SteeringRatioCells(int32_t side) const {
    return MMaths::CellLookup(side == ePosLH ? leftRatio_ : rightRatio_, 0, nRows_, nCols_);
  }

  /// RackTravelForSteer and the front wheels' WheelSteerAngle at the front struts' lengths, prepared for many
  /// steer angles and rack travels: each table's strut row is located once. Every value and clipping is bit for
  /// bit the general routines', which answer what the short way cannot. Reads the tables in place: it must
  /// outlive no build.
  class FrontLookup {
  public:
    /// At the mean strut length of the rack lookup and the front-left and front-right strut lengths [mm].
    FrontLookup(const SuspSteering& steering, double strutMean, double strutFL, double strutFR);
    /// Makes this the lookup at other strut lengths, as one made there would be: the tables it was made on (of
    /// the same steering, with no build since) keep the checks they passed, and only their strut rows are
    /// located again.
    void AtStruts(double strutMean, double strutFL, double strutFR);
    /// Inline, as the lookups they read: every front axle trial asks both.
    double RackTravelForSteer(double meanSteerAngle, bool& clipped) const {
      if (!rack_.Serves()) return steering_->RackTravelForSteer(strut_[0], meanSteerAngle, clipped);
      return rack_(meanSteerAngle, clipped);
    }
    /// The front-left (ePosFL) or front-right (ePosFR) corner at a rack travel [mm].
    double WheelSteerAngle(int32_t corner, double rackTravel, bool& clipped) const {
      const int32_t k = corner == ePosFR ? 1 : 0;
      if (passWheel_[k]) {
        clipped = false;
        return rackTravel;
      }
      if (!wheel_[k].Serves()) return steering_->WheelSteerAngle(corner, strut_[k + 1], rackTravel, clipped);
      return wheel_[k](rackTravel, clipped);
    }

  private:
    /// The road-wheel lookup of front corner k (0 FL, 1 FR) at its strut length [mm]; one that serves nothing
    /// where the corner has no table of its own.
    static MMaths::ColumnLookup WheelLookup(const SuspSteering& steering, int32_t k, double strut);

    const SuspSteering* steering_;
    double strut_[3];  // mean, FL, FR
    MMaths::ColumnLookup rack_;
    MMaths::ColumnLookup wheel_[2];  // FL, FR
    bool passWheel_[2] = {false, false};  // the corner's geometry passes the rack travel through
  };

  /// Hand-wheel angle per rack travel [deg/mm] of the last build.
  double RackRatio() const noexcept { return rackRatio_; }
  /// Number of rack columns of the front-left steering table.
  int32_t ColumnCount() const noexcept { return nCols_; }
  /// Number of strut-length rows of the front-left steering table.
  int32_t RowCount() const noexcept { return nRows_; }
  /// Number of rack columns of the rear-left steering table.
  int32_t RearColumnCount() const noexcept { return nColsRear_; }
  /// The rack travel [mm] for each strut length (rows) and mean front steer angle (columns).
  const platform::DoubleArray& RackForSteerTable() const noexcept { return rackForSteer_; }

private:
  double rackRatio_ = 0;
  platform::DoubleArray rackForSteer_;
  int32_t nCols_ = 0;
  int32_t nRows_ = 0;
  int32_t nColsRear_ = 0;
  std::shared_ptr<const SuspVariable> geometry_[4];  // FL, FR, RL, RR
  platform::DoubleArray leftRatio_;
  platform::DoubleArray rightRatio_;
};

}  // namespace velmora
