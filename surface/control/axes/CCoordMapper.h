// CCoordMapper: converts one data set's values between the three coordinate spaces of the plot:
// EV, the user's data values; NEV, normalised to the data set's own extent (0 at its minimum, 1
// at its maximum), in which a data set keeps its derived data; GNEV, normalised to the axis range
// (0 at Axis.Min, 1 at Axis.Max), the coordinates of the axis box in which everything is drawn.
// A caller makes one mapper per task and initialises it once per data set.
//
// A zero axis range (Min = Max, possible with the range off) would divide by zero; Init keeps a
// range of 1 for such an axis instead, so that every value lands on the axis' minimum face and no
// infinity or NaN reaches the drawing.
#pragma once

namespace bksurface {

class Axes;
class DataSet;

class CCoordMapper {
public:
  /// The reset state: axis minima 0, axis ranges 1, data fields 0.
  CCoordMapper() = default;

  /// Takes the three axis ranges and the data set's extent; an empty data set (XMax < XMin) resets
  /// the mapper instead. An axis range of 0 (or one that is not finite) is taken as 1.
  void Init(const DataSet& dataSet, const Axes& axes);

  double CXNEVToEV(double v) const noexcept { return v * dataXRange_ + dataXMin_; }
  double CXEVToGNEV(double v) const noexcept { return (v - axisXMin_) / axisXRange_; }
  double CXNEVToGNEV(double v) const noexcept { return (dataXMin_ - axisXMin_ + v * dataXRange_) / axisXRange_; }
  double CYNEVToEV(double v) const noexcept { return v * dataYRange_ + dataYMin_; }
  double CYEVToGNEV(double v) const noexcept { return (v - axisYMin_) / axisYRange_; }
  double CYNEVToGNEV(double v) const noexcept { return (dataYMin_ - axisYMin_ + v * dataYRange_) / axisYRange_; }
  double CZNEVToEV(double v) const noexcept { return v * dataZRange_ + dataZMin_; }
  double CZEVToGNEV(double v) const noexcept { return (v - axisZMin_) / axisZRange_; }
  double CZNEVToGNEV(double v) const noexcept { return (dataZMin_ - axisZMin_ + v * dataZRange_) / axisZRange_; }

  /// Axis minima 0, axis ranges 1; the data fields stay.
  void Reset() noexcept;

private:
  double axisXMin_ = 0.0, axisXRange_ = 1.0;
  double axisYMin_ = 0.0, axisYRange_ = 1.0;
  double axisZMin_ = 0.0, axisZRange_ = 1.0;
  double dataXMin_ = 0.0, dataXRange_ = 0.0;
  double dataYMin_ = 0.0, dataYRange_ = 0.0;
  double dataZMin_ = 0.0, dataZRange_ = 0.0;
};

}  // namespace bksurface
