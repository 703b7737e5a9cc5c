// Coordinate spaces of one data set.
#include "control/axes/CCoordMapper.h"

#include <cmath>

#include "control/axes/Axes.h"
#include "gridding/DataSet.h"

namespace bksurface {

namespace {

double UsableRange(double range) { return range != 0.0 && std::isfinite(range) ? range : 1.0; }

}  // namespace

void CCoordMapper::Init(const DataSet& dataSet, const Axes& axes) {
  if (dataSet.XMax() < dataSet.XMin()) {
    Reset();
    return;
  }
  axisXMin_ = axes.XAxis().Min();
  axisXRange_ = UsableRange(axes.XAxis().Max() - axes.XAxis().Min());
  axisYMin_ = axes.YAxis().Min();
  axisYRange_ = UsableRange(axes.YAxis().Max() - axes.YAxis().Min());
  axisZMin_ = axes.ZAxis().Min();
  axisZRange_ = UsableRange(axes.ZAxis().Max() - axes.ZAxis().Min());
  dataXMin_ = dataSet.XMin();
  dataXRange_ = dataSet.XMax() - dataSet.XMin();
  dataYMin_ = dataSet.YMin();
  dataYRange_ = dataSet.YMax() - dataSet.YMin();
  dataZMin_ = dataSet.ZMin();
  dataZRange_ = dataSet.ZMax() - dataSet.ZMin();
}

void CCoordMapper::Reset() noexcept {
  axisXMin_ = axisYMin_ = axisZMin_ = 0.0;
  axisXRange_ = axisYRange_ = axisZRange_ = 1.0;
}

}  // namespace bksurface
