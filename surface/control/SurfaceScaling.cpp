// The plot control's axis scaling and axis text metrics.
#include <algorithm>
#include <cmath>

#include "control/Surface.h"
#include "control/render/FontMap.h"
#include "gridding/MLibMaths.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

constexpr double kRangeTolerance = 2.2204460492503102e-14;

}  // namespace

void Surface::SetAxisDataRanges() {
  double minX = MLibMaths::kLargestDouble, minY = minX, minZ = minX;
  double maxX = -MLibMaths::kLargestDouble, maxY = maxX, maxZ = maxX;
  for (int32_t i = 0; i < dataSets_.Count(); ++i) {
    const DataSet& d = dataSets_.Item(i);
    minX = MLibMaths::Min(minX, d.XMin());
    minY = MLibMaths::Min(minY, d.YMin());
    minZ = MLibMaths::Min(minZ, d.ZMin());
    maxX = MLibMaths::Max(maxX, d.XMax());
    maxY = MLibMaths::Max(maxY, d.YMax());
    maxZ = MLibMaths::Max(maxZ, d.ZMax());
  }
  axes_.XAxis().SetDataRange(minX, maxX);
  axes_.YAxis().SetDataRange(minY, maxY);
  axes_.ZAxis().SetDataRange(minZ, maxZ);
}

void Surface::CheckAxisRanges() const {
  const Axis* axes[3] = {&axes_.XAxis(), &axes_.YAxis(), &axes_.ZAxis()};
  const char* letters[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    if (axes[i]->Max() - axes[i]->Min() <= -kRangeTolerance)
      platform::Raise(kAxisRangeError, std::string(kSource),
                      std::string(letters[i]) + " Axis minimum is greater than maximum");
  }
}

void Surface::UpdateXYAspectScales() {
  const Axis& x = axes_.XAxis();
  const Axis& y = axes_.YAxis();
  const double rx = MLibMaths::IsSubtractionSafe(x.Max(), x.Min()) ? std::fabs(x.Max() - x.Min()) : MLibMaths::kLargestDouble;
  const double ry = MLibMaths::IsSubtractionSafe(y.Max(), y.Min()) ? std::fabs(y.Max() - y.Min()) : MLibMaths::kLargestDouble;
  const double m = MLibMaths::Min(rx, ry);
  double scales[2] = {
      MLibMaths::IsDivisionSafe(rx, m) ? rx / m : MLibMaths::kLargestDouble,
      MLibMaths::IsDivisionSafe(ry, m) ? ry / m : MLibMaths::kLargestDouble,
  };
  for (double& s : scales) {
    // A scale above 10^6 keeps its leading digits between 10^5 and 10^6; 0 / 0 (two zero ranges) is 1.
    if (!(s > 0.0)) s = 1.0;
    const double e = std::trunc(std::log(s) / std::log(10.0));
    if (e > 5.0) s = s / std::pow(10.0, e - 5.0);
  }
  xAspectScale_ = scales[0];
  yAspectScale_ = scales[1];
}

void Surface::GetXYAspectScales(double& xScale, double& yScale) const noexcept {
  xScale = xAspectScale_;
  yScale = yAspectScale_;
}

void Surface::ApplyZRangeToContouring() {
  contouring_.AutoSetContours(axes_.ZAxis().Min(), axes_.ZAxis().Max());
  dataSets_.InvalidateContourLines();
  InvalidateAllPlots();
}

void Surface::InvalidateScaling() {
  scalingDirty_ = contourLevelsDirty_ = true;
  dataSets_.InvalidateContourLines();
  InvalidateAllPlots();
}

void Surface::InvalidateAllPlots() {
  plotMain_.InvalidateDisplayLists();
  plotBottom_.InvalidateDisplayLists();
  plotTop_.InvalidateDisplayLists();
}

void Surface::MeasureAxisLabels() {
  const Axis* axes[3] = {&axes_.XAxis(), &axes_.YAxis(), &axes_.ZAxis()};
  for (int i = 0; i < 3; ++i) {
    int32_t w = 0, h = 0;
    if (CFontMap* map = fonts_.MapOr(axes[i]->LabelsFont(), fonts_.Labels())) axes[i]->GetLabelExtents(*map, w, h);
    if (i == 0) {
      maxLabelWidth_ = w;
      maxLabelHeight_ = h;
    } else {
      maxLabelWidth_ = std::max(maxLabelWidth_, w);
      maxLabelHeight_ = std::max(maxLabelHeight_, h);
    }
    if (i == 2) zLabelWidth_ = w;
  }
}

void Surface::MeasureAxisTitles() {
  const Axis* axes[3] = {&axes_.XAxis(), &axes_.YAxis(), &axes_.ZAxis()};
  for (int i = 0; i < 3; ++i) {
    int32_t w = 0, h = 0;
    if (CFontMap* map = fonts_.MapOr(axes[i]->TitleFont(), fonts_.Titles())) map->GetTextExtent(axes[i]->Title(), w, h);
    maxTitleWidth_ = i == 0 ? w : std::max(maxTitleWidth_, w);
    maxTitleHeight_ = i == 0 ? h : std::max(maxTitleHeight_, h);
  }
}

int32_t Surface::GetTickLabelGap() const {
  return platform::ToLongRounded(maxLabelHeight_ * 0.5 + 2.0);
}

}  // namespace bksurface
