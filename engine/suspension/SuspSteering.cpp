// The steering model: the mean front steer-angle grid and its rack-for-steer table, the per-side
// steering-ratio tables, and the steer lookups of the planar solver.
#include "suspension/SuspSteering.h"

#include <cmath>

#include "foundation/MMaths.h"
#include "foundation/NumericTools.h"
#include "foundation/Positions.h"
#include "platform/Numbers.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "utilities/CInterpolate.h"

namespace velmora {

namespace {

using platform::Bounds;
using platform::DoubleArray;

bool IsClipped(int32_t code) noexcept { return code == MMaths::kColumnBelow || code == MMaths::kColumnAbove; }

}  // namespace

void SuspSteering::BuildSteeringTables(const Suspension& suspension) {
  const double rackRatio = suspension.RackRatio(eUCDisplacement_mm);
  std::shared_ptr<const SuspVariable> geometry[4];
  for (int32_t i = 0; i < 4; ++i) geometry[i] = suspension.Strut(ePosFL + i).SharedSuspVariable();
  // Read in place: the geometries are held here until the tables are built.
  const DoubleArray& fl = geometry[0]->HeldSteerDataTable();
  const DoubleArray& fr = geometry[1]->HeldSteerDataTable();
  const int32_t nRows = fl.UBound(1);
  const int32_t nCols = fl.UBound(2);
  const int32_t nColsRear = geometry[2]->HeldSteerDataTable().UBound(2);

  DoubleArray rackForSteer = rackForSteer_;
  if (nCols >= 2) {
    // Mean front road-wheel angle at each strut length and rack travel of the front-left table.
    DoubleArray mean(Bounds{0, nRows}, Bounds{0, nCols});
    int32_t code = 0;
    for (int32_t j = 1; j <= nCols; ++j) mean(0, j) = fl(0, j);
    for (int32_t i = 1; i <= nRows; ++i) {
      const double length = fl(i, 0);
      mean(i, 0) = length;
      for (int32_t j = 1; j <= nCols; ++j) {
        const double rack = fl(0, j);
        mean(i, j) = (geometry[0]->RoadWheelAngle(length, rack, code) + geometry[1]->RoadWheelAngle(length, rack, code)) / 2;
      }
    }
    // The grid of steer angles is the middle row's (rounded up for an even count); each row then holds the
    // rack travel at which its own mean angle reaches the grid angle.
    const int32_t mid = static_cast<int32_t>(std::lround(nRows / 2.0 + 0.1));
    rackForSteer.ReDim(Bounds{0, nRows}, Bounds{0, nCols});
    DoubleArray angles(Bounds{0, nCols - 1});
    DoubleArray racks(Bounds{0, nCols - 1});
    for (int32_t j = 1; j <= nCols; ++j) {
      rackForSteer(0, j) = mean(mid, j);
      racks(j - 1) = mean(0, j);
    }
    const bku::CInterpolate& interpolate = Interpolation();
    for (int32_t i = 1; i <= nRows; ++i) {
      rackForSteer(i, 0) = mean(i, 0);
      for (int32_t j = 1; j <= nCols; ++j) angles(j - 1) = mean(i, j);
      for (int32_t j = 1; j <= nCols; ++j)
        rackForSteer(i, j) = interpolate.OneDLinearInterpolate(bku::eInterpExtrapolate, angles, racks, rackForSteer(0, j));
    }
  }

  // Road-wheel angle per rack travel: the backward difference of each stored table, column 1 taking column 2's.
  DoubleArray left(Bounds{0, nRows}, Bounds{0, nCols});
  DoubleArray right(Bounds{0, nRows}, Bounds{0, nCols});
  for (int32_t i = 1; i <= nRows; ++i) {
    for (int32_t j = 2; j <= nCols; ++j) {
      left(i, j) = platform::CheckedDivide(fl(i, j) - fl(i, j - 1), fl(0, j) - fl(0, j - 1));
      right(i, j) = platform::CheckedDivide(fr(i, j) - fr(i, j - 1), fr(0, j) - fr(0, j - 1));
      left(0, j) = fl(0, j);
      right(0, j) = fl(0, j);
    }
    if (nCols > 1) {
      left(i, 1) = left(i, 2);
      right(i, 1) = right(i, 2);
      left(0, 1) = fl(0, 1);
      right(0, 1) = fl(0, 1);
    }
    left(i, 0) = fl(i, 0);
    right(i, 0) = fl(i, 0);
  }

  rackRatio_ = rackRatio;
  for (int32_t i = 0; i < 4; ++i) geometry_[i] = std::move(geometry[i]);
  nRows_ = nRows;
  nCols_ = nCols;
  nColsRear_ = nColsRear;
  rackForSteer_ = std::move(rackForSteer);
  leftRatio_ = std::move(left);
  rightRatio_ = std::move(right);
}

double SuspSteering::RackTravelForSteer(double strutLength, double meanSteerAngle, bool& clipped) const {
  clipped = false;
  if (nCols_ <= 1) return meanSteerAngle;
  int32_t code = 0;
  const double rack = MMaths::InterpolateTableDbl(rackForSteer_, strutLength, meanSteerAngle, nRows_, nCols_, code);
  clipped = IsClipped(code);
  return rack;
}

double SuspSteering::WheelSteerAngle(int32_t corner, double strutLength, double rackTravel, bool& clipped) const {
  clipped = false;
  int32_t code = 0;
  double angle = 0;
  if (corner == ePosFL || corner == ePosFR) {
    angle = nCols_ >= 2 ? geometry_[corner - ePosFL]->RoadWheelAngle(strutLength, rackTravel, code) : rackTravel;
  } else if (corner == ePosRL || corner == ePosRR) {
    angle = nColsRear_ > 0 ? geometry_[corner - ePosFL]->RoadWheelAngle(strutLength, rackTravel, code) : rackTravel;
  }
  clipped = IsClipped(code);
  return angle;
}

SuspSteering::FrontLookup::FrontLookup(const SuspSteering& steering, double strutMean, double strutFL,
                                       double strutFR)
    : steering_(&steering),
      strut_{strutMean, strutFL, strutFR},
      // Each lookup is made where it stays: one made aside and copied in would write its tables three times.
      rack_(steering.nCols_ > 1
                ? MMaths::ColumnLookup(steering.rackForSteer_, strutMean, steering.nRows_, steering.nCols_)
                : MMaths::ColumnLookup()),
      wheel_{WheelLookup(steering, 0, strutFL), WheelLookup(steering, 1, strutFR)} {
  if (steering.nCols_ < 2) return;
  for (int32_t k = 0; k < 2; ++k) {
    const SuspVariable* geometry = steering.geometry_[k].get();
    if (geometry == nullptr) continue;
    int32_t struts = 0;
    int32_t racks = 0;
    passWheel_[k] = geometry->RoadWheelTable(struts, racks) == nullptr;
  }
}

void SuspSteering::FrontLookup::AtStruts(double strutMean, double strutFL, double strutFR) {
  const SuspSteering& steering = *steering_;
  strut_[0] = strutMean;
  strut_[1] = strutFL;
  strut_[2] = strutFR;
  if (steering.nCols_ < 2) return;  // none of the lookups serves
  rack_.AtRow(steering.rackForSteer_, strutMean, steering.nRows_, steering.nCols_);
  for (int32_t k = 0; k < 2; ++k) {
    const SuspVariable* geometry = steering.geometry_[k].get();
    if (geometry == nullptr) continue;  // as WheelLookup: it serves nothing
    int32_t struts = 0;
    int32_t racks = 0;
    const DoubleArray* table = geometry->RoadWheelTable(struts, racks);
    if (table != nullptr) wheel_[k].AtRow(*table, strut_[k + 1], struts, racks);
  }
}

MMaths::ColumnLookup SuspSteering::FrontLookup::WheelLookup(const SuspSteering& steering, int32_t k, double strut) {
  if (steering.nCols_ < 2) return MMaths::ColumnLookup();
  const SuspVariable* geometry = steering.geometry_[k].get();
  if (geometry == nullptr) return MMaths::ColumnLookup();
  int32_t struts = 0;
  int32_t racks = 0;
  const DoubleArray* table = geometry->RoadWheelTable(struts, racks);
  if (table == nullptr) return MMaths::ColumnLookup();
  return MMaths::ColumnLookup(*table, strut, struts, racks);
}

double SuspSteering::SteeringRatio(int32_t side, double strutLength, double rackTravel) const {
  if (nCols_ < 2) return 1;
  int32_t code = 0;
  return MMaths::InterpolateTableDbl(side == ePosLH ? leftRatio_ : rightRatio_, strutLength, rackTravel, nRows_, nCols_,
                                     code);
}

}  // namespace velmora
